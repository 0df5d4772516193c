/*
 * Checks how Vorel::WhDocument and Vorel::PeriodicElement read a JSON object, write it back in a
 * full or compact form, total their lines, filter by lists of Ids, and print their position. Each
 * test builds a record from a JSON literal passed through parse(), most often the server reply
 * kIncome, then compares accessors or toJson output with fixed values. The compile-time checks
 * require that a QJsonObject does not convert to either record implicitly and that both records
 * move without throwing. init() turns any Qt warning raised during a test into a failure, so a
 * conversion that only warns still fails the run.
 */
#include "PeriodicElement.h"
#include "WhDocument.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariant>

#include <type_traits>

// Reading a record from JSON is always spelled out.
static_assert(!std::is_convertible_v<QJsonObject, Vorel::WhDocument>);
// The same rule holds for periodic elements, which periodicElement_fromLine also builds from a
// document line.
static_assert(!std::is_convertible_v<QJsonObject, Vorel::PeriodicElement>);

namespace {

// Returns an empty object when the text is not valid JSON or its top level is not an object, so a
// broken literal shows up as a record read from {} and not as a parse error.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// What the server sends back: the document as the back office saved it, with references and short lines.
const char *const kIncome = R"({"Id": "w1", "Name": "", "Type": "Income", "StatusFlag": 0, "TotalSum": 31.5,
    "Position": "2024-04-01T10:00:00.000Z", "Number": "П-12", "ReferalId": "",
    "Author": {"Id": "u1", "Name": "Петров"}, "Storage": {"Id": "s1", "Name": "Склад"},
    "Contractor": {"Id": "c1", "Name": "ООО Хлеб"},
    "Lines": [{"Goods": {"Id": "g1", "Name": "Хлеб", "Barcode": "481"}, "Quantity": 2, "Price": 12.5, "TotalSum": 25},
              {"Goods": {"Id": "g2", "Name": "Соль", "Barcode": "482"}, "Quantity": 1, "Price": 7, "TotalSum": 6.5,
               "PrePrice": 0.5}],
    "PeriodicElements": [{"Id": "g1", "Type": "Goods.IncPrice", "Value": 12.5}]})";

// Both records must move without throwing; a member whose move can throw stops the build here.
static_assert(std::is_nothrow_move_constructible_v<Vorel::WhDocument>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::PeriodicElement>);

} // namespace

// Each *_data slot feeds its rows to the slot of the same name without the suffix, which runs once
// per row.
class TestWhDocument : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void read_statusIsAlwaysClosed_data();
    void read_statusIsAlwaysClosed();
    void toJson_references_data();
    void toJson_references();
    void toJson_linesAndUnknownKeys();
    void copy_thenSetQuantity_keepsLinePrices();
    void recalcTotalSum_data();
    void recalcTotalSum();
    void filters_data();
    void filters();
    void positionText();
    void periodicElement_fromLine();
    void periodicElement_readAndWrite();
};

void TestWhDocument::init()
{
    // The pattern .* matches any message, so any warning printed while a test runs makes that test
    // fail.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Three inputs: a flag of 0, no flag at all, and 5. The document must report 2 for each of them.
void TestWhDocument::read_statusIsAlwaysClosed_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::newRow("status 0") << parse(R"({"StatusFlag": 0})");
    QTest::newRow("no status") << parse(R"({})");
    QTest::newRow("status 5") << parse(R"({"StatusFlag": 5})");
}

void TestWhDocument::read_statusIsAlwaysClosed()
{
    QFETCH(QJsonObject, json);
    const Vorel::WhDocument document(json);
    QCOMPARE(document.statusFlag(), 2);
    // The fixed status is also written back, so the compact JSON carries 2 even when the input
    // said 0.
    QCOMPARE(document.toJson(true).value(QLatin1String("StatusFlag")).toInt(), 2);
    QCOMPARE(document.typeName(), QStringLiteral("WhDocument"));
}

// Each row lists which of the three reference keys must appear in the written JSON; extra fields
// such as Memo or Unp must be dropped from the references that are written.
void TestWhDocument::toJson_references_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QStringList>("writtenKeys");

    QTest::newRow("named references are written")
        << parse(R"({"Storage": {"Id": "s1", "Name": "Склад", "Memo": "m"}, "StorageSrc": {"Id": "s2", "Name": "Зал"},
                     "Contractor": {"Id": "c1", "Name": "ООО", "Unp": "123"}})")
        << QStringList {"Storage", "StorageSrc", "Contractor"};
    // Storage has an Id but no Name, StorageSrc has an empty Name, and Contractor has a Name but
    // no Id. Only Contractor is written, so the name decides, not the Id.
    QTest::newRow("a reference without a name is left out, whatever its Id")
        << parse(R"({"Storage": {"Id": "s1"}, "StorageSrc": {"Id": "s2", "Name": ""}, "Contractor": {"Name": "ООО"}})")
        << QStringList {"Contractor"};
    QTest::newRow("nothing chosen") << parse(R"({})") << QStringList();
}

