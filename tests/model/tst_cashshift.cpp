/*
 * Unit tests for how Vorel::CashShift reads a shift record from JSON and writes it back. Counters
 * come either from the top level or, when CurrCounters is an array, from its first element.
 * Number, total, cashless sum and position each have fallback rules that are checked here.
 * toJson(true) writes a flat form of the record's own keys, while toJson(false) also keeps the
 * nested array and unknown keys. Most tests pair a _data slot that builds rows with a slot that
 * fetches those columns and checks the getters.
 */
#include "CashShift.h"

#include <QJsonDocument>
#include <QTest>

#include <type_traits>

// Reading a record from JSON is always spelled out.
static_assert(!std::is_convertible_v<QJsonObject, Vorel::CashShift>);

namespace {

// Invalid JSON or a top level that is not an object gives an empty QJsonObject, so a typo in a
// test literal shows up as mismatched fields rather than as a parse error.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class TestCashShift : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each row starts with its own warning trap.
    void init();

    void read_counterSource_data();
    void read_counterSource();
    void read_cashlessSumSpellings_data();
    void read_cashlessSumSpellings();
    void read_numberFallback_data();
    void read_numberFallback();
    void read_totalFallback_data();
    void read_totalFallback();
    void read_positionFallback_data();
    void read_positionFallback();
    void toJson_writesEveryCounter();
    void titles();
};

void TestCashShift::init()
{
    // Any qWarning raised while a test runs fails that test, so reading odd input must stay
    // silent.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestCashShift::read_counterSource_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<int>("saleCount");
    QTest::addColumn<double>("saleSum");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("number");

    QTest::newRow("counters at the top level")
        << parse(R"({"SaleCount": 3, "SaleSum": 30.5, "UID": "top", "Number": 4})") << 3 << 30.5 << "top"
        << "4";
    // When CurrCounters is an array whose first element is an object, that element replaces the
    // top-level counters. Here SaleCount 3 becomes 5, and both the UID used as signature and the
    // JSON-number Number come from the inner object.
    QTest::newRow("counters in CurrCounters win over the top level")
        << parse(R"({"SaleCount": 3, "SaleSum": 30.5, "UID": "top", "Number": 4,
                     "CurrCounters": [{"SaleCount": 5, "SaleSum": 50.25, "UID": "inner", "Number": 8}, {}]})")
        << 5 << 50.25 << "inner"
        << "8";
    // An empty array still switches the source away from the top level, so every counter reads as
    // if from an empty object: 0, 0.0, no signature and Number "0".
    QTest::newRow("an empty CurrCounters gives zero counters")
        << parse(R"({"SaleCount": 3, "UID": "top", "CurrCounters": []})") << 0 << 0.0 << ""
        << "0";
    // The source is fixed to the first element, so the object at index 1 is never consulted.
    QTest::newRow("a CurrCounters whose first element is no object gives zero counters")
        << parse(R"({"SaleCount": 3, "CurrCounters": [7, {"SaleCount": 2}]})") << 0 << 0.0 << ""
        << "0";
    // CurrCounters must be an array to count; an object under that key leaves the top level as the
    // source, and SaleSum is 0 only because the top level has none.
    QTest::newRow("a CurrCounters object is ignored")
        << parse(R"({"SaleCount": 3, "CurrCounters": {"SaleCount": 9}})") << 3 << 0.0 << ""
        << "0";
    QTest::newRow("a count that is no whole number reads as 0") << parse(R"({"SaleCount": 2.5})") << 0 << 0.0 << ""
                                                                << "0";
    // A text Number and an explicit Signature at the top level are kept over the counter source's
    // Number 8 and UID, unlike the JSON-number Number and bare UID in the second row.
    QTest::newRow("the document's own texts stay")
        << parse(R"({"Number": "N-1", "Signature": "own", "CurrCounters": [{"Number": 8, "UID": "inner"}]})") << 0
        << 0.0 << "own"
        << "N-1";
}

void TestCashShift::read_counterSource()
{
    QFETCH(QJsonObject, json);
    QFETCH(int, saleCount);
    QFETCH(double, saleSum);
    QFETCH(QString, signature);
    QFETCH(QString, number);

    // Built with the explicit constructor, which the static_assert above requires.
    const Vorel::CashShift shift(json);
    QCOMPARE(shift.saleCount(), saleCount);
    QCOMPARE(shift.saleSum(), saleSum);
    QCOMPARE(shift.signature(), signature);
    QCOMPARE(shift.number(), number);
}

void TestCashShift::read_cashlessSumSpellings_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<double>("expected");

    // With both spellings present, the lower-case-l key wins: 7.5, not 12.5.
    QTest::newRow("the usual spelling") << parse(R"({"SaleCashlessSum": 7.5, "SaleCashLessSum": 12.5})") << 7.5;
    QTest::newRow("the older spelling with a capital L") << parse(R"({"SaleCashLessSum": 12.5})") << 12.5;
    // The usual key is used only when it holds a JSON number; the text "7" falls through to the
    // capital-L spelling.
    QTest::newRow("the usual key not a number")
        << parse(R"({"SaleCashlessSum": "7", "SaleCashLessSum": 12.5})") << 12.5;
    QTest::newRow("neither") << parse(R"({})") << 0.0;
}

