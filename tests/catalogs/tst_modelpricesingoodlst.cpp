/*
 * Tests ModelPricesInGoodLst, a list model of one goods item's price entries, only through its
 * public calls. The calls covered are loading entries from a Vorel::Goods, reading the text and
 * value roles, adding price kinds, deleting and editing entries by index, and writing the list
 * back into goods. The helpers in the anonymous namespace build entries, goods and price kinds
 * from JSON, and read the model back as shown names or JSON arrays. Comparisons therefore go
 * through toJson rather than object equality. QSignalSpy checks that an accepted change resets the
 * model exactly once and that a refused change emits no reset at all.
 */
#include "ModelPricesInGoodLst.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// Feeds the model and builds the expected entries alike, so both sides of every comparison pass
// through the same constructor and JSON keys.
Vorel::PriceInGoodCls entry(const QString &priceId, const QString &name, bool specialPrice, double price)
{
    return Vorel::PriceInGoodCls(
        QJsonObject {{"PriceId", priceId}, {"Name", name}, {"SpecialPrice", specialPrice}, {"Price", price}});
}

// Only the price list differs between tests; the goods Id, name and barcode stay fixed.
Vorel::Goods goodsWith(const QList<Vorel::PriceInGoodCls> &prices)
{
    Vorel::Goods goods(QJsonObject {{"Id", "g-1"}, {"Name", "Молоко 3,2% 1 л"}, {"Barcode", "4810000000017"}});
    goods.setPrices(prices);
    return goods;
}

Vorel::PriceCls priceKind(const QString &id, const QString &name)
{
    return Vorel::PriceCls(QJsonObject {{"Id", id}, {"Name", name}});
}

// Reads the text role row by row, so the result shows both which entries are shown and their
// order.
QStringList shownNames(const ModelPricesInGoodLst &list)
{
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts << list.data(list.index(row), TextValueListModel::TextRole).toString();
    return texts;
}

// QJsonArray compares element by element in order, so a reordered list fails as surely as a
// changed entry.
QJsonArray entriesJson(const QList<Vorel::PriceInGoodCls> &entries)
{
    QJsonArray array;
    for (const Vorel::PriceInGoodCls &item : entries)
        array.append(item.toJson(false));
    return array;
}

} // namespace

class TestModelPricesInGoodLst : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void constructor_twoSampleEntries();
    void data_rolesAndRows_data();
    void data_rolesAndRows();
    void loadDataFromGoods_unnamedEntriesNamedOrLeftOut_data();
    void loadDataFromGoods_unnamedEntriesNamedOrLeftOut();
    void loadDataFromGoods_replacesEveryEntry();
    void setGoodsPriceFromModel_putsTheListIntoTheGoods();
    void addPrice_attachesAKindOnce();
    void deleteItem_insideListOnly_data();
    void deleteItem_insideListOnly();
    void setPriceByIdx_insideListAndFiniteOnly_data();
    void setPriceByIdx_insideListAndFiniteOnly();
};

void TestModelPricesInGoodLst::initTestCase()
{
    // The list is shown on a retail server only; goods carry their prices only there.
    Vorel::retailServerMode = true;
}

void TestModelPricesInGoodLst::cleanupTestCase()
{
    Vorel::retailServerMode = false;
}

void TestModelPricesInGoodLst::init()
{
    // Any warning now fails the running test; a test that expects one must register it with
    // QTest::ignoreMessage before it is printed.
    QTest::failOnWarning(QRegularExpression(".*"));
}

// A default-constructed list already holds two sample entries. The second has SpecialPrice false,
// so its value role is an empty QVariant even though its price is 0. The first shows its price as
// text with two decimals.
void TestModelPricesInGoodLst::constructor_twoSampleEntries()
{
    ModelPricesInGoodLst list;
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(entriesJson(list.entries()),
        entriesJson({entry("AAAA-BBBB-CCCC", "NAME1", true, 12.34), entry("BBBB-CCCC-DDDD", "NAME2", false, 0)}));
    QCOMPARE(list.data(list.index(0), TextValueListModel::ValueRole), QVariant("12.34"));
    QCOMPARE(list.data(list.index(1), TextValueListModel::ValueRole), QVariant());
}

