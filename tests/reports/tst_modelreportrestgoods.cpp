/*
 * Tests the rest-of-goods report model against a server session started on fixed fixtures, and the
 * free generateReport function on hand-built rows. The model tests cover how the date, storage
 * places, sales groups and options pick the lines, totals and caption, and how the ShowMemo option
 * adds a column on reload. They also cover cell colors and bold, out-of-range lookups, search,
 * Excel export, and keeping the old result when a load is refused. The generateReport tests join
 * cost rows with per-place quantity rows directly, checking rounding, filters and progress. One
 * session and storages model are built once in initTestCase; init clears the server's recorded
 * requests before each test.
 */
#include "ModelReportRestGoods.h"

#include "FileOpenRecorder.h"
#include "ModelRsStorages.h"
#include "ReportChecks.h"
#include "ServerSession.h"
#include "TableCells.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"
#include "vorelutils.h"

#include <QColor>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

/** Two storage places, six goods items and their cost and quantity entries around 05.01.2025: data/rests/README.md. */
QString restsFixtures()
{
    // VR_TEST_DATA_DIR is a string literal macro, so adjacent-literal concatenation builds the
    // fixtures path at compile time.
    return QStringLiteral(VR_TEST_DATA_DIR "/rests");
}

// Storage place ids as the filters take them; the captions show their names, which are looked up
// through ModelRsStorages.
const QString kHall = QStringLiteral("st-hall");
const QString kStoreTwo = QStringLiteral("st-two");
const QString kWater = QStringLiteral("Вода питьевая 0,5 л");
const QString kMilk = QStringLiteral("Молоко 3,2% 1 л");
const QString kCheese = QStringLiteral("Сыр Российский");
const QString kRye = QStringLiteral("Хлеб ржаной");

// Barcodes, which tell the goods items apart in the tables below.
const QString kWaterCode = QStringLiteral("4810000000307");
// Both rye barcodes share the name kRye, so only the barcode column tells their lines apart in
// figures().
const QString kMilkCode = QStringLiteral("4810000000017");
const QString kCheeseCode = QStringLiteral("2200001");
const QString kRye1Code = QStringLiteral("4810000000109");
const QString kRye2Code = QStringLiteral("4810000000116");

// Every expected figure in the data table is worked out for this day unless a row gives its own
// date.
const QDate kReportDay(2025, 1, 5);

// Colors compared with what the model returns for a cell, so they must match exactly, including
// the custom teal.
const QColor kBlack(QStringLiteral("black"));
const QColor kRed(QStringLiteral("red"));
const QColor kGray(QStringLiteral("gray"));
const QColor kTeal(0x06, 0x5d, 0x6f);

/** Every line as "barcode date quantity cost retail", sorted: lines of equal names come in either order. */
QStringList figures(const QAbstractItemModel &model)
{
    // Reads columns 2, 4, 5, 6 and 7 of each row, skipping the row number, name and column 3.
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QStringList cells = rowCells(model, row);
        lines << QStringList {cells.at(2), cells.at(4), cells.at(5), cells.at(6), cells.at(7)}.join(QLatin1Char(' '));
    }
    // Sorting makes the comparison independent of the order of lines with the same name, such as
    // the two rye barcodes.
    lines.sort();
    return lines;
}

QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

// Built as the server sends them, the goods id and storage id in the group key: the record reads
// them from there, also when it is copied.
Vorel::RepRestGoodsItemPlain costRow(const QString &goodsId, double quantity, double cost,
    const QString &salesGroup = QStringLiteral("1"), bool deleted = false)
{
    // Price 2.0 makes the retail value of each line twice its quantity, e.g. quantity 7 gives
    // 14.00. Name equals the id, so the sorted output follows the ids.
    return Vorel::RepRestGoodsItemPlain(
        QJsonObject {{"_id", QJsonObject {{"GoodsId", goodsId}}}, {"Position", "2025-01-01"}, {"Quantity", quantity},
            {"CostSum", cost}, {"Name", goodsId}, {"Price", 2.0}, {"SalesGroup", salesGroup}, {"Deleted", deleted}});
}

