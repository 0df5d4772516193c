/*
 * Checks the Dao report queries against a DemoServer that runs on a small fixture ledger. For each
 * report, a test builds the exact pipeline request the server should receive, calls the Dao
 * method, and compares the server's last recorded request and the rows that come back. Helpers in
 * the anonymous namespace write the expected pipelines as JSON text and turn typed report rows
 * into short strings, so data tables can list expected rows as plain text. initTestCase must run
 * first: it starts the shared server and logs in two Storage objects, one with no domain and one
 * in "shop1". Tests that need sample data, canned answers or object-shaped answers start a
 * DemoServer of their own.
 */
#include "AnswerRows.h"
#include "Dao.h"
#include "DemoServer.h"
#include "FastAnswerReader.h"
#include "LogCapture.h"
#include "ServerExchange.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>

using ReportCall = std::function<DaoResult<QStringList>(Dao &)>;
// Registers the std::function alias as a metatype, which QTest::addColumn and QFETCH need before a
// data column can hold a report call.
Q_DECLARE_METATYPE(ReportCall)

namespace {

// Small stock ledger with known answers: goods G1 "Апельсин", G2 "Банан", G3 "Вишня" (marked deleted)
// and sale lines of G9, which the goods catalog no longer holds.
QString fixturesDir()
{
    // The macro must expand to a string literal, because it is joined to "/reports" by literal
    // concatenation inside QStringLiteral.
    return QStringLiteral(VR_TEST_DATA_DIR "/reports");
}

// Prints numbers in the shortest general form with up to ten significant digits, so 36.0 becomes
// "36" and 3.5 stays "3.5", and the expected row texts can be written without trailing decimals.
QString num(double value)
{
    // Precision 10 drops noise from sums such as 0.1 + 0.2, which would otherwise show up in a row
    // text at full precision.
    return QString::number(value, 'g', 10);
}

// The pipelines as the server is meant to read them, written out as JSON. Only the test's own safe values
// go into the texts.
QJsonArray parsed(const QString &text)
{
    // The error object is filled by fromJson and checked before the document is used.
    QJsonParseError error;
    // The text is converted to UTF-8 because fromJson reads bytes.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A pipeline text that does not parse is a mistake in the test itself, so qFatal stops the
    // whole run instead of failing one case.
    if (error.error != QJsonParseError::NoError)
        qFatal("test pipeline does not parse: %s", qPrintable(error.errorString()));
    // array() returns an empty array if the text holds an object, so each template must be a JSON
    // array at its top level.
    return document.array();
}

// The multi-argument arg fills %1 with the domain, which prefixes the joined collection names, and
// %2 and %3 with the start and end texts. The "%Y-%m-%d" date format is left untouched because arg
// only replaces markers followed by digits.
QJsonArray salesPipeline(const QString &domain, const QString &start, const QString &end, const QJsonObject &filters)
{
    // The seventh stage, at index 6, is an empty $match that only holds the place for the filters.
    QJsonArray pipeline = parsed(QStringLiteral(R"([
        {"$match": {"Position": {"$gte": "%2", "$lt": "%3"}}},
        {"$addFields": {"SaleDate": {"$dateToString": {"format": "%Y-%m-%d", "date": {"$toDate": "$Position"}}}}},
        {"$lookup": {"from": "%1Goods", "localField": "GoodsId", "foreignField": "Id", "as": "g"}},
        {"$unwind": {"path": "$g", "preserveNullAndEmptyArrays": true}},
        {"$lookup": {"from": "%1CashDocuments", "localField": "Id", "foreignField": "Id", "as": "c"}},
        {"$unwind": {"path": "$c", "preserveNullAndEmptyArrays": true}},
        {"$match": {}},
        {"$project": {"CashOpId": "$Id", "Author": "$c.Author", "SerialId": "$c.SerialId",
            "CashOpLineNumber": "$LineNumber", "GoodsId": "$GoodsId", "Goods": "$g.Name", "Deleted": "$g.Deleted",
            "Barcode": "$g.Barcode", "SaleDate": "$SaleDate", "SalesGroup": "$g.SalesGroup", "TotalSum": "$SellingSum",
            "VendorCode": "$g.VendorCode", "StorageId": "$StorageId"}},
        {"$group": {"Sum": {"$sum": "$TotalSum"}, "_id": {"GoodsId": "$GoodsId", "Goods": "$Goods",
            "Deleted": "$Deleted", "Barcode": "$Barcode", "SaleDate": "$SaleDate", "VendorCode": "$VendorCode",
            "SalesGroup": "$SalesGroup"}}},
        {"$project": {"Barcode": "$_id.Barcode", "Goods": "$_id.Goods", "Deleted": "$_id.Deleted",
            "SaleDate": "$_id.SaleDate", "SalesGroup": "$_id.SalesGroup", "Sum": "$Sum", "VendorCode": "$_id.VendorCode",
            "_id": "$_id.GoodsId"}},
        {"$sort": {"Goods": 1, "SaleDate": 1}}
    ])")
                                     .arg(domain, start, end));
    // The filters go in as a QJsonObject, so serial, author and rate values stay JSON values and
    // are never spliced into text. An empty object still leaves an empty $match stage, which is
    // what the requests without filters expect.
    pipeline[6] = QJsonObject {{"$match", filters}};
    // QJsonObject keys are kept sorted, so the order in which callers list the filters has no
    // effect on the comparison.
    return pipeline;
}

// Unlike the sales pipeline, this one has no stage for a document number and ends with a $limit of
// 20000 rows, so the request is the same whatever document number the Dao call gets.
QJsonArray incomePricesPipeline(const QString &domain, const QString &start, const QString &end)
{
    return parsed(QStringLiteral(R"([
        {"$match": {"Position": {"$gte": "%2", "$lt": "%3"}}},
        {"$lookup": {"from": "%1Goods", "localField": "Id", "foreignField": "Id", "as": "g"}},
        {"$unwind": {"path": "$g", "preserveNullAndEmptyArrays": true}},
        {"$lookup": {"as": "d", "foreignField": "Id", "from": "%1WhDocuments", "localField": "DocId"}},
        {"$unwind": {"path": "$d", "preserveNullAndEmptyArrays": true}},
        {"$project": {"GoodsId": "$g.Id", "Goods": "$g.Name", "Barcode": "$g.Barcode", "VendorCode": "$g.VendorCode",
            "Position": "$Position", "DocNum": "$d.Number", "Price": "$Value"}},
        {"$sort": {"Goods": 1}},
        {"$limit": 20000}
    ])")
                      .arg(domain, start, end));
}

