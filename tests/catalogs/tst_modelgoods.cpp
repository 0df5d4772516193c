/*
 * Qt Test suite for the goods model, run against local servers loaded from the goods fixtures or
 * from catalogs written into temporary folders. Read-only cases share the session from
 * initTestCase. Cases that save, delete, import or inject faults start their own, so the five
 * loaded rows the others rely on stay as they are. Helpers mark rows, extract ids and price lists,
 * write numbered catalogs and import files, and run a callback between an import's saves to act as
 * another workplace. The cases cover display and colours, filters and loading, marks and bulk
 * actions, barcode lookups, saving with change notices, and file import.
 */
#include "ModelGoods.h"
#include "ModelSalesGroup.h"

#include "CodeForms.h"
#include "ServerSession.h"
#include "WsRequester.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

// The goods of tests/catalogs/data/goods, in the order the server sorts them by name.
const QString kMilk = QStringLiteral("g-milk");
// Tests refer to goods by these ids rather than by row number wherever the row could shift.
const QString kBaked = QStringLiteral("g-baked");
const QString kApple = QStringLiteral("g-apple");
const QString kJuice = QStringLiteral("g-juice");
const QString kService = QStringLiteral("g-service");
// Row numbers used directly, as in doMarkUnmark and findNext, follow this order: milk is row 0 and
// the service is row 4.
const QStringList kLoadedIds {kMilk, kBaked, kApple, kJuice, kService};

// Goods of the sample data with income prices in PeriodicElements.
const QString kSampleMilk = QStringLiteral("0e483b0c-3b06-5c54-bf00-0d4fe603d3bf");
const QString kSampleKefir = QStringLiteral("e080fe8d-1169-5b06-bb96-92ebe4743f03");
const QString kSampleBread = QStringLiteral("3ba42abf-fbad-51e1-92f2-c6d5050c9114");

/** The mark column: a Cyrillic "М" before "1", a Latin "M" before "2". */
const QString kMarkOne = QString(QChar(0x041C)) + QStringLiteral("1");
// kMarkTwo holds both marks, so the marking column shows kMarkTwo for marking 2 and for any value
// above it.
const QString kMarkTwo = kMarkOne + QStringLiteral("+M2");

QString goodsFixtures()
{
    // VR_TEST_DATA_DIR is a string literal, and "/goods" joins it by literal concatenation at
    // compile time.
    return QStringLiteral(VR_TEST_DATA_DIR "/goods");
}

/** The goods model with a way to build an index of any row and column, as a view may hand one in. */
class GoodsProbe : public ModelGoods
{
public:
    using ModelGoods::ModelGoods;
    // createIndex makes an index without the bounds check index() applies, so data_edges can reach
    // data() with rows and columns outside the model.
    QModelIndex cell(int row, int column) const { return createIndex(row, column); }
};

// Ids of all rows in model order, used to compare whole loads with an expected list.
QStringList loadedIds(ModelGoods &model)
{
    QStringList ids;
    for (const Vorel::Goods &goods : model.getAllItems())
        ids << goods.id();
    return ids;
}

// The order of ids becomes the mark order, which deleteAllSelected and addOrRemovePriceToGoods
// follow; an id not loaded records a failure and stops the marking.
void mark(ModelGoods &model, const QStringList &ids)
{
    for (const QString &id : ids) {
        const int row = model.getIndexOf(id);
        QVERIFY2(row >= 0, qPrintable(id));
        // doMarkUnmark toggles the mark, so marking an id twice leaves it unmarked.
        model.doMarkUnmark(row);
    }
}

Vorel::PriceCls priceKind(const QString &id, const QString &name)
{
    // A price kind needs only Id and Name here; the added entry's other keys come from the model.
    return Vorel::PriceCls(QJsonObject {{"Id", id}, {"Name", name}});
}

QStringList idsOf(const QList<QJsonObject> &records)
{
    QStringList ids;
    for (const QJsonObject &record : records)
        ids << record.value("Id").toString();
    return ids;
}

// Price kind ids of a record as the server holds it, read from its Prices array, so they can be
// compared with the model's item.
QStringList priceIdsOf(const QJsonObject &goods)
{
    QStringList ids;
    for (const QJsonValue &entry : goods.value("Prices").toArray())
        ids << entry.toObject().value("PriceId").toString();
    return ids;
}

// The same list for an item from the model, in the order of its prices.
QStringList priceIdsOf(const Vorel::Goods &goods)
{
    QStringList ids;
    for (const Vorel::PriceInGoodCls &entry : goods.prices())
        ids << entry.priceId();
    return ids;
}

// Takes the record by value and drops Modified, the one key the record comparisons here leave out.
QJsonObject withoutModified(QJsonObject record)
{
    record.remove("Modified");
    return record;
}

/** count goods items "Товар NNN" (Id "n-NNN", barcode 4600000000NNN) made in Беларусь, for a catalog of a test's own.
 */
QJsonArray numberedGoods(int count)
{
    QJsonArray goods;
    for (int i = 1; i <= count; ++i) {
        // The number padded to three digits: item 7 becomes "007", giving Id n-007, barcode
        // 4600000000007 and names that sort in number order.
        const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        goods.append(QJsonObject {{"Id", "n-" + number}, {"Deleted", false}, {"Name", "Товар " + number},
            {"Barcode", "4600000000" + number}, {"Price", 1}, {"Country", QStringLiteral("Беларусь")},
            {"VendorCode", "V-" + number}, {"Prices", QJsonArray()}});
    }
    return goods;
}

/** Starts session's server with a catalog of count numbered goods (numberedGoods) and signs in; false on failure. */
bool startWithNumberedGoods(
    ServerSession &session, const QTemporaryDir &fixtures, int count, const QStringList &switches = {})
{
    // The fixture is written first and the server started only if that worked; extra switches such
    // as --delay pass through to the server.
    return writeFixture(fixtures.path(), "Goods", numberedGoods(count))
        && session.start(QStringList {"--fixtures", fixtures.path()} + switches);
}

/** A JSON goods file giving each of the first count numbered goods, by barcode, the price 10 + its number. */
QByteArray numberedPrices(int count)
{
    QJsonArray prices;
    for (int i = 1; i <= count; ++i) {
        // Item 7 gets barcode 4600000000007 and price 17, matching numberedGoods, so each entry
        // updates an existing item rather than adding one.
        prices.append(QJsonObject {
            {"Barcode", QStringLiteral("4600000000%1").arg(i, 3, 10, QLatin1Char('0'))}, {"Price", 10 + i}});
    }
    return QJsonDocument(prices).toJson();
}

/** Calls change once an import has saved saves of its total goods, between that save and the next. */
void betweenSaves(ModelGoods &model, int saves, int total, const std::function<void()> &change)
{
    // done is shared by every copy of the lambda, so the change runs at most once while progress
    // keeps arriving.
    auto done = std::make_shared<bool>(false);
    QObject::connect(&model, &ModelGoods::sgnSetProgress, &model, [=](double part) {
        // part times total estimates the saves done so far: at 0.04 of 250 that is 10, which
        // reaches saves = 10 and runs the change before the next save.
        if (*done || part * total < saves)
            return;
        *done = true;
        change();
    });
}

/** Writes a goods file into dir; its "file:" URL, or "" when it cannot be written. */
QString writeImportFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    // A short write fails as well, so the caller's isEmpty check covers both an unopened and a
    // partly written file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    // loadImportFile takes a URL string, so the local path is turned into a file: URL.
    return QUrl::fromLocalFile(file.fileName()).toString();
}

/**
 * Saves a goods record as another workplace would (between an import's saves, through a connection of its own);
 * false when the server refused it.
 */
bool saveElsewhere(Dao &dao, QJsonObject record)
{
    // The server's _id and the Modified read back with the record are removed, so the save carries
    // only the goods fields.
    record.remove("_id");
    record.remove("Modified");
    // Success is a save with no failed records.
    return dao.save("Goods", "Goods", record).failed == 0;
}

/** A record that holds no goods item of the catalog: what the lookups answer when they find nothing. */
bool isEmptyRecord(ModelGoods &model, const Vorel::Goods &goods)
{
    // A lookup that misses returns a blank goods item that still carries an Id, and that Id must
    // match none of the loaded rows.
    return goods.name().isEmpty() && goods.barcode().isEmpty() && !goods.id().isEmpty()
        && model.getIndexOf(goods.id()) == -1;
}

} // namespace

class TestModelGoods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void data_cells_data();
    void data_cells();
    void data_groupAskedOnlyForAGroup();
    void data_edges_data();
    void data_edges();
    void headerData_titles();
    void getColorOfColumn_markedRedStopListGray_data();
    void getColorOfColumn_markedRedStopListGray();
    void getColorOfColumn_outsideGivesNothing_data();
    void getColorOfColumn_outsideGivesNothing();
    void loadData_filtersNarrowTheRows_data();
    void loadData_filtersNarrowTheRows();
    void resetFilters_clearsEveryFilterAndTheMarks();
    void loadData_emptiesTheMarks();
    void loadDataOnce_oneAnswerServesTheWholeCatalog();
    void doMarkUnmark_togglesInMarkOrder();
    void doMarkUnmark_outsideRowsIgnored_data();
    void doMarkUnmark_outsideRowsIgnored();
    void doMarkUnmark_noRowsDoesNothing();
    void doMarkUnmarkAll_marksAllUnlessAllMarked_data();
    void doMarkUnmarkAll_marksAllUnlessAllMarked();
    void deleteAllSelected_deletesInMarkOrderThenReloads();
    void deleteAllSelected_stopsAtFirstFailure();
    void deleteAllSelected_nothingMarkedOnlyReloads();
    void addOrRemovePriceToGoods_savesChangedGoodsOnly_data();
    void addOrRemovePriceToGoods_savesChangedGoodsOnly();
    void addOrRemovePriceToGoods_outsideRetailChangesNothing();
    void addOrRemovePriceToGoods_failedSaveNotCounted();
    void findGoodsByBarcode_exactThenSameCodeThenContained_data();
    void findGoodsByBarcode_exactThenSameCodeThenContained();
    void findGoodsByBarcode_savedDuplicateKeepsFirstRow();
    void findGoodsByBarcode_sameCodeFollowsSaves();
    void getItemById_loadedIdOnly_data();
    void getItemById_loadedIdOnly();
    void refreshItemFromDb_readsTheServerElseArgument();
    void refreshItemFromDb_unreadServerAnswersTheLoadedRow();
    void findNext_forwardWithoutWrap_data();
    void findNext_forwardWithoutWrap();
    void saveItem_newGoodsInsertedThenReplaced();
    void saveItem_refusedKeepsServerMessage();
    void saveEditedItem_writesTheOperatorsChangesOverTheItemAsItIsNow_data();
    void saveEditedItem_writesTheOperatorsChangesOverTheItemAsItIsNow();
    void saveEditedItem_namesEveryFieldSavedSinceInWords_data();
    void saveEditedItem_namesEveryFieldSavedSinceInWords();
    void saveEditedItem_goodsItemDeletedSinceIsNotSaved();
    void getGoodsParam_fields_data();
    void getGoodsParam_fields();
    void setGoodsParam_fields_data();
    void setGoodsParam_fields();
    void getPeriodicElementPriceCl_latestAtOrBeforeMoment_data();
    void getPeriodicElementPriceCl_latestAtOrBeforeMoment();
    void loadData_thousandsOfGoodsStayExact();
    void loadImportFile_idOfADeletedGoodsItemIsRefused();
    void doImport_namesKeepTheirOwnQuotesAndCodesAreReadAlike();
    void doImport_oneProductOneItemHoweverLeadingZerosAreWritten_data();
    void doImport_oneProductOneItemHoweverLeadingZerosAreWritten();
    void loadImportFile_codeOfSeveralGoodsItemsIsRefusedByLine_data();
    void loadImportFile_codeOfSeveralGoodsItemsIsRefusedByLine();
    void reloadForImport_goodsNotReadMeansNothingReady();
    void doImport_keepsWhatWasSavedSinceTheFileWasRead();
    void doImport_valueSavedSinceTheFileWasReadIsKeptAndToldByLine();
    void doImport_goodsChangedDuringTheSaveKeepTheirChange_data();
    void doImport_goodsChangedDuringTheSaveKeepTheirChange();
    void doImport_goodsChangedSinceTheFileWasReadRefuseTheirEntries_data();
    void doImport_goodsChangedSinceTheFileWasReadRefuseTheirEntries();
    void doImport_batchRefusedStopsTheImportAndSaysHowFarItGot();
    void doImport_goodsNotReadAgainSaysWhatFailed();
    void doImport_failedSaveLeavesNothingReady();

private:
    std::unique_ptr<ServerSession> m_session;
};

void TestModelGoods::initTestCase()
{
    // Tests that change records start a server of their own; this one is only read.
    m_session = std::make_unique<ServerSession>();
    // The fixtures load as five goods not deleted, the rows kLoadedIds lists.
    QVERIFY2(m_session->start({"--fixtures", goodsFixtures()}), qPrintable(m_session->error));
}

void TestModelGoods::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
    // Clears the request log, so counts such as actionCount(find) see only the current test.
    m_session->server.clearRecords();
    // retailServerMode is global and changes the filters and price actions, so it is reset before
    // and after every test.
    Vorel::retailServerMode = false;
}

void TestModelGoods::cleanup()
{
    Vorel::retailServerMode = false;
}

void TestModelGoods::data_cells_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("the name") << kMilk << 0 << "Milk 1 l";
    QTest::newRow("the barcode") << kMilk << 1 << "4810000000017";
    QTest::newRow("a price with two decimals") << kMilk << 2 << "2.50";
    // The stored price 1234.567 rounds to 1234.57 with two decimals.
    QTest::newRow("a price of three decimals rounded to two") << kBaked << 2 << "1234.57";
    QTest::newRow("a zero price") << kService << 2 << "0.00";
    QTest::newRow("pieces have no type") << kMilk << 3 << "";
    QTest::newRow("weighed goods") << kBaked << 3 << "ВЕСОВ.";
    QTest::newRow("a service") << kApple << 3 << "Услуга";
    QTest::newRow("an advance") << kJuice << 3 << "Аванс";
    // A kind the model does not name shows an empty type, like pieces.
    QTest::newRow("an unknown kind has no type") << kService << 3 << "";
    QTest::newRow("the group's name from the sales groups") << kMilk << 4 << "Молочные продукты";
    // Group 99 is not among the sales groups, and the cell shows whatever getSalesGroupNameById
    // answers for it.
    QTest::newRow("a group the sales groups do not hold shows what they answer") << kJuice << 4 << "99";
    QTest::newRow("no group") << kBaked << 4 << "";
    // Department 0 shows blank rather than "0", while rating 0 below is shown.
    QTest::newRow("department 0 shows nothing") << kMilk << 5 << "";
    QTest::newRow("a department") << kService << 5 << "12";
    QTest::newRow("a positive rating") << kMilk << 6 << "1";
    QTest::newRow("rating 0 is shown too") << kBaked << 6 << "0";
    QTest::newRow("a stop-listed rating") << kApple << 6 << "-1";
    QTest::newRow("on sale") << kBaked << 7 << "ДА";
    QTest::newRow("not on sale") << kMilk << 7 << "";
    QTest::newRow("the vendor code") << kApple << 8 << "B-7";
    QTest::newRow("no vendor code") << kBaked << 8 << "";
    QTest::newRow("no marking") << kMilk << 9 << "";
    QTest::newRow("marking 1") << kBaked << 9 << kMarkOne;
    QTest::newRow("marking 2") << kApple << 9 << kMarkTwo;
    // Marking 2 and any higher value show the same two marks.
    QTest::newRow("any marking above 1") << kJuice << 9 << kMarkTwo;
    QTest::newRow("the unit") << kBaked << 10 << "кг";
    QTest::newRow("a net mass with three decimals") << kBaked << 11 << "0.500";
    // A net mass stored as 1.25 is still shown with three decimals, 1.250; a negative one shows
    // blank.
    QTest::newRow("a net mass of two decimals") << kApple << 11 << "1.250";
    QTest::newRow("no net mass") << kMilk << 11 << "";
    QTest::newRow("a negative net mass shows nothing") << kJuice << 11 << "";
    QTest::newRow("the note") << kBaked << 12 << "Хранить в холоде";
}