Vorel::RepRestGoodsItemPlain totalRow(const QString &goodsId, const QString &storageId, double quantity)
{
    // Carries only a quantity per goods item and place; cost, price, group and deleted flag come
    // from the matching cost row.
    return Vorel::RepRestGoodsItemPlain(
        QJsonObject {{"_id", QJsonObject {{"GoodsId", goodsId}, {"StorageId", storageId}}}, {"Position", "2025-01-01"},
            {"Quantity", quantity}});
}

/** The lines of a result as "goods quantity cost retail unit-cost". */
QStringList resultLines(const RepRestGoodsResult &result)
{
    QStringList lines;
    for (const RepRestGoodsRow &line : result.lines) {
        // Quantity has 3 decimals, money 2 and unit cost 4, matching the precision the expected
        // lines are written in.
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(line.goodsId, fixedToText(line.quantity, 3), fixedToText(line.costValue, 2),
                         fixedToText(line.retailValue, 2), fixedToText(line.unitCost, 4));
    }
    return lines;
}

} // namespace

class TestModelReportRestGoods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columns_withAndWithoutMemo();
    void loadData_datesPlacesGroups_data();
    void loadData_datesPlacesGroups();
    void cellLooks_negativeAndDeleted();
    void loadData_unsetDateIsToday();
    void loadData_invalidDateAsksForTheDate();
    void loadData_serverErrorKeepsTheLastResult();
    void resetFilters_keepsTheMemoOption();
    void outsideTheTable_answersNothing();
    void findNext_nameBarcodeVendorCode();
    void exportExcel_reportAsShown();
    void generateReport_joins_data();
    void generateReport_joins();
    void generateReport_progressEvery300CostRows();

private:
    /** Loads the report at day with the places and sales groups ticked on the page; options by their keys. */
    void load(ModelReportRestGoods &model, const QDate &day, const QStringList &places = {},
        const QStringList &groups = {}, const QStringList &options = {});

    // Serves as the home directory for the whole run; m_documents is the documents folder that
    // exportExcel writes into.
    QTemporaryDir m_home;
    QString m_documents;
    std::unique_ptr<ServerSession> m_session;
    // Needed by load() to turn storage ids into the names in the caption.
    std::unique_ptr<ModelRsStorages> m_storages;
};

void TestModelReportRestGoods::initTestCase()
{
    // The temporary directory must exist before it becomes the home, or every later path is
    // invalid.
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());
    m_session = std::make_unique<ServerSession>();
    // The error text is shown when the fixture server fails to start.
    QVERIFY2(m_session->start({"--fixtures", restsFixtures()}), qPrintable(m_session->error));
    m_storages = std::make_unique<ModelRsStorages>(&m_session->dao);
    m_storages->loadData();
    // The fixtures hold exactly two storage places, so any other count means the fixtures were not
    // read.
    QCOMPARE(m_storages->rowCount(), 2);
}

void TestModelReportRestGoods::init()
{
    // Any warning fails the current test unless it is expected with QTest::ignoreMessage, as in
    // the invalid-date test.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Clears the requests recorded so far so request counts and lastPipelineMatch only see the
    // current test.
    m_session->server.clearRecords();
}

void TestModelReportRestGoods::load(ModelReportRestGoods &model, const QDate &day, const QStringList &places,
    const QStringList &groups, const QStringList &options)
{
    // Qt::UniqueConnection keeps repeated load() calls on one model from connecting the lookup
    // twice.
    connect(&model, &ModelReportRestGoods::sgnGetRsStorageNameById, m_storages.get(),
        &ModelRsStorages::getRsStorageNameById, Qt::UniqueConnection);
    // All filters are set before loadData, which reads them once when it builds its request.
    model.setFilterDateFrom(day);
    model.setFilterRsStorageMap(ticked(places));
    model.setFilterSalesGroupMap(ticked(groups));
    model.setFilterOptionsMap(ticked(options));
    model.loadData();
}