void TestWhDocument::toJson_references()
{
    QFETCH(QJsonObject, json);
    QFETCH(QStringList, writtenKeys);

    const Vorel::WhDocument document(json);
    // References must come out the same in both forms, so the loop checks compact and full output
    // alike.
    for (bool compact : {false, true}) {
        const QJsonObject written = document.toJson(compact);
        for (const char *key : {"Storage", "StorageSrc", "Contractor"}) {
            const QString name = QString::fromLatin1(key);
            QCOMPARE(written.contains(name), writtenKeys.contains(name));
            // QJsonObject keeps its keys sorted, so comparing keys() with {Id, Name} checks that
            // exactly these two fields remain.
            if (written.contains(name))
                QCOMPARE(written.value(name).toObject().keys(), (QStringList {"Id", "Name"}));
        }
        // The author is always written, as a reference.
        QCOMPARE(written.value(QLatin1String("Author")).toObject().keys(), (QStringList {"Id", "Name"}));
    }
}

// Full output keeps the lines as read and adds PeriodicElements and Deleted=false. Compact output
// leaves out those two keys but keeps the number and the position text unchanged.
void TestWhDocument::toJson_linesAndUnknownKeys()
{
    const Vorel::WhDocument document(parse(kIncome));
    QCOMPARE(document.lines().size(), 2);
    // The second line's PrePrice 0.5 is read as its discount; its TotalSum 6.5 is Price 7 times
    // Quantity 1, less that 0.5.
    QCOMPARE(document.lines().at(1).discountSum(), 0.5);

    const QJsonObject full = document.toJson(false);
    QCOMPARE(full.value(QLatin1String("PeriodicElements")).toArray().size(), 1);
    QCOMPARE(full.value(QLatin1String("Deleted")), QJsonValue(false));
    QCOMPARE(full.value(QLatin1String("Author")).toObject(), parse(R"({"Id": "u1", "Name": "Петров"})"));
    // The lines written back must equal the input lines key for key, PrePrice included.
    QCOMPARE(full.value(QLatin1String("Lines")).toArray(), parse(kIncome).value(QLatin1String("Lines")).toArray());

    const QJsonObject compact = document.toJson(true);
    QVERIFY(!compact.contains(QLatin1String("PeriodicElements")));
    QVERIFY(!compact.contains(QLatin1String("Deleted")));
    QCOMPARE(compact.value(QLatin1String("Number")).toString(), QStringLiteral("П-12"));
    QCOMPARE(compact.value(QLatin1String("Position")).toString(), QStringLiteral("2024-04-01T10:00:00.000Z"));

    // A default document writes an empty array for Lines and an empty string, not null, for
    // Position.
    const Vorel::WhDocument empty;
    QCOMPARE(empty.toJson(false).value(QLatin1String("Lines")), QJsonValue(QJsonArray()));
    QCOMPARE(empty.toJson(false).value(QLatin1String("Position")), QJsonValue(QString()));
}

void TestWhDocument::copy_thenSetQuantity_keepsLinePrices()
{
    const Vorel::WhDocument read(parse(kIncome));
    const Vorel::WhDocument copy(read);
    const Vorel::WhDocument viaVariant = QVariant::fromValue(read).value<Vorel::WhDocument>();
    // The same edits run on the read document, a plain copy, and a copy passed through QVariant,
    // so all three must carry the line prices and discounts.
    for (const Vorel::WhDocument &document : {read, copy, viaVariant}) {
        QList<Vorel::CheckLine> lines = document.lines();
        lines[0].setQuantity(3);
        lines[1].setQuantity(2);
        QCOMPARE(lines[0].price(), 12.5);
        QCOMPARE(lines[0].totalSum(), 37.5);
        QCOMPARE(lines[1].price(), 7.0);
        QCOMPARE(lines[1].totalSum(), 13.5);
        Vorel::WhDocument changed = document;
        changed.setLines(lines);
        // recalcTotalSum adds the new line totals, 37.5 + 13.5 = 51.
        changed.recalcTotalSum();
        QCOMPARE(changed.totalSum(), 51.0);
    }
}

// Rounding is applied to the sum: 10.005 + 0.004 is about 10.009 and gives 10.01. No lines give 0,
// and three tenths must give exactly 0.3, although their raw double sum is 0.30000000000000004.
void TestWhDocument::recalcTotalSum_data()
{
    QTest::addColumn<QList<double>>("lineTotals");
    QTest::addColumn<double>("expected");

    QTest::newRow("rounded once over the sum") << QList<double> {10.005, 0.004} << 10.01;
    QTest::newRow("no lines") << QList<double> {} << 0.0;
    QTest::newRow("tenths add up exactly") << QList<double> {0.1, 0.1, 0.1} << 0.3;
}

