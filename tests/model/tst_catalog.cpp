/*
 * Tests six catalog record types through the shared Vorel::DataObject interface. A factory keyed
 * by type name builds each record from JSON, so table-driven rows can compare full and compact
 * JSON forms, names, display text and default sort for every type alike. The full form keeps
 * unknown keys and adds Deleted, while the compact form writes only each type's own keys. Further
 * tests copy records through the QMetaType system, which needs registerRecordTypes to have run
 * first, and check getters, coupon lines, cash-box display text and reference objects.
 */
#include "CashBox.h"
#include "Contractor.h"
#include "Coupon.h"
#include "Discount.h"
#include "RecordTypes.h"
#include "RsStorage.h"
#include "SalesGroup.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>

// Non-throwing moves let containers that pick moves through std::move_if_noexcept relocate these
// records instead of copying them.
static_assert(std::is_nothrow_move_constructible_v<Vorel::Contractor>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::SalesGroup>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::Discount>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::RsStorage>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::Coupon>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::CashBox>);
static_assert(std::is_nothrow_move_assignable_v<Vorel::CashBox>);

namespace {

// A QByteArray overload, because the table rows store their JSON as QByteArray columns; a
// malformed literal yields an empty object.
QJsonObject parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

using RecordPtr = std::unique_ptr<Vorel::DataObject>;

// Adapts each type's JSON constructor to the one signature the factory table stores.
template <typename T> RecordPtr makeRecord(const QJsonObject &json)
{
    return std::make_unique<T>(json);
}

// The type must be one of the six keys below; QHash::value returns an empty std::function for any
// other, and calling that throws std::bad_function_call.
RecordPtr make(const QString &type, const QJsonObject &json)
{
    // A function-local static, so the table is built once on first use and then shared by every
    // row.
    static const QHash<QString, std::function<RecordPtr(const QJsonObject &)>> factories {
        {QStringLiteral("Contractor"), makeRecord<Vorel::Contractor>},
        {QStringLiteral("SalesGroup"), makeRecord<Vorel::SalesGroup>},
        {QStringLiteral("Discount"), makeRecord<Vorel::Discount>},
        {QStringLiteral("RsStorage"), makeRecord<Vorel::RsStorage>},
        {QStringLiteral("Coupon"), makeRecord<Vorel::Coupon>},
        {QStringLiteral("CashBox"), makeRecord<Vorel::CashBox>},
    };
    return factories.value(type)(json);
}

} // namespace

class TestCatalog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void forms_ownKeys_data();
    void forms_ownKeys();
    void names_andSort_data();
    void names_andSort();
    void copy_throughMetaType_data();
    void copy_throughMetaType();

    void members_readValues();
    void coupon_lines();
    void cashBox_displayText_data();
    void cashBox_displayText();
    void reference_catalogForm();
};

void TestCatalog::initTestCase()
{
    // Runs once before all tests so that QMetaType::fromName can find the record types by their
    // namespaced names.
    Vorel::registerRecordTypes();
}

