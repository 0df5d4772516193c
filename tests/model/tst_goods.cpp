/*
 * Checks how Vorel::Goods reads a JSON object into its fields, writes it back in full or compact
 * form, and keeps its list of price entries, along with the price kind (PriceCls) and price entry
 * (PriceInGoodCls) records. Each record keeps the keys it does not read in a kept object, which
 * the full form writes back and the compact form leaves out. The global Vorel::retailServerMode is
 * shared state: its value when a Goods is built decides whether "Prices" becomes entries or stays
 * in the kept object. Tests that set it do so before building the record.
 */
#include "Goods.h"
#include "RecordTypes.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariant>

#include <type_traits>

// These asserts fail the build if a member or a user-declared move makes moving any of the three
// records able to throw, so lists of them can still be moved when they grow.
static_assert(std::is_nothrow_move_constructible_v<Vorel::Goods>);
static_assert(std::is_nothrow_move_assignable_v<Vorel::Goods>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::PriceCls>);
static_assert(std::is_nothrow_move_constructible_v<Vorel::PriceInGoodCls>);

namespace {

// Text that is not valid JSON, or not an object, gives an empty object, so a case with a typo
// reads as "every key missing" rather than failing.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Builds a price kind through its setters. The add and remove tests match entries only by this id,
// and addPrice also copies the name.
Vorel::PriceCls priceKind(const char *id, const char *name)
{
    Vorel::PriceCls kind;
    kind.setId(QString::fromUtf8(id));
    kind.setName(QString::fromUtf8(name));
    return kind;
}

// Each entry has exactly the four keys a price entry writes. So the round-trip tests can compare
// the written "Prices" array with this source unchanged.
const char *const kTwoPrices = R"({"Id": "g1", "Name": "Milk", "Prices": [
    {"PriceId": "p1", "Name": "Retail", "SpecialPrice": false, "Price": 1.5},
    {"PriceId": "p2", "Name": "Opt", "SpecialPrice": true, "Price": 1.25}]})";

} // namespace

class TestGoods : public QObject
{
    Q_OBJECT

private slots:
    // Registration runs once before any test, because metaTypes_registered looks the record types
    // up by their names.
    void initTestCase();
    void init();
    void cleanup();

    void read_allFields();
    void read_sale_data();
    void read_sale();
    void read_vatRate_data();
    void read_vatRate();
    void read_wrongTypesGiveDefaults();
    void toJson_fullAndCompact();
    void toJson_expDate_data();
    void toJson_expDate();

    void prices_flagClearLeavesServerPrices();
    void prices_flagSetReadsAndWritesList();
    void prices_flagSetWritesEmptyList();
    void addPrice_appendsOnce();
    void removePrice_removesFirstMatchOnly();
    void pricesContainAnyOf_table_data();
    void pricesContainAnyOf_table();

    void priceEntry_exactlyFourKeys();
    void priceEntry_fromPriceKind();
    void priceKind_memoAndNames();

    void reference_idNameBarcode();
    void displayText_codeNameCountry_data();
    void displayText_codeNameCountry();
    void copy_keepsEverything();
    void metaTypes_registered();
};

void TestGoods::initTestCase()
{
    Vorel::registerRecordTypes();
}

// Every test starts with the flag clear, whatever an earlier test left behind. Without this, the
// prices tests would depend on the order they run in.
void TestGoods::init()
{
    Vorel::retailServerMode = false;
}

// Clearing the flag again after a test that set it means no later test depends on running after
// init.
void TestGoods::cleanup()
{
    Vorel::retailServerMode = false;
}