void TestModelReportRestGoods::columns_withAndWithoutMemo()
{
    ModelReportRestGoods model(&m_session->dao);
    // The expected columns when ShowMemo is off; index 8 has no header.
    const QStringList eight {"Ном. 40 2", "Товар 450 1", "Штрихкод 120 132", "Артикул 100 132", "На дату 90 132",
        "Количество 100 2", "Себестоимость 100 2", "Розн.стоим 100 2"};
    QCOMPARE(columnLooks(model), eight);
    QCOMPARE(model.headerData(8, Qt::Horizontal), QVariant());

    // The option alone changes no column: a view learns of new columns only through a reset.
    model.setFilterOptionsMap(ticked({"ShowMemo"}));
    // Still eight columns: setting the option alone changes nothing until the next load.
    QCOMPARE(model.columnCount(), 8);
    // A single modelReset on the load tells a view to pick up the ninth column.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    load(model, kReportDay, {}, {}, {"ShowMemo"});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(columnLooks(model), eight + QStringList {"Примечание 200 1"});
    // The row index is kept for the reload below, which uses the same day and filters, so milk
    // keeps this row.
    const int milk = int(columnCells(model, 1).indexOf(kMilk));
    QCOMPARE(model.data(model.index(milk, 8)).toString(), QString("Фермерское охлаждённое"));
    QCOMPARE(model.getColorOfColumn(8, milk).value<QColor>(), kBlack);

    // Reloading without ShowMemo removes column 8 again, and its width, header and color answer
    // empty.
    load(model, kReportDay);
    QCOMPARE(columnLooks(model), eight);
    QCOMPARE(model.getColWidth(8), 0);
    QCOMPARE(model.headerData(8, Qt::Horizontal), QVariant());
    QCOMPARE(model.getColorOfColumn(8, milk), QVariant());
}