// Rows refer to the five entries loaded in data_rolesAndRows: 0 is 12.5 special, 1 has no special
// price, 2 is 3.456, 3 is 0 and 4 is 2.675. Role 0 is the name and role 1 the value text. Worked
// example: 3.456 gives "3.46". The double nearest 2.675 lies just below it, so plain rounding of
// the double would print "2.67", yet "2.68" is expected.
void TestModelPricesInGoodLst::data_rolesAndRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("the name") << 0 << 0 << QVariant("Розничная");
    QTest::newRow("a special price with two decimals") << 0 << 1 << QVariant("12.50");
    QTest::newRow("a special price of more decimals rounded to two") << 2 << 1 << QVariant("3.46");
    QTest::newRow("a special price of 0") << 3 << 1 << QVariant("0.00");
    QTest::newRow("2.675 as the records round it, not the double's 2.67") << 4 << 1 << QVariant("2.68");
    QTest::newRow("no special price gives nothing, whatever the price") << 1 << 1 << QVariant();
    // Every role other than 0 and 1 gives the same fixed text, whether or not the row has a
    // special price.
    QTest::newRow("another role") << 0 << 5 << QVariant("? ?? ?");
    QTest::newRow("the user role") << 1 << int(Qt::UserRole) << QVariant("? ?? ?");
    // Row 5 equals the row count, so, like row -1, it is an invalid index and reads as an empty
    // QVariant.
    QTest::newRow("the row at the row count") << 5 << 0 << QVariant();
    QTest::newRow("a negative row") << -1 << 1 << QVariant();
}

void TestModelPricesInGoodLst::data_rolesAndRows()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    ModelPricesInGoodLst list;
    list.loadDataFromGoods(goodsWith({entry("retail", "Розничная", true, 12.5),
        entry("wholesale", "Оптовая", false, 9.99), entry("promo", "Акционная", true, 3.456),
        entry("free", "Бесплатная", true, 0), entry("list", "Прейскурант", true, 2.675)}));
    QCOMPARE(list.rowCount(), 5);
    // Only roles 0 and 1 have names, so a view reaching the model by role name sees fldText and
    // fldValue only.
    QCOMPARE(list.roleNames(), (QHash<int, QByteArray> {{0, "fldText"}, {1, "fldValue"}}));
    QCOMPARE(list.data(list.index(row), role), expected);
}

// An entry with an empty Name is named by emitting sgnGetPriceNameById with its PriceId. An empty
// answer, or no connected slot, drops the entry. The expected names keep the named promo entry in
// its loaded place, between the entries on either side of it. The id "old" is asked but answered
// empty, so it is dropped too.
void TestModelPricesInGoodLst::loadDataFromGoods_unnamedEntriesNamedOrLeftOut_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("the price kinds name what they know and the rest is left out")
        << true << QStringList {"Розничная", "Акционная", "Оптовая"} << QStringList {"promo", "old"};
    QTest::newRow("with nobody to answer every unnamed entry is left out")
        << false << QStringList {"Розничная", "Оптовая"} << QStringList();
}

void TestModelPricesInGoodLst::loadDataFromGoods_unnamedEntriesNamedOrLeftOut()
{
    QFETCH(bool, connected);
    QFETCH(QStringList, names);
    QFETCH(QStringList, asked);
    ModelPricesInGoodLst list;
    QStringList askedIds;
    if (connected) {
        // The signal returns a value; with this direct connection the lambda's return is what the
        // emit gets back. Entries that already have a name are never asked about.
        connect(&list, &ModelPricesInGoodLst::sgnGetPriceNameById, this, [&askedIds](const QString &id) {
            askedIds << id;
            return id == QLatin1String("promo") ? QStringLiteral("Акционная") : QString();
        });
    }
    QSignalSpy aboutToReset(&list, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    list.loadDataFromGoods(goodsWith({entry("retail", "Розничная", false, 0), entry("promo", "", true, 1.99),
        entry("old", "", true, 2.5), entry("wholesale", "Оптовая", true, 2.2)}));

    QCOMPARE(shownNames(list), names);
    QCOMPARE(askedIds, asked);
    // The whole load is a single reset, however many entries are named or dropped.
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    // indexOf gives -1 in the unconnected row, where promo was left out, so its name and value
    // checks apply only when it was named.
    const int promo = int(names.indexOf("Акционная"));
    if (promo >= 0) {
        QCOMPARE(list.entries().at(promo).toJson(false), entry("promo", "Акционная", true, 1.99).toJson(false));
        QCOMPARE(list.data(list.index(promo), TextValueListModel::ValueRole), QVariant("1.99"));
    }
    // Dropped entries do not disturb the rest: the last loaded entry stays last and unchanged.
    QCOMPARE(list.entries().last().toJson(false), entry("wholesale", "Оптовая", true, 2.2).toJson(false));
}

// A second load replaces the entries instead of appending. Empty goods leave zero rows, and row 0
// then reads as an invalid index.
void TestModelPricesInGoodLst::loadDataFromGoods_replacesEveryEntry()
{
    ModelPricesInGoodLst list;
    list.loadDataFromGoods(goodsWith({entry("retail", "Розничная", false, 0)}));
    QCOMPARE(shownNames(list), QStringList {"Розничная"});
    list.loadDataFromGoods(goodsWith({}));
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.data(list.index(0), 0), QVariant());
}