// Every known key is taken into its member and removed from the kept object. Only "Unknown" is
// left, which shows that "Id", "Name" and the other read keys are not held twice.
void TestGoods::read_allFields()
{
    const Vorel::Goods goods(parse(R"({"Id": "g1", "Name": "Milk", "FractionFlag": 1, "Measure": "kg",
        "FractionMeasure": "g", "Price": 2.34567, "Barcode": "4810001", "Country": "BY", "Manufacturer": "M",
        "ExpDate": "2025-01-02T03:04:05.678Z", "SalesGroup": "sg1", "VendorCode": "A-17", "Sale": true,
        "RatingFlag": -1, "MarkType": 3, "VATrate": 0.2, "Departament": 4, "Netto": 0.5,
        "MaximumMarkup": 30, "SupplierMarkup": 12.5, "Memo": "note", "Unknown": [1]})"));
    QCOMPARE(goods.fractionFlag(), 1);
    QCOMPARE(goods.measure(), QStringLiteral("kg"));
    QCOMPARE(goods.fractionMeasure(), QStringLiteral("g"));
    QCOMPARE(goods.price(), 2.34567); // stored as read, not rounded
    QCOMPARE(goods.barcode(), QStringLiteral("4810001"));
    QCOMPARE(goods.country(), QStringLiteral("BY"));
    QCOMPARE(goods.manufacturer(), QStringLiteral("M"));
    // A trailing Z makes the date UTC, and the milliseconds are kept.
    QCOMPARE(goods.expDate(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    QCOMPARE(goods.salesGroup(), QStringLiteral("sg1"));
    QCOMPARE(goods.vendorCode(), QStringLiteral("A-17"));
    QVERIFY(goods.sale());
    QCOMPARE(goods.ratingFlag(), -1);
    QCOMPARE(goods.markType(), 3);
    QCOMPARE(goods.vatRate(), 0.2);
    QCOMPARE(goods.departament(), 4);
    QCOMPARE(goods.netto(), 0.5);
    QCOMPARE(goods.maximumMarkup(), 30.0);
    QCOMPARE(goods.supplierMarkup(), 12.5);
    QCOMPARE(goods.memo(), QStringLiteral("note"));
    QVERIFY(goods.prices().isEmpty());
    QCOMPARE(goods.keptObject(), parse(R"({"Unknown": [1]})"));
    QCOMPARE(goods.typeName(), QStringLiteral("Goods"));
    QCOMPARE(goods.collectionName(), QStringLiteral("Goods"));
    QCOMPARE(goods.defaultSort(), QStringList {QStringLiteral("+Name")});
}

// Only a JSON true, or the exact text "TRUE", makes Sale true. "yes" and the number 1 are not
// accepted as true.
void TestGoods::read_sale_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("expected");

    QTest::newRow("the text TRUE") << QByteArray(R"({"Sale": "TRUE"})") << true;
    QTest::newRow("the text yes") << QByteArray(R"({"Sale": "yes"})") << false;
    QTest::newRow("the number 1") << QByteArray(R"({"Sale": 1})") << false;
    QTest::newRow("missing") << QByteArray("{}") << false;
    QTest::newRow("JSON true") << QByteArray(R"({"Sale": true})") << true;
    QTest::newRow("JSON false") << QByteArray(R"({"Sale": false})") << false;
}

void TestGoods::read_sale()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, expected);
    const Vorel::Goods goods(parse(json));
    QCOMPARE(goods.sale(), expected);
    // Whichever form was read, Sale is written back as a JSON bool.
    QCOMPARE(goods.toJson(false).value(QLatin1String("Sale")), QJsonValue(expected));
}

void TestGoods::read_vatRate_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("expected");

    // A missing or null rate reads as -1, which stands for "no VAT". A value of the wrong type is
    // different: it reads as 0, a real zero rate. So a text "0.2" quietly becomes a zero rate, not
    // "no VAT".
    QTest::newRow("missing means no VAT") << QByteArray("{}") << -1.0;
    QTest::newRow("null means no VAT") << QByteArray(R"({"VATrate": null})") << -1.0;
    QTest::newRow("a text converts to zero") << QByteArray(R"({"VATrate": "0.2"})") << 0.0;
    QTest::newRow("a bool converts to zero") << QByteArray(R"({"VATrate": true})") << 0.0;
    QTest::newRow("a number is taken") << QByteArray(R"({"VATrate": 0.2})") << 0.2;
    QTest::newRow("zero is a zero rate") << QByteArray(R"({"VATrate": 0})") << 0.0;
}

void TestGoods::read_vatRate()
{
    QFETCH(QByteArray, json);
    QFETCH(double, expected);
    const Vorel::Goods goods(parse(json));
    QCOMPARE(goods.vatRate(), expected);
    // The rate is written back as the same number, so -1 travels out as well.
    QCOMPARE(goods.toJson(false).value(QLatin1String("VATrate")).toDouble(), expected);
}