void TestModelReportRestGoods::loadData_datesPlacesGroups_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("costSum");
    QTest::addColumn<double>("retailSum");
    QTest::addColumn<QString>("caption");

    // Milk: 18 at the latest cost entry (03.01), cost 33.50, unit cost 1.8611; the hall holds 3
    // and the store 15 (its 4 of 07.01 is after the day). Rye B-1: unit cost 10.55 / 10 = 1.055,
    // 6 in the hall since 04.01. Rye B-2: entries on the day itself count. Water: -2 at 0.55.
    // Juice has quantities but no cost entry; cheese is deleted.
    const QString water = kWaterCode + " 04.01.2025 -2.000 -1.10 -1.78";
    // 18 × 1.8611 = 33.50 cost and 18 × 2.49 = 44.82 retail.
    const QString milk = kMilkCode + " 03.01.2025 18.000 33.50 44.82";
    const QString rye1 = kRye1Code + " 28.12.2024 6.000 6.33 8.10";
    const QString rye2 = kRye2Code + " 05.01.2025 3.000 3.15 4.26";
    // Totals of the four lines: cost −1.10 + 33.50 + 6.33 + 3.15 = 41.88, retail −1.78 + 44.82 +
    // 8.10 + 4.26 = 55.40.
    QTest::newRow("every place") << kReportDay << QStringList() << QStringList() << QStringList()
                                 << QStringList {kWater, kMilk, kRye, kRye} << sorted({water, milk, rye1, rye2})
                                 << 41.88 << 55.40 << "На дату: 05.01.2025";
    // The same lines as with no place ticked, but the caption lists the place names in the order
    // shown here.
    QTest::newRow("both places ticked") << kReportDay << QStringList {kStoreTwo, kHall} << QStringList()
                                        << QStringList() << QStringList {kWater, kMilk, kRye, kRye}
                                        << sorted({water, milk, rye1, rye2}) << 41.88 << 55.40
                                        << "На дату: 05.01.2025 по местам хранения:Склад №2, Торговый зал";
    // 0.835 kg at 18.00 (22.50 / 1.25) and at 24.90: 15.0300 and 20.7915.
    QTest::newRow("deleted goods") << kReportDay << QStringList() << QStringList() << QStringList {"ShowDeleted"}
                                   << QStringList {kWater, kMilk, kCheese, kRye, kRye}
                                   << sorted({water, milk, kCheeseCode + " 02.01.2025 0.835 15.03 20.79", rye1, rye2})
                                   << 56.91 << 76.19 << "На дату: 05.01.2025";
    // 15 × 1.8611 = 27.9165 and 15 × 2.49 = 37.35; only milk and rye B-2 lie in the store.
    QTest::newRow("store only") << kReportDay << QStringList {kStoreTwo} << QStringList() << QStringList()
                                << QStringList {kMilk, kRye}
                                << sorted({kMilkCode + " 03.01.2025 15.000 27.92 37.35", rye2}) << 31.07 << 41.61
                                << "На дату: 05.01.2025 по местам хранения:Склад №2";
    // 3 × 1.8611 = 5.5833.
    QTest::newRow("hall only") << kReportDay << QStringList {kHall} << QStringList() << QStringList()
                               << QStringList {kWater, kMilk, kRye}
                               << sorted({water, kMilkCode + " 03.01.2025 3.000 5.58 7.47", rye1}) << 10.81 << 13.79
                               << "На дату: 05.01.2025 по местам хранения:Торговый зал";
    // Water has no sales group: any group filter drops it.
    QTest::newRow("group 1") << kReportDay << QStringList() << QStringList {"1"} << QStringList()
                             << QStringList {kMilk, kRye} << sorted({milk, rye1}) << 39.83 << 52.92
                             << "На дату: 05.01.2025";
    // Only rye B-2 is in group 2: 3 × 1.05 = 3.15 cost and 3 × 1.42 = 4.26 retail.
    QTest::newRow("group 2") << kReportDay << QStringList() << QStringList {"2"} << QStringList() << QStringList {kRye}
                             << QStringList {rye2} << 3.15 << 4.26 << "На дату: 05.01.2025";
    // Before the new year: milk at its first cost entry (37.00 / 20 = 1.85) with the hall's 5.
    QTest::newRow("new year's eve") << QDate(2024, 12, 31) << QStringList() << QStringList() << QStringList()
                                    << QStringList {kMilk, kRye}
                                    << sorted({kMilkCode + " 26.12.2024 5.000 9.25 12.45",
                                           kRye1Code + " 28.12.2024 10.000 10.55 13.50"})
                                    << 19.80 << 25.95 << "На дату: 31.12.2024";
    // No entry lies on or before 01.12.2024, so the table is empty and both totals are 0.
    QTest::newRow("before every entry") << QDate(2024, 12, 1) << QStringList() << QStringList() << QStringList()
                                        << QStringList() << QStringList() << 0.0 << 0.0 << "На дату: 01.12.2024";
}

void TestModelReportRestGoods::loadData_datesPlacesGroups()
{
    QFETCH(QDate, day);
    QFETCH(QStringList, places);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, options);
    QFETCH(QStringList, names);
    QFETCH(QStringList, lines);
    QFETCH(double, costSum);
    QFETCH(double, retailSum);
    QFETCH(QString, caption);

    ModelReportRestGoods model(&m_session->dao);
    load(model, day, places, groups, options);

    // A successful load leaves the error text empty.
    QCOMPARE(model.getError(), QString());
    QCOMPARE(columnCells(model, 1), names);
    QCOMPARE(figures(model), lines);
    // getRowsCount agrees with the number of names, so no line is hidden from the view.
    QCOMPARE(model.getRowsCount(), int(names.size()));
    QCOMPARE(model.getCostSum(), costSum);
    QCOMPARE(model.getCostRetail(), retailSum);
    QCOMPARE(model.getFilterTextDescription(), caption);
    QStringList numbers;
    for (int row = 0; row < names.size(); ++row)
        numbers << QString::number(row + 1);
    // Column 0 numbers the rows from 1 in table order.
    QCOMPARE(columnCells(model, 0), numbers);
}