void TestCashShift::read_cashlessSumSpellings()
{
    QFETCH(QJsonObject, json);
    QFETCH(double, expected);
    const Vorel::CashShift shift(json);
    QCOMPARE(shift.saleCashlessSum(), expected);
    // The compact form writes the value under the usual spelling alone, whichever key it was read
    // from.
    QCOMPARE(shift.toJson(true).value(QLatin1String("SaleCashlessSum")).toDouble(), expected);
    QVERIFY(!shift.toJson(true).contains(QLatin1String("SaleCashLessSum")));
    // The full form leaves the capital-L key as it came in; when the input lacks it, both sides
    // are undefined and still compare equal.
    QCOMPARE(shift.toJson(false).value(QLatin1String("SaleCashLessSum")), json.value(QLatin1String("SaleCashLessSum")));
}

void TestCashShift::read_numberFallback_data()
{
    QTest::addColumn<QJsonValue>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a number as JSON number") << QJsonValue(15) << "15";
    QTest::newRow("a number as text stays as it is") << QJsonValue(QStringLiteral("0015")) << "0015";
    // 15.5 is not a whole number, so Number falls back to "0", as does a missing key.
    QTest::newRow("a number that is no whole number") << QJsonValue(15.5) << "0";
    QTest::newRow("no number") << QJsonValue(QJsonValue::Undefined) << "0";
}

void TestCashShift::read_numberFallback()
{
    QFETCH(QJsonValue, number);
    QFETCH(QString, expected);
    QJsonObject json;
    // The Undefined row leaves the key out entirely rather than inserting a null value.
    if (!number.isUndefined())
        json.insert(QStringLiteral("Number"), number);
    const Vorel::CashShift shift(json);
    QCOMPARE(shift.number(), expected);
    QCOMPARE(shift.documentTitle(), QStringLiteral("смена %1").arg(expected));
    // The full form writes Number as text even when it was read as the JSON number 15, because
    // toString on a JSON number would give an empty string.
    QCOMPARE(shift.toJson(false).value(QLatin1String("Number")).toString(), expected);
}

void TestCashShift::read_totalFallback_data()
{
    QTest::addColumn<double>("totalSum");
    QTest::addColumn<double>("saleSum");
    QTest::addColumn<double>("expected");

    // TotalSum 0 counts as no total and takes SaleSum; a non-zero total of 10 stays even though it
    // is below the sales.
    QTest::newRow("no total takes the sales") << 0.0 << 340.5 << 340.5;
    QTest::newRow("a total stays") << 10.0 << 340.5 << 10.0;
    QTest::newRow("no sales, no total") << 0.0 << 0.0 << 0.0;
}

void TestCashShift::read_totalFallback()
{
    QFETCH(double, totalSum);
    QFETCH(double, saleSum);
    QFETCH(double, expected);
    // Both keys sit at the top level and there is no CurrCounters, so SaleSum is read from the top
    // level.
    const Vorel::CashShift shift(
        QJsonObject {{QStringLiteral("TotalSum"), totalSum}, {QStringLiteral("SaleSum"), saleSum}});
    QCOMPARE(shift.totalSum(), expected);
}

void TestCashShift::read_positionFallback_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("openDate");
    QTest::addColumn<QString>("expected");

    const QString open = QStringLiteral("2024-03-05T08:00:00.000Z");
    const QString closed = QStringLiteral("2024-03-05T18:00:00.000Z");
    const QString date = QStringLiteral("2024-03-05T18:30:00.000Z");
    QTest::newRow("a position after the opening stays") << closed << open << closed;
    // A position earlier than ShiftOpenDate is replaced by the counters' Date.
    QTest::newRow("a position before the opening takes Date")
        << QStringLiteral("2024-03-04T18:00:00.000Z") << open << date;
    QTest::newRow("no position takes Date when the opening is known") << QString() << open << date;
    // Without an opening date there is nothing to compare against, so an empty position stays
    // unset and a given one stays as it is.
    QTest::newRow("no position and no opening stays unset") << QString() << QString() << QString();
    QTest::newRow("a position without an opening stays") << closed << QString() << closed;
}

void TestCashShift::read_positionFallback()
{
    QFETCH(QString, position);
    QFETCH(QString, openDate);
    QFETCH(QString, expected);
    // Date lives only in the first CurrCounters element, which is where the fallback takes it
    // from.
    const QJsonObject counters {{QStringLiteral("Date"), QStringLiteral("2024-03-05T18:30:00.000Z")}};
    // Empty QStrings are still inserted as "" values, so "no position" here means an empty text,
    // not a missing key.
    const Vorel::CashShift shift(QJsonObject {{QStringLiteral("Position"), position},
        {QStringLiteral("ShiftOpenDate"), openDate}, {QStringLiteral("CurrCounters"), QJsonArray {counters}}});
    // Comparing through dateTimeToText turns an unset position into empty text, which matches the
    // QString() rows.
    QCOMPARE(Vorel::CashShift::dateTimeToText(shift.position()), expected);
}