// A value of the wrong JSON type falls back to the member's default and is not converted. 1.5 does
// not become 1, and the text "12" does not become 12.
void TestGoods::read_wrongTypesGiveDefaults()
{
    const Vorel::Goods goods(parse(R"({"FractionFlag": 1.5, "Measure": 3, "Price": "12", "ExpDate": "soon",
                                       "MarkType": "1", "Barcode": null, "Prices": "none"})"));
    QCOMPARE(goods.fractionFlag(), 0);
    QVERIFY(goods.measure().isEmpty());
    QCOMPARE(goods.price(), 0.0);
    QVERIFY(!goods.expDate().isValid());
    QCOMPARE(goods.markType(), 0);
    QVERIFY(goods.barcode().isEmpty());
    // A missing Id is not left empty: the record still has a 36-character id.
    QCOMPARE(goods.id().size(), 36);
}

// The compact form writes every known field, including defaults such as VATrate -1 and an empty
// ExpDate. It leaves out Deleted and the kept keys. The full form is the compact one plus those.
void TestGoods::toJson_fullAndCompact()
{
    const Vorel::Goods goods(parse(R"({"Id": "g1", "Name": "Milk", "Barcode": "481", "Price": 1.5,
                                       "Deleted": true, "Unknown": "u"})"));
    const QJsonObject full = goods.toJson(false);
    const QJsonObject compact = goods.toJson(true);
    const QJsonObject expectedCompact = parse(R"({"Id": "g1", "Name": "Milk", "Barcode": "481", "Price": 1.5,
        "FractionFlag": 0, "VendorCode": "", "Sale": false, "Measure": "", "FractionMeasure": "", "Country": "",
        "Manufacturer": "", "SalesGroup": "", "RatingFlag": 0, "MarkType": 0, "VATrate": -1, "ExpDate": "",
        "Departament": 0, "Netto": 0, "MaximumMarkup": 0, "SupplierMarkup": 0, "Memo": ""})");
    QCOMPARE(compact, expectedCompact);
    QJsonObject expectedFull = expectedCompact;
    expectedFull.insert(QStringLiteral("Deleted"), true);
    expectedFull.insert(QStringLiteral("Unknown"), QStringLiteral("u"));
    QCOMPARE(full, expectedFull);
}

// ExpDate is always written as a string. It is empty when the date is missing or can't be parsed
// (here the day-first text), and otherwise is UTC ISO text with milliseconds.
void TestGoods::toJson_expDate_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("written");

    QTest::newRow("missing is written as the empty text") << QByteArray("{}") << QString();
    QTest::newRow("unparsable is written as the empty text") << QByteArray(R"({"ExpDate": "31.12.2025"})") << QString();
    QTest::newRow("UTC with milliseconds")
        << QByteArray(R"({"ExpDate": "2025-12-31T00:00:00.000Z"})") << QStringLiteral("2025-12-31T00:00:00.000Z");
    QTest::newRow("no milliseconds gains them")
        << QByteArray(R"({"ExpDate": "2025-12-31T10:20:30Z"})") << QStringLiteral("2025-12-31T10:20:30.000Z");
}

void TestGoods::toJson_expDate()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, written);
    const Vorel::Goods goods(parse(json));
    // Both forms must give the same text, so the same loop checks each one.
    for (bool compact : {false, true}) {
        const QJsonValue value = goods.toJson(compact).value(QLatin1String("ExpDate"));
        QVERIFY(value.isString());
        QCOMPARE(value.toString(), written);
    }
}

// With the flag clear, "Prices" is never parsed. It stays in the kept object, so the full form
// writes it back unchanged and the compact form drops it.
void TestGoods::prices_flagClearLeavesServerPrices()
{
    const QJsonObject source = parse(kTwoPrices);
    Vorel::Goods goods(source);
    QVERIFY(goods.prices().isEmpty());
    QCOMPARE(goods.toJson(false).value(QLatin1String("Prices")), source.value(QLatin1String("Prices")));
    QVERIFY(!goods.toJson(true).contains(QLatin1String("Prices")));

    // With no entries to edit, addPrice and removePrice both report false and leave the written
    // record exactly as it was.
    const QJsonObject before = goods.toJson(false);
    QVERIFY(!goods.addPrice(priceKind("p3", "New")));
    QVERIFY(!goods.removePrice(priceKind("p1", "Retail")));
    QCOMPARE(goods.toJson(false), before);
}