void TestModelGoods::data_cells()
{
    QFETCH(QString, id);
    QFETCH(int, column);
    QFETCH(QString, text);
    ModelSalesGroup groups(&m_session->dao);
    groups.loadData();
    ModelGoods model(&m_session->dao);
    // The model asks for group names through a signal; connecting it to a loaded ModelSalesGroup
    // supplies them.
    connect(&model, &ModelGoods::sgnGetSalesGroupNameById, &groups, &ModelSalesGroup::getSalesGroupNameById);
    model.loadData();
    QCOMPARE(loadedIds(model), kLoadedIds);

    const int row = model.getIndexOf(id);
    QVERIFY(row >= 0);
    const QVariant cell = model.data(model.index(row, column));
    // Every cell of these columns is a QString, numbers included, and the tooltip role gives the
    // same value.
    QCOMPARE(cell.metaType(), QMetaType::fromType<QString>());
    QCOMPARE(cell.toString(), text);
    QCOMPARE(model.data(model.index(row, column), Qt::ToolTipRole), cell);
}

void TestModelGoods::data_groupAskedOnlyForAGroup()
{
    ModelGoods model(&m_session->dao);
    model.loadData();
    const int milk = model.getIndexOf(kMilk);
    const int baked = model.getIndexOf(kBaked);

    // Nobody answers in a test without the application core: the column stays empty.
    QCOMPARE(model.data(model.index(milk, 4)), QVariant(QString()));

    QStringList asked;
    // A signal with a return value: through this direct connection the lambda's result becomes
    // what the emit returns, and the lambda also records each Id asked for.
    connect(&model, &ModelGoods::sgnGetSalesGroupNameById, this, [&asked](const QString &id) {
        asked << id;
        return QStringLiteral("Группа ") + id;
    });
    QCOMPARE(model.data(model.index(milk, 4)), QVariant(QStringLiteral("Группа 1")));
    // Baked has no group, and its cell stays empty without the signal being emitted.
    QCOMPARE(model.data(model.index(baked, 4)), QVariant(QString()));
    // Only the milk's group was asked for, and only once.
    QCOMPARE(asked, QStringList {"1"});
}

void TestModelGoods::data_edges_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");
    // A column at or past the column count gives the text "--?--" while the row is a real one.
    QTest::newRow("the column at the column count gives the placeholder") << 0 << 13 << QVariant("--?--");
    QTest::newRow("a column far past the columns gives the placeholder") << 4 << 200 << QVariant("--?--");
    QTest::newRow("the row at the row count gives nothing") << 5 << 0 << QVariant();
    QTest::newRow("a negative row gives nothing") << -1 << 0 << QVariant();
    // Rows are checked first: an out-of-range row gives an invalid QVariant even when the column
    // is out of range as well.
    QTest::newRow("a row past the rows wins over a column past the columns") << 5 << 13 << QVariant();
    QTest::newRow("a cell of the last column is a real one") << 1 << 12 << QVariant("Хранить в холоде");
    // Row 4 and column 12 are the last real row and column, and both give their cells.
    QTest::newRow("a cell of the last row is a real one") << 4 << 8 << QVariant("DLV");
}

void TestModelGoods::data_edges()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, expected);
    GoodsProbe model(&m_session->dao);
    model.loadData();
    // Five loaded rows, so rows 5 and -1 in the data are outside.
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.cell(row, column)), expected);
}

void TestModelGoods::headerData_titles()
{
    ModelGoods model(&m_session->dao);
    const QStringList titles {"Наименование", "Штрихкод", "Цена", "Тип", "Группа", "Отдел", "Рейтинг", "Распрод",
        "Артикул", "Марк.", "Ед.изм", "Масса нетто", "Примечание"};
    // One title per column, 13 in all; the column at that count has no header.
    QCOMPARE(model.columnCount(), int(titles.size()));
    for (int column = 0; column < titles.size(); ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), titles.at(column));
    QCOMPARE(model.headerData(int(titles.size()), Qt::Horizontal), QVariant());
}

void TestModelGoods::getColorOfColumn_markedRedStopListGray_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("color");
    QTest::addColumn<bool>("bold");
    const QVariant black = QColor("black");
    const QVariant gray = QColor("gray");
    const QVariant red = QColor("red");
    QTest::newRow("an unmarked row has the name column's colour") << kMilk << false << 0 << black << false;
    QTest::newRow("an unmarked row has the barcode column's colour") << kMilk << false << 1 << gray << false;
    // The price column of an unmarked row is teal and bold, its own look.
    QTest::newRow("an unmarked row has the price column's colour and weight")
        << kMilk << false << 2 << QVariant(QColor(0x06, 0x5d, 0x6f)) << true;
    // A stop-listed row, the apple with rating -1, is gray in every column but keeps each column's
    // bold setting.
    QTest::newRow("a stop-listed row is gray in every column") << kApple << false << 2 << gray << true;
    QTest::newRow("a stop-listed row keeps the weight of its columns") << kApple << false << 0 << gray << false;
    QTest::newRow("a marked row is red and bold") << kMilk << true << 0 << red << true;
    QTest::newRow("a marked row is red in the price column too") << kMilk << true << 2 << red << true;
    // A mark beats the stop list: the marked apple is red and bold even in column 12.
    QTest::newRow("a marked stop-listed row is red") << kApple << true << 12 << red << true;
}

void TestModelGoods::getColorOfColumn_markedRedStopListGray()
{
    QFETCH(QString, id);
    QFETCH(bool, marked);
    QFETCH(int, column);
    QFETCH(QVariant, color);
    QFETCH(bool, bold);
    ModelGoods model(&m_session->dao);
    model.loadData();
    // Another marked row must not colour this one.
    mark(model, {kService});
    if (marked)
        mark(model, {id});
    const int row = model.getIndexOf(id);
    // The service is always marked first, so a wrong colour here would show a mark leaking into
    // another row.
    QCOMPARE(model.getColorOfColumn(column, row), color);
    QCOMPARE(model.getBoldOfColumn(column, row), bold);
}

void TestModelGoods::getColorOfColumn_outsideGivesNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("the row at the row count") << 0 << 5;
    QTest::newRow("a negative row") << 0 << -1;
    QTest::newRow("a row far past the rows") << 2 << 100000;
    QTest::newRow("the column at the column count") << 13 << 0;
    QTest::newRow("a negative column") << -1 << 0;
}

void TestModelGoods::getColorOfColumn_outsideGivesNothing()
{
    QFETCH(int, column);
    QFETCH(int, row);
    ModelGoods model(&m_session->dao);
    model.loadData();
    // Every row is marked, so an outside cell cannot give nothing merely because no row is red.
    model.doMarkUnmarkAll();
    QCOMPARE(model.getColorOfColumn(column, row), QVariant());
    // Bold is asserted only for columns outside the range; for an outside row with a valid column
    // the bold answer is not checked.
    if (column < 0 || column >= model.columnCount())
        QVERIFY(!model.getBoldOfColumn(column, row));
}

void TestModelGoods::loadData_filtersNarrowTheRows_data()
{
    // Keys: "name", "barcode", "price", "rating", "groups", "prices"; a missing key leaves that filter alone.
    QTest::addColumn<QVariantMap>("filters");
    QTest::addColumn<bool>("retail");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("no filter gives every goods item not deleted, by name") << QVariantMap() << false << kLoadedIds;
    QTest::newRow("a name in other letter case") << QVariantMap {{"name", "МОЛОКО"}} << false << QStringList {kBaked};
    // Filter text is taken literally, not as a regular expression: "1.5" needs a real dot, and "("
    // alone matches instead of failing as a pattern.
    QTest::newRow("a dot in the name matches a dot, not any character")
        << QVariantMap {{"name", "1.5"}} << false << QStringList {kApple};
    QTest::newRow("an opening parenthesis alone matches itself")
        << QVariantMap {{"name", "(ябл"}} << false << QStringList {kApple};
    // ".*" matches nothing, since no name holds those two characters.
    QTest::newRow("a name pattern of anything matches only its own text")
        << QVariantMap {{"name", ".*"}} << false << QStringList();
    QTest::newRow("a piece of a barcode") << QVariantMap {{"barcode", "1234"}} << false << QStringList {kApple, kJuice};
    QTest::newRow("a barcode pattern matches only its own text")
        << QVariantMap {{"barcode", "4810.*"}} << false << QStringList();
    QTest::newRow("a price matches exactly") << QVariantMap {{"price", 3.45}} << false << QStringList {kApple, kJuice};
    // The price filter applies only to a positive number; 0, a negative price and NaN leave it
    // off.
    QTest::newRow("a price of 0 filters nothing") << QVariantMap {{"price", 0.0}} << false << kLoadedIds;
    QTest::newRow("a negative price filters nothing") << QVariantMap {{"price", -3.45}} << false << kLoadedIds;
    QTest::newRow("a price that is no number filters nothing")
        << QVariantMap {{"price", std::numeric_limits<double>::quiet_NaN()}} << false << kLoadedIds;
    QTest::newRow("a rating matches exactly") << QVariantMap {{"rating", -1}} << false << QStringList {kApple};
    // Rating 0 leaves the rating filter off, while -1 selects stop-listed goods.
    QTest::newRow("a rating of 0 filters nothing") << QVariantMap {{"rating", 0}} << false << kLoadedIds;
    // Only ticked groups count: group 5, set false, is ignored, leaving the goods of groups 1 and
    // 4.
    QTest::newRow("the ticked sales groups")
        << QVariantMap {{"groups", QVariantMap {{"1", true}, {"4", true}, {"5", false}}}} << false
        << QStringList {kMilk, kApple};
    QTest::newRow("no ticked sales group filters nothing")
        << QVariantMap {{"groups", QVariantMap {{"1", false}}}} << false << kLoadedIds;
    // Price kind filters are set with retailServerMode on; ticking promo and wholesale selects
    // baked and apple, and the unticked retail kind is ignored.
    QTest::newRow("the ticked price kinds on a retail server")
        << QVariantMap {{"prices", QVariantMap {{"promo", true}, {"wholesale", true}, {"retail", false}}}} << true
        << QStringList {kBaked, kApple};
    QTest::newRow("no ticked price kind filters nothing on a retail server")
        << QVariantMap {{"prices", QVariantMap {{"promo", false}}}} << true << kLoadedIds;
    const QVariantMap everyFilter {
        {"name", "сок"}, {"barcode", "123"}, {"price", 3.45}, {"rating", 2}, {"groups", QVariantMap {{"99", true}}}};
    // The filters combine: only the juice has "сок" in its name, "123" in its barcode, price 3.45,
    // rating 2 and group 99 at once.
    QTest::newRow("every filter at once") << everyFilter << false << QStringList {kJuice};
}

void TestModelGoods::loadData_filtersNarrowTheRows()
{
    QFETCH(QVariantMap, filters);
    QFETCH(bool, retail);
    QFETCH(QStringList, ids);
    Vorel::retailServerMode = retail;
    ModelGoods model(&m_session->dao);
    QSignalSpy shown(&model, &RecordTableModel::sgnShowError);
    if (filters.contains("name"))
        model.setFilterName(filters.value("name").toString());
    if (filters.contains("barcode"))
        model.setFilterBarcode(filters.value("barcode").toString());
    if (filters.contains("price"))
        model.setFilterPrice(filters.value("price").toDouble());
    if (filters.contains("rating"))
        model.setFilterRating(filters.value("rating").toInt());
    if (filters.contains("groups"))
        model.setFilterSalesGroupMap(filters.value("groups").toMap());
    if (filters.contains("prices"))
        model.setFilterPricesMap(filters.value("prices").toMap());
    // Setting filters sends nothing; the one find below comes from loadData alone.
    QCOMPARE(m_session->server.records().size(), 0);

    model.loadData();
    // No error text and no error signal, so an empty or narrowed result is the filters' doing, not
    // a failed load.
    QCOMPARE(model.getLastError(), QString());
    QCOMPARE(shown.count(), 0);
    QCOMPARE(loadedIds(model), ids);
    QCOMPARE(actionCount(m_session->server, "find"), 1);
}

void TestModelGoods::loadDataOnce_oneAnswerServesTheWholeCatalog()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);

    // The first screen that needs the catalog loads it; the next ones take the same rows.
    model.loadDataOnce();
    QCOMPARE(loadedIds(model), kLoadedIds);
    // resetFilters while the whole catalog is loaded does not make loadDataOnce ask again.
    model.resetFilters();
    model.loadDataOnce();
    QCOMPARE(actionCount(session.server, "find"), 1);
    QCOMPARE(loadedIds(model), kLoadedIds);

    // A goods item saved meanwhile is among those rows.
    Vorel::Goods made;
    made.setName(QStringLiteral("Яйцо куриное С1, 10 шт"));
    made.setBarcode(QStringLiteral("4810000000999"));
    // saveItem places the new item among the loaded rows, so loadDataOnce still needs no request
    // and the item is found by Id.
    QVERIFY(model.saveItem(QVariant::fromValue(made)));
    model.loadDataOnce();
    QCOMPARE(actionCount(session.server, "find"), 1);
    QCOMPARE(model.getItemById(made.id()).name(), made.name());

    // A filter asks the server; the whole catalog is then asked for again once.
    model.setFilterName(QStringLiteral("МОЛОКО"));
    model.loadDataOnce();
    QCOMPARE(loadedIds(model), QStringList {kBaked});
    model.resetFilters();
    // The filtered load replaced the rows, so the first unfiltered loadDataOnce asks again (find
    // 3) and the second reuses it.
    model.loadDataOnce();
    model.loadDataOnce();
    QCOMPARE(actionCount(session.server, "find"), 3);
    // Five fixture goods plus the one saved above.
    QCOMPARE(model.getRowsCount(), kLoadedIds.size() + 1);

    // loadData always asks.
    model.loadData();
    QCOMPARE(actionCount(session.server, "find"), 4);

    // A failed load serves nothing: the next one asks again.
    DemoServer refusing;
    QVERIFY2(refusing.start({"--fixtures", goodsFixtures(), "--status", "ERR"}), qPrintable(refusing.errorString()));
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    // The refused load leaves no rows and, as the last call shows, does not count as the catalog
    // being loaded.
    model.loadData();
    QCOMPARE(model.getRowsCount(), 0);
    QVERIFY2(session.attachTo(session.server), qPrintable(session.error));
    model.loadDataOnce();
    // After a failed load, loadDataOnce asks again and gets the six rows back.
    QCOMPARE(model.getRowsCount(), kLoadedIds.size() + 1);
}