// isCost picks between two shapes. The cost shape groups by goods only and keeps CostSum; the
// other groups by goods and storage place. Both sort by Position descending, so each group's
// $first values come from its latest entry at or before the date.
QJsonArray restsPipeline(const QString &domain, const QString &date, bool withDeleted, bool isCost)
{
    // The text goes between the brackets of "g.Deleted": {"$in": [%3]}, so withDeleted false gives
    // [false] and keeps only goods that are not marked deleted, while true gives [true, false].
    const QString deleted = withDeleted ? QStringLiteral("true, false") : QStringLiteral("false");
    if (isCost) {
        return parsed(QStringLiteral(R"([
            {"$match": {"Position": {"$lte": "%2"}}},
            {"$sort": {"Position": -1}},
            {"$group": {"_id": {"GoodsId": "$GoodsId"}, "Quantity": {"$first": "$Quantity"},
                "CostSum": {"$first": "$CostSum"}, "Position": {"$first": "$Position"}}},
            {"$lookup": {"from": "%1Goods", "localField": "_id.GoodsId", "foreignField": "Id", "as": "g"}},
            {"$unwind": {"path": "$g", "preserveNullAndEmptyArrays": true}},
            {"$match": {"g": {"$exists": true}, "g.Deleted": {"$in": [%3]}}},
            {"$project": {"CostSum": "$CostSum", "Position": "$Position", "Quantity": "$Quantity", "Name": "$g.Name",
                "Barcode": "$g.Barcode", "VendorCode": "$g.VendorCode", "Memo": "$g.Memo", "Price": "$g.Price",
                "SalesGroup": "$g.SalesGroup", "Deleted": "$g.Deleted"}}
        ])")
                          .arg(domain, date, deleted));
    }
    // The per-place shape also sorts by GoodsId, and its group key carries StorageId, so one goods
    // item yields one row per storage place.
    return parsed(QStringLiteral(R"([
        {"$match": {"Position": {"$lte": "%2"}}},
        {"$sort": {"Position": -1, "GoodsId": 1}},
        {"$group": {"_id": {"GoodsId": "$GoodsId", "StorageId": "$StorageId"}, "Quantity": {"$first": "$Quantity"},
            "Position": {"$first": "$Position"}}},
        {"$lookup": {"from": "%1Goods", "localField": "_id.GoodsId", "foreignField": "Id", "as": "g"}},
        {"$unwind": {"path": "$g", "preserveNullAndEmptyArrays": true}},
        {"$match": {"g": {"$exists": true}, "g.Deleted": {"$in": [%3]}}},
        {"$project": {"Position": "$Position", "Quantity": "$Quantity", "Name": "$g.Name", "Barcode": "$g.Barcode",
            "VendorCode": "$g.VendorCode", "Memo": "$g.Memo", "Price": "$g.Price", "SalesGroup": "$g.SalesGroup",
            "Deleted": "$g.Deleted"}}
    ])")
                      .arg(domain, date, deleted));
}

// The caller passes the end already moved one day on, and it is used with $lte. For example, an
// end of 31 March arrives as "2024-04-01". There is no domain argument, because this pipeline
// joins no collection.
QJsonArray movementPipeline(const QString &start, const QString &endPlusOne, const QStringList &storages)
{
    // Grouping by Type and GoodsId gives one summed quantity per kind of movement and goods item.
    QJsonArray pipeline = parsed(QStringLiteral(R"([
        {"$match": {"Position": {"$gte": "%1", "$lte": "%2"}}},
        {"$group": {"_id": {"Type": "$Type", "GoodsId": "$GoodsId"}, "Quantity": {"$sum": "$Quantity"}}}
    ])")
                                     .arg(start, endPlusOne));
    // An empty list adds no storage condition, so every storage place counts.
    if (!storages.isEmpty()) {
        // QJsonArray hands out copies, so the first stage's $match object is taken out, given the
        // StorageId condition beside Position, and written back whole.
        QJsonObject match = pipeline[0].toObject().value("$match").toObject();
        match.insert("StorageId", QJsonObject {{"$in", QJsonArray::fromStringList(storages)}});
        pipeline[0] = QJsonObject {{"$match", match}};
    }
    return pipeline;
}

// The arg order differs from the other templates: start fills %1, the end plus one day fills %2
// and the domain fills %3.
QJsonArray saleOperationsPipeline(
    const QString &domain, const QString &start, const QString &endPlusOne, const QStringList &storages)
{
    // Only Check, Refund and Cancellation entries are summed. The later $match on "g" drops goods
    // that have no catalog record, such as G9.
    QJsonArray pipeline = parsed(QStringLiteral(R"([
        {"$match": {"Position": {"$gte": "%1", "$lte": "%2"}, "Type": {"$in": ["Check", "Refund", "Cancellation"]}}},
        {"$group": {"_id": "$GoodsId", "Quantity": {"$sum": "$Quantity"}, "CostSum": {"$sum": "$CostSum"},
            "SellingSum": {"$sum": "$SellingSum"}}},
        {"$lookup": {"as": "g", "foreignField": "Id", "from": "%3Goods", "localField": "_id"}},
        {"$unwind": {"path": "$g", "preserveNullAndEmptyArrays": true}},
        {"$match": {"g": {"$exists": true}}},
        {"$project": {"CostSum": "$CostSum", "Quantity": "$Quantity", "SellingSum": "$SellingSum",
            "Barcode": "$g.Barcode", "GoodsName": "$g.Name", "Price": "$g.Price", "SalesGroup": "$g.SalesGroup",
            "VendorCode": "$g.VendorCode", "Deleted": "$g.Deleted"}}
    ])")
                                     .arg(start, endPlusOne, domain));
    // Same copy-edit-write-back of the first $match as in the movement pipeline, so Position and
    // Type stay in place.
    if (!storages.isEmpty()) {
        QJsonObject match = pipeline[0].toObject().value("$match").toObject();
        match.insert("StorageId", QJsonObject {{"$in", QJsonArray::fromStringList(storages)}});
        pipeline[0] = QJsonObject {{"$match", match}};
    }
    return pipeline;
}

// Builds the whole request object that the server records, so tests can compare it with
// lastRequest in one QCOMPARE. type names the record type the pipeline runs on.
QJsonObject pipelineRequest(const QString &type, const QJsonArray &pipeline)
{
    return QJsonObject {{"Type", type}, {"Action", "pipeline"}, {"Pipeline", pipeline}};
}

// Gives the {"$in": [...]} condition the Dao is expected to send for a list filter, with each
// value as a JSON string.
QJsonObject in(const QStringList &values)
{
    return QJsonObject {{"$in", QJsonArray::fromStringList(values)}};
}

// Rows as short texts, so that a table of cases can state them.
QStringList salesRows(const QList<Vorel::RepSalesItemPlain> &rows)
{
    // Each row becomes "id goods date sum", plus " deleted" for goods marked deleted. A row with
    // no goods name gives two spaces, as in "G9  2024-03-03 8".
    QStringList result;
    // The list keeps the server's order (goods name, then sale date), so the expected lists in the
    // sales table are written in that order.
    for (const Vorel::RepSalesItemPlain &row : rows) {
        result << QStringLiteral("%1 %2 %3 %4%5")
                      .arg(row.toJson(false).value("_id").toString(), row.goods(), row.saleDate().toString(Qt::ISODate),
                          num(row.sum()), row.goodsDeleted() ? QStringLiteral(" deleted") : QString());
    }
    return result;
}

QStringList restRows(const QList<Vorel::RepRestGoodsItemPlain> &rows)
{
    QStringList result;
    for (const Vorel::RepRestGoodsItemPlain &row : rows) {
        // The text starts with the goods id. A storage place is added after a slash only when the
        // row has one, because cost rows are grouped by goods alone. An example is "G1/S1 Апельсин
        // 2024-03-02 q8".
        QString text = row.goodsId();
        if (!row.storageId().isEmpty())
            text += QLatin1Char('/') + row.storageId();
        text += QStringLiteral(" %1 %2 q%3").arg(row.name(), row.position().toString(Qt::ISODate), num(row.quantity()));
        // A zero cost sum is left out, so per-place rows, which carry no CostSum, show no "c"
        // part.
        if (row.costSum() != 0)
            text += QStringLiteral(" c%1").arg(num(row.costSum()));
        if (row.goodsDeleted())
            text += QStringLiteral(" deleted");
        result << text;
    }
    // Sorting makes the comparison independent of the order the server returns the groups in.
    result.sort();
    return result;
}

QStringList movementRows(const QList<Vorel::GoodsBalanceGroupedPlain> &rows)
{
    QStringList result;
    // Each movement row reads "goods type quantity", with the quantity signed, for example "G1
    // Check -6".
    for (const Vorel::GoodsBalanceGroupedPlain &row : rows)
        result << QStringLiteral("%1 %2 %3").arg(row.goodsId(), row.type(), num(row.quantity()));
    result.sort();
    return result;
}

QStringList saleOperationRows(const QList<Vorel::GoodsSaleOperationsGroupedPlain> &rows)
{
    QStringList result;
    for (const Vorel::GoodsSaleOperationsGroupedPlain &row : rows) {
        // Each row reads "id name q<quantity> c<cost> s<selling>", with " deleted" added for
        // deleted goods.
        result << QStringLiteral("%1 %2 q%3 c%4 s%5%6")
                      .arg(row.goodsId(), row.goodsName(), num(row.quantity()), num(row.costSum()),
                          num(row.sellingSum()), row.goodsDeleted() ? QStringLiteral(" deleted") : QString());
    }
    // Sorted because the grouping stage gives no order of its own.
    result.sort();
    return result;
}