void TestGoods::prices_flagSetReadsAndWritesList()
{
    // The flag is read when the record is built, so it is set before the constructor runs.
    Vorel::retailServerMode = true;
    const QJsonObject source = parse(kTwoPrices);
    const Vorel::Goods goods(source);
    QCOMPARE(goods.prices().size(), 2);
    QCOMPARE(goods.prices().at(0).priceId(), QStringLiteral("p1"));
    QCOMPARE(goods.prices().at(1).price(), 1.25);
    QVERIFY(goods.prices().at(1).specialPrice());
    // Once parsed into entries, "Prices" leaves the kept object. Both forms then write it from the
    // entries, and that output equals the source because each entry has the four keys.
    QVERIFY(!goods.keptObject().contains(QLatin1String("Prices")));
    QCOMPARE(goods.toJson(false).value(QLatin1String("Prices")), source.value(QLatin1String("Prices")));
    QCOMPARE(goods.toJson(true).value(QLatin1String("Prices")), source.value(QLatin1String("Prices")));
}

void TestGoods::prices_flagSetWritesEmptyList()
{
    Vorel::retailServerMode = true;
    const Vorel::Goods goods(parse(R"({"Id": "g1", "Prices": [5]})"));
    // With the flag set, a record that has no "Prices" still writes an empty array in both forms,
    // never a missing key.
    QCOMPARE(goods.prices().size(), 1); // an element that is not an object gives an empty entry
    QCOMPARE(goods.prices().at(0).priceId(), QString());
    const Vorel::Goods none(parse(R"({"Id": "g2"})"));
    for (bool compact : {false, true}) {
        const QJsonValue prices = none.toJson(compact).value(QLatin1String("Prices"));
        QVERIFY(prices.isArray());
        QVERIFY(prices.toArray().isEmpty());
    }
}

void TestGoods::addPrice_appendsOnce()
{
    Vorel::retailServerMode = true;
    Vorel::Goods goods(parse(kTwoPrices));
    QVERIFY(goods.addPrice(priceKind("p3", "Shop")));
    // The same id is refused even under a new name, so the first entry keeps the name "Shop". Ids
    // are compared with case, so "P3" counts as a new id, giving 2 + 2 = 4 entries.
    QVERIFY(!goods.addPrice(priceKind("p3", "Shop again")));
    QVERIFY(goods.addPrice(priceKind("P3", "Case differs")));
    QCOMPARE(goods.prices().size(), 4);
    const Vorel::PriceInGoodCls &added = goods.prices().at(2);
    QCOMPARE(added.priceId(), QStringLiteral("p3"));
    QCOMPARE(added.name(), QStringLiteral("Shop"));
    QVERIFY(!added.specialPrice());
    // A new entry starts as not special, with price 0. Only the kind's id and name are copied into
    // it.
    QCOMPARE(added.price(), 0.0);
}

void TestGoods::removePrice_removesFirstMatchOnly()
{
    Vorel::retailServerMode = true;
    // Trace: [p1:1, p2:2, p1:3]. The first removal of p1 takes index 0 and leaves [p2, p1:3]. The
    // second takes the remaining p1 and leaves [p2]. The third finds none and returns false. "P1"
    // never matches, because case counts.
    Vorel::Goods goods(parse(R"({"Prices": [{"PriceId": "p1", "Price": 1}, {"PriceId": "p2", "Price": 2},
                                            {"PriceId": "p1", "Price": 3}]})"));
    QVERIFY(!goods.removePrice(priceKind("P1", "")));
    QVERIFY(goods.removePrice(priceKind("p1", "")));
    QCOMPARE(goods.prices().size(), 2);
    QCOMPARE(goods.prices().at(0).priceId(), QStringLiteral("p2"));
    QCOMPARE(goods.prices().at(1).price(), 3.0);
    QVERIFY(goods.removePrice(priceKind("p1", "")));
    QVERIFY(!goods.removePrice(priceKind("p1", "")));
    QCOMPARE(goods.prices().size(), 1);
}

