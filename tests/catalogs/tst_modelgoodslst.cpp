/*
 * Tests ModelGoodsLst, a list model with text and value roles over the rows of a shared ModelGoods
 * catalog that a local server session loads from goods fixtures. initTestCase starts that server
 * once and builds the catalog on its dao. init reloads the catalog unfiltered to its five rows
 * before each test. Each test builds its own list on the catalog and calls setFilter, then
 * loadData, then reads rows back through the roles or through getItemByIdx and indexOfBarcode. A
 * filter takes effect only at loadData, and refresh resets the view without rereading the catalog.
 */
#include "ModelGoods.h"
#include "ModelGoodsLst.h"

#include "ServerSession.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The goods of tests/catalogs/data/goods, in the order the server sorts them by name.
const QString kMilk = QStringLiteral("g-milk");
const QString kBaked = QStringLiteral("g-baked");
const QString kApple = QStringLiteral("g-apple");
const QString kJuice = QStringLiteral("g-juice");
const QString kService = QStringLiteral("g-service");
// Expected ids of a load with an empty filter; every comparison against it also checks that the
// list keeps catalog order.
const QStringList kLoadedIds {kMilk, kBaked, kApple, kJuice, kService};

// Reads the id of each row through ValueRole; a list with no rows gives an empty list.
QStringList listValues(const ModelGoodsLst &list)
{
    QStringList values;
    for (int row = 0; row < list.rowCount(); ++row)
        values << list.data(list.index(row), TextValueListModel::ValueRole).toString();
    return values;
}

// Same walk through TextRole, so a test can compare the shown texts before and after a refresh.
QStringList listTexts(const ModelGoodsLst &list)
{
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts << list.data(list.index(row), TextValueListModel::TextRole).toString();
    return texts;
}

} // namespace

class TestModelGoodsLst : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void data_textAndValue_data();
    void data_textAndValue();
    void data_otherRolesAndRows();
    void loadData_emptyFilterTakesCatalogRowsInOrder();
    void loadData_filter_data();
    void loadData_filter();
    void setFilter_aloneChangesNothing();
    void indexOfBarcode_wholeBarcodeOrItsCode_data();
    void indexOfBarcode_wholeBarcodeOrItsCode();
    void refresh_keepsRowsUntilLoadData();
    void loadData_letsThePreviousCatalogGo();
    void getItemByIdx_outsideGivesEmptyRecord_data();
    void getItemByIdx_outsideGivesEmptyRecord();

private:
    std::unique_ptr<ServerSession> m_session;
    // Built on m_session's dao; declared after m_session, so it is destroyed before the session it
    // points into.
    std::unique_ptr<ModelGoods> m_catalog;
};

void TestModelGoodsLst::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    // The fixture directory is the build-time VR_TEST_DATA_DIR macro joined to the literal
    // "/goods"; on failure the session's error text becomes the message.
    QVERIFY2(m_session->start({"--fixtures", QStringLiteral(VR_TEST_DATA_DIR "/goods")}), qPrintable(m_session->error));
    m_catalog = std::make_unique<ModelGoods>(&m_session->dao);
}

void TestModelGoodsLst::init()
{
    // Any warning logged during a test fails that test.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Undoes catalog filters left by an earlier test (refresh_keepsRowsUntilLoadData narrows the
    // catalog to two rows), so each test starts from all five.
    m_catalog->resetFilters();
    m_catalog->loadData();
    QCOMPARE(m_catalog->getRowsCount(), 5);
    // Clears the requests the reload made, so a later count of zero shows that only the list
    // acted.
    m_session->server.clearRecords();
}

void TestModelGoodsLst::data_textAndValue_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    // Text is barcode, then slash and vendor code, then a space and the name; without a vendor
    // code the slash is left out too.
    QTest::newRow("barcode, slash and vendor code before the name") << kMilk << "4810000000017/A12 Milk 1 l";
    QTest::newRow("no slash without a vendor code") << kBaked << "4810000000024 Молоко топлёное 0.5 л";
    QTest::newRow("a vendor code with a dash") << kApple << "99123456/B-7 Сок (яблочный) 1.5 л";
}

void TestModelGoodsLst::data_textAndValue()
{
    QFETCH(QString, id);
    QFETCH(QString, text);
    ModelGoodsLst list(m_catalog.get());
    list.loadData();
    // indexOf gives -1 when the id is absent, which the next check rejects before the row is used.
    const int row = int(listValues(list).indexOf(id));
    QVERIFY(row >= 0);
    QCOMPARE(list.data(list.index(row), TextValueListModel::TextRole), QVariant(text));
    QCOMPARE(list.data(list.index(row), TextValueListModel::ValueRole), QVariant(id));
    // Comparing JSON checks that the row yields the same record as the catalog item with that id.
    QCOMPARE(list.getItemByIdx(row).toJson(false), m_catalog->getItemById(id).toJson(false));
}