void TestWhDocument::recalcTotalSum()
{
    QFETCH(QList<double>, lineTotals);
    QFETCH(double, expected);
    QJsonArray lines;
    for (double total : lineTotals)
        lines.append(QJsonObject {{QStringLiteral("TotalSum"), total}});
    // The read TotalSum of 99 stays until recalcTotalSum runs. The line objects carry only
    // TotalSum, so the new sum uses no price or quantity.
    Vorel::WhDocument document(QJsonObject {{QStringLiteral("TotalSum"), 99}, {QStringLiteral("Lines"), lines}});
    QCOMPARE(document.totalSum(), 99.0);
    document.recalcTotalSum();
    // QVERIFY with == is used instead of QCOMPARE because QCOMPARE on doubles allows tiny
    // differences, and the row demands the exact value.
    QVERIFY(document.totalSum() == expected);
}

// The filter column picks which matches* method filters() calls. An empty list passes the document
// for each of the four filters.
void TestWhDocument::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("expected");

    // The document: a move from s-src to s-dst by u1, without a contractor.
    for (const char *filter : {"types", "authors", "contractors", "storages"})
        QTest::addRow("empty %s filter", filter) << filter << QStringList() << true;
    QTest::newRow("its type") << "types" << QStringList {"Income", "Move"} << true;
    // Type matching is case-sensitive.
    QTest::newRow("a type in another case") << "types" << QStringList {"move"} << false;
    QTest::newRow("its author") << "authors" << QStringList {"u1"} << true;
    QTest::newRow("another author") << "authors" << QStringList {"u2"} << false;
    // A document without a contractor fails a nonempty contractor list, even one that holds only
    // an empty Id.
    QTest::newRow("no contractor passes no contractor filter") << "contractors" << QStringList {"c1"} << false;
    QTest::newRow("an empty Id in the list matches nothing") << "contractors" << QStringList {""} << false;
    QTest::newRow("its destination storage") << "storages" << QStringList {"s-dst"} << true;
    // A move matches a storage list by either its source or its destination.
    QTest::newRow("its source storage alone") << "storages" << QStringList {"s-src"} << true;
    QTest::newRow("another storage") << "storages" << QStringList {"s-other"} << false;
}

void TestWhDocument::filters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, list);
    QFETCH(bool, expected);

    const Vorel::WhDocument document(parse(R"({"Type": "Move", "Author": {"Id": "u1", "Name": "Петров"},
        "Storage": {"Id": "s-dst", "Name": "Зал"}, "StorageSrc": {"Id": "s-src", "Name": "Склад"}})"));
    bool actual = false;
    // Any filter name other than the first three goes to matchesStorages.
    if (filter == QLatin1String("types"))
        actual = document.matchesTypes(list);
    else if (filter == QLatin1String("authors"))
        actual = document.matchesAuthors(list);
    else if (filter == QLatin1String("contractors"))
        actual = document.matchesContractors(list);
    else
        actual = document.matchesStorages(list);
    QCOMPARE(actual, expected);
}

void TestWhDocument::positionText()
{
    // A position without a zone prints as dd.MM.yyyy hh:mm:ss, and a default document prints an
    // empty string.
    QCOMPARE(Vorel::WhDocument(parse(R"({"Position": "2024-04-01T10:00:00.000"})")).positionText(),
        QStringLiteral("01.04.2024 10:00:00"));
    QCOMPARE(Vorel::WhDocument().positionText(), QString());
}

void TestWhDocument::periodicElement_fromLine()
{
    const Vorel::WhDocument document(parse(kIncome));
    const Vorel::CheckLine &line = document.lines().first();
    // Built from a line, the element takes the goods Id g1 and writes an empty Position. With no
    // Storage set, the compact and full forms are equal.
    const Vorel::PeriodicElement element(line, QStringLiteral("Goods.IncPrice"), line.price());
    QCOMPARE(element.toJson(false), parse(R"({"Id": "g1", "Type": "Goods.IncPrice", "Value": 12.5, "Position": ""})"));
    QCOMPARE(element.toJson(true), element.toJson(false));
}

void TestWhDocument::periodicElement_readAndWrite()
{
    // The Z-suffixed position reads as a UTC time, and Storage is written only in the full form.
    const Vorel::PeriodicElement element(parse(R"({"Id": "g1", "Type": "Goods.IncPrice", "Value": 3.25,
        "Position": "2024-04-01T10:00:00.000Z", "Storage": "s1"})"));
    QCOMPARE(element.value(), 3.25);
    QCOMPARE(element.position(), QDateTime(QDate(2024, 4, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(element.toJson(false).value(QLatin1String("Storage")).toString(), QStringLiteral("s1"));
    QVERIFY(!element.toJson(true).contains(QLatin1String("Storage")));
    // A copy must write the same JSON as the element it was copied from.
    QCOMPARE(Vorel::PeriodicElement(element).toJson(false), element.toJson(false));
}

// Runs without a GUI application object. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestWhDocument)
#include "tst_whdocument.moc"
