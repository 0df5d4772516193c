#include "AnswerRows.h"
#include "GoodsDifference.h"
#include "PiecewiseAnswerReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Outcome = PiecewiseAnswerReader::Outcome;

Q_DECLARE_METATYPE(PiecewiseAnswerReader::Outcome)

namespace {

QByteArray answerWith(const QByteArray &dataText)
{
    return QByteArray(R"({"Status":"OK","Message":"","Data":)") + dataText + '}';
}

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

/**
 * Goods rows past two batches, whose texts hold what a cut could be mistaken at: separators, brackets,
 * escaped quotes and backslashes.
 */
QByteArray rowsOverBatches()
{
    QByteArray rows = "[";
    for (int i = 0; i < 9000; ++i) {
        if (i > 0)
            rows += i % 5 == 0 ? " ,\n" : ",";
        // Plain literals: moc misreads a backslash before a quote inside a raw string.
        rows += QStringLiteral("{\"Id\":\"id-%1\",\"Name\":\"Товар %1 \\\"},{\\\"Id\\\":\\\\\",\"Barcode\":\"%2\","
                               "\"Memo\":\"],[{\\\\\\\\\",\"Prices\":[{\"PriceId\":\"retail\",\"Price\":%3}],"
                               "\"Pad\":\"%4\"}")
                    .arg(i)
                    .arg(4810000000000LL + i)
                    .arg(i % 100 + 0.25)
                    .arg(QString(i % 300, QLatin1Char('p')))
                    .toUtf8();
    }
    return rows + ']';
}

} // namespace

/**
 * The piecewise reading of an answer against Qt's reading of the same text whole: the head and the goods
 * of an answer it reads are Qt's, and an answer it refuses is one Qt refuses.
 */
class TestPiecewiseAnswerReader : public QObject
{
    Q_OBJECT

private slots:
    void read_agreesWithQt_data();
    void read_agreesWithQt();
    void read_rowsShareTheirRepeatedTexts();
};

void TestPiecewiseAnswerReader::read_agreesWithQt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Outcome>("outcome");

    const QByteArray goods = R"([{"Id":"1","Name":"Молоко","Price":1.5},{"Id":"2","Barcode":"481"}])";
    QTest::newRow("goods") << answerWith(goods) << Outcome::Read;
    QTest::newRow("no rows") << answerWith("[ ]") << Outcome::Read;
    QTest::newRow("rows over several batches") << answerWith(rowsOverBatches()) << Outcome::Read;
    QTest::newRow("spaces everywhere, the rows first and other keys after") << QByteArray(
        "\xEF\xBB\xBF \r\n{ \"Data\" :\t[ {\"Id\" : \"1\"} ,\n{ } ] , \"Status\":\"OK\" ,\"Extra\":{\"Data\":[1]} }\n")
                                                                            << Outcome::Read;
    // What the fast reader leaves to Qt.
    QTest::newRow("a lone surrogate") << answerWith(R"([{"Name":"\ud800"}])") << Outcome::Read;
    QTest::newRow("an integer beyond 64 bits")
        << answerWith(R"([{"X":123456789012345678901234567890}])") << Outcome::Read;
    QTest::newRow("a control character in a text") << answerWith("[{\"Name\":\"a\tb\x01\"}]") << Outcome::Read;
    QTest::newRow("an escape Qt takes as its character") << answerWith("[{\"Name\":\"\\x\\q\"}]") << Outcome::Read;
    QTest::newRow("rows that are no objects") << answerWith(R"([1, "x", null, [], true, {"Id":"7"}])") << Outcome::Read;
    // Qt's nesting limit counts the rows at their depth in the whole answer.
    QTest::newRow("nesting as deep as Qt reads") << answerWith('[' + nested(1022) + ']') << Outcome::Read;
    QTest::newRow("nesting one deeper than Qt reads") << answerWith('[' + nested(1023) + ']') << Outcome::Refused;

    QTest::newRow("a row Qt refuses") << answerWith(R"([{"Id":"1"},{"Id":01}])") << Outcome::Refused;
    QTest::newRow("a row Qt refuses past a megabyte")
        << answerWith(rowsOverBatches().chopped(1) + R"(,{"Id":tru}])") << Outcome::Refused;
    QTest::newRow("invalid UTF-8 in a row") << answerWith("[{\"Name\":\"\xC3\x28\"}]") << Outcome::Refused;
    QTest::newRow("text after the answer") << answerWith(goods) + 'x' << Outcome::Refused;
    QTest::newRow("a status Qt refuses") << QByteArray(R"({"Status":OK,"Data":[]})") << Outcome::Refused;
    // Qt reading the whole text stops at the first of them.
    QTest::newRow("a row Qt refuses before a key it refuses")
        << QByteArray("{\"Data\":[{\"Id\":\"1\",\"Memo\":\"\xFF\"}],\"Status\":\"OK\",\"N\":q}") << Outcome::Refused;
    QTest::newRow("a row Qt refuses before text after the answer") << answerWith("[q,3]") + 'z' << Outcome::Refused;

    // Left to Qt's reading of the whole text.
    QTest::newRow("an escaped key that reads as Data")
        << QByteArray(R"({"Status":"OK","D\u0061ta":[{"Id":"1"}]})") << Outcome::NotSplit;
    QTest::newRow("two Data keys") << QByteArray(R"({"Status":"OK","Data":[{"Id":"1"}],"Data":[]})")
                                   << Outcome::NotSplit;
    QTest::newRow("data that is no array") << QByteArray(R"({"Status":"OK","Data":{"Id":"1"}})") << Outcome::NotSplit;
    QTest::newRow("no data") << QByteArray(R"({"Status":"ERR","Message":"Нет доступа"})") << Outcome::NotSplit;
    QTest::newRow("an array, not an object") << goods << Outcome::NotSplit;
    QTest::newRow("a text without its end") << answerWith(R"([{"Id":"1}])") << Outcome::NotSplit;
    QTest::newRow("an empty text") << QByteArray() << Outcome::NotSplit;
}