QStringList incomePriceRows(const QList<RepIncomePricesRow> &rows)
{
    QStringList result;
    for (const RepIncomePricesRow &row : rows) {
        // A Position that is not a valid date-time prints as "invalid", so a row such as "G3 Вишня
        // 15 invalid 3.5" can still be stated in the table.
        result << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(row.GoodsId, row.Goods, row.DocNum,
                          row.Position.isValid() ? row.Position.toString(Qt::ISODate) : QStringLiteral("invalid"),
                          num(row.Price));
    }
    // Left unsorted, so the test can first check the server's order by name and sort afterwards.
    return result;
}

// A report query's rows as text, with its error beside them.
template <typename T>
DaoResult<QStringList> asText(const DaoResult<QList<T>> &result, QStringList (*rowsText)(const QList<T> &))
{
    // Converts a typed report result into row texts and keeps the error unchanged, so every report
    // method fits the single ReportCall signature used by the data-driven tests.
    return {rowsText(result.value), result.error};
}

} // namespace

// Holds one server and two logged-in storages that initTestCase creates and the tests share; tests
// needing other server options create their own.
class TestDaoReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void pipelines_exactRequest_data();
    void pipelines_exactRequest();
    void pipelines_quotesAndBackslashesArriveIntact();
    void getRepSales_rows_data();
    void getRepSales_rows();
    void getRepSales_notFiniteVatRate_data();
    void getRepSales_notFiniteVatRate();
    void getRepIncomePrices_rows_data();
    void getRepIncomePrices_rows();
    void getRepRestGoodsPlain_latestEntry_data();
    void getRepRestGoodsPlain_latestEntry();
    void getGoodsBalanceGrouped_Plain_rows_data();
    void getGoodsBalanceGrouped_Plain_rows();
    void getSaleOperations_Plain_rows_data();
    void getSaleOperations_Plain_rows();
    void movement_openingPlusMovesGivesClosing_data();
    void movement_openingPlusMovesGivesClosing();
    void rows_malformedAnswerRows();
    void incomePricesRow_read_data();
    void incomePricesRow_read();
    void reports_failuresLeaveTheirText_data();
    void reports_failuresLeaveTheirText();
    void reports_debugLines();

private:
    // Connects, sets the domain and logs in, and returns false at the first step that fails.
    bool login(Storage &storage, DemoServer &server, const QString &domain = QString()) const;

    // Parented to the test object, so it is deleted with it; cleanupTestCase only stops it.
    DemoServer *m_server = nullptr;
    // Logged in with no domain, so its collections carry no prefix.
    Storage *m_storage = nullptr;
    // Logged in to the "shop1" domain, so its pipelines name "shop1Goods" and similar collections.
    Storage *m_shopStorage = nullptr;
};

void TestDaoReports::initTestCase()
{
    // The server reads date-time texts without an offset in its own zone; the sale days depend on it.
    qputenv("TZ", "UTC");
    // TZ is set before the server starts, so the server reads date-times without an offset as UTC.
    m_server = new DemoServer(this);
    // The --fixtures option points the server at the ledger directory. errorString explains why a
    // start failed.
    QVERIFY2(m_server->start({"--fixtures", fixturesDir()}), qPrintable(m_server->errorString()));
    m_storage = new Storage(QJsonObject());
    QVERIFY(login(*m_storage, *m_server));
    m_shopStorage = new Storage(QJsonObject());
    QVERIFY(login(*m_shopStorage, *m_server, "shop1"));
}