void TestModelReportRestGoods::cellLooks_negativeAndDeleted()
{
    ModelReportRestGoods model(&m_session->dao);
    load(model, kReportDay, {}, {}, {"ShowDeleted"});
    const QStringList names = columnCells(model, 1);
    const int water = int(names.indexOf(kWater));
    const int milk = int(names.indexOf(kMilk));
    const int cheese = int(names.indexOf(kCheese));

    // For milk, columns 1 and 5 are teal and the rest black.
    QCOMPARE(rowColors(model, milk), (QList<QColor> {kBlack, kTeal, kBlack, kBlack, kBlack, kTeal, kBlack, kBlack}));
    // Water's negative quantity turns its quantity, cost and retail cells red.
    QCOMPARE(rowColors(model, water), (QList<QColor> {kBlack, kTeal, kBlack, kBlack, kBlack, kRed, kRed, kRed}));
    // A deleted item, shown only with ShowDeleted, is gray in every one of its eight columns.
    QCOMPARE(rowColors(model, cheese), QList<QColor>(8, kGray));
    // Only the quantity column, index 5, is bold.
    QCOMPARE(rowBold(model, water), (QList<bool> {false, false, false, false, false, true, false, false}));
}

void TestModelReportRestGoods::loadData_unsetDateIsToday()
{
    ModelReportRestGoods model(&m_session->dao);
    // The unset date makes the model report on today, both in the caption and in the request.
    load(model, ReportTableModel::unsetDate());
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    QCOMPARE(model.getFilterTextDescription(), "На дату: " + today);
    // The request filters Position with $lte, so entries dated on the report day itself are
    // included.
    QCOMPARE(lastPipelineMatch(m_session->server).value("Position").toObject().value("$lte").toString(),
        QDate::currentDate().toString(Qt::ISODate));
    // Today lies after every entry: milk at its cost entry of 10.01 (9.00 / 5 = 1.80) with 3 + 4,
    // rye B-2 at its empty entry of 06.01, so with unit cost 0.
    QCOMPARE(figures(model),
        sorted({kWaterCode + " 04.01.2025 -2.000 -1.10 -1.78", kMilkCode + " 10.01.2025 7.000 12.60 17.43",
            kRye1Code + " 28.12.2024 6.000 6.33 8.10", kRye2Code + " 06.01.2025 0.000 0.00 0.00"}));
    // −1.10 + 12.60 + 6.33 + 0.00 = 17.83 cost and −1.78 + 17.43 + 8.10 + 0.00 = 23.75 retail,
    // with 7 × 2.49 = 17.43.
    QCOMPARE(model.getCostSum(), 17.83);
    QCOMPARE(model.getCostRetail(), 23.75);
}

void TestModelReportRestGoods::loadData_invalidDateAsksForTheDate()
{
    ModelReportRestGoods model(&m_session->dao);
    load(model, kReportDay);
    const int rows = model.rowCount();
    QVERIFY(rows > 0);
    // The number of server requests before the refused load, to show no new request is made.
    const int requests = int(m_session->server.records().size());

    // An unreadable date field: nothing is asked, the rows stay, and the operator is told why.
    QSignalSpy shown(&model, &ReportTableModel::sgnShowError);
    // The refusal logs a warning; without this expectation, the failOnWarning set in init would
    // fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData refused: no period$"));
    load(model, QDate());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), ReportTableModel::kChooseDates);
    QCOMPARE(model.getError(), ReportTableModel::kChooseDates);
    // The request count is unchanged, so the invalid date is caught before any request reaches the
    // server.
    QCOMPARE(int(m_session->server.records().size()), requests);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.getFilterTextDescription(), QString("На дату: 05.01.2025"));
}

