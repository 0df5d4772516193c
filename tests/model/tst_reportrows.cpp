/*
 * Tests the four report row records: sales rows, rest rows grouped per goods or per storage,
 * movement rows grouped by goods and type, and sale-operation rows. Each is read from the JSON
 * shape of a grouped result, where the group key sits under _id either as text or as an object.
 * Each test checks how the row unpacks that key, which keys it keeps aside, and what its compact
 * and full forms write. initTestCase registers the record metatypes once, before the last test
 * looks them up by name. Every row gets a freshly generated Id on each read, so expected objects
 * take the Id from the row itself.
 */
#include "GoodsBalanceGroupedPlain.h"
#include "GoodsSaleOperationsGroupedPlain.h"
#include "RecordTypes.h"
#include "RepRestGoodsItemPlain.h"
#include "RepSalesItemPlain.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariant>

#include <type_traits>

// These fail to compile if moving any of the four row types could throw.
static_assert(std::is_nothrow_move_constructible_v<Vorel::RepSalesItemPlain>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::RepRestGoodsItemPlain>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::GoodsBalanceGroupedPlain>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::GoodsSaleOperationsGroupedPlain>);

namespace {

// Takes a byte array so that the data-driven tests can store their JSON text in a QByteArray
// column.
QJsonObject parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestReportRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void salesRow_fields();
    void salesRow_ownDeleted_data();
    void salesRow_ownDeleted();
    void salesRow_saleDate_data();
    void salesRow_saleDate();

    void restsRow_perGoodsAndPerStorage();
    void restsRow_copyReadsGroupAgain();

    void movementRow_roundTrip();

    void saleOperationsRow_goodsId_data();
    void saleOperationsRow_goodsId();
    void saleOperationsRow_fields();

    void rows_freshIdsEachRead();
    void rows_namesAndMetaTypes_data();
    void rows_namesAndMetaTypes();
};

void TestReportRows::initTestCase()
{
    // Must run before rows_namesAndMetaTypes, which finds the types through QMetaType::fromName.
    Vorel::registerRecordTypes();
}

void TestReportRows::salesRow_fields()
{
    // The text _id is not read into a field of the sales row. It is kept aside and written back
    // only by the full form.
    const Vorel::RepSalesItemPlain row(parse(R"({"_id": "g1", "Goods": "Milk", "Barcode": "481", "VendorCode": "A",
        "SalesGroup": "sg", "SaleDate": "2024-02-29", "Sum": 12.345})"));
    QCOMPARE(row.goods(), QStringLiteral("Milk"));
    QCOMPARE(row.barcode(), QStringLiteral("481"));
    QCOMPARE(row.vendorCode(), QStringLiteral("A"));
    QCOMPARE(row.salesGroup(), QStringLiteral("sg"));
    QCOMPARE(row.saleDate(), QDate(2024, 2, 29));
    QCOMPARE(row.sum(), 12.345);
    QCOMPARE(row.displayText(), QStringLiteral("Milk"));
    // Only _id stays in the kept object, because every other key was read into a member.
    QCOMPARE(row.keptObject(), parse(R"({"_id": "g1"})"));
    QJsonObject expected = parse(R"({"Goods": "Milk", "Barcode": "481", "VendorCode": "A", "SalesGroup": "sg",
                                     "SaleDate": "2024-02-29", "Deleted": false, "Sum": 12.345})");
    // The row's Id is not the _id text but one the row generates, so the expected object takes it
    // from the row.
    expected.insert(QStringLiteral("Id"), row.id());
    // The compact form lacks _id. The full form, checked next, adds it back from the kept object.
    QCOMPARE(row.toJson(true), expected);
    expected.insert(QStringLiteral("_id"), QStringLiteral("g1"));
    QCOMPARE(row.toJson(false), expected);
}

void TestReportRows::salesRow_ownDeleted_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("base");

    QTest::newRow("JSON true sets both") << QByteArray(R"({"Deleted": true})") << true << true;
    QTest::newRow("missing sets neither") << QByteArray("{}") << false << false;
    // The row's own flag is set only by a JSON boolean, while the base flag also accepts the text
    // true, so the two flags can disagree.
    QTest::newRow("the text true sets only the base flag") << QByteArray(R"({"Deleted": "true"})") << false << true;
}

void TestReportRows::salesRow_ownDeleted()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, own);
    QFETCH(bool, base);
    const Vorel::RepSalesItemPlain row(parse(json));
    QCOMPARE(row.goodsDeleted(), own);
    QCOMPARE(row.deleted(), base);
    // The row's own flag is what both forms write.
    QCOMPARE(row.toJson(false).value(QLatin1String("Deleted")), QJsonValue(own));
    // Both forms write the row's own flag, so the text true still comes back as false.
    QCOMPARE(row.toJson(true).value(QLatin1String("Deleted")), QJsonValue(own));
}