void TestCatalog::forms_ownKeys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<QByteArray>("compact");

    // The unknown key Bank survives only in the full form, which also gains Deleted false; the
    // compact form keeps the five contractor keys.
    QTest::newRow("contractor keeps unknown keys in the full form")
        << QStringLiteral("Contractor")
        << QByteArray(R"({"Id": "c1", "Name": "Firm", "Unp": "190", "Addr": "Minsk", "Memo": "m", "Bank": "B"})")
        << QByteArray(R"({"Id": "c1", "Deleted": false, "Name": "Firm", "Unp": "190", "Addr": "Minsk", "Memo": "m",
                          "Bank": "B"})")
        << QByteArray(R"({"Id": "c1", "Name": "Firm", "Unp": "190", "Addr": "Minsk", "Memo": "m"})");
    // A numeric Unp is not taken as text and is written as an empty string, and every missing text
    // field is written as "" instead of being omitted.
    QTest::newRow("contractor with a numeric payer number writes it empty")
        << QStringLiteral("Contractor") << QByteArray(R"({"Id": "c1", "Unp": 190012345})")
        << QByteArray(R"({"Id": "c1", "Deleted": false, "Name": "", "Unp": "", "Addr": "", "Memo": ""})")
        << QByteArray(R"({"Id": "c1", "Name": "", "Unp": "", "Addr": "", "Memo": ""})");
    // A text department reads as 0, yet Deleted given as the text "true" reads as true, unlike the
    // text flag in the last CashBox row.
    QTest::newRow("sales group with a text department writes 0")
        << QStringLiteral("SalesGroup") << QByteArray(R"({"Id": "s1", "Departament": "3", "Deleted": "true"})")
        << QByteArray(R"({"Id": "s1", "Deleted": true, "Name": "", "Departament": 0})")
        << QByteArray(R"({"Id": "s1", "Name": "", "Departament": 0})");
    // The rate is stored as a double and written back unchanged, with no rounding to cents.
    QTest::newRow("discount keeps its rate exactly")
        << QStringLiteral("Discount") << QByteArray(R"({"Id": "d1", "Name": "VIP", "Rate": 12.345})")
        << QByteArray(R"({"Id": "d1", "Deleted": false, "Name": "VIP", "Rate": 12.345})")
        << QByteArray(R"({"Id": "d1", "Name": "VIP", "Rate": 12.345})");
    // An unknown key with a null value is still kept in the full form.
    QTest::newRow("storage place with a note")
        << QStringLiteral("RsStorage") << QByteArray(R"({"Id": "r1", "Name": "Main", "Memo": "m", "X": null})")
        << QByteArray(R"({"Id": "r1", "Deleted": false, "Name": "Main", "Memo": "m", "X": null})")
        << QByteArray(R"({"Id": "r1", "Name": "Main", "Memo": "m"})");
    // The element 7 becomes a line with Type 0 and an empty Value, and the unknown Extra inside a
    // line is dropped even from the full form.
    QTest::newRow("coupon lines: a non-object element reads as an empty line")
        << QStringLiteral("Coupon")
        << QByteArray(R"({"Id": "k1", "Name": "C", "Lines": [{"Type": 2, "Value": "A", "Extra": 1}, 7]})")
        << QByteArray(R"({"Id": "k1", "Deleted": false, "Name": "C",
                          "Lines": [{"Type": 2, "Value": "A"}, {"Type": 0, "Value": ""}]})")
        << QByteArray(R"({"Id": "k1", "Name": "C", "Lines": [{"Type": 2, "Value": "A"}, {"Type": 0, "Value": ""}]})");
    // Lines that is not an array gives no lines, and an empty line list writes no Lines key in
    // either form.
    QTest::newRow("coupon without lines writes no Lines key")
        << QStringLiteral("Coupon") << QByteArray(R"({"Id": "k1", "Lines": "x"})")
        << QByteArray(R"({"Id": "k1", "Deleted": false, "Name": ""})") << QByteArray(R"({"Id": "k1", "Name": ""})");
    // CashBox has no Name field, so Name is treated as an unknown key; a LastConnect without a
    // zone is written back with its milliseconds and without a zone suffix.
    QTest::newRow("cash box keeps a local date-time with milliseconds")
        << QStringLiteral("CashBox")
        << QByteArray(R"({"Id": "b1", "Serial": "S1", "Description": "D", "IsCashBox": true,
                          "LastConnect": "2024-05-06T07:08:09.123", "Name": "not a catalog"})")
        << QByteArray(R"({"Id": "b1", "Deleted": false, "Serial": "S1", "Description": "D", "IsCashBox": true,
                          "LastConnect": "2024-05-06T07:08:09.123", "Name": "not a catalog"})")
        << QByteArray(R"({"Id": "b1", "Serial": "S1", "Description": "D", "IsCashBox": true,
                          "LastConnect": "2024-05-06T07:08:09.123"})");
    // The text "true" does not count as a boolean here and reads as false, while a missing
    // LastConnect is written as an empty string.
    QTest::newRow("cash box: text flag is false, missing date is empty")
        << QStringLiteral("CashBox") << QByteArray(R"({"Id": "b1", "IsCashBox": "true"})")
        << QByteArray(R"({"Id": "b1", "Deleted": false, "Serial": "", "Description": "", "IsCashBox": false,
                          "LastConnect": ""})")
        << QByteArray(R"({"Id": "b1", "Serial": "", "Description": "", "IsCashBox": false, "LastConnect": ""})");
}