// After deleteItem(0) and addPrice the list is promo, then wholesale, so index 1 edits the newly
// added wholesale entry. Writing into other goods replaces their own Prices, here one entry "old",
// with the list's two entries.
void TestModelPricesInGoodLst::setGoodsPriceFromModel_putsTheListIntoTheGoods()
{
    ModelPricesInGoodLst list;
    list.loadDataFromGoods(goodsWith({entry("retail", "Розничная", false, 0), entry("promo", "Акционная", true, 1.5)}));
    list.deleteItem(0);
    list.addPrice(priceKind("wholesale", "Оптовая"));
    list.setPriceByIdx(1, true, 2.25);

    Vorel::Goods other(QJsonObject {{"Id", "g-2"}, {"Name", "Кефир"}, {"Barcode", "4810000000024"}, {"Shelf", "B-2"},
        {"Prices", QJsonArray {entry("old", "Старая", true, 9).toJson(false)}}});
    const QJsonObject before = other.toJson(false);
    const Vorel::Goods result = list.setGoodsPriceFromModel(other);

    const QJsonArray expected {
        entry("promo", "Акционная", true, 1.5).toJson(false), entry("wholesale", "Оптовая", true, 2.25).toJson(false)};
    QCOMPARE(entriesJson(result.prices()), expected);
    // The expected JSON is the goods' own JSON with only Prices swapped, so a change to any other
    // key, such as Shelf, fails.
    QJsonObject expectedJson = before;
    expectedJson.insert("Prices", expected);
    QCOMPARE(result.toJson(false), expectedJson);
    // The list keeps its entries for the next goods item.
    QCOMPARE(entriesJson(list.entries()), expected);
}

// A new kind is appended with SpecialPrice false and Price 0, so its value role is empty, and the
// model resets once. A kind whose Id is already listed is ignored, whatever its name, and emits no
// reset; the counts stay at 1.
void TestModelPricesInGoodLst::addPrice_attachesAKindOnce()
{
    ModelPricesInGoodLst list;
    list.loadDataFromGoods(goodsWith({entry("retail", "Розничная", true, 3)}));
    QSignalSpy aboutToReset(&list, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    list.addPrice(priceKind("promo", "Акционная"));
    QCOMPARE(shownNames(list), (QStringList {"Розничная", "Акционная"}));
    QCOMPARE(list.entries().last().toJson(false), entry("promo", "Акционная", false, 0).toJson(false));
    QCOMPARE(list.data(list.index(1), TextValueListModel::ValueRole), QVariant());
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);

    // The kind is told by its Id: another name changes nothing.
    list.addPrice(priceKind("retail", "Розничная новая"));
    list.addPrice(priceKind("promo", "Акционная"));
    QCOMPARE(shownNames(list), (QStringList {"Розничная", "Акционная"}));
    QCOMPARE(list.entries().first().toJson(false), entry("retail", "Розничная", true, 3).toJson(false));
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
}