void TestReportRows::salesRow_saleDate_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("written");

    QTest::newRow("a date") << QJsonValue(QStringLiteral("2024-01-31")) << QDate(2024, 1, 31)
                            << QStringLiteral("2024-01-31");
    // A date-time text keeps only its date part, and 22:00 UTC does not move the date to the next
    // day.
    QTest::newRow("a date-time gives its date part")
        << QJsonValue(QStringLiteral("2024-01-31T22:00:00.000Z")) << QDate(2024, 1, 31) << QStringLiteral("2024-01-31");
    QTest::newRow("empty") << QJsonValue(QString()) << QDate() << QString();
    // Text in another date layout and a JSON number both leave the date invalid. An invalid date
    // is written as an empty text.
    QTest::newRow("not a date") << QJsonValue(QStringLiteral("31.01.2024")) << QDate() << QString();
    QTest::newRow("a number") << QJsonValue(20240131) << QDate() << QString();
}

void TestReportRows::salesRow_saleDate()
{
    QFETCH(QJsonValue, value);
    QFETCH(QDate, date);
    QFETCH(QString, written);
    // The row is built from a one-key object, so only SaleDate varies between the cases.
    const Vorel::RepSalesItemPlain row(QJsonObject {{QStringLiteral("SaleDate"), value}});
    QCOMPARE(row.saleDate(), date);
    QCOMPARE(row.toJson(false).value(QLatin1String("SaleDate")).toString(), written);
}

void TestReportRows::restsRow_perGoodsAndPerStorage()
{
    // The group object supplies GoodsId. With no StorageId in it, the storage id stays empty.
    const Vorel::RepRestGoodsItemPlain perGoods(
        parse(R"({"_id": {"GoodsId": "g1"}, "Position": "2024-03-01T10:00:00.000Z",
        "Quantity": 5.5, "CostSum": 11.25, "Name": "Milk", "Barcode": "481", "VendorCode": "A", "Memo": "m",
        "Price": 2.5, "SalesGroup": "sg", "Deleted": true})"));
    QCOMPARE(perGoods.goodsId(), QStringLiteral("g1"));
    QVERIFY(perGoods.storageId().isEmpty());
    // Position arrives as a date-time but is kept as a date only, and written as one.
    QCOMPARE(perGoods.position(), QDate(2024, 3, 1));
    QCOMPARE(perGoods.quantity(), 5.5);
    QCOMPARE(perGoods.costSum(), 11.25);
    QCOMPARE(perGoods.name(), QStringLiteral("Milk"));
    QCOMPARE(perGoods.barcode(), QStringLiteral("481"));
    QCOMPARE(perGoods.vendorCode(), QStringLiteral("A"));
    QCOMPARE(perGoods.memo(), QStringLiteral("m"));
    QCOMPARE(perGoods.price(), 2.5);
    QCOMPARE(perGoods.salesGroup(), QStringLiteral("sg"));
    QVERIFY(perGoods.goodsDeleted());
    // Every field is read into its member: nothing of the row is kept twice.
    QVERIFY(perGoods.keptObject().isEmpty());

    // Both forms write the same flat object. GoodsId and StorageId move out of _id to the top
    // level, the empty storage id included, and no _id is written.
    QJsonObject flat = parse(R"({"Position": "2024-03-01", "GoodsId": "g1", "StorageId": "", "Quantity": 5.5,
        "CostSum": 11.25, "Name": "Milk", "Barcode": "481", "VendorCode": "A", "Memo": "m", "Price": 2.5,
        "SalesGroup": "sg", "Deleted": true})");
    flat.insert(QStringLiteral("Id"), perGoods.id());
    QCOMPARE(perGoods.toJson(true), flat);
    QCOMPARE(perGoods.toJson(false), flat);

    // The text true for Deleted does not set goodsDeleted. A missing CostSum gives 0, and a
    // missing Position gives an invalid date that is written as an empty text.
    const Vorel::RepRestGoodsItemPlain perStorage(parse(R"({"_id": {"GoodsId": "g1", "StorageId": "st1"},
        "Quantity": 2, "Deleted": "true"})"));
    QCOMPARE(perStorage.storageId(), QStringLiteral("st1"));
    QCOMPARE(perStorage.costSum(), 0.0);
    QVERIFY(!perStorage.goodsDeleted());
    QVERIFY(!perStorage.position().isValid());
    QCOMPARE(perStorage.toJson(false).value(QLatin1String("Position")).toString(), QString());
}