void TestModelGoods::resetFilters_clearsEveryFilterAndTheMarks()
{
    // Retail mode, so the price kind filter is one of those set.
    Vorel::retailServerMode = true;
    ModelGoods model(&m_session->dao);
    model.setFilterName("сок");
    model.setFilterBarcode("9912");
    model.setFilterPrice(3.45);
    model.setFilterRating(-1);
    model.setFilterSalesGroupMap({{"4", true}});
    model.setFilterPricesMap({{"wholesale", true}});
    model.loadData();
    // With every filter set only the apple is left, as row 0.
    QCOMPARE(loadedIds(model), QStringList {kApple});
    model.doMarkUnmark(0);
    QCOMPARE(model.getSelectedCount(), 1);
    QCOMPARE(model.getColorOfColumn(0, 0), QVariant(QColor("red")));
    m_session->server.clearRecords();

    // resetFilters drops the filters and the marks without a request: the row stays, now gray
    // since the apple is stop-listed, and records() stays empty.
    model.resetFilters();
    QCOMPARE(model.getSelectedCount(), 0);
    QVERIFY(model.markedRows().isEmpty());
    QCOMPARE(model.getColorOfColumn(0, 0), QVariant(QColor("gray")));
    QCOMPARE(model.getRowsCount(), 1);
    QCOMPARE(m_session->server.records().size(), 0);

    model.loadData();
    QCOMPARE(loadedIds(model), kLoadedIds);
    // The next load asks with the Deleted condition alone, so every filter was cleared, not only
    // hidden.
    const QJsonArray conditions = m_session->server.lastRequest().value("Conditions").toArray();
    QCOMPARE(conditions, (QJsonArray {QJsonObject {{"Name", "Deleted"}, {"Type", "$eq"}, {"Value", false}}}));
}

void TestModelGoods::loadData_emptiesTheMarks()
{
    ModelGoods model(&m_session->dao);
    model.loadData();
    mark(model, {kApple, kMilk});
    QCOMPARE(model.getSelectedCount(), 2);

    // A reload clears every mark: nothing is counted and no row is red or bold.
    model.loadData();
    QCOMPARE(model.getSelectedCount(), 0);
    QVERIFY(model.markedRows().isEmpty());
    for (int row = 0; row < model.rowCount(); ++row) {
        QVERIFY(model.getColorOfColumn(0, row) != QVariant(QColor("red")));
        QVERIFY(!model.getBoldOfColumn(0, row));
    }
}

void TestModelGoods::doMarkUnmark_togglesInMarkOrder()
{
    ModelGoods model(&m_session->dao);
    model.loadData();
    // Each toggle resets the whole model, one pair of reset signals per call, four in all.
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.doMarkUnmark(3);
    model.doMarkUnmark(0);
    model.doMarkUnmark(4);
    // markedRows keeps mark order, not row order; unmarking 0 removes it and leaves 3 and 4 in
    // their order.
    QCOMPARE(model.markedRows(), (QList<int> {3, 0, 4}));
    QCOMPARE(model.getSelectedCount(), 3);
    model.doMarkUnmark(0);
    QCOMPARE(model.markedRows(), (QList<int> {3, 4}));
    QCOMPARE(model.getSelectedCount(), 2);
    QVERIFY(!model.getBoldOfColumn(0, 0));
    QVERIFY(model.getBoldOfColumn(0, 3));
    QCOMPARE(aboutToReset.count(), 4);
    QCOMPARE(reset.count(), 4);
}

void TestModelGoods::doMarkUnmark_outsideRowsIgnored_data()
{
    QTest::addColumn<int>("idx");
    QTest::newRow("minus one") << -1;
    QTest::newRow("the row count") << 5;
    QTest::newRow("far past the rows") << 1000;
    // Bounds hold down to the most negative int as well.
    QTest::newRow("the smallest int") << std::numeric_limits<int>::min();
}

void TestModelGoods::doMarkUnmark_outsideRowsIgnored()
{
    QFETCH(int, idx);
    ModelGoods model(&m_session->dao);
    model.loadData();
    model.doMarkUnmark(1);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);

    model.doMarkUnmark(idx);
    QCOMPARE(model.markedRows(), QList<int> {1});
    QCOMPARE(model.getSelectedCount(), 1);
    // An index outside the rows sends no reset and leaves the earlier mark alone.
    QCOMPARE(aboutToReset.count(), 0);
}

void TestModelGoods::doMarkUnmark_noRowsDoesNothing()
{
    ModelGoods model(&m_session->dao);
    // A name no goods item holds gives zero rows; marking one or all must then emit nothing.
    model.setFilterName("нет такого товара");
    model.loadData();
    QCOMPARE(model.rowCount(), 0);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.doMarkUnmark(0);
    model.doMarkUnmarkAll();
    QCOMPARE(model.getSelectedCount(), 0);
    QCOMPARE(aboutToReset.count(), 0);
    QCOMPARE(reset.count(), 0);

    // A model never loaded has no rows either and behaves the same.
    ModelGoods neverLoaded(&m_session->dao);
    QSignalSpy neverLoadedReset(&neverLoaded, &QAbstractItemModel::modelAboutToBeReset);
    neverLoaded.doMarkUnmark(0);
    neverLoaded.doMarkUnmarkAll();
    QCOMPARE(neverLoaded.getSelectedCount(), 0);
    QCOMPARE(neverLoadedReset.count(), 0);
}

void TestModelGoods::doMarkUnmarkAll_marksAllUnlessAllMarked_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("selected");
    QTest::newRow("none marked: all get marked") << QList<int>() << 5;
    QTest::newRow("some marked: all get marked") << QList<int> {2, 4} << 5;
    // Marking all marks every row unless all are already marked: with 4 of 5 marked the result is
    // still 5.
    QTest::newRow("all but one marked: all get marked") << QList<int> {0, 1, 2, 3} << 5;
    // Only when all five are marked does the call clear them, whatever order they were marked in.
    QTest::newRow("all marked: the marks go") << QList<int> {4, 3, 2, 1, 0} << 0;
}

void TestModelGoods::doMarkUnmarkAll_marksAllUnlessAllMarked()
{
    QFETCH(QList<int>, before);
    QFETCH(int, selected);
    ModelGoods model(&m_session->dao);
    model.loadData();
    for (int row : before)
        model.doMarkUnmark(row);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.doMarkUnmarkAll();
    QCOMPARE(model.getSelectedCount(), selected);
    QCOMPARE(int(model.markedRows().size()), selected);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.getBoldOfColumn(0, row), selected > 0);
    // One reset per call, whichever way it goes.
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
}

void TestModelGoods::deleteAllSelected_deletesInMarkOrderThenReloads()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    // Marked out of row order, so the saves must come in this order to show that deletion follows
    // mark order.
    const QStringList marked {kService, kMilk, kBaked};
    mark(model, marked);
    QList<QJsonObject> before;
    // The records are read before the log is cleared, since each expected save is built from them.
    for (const QString &id : marked)
        before << storedRecord(session.server, "Goods", id);
    session.server.clearRecords();
    QSignalSpy shown(&model, &RecordTableModel::sgnShowError);

    model.deleteAllSelected();

    const QList<QJsonObject> saved = savedRecords(session.server);
    QCOMPARE(idsOf(saved), marked);
    for (int i = 0; i < marked.size(); ++i) {
        // The whole record goes back, keys the program does not know included, with only "Deleted" changed.
        QJsonObject expected = before.at(i);
        expected.insert("Deleted", true);
        QCOMPARE(saved.at(i), expected);
        QCOMPARE(withoutModified(storedRecord(session.server, "Goods", marked.at(i))), expected);
    }
    // Three saves plus one find, the reload after deleting.
    QCOMPARE(session.server.records().size(), marked.size() + 1);
    QCOMPARE(session.server.lastRequest().value("Action").toString(), QStringLiteral("find"));
    // Only the apple and the juice remain, since deleted goods are not loaded.
    QCOMPARE(loadedIds(model), (QStringList {kApple, kJuice}));
    QCOMPARE(model.getSelectedCount(), 0);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(model.getLastError(), QString());
}

void TestModelGoods::deleteAllSelected_stopsAtFirstFailure()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    mark(model, {kService, kMilk, kBaked});
    session.server.clearRecords();

    // The first save waits for its answer in a local event loop, where this timer fires: from the
    // second save on, the connection sends a token the server does not know. The token comes back
    // when the failure is shown, before the reload.
    WsRequester *requester = session.storage.requester;
    // The requester is needed to swap its token from the timer and the error handler.
    QVERIFY(requester);
    const QString token = requester->token;
    QTimer::singleShot(0, this, [requester] { requester->token = QStringLiteral("0000"); });
    QStringList shownTexts;
    connect(&model, &RecordTableModel::sgnShowError, this, [&shownTexts, requester, token](const QString &text) {
        shownTexts << text;
        requester->token = token;
    });

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleteAllSelected error:"));
    model.deleteAllSelected();

    // Only one error is shown: the model's prefix and the server's message for the refused token.
    QCOMPARE(shownTexts, QStringList {"Ошибка удаления товара:\nТокен авторизации недействителен"});
    // The milk's save was sent and refused, so it is among the saves yet stays not deleted; baked
    // was never sent.
    QCOMPARE(idsOf(savedRecords(session.server)), (QStringList {kService, kMilk}));
    QCOMPARE(storedRecord(session.server, "Goods", kService).value("Deleted"), QJsonValue(true));
    QCOMPARE(storedRecord(session.server, "Goods", kMilk).value("Deleted"), QJsonValue(false));
    QCOMPARE(storedRecord(session.server, "Goods", kBaked).value("Deleted"), QJsonValue(false));
    QCOMPARE(session.server.lastRequest().value("Action").toString(), QStringLiteral("find"));
    // The reload still runs, showing the four goods not deleted with no marks left.
    QCOMPARE(loadedIds(model), (QStringList {kMilk, kBaked, kApple, kJuice}));
    QCOMPARE(model.getSelectedCount(), 0);
}

void TestModelGoods::deleteAllSelected_nothingMarkedOnlyReloads()
{
    ModelGoods model(&m_session->dao);
    model.loadData();
    m_session->server.clearRecords();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // With nothing marked no save is sent, yet the model still reloads once and resets.
    model.deleteAllSelected();
    QCOMPARE(actionCount(m_session->server, "save"), 0);
    QCOMPARE(actionCount(m_session->server, "find"), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(loadedIds(model), kLoadedIds);
}

void TestModelGoods::addOrRemovePriceToGoods_savesChangedGoodsOnly_data()
{
    QTest::addColumn<bool>("scenarioAdd");
    QTest::addColumn<QString>("priceId");
    QTest::addColumn<QString>("priceName");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QStringList>("changed");
    // changed lists, in mark order, the marked goods whose price list must change: the apple and
    // the milk lack promo, while baked already carries it and is skipped.
    QTest::newRow("attaching a kind saves the marked goods without it, in mark order")
        << true << "promo"
        << "Акционная" << QStringList {kApple, kBaked, kMilk} << QStringList {kApple, kMilk};
    // The juice has no price entries at all, so the kind becomes its first.
    QTest::newRow("attaching a kind to goods without any price")
        << true << "wholesale"
        << "Оптовая" << QStringList {kJuice} << QStringList {kJuice};
    // Detaching retail changes only the service and the milk; the juice and the apple have no
    // retail entry.
    QTest::newRow("detaching a kind saves the marked goods with it, in mark order")
        << false << "retail"
        << "Розничная" << QStringList {kJuice, kService, kApple, kMilk} << QStringList {kService, kMilk};
    // Both marked goods already carry retail, so nothing is saved and the count is 0.
    QTest::newRow("attaching a kind every marked goods item has saves nothing")
        << true << "retail"
        << "Розничная" << QStringList {kMilk, kBaked} << QStringList();
    QTest::newRow("detaching a kind no marked goods item has saves nothing")
        << false << "old"
        << "Старая розничная" << QStringList {kMilk, kApple} << QStringList();
}

void TestModelGoods::addOrRemovePriceToGoods_savesChangedGoodsOnly()
{
    QFETCH(bool, scenarioAdd);
    QFETCH(QString, priceId);
    QFETCH(QString, priceName);
    QFETCH(QStringList, marked);
    QFETCH(QStringList, changed);
    Vorel::retailServerMode = true;
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    mark(model, marked);
    QMap<QString, QStringList> pricesBefore;
    for (const QString &id : kLoadedIds)
        pricesBefore.insert(id, priceIdsOf(model.getItemById(id)));
    session.server.clearRecords();

    // Records the number of saves at each reset; a single entry equal to the change count means
    // every save comes before the one reset at the end.
    QList<int> savesAtReset;
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this,
        [&] { savesAtReset << actionCount(session.server, "save"); });
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    const int count = model.addOrRemovePriceToGoods(scenarioAdd, priceKind(priceId, priceName));

    QCOMPARE(count, int(changed.size()));
    QCOMPARE(model.getLastError(), QString());
    const QList<QJsonObject> saved = savedRecords(session.server);
    QCOMPARE(idsOf(saved), changed);
    QCOMPARE(savesAtReset, QList<int> {int(changed.size())});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.getSelectedCount(), 0);
    // Only saves reach the server and no find follows, so the model updates its rows without
    // reloading.
    QCOMPARE(session.server.records().size(), changed.size());

    for (const QString &id : kLoadedIds) {
        QStringList expected = pricesBefore.value(id);
        if (changed.contains(id)) {
            if (scenarioAdd)
                expected << priceId;
            else
                expected.removeOne(priceId);
        }
        QCOMPARE(priceIdsOf(model.getItemById(id)), expected);
        QCOMPARE(priceIdsOf(storedRecord(session.server, "Goods", id)), expected);
    }
    // An attached kind goes last, with its Name, SpecialPrice false and Price 0.
    if (scenarioAdd && !changed.isEmpty()) {
        const QJsonArray prices = saved.first().value("Prices").toArray();
        QCOMPARE(prices.last().toObject(),
            (QJsonObject {{"PriceId", priceId}, {"Name", priceName}, {"SpecialPrice", false}, {"Price", 0}}));
    }
}

