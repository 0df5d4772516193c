/*
 * Tests the gross income report model against a demo server started from the year-end fixtures.
 * Each test builds a fresh ModelReportGrossIncome on the shared session's dao and sets the dates
 * and ticked storage places through load, which then calls loadData. The test then reads back the
 * cells, colours, bold flags, the filter description and the pipeline the server last received.
 * initTestCase must run first: it moves the home folder to a temporary directory, starts the
 * server and loads the storage-place list that load wires to every model for place names. init
 * clears the server's records before each test, so the pipeline helpers see only that test's
 * request.
 */
#include "ModelReportGrossIncome.h"

#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "ModelRsStorages.h"
#include "ReportChecks.h"
#include "ServerSession.h"
#include "TableCells.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"

#include <QColor>
#include <QDir>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Storage place ids as the year-end fixtures store them; load passes a list of these through
// ticked to setFilterRsStorageMap.
const QString kHall = QStringLiteral("st-hall");
const QString kStoreTwo = QStringLiteral("st-two");
// The name the model gives its last row, the totals; findNext finds it like any goods name.
const QString kTotals = QStringLiteral("ИТОГО");
// Goods names as column 1 shows them; kRye names two goods items that differ only in barcode and
// vendor code.
const QString kWater = QStringLiteral("Вода питьевая 0,5 л");
const QString kMilk = QStringLiteral("Молоко 3,2% 1 л");
const QString kJuice = QStringLiteral("Сок яблочный 1 л");
const QString kCheese = QStringLiteral("Сыр Российский");
const QString kRye = QStringLiteral("Хлеб ржаной");

// Expected cell colours; kTeal is what the quantity and gross income columns show when a figure is
// not red.
const QColor kBlack(QStringLiteral("black"));
const QColor kRed(QStringLiteral("red"));
const QColor kGray(QStringLiteral("gray"));
const QColor kTeal(0x06, 0x5d, 0x6f);

/**
 * The goods rows from the name on (columns 1 to 8), by barcode: the two goods items named alike
 * may come in either order.
 */
QMap<QString, QStringList> goodsRowsByBarcode(const QAbstractItemModel &model)
{
    // Keyed by the barcode in column 2, with the row number dropped by mid(1); row + 1 < rowCount
    // leaves out the last row, the totals, which has no barcode.
    QMap<QString, QStringList> rows;
    for (int row = 0; row + 1 < model.rowCount(); ++row)
        rows.insert(model.data(model.index(row, 2)).toString(), rowCells(model, row).mid(1));
    return rows;
}

// The last row, which every load here ends with, from the name on.
QStringList totalsRow(const QAbstractItemModel &model)
{
    return rowCells(model, model.rowCount() - 1).mid(1);
}

// Index in column 2, or -1 when no row carries the barcode.
int rowOfBarcode(const QAbstractItemModel &model, const QString &barcode)
{
    return int(columnCells(model, 2).indexOf(barcode));
}

// One grouped sale row with only the fields appendGrossIncomeTotals sorts by and sums.
Vorel::GoodsSaleOperationsGroupedPlain operations(const QString &name, double quantity, double cost, double selling)
{
    Vorel::GoodsSaleOperationsGroupedPlain row;
    row.setGoodsName(name);
    row.setQuantity(quantity);
    row.setCostSum(cost);
    row.setSellingSum(selling);
    return row;
}

} // namespace

class TestModelReportGrossIncome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columns_asTheTableDrawsThem();
    void loadData_twoWeeksAcrossTheYearEnd();
    void loadData_periodsAndPlaces_data();
    void loadData_periodsAndPlaces();
    void loadData_unsetDatesAreToday();
    void cellLooks_followTheShownFigures();
    void loadData_figuresShownAsTheirDoubles();
    void loadData_serverErrorShownOnce();
    void resetFilters_startAndPlacesOnly();
    void findNext_nameBarcodeVendorCodeAndTotals();
    void exportExcel_reportAsShown();
    void appendGrossIncomeTotals_plainSumsSortedAndProgress();