void TestModelReportRestGoods::loadData_serverErrorKeepsTheLastResult()
{
    // A separate session, so making its server refuse does not touch the shared session used by
    // the other tests.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", restsFixtures()}), qPrintable(session.error));
    ModelReportRestGoods model(&session.dao);
    model.setFilterDateFrom(kReportDay);
    model.loadData();
    QCOMPARE(model.rowCount(), 4);

    // The date asked for fails; the table keeps the result, totals and caption of 05.01.2025, and the
    // operator is told that these are not the rests asked for.
    model.setFilterDateFrom(QDate(2024, 12, 31));
    // The helper checks that 4 rows stay and that this message is shown; a failed comparison
    // inside it only returns from the helper.
    checkLoadFromRefusingServer(model, session, "loadData - RepRestGoods (GoodsBalanceCost)", 4,
        QStringLiteral("Отчет не обновлен, в таблице прежние данные.\n"));
    // Stops here if the helper failed, so the later comparisons do not pile up more failures.
    if (QTest::currentTestFailed())
        return;
    // The totals and caption still belong to 05.01.2025 and not to the refused 31.12.2024.
    QCOMPARE(model.getCostSum(), 41.88);
    QCOMPARE(model.getFilterTextDescription(), QString("На дату: 05.01.2025"));
}

void TestModelReportRestGoods::resetFilters_keepsTheMemoOption()
{
    ModelReportRestGoods model(&m_session->dao);
    // Store two, group 2, before the new year: no line matches, so the table starts empty.
    load(model, QDate(2024, 12, 31), {kStoreTwo}, {"2"}, {"ShowDeleted", "ShowMemo"});
    QCOMPARE(model.rowCount(), 0);

    // After the reset the load uses today's date again with no place or group filter.
    model.resetFilters();
    model.loadData();
    QCOMPARE(model.getFilterTextDescription(), "На дату: " + QDate::currentDate().toString("dd.MM.yyyy"));
    // Nine columns: ShowMemo survives the reset.
    QCOMPARE(model.columnCount(), 9);
    // ShowDeleted does not survive, so the deleted cheese is gone.
    QVERIFY(!columnCells(model, 1).contains(kCheese));
    // Water has no sales group, so it shows only when the group filter is cleared.
    QVERIFY(columnCells(model, 1).contains(kWater));
}

void TestModelReportRestGoods::outsideTheTable_answersNothing()
{
    ModelReportRestGoods model(&m_session->dao);
    load(model, kReportDay);
    const int rows = model.rowCount();
    // Invalid or out-of-range indexes give an empty QVariant instead of reading outside the rows.
    QCOMPARE(model.data(model.index(-1, 1)), QVariant());
    QCOMPARE(model.data(model.index(rows, 1)), QVariant());
    QCOMPARE(model.data(model.index(0, -1)), QVariant());
    QCOMPARE(model.headerData(-1, Qt::Horizontal), QVariant());
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole), QVariant());
    QCOMPARE(model.getColorOfColumn(5, rows), QVariant());
    QCOMPARE(model.getColorOfColumn(5, -1), QVariant());
    QCOMPARE(model.getColorOfColumn(-1, 0), QVariant());
    QCOMPARE(model.getBoldOfColumn(5, rows), false);
    // Column 9 does not exist without ShowMemo, so its width is 0.
    QCOMPARE(model.getColWidth(9), 0);
    QCOMPARE(model.getAlignOfColumn(-1), QVariant());
    // Searching from the last row finds nothing: the search does not wrap to the top.
    QCOMPARE(model.findNext(QString(), rows - 1), -1);
}

void TestModelReportRestGoods::findNext_nameBarcodeVendorCode()
{
    ModelReportRestGoods model(&m_session->dao);
    load(model, kReportDay);
    const QStringList codes = columnCells(model, 2);
    // Search starts after the given row, so −1 searches from row 0; lowercase text still finds the
    // milk name.
    QCOMPARE(model.findNext("молоко", -1), int(codes.indexOf(kMilkCode)));
    // Lowercase b-2 matches rye B-2, so the search ignores case for this text too.
    QCOMPARE(model.findNext("b-2", -1), int(codes.indexOf(kRye2Code)));
    // A full barcode finds water, which is the first row.
    QCOMPARE(model.findNext("4810000000307", -1), 0);
    const int firstRye = model.findNext("хлеб", -1);
    // The rows are water, milk, rye, rye, so the first rye line is row 2.
    QCOMPARE(firstRye, 2);
    QCOMPARE(model.findNext("хлеб", firstRye), 3);
    // Nothing after row 3 matches, and the search does not go back to row 2, so it gives −1.
    QCOMPARE(model.findNext("хлеб", 3), -1);
    // An empty text matches the very next row after row 0.
    QCOMPARE(model.findNext("", 0), 1);
}