void TestDaoReports::init()
{
    // init runs before every test function, so any warning makes that function fail unless an
    // ignoreMessage for it came first, as the rate and domain tests do.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestDaoReports::cleanupTestCase()
{
    // The storages are deleted before the server stops.
    delete m_storage;
    delete m_shopStorage;
    m_server->stop();
}

bool TestDaoReports::login(Storage &storage, DemoServer &server, const QString &domain) const
{
    // A failed connection returns before the domain is set.
    if (!storage.connectToServer(server.address()))
        return false;
    // The domain is set here, and an empty one clears any earlier value, so callers that want
    // another domain must assign it after login.
    storage.domain = domain;
    // A domain turns the login into "<domain>@admin", for example "shop1@admin". With no domain it
    // is plain "admin".
    const QString login = domain.isEmpty() ? QStringLiteral("admin") : domain + QStringLiteral("@admin");
    // Only an answer with zero failures counts as logged in.
    return storage.auth(login, "admin123").failed == 0;
}

// Each row holds a report call, whether it runs in the "shop1" domain, and the exact request the
// server must record for it.
void TestDaoReports::pipelines_exactRequest_data()
{
    QTest::addColumn<ReportCall>("call");
    QTest::addColumn<bool>("inShop");
    QTest::addColumn<QJsonObject>("request");

    const QDate mar1(2024, 3, 1);
    const QDate mar5(2024, 3, 5);
    const QDate mar31(2024, 3, 31);

    // A rate of -1 adds no VAT condition, so the $match for filters stays empty.
    QTest::newRow("sales without filters")
        << ReportCall([=](Dao &d) { return asText(d.getRepSales(mar1, mar5, {}, {}, -1), salesRows); }) << false
        << pipelineRequest("GoodsBalance", salesPipeline("", "2024-03-01", "2024-03-05", {}));
    // Serials are matched on "c.SerialId", authors on "c.Author.Id" and the rate on "g.VATrate",
    // each under the joined record it belongs to.
    QTest::newRow("sales by one serial")
        << ReportCall([=](Dao &d) { return asText(d.getRepSales(mar1, mar5, {"K1"}, {}, -1), salesRows); }) << false
        << pipelineRequest("GoodsBalance", salesPipeline("", "2024-03-01", "2024-03-05", {{"c.SerialId", in({"K1"})}}));
    QTest::newRow("sales at rate 0.1") << ReportCall([=](Dao &d) {
        return asText(d.getRepSales(mar1, mar5, {}, {}, 0.1), salesRows);
    }) << false << pipelineRequest("GoodsBalance", salesPipeline("", "2024-03-01", "2024-03-05", {{"g.VATrate", 0.1}}));
    QTest::newRow("sales by serials A and B at rate 0.2")
        << ReportCall([=](Dao &d) {
               return asText(d.getRepSales(mar1, mar5, {"A", "B"}, {}, 0.2), salesRows);
           })
        << false
        << pipelineRequest("GoodsBalance",
               salesPipeline("", "2024-03-01", "2024-03-05", {{"c.SerialId", in({"A", "B"})}, {"g.VATrate", 0.2}}));
    // A rate of 0 is sent as a condition and is not treated as "no rate".
    QTest::newRow("sales by one author at rate 0, which is a filter too")
        << ReportCall([=](Dao &d) { return asText(d.getRepSales(mar1, mar5, {}, {"u1"}, 0), salesRows); }) << false
        << pipelineRequest("GoodsBalance",
               salesPipeline("", "2024-03-01", "2024-03-05", {{"c.Author.Id", in({"u1"})}, {"g.VATrate", 0}}));
    QTest::newRow("sales with all three filters")
        << ReportCall([=](Dao &d) {
               return asText(d.getRepSales(mar1, mar5, {"K1"}, {"u1", "u2"}, 0.25), salesRows);
           })
        << false
        << pipelineRequest("GoodsBalance",
               salesPipeline("", "2024-03-01", "2024-03-05",
                   {{"c.SerialId", in({"K1"})}, {"c.Author.Id", in({"u1", "u2"})}, {"g.VATrate", 0.25}}));
    // A start on the leap day is sent as "2024-02-29". The rate -0.5 adds no condition, like -1.
    // The sales end date is sent as given, while movement and sale operations send the end plus
    // one day.
    QTest::newRow("sales in a domain") << ReportCall([=](Dao &d) {
        return asText(d.getRepSales(QDate(2024, 2, 29), mar31, {}, {}, -0.5), salesRows);
    }) << true << pipelineRequest("GoodsBalance", salesPipeline("shop1", "2024-02-29", "2024-03-31", {}));

    QTest::newRow("income prices") << ReportCall([=](Dao &d) {
        return asText(d.getRepIncomePrices(mar1, mar5, {}), incomePriceRows);
    }) << false << pipelineRequest("PeriodicElements", incomePricesPipeline("", "2024-03-01", "2024-03-05"));
    // The document number "15" leaves the request unchanged, as the pipeline helper has no place
    // for it.
    QTest::newRow("income prices of one document in a domain: the number is no part of the pipeline")
        << ReportCall([=](Dao &d) { return asText(d.getRepIncomePrices(mar1, mar5, "15"), incomePriceRows); }) << true
        << pipelineRequest("PeriodicElements", incomePricesPipeline("shop1", "2024-03-01", "2024-03-05"));

    // isCost true asks the GoodsBalanceCost records; false asks GoodsBalanceTotal.
    QTest::newRow("cost rests without deleted goods")
        << ReportCall([=](Dao &d) { return asText(d.getRepRestGoodsPlain(mar5, false, true), restRows); }) << false
        << pipelineRequest("GoodsBalanceCost", restsPipeline("", "2024-03-05", false, true));
    QTest::newRow("cost rests with deleted goods")
        << ReportCall([=](Dao &d) { return asText(d.getRepRestGoodsPlain(mar5, true, true), restRows); }) << false
        << pipelineRequest("GoodsBalanceCost", restsPipeline("", "2024-03-05", true, true));
    QTest::newRow("rests per storage without deleted goods")
        << ReportCall([=](Dao &d) { return asText(d.getRepRestGoodsPlain(mar5, false, false), restRows); }) << false
        << pipelineRequest("GoodsBalanceTotal", restsPipeline("", "2024-03-05", false, false));
    QTest::newRow("rests per storage with deleted goods in a domain")
        << ReportCall([=](Dao &d) { return asText(d.getRepRestGoodsPlain(mar1, true, false), restRows); }) << true
        << pipelineRequest("GoodsBalanceTotal", restsPipeline("shop1", "2024-03-01", true, false));

    // The end of 31 March is sent as "2024-04-01".
    QTest::newRow("movement of March in all storage places")
        << ReportCall([=](Dao &d) { return asText(d.getGoodsBalanceGrouped_Plain(mar1, mar31, {}), movementRows); })
        << false << pipelineRequest("GoodsBalance", movementPipeline("2024-03-01", "2024-04-01", {}));
    // The end of 5 March is sent as "2024-03-06", and the domain does not appear because no lookup
    // stage names a collection.
    QTest::newRow("movement in places S1 and S2, in a domain, where no collection is joined") << ReportCall(
        [=](Dao &d) {
            return asText(d.getGoodsBalanceGrouped_Plain(mar1, mar5, {"S1", "S2"}), movementRows);
        }) << true << pipelineRequest("GoodsBalance", movementPipeline("2024-03-01", "2024-03-06", {"S1", "S2"}));

    // Sale operations also send the end plus one day, so an end of 5 March becomes "2024-03-06".
    QTest::newRow("sale operations in all storage places")
        << ReportCall([=](Dao &d) { return asText(d.getSaleOperations_Plain(mar1, mar5, {}), saleOperationRows); })
        << false << pipelineRequest("GoodsBalance", saleOperationsPipeline("", "2024-03-01", "2024-03-06", {}));
    QTest::newRow("sale operations in places S1 and S2 in a domain")
        << ReportCall([=](Dao &d) {
               return asText(d.getSaleOperations_Plain(mar1, mar31, {"S1", "S2"}), saleOperationRows);
           })
        << true
        << pipelineRequest("GoodsBalance", saleOperationsPipeline("shop1", "2024-03-01", "2024-04-01", {"S1", "S2"}));
}

void TestDaoReports::pipelines_exactRequest()
{
    // QFETCH only works for types declared as metatypes, which ReportCall is.
    QFETCH(ReportCall, call);
    QFETCH(bool, inShop);
    QFETCH(QJsonObject, request);

    // inShop picks the storage logged in to the "shop1" domain.
    Dao dao(inShop ? m_shopStorage : m_storage);
    // The call runs before the request is read back, because lastRequest holds the server's most
    // recent request.
    const DaoResult<QStringList> got = call(dao);
    // The request is compared before the result, so when both differ the failure shows the
    // request.
    QCOMPARE(m_server->lastRequest(), request);
    QVERIFY2(got.ok(), qPrintable(got.error));
}

void TestDaoReports::pipelines_quotesAndBackslashesArriveIntact()
{
    // The value holds quotes, backslashes and a comma, so it only reaches the server intact if it
    // is sent as a JSON string.
    const QString odd = QStringLiteral("K\"1\\\", \"x");
    Dao dao(m_storage);

    // Spliced into JSON text, these values would break the request or add conditions of their own.
    const DaoResult<QList<Vorel::RepSalesItemPlain>> sales
        = dao.getRepSales(QDate(2024, 3, 1), QDate(2024, 3, 5), {odd}, {odd}, -1);
    // No ledger entry carries this value, so the rows are empty while the call still succeeds.
    QVERIFY(sales.value.isEmpty());
    QVERIFY2(sales.ok(), qPrintable(sales.error));
    QCOMPARE(m_server->lastRequest(),
        pipelineRequest("GoodsBalance",
            salesPipeline("", "2024-03-01", "2024-03-05", {{"c.SerialId", in({odd})}, {"c.Author.Id", in({odd})}})));

    const DaoResult<QList<Vorel::GoodsBalanceGroupedPlain>> movement
        = dao.getGoodsBalanceGrouped_Plain(QDate(2024, 3, 1), QDate(2024, 3, 5), {odd});
    QVERIFY(movement.value.isEmpty());
    QVERIFY2(movement.ok(), qPrintable(movement.error));
    QCOMPARE(
        m_server->lastRequest(), pipelineRequest("GoodsBalance", movementPipeline("2024-03-01", "2024-03-06", {odd})));

    const DaoResult<QList<Vorel::GoodsSaleOperationsGroupedPlain>> operations
        = dao.getSaleOperations_Plain(QDate(2024, 3, 1), QDate(2024, 3, 5), {odd});
    QVERIFY(operations.value.isEmpty());
    QVERIFY2(operations.ok(), qPrintable(operations.error));
    QCOMPARE(m_server->lastRequest(),
        pipelineRequest("GoodsBalance", saleOperationsPipeline("", "2024-03-01", "2024-03-06", {odd})));

    // A domain is a collection name to the server; this one names none it keeps, so it refuses the
    // pipeline, but the name arrives as it was given.
    Storage storage {QJsonObject()};
    // login leaves the domain empty, so the odd domain is set afterwards.
    QVERIFY(login(storage, *m_server));
    storage.domain = QStringLiteral("a\"b\\");
    Dao domainDao(&storage);
    // The server's refusal is logged as a critical "Find result ERROR" message, which has to be
    // expected here.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const DaoResult<QList<Vorel::RepRestGoodsItemPlain>> rests
        = domainDao.getRepRestGoodsPlain(QDate(2024, 3, 5), false, true);
    QVERIFY(rests.value.isEmpty());
    // The refused pipeline must come back as an error with no rows.
    QVERIFY(!rests.ok());
    // The request is read back even though the call failed, because the server recorded it before
    // refusing.
    const QJsonArray sent = m_server->lastRequest().value("Pipeline").toArray();
    // Stage 3 of the cost rests pipeline is the goods lookup, after the match, sort and group
    // stages, and its "from" must be the domain followed by "Goods".
    QCOMPARE(sent.at(3).toObject().value("$lookup").toObject().value("from").toString(), QStringLiteral("a\"b\\Goods"));
}

// These cases run in the "shop1" domain. The rows keep the server's sort by goods name and then
// sale date, which puts G9, with no name, first.
void TestDaoReports::getRepSales_rows_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<double>("vatRate");
    QTest::addColumn<QStringList>("rows");

    const QDate mar1(2024, 3, 1);
    const QDate mar5(2024, 3, 5);
    // Every ledger entry of a day counts, incomes and moves with a zero sum too; a refund subtracts; a sale
    // at 23:30 stays on its day; the sale of 5 March lies at the exclusive end. G9 has no goods record.
    QTest::newRow("no filters") << mar1 << mar5 << QStringList() << QStringList() << -1.0
                                << QStringList {"G9  2024-03-03 8", "G1 Апельсин 2024-03-01 36",
                                       "G1 Апельсин 2024-03-02 24", "G2 Банан 2024-03-01 5", "G2 Банан 2024-03-02 10",
                                       "G2 Банан 2024-03-03 0", "G2 Банан 2024-03-04 0",
                                       "G3 Вишня 2024-03-02 40 deleted"};
    // With end 3 March excluded, only the sales of 2 March remain.
    QTest::newRow("one day") << QDate(2024, 3, 2) << QDate(2024, 3, 3) << QStringList() << QStringList() << -1.0
                             << QStringList {"G1 Апельсин 2024-03-02 24", "G2 Банан 2024-03-02 10",
                                    "G3 Вишня 2024-03-02 40 deleted"};
    // Filtering by cash box changes the daily sums, for example G1 on 1 March drops from 36 to 24.
    QTest::newRow("cash box K1") << mar1 << mar5 << QStringList {"K1"} << QStringList() << -1.0
                                 << QStringList {"G9  2024-03-03 8", "G1 Апельсин 2024-03-01 24",
                                        "G1 Апельсин 2024-03-02 36", "G2 Банан 2024-03-01 5",
                                        "G3 Вишня 2024-03-02 40 deleted"};
    QTest::newRow("author u1") << mar1 << mar5 << QStringList() << QStringList {"u1"} << -1.0
                               << QStringList {"G9  2024-03-03 8", "G1 Апельсин 2024-03-01 24", "G2 Банан 2024-03-01 5",
                                      "G2 Банан 2024-03-02 10"};
    QTest::newRow("rate 0.2") << mar1 << mar5 << QStringList() << QStringList() << 0.2
                              << QStringList {"G1 Апельсин 2024-03-01 36", "G1 Апельсин 2024-03-02 24",
                                     "G3 Вишня 2024-03-02 40 deleted"};
    // A rate of 0 returns no rows here, while -1 applies no rate at all.
    QTest::newRow("rate 0 is a filter") << mar1 << mar5 << QStringList() << QStringList() << 0.0 << QStringList();
    QTest::newRow("both cash boxes at rate 0.2")
        << mar1 << mar5 << QStringList {"K1", "K2"} << QStringList() << 0.2
        << QStringList {"G1 Апельсин 2024-03-01 36", "G1 Апельсин 2024-03-02 36", "G3 Вишня 2024-03-02 40 deleted"};
    // All three filters together leave one row.
    QTest::newRow("all filters") << mar1 << mar5 << QStringList {"K2"} << QStringList {"u1"} << 0.1
                                 << QStringList {"G2 Банан 2024-03-02 10"};
}