private:
    /** Loads period with the places ticked on the page; every place when none. */
    void load(ModelReportGrossIncome &model, const QDate &from, const QDate &to, const QStringList &places = {});

    // Temporary home whose documents folder receives the Excel export; it lives for the whole run.
    QTemporaryDir m_home;
    QString m_documents;
    // Shared by the tests that do not start a session of their own.
    std::unique_ptr<ServerSession> m_session;
    // Turns storage ids into names for the filter description; load connects it to each model's
    // sgnGetRsStorageNameById.
    std::unique_ptr<ModelRsStorages> m_storages;
};

void TestModelReportGrossIncome::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start({"--fixtures", yearEndFixtures()}), qPrintable(m_session->error));
    m_storages = std::make_unique<ModelRsStorages>(&m_session->dao);
    m_storages->loadData();
    // The year-end fixtures hold two storage places, and the place-name descriptions below depend
    // on both being loaded.
    QCOMPARE(m_storages->rowCount(), 2);
}

void TestModelReportGrossIncome::init()
{
    // Any warning fails the test, so tests that expect one register it first with
    // QTest::ignoreMessage.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Forgets earlier requests, so requestedBounds and lastPipelineMatch read this test's
    // pipeline.
    m_session->server.clearRecords();
}

void TestModelReportGrossIncome::load(
    ModelReportGrossIncome &model, const QDate &from, const QDate &to, const QStringList &places)
{
    // Qt::UniqueConnection lets load run twice on one model, as cellLooks_followTheShownFigures
    // does, without a second connection.
    connect(&model, &ModelReportGrossIncome::sgnGetRsStorageNameById, m_storages.get(),
        &ModelRsStorages::getRsStorageNameById, Qt::UniqueConnection);
    model.setFilterDateFrom(from);
    model.setFilterDateTo(to);
    // An empty list ticks no place, which the report takes as every place.
    model.setFilterRsStorageMap(ticked(places));
    model.loadData();
}

void TestModelReportGrossIncome::columns_asTheTableDrawsThem()
{
    ModelReportGrossIncome model(&m_session->dao);
    // Alignments are Qt::Alignment values: 1 left, 2 right, 132 centred both ways.
    QCOMPARE(columnLooks(model),
        (QStringList {"Номер 40 2", "Товар 450 1", "Штрихкод 120 132", "Артикул 100 132", "Количество 100 2",
            "Себестоимость 120 2", "Розничная стоим 120 2", "Реализ/приб 120 2", "Цена реализ. 120 2"}));
    // Column 9 is past the last column, so the header is an empty QVariant.
    QCOMPARE(model.headerData(9, Qt::Horizontal), QVariant());

    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7));
    const int milk = columnCells(model, 1).indexOf(kMilk);
    QCOMPARE(
        rowColors(model, milk), (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kTeal, kBlack, kBlack, kTeal, kBlack}));
    QCOMPARE(rowBold(model, milk), (QList<bool> {false, false, false, false, false, false, false, true, false}));
    // Column 0 numbers the rows from 1.
    QCOMPARE(model.data(model.index(milk, 0)).toString(), QString::number(milk + 1));
    // A row or column outside the table gives an empty QVariant instead of a colour.
    QCOMPARE(model.getColorOfColumn(4, model.rowCount()), QVariant());
    QCOMPARE(model.getColorOfColumn(9, milk), QVariant());
}