// Only indices 0 to rowCount - 1 delete and return true. Minus one, the row count and the smallest
// int return false, keep all three entries and emit no reset.
void TestModelPricesInGoodLst::deleteItem_insideListOnly_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("the first entry") << 0 << true << QStringList {"Оптовая", "Акционная"};
    QTest::newRow("the last entry") << 2 << true << QStringList {"Розничная", "Оптовая"};
    QTest::newRow("minus one") << -1 << false << QStringList {"Розничная", "Оптовая", "Акционная"};
    QTest::newRow("the row count") << 3 << false << QStringList {"Розничная", "Оптовая", "Акционная"};
    QTest::newRow("the smallest int") << std::numeric_limits<int>::min() << false
                                      << QStringList {"Розничная", "Оптовая", "Акционная"};
}

void TestModelPricesInGoodLst::deleteItem_insideListOnly()
{
    QFETCH(int, idx);
    QFETCH(bool, deleted);
    QFETCH(QStringList, names);
    ModelPricesInGoodLst list;
    list.loadDataFromGoods(goodsWith({entry("retail", "Розничная", false, 0), entry("wholesale", "Оптовая", false, 0),
        entry("promo", "Акционная", true, 1)}));
    QSignalSpy aboutToReset(&list, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    QCOMPARE(list.deleteItem(idx), deleted);
    QCOMPARE(shownNames(list), names);
    QCOMPARE(aboutToReset.count(), deleted ? 1 : 0);
    QCOMPARE(reset.count(), deleted ? 1 : 0);
}

// The list holds retail without a special price and promo with special price 1. Worked example:
// idx 1 with 1234.567 shows "1234.57". Taking the special price away blanks the value. An index
// outside the list, or a NaN or infinite price, changes nothing and emits no reset. That includes
// -inf with SpecialPrice false, where the price would not be shown.
void TestModelPricesInGoodLst::setPriceByIdx_insideListAndFiniteOnly_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<bool>("specialPrice");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QVariantList>("values");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The value column as loaded: nothing for retail and "1.00" for promo.
    const QVariantList untouched {QVariant(), QVariant("1.00")};
    QTest::newRow("a special price on an entry without one")
        << 0 << true << 12.5 << true << QVariantList {QVariant("12.50"), QVariant("1.00")};
    QTest::newRow("a special price taken away") << 1 << false << 0.0 << true << QVariantList {QVariant(), QVariant()};
    QTest::newRow("a special price replaced")
        << 1 << true << 1234.567 << true << QVariantList {QVariant(), QVariant("1234.57")};
    QTest::newRow("minus one") << -1 << true << 5.0 << false << untouched;
    QTest::newRow("the row count") << 2 << true << 5.0 << false << untouched;
    QTest::newRow("a price that is no number") << 0 << true << nan << false << untouched;
    QTest::newRow("an infinite price") << 1 << true << inf << false << untouched;
    QTest::newRow("an infinite price below zero with no special price") << 1 << false << -inf << false << untouched;
}

void TestModelPricesInGoodLst::setPriceByIdx_insideListAndFiniteOnly()
{
    QFETCH(int, idx);
    QFETCH(bool, specialPrice);
    QFETCH(double, price);
    QFETCH(bool, changed);
    QFETCH(QVariantList, values);
    ModelPricesInGoodLst list;
    list.loadDataFromGoods(goodsWith({entry("retail", "Розничная", false, 0), entry("promo", "Акционная", true, 1)}));
    // A refused call is checked against this snapshot, so it must leave the stored entries
    // untouched, not only the shown text.
    const QJsonArray before = entriesJson(list.entries());
    QSignalSpy aboutToReset(&list, &QAbstractItemModel::modelAboutToBeReset);

    list.setPriceByIdx(idx, specialPrice, price);
    QVariantList shown;
    for (int row = 0; row < list.rowCount(); ++row)
        shown << list.data(list.index(row), TextValueListModel::ValueRole);
    QCOMPARE(shown, values);
    QCOMPARE(aboutToReset.count(), changed ? 1 : 0);
    if (changed) {
        // The entry keeps the number passed, for instance 1234.567, not the two-decimal text it
        // shows.
        QCOMPARE(list.entries().at(idx).price(), price);
        QCOMPARE(list.entries().at(idx).specialPrice(), specialPrice);
    } else {
        QCOMPARE(entriesJson(list.entries()), before);
    }
    // Setting prices never renames, reorders or drops entries.
    QCOMPARE(shownNames(list), (QStringList {"Розничная", "Акционная"}));
}

QTEST_GUILESS_MAIN(TestModelPricesInGoodLst)
#include "tst_modelpricesingoodlst.moc"