void TestModelGoods::addOrRemovePriceToGoods_outsideRetailChangesNothing()
{
    ModelGoods model(&m_session->dao);
    model.loadData();
    mark(model, {kJuice, kMilk});
    m_session->server.clearRecords();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Outside retail mode nothing is saved and 0 comes back, yet the marks are cleared and the
    // model resets once.
    QCOMPARE(model.addOrRemovePriceToGoods(true, priceKind("promo", "Акционная")), 0);
    QCOMPARE(model.getSelectedCount(), 0);
    QCOMPARE(reset.count(), 1);
    mark(model, {kMilk});
    QCOMPARE(model.addOrRemovePriceToGoods(false, priceKind("retail", "Розничная")), 0);
    QCOMPARE(model.getSelectedCount(), 0);
    QCOMPARE(m_session->server.records().size(), 0);
}

void TestModelGoods::addOrRemovePriceToGoods_failedSaveNotCounted()
{
    Vorel::retailServerMode = true;
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    mark(model, {kApple, kMilk});
    // The first save, the apple's, is refused; the milk's goes through.
    QVERIFY2(session.server.addFault({{"fault", "answer"}, {"step", "POST"}, {"action", "save"},
                 {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Запись заблокирована"}}}}),
        qPrintable(session.server.errorString()));

    // Each logged line is declared, since init fails the test on any warning it does not expect.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("addOrRemovePriceToGoods save failed:"));
    // The count covers only saves that went through: two marked, the apple's refused, so 1;
    // getLastError holds the refused save's message.
    QCOMPARE(model.addOrRemovePriceToGoods(true, priceKind("promo", "Акционная")), 1);
    QCOMPARE(model.getLastError(), QStringLiteral("Ошибка сохранения данных:\nЗапись заблокирована"));
    // The apple's row matches the server, so the model did not keep the price it failed to save.
    QCOMPARE(priceIdsOf(model.getItemById(kApple)), priceIdsOf(storedRecord(session.server, "Goods", kApple)));
    QVERIFY(!priceIdsOf(model.getItemById(kApple)).contains("promo"));
    QVERIFY(priceIdsOf(storedRecord(session.server, "Goods", kMilk)).contains("promo"));
    // Only the goods item that failed stays marked, so that the operation can be tried again on it.
    QCOMPARE(model.getSelectedCount(), 1);
    QVERIFY(model.getBoldOfColumn(0, model.getIndexOf(kApple)));
    QVERIFY(!model.getBoldOfColumn(0, model.getIndexOf(kMilk)));
    // Retried on the apple alone, the save goes through and the last mark clears.
    QCOMPARE(model.addOrRemovePriceToGoods(true, priceKind("promo", "Акционная")), 1);
    QCOMPARE(model.getSelectedCount(), 0);
    QVERIFY(priceIdsOf(storedRecord(session.server, "Goods", kApple)).contains("promo"));
}

void TestModelGoods::findGoodsByBarcode_exactThenSameCodeThenContained_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("id");
    QTest::newRow("a whole barcode") << "4810000000017" << kMilk;
    // A whole match wins over an earlier row that only contains the text: the apple comes first
    // and holds "12345" inside its barcode.
    QTest::newRow("a whole barcode that an earlier row's barcode holds") << "12345" << kJuice;
    // With no whole match, the first row containing the text is returned.
    QTest::newRow("a piece of a barcode gives the first row holding it") << "000000001" << kMilk;
    QTest::newRow("a piece of a barcode in the middle") << "9123" << kApple;
    QTest::newRow("the empty text") << "" << QString();
    QTest::newRow("a barcode nobody holds") << "4600000000000" << QString();
    // The text is not trimmed, so a trailing blank matches nothing.
    QTest::newRow("a whole barcode with a blank after it") << "12345 " << QString();
    QTest::newRow("a pattern is no pattern") << "4810.*" << QString();
    // A code written otherwise than stored, as a goods file took it: a scan of the GTIN-14 of an EAN-13.
    QTest::newRow("the GTIN-14 of a stored EAN-13") << "04810000000017" << kMilk;
    // A leading plus sign is read as the same code.
    QTest::newRow("a code with a sign") << "+4810000000024" << kBaked;
    // The same code ranks above containment, so "+12345" finds the juice, not the apple whose
    // barcode holds it.
    QTest::newRow("the code before the barcodes holding it") << "+12345" << kJuice;
    // A shop's own short code is itself, its leading zeros included: "0012345" is not the juice's "12345".
    QTest::newRow("a short code with leading zeros is another code") << "0012345" << QString();
}

void TestModelGoods::findGoodsByBarcode_exactThenSameCodeThenContained()
{
    QFETCH(QString, barcode);
    QFETCH(QString, id);
    ModelGoods model(&m_session->dao);
    model.loadData();
    // The row holding "12345" inside its barcode must come first for the lookup to have a choice.
    QVERIFY(model.getIndexOf(kApple) < model.getIndexOf(kJuice));

    const Vorel::Goods found = model.findGoodsByBarcode(barcode);
    if (id.isEmpty()) {
        QVERIFY(isEmptyRecord(model, found));
        return;
    }
    QCOMPARE(found.id(), id);
    // The whole record found equals the loaded one, not just its Id.
    QCOMPARE(found.toJson(false), model.getItemById(id).toJson(false));
}

void TestModelGoods::findGoodsByBarcode_savedDuplicateKeepsFirstRow()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();

    // A second goods item with a loaded barcode, named so that a load puts it after the first.
    Vorel::Goods twin = model.getEmpty().value<Vorel::Goods>();
    twin = model.setGoodsParam(twin, "Name", "Яблоко, двойник штрихкода");
    twin = model.setGoodsParam(twin, "Barcode", "12345");
    QVERIFY(model.saveItem(QVariant::fromValue(twin)));
    // Saved as new, the twin is appended as row 5, and the lookup still answers with the juice,
    // the first row with that exact barcode.
    QCOMPARE(model.getIndexOf(twin.id()), 5);
    QCOMPARE(model.findGoodsByBarcode("12345").id(), kJuice);

    // After a reload the twin also sorts after the juice by name, so the answer stays the same.
    model.loadData();
    QCOMPARE(model.getIndexOf(twin.id()), 5);
    QCOMPARE(model.findGoodsByBarcode("12345").id(), kJuice);
}

void TestModelGoods::findGoodsByBarcode_sameCodeFollowsSaves()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    QCOMPARE(model.findGoodsByBarcode("+12345").id(), kJuice);

    // Given another code, the juice is found by that code however written, and no longer by its old one.
    Vorel::Goods juice = model.getItemById(kJuice);
    juice = model.setGoodsParam(juice, "Barcode", "4810000000550");
    QVERIFY(model.saveItem(QVariant::fromValue(juice)));
    QCOMPARE(model.findGoodsByBarcode("04810000000550").id(), kJuice);
    // The old code no longer finds the juice: the lookup follows the saved barcode.
    QVERIFY(isEmptyRecord(model, model.findGoodsByBarcode("+12345")));

    // A goods item added since is found by its code too.
    Vorel::Goods added = model.getEmpty().value<Vorel::Goods>();
    added = model.setGoodsParam(added, "Name", "Ряженка 4% 0,5 л");
    added = model.setGoodsParam(added, "Barcode", "4810000000567");
    QVERIFY(model.saveItem(QVariant::fromValue(added)));
    QCOMPARE(model.findGoodsByBarcode("+04810000000567").id(), added.id());
}

void TestModelGoods::getItemById_loadedIdOnly_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("found");
    QTest::newRow("a loaded id") << kBaked << true;
    QTest::newRow("the last loaded id") << kService << true;
    QTest::newRow("the empty id") << "" << false;
    QTest::newRow("a loaded id in capitals") << kBaked.toUpper() << false;
    // A prefix of an Id is no match.
    QTest::newRow("the start of a loaded id") << "g-bake" << false;
    // g-gone is deleted on the server and so not loaded.
    QTest::newRow("the id of a deleted goods item") << "g-gone" << false;
}

void TestModelGoods::getItemById_loadedIdOnly()
{
    QFETCH(QString, id);
    QFETCH(bool, found);
    ModelGoods model(&m_session->dao);
    model.loadData();
    const Vorel::Goods goods = model.getItemById(id);
    if (!found) {
        QVERIFY(isEmptyRecord(model, goods));
        return;
    }
    const int row = model.getIndexOf(id);
    QVERIFY(row >= 0);
    // A found item is the loaded row itself and equals the server's record apart from Modified.
    QCOMPARE(goods.toJson(false), model.getItemByIdx(row).value<Vorel::Goods>().toJson(false));
    QCOMPARE(goods.toJson(false), withoutModified(storedRecord(m_session->server, "Goods", id)));
}

void TestModelGoods::refreshItemFromDb_readsTheServerElseArgument()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();

    // Another workplace saves the milk after the tab loaded it: the item is read as the server has it now.
    QJsonObject milk = storedRecord(session.server, "Goods", kMilk);
    milk.insert("Name", QStringLiteral("Молоко 3,2% 1 л ФЕРМА"));
    milk.insert("MaximumMarkup", 27.5);
    milk.remove("_id");
    // Saved through the session's dao, not the model, so the model's row still holds the milk as
    // loaded.
    QCOMPARE(session.dao.save("Goods", "Goods", milk).failed, 0);
    session.server.clearRecords();

    Vorel::Goods edited = model.getItemById(kMilk);
    edited = model.setGoodsParam(edited, "Name", "Молоко, изменено в форме");
    // The edited name is dropped: the result is the server's record, fetched with one request.
    const Vorel::Goods read = model.refreshItemFromDb(edited);
    QCOMPARE(read.name(), QStringLiteral("Молоко 3,2% 1 л ФЕРМА"));
    QCOMPARE(read.maximumMarkup(), 27.5);
    QCOMPARE(withoutModified(read.toJson(false)), withoutModified(storedRecord(session.server, "Goods", kMilk)));
    QCOMPARE(session.server.records().size(), 1);

    // Without an Id nothing is asked; an item the server has not, or has deleted, comes back as given.
    Vorel::Goods unknown = model.getEmpty().value<Vorel::Goods>();
    unknown = model.setGoodsParam(unknown, "Name", "Нет в каталоге");
    // An item without an Id comes back as given.
    QCOMPARE(model.refreshItemFromDb(Vorel::Goods(QJsonObject {{"Name", "Без Id"}})).name(), QStringLiteral("Без Id"));
    QCOMPARE(model.refreshItemFromDb(unknown).toJson(false), unknown.toJson(false));
    Vorel::Goods gone(QJsonObject {{"Id", "g-gone"}, {"Name", "Удалённый сок"}, {"Barcode", "12345"}});
    QCOMPARE(model.refreshItemFromDb(gone).toJson(false), gone.toJson(false));
    // Once the server's milk is deleted, refreshing returns the argument, the unsaved edit
    // included.
    milk.insert("Deleted", true);
    QCOMPARE(session.dao.save("Goods", "Goods", milk).failed, 0);
    QCOMPARE(model.refreshItemFromDb(edited).toJson(false), edited.toJson(false));
}

void TestModelGoods::refreshItemFromDb_unreadServerAnswersTheLoadedRow()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    // The fault answers the Goods find with status ERR and a message.
    QVERIFY2(session.server.addFault({{"fault", "answer"}, {"action", "find"}, {"type", "Goods"},
                 {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Коллекция товаров недоступна"}}}}),
        "fault");
    Vorel::Goods edited = model.getItemById(kMilk);
    edited = model.setGoodsParam(edited, "Name", "Молоко, изменено в форме");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refreshItemFromDb not read:Коллекция товаров недоступна"));
    // When the server cannot be read, the result is the loaded row, not the edited argument, so
    // the form's unsaved name is lost.
    QCOMPARE(model.refreshItemFromDb(edited).toJson(false), model.getItemById(kMilk).toJson(false));
}

void TestModelGoods::findNext_forwardWithoutWrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fromRowIdx");
    QTest::addColumn<int>("row");
    // The search starts after fromRowIdx, goes forward and never wraps; -1 starts at row 0.
    QTest::newRow("a name in other letter case from before the first row") << "СОК" << -1 << 2;
    QTest::newRow("the next match starts after the given row") << "сок" << 2 << 3;
    QTest::newRow("no wrap past the last match") << "сок" << 3 << -1;
    QTest::newRow("the given row itself is not looked at") << "milk" << 0 << -1;
    // Barcode pieces and vendor codes are searched too, vendor codes regardless of letter case.
    QTest::newRow("a piece of a barcode") << "99123" << -1 << 2;
    QTest::newRow("a vendor code in other letter case") << "dlv" << 0 << 4;
    QTest::newRow("a start far before the rows searches from the first") << "MILK" << -10 << 0;
    // Empty text matches any row, so it gives fromRowIdx + 1 while that is a row: from 1, row 2.
    QTest::newRow("the empty text finds the next row") << "" << 1 << 2;
    QTest::newRow("a start on the last row finds nothing") << "" << 4 << -1;
    QTest::newRow("a start far past the rows finds nothing") << "" << 1000 << -1;
    QTest::newRow("a start at the largest int finds nothing") << "" << std::numeric_limits<int>::max() << -1;
    QTest::newRow("a text nobody holds") << "кофе" << -1 << -1;
}

void TestModelGoods::findNext_forwardWithoutWrap()
{
    QFETCH(QString, text);
    QFETCH(int, fromRowIdx);
    QFETCH(int, row);
    ModelGoods model(&m_session->dao);
    model.loadData();
    QCOMPARE(loadedIds(model), kLoadedIds);
    QCOMPARE(model.findNext(text, fromRowIdx), row);
}

void TestModelGoods::saveItem_newGoodsInsertedThenReplaced()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelAboutToBeReset);

    Vorel::Goods goods = model.getEmpty().value<Vorel::Goods>();
    goods = model.setGoodsParam(goods, "Name", "Кофе молотый 250 г");
    goods = model.setGoodsParam(goods, "Barcode", "4607000000011");
    goods = model.setGoodsParam(goods, "Price", 7.4);
    // A new item is appended as row 5 with one rowsInserted, without a reset.
    QVERIFY(model.saveItem(QVariant::fromValue(goods)));
    QCOMPARE(model.getLastError(), QString());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 5);
    QCOMPARE(inserted.first().at(2).toInt(), 5);
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.getIndexOf(goods.id()), 5);
    QCOMPARE(model.data(model.index(5, 0)).toString(), QStringLiteral("Кофе молотый 250 г"));
    // The stored 7.4 is shown as 7.40.
    QCOMPARE(model.data(model.index(5, 2)).toString(), QStringLiteral("7.40"));
    QCOMPARE(model.findGoodsByBarcode("4607000000011").id(), goods.id());
    QCOMPARE(model.getItemById(goods.id()).name(), QStringLiteral("Кофе молотый 250 г"));

    goods = model.setGoodsParam(goods, "Name", "Кофе молотый 500 г");
    goods = model.setGoodsParam(goods, "Barcode", "4607000000028");
    QVERIFY(model.saveItem(QVariant::fromValue(goods)));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 6);
    // Saving the same item again replaces row 5 in place: one dataChanged from column 0 to 12, no
    // insertion.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(5, 0));
    QCOMPARE(changed.first().at(1).toModelIndex(), model.index(5, 12));
    QCOMPARE(model.data(model.index(5, 0)).toString(), QStringLiteral("Кофе молотый 500 г"));
    QCOMPARE(model.findGoodsByBarcode("4607000000028").id(), goods.id());
    // The first barcode no longer finds it.
    QVERIFY(isEmptyRecord(model, model.findGoodsByBarcode("4607000000011")));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(actionCount(session.server, "save"), 2);
    QCOMPARE(withoutModified(storedRecord(session.server, "Goods", goods.id())), goods.toJson(false));

    // A load afterwards gives the same rows the saves left.
    model.loadData();
    QCOMPARE(withoutModified(model.getItemById(goods.id()).toJson(false)), goods.toJson(false));
    QCOMPARE(model.rowCount(), 6);
}