void TestModelReportGrossIncome::loadData_twoWeeksAcrossTheYearEnd()
{
    ModelReportGrossIncome model(&m_session->dao);
    QSignalSpy error(&model, &ModelReportGrossIncome::sgnShowError);
    LogCapture log;
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7));

    QCOMPARE(error.count(), 0);
    QCOMPARE(model.getError(), QString());
    // Six goods rows plus the totals row.
    QCOMPARE(model.getRowsCount(), 7);
    QCOMPARE(columnCells(model, 0), (QStringList {"1", "2", "3", "4", "5", "6", "7"}));
    // Rows come sorted by name with the totals last; the two rye bread rows may come in either
    // order, so their figures are compared by barcode below.
    QCOMPARE(columnCells(model, 1), (QStringList {kWater, kMilk, kJuice, kCheese, kRye, kRye, kTotals}));
    const QMap<QString, QStringList> expected {
        {"4810000000307", {kWater, "4810000000307", "E-5", "-1.000", "-0.55", "-0.89", "-0.34", "0.89"}},
        {"4810000000017", {kMilk, "4810000000017", "A-001", "5.000", "9.25", "12.45", "3.20", "2.49"}},
        {"4810000000208", {kJuice, "4810000000208", "D-3", "2.000", "6.20", "5.98", "-0.22", "2.99"}},
        {"2200001", {kCheese, "2200001", "C-7", "0.767", "13.81", "19.09", "5.28", "24.90"}},
        {"4810000000109", {kRye, "4810000000109", "B-1", "6.000", "6.30", "8.10", "1.80", "1.35"}},
        {"4810000000116", {kRye, "4810000000116", "B-2", "1.000", "1.05", "1.42", "0.37", "1.42"}},
    };
    // Gross income is selling minus cost, e.g. milk 12.45 - 9.25 = 3.20; water, with more returned
    // than sold, shows negative quantity and sums.
    QCOMPARE(goodsRowsByBarcode(model), expected);
    // Quantity, barcode and vendor code are blank and the last column reads 0.00; cost is -0.55 +
    // 9.25 + 6.20 + 13.81 + 6.30 + 1.05 = 36.06, and 46.15 - 36.06 = 10.09.
    QCOMPARE(totalsRow(model), (QStringList {kTotals, "", "", "", "36.06", "46.15", "10.09", "0.00"}));
    QCOMPARE(model.getFilterTextDescription(), QString("За период с 25.12.2024 по 07.01.2025"));
    // The bounds are ISO date strings: the start date itself, and the day after the end with $lte,
    // so every time on 7 January falls inside.
    QCOMPARE(requestedBounds(m_session->server, "$lte"), (QStringList {"2024-12-25", "2025-01-08"}));
    // The server sent six grouped rows; the seventh, the totals, is added after loading.
    QCOMPARE(log.count("loadData - getSaleOperationsGrouped_Plain - loaded cnt:6"), 1);
}

void TestModelReportGrossIncome::loadData_periodsAndPlaces_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QString>("description");

    const QDate christmas(2024, 12, 25);
    const QDate newYearsEve(2024, 12, 31);
    const QDate lastDay(2025, 1, 7);
    const QString twoWeeks = QStringLiteral("За период с 25.12.2024 по 07.01.2025");

    QTest::newRow("the 2024 days up to the last second of the year")
        << christmas << newYearsEve << QStringList() << QStringList {kMilk, kJuice, kCheese, kRye, kRye, kTotals}
        << QStringList {"", "27.84", "35.08", "7.24", "0.00"} << "За период с 25.12.2024 по 31.12.2024";
    QTest::newRow("the 2025 days: refunds outweigh the sales of milk and water")
        << QDate(2025, 1, 1) << lastDay << QStringList() << QStringList {kWater, kMilk, kCheese, kRye, kRye, kTotals}
        << QStringList {"", "8.22", "11.07", "2.85", "0.00"} << "За период с 01.01.2025 по 07.01.2025";
    // An unset end takes the start date in this report, so the period is that one day.
    QTest::newRow("an unset end date is the start date")
        << newYearsEve << ReportTableModel::unsetDate() << QStringList() << QStringList {kMilk, kTotals}
        << QStringList {"", "1.85", "2.49", "0.64", "0.00"} << "За период с 31.12.2024 по 31.12.2024";
    // The dates are kept as given, so the request covers no day and only a zero totals row is
    // left.
    QTest::newRow("an end before the start gives the totals row only")
        << lastDay << christmas << QStringList() << QStringList {kTotals}
        << QStringList {"", "0.00", "0.00", "0.00", "0.00"} << "За период с 07.01.2025 по 25.12.2024";
    // On Склад №2 the B-2 rye was sold and returned, and its row stays with zero figures.
    QTest::newRow("one storage place: a cancelled check nets to zero")
        << christmas << lastDay << QStringList {kStoreTwo} << QStringList {kMilk, kRye, kTotals}
        << QStringList {"", "5.55", "7.47", "1.92", "0.00"} << twoWeeks + " по местам хранения:Склад №2";
    // The description lists place names sorted as text, not in the order ticked.
    QTest::newRow("both storage places: names in text order")
        << christmas << lastDay << QStringList {kHall, kStoreTwo}
        << QStringList {kWater, kMilk, kJuice, kCheese, kRye, kRye, kTotals}
        << QStringList {"", "36.06", "46.15", "10.09", "0.00"}
        << twoWeeks + " по местам хранения:Склад №2, Торговый зал";
}