void TestModelGoodsLst::data_otherRolesAndRows()
{
    ModelGoodsLst list(m_catalog.get());
    // The list is empty until loadData, even though the catalog already holds five rows.
    QCOMPARE(list.rowCount(), 0);
    list.loadData();
    QCOMPARE(list.roleNames(), (QHash<int, QByteArray> {{0, "fldText"}, {1, "fldValue"}}));
    // For a valid row, role 5 and Qt::UserRole give the same fixed string. Row 5 is one past the
    // last row and gives an invalid QVariant, as does an invalid index.
    QCOMPARE(list.data(list.index(0), 5), QVariant(QStringLiteral("? ?? ?")));
    QCOMPARE(list.data(list.index(0), Qt::UserRole), QVariant(QStringLiteral("? ?? ?")));
    QCOMPARE(list.data(list.index(5), 0), QVariant());
    QCOMPARE(list.data(QModelIndex(), 0), QVariant());
}

void TestModelGoodsLst::loadData_emptyFilterTakesCatalogRowsInOrder()
{
    ModelGoodsLst list(m_catalog.get());
    QSignalSpy aboutToReset(&list, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    list.loadData();
    QCOMPARE(listValues(list), kLoadedIds);
    QCOMPARE(list.getRowsCount(), 5);
    // One loadData emits exactly one modelAboutToBeReset and modelReset pair.
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    // The list reads the catalog's rows only: the server hears nothing.
    QCOMPARE(m_session->server.records().size(), 0);
}

void TestModelGoodsLst::loadData_filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("the empty filter keeps every row") << "" << kLoadedIds;
    QTest::newRow("the start of a Latin name in small letters") << "mil" << QStringList {kMilk};
    QTest::newRow("a Latin name in capitals") << "MILK 1" << QStringList {kMilk};
    // Name matching ignores letter case for Cyrillic text as well as Latin text.
    QTest::newRow("a Cyrillic name in other letter case") << "МОЛОКО" << QStringList {kBaked};
    QTest::newRow("a vendor code as typed") << "A12" << QStringList {kMilk};
    // Vendor codes are matched case-sensitively, unlike names, so "a12" misses "A12".
    QTest::newRow("a vendor code in other letter case finds nothing") << "a12" << QStringList();
    QTest::newRow("a vendor code of capitals in small letters finds nothing") << "dlv" << QStringList();
    QTest::newRow("a piece of a barcode") << "9912" << QStringList {kApple};
    // "12345" lies inside the barcodes of both the apple and the juice items; the result keeps
    // catalog order.
    QTest::newRow("a piece of two barcodes keeps catalog order") << "12345" << QStringList {kApple, kJuice};
    // The filter is literal text, so the dot matches only a dot.
    QTest::newRow("a dot is a dot") << "1.5" << QStringList {kApple};
    QTest::newRow("a text nobody holds") << "кофе" << QStringList();
    // A scan of a code written otherwise than stored, as a goods file took it: the goods item of that code.
    QTest::newRow("the GTIN-14 of a stored EAN-13") << "04810000000017" << QStringList {kMilk};
    QTest::newRow("a code with a sign") << "+4810000000024" << QStringList {kBaked};
    // With a sign, "12345" is taken as a whole code and finds only the juice, while the bare
    // "12345" above also finds the apple barcode that contains it.
    QTest::newRow("a code with a sign among barcodes holding it") << "+12345" << QStringList {kJuice};
    // A shop's own short code is itself: typed with a leading zero it is another code.
    QTest::newRow("a short code with leading zeros is another code") << "0012345" << QStringList();
}

void TestModelGoodsLst::loadData_filter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, ids);
    ModelGoodsLst list(m_catalog.get());
    list.setFilter(filter);
    list.loadData();
    QCOMPARE(listValues(list), ids);
    QCOMPARE(list.getRowsCount(), int(ids.size()));
    // Filtering narrows only the list; the catalog keeps its five rows.
    QCOMPARE(m_catalog->getRowsCount(), 5);
}

void TestModelGoodsLst::setFilter_aloneChangesNothing()
{
    ModelGoodsLst list(m_catalog.get());
    list.loadData();
    QSignalSpy aboutToReset(&list, &QAbstractItemModel::modelAboutToBeReset);
    list.setFilter("mil");
    QCOMPARE(listValues(list), kLoadedIds);
    // setFilter emits no reset and leaves the rows as they were until the next loadData.
    QCOMPARE(aboutToReset.count(), 0);
    list.loadData();
    QCOMPARE(listValues(list), QStringList {kMilk});
    list.setFilter(QString());
    list.loadData();
    QCOMPARE(listValues(list), kLoadedIds);
}