void TestCatalog::forms_ownKeys()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, full);
    QFETCH(QByteArray, compact);
    const RecordPtr record = make(type, parse(input));
    QCOMPARE(record->toJson(false), parse(full));
    QCOMPARE(record->toJson(true), parse(compact));
    // Reading the full form back gives the same record again.
    QCOMPARE(make(type, record->toJson(false))->toJson(false), parse(full));
}

void TestCatalog::names_andSort_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("sort");

    const QStringList byName {QStringLiteral("+Name")};
    // The five named catalogs share one row pattern: the collection name equals the type name, the
    // display text is Name, and the sort is ascending by Name.
    for (const char *type : {"Contractor", "SalesGroup", "Discount", "RsStorage", "Coupon"}) {
        QTest::newRow(type) << QString::fromLatin1(type) << QString::fromLatin1(type) << QStringLiteral("Shown")
                            << byName;
    }
    // CashBox shows its type name and Serial and sorts by Serial; the Description in the shared
    // input never appears in the display text.
    QTest::newRow("CashBox") << QStringLiteral("CashBox") << QStringLiteral("CashBox") << QStringLiteral("CashBox S9")
                             << QStringList {QStringLiteral("+Serial")};
}

void TestCatalog::names_andSort()
{
    QFETCH(QString, type);
    QFETCH(QString, collection);
    QFETCH(QString, display);
    QFETCH(QStringList, sort);
    // One input holds every key any of the types reads, so each type picks out only its own
    // fields.
    const RecordPtr record = make(type, parse(R"({"Name": "Shown", "Serial": "S9", "Description": "about the box"})"));
    QCOMPARE(record->typeName(), type);
    QCOMPARE(record->collectionName(), collection);
    QCOMPARE(record->displayText(), display);
    QCOMPARE(record->defaultSort(), sort);
}

void TestCatalog::copy_throughMetaType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("contractor") << QStringLiteral("Contractor")
                                << QByteArray(R"({"Id": "c1", "Name": "F", "Unp": "1", "Extra": [1]})");
    QTest::newRow("sales group") << QStringLiteral("SalesGroup") << QByteArray(R"({"Id": "s1", "Departament": 4})");
    QTest::newRow("discount") << QStringLiteral("Discount") << QByteArray(R"({"Id": "d1", "Rate": -5.5})");
    QTest::newRow("storage") << QStringLiteral("RsStorage") << QByteArray(R"({"Id": "r1", "Memo": "m"})");
    QTest::newRow("coupon") << QStringLiteral("Coupon")
                            << QByteArray(R"({"Id": "k1", "Lines": [{"Type": 1, "Value": "v"}]})");
    QTest::newRow("cash box") << QStringLiteral("CashBox")
                              << QByteArray(R"({"Id": "b1", "Serial": "S", "LastConnect": "2024-01-01T00:00:00Z"})");
}

void TestCatalog::copy_throughMetaType()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, input);
    // Registered names carry the namespace, so the lookup prepends it to the row's type.
    const QMetaType metaType = QMetaType::fromName(QByteArray("Vorel::") + type.toLatin1());
    QVERIFY(metaType.isValid());
    QVERIFY(metaType.isEqualityComparable());
    QVERIFY(metaType.hasRegisteredDebugStreamOperator());
    const RecordPtr source = make(type, parse(input));
    // Passing the source pointer makes QMetaType::create copy-construct a new object instead of
    // default-constructing one.
    void *copy = metaType.create(source.get());
    const auto *copied = static_cast<const Vorel::DataObject *>(copy);
    QCOMPARE(copied->toJson(false), source->toJson(false));
    // Equality here goes through the comparison operator registered with the meta type, which
    // isEqualityComparable confirmed above.
    QVERIFY(metaType.equals(copy, source.get()));
    // Objects from QMetaType::create must be released with destroy on the same meta type.
    metaType.destroy(copy);
}