void TestModelReportGrossIncome::loadData_periodsAndPlaces()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, places);
    QFETCH(QStringList, names);
    QFETCH(QStringList, totals);
    QFETCH(QString, description);
    ModelReportGrossIncome model(&m_session->dao);
    load(model, from, to, places);

    QCOMPARE(columnCells(model, 1), names);
    // mid(3) keeps quantity onward: the blank quantity, then cost, selling, income and the 0.00
    // last column.
    QCOMPARE(totalsRow(model).mid(3), totals);
    QCOMPARE(model.getFilterTextDescription(), description);
}

void TestModelReportGrossIncome::loadData_unsetDatesAreToday()
{
    ModelReportGrossIncome model(&m_session->dao);
    // Both dates unset become today, so the request runs from today to tomorrow.
    load(model, ReportTableModel::unsetDate(), ReportTableModel::unsetDate());

    const QDate today = QDate::currentDate();
    QCOMPARE(requestedBounds(m_session->server, "$lte"),
        (QStringList {today.toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)}));
    const QString shown = today.toString("dd.MM.yyyy");
    QCOMPARE(model.getFilterTextDescription(), QStringLiteral("За период с %1 по %2").arg(shown, shown));
    // No sale in the fixtures falls on today, so only the totals row is left.
    QCOMPARE(columnCells(model, 1), QStringList {kTotals});
}

void TestModelReportGrossIncome::cellLooks_followTheShownFigures()
{
    ModelReportGrossIncome model(&m_session->dao);
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7));
    // Nine columns, from the row number to the price.
    const QList<QColor> gray(9, kGray);
    const QList<bool> totalsBold(9, true);

    // A deleted goods item is gray throughout.
    QCOMPARE(rowColors(model, columnCells(model, 1).indexOf(kCheese)), gray);
    // More returned than sold and at a loss: quantity and gross income red.
    QCOMPARE(rowColors(model, columnCells(model, 1).indexOf(kWater)),
        (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kRed, kBlack, kBlack, kRed, kBlack}));
    // Sold below cost: gross income red, the quantity as the column has it.
    QCOMPARE(rowColors(model, columnCells(model, 1).indexOf(kJuice)),
        (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kTeal, kBlack, kBlack, kRed, kBlack}));
    // The totals row is teal in its name, quantity and income cells, and bold throughout.
    const int totals = model.rowCount() - 1;
    QCOMPARE(rowColors(model, totals),
        (QList<QColor> {kBlack, kTeal, kBlack, kBlack, kTeal, kBlack, kBlack, kTeal, kBlack}));
    QCOMPARE(rowBold(model, totals), totalsBold);

    // Sums that cancel out read as zero, never "-0.000", and are not red.
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7), {kStoreTwo});
    const int cancelled = rowOfBarcode(model, "4810000000116");
    // Sold and returned in equal amounts, the sums read 0.000 and 0.00, not negative zero.
    QCOMPARE(rowCells(model, cancelled).mid(1),
        (QStringList {kRye, "4810000000116", "B-2", "0.000", "0.00", "0.00", "0.00", "1.42"}));
    QCOMPARE(rowColors(model, cancelled),
        (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kTeal, kBlack, kBlack, kTeal, kBlack}));
    // On this place milk is the first row, with 3 of the 5 sold over both places.
    QCOMPARE(rowCells(model, 0).mid(1),
        (QStringList {kMilk, "4810000000017", "A-001", "3.000", "5.55", "7.47", "1.92", "2.49"}));
}