void TestCashShift::toJson_writesEveryCounter()
{
    const Vorel::CashShift shift(parse(R"({"Id": "s1", "Number": "15", "ShiftOpening": true,
        "FirstSaleNumber": 100, "LastSaleNumber": 120, "ShiftOpenDate": "2024-03-05T08:00:00.000Z",
        "Position": "2024-03-05T18:00:00.000Z", "TillExtra": "x",
        "CurrCounters": [{"SaleCount": 20, "SaleSum": 340.5, "SaleCashSum": 300, "SaleCashlessSum": 40.5,
            "SaleOtherSum": 0.5, "MoneyBackCount": 1, "MoneyBackSum": 2.5, "RollbackCount": 2, "RollbackSum": 3,
            "DepositCount": 3, "DepositSum": 100, "WithdrawCount": 4, "WithdrawSum": 50, "IssuingCashCount": 5,
            "IssuingCashSum": 60, "CancelCount": 6, "CancelSum": 7, "CorrectionCount": 7, "CorrectionSum": 8,
            "MarkSISaleCount": 8, "MarkSISaleSum": 9, "MarkUKZSaleCount": 9, "MarkUKZSaleSum": 10,
            "MarkSIMoneyBackCount": 10, "MarkUKZMoneyBackCount": 11, "MarkSIRollbackCount": 12,
            "MarkUKZRollbackCount": 13, "DiscountSum": 14.5, "AdvanceSum": 15.5, "UID": "uid-1",
            "Date": "2024-03-05T18:30:00.000Z"}]})"));
    QCOMPARE(shift.typeName(), QStringLiteral("CashShift"));
    QCOMPARE(shift.collectionName(), QStringLiteral("CashDocuments"));
    // The shown time is the Position, not the later counter Date, because the position falls after
    // the opening; the number appears both in the title and after the number sign.
    QCOMPARE(shift.displayText(), QStringLiteral("смена 15 № 15 от 2024-03-05 18:00:00Z"));

    // The compact form lifts every counter out of CurrCounters to the top level.
    const QJsonObject compact = shift.toJson(true);
    const QJsonObject expectedCounters = parse(R"({"ShiftOpening": true, "FirstSaleNumber": 100,
        "LastSaleNumber": 120, "ShiftOpenDate": "2024-03-05T08:00:00.000Z", "SaleCount": 20, "SaleSum": 340.5,
        "SaleCashSum": 300, "SaleCashlessSum": 40.5, "SaleOtherSum": 0.5, "MoneyBackCount": 1, "MoneyBackSum": 2.5,
        "RollbackCount": 2, "RollbackSum": 3, "DepositCount": 3, "DepositSum": 100, "WithdrawCount": 4,
        "WithdrawSum": 50, "IssuingCashCount": 5, "IssuingCashSum": 60, "CancelCount": 6, "CancelSum": 7,
        "CorrectionCount": 7, "CorrectionSum": 8, "MarkSISaleCount": 8, "MarkSISaleSum": 9, "MarkUKZSaleCount": 9,
        "MarkUKZSaleSum": 10, "MarkSIMoneyBackCount": 10, "MarkUKZMoneyBackCount": 11, "MarkSIRollbackCount": 12,
        "MarkUKZRollbackCount": 13, "DiscountSum": 14.5, "AdvanceSum": 15.5})");
    // Guards the literal: a JSON typo would parse to an empty object and the loop below would pass
    // vacuously.
    QCOMPARE(expectedCounters.size(), 33);
    for (auto it = expectedCounters.constBegin(); it != expectedCounters.constEnd(); ++it)
        QCOMPARE(compact.value(it.key()), it.value());
    // No TotalSum is given, so the compact form writes the SaleSum fallback of 340.5.
    QCOMPARE(compact.value(QLatin1String("TotalSum")).toDouble(), 340.5);
    // Signature comes from the counters' UID because the document has no Signature of its own.
    QCOMPARE(compact.value(QLatin1String("Signature")).toString(), QStringLiteral("uid-1"));
    // The compact form drops the nested array, the raw UID and Date, the unknown TillExtra and
    // Deleted.
    for (const char *key : {"CurrCounters", "UID", "Date", "TillExtra", "Deleted"})
        QVERIFY2(!compact.contains(QLatin1String(key)), key);

    const QJsonObject full = shift.toJson(false);
    // The full form keeps those keys and adds Deleted.
    for (const char *key : {"CurrCounters", "TillExtra", "Deleted"})
        QVERIFY2(full.contains(QLatin1String(key)), key);
    const Vorel::CashShift copy(shift);
    // Copy construction must carry every kept key, including unknown ones, into an identical full
    // form.
    QCOMPARE(copy.toJson(false), full);
}

void TestCashShift::titles()
{
    // A place marker inside the number is copied into the title literally rather than being
    // filled.
    QCOMPARE(Vorel::CashShift(parse(R"({"Number": "%2"})")).documentTitle(), QStringLiteral("смена %2"));
}

// Runs the tests with a core application only, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestCashShift)
#include "tst_cashshift.moc"