void TestModelGoodsLst::indexOfBarcode_wholeBarcodeOrItsCode_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("id");
    QTest::newRow("a short barcode inside a longer one") << "12345"
                                                         << "12345" << kJuice;
    QTest::newRow("a piece of a barcode is no barcode") << "12345"
                                                        << "1234" << QString();
    QTest::newRow("a barcode the filter left out") << "mil"
                                                   << "12345" << QString();
    QTest::newRow("the empty text") << ""
                                    << "" << QString();
    QTest::newRow("the GTIN-14 of a stored EAN-13") << "04810000000017"
                                                    << "04810000000017" << kMilk;
    QTest::newRow("a code with a sign, though longer barcodes hold the code") << "+12345"
                                                                              << "+12345" << kJuice;
    QTest::newRow("a short code with leading zeros picks nothing") << "0012345"
                                                                   << "0012345" << QString();
    QTest::newRow("the same code among the rows of a wider filter") << "48100"
                                                                    << "+4810000000024" << kBaked;
    QTest::newRow("the same code the filter left out") << "mil"
                                                       << "04810000000024" << QString();
}

void TestModelGoodsLst::indexOfBarcode_wholeBarcodeOrItsCode()
{
    QFETCH(QString, filter);
    QFETCH(QString, barcode);
    QFETCH(QString, id);
    ModelGoodsLst list(m_catalog.get());
    list.setFilter(filter);
    list.loadData();
    const int row = list.indexOfBarcode(barcode);
    // A negative row must come exactly when no id is expected.
    QCOMPARE(row < 0, id.isEmpty());
    if (!id.isEmpty())
        QCOMPARE(list.getItemByIdx(row).id(), id);
}

void TestModelGoodsLst::refresh_keepsRowsUntilLoadData()
{
    ModelGoodsLst list(m_catalog.get());
    list.loadData();
    const QStringList textsBefore = listTexts(list);
    QCOMPARE(textsBefore.size(), 5);

    m_catalog->setFilterName("сок");
    m_catalog->loadData();
    // The catalog itself now holds only the two "сок" rows.
    QCOMPARE(m_catalog->getRowsCount(), 2);
    QSignalSpy aboutToReset(&list, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    // refresh resets the view but keeps the rows and texts of the last loadData.
    list.refresh();
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(listValues(list), kLoadedIds);
    QCOMPARE(listTexts(list), textsBefore);
    // Row 4 still gives the service item although the catalog now has two rows, so getItemByIdx
    // does not read the catalog's current rows.
    QCOMPARE(list.getItemByIdx(4).id(), kService);

    list.loadData();
    // Only loadData takes the catalog's narrowed rows.
    QCOMPARE(listValues(list), (QStringList {kApple, kJuice}));
    QCOMPARE(reset.count(), 2);
}

void TestModelGoodsLst::loadData_letsThePreviousCatalogGo()
{
    ModelGoodsLst list(m_catalog.get());
    list.setFilter(QStringLiteral("сок"));
    list.loadData();
    QCOMPARE(listValues(list), (QStringList {kApple, kJuice}));

    // Once the catalog is loaded anew, nothing but this copy holds the previous rows, though the list
    // searched them (a catalog of a hundred thousand goods is worth a hundred megabytes).
    const QList<Vorel::Goods> previous = m_catalog->rows();
    m_catalog->loadData();
    list.setFilter(QString());
    list.loadData();
    // isDetached means this copy is the only holder of its data, so neither the reloaded catalog
    // nor the list still shares the old rows.
    QVERIFY(previous.isDetached());
    QCOMPARE(listValues(list), kLoadedIds);

    list.setFilter(QStringLiteral("сок"));
    list.loadData();
    // A filter applied after the reload searches the new rows.
    QCOMPARE(listValues(list), (QStringList {kApple, kJuice}));
}

void TestModelGoodsLst::getItemByIdx_outsideGivesEmptyRecord_data()
{
    QTest::addColumn<int>("idx");
    QTest::newRow("minus one") << -1;
    // Five is the row count, the first index past the end.
    QTest::newRow("the row count") << 5;
    QTest::newRow("far past the rows") << 100000;
}

void TestModelGoodsLst::getItemByIdx_outsideGivesEmptyRecord()
{
    QFETCH(int, idx);
    ModelGoodsLst list(m_catalog.get());
    list.loadData();
    const Vorel::Goods goods = list.getItemByIdx(idx);
    // An index outside the rows gives a record with an empty name and barcode.
    QVERIFY(goods.name().isEmpty());
    QVERIFY(goods.barcode().isEmpty());
    // Its id is not empty, yet neither the catalog nor the list holds it, so it cannot be mistaken
    // for a real row.
    QVERIFY(!goods.id().isEmpty());
    QCOMPARE(m_catalog->getIndexOf(goods.id()), -1);
    QVERIFY(!listValues(list).contains(goods.id()));
}

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_GUILESS_MAIN(TestModelGoodsLst)
#include "tst_modelgoodslst.moc"