void TestCatalog::members_readValues()
{
    const Vorel::Contractor contractor(parse(R"({"Unp": "190", "Addr": "Minsk", "Memo": "m"})"));
    QCOMPARE(contractor.unp(), QStringLiteral("190"));
    QCOMPARE(contractor.addr(), QStringLiteral("Minsk"));
    QCOMPARE(contractor.memo(), QStringLiteral("m"));
    QCOMPARE(Vorel::SalesGroup(parse(R"({"Departament": 3})")).departament(), 3);
    QCOMPARE(Vorel::Discount(parse(R"({"Rate": 12.345})")).rate(), 12.345);
    QCOMPARE(Vorel::RsStorage(parse(R"({"Memo": "shelf"})")).memo(), QStringLiteral("shelf"));
    const Vorel::CashBox box(parse(R"({"Serial": "S", "Description": "D", "IsCashBox": true,
                                       "LastConnect": "2024-05-06T07:08:09.123Z"})"));
    QCOMPARE(box.serial(), QStringLiteral("S"));
    QCOMPARE(box.description(), QStringLiteral("D"));
    QVERIFY(box.isCashBox());
    // The trailing Z makes LastConnect a UTC date-time, and the milliseconds are kept.
    QCOMPARE(box.lastConnect(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC));
}

void TestCatalog::coupon_lines()
{
    Vorel::Coupon coupon(parse(R"({"Id": "k1"})"));
    coupon.addLine(5, QStringLiteral("first"));
    // The one-argument overload gives the line Type 0, as the next checks confirm.
    coupon.addLine(QStringLiteral("second"));
    QCOMPARE(coupon.lines().size(), 2);
    QCOMPARE(coupon.lines().at(1).type, 0);
    // The compact form writes Name as an empty string even though the input never had one.
    QCOMPARE(coupon.toJson(true), parse(R"({"Id": "k1", "Name": "",
        "Lines": [{"Type": 5, "Value": "first"}, {"Type": 0, "Value": "second"}]})"));
}

void TestCatalog::cashBox_displayText_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");

    QTest::newRow("type name and serial")
        << QStringLiteral("S-100") << QStringLiteral("hall") << QStringLiteral("CashBox S-100");
    // The serial is inserted literally: its place marker is neither filled with the description
    // nor treated as a format.
    QTest::newRow("a place marker in the serial is not filled with the description")
        << QStringLiteral("S%1") << QStringLiteral("hall") << QStringLiteral("CashBox S%1");
    // An empty serial still leaves the separating space after the type name.
    QTest::newRow("no serial") << QString() << QString() << QStringLiteral("CashBox ");
}

void TestCatalog::cashBox_displayText()
{
    QFETCH(QString, serial);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    Vorel::CashBox box;
    box.setSerial(serial);
    box.setDescription(description);
    // TestCatalog has no init slot, so the warning trap is set here to fail the row if building
    // the display text raises any warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(box.displayText(), expected);
}

void TestCatalog::reference_catalogForm()
{
    const Vorel::RsStorage storage(parse(R"({"Id": "r1", "Name": "Main", "Memo": "m", "Deleted": true})"));
    // A catalog reference keeps only Id and Name, leaving out Memo and Deleted.
    QCOMPARE(storage.reference(), parse(R"({"Id": "r1", "Name": "Main"})"));
    const Vorel::CashBox box(parse(R"({"Id": "b1", "Serial": "S"})"));
    // CashBox has no Name, so its reference holds only the Id; the Serial is not included.
    QCOMPARE(box.reference(), parse(R"({"Id": "b1"})"));
}

QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