void TestModelGoods::saveEditedItem_writesTheOperatorsChangesOverTheItemAsItIsNow_data()
{
    // What is saved elsewhere while the form is open, what the operator changes in it, what the server then holds.
    QTest::addColumn<QJsonObject>("elsewhere");
    QTest::addColumn<QJsonObject>("mine");
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QString>("notice");

    const QJsonObject importPrice {{"Price", 99.99}};
    // A field changed elsewhere that the operator left alone keeps its new value, and the notice
    // calls it kept.
    QTest::newRow("the operator changes the country of an item whose price was saved since")
        << importPrice << QJsonObject {{"Country", QStringLiteral("Польша")}}
        << QJsonObject {{"Price", 99.99}, {"Country", QStringLiteral("Польша")}, {"VendorCode", "A12"}}
        << QStringLiteral("Товар [Milk 1 l] сохранён. После открытия формы он был изменён:\n"
                          "Цена: было 2.5, стало 99.99 (оставлено новое значение)");
    // Where both changed the same field the operator's value is stored, and the notice names the
    // value it replaced.
    QTest::newRow("the operator changes the price saved since: theirs, and what it replaced is told")
        << importPrice << QJsonObject {{"Price", 3.1}}
        << QJsonObject {{"Price", 3.1}, {"Country", QStringLiteral("Беларусь")}}
        << QStringLiteral("Товар [Milk 1 l] сохранён. После открытия формы он был изменён:\n"
                          "Цена: было 2.5, стало 99.99 (заменено вашим: 3.1)");
    // The operator giving the value saved elsewhere is no conflict, so the notice stays empty.
    QTest::newRow("the operator gives the value saved since: nothing to tell")
        << importPrice << QJsonObject {{"Price", 99.99}} << QJsonObject {{"Price", 99.99}} << QString();
    // The notice has one line per field, and its heading names the item as it is now stored.
    QTest::newRow("several fields saved since, one of them changed by the operator too")
        << QJsonObject {{"Price", 99.99}, {"VendorCode", "IMP-1"}, {"Name", QStringLiteral("Молоко ФЕРМА")}}
        << QJsonObject {{"VendorCode", "OP-2"}, {"Memo", QStringLiteral("у кассы")}}
        << QJsonObject {{"Price", 99.99}, {"VendorCode", "OP-2"}, {"Name", QStringLiteral("Молоко ФЕРМА")},
               {"Memo", QStringLiteral("у кассы")}}
        << QStringLiteral("Товар [Молоко ФЕРМА] сохранён. После открытия формы он был изменён:\n"
                          "Наименование: было Milk 1 l, стало Молоко ФЕРМА (оставлено новое значение)\n"
                          "Цена: было 2.5, стало 99.99 (оставлено новое значение)\n"
                          "Артикул: было A12, стало IMP-1 (заменено вашим: OP-2)");
    QTest::newRow("nothing saved since") << QJsonObject() << QJsonObject {{"Country", QStringLiteral("Польша")}}
                                         << QJsonObject {{"Price", 2.5}, {"Country", QStringLiteral("Польша")}}
                                         << QString();
}

void TestModelGoods::saveEditedItem_writesTheOperatorsChangesOverTheItemAsItIsNow()
{
    QFETCH(QJsonObject, elsewhere);
    QFETCH(QJsonObject, mine);
    QFETCH(QJsonObject, stored);
    QFETCH(QString, notice);
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    // The form is filled from the loaded milk.
    const Vorel::Goods read = model.getItemById(kMilk);
    QCOMPARE(read.price(), 2.5);

    if (!elsewhere.isEmpty()) {
        // The watched import, or another workplace, saves the milk while the form is open.
        ServerSession other;
        // A second session on the same server stands for the other workplace, so its save goes
        // through another connection.
        QVERIFY2(other.attachTo(session.server), qPrintable(other.error));
        QJsonObject milk = storedRecord(session.server, "Goods", kMilk);
        for (auto it = elsewhere.constBegin(); it != elsewhere.constEnd(); ++it)
            milk.insert(it.key(), it.value());
        QVERIFY(saveElsewhere(other.dao, milk));
    }
    Vorel::Goods edited = read;
    for (auto it = mine.constBegin(); it != mine.constEnd(); ++it)
        edited = model.setGoodsParam(edited, it.key(), it.value().toVariant());

    // saveEditedItem receives both the item as read and the edited one, which lets the operator's
    // changes be told apart from what the server now holds.
    QVERIFY2(model.saveEditedItem(read, edited), qPrintable(model.getLastError()));
    const QJsonObject milk = storedRecord(session.server, "Goods", kMilk);
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        QCOMPARE(milk.value(it.key()), it.value());
    // takeSaveNotice hands the notice over once; the second call returns empty.
    QCOMPARE(model.takeSaveNotice(), notice);
    QCOMPARE(model.takeSaveNotice(), QString());
    // The row shows what the server holds.
    QCOMPARE(model.getItemById(kMilk).toJson(false).value("Price"), milk.value("Price"));
}

void TestModelGoods::saveEditedItem_namesEveryFieldSavedSinceInWords_data()
{
    QTest::addColumn<QString>("key");
    // Every field of the goods record, as the record writes it.
    for (const QString &key : Vorel::Goods(QJsonObject {{"Id", kMilk}}).toJson(false).keys()) {
        // Id and Deleted are skipped; every other key gets a row.
        if (key != QLatin1String("Id") && key != QLatin1String("Deleted"))
            QTest::newRow(qPrintable(key)) << key;
    }
}

// A field another workplace saved while the form was open is told by the words the form uses, never by its key.
void TestModelGoods::saveEditedItem_namesEveryFieldSavedSinceInWords()
{
    QFETCH(QString, key);
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    const Vorel::Goods read = model.getItemById(kMilk);

    // A value of the field's own kind that differs from the one read.
    QJsonObject milk = storedRecord(session.server, "Goods", kMilk);
    const QJsonValue was = read.toJson(false).value(key);
    QJsonValue other;
    if (was.isArray())
        QSKIP("a price list is laid entry by entry, not told as a field");
    // A different value of the field's own kind: ExpDate needs a valid date text, booleans are
    // negated, numbers raised by 1, and texts get a letter appended.
    if (key == QLatin1String("ExpDate"))
        other = QStringLiteral("2031-05-17T00:00:00.000");
    else if (was.isBool())
        other = !was.toBool();
    else if (was.isDouble())
        other = was.toDouble() + 1;
    else
        other = was.toString() + QStringLiteral("Ж");
    milk.insert(key, other);
    ServerSession elsewhere;
    QVERIFY2(elsewhere.attachTo(session.server), qPrintable(elsewhere.error));
    QVERIFY(saveElsewhere(elsewhere.dao, milk));

    // The operator changes Memo, or Country when Memo is the field tested, so the tested field
    // changes only elsewhere.
    const QString mine = key == QLatin1String("Memo") ? QStringLiteral("Country") : QStringLiteral("Memo");
    const Vorel::Goods edited = model.setGoodsParam(read, mine, QStringLiteral("у кассы"));
    QVERIFY2(model.saveEditedItem(read, edited), qPrintable(model.getLastError()));
    const QStringList lines = model.takeSaveNotice().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // The caption before ": было " must differ from the key and hold a Cyrillic letter, that is,
    // be the form's wording.
    const QString caption = lines.at(1).section(QStringLiteral(": было "), 0, 0);
    QVERIFY2(
        caption != key && caption.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral(" (оставлено новое значение)")), qPrintable(lines.at(1)));
}

void TestModelGoods::saveEditedItem_goodsItemDeletedSinceIsNotSaved()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    const Vorel::Goods read = model.getItemById(kMilk);
    ServerSession other;
    QVERIFY2(other.attachTo(session.server), qPrintable(other.error));
    QJsonObject milk = storedRecord(session.server, "Goods", kMilk);
    milk.insert("Deleted", true);
    // Another connection marks the milk deleted after it was read.
    QVERIFY(saveElsewhere(other.dao, milk));

    const Vorel::Goods edited = model.setGoodsParam(read, "Country", QStringLiteral("Польша"));
    // Cleared so the save count below sees only the edited save.
    session.server.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem refused, deleted since:g-milk"));
    // The save is refused before any request, and the server's record stays deleted.
    QVERIFY(!model.saveEditedItem(read, edited));
    QCOMPARE(model.getLastError(),
        QStringLiteral("Ошибка сохранения данных:\nтовар [Milk 1 l] удалён после открытия формы"));
    QCOMPARE(actionCount(session.server, "save"), 0);
    QCOMPARE(storedRecord(session.server, "Goods", kMilk).value("Deleted").toBool(), true);
    QCOMPARE(model.takeSaveNotice(), QString());
}

void TestModelGoods::saveItem_refusedKeepsServerMessage()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    ModelGoods model(&session.dao);
    model.loadData();
    DemoServer refusing;
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    // The session is moved to a server answering with status ERR.
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    Vorel::Goods goods = model.getEmpty().value<Vorel::Goods>();
    goods = model.setGoodsParam(goods, "Name", "Без связи");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    QVERIFY(!model.saveItem(QVariant::fromValue(goods)));
    // With no message from the server, the error ends with the stock text the model uses for a
    // missing one.
    QCOMPARE(model.getLastError(), QStringLiteral("Ошибка сохранения данных:\nТекст ошибки отсутствует"));
    QCOMPARE(model.getError(), model.getLastError());

    Vorel::Goods loaded = model.getItemById(kMilk);
    loaded = model.setGoodsParam(loaded, "Name", "Не сохранится");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveItem error:"));
    // A refused update changes nothing locally: no insertion, no dataChanged, and the milk keeps
    // its name.
    QVERIFY(!model.saveItem(QVariant::fromValue(loaded)));
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.getItemById(kMilk).name(), QStringLiteral("Milk 1 l"));
}

void TestModelGoods::getGoodsParam_fields_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // Dates come back as day.month.year text.
    QTest::newRow("an expiry date as day.month.year") << kBaked << "ExpDate" << QVariant("31.12.2024");
    // An empty date and a zero net mass both come back as an empty QString.
    QTest::newRow("no expiry date as the empty text") << kMilk << "ExpDate" << QVariant(QString());
    QTest::newRow("a net mass as a number") << kBaked << "Netto" << QVariant(0.5);
    QTest::newRow("net mass 0 as the empty text") << kMilk << "Netto" << QVariant(QString());
    // The price comes back as stored, unlike the display column, which shows 1234.57.
    QTest::newRow("a price as stored, not rounded") << kBaked << "Price" << QVariant(1234.567);
    QTest::newRow("a stop-listed rating") << kApple << "RatingFlag" << QVariant(-1);
    QTest::newRow("on sale") << kBaked << "Sale" << QVariant(true);
    QTest::newRow("a VAT rate") << kBaked << "VATrate" << QVariant(0.2);
    // No VAT rate reads as -1.0.
    QTest::newRow("no VAT rate") << kJuice << "VATrate" << QVariant(-1.0);
    QTest::newRow("the group's Id") << kMilk << "SalesGroup" << QVariant("1");
    QTest::newRow("a note of two lines as stored") << kService << "Memo" << QVariant("Первая строка\nвторая строка");
    // Keys are matched exactly: an unknown key, another letter case, Prices and the empty key all
    // give an invalid QVariant.
    QTest::newRow("a key the program does not know") << kMilk << "Shelf" << QVariant();
    QTest::newRow("a known key in other letter case") << kMilk << "price" << QVariant();
    QTest::newRow("the price list is no field") << kMilk << "Prices" << QVariant();
    QTest::newRow("the empty name") << kMilk << "" << QVariant();
}

void TestModelGoods::getGoodsParam_fields()
{
    QFETCH(QString, id);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    ModelGoods model(&m_session->dao);
    model.loadData();
    const QVariant read = model.getGoodsParam(model.getItemById(id), field);
    QCOMPARE(read.metaType(), value.metaType());
    QCOMPARE(read, value);
}