void TestModelReportGrossIncome::loadData_figuresShownAsTheirDoubles()
{
    // A sale of 500.005 at a cost of 250.15: the income is 249.855, which as a double lies a hair below
    // the half kopeck. The cells show each double's own digits, as the tills print them.
    QTemporaryDir fixtures;
    QVERIFY(fixtures.isValid());
    // The check stores quantity and cost as negative and the selling sum as positive; the report
    // shows all three as positive figures for a sale.
    const QJsonArray goods {QJsonObject {{"Id", "g-tea"}, {"Deleted", false}, {"Name", "Чай листовой 1 кг"},
        {"Barcode", "4810000000307"}, {"VendorCode", "T-1"}, {"Price", 500.005}}};
    const QJsonArray storages {QJsonObject {{"Id", kHall}, {"Deleted", false}, {"Name", "Торговый зал"}}};
    const QJsonArray operations {QJsonObject {{"Id", "chk-tea"}, {"LineNumber", 1}, {"Type", "Check"},
        {"GoodsId", "g-tea"}, {"StorageId", kHall}, {"Position", "2025-03-03T12:00:00.000"}, {"Quantity", -1},
        {"CostSum", -250.15}, {"SellingSum", 500.005}}};
    // Goods, storage places and stock movements each go to their own fixture file.
    QVERIFY(writeFixture(fixtures.path(), "Goods", goods) && writeFixture(fixtures.path(), "Storage", storages)
        && writeFixture(fixtures.path(), "GoodsBalance", operations));
    ServerSession session;
    // A server of its own, so this one sale is the only operation the report sees.
    QVERIFY2(session.start({"--fixtures", fixtures.path(), "--quiet"}), qPrintable(session.error));

    ModelReportGrossIncome model(&session.dao);
    model.setFilterDateFrom(QDate(2025, 3, 3));
    model.setFilterDateTo(QDate(2025, 3, 3));
    model.loadData();
    // One goods row and the totals row.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(rowCells(model, 0).mid(1),
        (QStringList {"Чай листовой 1 кг", "4810000000307", "T-1", "1.000", "250.15", "500.00", "249.85", "500.00"}));
    QCOMPARE(totalsRow(model), (QStringList {kTotals, "", "", "", "250.15", "500.00", "249.85", "0.00"}));
}

void TestModelReportGrossIncome::loadData_serverErrorShownOnce()
{
    // A session of its own, since the helper re-attaches it to a refusing server and the shared
    // one must keep serving later tests.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", yearEndFixtures()}), qPrintable(session.error));
    ModelReportGrossIncome model(&session.dao);
    model.setFilterDateFrom(QDate(2024, 12, 25));
    model.setFilterDateTo(QDate(2025, 1, 7));
    model.loadData();
    // Seven rows before the failing reload.
    QCOMPARE(model.rowCount(), 7);

    // With the defaults the failed reload leaves no rows and nothing is shown before the server's
    // message.
    checkLoadFromRefusingServer(model, session, "loadData - getSaleOperationsGrouped_Plain");
    // A failed QCOMPARE inside the helper returns only from the helper, so the test stops here
    // itself.
    if (QTest::currentTestFailed())
        return;
    // The filter description is kept through the failed load.
    QCOMPARE(model.getFilterTextDescription(), QString("За период с 25.12.2024 по 07.01.2025"));
}

void TestModelReportGrossIncome::resetFilters_startAndPlacesOnly()
{
    ModelReportGrossIncome model(&m_session->dao);
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7), {kStoreTwo});
    // resetFilters sets the start to today and clears the places, but keeps the end date.
    model.resetFilters();
    model.loadData();

    // The start becomes today, later than the kept end: no day is covered.
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    QCOMPARE(model.getFilterTextDescription(), QStringLiteral("За период с %1 по 07.01.2025").arg(today));
    QCOMPARE(requestedBounds(m_session->server, "$lte"),
        (QStringList {QDate::currentDate().toString(Qt::ISODate), "2025-01-08"}));
    // With places cleared the pipeline has no storage condition.
    QVERIFY(!lastPipelineMatch(m_session->server).contains("StorageId"));
}

void TestModelReportGrossIncome::findNext_nameBarcodeVendorCodeAndTotals()
{
    ModelReportGrossIncome model(&m_session->dao);
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7));
    // findNext ignores case, as "c-7" finding C-7 shows, and gives the row index; -1 starts the
    // search at row 0.
    QCOMPARE(model.findNext("сыр", -1), 3);
    QCOMPARE(model.findNext("2200001", -1), 3);
    QCOMPARE(model.findNext("c-7", -1), 3);
    // The totals row is found by its name.
    QCOMPARE(model.findNext("итого", -1), 6);
    // The search starts after the given row: from row 4 the next rye is row 5, and from row 5
    // there is none, with no wrap.
    QCOMPARE(model.findNext("хлеб", 4), 5);
    QCOMPARE(model.findNext("хлеб", 5), -1);
}