void TestModelReportRestGoods::exportExcel_reportAsShown()
{
    ModelReportRestGoods model(&m_session->dao);
    load(model, kReportDay, {kStoreTwo});
    FileOpenRecorder recorder;

    // FileOpenRecorder catches the request to open the file, so no real program is started.
    QVERIFY(model.exportExcel());
    // The file goes to the documents folder of the temporary home, under the report's title.
    const QString file = QDir(m_documents).filePath("Отчет Остатки товаров.xlsx");
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    QCOMPARE(sheet.cells.value("A1").value, QString("Отчет Остатки товаров"));
    QCOMPARE(sheet.cells.value("A2").value, QString("На дату: 05.01.2025 по местам хранения:Склад №2"));
    QStringList milk;
    for (const QString &column : QStringList {"A", "B", "C", "D", "E", "F", "G", "H"})
        milk << sheet.cells.value(column + QStringLiteral("4")).value;
    // Row 4 holds the first goods line, exactly as the table shows it, with the same rounding.
    QCOMPARE(milk, (QStringList {"1", kMilk, kMilkCode, "A-001", "03.01.2025", "15.000", "27.92", "37.35"}));
    // The sheet ends at row 5: the milk line and one more for rye B-2 in the store.
    QCOMPARE(sheet.rowCount, 5);
}

void TestModelReportRestGoods::generateReport_joins_data()
{
    QTest::addColumn<QList<Vorel::RepRestGoodsItemPlain>>("costRows");
    QTest::addColumn<QList<Vorel::RepRestGoodsItemPlain>>("totalRows");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<bool>("showDeleted");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("costSum");

    // Quantities with no cost row for the goods give no line and a total of 0.
    QTest::newRow("no cost rows") << QList<Vorel::RepRestGoodsItemPlain>()
                                  << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p1", 5)} << QStringList()
                                  << QStringList() << false << QStringList() << 0.0;
    // 0.004 is 0.00 at two decimals: no unit cost, so the places' quantities are worth nothing.
    QTest::newRow("quantity rounding to 0")
        << QList<Vorel::RepRestGoodsItemPlain> {costRow("a", 0.004, 0.01)}
        << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p1", 7)} << QStringList() << QStringList() << false
        << QStringList {"a 7.000 0.00 14.00 0.0000"} << 0.0;
    // The places add up, unrounded: 0.3335 + 0.3335 kg is 0.667 at 3.3333 (10.00 / 3).
    QTest::newRow("places add up") << QList<Vorel::RepRestGoodsItemPlain> {costRow("a", 3, 10)}
                                   << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p1", 0.3335),
                                          totalRow("a", "p2", 0.3335), totalRow("a", "p3", 100)}
                                   << QStringList {"p1", "p2"} << QStringList() << false
                                   << QStringList {"a 0.667 2.22 1.33 3.3333"} << 2.22;
    // The unit cost is kept to 4 decimals: 3000 × 3.3333, not the 10000.00 of 3000 × 10 / 3.
    QTest::newRow("unit cost to 4 decimals")
        << QList<Vorel::RepRestGoodsItemPlain> {costRow("a", 3, 10)}
        << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p1", 3000)} << QStringList() << QStringList() << false
        << QStringList {"a 3000.000 9999.90 6000.00 3.3333"} << 9999.9;
    // The only quantity is in p3, outside the p1 filter, so the goods item gets no line.
    QTest::newRow("no quantity in a passing place")
        << QList<Vorel::RepRestGoodsItemPlain> {costRow("a", 3, 10)}
        << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p3", 1)} << QStringList {"p1"} << QStringList() << false
        << QStringList() << 0.0;
    // The later cost row of a goods item counts, whatever the filters would say of it.
    QTest::newRow("second cost row") << QList<Vorel::RepRestGoodsItemPlain> {costRow("a", 4, 10),
        costRow("a", 2, 3, "9", true)}
                                     << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p1", 1)} << QStringList()
                                     << QStringList {"1"} << false << QStringList {"a 1.000 1.50 2.00 1.5000"} << 1.5;
    // The group filter drops a goods item whose sales group is empty.
    QTest::newRow("empty sales group filtered")
        << QList<Vorel::RepRestGoodsItemPlain> {costRow("a", 1, 1, QString()), costRow("b", 1, 1, "1")}
        << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p1", 1), totalRow("b", "p1", 1)} << QStringList()
        << QStringList {"1"} << false << QStringList {"b 1.000 1.00 2.00 1.0000"} << 1.0;
    // A deleted item is kept with showDeleted and may be negative: −1 × 1.0 cost and −1 × 2.0
    // retail.
    QTest::newRow("deleted shown") << QList<Vorel::RepRestGoodsItemPlain> {costRow("a", 1, 1, "1", true)}
                                   << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p1", -1)} << QStringList()
                                   << QStringList() << true << QStringList {"a -1.000 -1.00 -2.00 1.0000"} << -1.0;
    // Without showDeleted the same deleted item is dropped, leaving no line and a total of 0.
    QTest::newRow("deleted dropped") << QList<Vorel::RepRestGoodsItemPlain> {costRow("a", 1, 1, "1", true)}
                                     << QList<Vorel::RepRestGoodsItemPlain> {totalRow("a", "p1", -1)} << QStringList()
                                     << QStringList() << false << QStringList() << 0.0;
}