void TestDaoReports::getRepSales_rows()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QStringList, serials);
    QFETCH(QStringList, authors);
    QFETCH(double, vatRate);
    QFETCH(QStringList, rows);

    // The shop storage is used because the sales fixture rows belong to the "shop1" domain.
    Dao dao(m_shopStorage);
    const DaoResult<QList<Vorel::RepSalesItemPlain>> sales = dao.getRepSales(start, end, serials, authors, vatRate);
    // The rows are compared before the ok check, so a wrong list is shown even when an error text
    // is also present.
    QCOMPARE(salesRows(sales.value), rows);
    QVERIFY2(sales.ok(), qPrintable(sales.error));
}

void TestDaoReports::getRepSales_notFiniteVatRate_data()
{
    QTest::addColumn<double>("vatRate");
    // NaN, positive infinity and negative infinity each must be refused before any request is
    // sent.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("negative infinite") << -std::numeric_limits<double>::infinity();
}

void TestDaoReports::getRepSales_notFiniteVatRate()
{
    QFETCH(double, vatRate);
    Dao dao(m_storage);
    // Records are cleared first, so the final check proves that this call sent nothing to the
    // server.
    m_server->clearRecords();
    // The Dao logs the refusal as a warning, which would otherwise fail the test under init's
    // rule.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getRepSales error:Недопустимая ставка НДС"));
    const DaoResult<QList<Vorel::RepSalesItemPlain>> sales
        = dao.getRepSales(QDate(2024, 3, 1), QDate(2024, 3, 5), {}, {}, vatRate);
    QVERIFY(sales.value.isEmpty());
    // The error starts with this fixed text, followed by the rejected value.
    QVERIFY2(sales.error.startsWith("Недопустимая ставка НДС: "), qPrintable(sales.error));
    QVERIFY(m_server->records().isEmpty());
}

void TestDaoReports::getRepIncomePrices_rows_data()
{
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("docNumber");
    QTest::addColumn<QStringList>("rows");

    // Rows read "goods name document moment price", in the form incomePriceRows writes.
    const QString g1w1 = "G1 Апельсин 15 2024-03-01T09:00:00 6";
    const QString g2w1 = "G2 Банан 15 2024-03-01T09:00:00 0"; // the entry has no value
    const QString g3w1 = "G3 Вишня 15 invalid 3.5"; // its moment is not a date-time
    const QString g1w2 = "G1 Апельсин 150 2024-03-03T08:00:00 7";
    const QString g2w2 = "G2 Банан 150 2024-03-03T08:00:00 2";

    // An end of 4 March takes in both documents, 15 on 1 March and 150 on 3 March.
    QTest::newRow("every document") << QDate(2024, 3, 4) << QString() << QStringList {g1w1, g1w2, g2w1, g2w2, g3w1};
    // The end day is exclusive, so the entries of 3 March at 08:00 fall out.
    QTest::newRow("end day excluded") << QDate(2024, 3, 3) << QString() << QStringList {g1w1, g2w1, g3w1};
    // The document number matches whole numbers only: "15" does not also take in "150".
    QTest::newRow("document 15, not 150") << QDate(2024, 3, 4) << "15" << QStringList {g1w1, g2w1, g3w1};
    QTest::newRow("document 150") << QDate(2024, 3, 4) << "150" << QStringList {g1w2, g2w2};
    // A number that is only part of a document number matches nothing.
    QTest::newRow("part of a number matches nothing") << QDate(2024, 3, 4) << "1" << QStringList();
}

void TestDaoReports::getRepIncomePrices_rows()
{
    QFETCH(QDate, end);
    QFETCH(QString, docNumber);
    QFETCH(QStringList, rows);

    // The storage with no domain is used because these entries sit in the domain-less collections.
    Dao dao(m_storage);
    const DaoResult<QList<RepIncomePricesRow>> prices = dao.getRepIncomePrices(QDate(2024, 3, 1), end, docNumber);
    // The error is checked first, so any later order failure is not caused by a failed call.
    QVERIFY2(prices.ok(), qPrintable(prices.error));
    const QStringList got = incomePriceRows(prices.value);
    // The server sorts by goods name only; within one name the order is its own.
    for (int i = 1; i < got.size(); ++i)
        QVERIFY(got.at(i - 1).section(' ', 1, 1) <= got.at(i).section(' ', 1, 1));
    // Both sides are sorted. The expected lists are already in sorted order: "G1 Апельсин 15 "
    // sorts before "G1 Апельсин 150" because a space sorts before a digit.
    QStringList sorted = got;
    sorted.sort();
    QCOMPARE(sorted, rows);
}