void TestModelGoods::setGoodsParam_fields_data()
{
    // stored: the field's value in the record's JSON afterwards; undefined when the record must not change.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QVariant>("read");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QJsonValue unchanged(QJsonValue::Undefined);
    // A moment before the epoch clears the expiry date, stored as the empty text.
    QTest::newRow("the screens' empty date (31.12.1899) clears the expiry date")
        << "ExpDate" << QVariant(QDateTime(QDate(1899, 12, 31), QTime(0, 0))) << QJsonValue("") << QVariant(QString());
    QTest::newRow("a moment just before 1970 clears the expiry date")
        << "ExpDate" << QVariant(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59))) << QJsonValue("")
        << QVariant(QString());
    // A later moment keeps only its day, stored at midnight and read back as day.month.year.
    QTest::newRow("a later moment keeps its day at midnight")
        << "ExpDate" << QVariant(QDateTime(QDate(2025, 3, 7), QTime(15, 45, 12)))
        << QJsonValue("2025-03-07T00:00:00.000") << QVariant("07.03.2025");
    // A rating below -1 is stored as 0; -1 and positive ratings stay.
    QTest::newRow("a rating below -1 stores 0") << "RatingFlag" << QVariant(-5) << QJsonValue(0) << QVariant(0);
    QTest::newRow("rating -1 stays") << "RatingFlag" << QVariant(-1) << QJsonValue(-1) << QVariant(-1);
    QTest::newRow("a positive rating stays") << "RatingFlag" << QVariant(7) << QJsonValue(7) << QVariant(7);
    // Net mass 0 is stored as 0 but reads back as the empty text.
    QTest::newRow("net mass 0 reads as the empty text")
        << "Netto" << QVariant(0) << QJsonValue(0) << QVariant(QString());
    // Text is parsed as a number, "12.345" giving 12.345.
    QTest::newRow("a price given as text") << "Price" << QVariant("12.345") << QJsonValue(12.345) << QVariant(12.345);
    // NaN and the infinities, as numbers or as text, leave the field untouched.
    QTest::newRow("the text nan leaves the price") << "Price" << QVariant("nan") << unchanged << QVariant(1234.567);
    QTest::newRow("the text inf leaves the price") << "Price" << QVariant("inf") << unchanged << QVariant(1234.567);
    QTest::newRow("a price that is no number is left out")
        << "Price" << QVariant(nan) << unchanged << QVariant(1234.567);
    QTest::newRow("an infinite net mass is left out") << "Netto" << QVariant(inf) << unchanged << QVariant(0.5);
    QTest::newRow("the text -inf leaves the VAT rate") << "VATrate" << QVariant("-inf") << unchanged << QVariant(0.2);
    QTest::newRow("a maximum mark-up that is no number is left out")
        << "MaximumMarkup" << QVariant(nan) << unchanged << QVariant(0.0);
    QTest::newRow("an infinite supplier mark-up is left out")
        << "SupplierMarkup" << QVariant(-inf) << unchanged << QVariant(5.0);
    // A comma is no decimal point here, so "12,5" is refused and the price stays.
    QTest::newRow("a text that is no number leaves the price")
        << "Price" << QVariant("12,5") << unchanged << QVariant(1234.567);
    // An unknown key or another letter case changes nothing and reads back as an invalid QVariant.
    QTest::newRow("a key the program does not know changes nothing")
        << "Shelf" << QVariant("B-1") << unchanged << QVariant();
    QTest::newRow("a known key in other letter case changes nothing")
        << "name" << QVariant("Другое имя") << unchanged << QVariant();
    QTest::newRow("the price list is no field") << "Prices" << QVariant(QVariantList()) << unchanged << QVariant();
}

void TestModelGoods::setGoodsParam_fields()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QJsonValue, stored);
    QFETCH(QVariant, read);
    ModelGoods model(&m_session->dao);
    model.loadData();
    const Vorel::Goods before = model.getItemById(kBaked);

    const Vorel::Goods after = model.setGoodsParam(before, field, value);
    QJsonObject expected = before.toJson(false);
    // An undefined stored value means the whole record must equal the original.
    if (!stored.isUndefined())
        expected.insert(field, stored);
    QCOMPARE(after.toJson(false), expected);
    const QVariant readBack = model.getGoodsParam(after, field);
    QCOMPARE(readBack.metaType(), read.metaType());
    QCOMPARE(readBack, read);
    // The model's own row is a copy that no write reaches.
    QCOMPARE(model.getItemById(kBaked).toJson(false), before.toJson(false));
}

void TestModelGoods::getPeriodicElementPriceCl_latestAtOrBeforeMoment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<double>("price");
    // Every moment falls on a day of one fixed month.
    const auto at = [](int day, int hour, int minute) { return QDateTime(QDate(2024, 3, day), QTime(hour, minute)); };
    // The price in force is the last entry whose moment is at or before the one given; -1.0 when
    // there is none.
    QTest::newRow("before the first income price there is none") << kSampleMilk << at(1, 8, 59) << -1.0;
    // An entry counts from its exact moment, while a minute earlier there is none.
    QTest::newRow("the first price from its very moment") << kSampleMilk << at(1, 9, 0) << 1.85;
    QTest::newRow("the first price until the second") << kSampleMilk << at(5, 7, 59) << 1.85;
    QTest::newRow("the second price from its moment") << kSampleMilk << at(5, 8, 0) << 1.95;
    QTest::newRow("the second price between two entries") << kSampleMilk << at(7, 23, 0) << 1.95;
    QTest::newRow("the latest price after every entry") << kSampleMilk << at(20, 12, 0) << 2.05;
    // An invalid QDateTime means now, which lies after every entry.
    QTest::newRow("no moment means now") << kSampleMilk << QDateTime() << 2.05;
    QTest::newRow("a goods item with one entry, now") << kSampleKefir << QDateTime() << 1.6;
    // An entry without a value counts as no price.
    QTest::newRow("an entry without a value") << kSampleBread << QDateTime() << -1.0;
    QTest::newRow("a goods item without entries") << kMilk << QDateTime() << -1.0;
}

void TestModelGoods::getPeriodicElementPriceCl_latestAtOrBeforeMoment()
{
    QFETCH(QString, id);
    QFETCH(QDateTime, moment);
    QFETCH(double, price);
    ModelGoods model(&m_session->dao);
    // Only the Id leads the lookup; the name is there to make a goods item.
    const Vorel::Goods goods(QJsonObject {{"Id", id}, {"Name", "Товар"}});
    const Vorel::CheckLine line(goods, 2);

    QCOMPARE(model.getPeriodicElementPriceCl(line, moment), price);
    // The request's first condition names the goods Id and the second the Goods.IncPrice element.
    const QJsonArray conditions = m_session->server.lastRequest().value("Conditions").toArray();
    QCOMPARE(conditions.first().toObject().value("Value").toString(), id);
    QCOMPARE(conditions.at(1).toObject().value("Value").toString(), QStringLiteral("Goods.IncPrice"));
    // With no moment, getPeriodicElementPrice on the goods gives the same value.
    if (!moment.isValid())
        QCOMPARE(model.getPeriodicElementPrice(goods), price);
}

void TestModelGoods::loadData_thousandsOfGoodsStayExact()
{
    // Barcodes count down while names count up, so every short barcode is held inside the barcodes
    // of many earlier rows.
    constexpr int kCount = 6000;
    QTemporaryDir fixtures;
    QVERIFY(fixtures.isValid());
    QJsonArray goods;
    for (int i = 1; i <= kCount; ++i) {
        // Item i has Id big-i, a name padded to five digits so name order is i order, and barcode
        // 6001 - i: item 1 holds 6000, item 6000 holds 1.
        goods.append(QJsonObject {{"Id", QStringLiteral("big-%1").arg(i)}, {"Deleted", false},
            {"Name", QStringLiteral("Товар %1").arg(i, 5, 10, QLatin1Char('0'))},
            {"Barcode", QString::number(kCount + 1 - i)}, {"Price", i / 100.0}, {"VendorCode", QString()},
            {"Prices", QJsonArray()}});
    }
    QFile file(fixtures.filePath("Goods.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(goods).toJson(QJsonDocument::Compact));
    file.close();
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", fixtures.path()}), qPrintable(session.error));

    ModelGoods model(&session.dao);
    model.loadData();
    QCOMPARE(model.getLastError(), QString());
    QCOMPARE(model.rowCount(), kCount);
    // Each exact barcode wins over the earlier rows containing it: "12" is item 5989, while 5912,
    // item 89, comes long before.
    for (const QString &barcode : QStringList {"1", "12", "600", "5999", "6000"}) {
        const Vorel::Goods found = model.findGoodsByBarcode(barcode);
        QCOMPARE(found.barcode(), QString(barcode));
        // Barcode 600 belongs to item 6001 - 600 = 5401.
        QCOMPARE(found.id(), QStringLiteral("big-%1").arg(kCount + 1 - QString(barcode).toInt()));
    }
    // No exact "000" exists, so the first row containing it answers: row 0, barcode 6000.
    QCOMPARE(model.findGoodsByBarcode("000").barcode(), QStringLiteral("6000"));
    QVERIFY(isEmptyRecord(model, model.findGoodsByBarcode("6001")));
    for (int i : {1, 10, 100, 4321, kCount}) {
        const QString id = QStringLiteral("big-%1").arg(i);
        const Vorel::Goods found = model.getItemById(id);
        QCOMPARE(found.id(), id);
        QCOMPARE(found.barcode(), QString::number(kCount + 1 - i));
        // Names sort by i, so big-i is row i - 1.
        QCOMPARE(model.getIndexOf(id), i - 1);
    }
    QVERIFY(isEmptyRecord(model, model.getItemById("big-0")));
    // The name search ignores letter case: "товар 04321" gives row 4320, item 4321.
    QCOMPARE(model.findNext("товар 04321", 0), 4320);
}

void TestModelGoods::loadImportFile_idOfADeletedGoodsItemIsRefused()
{
    // The tab loads without deleted goods: an entry with a deleted item's Id would be saved as new,
    // bringing the item back with the file's fields. The server is asked once for every unknown Id.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("goods.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"([{"Id": "g-new", "Barcode": "777", "Name": "Новый сок", "Price": 4},
                   {"Id": "g-gone", "Barcode": "12399", "Name": "Сок вернулся", "Price": 9},
                   {"Barcode": "4810000000017", "Name": "Milk 1 l", "Price": 2.6},
                   {"Id": "g-other", "Barcode": "778", "Name": "Ещё сок", "Price": 5}])");
    file.close();
    ModelGoods model(&m_session->dao);
    model.loadData();
    m_session->server.clearRecords();

    const QString messages = model.loadImportFile(QUrl::fromLocalFile(file.fileName()).toString());
    QCOMPARE(messages,
        QStringLiteral("Строка 2: товар [Удалённый сок] с идентификатором [g-gone] удалён; импорт не восстанавливает "
                       "удалённые товары\r\nПрочитано 4 строк, из них готово к загрузке 3 строк"));
    QCOMPARE(model.getCountReadyToImport(), 3);
    QCOMPARE(model.getCountImportReaded(), 4);
    // One find covers every unknown Id of the file; the milk line has no Id to look up.
    QCOMPARE(actionCount(m_session->server, "find"), 1);
    QCOMPARE(actionCount(m_session->server, "save"), 0);
}

namespace {

/** A goods file of one entry per code, in order: its code, the name "Строка <n>" and the price 2. */
bool writeCodesFile(const QString &path, const QStringList &codes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A .csv name gets one code;name;price line per code, anything else a JSON array of entries.
    if (path.endsWith(QLatin1String(".csv"))) {
        for (int line = 0; line < codes.size(); ++line)
            file.write(QStringLiteral("%1;Строка %2;2\n").arg(codes.at(line)).arg(line + 1).toUtf8());
        return true;
    }
    QJsonArray entries;
    for (int line = 0; line < codes.size(); ++line)
        entries.append(QJsonObject {
            {"Barcode", codes.at(line)}, {"Name", QStringLiteral("Строка %1").arg(line + 1)}, {"Price", 2}});
    return file.write(QJsonDocument(entries).toJson()) > 0;
}

/** A stored goods item "Товар <n>" of that code. */
QJsonObject storedCode(int n, const QString &barcode)
{
    // Item n has Id z-n, so line n of a file belongs with z-n in the checks.
    return QJsonObject {{"Id", QStringLiteral("z-%1").arg(n)}, {"Deleted", false},
        {"Name", QStringLiteral("Товар %1").arg(n)}, {"Barcode", barcode}, {"Price", 1}, {"Prices", QJsonArray()}};
}

} // namespace

void TestModelGoods::doImport_oneProductOneItemHoweverLeadingZerosAreWritten_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("text") << "goods.csv";
    QTest::newRow("JSON") << "goods.json";
}

void TestModelGoods::doImport_oneProductOneItemHoweverLeadingZerosAreWritten()
{
    // Each code stored in one form and brought by the file in another: every GTIN length with its leading zeros
    // dropped one by one, as a spreadsheet drops them, check digits right and wrong, shop codes with zeros and
    // without. One product is one goods item; codes that differ only by zeros stay two items; each is told.
    QFETCH(QString, fileName);
    // Each pair gives a code as stored, as the file writes it, and its digits.
    const QList<CodeForms::Pair> pairs = CodeForms::pairs();
    QTemporaryDir fixtures;
    QVERIFY(fixtures.isValid());
    QJsonArray stored;
    QStringList written;
    // Item index + 1 stores pair.stored and line index + 1 writes pair.written.
    for (int index = 0; index < pairs.size(); ++index) {
        stored.append(storedCode(index + 1, pairs.at(index).stored));
        written.append(pairs.at(index).written);
    }
    QVERIFY(writeFixture(fixtures.path(), "Goods", stored));
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", fixtures.path()}), qPrintable(session.error));
    const QString path = fixtures.filePath(fileName);
    QVERIFY(writeCodesFile(path, written));

    ModelGoods model(&session.dao);
    // The whole catalog must be read before the file, so each line meets its stored item.
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(QUrl::fromLocalFile(path).toString()), QString());
    QCOMPARE(model.getCountReadyToImport(), int(pairs.size()));
    // Every line differs from its stored code only by leading zeros: the question says so before saving.
    const QString question = model.getImportQuestion();
    // The question counts lines that differ from their stored code only by leading zeros, here
    // every one.
    QVERIFY2(question.contains(QStringLiteral("только ведущими нулями: %1,").arg(pairs.size())), qPrintable(question));
    session.server.clearRecords();
    const QString report = model.doImport();
    QCOMPARE(model.getLastError(), QString());
    // No request a line more than the saving of a goods list takes.
    QVERIFY(actionCount(session.server, "find") + actionCount(session.server, "save") <= 2 * pairs.size());

    // Stored records are grouped by their digits without leading zeros, so both items of a pair
    // kept apart fall together.
    QHash<QString, QList<QJsonObject>> byDigits;
    for (const QJsonObject &record : session.server.storedRecords("Goods"))
        byDigits[CodeForms::withoutZeros(record.value("Barcode").toString())].append(record);
    int silent = 0;
    int wrong = 0;
    for (int index = 0; index < pairs.size(); ++index) {
        const CodeForms::Pair &pair = pairs.at(index);
        const QString line = QString::number(index + 1);
        const QString name = QStringLiteral("Строка ") + line;
        const QList<QJsonObject> items = byDigits.value(pair.digits);
        const bool one = CodeForms::oneProduct(pair.stored, pair.written);
        QStringList names;
        for (const QJsonObject &item : items)
            names.append(item.value("Name").toString());
        names.sort();
        // One product: the stored item takes the line. Two codes: the stored item stays, the line adds its own.
        const QStringList expected = one ? QStringList {name} : QStringList {name, QStringLiteral("Товар ") + line};
        // For one product the single item must also keep its Id z-n, updated rather than replaced.
        if (names != expected || (one && items.first().value("Id").toString() != QStringLiteral("z-") + line)) {
            // Only the first ten mismatches are printed; the counts below still cover every line.
            if (++wrong <= 10)
                qInfo("line %s: stored %s, written %s: %s", qPrintable(line), qPrintable(pair.stored),
                    qPrintable(pair.written), qPrintable(names.join(QStringLiteral(", "))));
        }
        // The report names the line, as met (one GTIN) or kept apart (another code).
        const QString told = QStringLiteral("Строка %1: штрихкод [%2] — %3").arg(line, pair.written);
        const bool tells
            = report.contains(told.arg(one ? QStringLiteral("товар [Товар %1]").arg(line)
                                           : QStringLiteral("новый товар, не товар [Товар %1]").arg(line)));
        if (!tells && ++silent <= 10)
            qInfo("line %s: stored %s, written %s: not told as %s", qPrintable(line), qPrintable(pair.stored),
                qPrintable(pair.written), one ? "met" : "apart");
    }
    QCOMPARE(wrong, 0);
    QCOMPARE(silent, 0);
}