void TestModelReportRestGoods::generateReport_joins()
{
    QFETCH(QList<Vorel::RepRestGoodsItemPlain>, costRows);
    QFETCH(QList<Vorel::RepRestGoodsItemPlain>, totalRows);
    QFETCH(QStringList, places);
    QFETCH(QStringList, groups);
    QFETCH(bool, showDeleted);
    QFETCH(QStringList, lines);
    QFETCH(double, costSum);

    // The last argument is the progress callback; an empty one is passed where progress is not
    // checked.
    const RepRestGoodsResult result = generateReport(costRows, totalRows, places, groups, showDeleted, {});
    QCOMPARE(resultLines(result), lines);
    QCOMPARE(result.costTotal, costSum);
}

void TestModelReportRestGoods::generateReport_progressEvery300CostRows()
{
    QList<Vorel::RepRestGoodsItemPlain> costRows;
    QList<Vorel::RepRestGoodsItemPlain> totalRows;
    for (int i = 0; i < 301; ++i) {
        // Ids run from g300 down to g000, zero-padded to three digits, so the input is in
        // descending order.
        const QString id = QStringLiteral("g%1").arg(300 - i, 3, 10, QLatin1Char('0'));
        // A cost of 0.015 for one unit rounds to 0.02 per line.
        costRows << costRow(id, 1, 0.015);
        totalRows << totalRow(id, "p1", 1);
    }
    QList<double> progress;
    const RepRestGoodsResult result
        = generateReport(costRows, totalRows, {}, {}, false, [&progress](double value) { progress << value; });

    // A single report after 300 of the 301 cost rows: 0.3 + 0.7 × 299 / 301 ≈ 0.9953.
    QCOMPARE(progress, QList<double> {0.3 + 0.7 * 299.0 / 301.0});
    QCOMPARE(result.lines.size(), 301);
    // The result is sorted by goods id in ascending order, the reverse of the input.
    QCOMPARE(result.lines.first().goodsId, QString("g000"));
    QCOMPARE(result.lines.last().goodsId, QString("g300"));
    // Rounded after each line: 301 × 0.02, not 301 × 0.015.
    QCOMPARE(result.costTotal, 6.02);
    QCOMPARE(result.retailTotal, 602.0);
    // indexOfGoods gives the position in the sorted lines; g150 is the 151st id, so its index is
    // 150.
    QCOMPARE(result.indexOfGoods("g150"), 150);
    // The lookup is case-sensitive: G150 is not found.
    QCOMPARE(result.indexOfGoods("G150"), -1);
}

QTEST_MAIN(TestModelReportRestGoods)
#include "tst_modelreportrestgoods.moc"