void TestDaoReports::getRepRestGoodsPlain_latestEntry_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("withDeleted");
    QTest::addColumn<bool>("isCost");
    QTest::addColumn<QStringList>("rows");

    // The end date counts in full: with date 2 March, the entries of 2 March are the latest ones.
    QTest::newRow("cost at the end of 2 March") << QDate(
        2024, 3, 2) << false << true << QStringList {"G1 Апельсин 2024-03-02 q11 c58", "G2 Банан 2024-03-02 q17 c34"};
    QTest::newRow("cost with deleted goods")
        << QDate(2024, 3, 2) << true << true
        << QStringList {
               "G1 Апельсин 2024-03-02 q11 c58", "G2 Банан 2024-03-02 q17 c34", "G3 Вишня 2024-03-02 q4 c12 deleted"};
    // G9 has a balance but no goods record any more: left out.
    QTest::newRow("cost later, from the last entry of each goods item") << QDate(
        2024, 3, 10) << false << true << QStringList {"G1 Апельсин 2024-03-05 q10 c53", "G2 Банан 2024-03-04 q16 c32"};
    // Without cost, G1 is split by storage place into 8 on S1 and 3 on S2.
    QTest::newRow("per storage place at the end of 2 March")
        << QDate(2024, 3, 2) << false << false
        << QStringList {"G1/S1 Апельсин 2024-03-02 q8", "G1/S2 Апельсин 2024-03-02 q3", "G2/S1 Банан 2024-03-02 q17"};
    QTest::newRow("per storage place with deleted goods")
        << QDate(2024, 3, 4) << true << false
        << QStringList {"G1/S1 Апельсин 2024-03-02 q8", "G1/S2 Апельсин 2024-03-02 q3", "G2/S1 Банан 2024-03-04 q11",
               "G2/S2 Банан 2024-03-04 q5", "G3/S2 Вишня 2024-03-02 q4 deleted"};
    // A date before any entry gives no rows, which is not an error.
    QTest::newRow("before the first entry") << QDate(2024, 2, 28) << true << false << QStringList();
}

void TestDaoReports::getRepRestGoodsPlain_latestEntry()
{
    QFETCH(QDate, date);
    QFETCH(bool, withDeleted);
    QFETCH(bool, isCost);
    QFETCH(QStringList, rows);

    Dao dao(m_storage);
    // The call is checked for an error before its rows are compared.
    const DaoResult<QList<Vorel::RepRestGoodsItemPlain>> rests = dao.getRepRestGoodsPlain(date, withDeleted, isCost);
    QVERIFY2(rests.ok(), qPrintable(rests.error));
    const QList<Vorel::RepRestGoodsItemPlain> &got = rests.value;
    QCOMPARE(restRows(got), rows);
    // The catalog fields come through the lookup; they are checked on the G1 rows only, as their
    // fixture values are known.
    for (const Vorel::RepRestGoodsItemPlain &row : got) {
        if (row.goodsId() == QLatin1String("G1")) {
            QCOMPARE(row.barcode(), QStringLiteral("100"));
            QCOMPARE(row.vendorCode(), QStringLiteral("V-1"));
            QCOMPARE(row.memo(), QStringLiteral("сочный"));
            QCOMPARE(row.price(), 12.0);
            QCOMPARE(row.salesGroup(), QStringLiteral("SG1"));
        }
    }
}

// Each expected row is "goods type signed quantity", one per goods item and kind of movement.
void TestDaoReports::getGoodsBalanceGrouped_Plain_rows_data()
{
    QTest::addColumn<QStringList>("storages");
    QTest::addColumn<QStringList>("rows");

    // 1 and 2 March in full; the write-off early on 3 March is outside.
    QTest::newRow("all storage places") << QStringList()
                                        << QStringList {"G1 Check -6", "G1 Income 6", "G1 Refund 1", "G2 Check -3",
                                               "G3 Check -1"};
    // The S2 case keeps only the movements recorded on that storage place.
    QTest::newRow("storage place S2") << QStringList {"S2"}
                                      << QStringList {"G1 Check -3", "G1 Income 6", "G3 Check -1"};
    // An unknown place gives no rows and no error.
    QTest::newRow("a place without entries") << QStringList {"S7"} << QStringList();
}

void TestDaoReports::getGoodsBalanceGrouped_Plain_rows()
{
    QFETCH(QStringList, storages);
    QFETCH(QStringList, rows);

    Dao dao(m_storage);
    const DaoResult<QList<Vorel::GoodsBalanceGroupedPlain>> movement
        = dao.getGoodsBalanceGrouped_Plain(QDate(2024, 3, 1), QDate(2024, 3, 2), storages);
    QCOMPARE(movementRows(movement.value), rows);
    QVERIFY2(movement.ok(), qPrintable(movement.error));
}

void TestDaoReports::getSaleOperations_Plain_rows_data()
{
    QTest::addColumn<QStringList>("storages");
    QTest::addColumn<QStringList>("rows");

    // Checks and refunds of 1 to 3 March; the sale of G9, which has no goods record, is dropped.
    QTest::newRow("all storage places") << QStringList()
                                        << QStringList {"G1 Апельсин q-5 c-28 s60", "G2 Банан q-3 c-6 s15",
                                               "G3 Вишня q-1 c-3 s40 deleted"};
    // On S2 alone G1 keeps only the sales made there, q-3 against q-5 for all places.
    QTest::newRow("storage place S2") << QStringList {"S2"}
                                      << QStringList {"G1 Апельсин q-3 c-18 s36", "G3 Вишня q-1 c-3 s40 deleted"};
}

void TestDaoReports::getSaleOperations_Plain_rows()
{
    QFETCH(QStringList, storages);
    QFETCH(QStringList, rows);

    Dao dao(m_storage);
    const DaoResult<QList<Vorel::GoodsSaleOperationsGroupedPlain>> operations
        = dao.getSaleOperations_Plain(QDate(2024, 3, 1), QDate(2024, 3, 3), storages);
    QVERIFY2(operations.ok(), qPrintable(operations.error));
    const QList<Vorel::GoodsSaleOperationsGroupedPlain> &got = operations.value;
    QCOMPARE(saleOperationRows(got), rows);
    // The catalog fields arrive through the goods lookup; the G1 values are the fixture's.
    for (const Vorel::GoodsSaleOperationsGroupedPlain &row : got) {
        if (row.goodsId() == QLatin1String("G1")) {
            QCOMPARE(row.barcode(), QStringLiteral("100"));
            QCOMPARE(row.vendorCode(), QStringLiteral("V-1"));
            QCOMPARE(row.price(), 12.0);
        }
    }
}

// Each row checks that opening balance plus movement gives the closing balance over an inclusive
// date range, either on the fixture ledger or on a server started with its built-in sample data.
void TestDaoReports::movement_openingPlusMovesGivesClosing_data()
{
    QTest::addColumn<bool>("sampleData");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");

    QTest::newRow("fixture, first day alone") << false << QDate(2024, 3, 1) << QDate(2024, 3, 1);
    QTest::newRow("fixture, 1 to 3 March") << false << QDate(2024, 3, 1) << QDate(2024, 3, 3);
    QTest::newRow("fixture, 2 to 5 March") << false << QDate(2024, 3, 2) << QDate(2024, 3, 5);
    QTest::newRow("fixture, whole ledger") << false << QDate(2024, 2, 29) << QDate(2024, 3, 10);
    // A single day is a valid range, since start and end are both inclusive.
    QTest::newRow("sample data, 5 March") << true << QDate(2024, 3, 5) << QDate(2024, 3, 5);
    QTest::newRow("sample data, 4 to 6 March") << true << QDate(2024, 3, 4) << QDate(2024, 3, 6);
    QTest::newRow("sample data, 1 to 7 March") << true << QDate(2024, 3, 1) << QDate(2024, 3, 7);
}