void TestPiecewiseAnswerReader::read_agreesWithQt()
{
    QFETCH(QByteArray, text);
    QFETCH(Outcome, outcome);

    RecordRows<Vorel::Goods> rows;
    // Rows of an earlier answer never stay.
    rows.reserve(1);
    rows.setReceived(true);
    QJsonObject answer {{"Stale", true}};
    QJsonParseError refusal;
    QCOMPARE(PiecewiseAnswerReader::read(text, &answer, &rows, &refusal), outcome);

    QJsonParseError error;
    const QJsonObject whole = QJsonDocument::fromJson(text, &error).object();
    if (outcome != Outcome::Read) {
        QVERIFY(answer.isEmpty());
        QVERIFY(!rows.received());
        QVERIFY(rows.take().isEmpty());
        if (outcome == Outcome::Refused) {
            QVERIFY(error.error != QJsonParseError::NoError);
            QCOMPARE(refusal.error, error.error);
            QCOMPARE(refusal.offset, error.offset);
        }
        return;
    }
    QCOMPARE(error.error, QJsonParseError::NoError);
    QJsonObject head = whole;
    head.insert(QStringLiteral("Data"), QJsonArray());
    QCOMPARE(answer, head);
    QVERIFY(rows.received());
    const QList<Vorel::Goods> goods = rows.take();
    const QJsonArray qtRows = whole.value(QLatin1String("Data")).toArray();
    QCOMPARE(goods.size(), qtRows.size());
    for (qsizetype i = 0; i < goods.size(); ++i) {
        const QString why = GoodsDifference::difference(goods.at(i), Vorel::Goods(qtRows.at(i).toObject()));
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("row %1: %2").arg(i).arg(why)));
    }
}

// As the fast reader holds them: a country or a unit that every goods item names is one text, not one per row.
void TestPiecewiseAnswerReader::read_rowsShareTheirRepeatedTexts()
{
    const QByteArray text = answerWith(R"([{"Id":"1","Country":"Беларусь","Measure":"шт","Name":"Молоко"},)"
                                       R"({"Id":"2","Country":"Беларусь","Measure":"шт","Name":"Молоко"}])");
    RecordRows<Vorel::Goods> rows;
    QJsonObject answer;
    QCOMPARE(PiecewiseAnswerReader::read(text, &answer, &rows), Outcome::Read);
    const QList<Vorel::Goods> goods = rows.take();
    QCOMPARE(goods.size(), 2);
    QCOMPARE(goods.at(1).country(), QStringLiteral("Беларусь"));
    QCOMPARE(goods.at(0).country().constData(), goods.at(1).country().constData());
    QCOMPARE(goods.at(0).measure().constData(), goods.at(1).measure().constData());
    // A name is each goods item's own.
    QVERIFY(goods.at(0).name().constData() != goods.at(1).name().constData());
}

QTEST_GUILESS_MAIN(TestPiecewiseAnswerReader)
#include "tst_piecewiseanswerreader.moc"