void TestModelGoods::loadImportFile_codeOfSeveralGoodsItemsIsRefusedByLine_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("text") << "goods.csv";
    QTest::newRow("JSON") << "goods.json";
}

void TestModelGoods::loadImportFile_codeOfSeveralGoodsItemsIsRefusedByLine()
{
    // Two goods items hold one GTIN in two forms (a list with dropped zeros doubled it once). A line in any form of
    // its digits: one written as a GTIN in full as one of them is that one; one that may be either is refused by
    // its line, naming both; one whose leading zeros make it a shop's code is another code.
    QFETCH(QString, fileName);
    QTemporaryDir fixtures;
    QVERIFY(fixtures.isValid());
    QJsonArray stored;
    QStringList written;
    QList<QStringList> holders;
    int serial = 0;
    for (const int length : {3, 5, 7, 9, 11}) {
        for (const int storedPair : {0, 1}) {
            for (int form = 0;; ++form) {
                // Each call takes a fresh serial, so no two lines share digits.
                const QString digits = CodeForms::codeDigits(length, true, serial++);
                const QStringList forms = CodeForms::formsOf(digits);
                if (form >= forms.size())
                    break;
                // As a sheet wrote it beside it in 13 digits, or two lengths in full.
                const QStringList two = storedPair == 0
                    ? QStringList {digits, forms.at(forms.size() - 2)}
                    : QStringList {forms.at(forms.size() - 3), forms.at(forms.size() - 1)};
                // Two items are stored per line, holding the two forms of two, and holders keeps
                // them for the checks.
                stored.append(storedCode(int(stored.size()) + 1, two.at(0)));
                stored.append(storedCode(int(stored.size()) + 1, two.at(1)));
                holders.append(two);
                written.append(forms.at(form));
            }
        }
    }
    QVERIFY(writeFixture(fixtures.path(), "Goods", stored));
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", fixtures.path()}), qPrintable(session.error));
    const QString path = fixtures.filePath(fileName);
    QVERIFY(writeCodesFile(path, written));
    ModelGoods model(&session.dao);
    QVERIFY(model.reloadForImport());
    const QString messages = model.loadImportFile(QUrl::fromLocalFile(path).toString());
    int refused = 0;
    for (int index = 0; index < written.size(); ++index) {
        const QString &code = written.at(index);
        // A line equal in full to one holder's GTIN is that item and is not refused.
        const bool gtinInFull = CodeForms::gtinLength(int(code.size())) && holders.at(index).contains(code);
        // Any other line written as a GTIN could be either item and is refused.
        const bool refuse = CodeForms::writesGtin(code) && !gtinInFull;
        const QString line = QStringLiteral("Строка %1: ").arg(index + 1);
        QVERIFY2(messages.contains(line) == refuse,
            qPrintable(QStringLiteral("%1 (stored %2): %3").arg(code, holders.at(index).join(' '), messages)));
        if (refuse) {
            ++refused;
            // A refusal names the written code and the codes of both holders.
            QVERIFY2(messages.contains(line + QStringLiteral("штрихкод [%1] ").arg(code))
                    && messages.contains(QStringLiteral("со штрихкодом [%1]").arg(holders.at(index).at(0)))
                    && messages.contains(QStringLiteral("со штрихкодом [%1]").arg(holders.at(index).at(1))),
                qPrintable(messages));
        }
    }
    QVERIFY(refused > 0);
    // A file with refused lines is not offered.
    model.doImport();
    // The file was refused, so the catalog keeps its stored count.
    QCOMPARE(session.server.storedRecords("Goods").size(), stored.size());
}

void TestModelGoods::doImport_namesKeepTheirOwnQuotesAndCodesAreReadAlike()
{
    // A server of its own: the goods added here must not reach the other tests.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each import uses a fresh model that reads the catalog anew, so codes saved by an earlier
    // import are known.
    const auto import = [&](const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("not written");
        file.write(content);
        file.close();
        ModelGoods model(&session.dao);
        if (!model.reloadForImport())
            return model.getLastError();
        const QString messages = model.loadImportFile(QUrl::fromLocalFile(file.fileName()).toString());
        model.doImport();
        // The loading messages followed by any error, empty when everything went through.
        return messages + model.getLastError();
    };
    const auto storedName = [&](const QString &barcode) {
        // Looks the name up on the server by barcode; anything but one hit comes back as a count,
        // so a duplicate shows in the comparison.
        const DaoResult<QList<Vorel::Goods>> found = session.dao.getGoodsByBarcodes({barcode});
        return found.value.size() == 1 ? found.value.first().name()
                                       : QStringLiteral("%1 found").arg(found.value.size());
    };

    // The names as the file writes them, but for the quotes a spreadsheet puts around a field.
    QCOMPARE(import("quotes.csv",
                 "4810000000801;\"Zorka\" паста 450 г;3.5\n"
                 "4810000000802;Конфеты \"Мишка\";4.2\n"
                 "4810000000803;\"Конфеты \"\"Мишка\"\"\";4.3\n"),
        QString());
    // Only a fully quoted field loses its outer quotes, with doubled quotes read as one; quotes
    // inside an unquoted field stay.
    QCOMPARE(storedName("4810000000801"), QStringLiteral("\"Zorka\" паста 450 г"));
    QCOMPARE(storedName("4810000000802"), QStringLiteral("Конфеты \"Мишка\""));
    QCOMPARE(storedName("4810000000803"), QStringLiteral("Конфеты \"Мишка\""));
    // Counted before the refused files, since both must leave it unchanged.
    const int before = session.server.storedRecords("Goods").size();

    // The codes a text line cannot take are refused by their line, and by their entry in JSON alike, as is a
    // barcode that is no text or number; a file with a refusal saves nothing.
    const QString noCode
        = QStringLiteral("Строка %1: неверный штрихкод [%2]: отрицательное или дробное число не бывает штрихкодом\r\n");
    QCOMPARE(import("codes.csv", "-4810000000804;Сок;1\n4810000000805.0;Сок;1\n4810000000814;Чай;1\n"),
        noCode.arg("1", "-4810000000804") + noCode.arg("2", "4810000000805.0")
            + QStringLiteral("Прочитано 3 строк, из них готово к загрузке 1 строк"));
    const QString noValue
        = QStringLiteral("Строка %1: неверный штрихкод [%2]: штрихкод записывается текстом или числом\r\n");
    // Arrays, objects and booleans are refused as barcodes and shown as compact JSON.
    QCOMPARE(import("codes.json",
                 R"([{"Barcode": ["4810000000811"], "Name": "Сок в массиве"},
                     {"Barcode": {"code": "4810000000812"}, "Name": "Сок в объекте"},
                     {"Barcode": true, "Name": "Сок с флагом"},
                     {"Barcode": "-4810000000804", "Name": "Сок"},
                     {"Barcode": "4810000000805.0", "Name": "Сок"},
                     {"Barcode": "4810000000814", "Name": "Чай"}])"),
        noValue.arg("1", "[\"4810000000811\"]") + noValue.arg("2", "{\"code\":\"4810000000812\"}")
            + noValue.arg("3", "true") + noCode.arg("4", "-4810000000804") + noCode.arg("5", "4810000000805.0"));
    // Neither refused file saved anything.
    QCOMPARE(session.server.storedRecords("Goods").size(), before);
}

void TestModelGoods::reloadForImport_goodsNotReadMeansNothingReady()
{
    // Compared with an empty catalog, the line would make a second milk without country or prices.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("price.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("4810000000017;Молоко новая цена;7.77\n");
    file.close();
    const QString url = QUrl::fromLocalFile(file.fileName()).toString();
    ModelGoods model(&m_session->dao);
    // The load holds only rows matching the name filter, which leaves out the milk.
    model.setFilterName(QStringLiteral("Сок"));
    model.loadData();
    QCOMPARE(model.loadImportFile(url), QString());
    QCOMPARE(model.getCountReadyToImport(), 1);

    // The goods "find" is dropped, and dropped again when it is sent once more.
    QVERIFY2(m_session->server.addFault({{"fault", "drop"}, {"action", "find"}, {"type", "Goods"}, {"times", 2}}),
        qPrintable(m_session->server.errorString()));
    // The drops cover the find and its one resend, so the reread fails.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:Сервер закрыл соединение"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("import not read, goods not loaded: "));
    QSignalSpy errors(&model, &ModelGoods::sgnShowError);
    // The failed reread returns false, shows one error and leaves nothing ready or read, so no
    // line can be saved against the filtered rows.
    QVERIFY(!model.reloadForImport());
    QCOMPARE(errors.count(), 1);
    QVERIFY(!model.getLastError().isEmpty());
    QCOMPARE(model.getCountReadyToImport(), 0);
    QCOMPARE(model.getCountImportReaded(), 0);
    QCOMPARE(actionCount(m_session->server, "save"), 0);

    // Read again, the catalog knows the milk: the line updates it.
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());
    QCOMPARE(model.getCountReadyToImport(), 1);
    model.doImport();
    QCOMPARE(model.getLastError(), QString());
    const QJsonObject milk = storedRecord(m_session->server, "Goods", kMilk);
    QCOMPARE(milk.value("Name").toString(), QStringLiteral("Молоко новая цена"));
    QCOMPARE(milk.value("Price").toDouble(), 7.77);
}

void TestModelGoods::doImport_keepsWhatWasSavedSinceTheFileWasRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("prices.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"([{"Barcode": "4810000000017", "Price": 2.79}])");
    file.close();
    const QString url = QUrl::fromLocalFile(file.fileName()).toString();
    ModelGoods model(&m_session->dao);
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());

    // While the question waits, the watched folder (or another workplace) saves the milk anew.
    QJsonObject milk = storedRecord(m_session->server, "Goods", kMilk);
    milk.insert("Name", QStringLiteral("Молоко 3,2% 1 л ФЕРМА"));
    milk.insert("Country", QStringLiteral("Россия"));
    milk.insert("VendorCode", QStringLiteral("A-100"));
    milk.remove("_id");
    // Saved straight through the dao after the file was read.
    QCOMPARE(m_session->dao.save("Goods", "Goods", milk).failed, 0);

    model.doImport();
    QCOMPARE(model.getLastError(), QString());
    milk = storedRecord(m_session->server, "Goods", kMilk);
    // The import writes only the file's field, the price; the name, country and vendor code saved
    // since stay.
    QCOMPARE(milk.value("Price").toDouble(), 2.79);
    QCOMPARE(milk.value("Name").toString(), QStringLiteral("Молоко 3,2% 1 л ФЕРМА"));
    QCOMPARE(milk.value("Country").toString(), QStringLiteral("Россия"));
    QCOMPARE(milk.value("VendorCode").toString(), QStringLiteral("A-100"));

    // A new barcode of the file that another goods item took meanwhile: nothing is saved.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        R"([{"Barcode": "4810000000017", "Price": 2.89}, {"Id": "g-ryazhenka", "Barcode": "4810000000990", "Name": "Ряженка"}])");
    file.close();
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());
    QJsonObject juice = storedRecord(m_session->server, "Goods", kJuice);
    juice.insert("Barcode", QStringLiteral("4810000000990"));
    juice.remove("_id");
    // The juice takes the new entry's barcode after the file was read.
    QCOMPARE(m_session->dao.save("Goods", "Goods", juice).failed, 0);
    m_session->server.clearRecords();
    QSignalSpy errors(&model, &ModelGoods::sgnShowError);
    // The import stops before any save, so the log says 0 items.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("doImport - stopped after 0 items: товары изменились"));
    model.doImport();
    // The refused lines wait for the report window, not the error box.
    QCOMPARE(errors.count(), 0);
    QVERIFY2(
        model.getLastError().startsWith(QStringLiteral("Импорт не выполнен: товары изменились после чтения файла\r\n"
                                                       "Строка 2: штрихкод [4810000000990] уже есть у товара")),
        qPrintable(model.getLastError()));
    // takeImportRefusal hands over the refusal once, the same text as getLastError.
    QCOMPARE(model.takeImportRefusal(), model.getLastError());
    QCOMPARE(model.takeImportRefusal(), QString());
    QCOMPARE(actionCount(m_session->server, "save"), 0);
}

void TestModelGoods::doImport_valueSavedSinceTheFileWasReadIsKeptAndToldByLine()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    QTemporaryDir dir;
    const QString url = writeImportFile(dir, "prices.json",
        R"([{"Barcode": "4810000000017", "Price": 2.79, "Country": "Литва"}, {"Barcode": "4810000000024", "Price": 1300}])");
    QVERIFY(!url.isEmpty());
    ModelGoods model(&session.dao);
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());

    // While the question waits, the operator saves the milk's price, and the country of the baked milk, which the
    // file does not give.
    ServerSession other;
    QVERIFY2(other.attachTo(session.server), qPrintable(other.error));
    QJsonObject milk = storedRecord(session.server, "Goods", kMilk);
    milk.insert("Price", 3.33);
    QVERIFY(saveElsewhere(other.dao, milk));
    QJsonObject baked = storedRecord(session.server, "Goods", kBaked);
    baked.insert("Country", QStringLiteral("Россия"));
    QVERIFY(saveElsewhere(other.dao, baked));

    // doImport returns the report of values it kept: the milk keeps 3.33 while the file's country
    // is written.
    const QString kept = model.doImport();
    QCOMPARE(model.getLastError(), QString());
    milk = storedRecord(session.server, "Goods", kMilk);
    QCOMPARE(milk.value("Price").toDouble(), 3.33);
    QCOMPARE(milk.value("Country").toString(), QStringLiteral("Литва"));
    baked = storedRecord(session.server, "Goods", kBaked);
    QCOMPARE(baked.value("Price").toDouble(), 1300.0);
    // Baked gets the file's price, and the country saved elsewhere, which the file lacks, stays.
    QCOMPARE(baked.value("Country").toString(), QStringLiteral("Россия"));
    QCOMPARE(kept,
        QStringLiteral("Строка 1: у товара [Milk 1 l] поле «Цена» изменено после чтения файла, оставлено [3.33], "
                       "значение файла [2.79] не записано\r\n"));
}

void TestModelGoods::doImport_goodsChangedDuringTheSaveKeepTheirChange_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<int>("savesBefore");
    QTest::addColumn<int>("changed");
    // A price list for a catalog of its own.
    QTest::newRow("an item of a later batch") << 250 << QStringList() << 10 << 200;
    // Within a second of the batch's reading, long before it is five seconds old.
    QTest::newRow("an item of the same batch") << 50 << QStringList() << 5 << 30;
    // Each action takes the server 120 ms: the 50 saves of one batch would take six seconds, and the goods
    // are read again once their reading is five seconds old.
    QTest::newRow("the last item of a batch on a slow server") << 50 << QStringList {"--delay", "120"} << 5 << 50;
}