void TestDaoReports::movement_openingPlusMovesGivesClosing()
{
    QFETCH(bool, sampleData);
    QFETCH(QDate, start);
    QFETCH(QDate, end);

    // Declared in every row but started only for sample data, so it stops when the function
    // returns.
    DemoServer sampleServer;
    Storage sampleStorage {QJsonObject()};
    // The fixture rows use the shared storage with no domain.
    Storage *storage = m_storage;
    if (sampleData) {
        // Started with no arguments, the server uses its sample data rather than the fixtures.
        QVERIFY2(sampleServer.start(), qPrintable(sampleServer.errorString()));
        QVERIFY(login(sampleStorage, sampleServer));
        storage = &sampleStorage;
    }
    Dao dao(storage);

    // Per goods item from the cost balances, and per goods item and storage place from the totals.
    QHash<QString, double> opening;
    QHash<QString, double> closing;
    QHash<QString, double> moved;
    QSet<QString> goods;
    // Every query's rows; the errors are kept for the checks below.
    QStringList errors;
    // A generic lambda, so it accepts any report result: it collects the error text and returns
    // the rows, and the errors are checked in one place.
    const auto rowsOf = [&errors](auto result) {
        if (!result.ok())
            errors << result.error;
        return result.value;
    };
    // The opening balance is the cost rest at the end of the day before start, deleted goods
    // included, summed per goods item.
    for (const Vorel::RepRestGoodsItemPlain &row : rowsOf(dao.getRepRestGoodsPlain(start.addDays(-1), true, true))) {
        opening[row.goodsId()] += row.quantity();
        goods << row.goodsId();
    }
    // The closing balance is the cost rest at the end of the end day itself.
    for (const Vorel::RepRestGoodsItemPlain &row : rowsOf(dao.getRepRestGoodsPlain(end, true, true))) {
        closing[row.goodsId()] += row.quantity();
        goods << row.goodsId();
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // An empty closing set would make the comparisons below pass with nothing in them.
    QVERIFY(!closing.isEmpty());

    // Every kind of movement counts: incomes and postings add, sales and write-offs subtract.
    for (const Vorel::GoodsBalanceGroupedPlain &row : rowsOf(dao.getGoodsBalanceGrouped_Plain(start, end, {})))
        moved[row.goodsId()] += row.quantity();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QVERIFY(!moved.isEmpty());
    // Adding 1 to both sides keeps qFuzzyCompare usable when a balance is 0, since it fails on
    // values near zero. For example, opening 11 plus movement -1 against closing 10 compares 11
    // with 11.
    for (const QString &id : std::as_const(goods))
        QVERIFY2(qFuzzyCompare(1 + opening.value(id) + moved.value(id), 1 + closing.value(id)),
            qPrintable(QStringLiteral("%1: %2 + %3 != %4")
                           .arg(id, num(opening.value(id)), num(moved.value(id)), num(closing.value(id)))));

    // The same per storage place, with the movement asked for that place alone.
    QHash<QString, double> placeOpening;
    QHash<QString, double> placeClosing;
    QSet<QString> places;
    // Per-place rests carry a storage id, and each goods and place pair gets one row, so the value
    // is assigned rather than added.
    for (const Vorel::RepRestGoodsItemPlain &row : rowsOf(dao.getRepRestGoodsPlain(start.addDays(-1), true, false))) {
        placeOpening[row.goodsId() + '/' + row.storageId()] = row.quantity();
        places << row.storageId();
    }
    for (const Vorel::RepRestGoodsItemPlain &row : rowsOf(dao.getRepRestGoodsPlain(end, true, false))) {
        placeClosing[row.goodsId() + '/' + row.storageId()] = row.quantity();
        places << row.storageId();
    }
    // The movement is asked once per place, so the same identity is checked on each storage place
    // by itself.
    for (const QString &place : std::as_const(places)) {
        QHash<QString, double> placeMoved;
        for (const Vorel::GoodsBalanceGroupedPlain &row : rowsOf(dao.getGoodsBalanceGrouped_Plain(start, end, {place})))
            placeMoved[row.goodsId()] += row.quantity();
        // Goods absent from a place read as 0 on every side through value().
        for (const QString &id : std::as_const(goods)) {
            const QString key = id + '/' + place;
            // placeMoved is keyed by goods id alone, because each query already covers a single
            // place.
            QVERIFY2(qFuzzyCompare(1 + placeOpening.value(key) + placeMoved.value(id), 1 + placeClosing.value(key)),
                qPrintable(key));
        }
    }
    // The errors collected during the per-place loop are checked after it.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

void TestDaoReports::rows_malformedAnswerRows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each record type gets a canned Data array that mixes non-objects with objects holding fields
    // of the wrong kind.
    const QJsonObject answers {
        {"GoodsBalance", QJsonArray {1, "text", QJsonValue::Null, QJsonObject {{"Goods", "A"}, {"Sum", "12"}}}},
        {"PeriodicElements",
            QJsonArray {QJsonArray {1}, QJsonObject {{"GoodsId", 5}, {"Goods", "B"}, {"Position", "5 March"}}}},
        {"GoodsBalanceCost", QJsonArray {true, QJsonObject {{"_id", "G1"}, {"Quantity", "3"}}}},
    };
    QFile file(dir.filePath("answers.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed before the server starts, so the answers are fully written when it reads
    // them.
    file.write(QJsonDocument(answers).toJson());
    file.close();

    DemoServer server;
    // The --answers option makes the server reply with these arrays instead of running the
    // pipelines.
    QVERIFY2(server.start({"--answers", file.fileName()}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    const DaoResult<QList<Vorel::RepSalesItemPlain>> salesResult
        = dao.getRepSales(QDate(2024, 3, 1), QDate(2024, 3, 5), {}, {}, -1);
    QVERIFY2(salesResult.ok(), qPrintable(salesResult.error));
    const QList<Vorel::RepSalesItemPlain> &sales = salesResult.value;
    // All four array elements become rows, including the three that are not objects.
    QCOMPARE(sales.size(), 4);
    // A row read from a non-object has no name, a zero sum and an invalid date.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(sales.at(i).goods().isEmpty());
        QCOMPARE(sales.at(i).sum(), 0.0);
        QVERIFY(!sales.at(i).saleDate().isValid());
    }
    QCOMPARE(sales.at(3).goods(), QStringLiteral("A"));
    QCOMPARE(sales.at(3).sum(), 0.0); // a number sent as text is no number

    const DaoResult<QList<RepIncomePricesRow>> pricesResult
        = dao.getRepIncomePrices(QDate(2024, 3, 1), QDate(2024, 3, 5), {});
    QVERIFY2(pricesResult.ok(), qPrintable(pricesResult.error));
    const QList<RepIncomePricesRow> &prices = pricesResult.value;
    QCOMPARE(prices.size(), 2);
    // The nested array becomes a row whose fields are all empty.
    QVERIFY(prices.at(0).Goods.isEmpty() && prices.at(0).DocNum.isEmpty());
    QVERIFY(!prices.at(0).Position.isValid());
    QCOMPARE(prices.at(0).Price, 0.0);
    // A GoodsId given as a number is read as an empty text.
    QVERIFY(prices.at(1).GoodsId.isEmpty());
    QCOMPARE(prices.at(1).Goods, QStringLiteral("B"));
    // "5 March" is not a date-time the reader accepts, so Position stays invalid.
    QVERIFY(!prices.at(1).Position.isValid());
    QCOMPARE(prices.at(1).Price, 0.0);

    // isCost true makes the Dao ask GoodsBalanceCost, which is the canned array used here.
    const QList<Vorel::RepRestGoodsItemPlain> rests = dao.getRepRestGoodsPlain(QDate(2024, 3, 5), false, true).value;
    QCOMPARE(rests.size(), 2);
    QVERIFY(rests.at(0).goodsId().isEmpty());
    QVERIFY(rests.at(1).goodsId().isEmpty()); // "_id" must be an object here
    // A quantity sent as the text "3" reads as 0, like the sales sum.
    QCOMPARE(rests.at(1).quantity(), 0.0);
}

void TestDaoReports::incomePricesRow_read_data()
{
    // Each row holds an answer object and the text incomePricesRowText must produce for it.
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<QString>("row");

    // The extra "Other" key is ignored, and the milliseconds of the moment are kept.
    QTest::newRow("complete") << QJsonObject {{"GoodsId", "G1"}, {"Goods", "Апельсин"}, {"Barcode", "100"},
        {"VendorCode", "V-1"}, {"DocNum", "15"}, {"Position", "2024-03-01T09:00:00.250"}, {"Price", 6.5}, {"Other", 1}}
                              << "G1|Апельсин|100|V-1|15|2024-03-01T09:00:00.250|6.5";
    QTest::newRow("empty") << QJsonObject() << "||||||0";
    // Every field of the wrong JSON kind reads as empty, and the price as 0.
    QTest::newRow("values of the wrong kind") << QJsonObject {{"GoodsId", 7}, {"Goods", true},
        {"DocNum", QJsonArray {"15"}}, {"Position", 20240301}, {"Price", "6.5"}}
                                              << "||||||0";
    // An impossible month and day give an invalid moment, while the negative price is kept as -2.
    QTest::newRow("a date that is no date")
        << QJsonObject {{"Position", "2024-13-45T09:00:00"}, {"Price", -2}} << "||||||-2";
    // A date without a time reads as midnight of that day.
    QTest::newRow("a date alone") << QJsonObject {{"Position", "2024-03-01"}} << "|||||2024-03-01T00:00:00.000|0";
}

namespace {

// Joins the seven fields with "|" in a fixed order. The time format keeps milliseconds, and an
// invalid moment becomes an empty field.
QString incomePricesRowText(const RepIncomePricesRow &read)
{
    const QStringList fields {read.GoodsId, read.Goods, read.Barcode, read.VendorCode, read.DocNum,
        read.Position.isValid() ? read.Position.toString("yyyy-MM-ddThh:mm:ss.zzz") : QString(), num(read.Price)};
    return fields.join('|');
}

} // namespace

// The row as its JSON object gives it, and the same read straight from the answer's text by the fast reader.
void TestDaoReports::incomePricesRow_read()
{
    QFETCH(QJsonObject, object);
    QFETCH(QString, row);

    // The first path reads the row from its QJsonObject.
    QCOMPARE(incomePricesRowText(RepIncomePricesRow(object)), row);

    // The object is wrapped as the single Data element of a compact answer with Status "OK", the
    // form the fast reader parses.
    const QByteArray answer
        = QJsonDocument(QJsonObject {{"Status", "OK"}, {"Data", QJsonArray {object}}}).toJson(QJsonDocument::Compact);
    FastAnswerReader reader;
    RecordRows<RepIncomePricesRow> rows;
    QJsonObject head;
    // read returns false on a refused answer, and declined gives the reason. head receives the
    // answer's other fields, and the size limit is the default one.
    QVERIFY2(reader.read(answer, &head, defaultMaxAnswerBytes, &rows), qPrintable(reader.declined()));
    // received confirms the rows part of the answer was actually seen, not just left empty.
    QVERIFY(rows.received());
    const QList<RepIncomePricesRow> fast = rows.take();
    QCOMPARE(fast.size(), 1);
    // Both readers must give the same text for every case.
    QCOMPARE(incomePricesRowText(fast.first()), row);
}

void TestDaoReports::reports_failuresLeaveTheirText_data()
{
    QTest::addColumn<ReportCall>("call");
    // The record type is the name the error message must carry.
    QTest::addColumn<QString>("recordType");

    const QDate mar1(2024, 3, 1);
    const QDate mar5(2024, 3, 5);
    QTest::newRow("sales") << ReportCall([=](Dao &d) {
        return asText(d.getRepSales(mar1, mar5, {}, {}, -1), salesRows);
    }) << "GoodsBalance";
    QTest::newRow("income prices") << ReportCall([=](Dao &d) {
        return asText(d.getRepIncomePrices(mar1, mar5, {}), incomePriceRows);
    }) << "PeriodicElements";
    QTest::newRow("cost rests") << ReportCall([=](Dao &d) {
        return asText(d.getRepRestGoodsPlain(mar5, true, true), restRows);
    }) << "GoodsBalanceCost";
    QTest::newRow("rests per place") << ReportCall([=](Dao &d) {
        return asText(d.getRepRestGoodsPlain(mar5, true, false), restRows);
    }) << "GoodsBalanceTotal";
    QTest::newRow("movement") << ReportCall([=](Dao &d) {
        return asText(d.getGoodsBalanceGrouped_Plain(mar1, mar5, {}), movementRows);
    }) << "GoodsBalance";
    QTest::newRow("sale operations") << ReportCall([=](Dao &d) {
        return asText(d.getSaleOperations_Plain(mar1, mar5, {}), saleOperationRows);
    }) << "GoodsBalance";
}

void TestDaoReports::reports_failuresLeaveTheirText()
{
    QFETCH(ReportCall, call);
    QFETCH(QString, recordType);

    DemoServer server;
    // With --object-answers the server sends "Data" as an object, which every report must reject.
    QVERIFY2(server.start({"--object-answers"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    // "Data" that is not an array.
    const DaoResult<QStringList> notArray = call(dao);
    QVERIFY(notArray.value.isEmpty());
    // The message names the record type the report asked for, so each report's failure can be told
    // apart.
    QCOMPARE(notArray.error, QStringLiteral("Структура полученных данных %1 не является массивом").arg(recordType));

    // No server any more: the transport's message replaces the older text. The request may still go
    // out on the connection the server closed (and again on a fresh one), or find no server at all.
    server.stop();
    // The lost connection is logged as a critical message, which is expected here.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const DaoResult<QStringList> gone = call(dao);
    QVERIFY(gone.value.isEmpty());
    // Any one of the refused, closed or resent-closed texts shows that the transport's message
    // replaced the earlier one.
    QVERIFY2(gone.error.contains("refused") || gone.error.contains(ServerExchange::closedText())
            || gone.error.contains(ServerExchange::resentClosedText()),
        qPrintable(gone.error));
}

void TestDaoReports::reports_debugLines()
{
    // LogCapture collects the messages logged while it exists, so contains can search them.
    LogCapture log;
    Dao dao(m_storage);
    const QDate mar1(2024, 3, 1);
    const QDate mar5(2024, 3, 5);

    (void)dao.getRepSales(mar1, mar5, {}, {}, -1);
    // The dates appear in the log in their long text form, such as "Fri Mar 1 2024".
    QVERIFY(log.contains("getRepSales Fri Mar 1 2024 Tue Mar 5 2024"));
    (void)dao.getRepIncomePrices(mar1, mar5, {});
    QVERIFY(log.contains("getRepIncomePrices"));
    (void)dao.getRepRestGoodsPlain(mar5, false, true);
    QVERIFY(log.contains("getRepRestGoodsPlain on date Tue Mar 5 2024 isCost 1"));
    // List size 2 matches the fixture's cost rests at 5 March without deleted goods, G1 and G2.
    QVERIFY(log.contains("getRepRestGoodsPlain Tue Mar 5 2024 done, list size is 2 duration "));
    (void)dao.getRepRestGoodsPlain(mar5, false, false);
    QVERIFY(log.contains("getRepRestGoodsPlain on date Tue Mar 5 2024 isCost 0"));
    (void)dao.getGoodsBalanceGrouped_Plain(mar1, mar5, {});
    QVERIFY(log.contains("getGoodsBalanceGrouped_Plain from Fri Mar 1 2024 to Tue Mar 5 2024 "));
    (void)dao.getSaleOperations_Plain(mar1, mar5, {"S1", "S2"});
    // The storage filter shows up in the log line as the JSON fragment that is added to the first
    // match.
    QVERIFY(log.contains(
        "getSaleOperations_Plain from Fri Mar 1 2024 to Tue Mar 5 2024 ,\"StorageId\": {\"$in\":[\"S1\",\"S2\"]}"));
}

// Builds main with a QCoreApplication, since these tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestDaoReports)
#include "tst_daoreports.moc"