void TestReportRows::restsRow_copyReadsGroupAgain()
{
    const Vorel::RepRestGoodsItemPlain row(parse(R"({"_id": {"GoodsId": "g1", "StorageId": "st1"}, "Quantity": 2,
                                                     "Name": "Milk"})"));
    // A copy must keep the ids unpacked from the group key as well as the generated Id.
    const Vorel::RepRestGoodsItemPlain copy(row);
    QCOMPARE(copy.goodsId(), QStringLiteral("g1"));
    QCOMPARE(copy.storageId(), QStringLiteral("st1"));
    QCOMPARE(copy.quantity(), 2.0);
    QCOMPARE(copy.name(), QStringLiteral("Milk"));
    QCOMPARE(copy.id(), row.id());

    // The compact form has no _id, so reading it back must find GoodsId and StorageId at the top
    // level instead.
    const Vorel::RepRestGoodsItemPlain fromCompact(row.toJson(true));
    QCOMPARE(fromCompact.goodsId(), QStringLiteral("g1"));
    QCOMPARE(fromCompact.storageId(), QStringLiteral("st1"));
    QCOMPARE(fromCompact.name(), QStringLiteral("Milk"));

    // A row the program made itself keeps its ids when copied.
    Vorel::RepRestGoodsItemPlain made;
    made.setGoodsId(QStringLiteral("g2"));
    made.setStorageId(QStringLiteral("st2"));
    const Vorel::RepRestGoodsItemPlain madeCopy(made);
    QCOMPARE(madeCopy.goodsId(), QStringLiteral("g2"));
    QCOMPARE(madeCopy.storageId(), QStringLiteral("st2"));
}

void TestReportRows::movementRow_roundTrip()
{
    // Keys inside the group object other than GoodsId and Type, such as More, are not written
    // back.
    const Vorel::GoodsBalanceGroupedPlain row(parse(R"({"_id": {"GoodsId": "g1", "Type": "Writeoff", "More": 1},
                                                        "Quantity": -3.5})"));
    QCOMPARE(row.goodsId(), QStringLiteral("g1"));
    QCOMPARE(row.type(), QStringLiteral("Writeoff"));
    QCOMPARE(row.quantity(), -3.5);
    const QJsonObject group = parse(R"({"GoodsId": "g1", "Type": "Writeoff"})");
    QCOMPARE(row.toJson(false).value(QLatin1String("_id")).toObject(), group);
    QCOMPARE(row.toJson(true).value(QLatin1String("_id")).toObject(), group);

    // Both forms keep the group under _id, so either form can be read back to the same values.
    for (bool compact : {false, true}) {
        const Vorel::GoodsBalanceGroupedPlain back(row.toJson(compact));
        QCOMPARE(back.goodsId(), QStringLiteral("g1"));
        QCOMPARE(back.type(), QStringLiteral("Writeoff"));
        QCOMPARE(back.quantity(), -3.5);
    }
    // A text _id is not a group object, so both ids stay empty.
    const Vorel::GoodsBalanceGroupedPlain empty(parse(R"({"_id": "not an object"})"));
    QVERIFY(empty.goodsId().isEmpty());
    QVERIFY(empty.type().isEmpty());
}

void TestReportRows::saleOperationsRow_goodsId_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("goodsId");
    QTest::addColumn<bool>("groupKept");

    // In this row type the group key is the goods id as text. A non-empty GoodsId takes
    // precedence, and only then is _id kept aside.
    QTest::newRow("the group text when there is no GoodsId")
        << QByteArray(R"({"_id": "g7"})") << QStringLiteral("g7") << false;
    QTest::newRow("the group text when GoodsId is empty")
        << QByteArray(R"({"_id": "g7", "GoodsId": ""})") << QStringLiteral("g7") << false;
    QTest::newRow("GoodsId wins and the group stays kept")
        << QByteArray(R"({"_id": "g7", "GoodsId": "g1"})") << QStringLiteral("g1") << true;
    // An object _id gives no goods id here, unlike in the rest and movement rows.
    QTest::newRow("a group that is not a text gives nothing")
        << QByteArray(R"({"_id": {"GoodsId": "g7"}})") << QString() << false;
    QTest::newRow("an empty row is empty") << QByteArray("{}") << QString() << false;
}