// The result is true when at least one entry's PriceId is exactly one of the ids. An empty list on
// either side gives false.
void TestGoods::pricesContainAnyOf_table_data()
{
    QTest::addColumn<QStringList>("entryIds");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("expected");

    const QStringList two {QStringLiteral("p1"), QStringLiteral("p2")};
    QTest::newRow("one entry in the list") << two << QStringList {QStringLiteral("x"), QStringLiteral("p2")} << true;
    QTest::newRow("none in the list") << two << QStringList {QStringLiteral("x")} << false;
    QTest::newRow("case matters") << two << QStringList {QStringLiteral("P1")} << false;
    QTest::newRow("no entries") << QStringList() << QStringList {QStringLiteral("p1")} << false;
    QTest::newRow("no ids") << two << QStringList() << false;
}

void TestGoods::pricesContainAnyOf_table()
{
    QFETCH(QStringList, entryIds);
    QFETCH(QStringList, ids);
    QFETCH(bool, expected);
    QList<Vorel::PriceInGoodCls> entries;
    for (const QString &id : entryIds)
        entries.append(Vorel::PriceInGoodCls(QJsonObject {{QStringLiteral("PriceId"), id}}));
    // The unqualified call is found through argument-dependent lookup on the Vorel entry type.
    // Both spellings must give the same answer.
    QCOMPARE(pricesContainAnyOf(entries, ids), expected);
    QCOMPARE(Vorel::pricesContainAnyOf(entries, ids), expected);
}

// An entry always writes exactly PriceId, Name, SpecialPrice and Price, in both forms. The text
// "true" is not a bool, so SpecialPrice reads as false. "Extra" is kept but never written.
void TestGoods::priceEntry_exactlyFourKeys()
{
    const Vorel::PriceInGoodCls entry(parse(R"({"PriceId": "p1", "Extra": 7, "SpecialPrice": "true"})"));
    const QJsonObject expected = parse(R"({"PriceId": "p1", "Name": "", "SpecialPrice": false, "Price": 0})");
    QCOMPARE(entry.toJson(false), expected);
    QCOMPARE(entry.toJson(true), expected);
    QCOMPARE(entry.keptObject(), parse(R"({"Extra": 7})"));
    // A copy goes through the four-key form, so the extra key does not travel.
    const Vorel::PriceInGoodCls copy(entry);
    QVERIFY(copy.keptObject().isEmpty());
    QCOMPARE(copy.toJson(false), expected);
}

// Building an entry from a kind takes the kind's Id as PriceId and takes its Name. Memo and other
// keys are dropped, and SpecialPrice and Price start at their defaults.
void TestGoods::priceEntry_fromPriceKind()
{
    const Vorel::PriceCls kind(parse(R"({"Id": "k1", "Name": "Retail", "Memo": "m", "Other": 1})"));
    const Vorel::PriceInGoodCls entry(kind);
    QCOMPARE(entry.toJson(false), parse(R"({"PriceId": "k1", "Name": "Retail", "SpecialPrice": false, "Price": 0})"));
    QVERIFY(entry.keptObject().isEmpty());
}

void TestGoods::priceKind_memoAndNames()
{
    const Vorel::PriceCls kind(parse(R"({"Id": "k1", "Name": "Retail", "Memo": "m", "Other": 1})"));
    QCOMPARE(kind.memo(), QStringLiteral("m"));
    // The full form adds the kept "Other" and Deleted false. The compact form has only Id, Name
    // and Memo.
    QCOMPARE(kind.toJson(false), parse(R"({"Id": "k1", "Name": "Retail", "Memo": "m", "Other": 1, "Deleted": false})"));
    QCOMPARE(kind.toJson(true), parse(R"({"Id": "k1", "Name": "Retail", "Memo": "m"})"));
    QCOMPARE(kind.displayText(), QStringLiteral("Retail"));
    QCOMPARE(kind.typeName(), QStringLiteral("PriceCls"));
    QCOMPARE(kind.collectionName(), QStringLiteral("PriceCls"));
    QCOMPARE(kind.defaultSort(), QStringList {QStringLiteral("+Name")});
}