void TestModelGoods::doImport_goodsChangedDuringTheSaveKeepTheirChange()
{
    QFETCH(int, count);
    QFETCH(QStringList, switches);
    QFETCH(int, savesBefore);
    QFETCH(int, changed);
    QTemporaryDir fixtures;
    ServerSession session;
    QVERIFY2(startWithNumberedGoods(session, fixtures, count, switches), qPrintable(session.error));
    QTemporaryDir dir;
    const QString url = writeImportFile(dir, "prices.json", numberedPrices(count));
    QVERIFY(!url.isEmpty());
    ModelGoods model(&session.dao);
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());
    QCOMPARE(model.getCountReadyToImport(), count);

    // Between two saves, another workplace renames an item further down the list and changes its country.
    ServerSession other;
    QVERIFY2(other.attachTo(session.server), qPrintable(other.error));
    // Uses the three-digit form of numberedGoods: changed 200 names n-200.
    const QString id = QStringLiteral("n-%1").arg(changed, 3, 10, QLatin1Char('0'));
    const QString name = QStringLiteral("Товар %1 ФЕРМА").arg(changed, 3, 10, QLatin1Char('0'));
    bool elsewhere = false;
    betweenSaves(model, savesBefore, count, [&] {
        QJsonObject item = storedRecord(session.server, "Goods", id);
        item.insert("Name", name);
        item.insert("Country", QStringLiteral("Россия"));
        elsewhere = saveElsewhere(other.dao, item);
    });
    // Cleared so the counts cover only the import and the one save elsewhere.
    session.server.clearRecords();
    model.doImport();
    QVERIFY(elsewhere);
    QCOMPARE(model.getLastError(), QString());
    // Every item saved once, plus the other workplace's save.
    QCOMPARE(actionCount(session.server, "save"), count + 1);
    const QJsonObject item = storedRecord(session.server, "Goods", id);
    // The changed item gets its file price, 10 + 200 = 210, yet keeps the name and country saved
    // mid-import.
    QCOMPARE(item.value("Price").toDouble(), 10.0 + changed);
    QCOMPARE(item.value("Name").toString(), name);
    QCOMPARE(item.value("Country").toString(), QStringLiteral("Россия"));
    // n-001 has its price 11 and its vendor code untouched.
    QCOMPARE(storedRecord(session.server, "Goods", "n-001").value("Price").toDouble(), 11.0);
    QCOMPARE(storedRecord(session.server, "Goods", "n-001").value("VendorCode").toString(), QStringLiteral("V-001"));

    // The whole catalog was read once, before the question: every reading since names its goods.
    const QList<QJsonObject> finds = findRequests(session.server);
    QVERIFY(!finds.isEmpty());
    for (const QJsonObject &request : finds) {
        // Every find during the import carries an Id or Barcode condition.
        QVERIFY2(!conditionOn(request, "Id").isEmpty() || !conditionOn(request, "Barcode").isEmpty(),
            QJsonDocument(request).toJson(QJsonDocument::Compact).constData());
    }
}

void TestModelGoods::doImport_goodsChangedSinceTheFileWasReadRefuseTheirEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // What is saved elsewhere while the question waits: the fields of the goods item of that Id.
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QString>("refusal");

    // The watched folder adds a goods item of the code a new entry gives, however the entry writes it.
    const QJsonObject newcomer {
        {"Id", "g-folder"}, {"Barcode", "4810000000990"}, {"Name", QStringLiteral("Ряженка из папки")}, {"Price", 1.5}};
    const QString taken
        = QStringLiteral("Строка 1: штрихкод [%1] после чтения файла получил товар [Ряженка из папки] с "
                         "идентификатором [g-folder]\r\n");
    // The refusal quotes the code as the entry wrote it, so GTIN-14 and signed forms show
    // unchanged.
    QTest::newRow("a new text line") << "new.csv" << QByteArray("4810000000990;Ряженка 4% 0,5 л;1.79\n") << newcomer
                                     << taken.arg("4810000000990");
    QTest::newRow("a new JSON entry without Id")
        << "new.json" << QByteArray(R"([{"Barcode": "4810000000990", "Name": "Ряженка 4% 0,5 л", "Price": 1.79}])")
        << newcomer << taken.arg("4810000000990");
    QTest::newRow("a new GTIN-14 of the code")
        << "new.csv" << QByteArray("04810000000990;Ряженка 4% 0,5 л;1.79\n") << newcomer << taken.arg("04810000000990");
    QTest::newRow("a new code with a sign")
        << "new.json" << QByteArray(R"([{"Barcode": "+4810000000990", "Name": "Ряженка 4% 0,5 л", "Price": 1.79}])")
        << newcomer << taken.arg("+4810000000990");

    // The known goods item an entry updates is deleted, or gives its code up.
    QTest::newRow("a price by barcode for an item deleted since")
        << "prices.json" << QByteArray(R"([{"Barcode": "4810000000017", "Price": 2.79}])")
        << QJsonObject {{"Id", kMilk}, {"Deleted", true}}
        << "Строка 1: товар [Milk 1 l] с идентификатором [g-milk] удалён после чтения файла\r\n";
    QTest::newRow("a line for an item given another barcode since")
        << "price.csv" << QByteArray("4810000000017;Молоко 3,2% 1 л;2.79\n")
        << QJsonObject {{"Id", kMilk}, {"Barcode", "4810000000018"}}
        << "Строка 1: у товара [Milk 1 l] с идентификатором [g-milk] после чтения файла сменился штрихкод\r\n";
    // Taken for a new goods item, the entry would lack a name: the change is what the operator can act on.
    QTest::newRow("a price by barcode for an item given another barcode since")
        << "prices.json" << QByteArray(R"([{"Barcode": "4810000000017", "Price": 2.79}])")
        << QJsonObject {{"Id", kMilk}, {"Barcode", "4810000000018"}}
        << "Строка 1: у товара [Milk 1 l] с идентификатором [g-milk] после чтения файла сменился штрихкод\r\n";
}

void TestModelGoods::doImport_goodsChangedSinceTheFileWasReadRefuseTheirEntries()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QJsonObject, change);
    QFETCH(QString, refusal);
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    QTemporaryDir dir;
    const QString url = writeImportFile(dir, name, content);
    QVERIFY(!url.isEmpty());
    ModelGoods model(&session.dao);
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());

    const QString id = change.value("Id").toString();
    // The stored record passes through Vorel::Goods before the change's keys are laid over it.
    QJsonObject changed = Vorel::Goods(storedRecord(session.server, "Goods", id)).toJson(false);
    for (auto it = change.constBegin(); it != change.constEnd(); ++it)
        changed.insert(it.key(), it.value());
    // Saved through the dao, not the model, so the model's reading is now out of date.
    QVERIFY(saveElsewhere(session.dao, changed));
    session.server.clearRecords();
    QSignalSpy errors(&model, &ModelGoods::sgnShowError);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("doImport - stopped after 0 items: товары изменились"));
    model.doImport();
    // The refusal waits for the report and never reaches the error signal.
    QCOMPARE(errors.count(), 0);
    QCOMPARE(
        model.getLastError(), QStringLiteral("Импорт не выполнен: товары изменились после чтения файла\r\n") + refusal);
    QCOMPARE(model.takeImportRefusal(), model.getLastError());
    QCOMPARE(actionCount(session.server, "save"), 0);
    const QJsonObject stored = storedRecord(session.server, "Goods", id);
    for (auto it = change.constBegin(); it != change.constEnd(); ++it)
        QCOMPARE(stored.value(it.key()), it.value());
    // A refused import leaves nothing ready.
    QCOMPARE(model.getCountReadyToImport(), 0);
}

void TestModelGoods::doImport_batchRefusedStopsTheImportAndSaysHowFarItGot()
{
    // 150 new goods, more than a batch: once some are saved, another workplace takes the barcode of line 120.
    // Where the import stops depends on when a batch is read again (a reading ages sooner on a busy machine): it is
    // before line 120 in any case, and the import says how far it got.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    const auto barcodeOf = [](int line) { return QStringLiteral("48100007%1").arg(line, 5, 10, QLatin1Char('0')); };
    QByteArray list;
    for (int line = 1; line <= 150; ++line)
        list += QStringLiteral("%1;Йогурт №%2;1.5\n").arg(barcodeOf(line)).arg(line).toUtf8();
    QTemporaryDir dir;
    const QString url = writeImportFile(dir, "yoghurts.csv", list);
    QVERIFY(!url.isEmpty());
    ModelGoods model(&session.dao);
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());

    ServerSession other;
    QVERIFY2(other.attachTo(session.server), qPrintable(other.error));
    const QString taken = barcodeOf(120);
    QCOMPARE(taken, QStringLiteral("4810000700120"));
    bool takenElsewhere = false;
    int savedBeforeTaking = -1;
    betweenSaves(model, 10, 150, [&] {
        savedBeforeTaking = actionCount(session.server, "save");
        takenElsewhere = saveElsewhere(other.dao,
            Vorel::Goods(QJsonObject {{"Id", "g-other"}, {"Barcode", taken}, {"Name", "Йогурт чужой"}}).toJson(false));
    });
    session.server.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("doImport - stopped after \\d+ items: товары изменились"));
    model.doImport();
    QVERIFY(takenElsewhere);
    QVERIFY2(savedBeforeTaking >= 10, qPrintable(QString::number(savedBeforeTaking)));

    // The import's saves: the lines from the first on, in file order, each once, and line 120 not among them.
    QList<QJsonObject> saves = savedRecords(session.server);
    // The other workplace's save is removed, so only the import's remain.
    saves.removeIf([](const QJsonObject &record) { return record.value("Id") == QLatin1String("g-other"); });
    const int saved = int(saves.size());
    // At least the saves done before the taking, and fewer than 120.
    QVERIFY2(saved >= savedBeforeTaking && saved < 120, qPrintable(QString::number(saved)));
    for (int index = 0; index < saved; ++index) {
        QCOMPARE(saves.at(index).value("Barcode").toString(), barcodeOf(index + 1));
        QCOMPARE(saves.at(index).value("Name").toString(), QStringLiteral("Йогурт №%1").arg(index + 1));
    }
    // Plus one, the other workplace's save.
    QCOMPARE(actionCount(session.server, "save"), saved + 1);

    // It says how many it saved, and why it stopped.
    QCOMPARE(model.getLastError(),
        QStringLiteral("Импорт прерван, сохранено %1 из 150 позиций: товары изменились после чтения файла\r\n"
                       "Строка 120: штрихкод [4810000700120] после чтения файла получил товар [Йогурт чужой] с "
                       "идентификатором [g-other]\r\n")
            .arg(saved));
    QCOMPARE(model.takeImportRefusal(), model.getLastError());

    // The server holds what it says: the lines saved, the other workplace's item of line 120's code, nothing else.
    QStringList stored;
    // Only barcodes starting 48100007 are yoghurt lines, keeping the fixture goods out of the
    // comparison.
    for (const QJsonObject &record : session.server.storedRecords("Goods")) {
        const QString barcode = record.value("Barcode").toString();
        if (barcode.startsWith(QLatin1String("48100007")))
            stored << barcode + ' ' + record.value("Name").toString();
    }
    stored.sort();
    QStringList expected {taken + QStringLiteral(" Йогурт чужой")};
    for (int line = 1; line <= saved; ++line)
        expected << barcodeOf(line) + QStringLiteral(" Йогурт №%1").arg(line);
    expected.sort();
    QCOMPARE(stored, expected);
    QCOMPARE(storedRecord(session.server, "Goods", "g-other").value("Name").toString(), QStringLiteral("Йогурт чужой"));
}

void TestModelGoods::doImport_goodsNotReadAgainSaysWhatFailed()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    QTemporaryDir dir;
    const QString url = writeImportFile(dir, "price.csv", "4810000000017;Молоко новая цена;7.77\n");
    QVERIFY(!url.isEmpty());
    ModelGoods model(&session.dao);
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());

    // The goods are read again before they are saved; the server drops that read, and again when it is resent.
    QVERIFY2(session.server.addFault({{"fault", "drop"}, {"action", "find"}, {"type", "Goods"}, {"times", 2}}),
        qPrintable(session.server.errorString()));
    session.server.clearRecords();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("doImport - stopped after 0 items: не удалось прочитать"));
    QSignalSpy errors(&model, &ModelGoods::sgnShowError);
    model.doImport();
    // Unlike a refusal, a failed read goes to the error signal.
    QCOMPARE(errors.count(), 1);
    QVERIFY2(model.getLastError().startsWith(
                 QStringLiteral("Импорт не выполнен: не удалось прочитать товары с сервера: Сервер закрыл соединение")),
        qPrintable(model.getLastError()));
    // The server's error is the box's; no line of the file is refused.
    QCOMPARE(model.takeImportRefusal(), QString());
    QCOMPARE(actionCount(session.server, "save"), 0);
    // The milk keeps its name, since nothing was saved.
    QCOMPARE(storedRecord(session.server, "Goods", kMilk).value("Name").toString(), QStringLiteral("Milk 1 l"));
}

void TestModelGoods::doImport_failedSaveLeavesNothingReady()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", goodsFixtures()}), qPrintable(session.error));
    QTemporaryDir dir;
    const QString url = writeImportFile(dir, "new.csv",
        "4810000000991;Снежок 2,5% 0,5 л;1.40\n4810000000992;Тан 0,5 л;1.10\n4810000000993;Айран 1 л;1.30\n");
    QVERIFY(!url.isEmpty());
    ModelGoods model(&session.dao);
    QVERIFY(model.reloadForImport());
    QCOMPARE(model.loadImportFile(url), QString());
    QCOMPARE(model.getCountReadyToImport(), 3);

    // The first save is dropped: the file is read again to import it, nothing waits unseen.
    QVERIFY(session.server.addFault({{"fault", "drop"}, {"action", "save"}}));
    // Cleared so arrivalCount sees only this import's requests.
    session.server.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("doImport error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Import error: Ошибка сохранения данных:\n"));
    QSignalSpy errors(&model, &ModelGoods::sgnShowError);
    model.doImport();
    QCOMPARE(errors.count(), 1);
    QVERIFY2(model.getLastError().startsWith(QStringLiteral("Ошибка сохранения данных:\nСервер закрыл соединение")),
        qPrintable(model.getLastError()));
    // After the failed save nothing stays ready.
    QCOMPARE(model.getCountReadyToImport(), 0);
    model.doImport();
    // One save request arrived in all, the dropped one; the second doImport had nothing ready to
    // send.
    QCOMPARE(session.server.arrivalCount("POST", "/tr", "save"), 1);
}

QTEST_GUILESS_MAIN(TestModelGoods)
#include "tst_modelgoods.moc"