void TestReportRows::saleOperationsRow_goodsId()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, goodsId);
    QFETCH(bool, groupKept);
    const Vorel::GoodsSaleOperationsGroupedPlain row(parse(json));
    QCOMPARE(row.goodsId(), goodsId);
    QCOMPARE(row.keptObject().contains(QLatin1String("_id")), groupKept);
    // The compact form writes the resolved goods id under GoodsId.
    QCOMPARE(row.toJson(true).value(QLatin1String("GoodsId")).toString(), goodsId);
}

void TestReportRows::saleOperationsRow_fields()
{
    const Vorel::GoodsSaleOperationsGroupedPlain row(parse(R"({"_id": "g1", "GoodsName": "Milk", "Barcode": "481",
        "VendorCode": "A", "Deleted": true, "Price": 2.5, "Quantity": 4, "CostSum": 6.1, "SellingSum": 10})"));
    QCOMPARE(row.goodsName(), QStringLiteral("Milk"));
    QCOMPARE(row.barcode(), QStringLiteral("481"));
    QCOMPARE(row.vendorCode(), QStringLiteral("A"));
    QVERIFY(row.goodsDeleted());
    QCOMPARE(row.price(), 2.5);
    QCOMPARE(row.quantity(), 4.0);
    QCOMPARE(row.costSum(), 6.1);
    QCOMPARE(row.sellingSum(), 10.0);
    // Both forms write the same object. The group key becomes GoodsId, and no _id is written,
    // because a text _id with no GoodsId is not kept aside.
    QJsonObject expected = parse(R"({"GoodsId": "g1", "GoodsName": "Milk", "Barcode": "481", "VendorCode": "A",
        "Quantity": 4, "Price": 2.5, "CostSum": 6.1, "SellingSum": 10, "Deleted": true})");
    expected.insert(QStringLiteral("Id"), row.id());
    QCOMPARE(row.toJson(true), expected);
    QCOMPARE(row.toJson(false), expected);
}

void TestReportRows::rows_freshIdsEachRead()
{
    const QJsonObject element = parse(R"({"_id": {"GoodsId": "g1", "Type": "Check"}, "Quantity": 1})");
    const Vorel::GoodsBalanceGroupedPlain first(element);
    const Vorel::GoodsBalanceGroupedPlain second(element);
    // Each read generates a new 36-character Id, so two rows read from the same element compare
    // unequal, while a copy keeps the Id and compares equal.
    QCOMPARE(first.id().size(), 36);
    QVERIFY(first != second);
    const Vorel::GoodsBalanceGroupedPlain copy(first);
    QVERIFY(copy == first);
}

void TestReportRows::rows_namesAndMetaTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("sort");
    QTest::addColumn<QString>("expectedDisplay");
    QTest::addColumn<QStringList>("expectedSort");

    // One object holds every name key, so each row type shows which key, if any, it takes its
    // display text from. Only the sales row uses one, Goods.
    const QJsonObject json = parse(R"({"Goods": "Milk", "Name": "Milk", "GoodsName": "Milk"})");
    // Names, texts and sort keys are read here, in the data function, so each row can be built in
    // place and dropped once its values are taken.
    auto add = [](const Vorel::DataObject &row, const QString &display, const QStringList &sort) {
        QTest::newRow(qPrintable(row.typeName()))
            << row.typeName() << row.collectionName() << row.displayText() << row.defaultSort() << display << sort;
    };
    add(Vorel::RepSalesItemPlain(json), QStringLiteral("Milk"), QStringList {QStringLiteral("+Goods")});
    add(Vorel::RepRestGoodsItemPlain(json), QString(), QStringList());
    add(Vorel::GoodsBalanceGroupedPlain(json), QString(), QStringList());
    add(Vorel::GoodsSaleOperationsGroupedPlain(json), QString(), QStringList());
}

void TestReportRows::rows_namesAndMetaTypes()
{
    QFETCH(QString, type);
    QFETCH(QString, collection);
    QFETCH(QString, display);
    QFETCH(QStringList, sort);
    QFETCH(QString, expectedDisplay);
    QFETCH(QStringList, expectedSort);
    // For each of these rows the collection name equals the type name.
    QCOMPARE(collection, type);
    QCOMPARE(display, expectedDisplay);
    QCOMPARE(sort, expectedSort);
    // The lookup uses the qualified name, the one under which registerRecordTypes makes the types
    // findable. A valid type must also support equality comparison.
    const QMetaType metaType = QMetaType::fromName(QByteArray("Vorel::") + type.toLatin1());
    QVERIFY(metaType.isValid());
    QVERIFY(metaType.isEqualityComparable());
}

QTEST_GUILESS_MAIN(TestReportRows)
#include "tst_reportrows.moc"