void TestModelReportGrossIncome::exportExcel_reportAsShown()
{
    ModelReportGrossIncome model(&m_session->dao);
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7), {kHall, kStoreTwo});
    // recorder.opened lists the files the export asked to open.
    FileOpenRecorder recorder;

    QVERIFY(model.exportExcel());
    // The export is written into the documents folder of the temporary home, named after the
    // report's title.
    const QString file = QDir(m_documents).filePath("Отчет по реализации и прибыли.xlsx");
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    QCOMPARE(sheet.cells.value("A1").value, QString("Отчет по реализации и прибыли"));
    QCOMPARE(sheet.cells.value("A2").value,
        QString("За период с 25.12.2024 по 07.01.2025 по местам хранения:Склад №2, Торговый зал"));
    // Row 1 holds the title, row 2 the filter description, row 3 the headers, and the data starts
    // at row 4.
    QCOMPARE(sheet.cells.value("H3").value, QString("Реализ/приб"));
    QStringList milk;
    QStringList totals;
    for (const QString &column : QStringList {"B", "C", "D", "E", "F", "G", "H", "I"}) {
        milk << sheet.cells.value(column + QStringLiteral("5")).value;
        totals << sheet.cells.value(column + QStringLiteral("10")).value;
    }
    // Milk is the second data row, so it sits on row 5, and the sheet shows the same text as the
    // table.
    QCOMPARE(milk, (QStringList {kMilk, "4810000000017", "A-001", "5.000", "9.25", "12.45", "3.20", "2.49"}));
    QCOMPARE(totals, (QStringList {kTotals, "", "", "", "36.06", "46.15", "10.09", "0.00"}));
    // Seven report rows on rows 4 to 10, the totals last.
    QCOMPARE(sheet.rowCount, 10);
}

void TestModelReportGrossIncome::appendGrossIncomeTotals_plainSumsSortedAndProgress()
{
    QList<Vorel::GoodsSaleOperationsGroupedPlain> rows;
    // Names run from Товар 2500 down to Товар 0001, zero-padded so text order matches number
    // order, and the function must sort them.
    for (int i = 0; i < 2500; ++i)
        rows << operations(QStringLiteral("Товар %1").arg(2500 - i, 4, 10, QLatin1Char('0')), -1, -0.1, 0.13);
    QList<double> progress;

    appendGrossIncomeTotals(&rows, [&progress](double value) { progress << value; });

    // Progress comes once per thousand rows, after rows 1000 and 2000, scaled into 0.2 to 1.0: 0.2
    // + 0.8 * 999 / 2500 = 0.51968 and 0.2 + 0.8 * 1999 / 2500 = 0.83968.
    QCOMPARE(progress, (QList<double> {0.2 + 0.8 * 999 / 2500, 0.2 + 0.8 * 1999 / 2500}));
    // The totals row is appended after the 2500 goods rows.
    QCOMPARE(rows.size(), 2501);
    QCOMPARE(rows.first().goodsName(), QString("Товар 0001"));
    QCOMPARE(rows.at(2499).goodsName(), QString("Товар 2500"));
    const Vorel::GoodsSaleOperationsGroupedPlain &totals = rows.last();
    QCOMPARE(totals.goodsName(), kTotals);
    // The totals row carries no goods id.
    QCOMPARE(totals.goodsId(), QString());
    // Quantities are summed as given: 2500 times -1.
    QCOMPARE(totals.quantity(), -2500.0);
    // Not rounded: the sum of 2500 times 0.13 as the doubles add up.
    double selling = 0;
    for (int i = 0; i < 2500; ++i)
        selling += 0.13;
    QCOMPARE(totals.sellingSum(), selling);
    // Cost is checked within a range only, since 2500 additions of -0.1 need not give exactly
    // -250.
    QVERIFY(totals.costSum() < -249.99 && totals.costSum() > -250.01);
}

QTEST_GUILESS_MAIN(TestModelReportGrossIncome)

#include "tst_modelreportgrossincome.moc"