// A reference holds only Id, Name and Barcode. Price, the kept keys and the price entries are left
// out, even with the flag set.
void TestGoods::reference_idNameBarcode()
{
    Vorel::retailServerMode = true;
    const Vorel::Goods goods(parse(R"({"Id": "g1", "Name": "Milk", "Barcode": "481", "Price": 2, "Extra": 1,
                                       "Prices": [{"PriceId": "p1"}]})"));
    QCOMPARE(goods.reference(), parse(R"({"Id": "g1", "Name": "Milk", "Barcode": "481"})"));
}

void TestGoods::displayText_codeNameCountry_data()
{
    QTest::addColumn<QString>("vendorCode");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("expected");

    // The code is the vendor code, or the barcode if there is none. Then come a space and the
    // name. The country is added after a comma only when it is not empty.
    QTest::newRow("vendor code wins over barcode")
        << QStringLiteral("A-17") << QStringLiteral("481") << QStringLiteral("Milk") << QStringLiteral("Belarus")
        << QStringLiteral("A-17 Milk, Belarus");
    QTest::newRow("barcode without vendor code")
        << QString() << QStringLiteral("481") << QStringLiteral("Milk") << QString() << QStringLiteral("481 Milk");
    // With neither code, the space is still written, giving " Milk".
    QTest::newRow("neither gives a leading blank")
        << QString() << QString() << QStringLiteral("Milk") << QString() << QStringLiteral(" Milk");
    // Values are put in as they are. A "%1" inside the name is not filled by a later substitution,
    // so the text stays "%3 %1 Milk, %2".
    QTest::newRow("place markers in values are not filled again")
        << QStringLiteral("%3") << QString() << QStringLiteral("%1 Milk") << QStringLiteral("%2")
        << QStringLiteral("%3 %1 Milk, %2");
}

void TestGoods::displayText_codeNameCountry()
{
    QFETCH(QString, vendorCode);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, country);
    QFETCH(QString, expected);
    Vorel::Goods goods;
    goods.setVendorCode(vendorCode);
    goods.setBarcode(barcode);
    goods.setName(name);
    goods.setCountry(country);
    QCOMPARE(goods.displayText(), expected);
}

// A copy is a deep copy: changing its price and entries leaves the source at price 0 with one
// entry. Assignment must give the same full JSON as the copy constructor.
void TestGoods::copy_keepsEverything()
{
    Vorel::retailServerMode = true;
    const Vorel::Goods source(parse(R"({"Id": "g1", "Name": "Milk", "Sale": "TRUE", "Extra": 1,
        "ExpDate": "2025-01-02T03:04:05.678Z", "Prices": [{"PriceId": "p1", "Price": 1.5}]})"));
    Vorel::Goods copy(source);
    QCOMPARE(copy.toJson(false), source.toJson(false));
    QCOMPARE(copy.prices().size(), 1);
    QVERIFY(copy == source);
    copy.setPrice(9);
    QVERIFY(copy.addPrice(priceKind("p2", "")));
    QCOMPARE(source.price(), 0.0);
    QCOMPARE(source.prices().size(), 1);

    Vorel::Goods assigned;
    assigned = source;
    QCOMPARE(assigned.toJson(false), source.toJson(false));
}

void TestGoods::metaTypes_registered()
{
    for (const char *name : {"Vorel::Goods", "Vorel::PriceCls", "Vorel::PriceInGoodCls"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);
    QVERIFY(QMetaType::fromType<Vorel::Goods>().isEqualityComparable());
    // Goods supports == through its meta type, but the price entry has no equality. This check
    // fails if either one changes.
    QVERIFY(!QMetaType::fromType<Vorel::PriceInGoodCls>().isEqualityComparable());

    const Vorel::Goods goods(parse(R"({"Id": "g1", "Name": "Milk"})"));
    const QVariant variant = QVariant::fromValue(goods);
    QCOMPARE(variant.value<Vorel::Goods>().name(), QStringLiteral("Milk"));
}

QTEST_GUILESS_MAIN(TestGoods)
#include "tst_goods.moc"
