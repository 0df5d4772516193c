/*
 * Tests ModelReportSales against a local server session started with year-end fixtures, loading 25
 * Dec 2024 to 7 Jan 2025 from it. The tests cover period labels, the pivot of goods rows against
 * period columns, totals, cell looks, search, Excel export and the VAT filter choices. Each test
 * builds its own model on the shared session's dao. The private load() sets every filter in the
 * same order and then calls loadData, so only the dates, grouping and sales groups passed shape a
 * result. init clears the server's recorded requests, which requestedBounds reads, and makes any
 * undeclared warning fail the test.
 */
#include "ModelReportSales.h"

#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "ModelVAT.h"
#include "ReportChecks.h"
#include "ServerSession.h"
#include "TableCells.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Goods names as the loaded sales hold them; tests compare them with the name column and with the
// exported sheet.
const QString kWater = QStringLiteral("Вода питьевая 0,5 л");
const QString kMilk = QStringLiteral("Молоко 3,2% 1 л");
const QString kJuice = QStringLiteral("Сок яблочный 1 л");
const QString kCheese = QStringLiteral("Сыр Российский");
const QString kRye = QStringLiteral("Хлеб ржаной");

// Colours getColorOfColumn is expected to return: black for the fixed columns, teal for period
// cells, red for a negative sum and gray for every cell of the cheese row.
const QColor kBlack(QStringLiteral("black"));
const QColor kRed(QStringLiteral("red"));
const QColor kGray(QStringLiteral("gray"));
const QColor kTeal(0x06, 0x5d, 0x6f);

// The loaded period spans ISO weeks 52 of 2024 to 02 of 2025, two months, two quarters and two
// years, so every grouping gives at least two period columns except the one without grouping.
const QDate kChristmas(2024, 12, 25);
const QDate kLastDay(2025, 1, 7);

/** Every goods row from the name on, by barcode: the two goods items named alike may come in either order. */
QMap<QString, QStringList> rowsByBarcode(const QAbstractItemModel &model)
{
    // Keyed by column 2, the barcode; mid(1) drops the running number in column 0, so each value
    // starts with the name. The gone goods item has an empty barcode and is keyed by "". Rows
    // sharing a barcode would leave only the last in the map.
    QMap<QString, QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.insert(model.data(model.index(row, 2)).toString(), rowCells(model, row).mid(1));
    return rows;
}

// Reads titles through the vertical orientation; the base model answers the same title for any
// orientation, as its own test checks.
QStringList headers(const QAbstractItemModel &model)
{
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Vertical).toString();
    return titles;
}

// Each column as "title width alignment", the alignment as the int of Qt's flags: "Номер 40 2" is
// AlignRight, "Наименование 450 1" AlignLeft.
QStringList looks(ModelReportSales &model)
{
    QStringList result;
    for (int column = 0; column < model.columnCount(); ++column) {
        result << QStringLiteral("%1 %2 %3")
                      .arg(model.headerData(column, Qt::Horizontal).toString(),
                          QString::number(model.getColWidth(column)),
                          QString::number(model.getAlignOfColumn(column).toInt()));
    }
    return result;
}

// One row's colours column by column, to compare with lists of kBlack, kTeal, kRed and kGray.
QList<QColor> colors(ModelReportSales &model, int row)
{
    QList<QColor> result;
    for (int column = 0; column < model.columnCount(); ++column)
        result << model.getColorOfColumn(column, row).value<QColor>();
    return result;
}

// A plain sales record for buildSalesPivot; the sales group defaults to "1", the only group the
// pivot test ticks.
Vorel::RepSalesItemPlain record(
    const QString &goods, const QString &barcode, const QDate &day, double sum, const QString &group = "1")
{
    Vorel::RepSalesItemPlain item;
    item.setGoods(goods);
    item.setBarcode(barcode);
    item.setSaleDate(day);
    item.setSum(sum);
    item.setSalesGroup(group);
    return item;
}

} // namespace

class TestModelReportSales : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void salesPeriodLabel_data();
    void salesPeriodLabel();
    void beforeTheFirstLoad_fourColumnsNoRows();
    void loadData_weeksAcrossTheYearEnd();
    void loadData_groupings_data();
    void loadData_groupings();
    void loadData_datesAndRequest_data();
    void loadData_datesAndRequest();
    void loadData_salesGroupWithoutSalesKeepsItsColumns();
    void getters_outsideTheTable();
    void loadData_whileRunningRunsOnceMoreAfter();
    void loadData_serverErrorShownOnce();
    void findNext_nameBarcodeVendorCode();
    void buildSalesPivot_roundingRowsAndGroups();
    void exportExcel_numbersAsNumbers();
    void exportExcel_failureIsShown();
    void getVatChoices_anyRateThenTheVatList_data();
    void getVatChoices_anyRateThenTheVatList();

private:
    // One full load; with an empty groups list the results keep all seven rows, as the tests that
    // pass none show.
    void load(ModelReportSales &model, const QDate &from, const QDate &to, const QString &grouping,
        const QStringList &groups = {});

    // Temporary home whose documents folder receives the exported workbooks; a member so it
    // outlives every test.
    QTemporaryDir m_home;
    QString m_documents;
    // Shared by all tests except loadData_serverErrorShownOnce, which needs a server it can make
    // refuse.
    std::unique_ptr<ServerSession> m_session;
};

void TestModelReportSales::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());
    m_session = std::make_unique<ServerSession>();
    // The whole test case stops if the server does not start, with the session's error text as the
    // message.
    QVERIFY2(m_session->start({"--fixtures", yearEndFixtures()}), qPrintable(m_session->error));
}

void TestModelReportSales::init()
{
    // Any warning not declared with QTest::ignoreMessage fails the current test.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Forgets requests of earlier tests so requestedBounds sees only this test's load.
    m_session->server.clearRecords();
}

void TestModelReportSales::load(
    ModelReportSales &model, const QDate &from, const QDate &to, const QString &grouping, const QStringList &groups)
{
    model.setFilterDateFrom(from);
    model.setFilterDateTo(to);
    // Empty kassa and user maps and VAT -1, the "any rate" value getVatChoices offers, so no cash
    // desk, user or rate narrows the sales.
    model.setFilterKassaMap({});
    model.setFilterUsersMap({});
    // The same code goes to both arguments of setFilterGroupByDays.
    model.setFilterGroupByDays(grouping, grouping);
    model.setFilterVAT(-1, "Любые НДС");
    model.setFilterSalesGroupMap(ticked(groups));
    model.loadData();
}

void TestModelReportSales::salesPeriodLabel_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");

    // Codes: d day, w ISO week as "year нед NN" with the ISO week-year, m "year.MM", q "year КВ
    // n", y the year; any other code, upper case or empty included, gives an empty label.
    QTest::newRow("day") << QDate(2024, 3, 5) << "d"
                         << "2024-03-05";
    QTest::newRow("week in the year") << QDate(2024, 3, 5) << "w"
                                      << "2024 нед 10";
    // 30 Dec 2024 is a Monday, so the week 30 Dec to 5 Jan is ISO week 1 of 2025 and takes that
    // year, not 2024.
    QTest::newRow("last day of 2024 is week 1 of 2025") << QDate(2024, 12, 31) << "w"
                                                        << "2025 нед 01";
    QTest::newRow("30 Dec 2024 too") << QDate(2024, 12, 30) << "w"
                                     << "2025 нед 01";
    QTest::newRow("29 Dec 2024 is the last week of 2024") << QDate(2024, 12, 29) << "w"
                                                          << "2024 нед 52";
    QTest::newRow("first days of 2024 are its week 1") << QDate(2024, 1, 1) << "w"
                                                       << "2024 нед 01";
    // 2021 begins on a Friday, so 1 to 3 Jan still belong to week 53 of 2020; 4 Jan, a Monday,
    // opens week 1.
    QTest::newRow("1 Jan 2021 is week 53 of 2020") << QDate(2021, 1, 1) << "w"
                                                   << "2020 нед 53";
    QTest::newRow("3 Jan 2021 too") << QDate(2021, 1, 3) << "w"
                                    << "2020 нед 53";
    QTest::newRow("4 Jan 2021 opens week 1") << QDate(2021, 1, 4) << "w"
                                             << "2021 нед 01";
    QTest::newRow("month, two digits") << QDate(2024, 3, 5) << "m"
                                       << "2024.03";
    QTest::newRow("December") << QDate(2024, 12, 31) << "m"
                              << "2024.12";
    QTest::newRow("quarter 1 ends in March") << QDate(2024, 3, 31) << "q"
                                             << "2024 КВ 1";
    QTest::newRow("quarter 2 opens in April") << QDate(2024, 4, 1) << "q"
                                              << "2024 КВ 2";
    QTest::newRow("quarter 3 ends in September") << QDate(2024, 9, 30) << "q"
                                                 << "2024 КВ 3";
    QTest::newRow("quarter 4 opens in October") << QDate(2024, 10, 1) << "q"
                                                << "2024 КВ 4";
    QTest::newRow("year") << QDate(2024, 12, 31) << "y"
                          << "2024";
    QTest::newRow("codes are case-sensitive") << QDate(2024, 3, 5) << "W"
                                              << "";
    QTest::newRow("no grouping") << QDate(2024, 3, 5) << ""
                                 << "";
}

void TestModelReportSales::salesPeriodLabel()
{
    QFETCH(QDate, date);
    QFETCH(QString, code);
    QFETCH(QString, label);
    // The free function, called without any model.
    QCOMPARE(::salesPeriodLabel(date, code), label);
}

void TestModelReportSales::beforeTheFirstLoad_fourColumnsNoRows()
{
    // Before any loadData only the four fixed columns exist, the total reads 0.00 and a row that
    // does not exist gives an empty goods name.
    ModelReportSales model(&m_session->dao);
    QCOMPARE(looks(model), (QStringList {"Номер 40 2", "Наименование 450 1", "Штрихкод 120 1", "Артикул 120 1"}));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getTotalSum(), QString("0.00"));
    QCOMPARE(model.getGoodsOfRow(0), QString());
}

void TestModelReportSales::loadData_weeksAcrossTheYearEnd()
{
    ModelReportSales model(&m_session->dao);
    QSignalSpy error(&model, &ModelReportSales::sgnShowError);
    // Week grouping adds three period columns after the fixed four, each 80 wide and
    // right-aligned.
    load(model, kChristmas, kLastDay, "w");

    QCOMPARE(error.count(), 0);
    QCOMPARE(model.getError(), QString());
    // 30 and 31 Dec 2024 belong to ISO week 1 of 2025, with 1 to 5 Jan.
    QCOMPARE(looks(model),
        (QStringList {"Номер 40 2", "Наименование 450 1", "Штрихкод 120 1", "Артикул 120 1", "2024 нед 52 80 2",
            "2025 нед 01 80 2", "2025 нед 02 80 2"}));
    // Each value: name, barcode, vendor code, then the sums of weeks 52, 01 and 02; a cell is
    // empty where there is no sale or the sums of that period come to zero.
    const QMap<QString, QStringList> expected {
        // The check of 27.12 whose goods item is gone: no name, barcode or vendor code.
        {"", {"ТОВАР/УСЛУГА", "", "", "2.00", "", ""}},
        // Refund 04.01 -1.78, sale 07.01 0.89.
        {"4810000000307", {kWater, "4810000000307", "E-5", "", "-1.78", "0.89"}},
        // 4.98 + 7.47; 2.49 on 31.12 and its refund on 03.01 cancel out in week 1.
        {"4810000000017", {kMilk, "4810000000017", "A-001", "12.45", "", ""}},
        {"4810000000208", {kJuice, "4810000000208", "D-3", "5.98", "", ""}},
        {"2200001", {kCheese, "2200001", "C-7", "8.76", "", "10.33"}},
        {"4810000000109", {kRye, "4810000000109", "B-1", "5.40", "2.70", ""}},
        // The check of 30.12 and its cancellation sum to 0 that day; 1.42 on 02.01.
        {"4810000000116", {kRye, "4810000000116", "B-2", "", "1.42", ""}},
    };
    QCOMPARE(rowsByBarcode(model), expected);
    // Running numbers go from 1 down column 0 whatever order the rows come in.
    QCOMPARE(columnCells(model, 0), (QStringList {"1", "2", "3", "4", "5", "6", "7"}));
    // 12.45 + 5.98 + 19.09 + 8.10 + 1.42 - 0.89 = 46.15, the retail value of the gross income report,
    // which drops the gone goods item, plus its 2.00.
    QCOMPARE(model.getTotalSum(), QString("48.15"));

    // Rows are found by barcode because the two rye rows may come in either order.
    const int water = int(columnCells(model, 2).indexOf("4810000000307"));
    const int milk = int(columnCells(model, 2).indexOf("4810000000017"));
    const int cheese = int(columnCells(model, 2).indexOf("2200001"));
    // Water: the negative week 01 is red, the empty week 52 and week 02 teal, the fixed columns
    // black.
    QCOMPARE(colors(model, water), (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kTeal, kRed, kTeal}));
    QCOMPARE(colors(model, milk), (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kTeal, kTeal, kTeal}));
    QCOMPARE(colors(model, cheese), (QList<QColor>(7, kGray)));
    // Only period columns, index 4 and up, are bold.
    for (int column = 0; column < 7; ++column)
        QCOMPARE(model.getBoldOfColumn(column, milk), column > 3);
    QCOMPARE(model.getGoodsOfRow(cheese), kCheese);
}

void TestModelReportSales::loadData_groupings_data()
{
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("milk");
    QTest::addColumn<QStringList>("water");

    // Day columns exist only for days with a nonzero sum: neither 30.12 nor 01.01 gets one.
    QTest::newRow("days: no column for 30.12, whose only sums cancel out")
        << "d"
        << QStringList {"2024-12-25", "2024-12-26", "2024-12-27", "2024-12-28", "2024-12-29", "2024-12-31",
               "2025-01-02", "2025-01-03", "2025-01-04", "2025-01-05", "2025-01-06", "2025-01-07"}
        << QStringList {"4.98", "", "7.47", "", "", "2.49", "", "-2.49", "", "", "", ""}
        << QStringList {"", "", "", "", "", "", "", "", "-1.78", "", "", "0.89"};
    // Milk: 4.98 + 7.47 + 2.49 = 14.94 in December and the -2.49 refund in January; water: -1.78 +
    // 0.89 = -0.89 in January alone. Quarters and years split the same way.
    QTest::newRow("months") << "m" << QStringList {"2024.12", "2025.01"} << QStringList {"14.94", "-2.49"}
                            << QStringList {"", "-0.89"};
    QTest::newRow("quarters") << "q" << QStringList {"2024 КВ 4", "2025 КВ 1"} << QStringList {"14.94", "-2.49"}
                              << QStringList {"", "-0.89"};
    QTest::newRow("years") << "y" << QStringList {"2024", "2025"} << QStringList {"14.94", "-2.49"}
                           << QStringList {"", "-0.89"};
    // Without grouping every sum folds into one untitled column: milk 14.94 - 2.49 = 12.45.
    QTest::newRow("no grouping: one column without a title")
        << "" << QStringList {""} << QStringList {"12.45"} << QStringList {"-0.89"};
}

void TestModelReportSales::loadData_groupings()
{
    QFETCH(QString, grouping);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, milk);
    QFETCH(QStringList, water);

    ModelReportSales model(&m_session->dao);
    load(model, kChristmas, kLastDay, grouping);
    // mid(4) skips the four fixed columns; on rows, mid(3) skips name, barcode and vendor code.
    QCOMPARE(headers(model).mid(4), labels);
    QCOMPARE(model.rowCount(), 7);
    const QMap<QString, QStringList> rows = rowsByBarcode(model);
    QCOMPARE(rows.value("4810000000017").mid(3), milk);
    QCOMPARE(rows.value("4810000000307").mid(3), water);
    // The grand total is the same for every grouping.
    QCOMPARE(model.getTotalSum(), QString("48.15"));
}

void TestModelReportSales::loadData_datesAndRequest_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("bounds");
    QTest::addColumn<QString>("total");

    // The request's $lt bound is the day after the end, so the end day is included: 25.12 to 31.12
    // is asked as 25.12 up to 01.01.
    QTest::newRow("end bound is the day after")
        << QDate(2024, 12, 25) << QDate(2024, 12, 31) << QStringList {"2024-12-25", "2025-01-01"} << "37.08";
    // With an unset end, or one before the start, only the start day is loaded.
    QTest::newRow("an unset end is the start day")
        << QDate(2024, 12, 31) << ReportTableModel::unsetDate() << QStringList {"2024-12-31", "2025-01-01"} << "2.49";
    QTest::newRow("an end before the start is the start day")
        << QDate(2025, 1, 7) << QDate(2024, 12, 25) << QStringList {"2025-01-07", "2025-01-08"} << "0.89";
}

void TestModelReportSales::loadData_datesAndRequest()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, bounds);
    QFETCH(QString, total);

    ModelReportSales model(&m_session->dao);
    load(model, from, to, "d");
    // Compares the date bounds the model sent, read from the server's recorded requests.
    QCOMPARE(requestedBounds(m_session->server, "$lt"), bounds);
    QCOMPARE(model.getTotalSum(), total);
}

void TestModelReportSales::loadData_salesGroupWithoutSalesKeepsItsColumns()
{
    ModelReportSales model(&m_session->dao);
    // A sales group with no sales still gets the month columns of the period, but no rows and a
    // 0.00 total.
    load(model, kChristmas, kLastDay, "m", {"2"});
    QCOMPARE(headers(model).mid(4), (QStringList {"2024.12", "2025.01"}));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getTotalSum(), QString("0.00"));

    // The gone goods item has no sales group and stays out of group 1.
    load(model, kChristmas, kLastDay, "m", {"1"});
    // Group 1 holds six of the seven rows: 48.15 less the 2.00 of the gone goods item = 46.15.
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.getTotalSum(), QString("46.15"));
}

void TestModelReportSales::getters_outsideTheTable()
{
    ModelReportSales model(&m_session->dao);
    load(model, kChristmas, kLastDay, "m");
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // Month grouping: four fixed columns plus 2024.12 and 2025.01.
    QCOMPARE(columns, 6);
    // Each pair lies just outside one edge: before the first row or column, or at the row or
    // column count itself.
    for (const auto &[row, column] : QList<std::pair<int, int>> {{-1, 0}, {0, -1}, {rows, 0}, {0, columns}}) {
        QCOMPARE(model.data(model.index(row, column)), QVariant());
        QCOMPARE(model.getColorOfColumn(column, row), QVariant());
        QCOMPARE(model.getBoldOfColumn(column, row), false);
    }
    QCOMPARE(model.getColWidth(columns), 0);
    QCOMPARE(model.getColWidth(-1), 0);
    QCOMPARE(model.getAlignOfColumn(columns), QVariant());
    QCOMPARE(model.getAlignOfColumn(-1), QVariant());
    QCOMPARE(model.headerData(columns, Qt::Horizontal), QVariant());
    QCOMPARE(model.headerData(-1, Qt::Horizontal), QVariant());
    // Headers answer nothing for the tooltip role.
    QCOMPARE(model.headerData(4, Qt::Horizontal, Qt::ToolTipRole), QVariant());
    QCOMPARE(model.getGoodsOfRow(-1), QString());
    QCOMPARE(model.getGoodsOfRow(rows), QString());
    QVERIFY(!model.getGoodsOfRow(rows - 1).isEmpty());
    // For a cell the tooltip role returns what the display role does.
    QCOMPARE(model.data(model.index(rows - 1, columns - 1), Qt::ToolTipRole),
        model.data(model.index(rows - 1, columns - 1)));
}

void TestModelReportSales::loadData_whileRunningRunsOnceMoreAfter()
{
    ModelReportSales model(&m_session->dao);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    int nested = 0;
    // Each caption of the first run asks for another load from inside that run.
    connect(&model, &ModelReportSales::sgnSetProgressCaption, &model, [&] {
        // Asked during the first run only; the second run starts once the first has closed its reset.
        if (reset.count() > 0)
            return;
        // The first run builds its rows aside: its reset begins only once they are built.
        QCOMPARE(aboutToReset.count(), 0);
        ++nested;
        model.loadData();
    });
    LogCapture log;
    load(model, kChristmas, kLastDay, "w");
    // The first run emits its caption twice, so loadData is asked for twice while it runs; both
    // asks are logged, yet they lead to one further run only: two resets in all, each closed
    // before the next began.
    QCOMPARE(nested, 2);
    QCOMPARE(log.count("loadData again after the running load"), 2);
    QCOMPARE(aboutToReset.count(), 2);
    QCOMPARE(reset.count(), 2);
    // The rerun shows the same seven rows and total as a single load.
    QCOMPARE(model.rowCount(), 7);
    QCOMPARE(model.getTotalSum(), QString("48.15"));
}

void TestModelReportSales::loadData_serverErrorShownOnce()
{
    // A session of its own: making this server refuse must not spoil the shared one for later
    // tests.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", yearEndFixtures()}), qPrintable(session.error));
    ModelReportSales model(&session.dao);
    load(model, kChristmas, kLastDay, "w");
    QCOMPARE(model.rowCount(), 7);

    // The helper makes the server refuse and checks the failed load; if it failed, the checks
    // below would only repeat its failure.
    checkLoadFromRefusingServer(model, session, "loadData");
    if (QTest::currentTestFailed())
        return;
    // After the failed load the period columns are gone and the total is back to 0.00.
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.getTotalSum(), QString("0.00"));
}

void TestModelReportSales::findNext_nameBarcodeVendorCode()
{
    ModelReportSales model(&m_session->dao);
    load(model, kChristmas, kLastDay, "y");
    // Search is case-insensitive and covers vendor code, barcode and name; from -1 it starts at
    // the first row.
    const int b2 = int(columnCells(model, 3).indexOf("B-2"));
    QCOMPARE(model.findNext("b-2", -1), b2);
    QCOMPARE(model.findNext("4810000000116", -1), b2);
    QCOMPARE(model.findNext("сыр", -1), int(columnCells(model, 1).indexOf(kCheese)));
    // "2024" is only a period title here and in no name, barcode or vendor code, so nothing is
    // found.
    QCOMPARE(model.findNext("2024", -1), -1);
    // From the last row there is no row after it, even for an empty text.
    QCOMPARE(model.findNext("", model.rowCount() - 1), -1);
}

void TestModelReportSales::buildSalesPivot_roundingRowsAndGroups()
{
    const QDate day(2024, 3, 5);
    // Record 0 is nameless in group 2, record 5 is in group 2 but shares goods and barcode with
    // records 1 and 2, record 6 is nameless in group 1, and records 3 and 4 have zero sums.
    QList<Vorel::RepSalesItemPlain> records {
        record("", "", day, 0.1, "2"),
        record("Чай", "1", day, 0.1),
        record("Чай", "1", day.addDays(1), 0.2),
        record("Чай", "2", day, 0.0),
        record("Кофе", "3", day.addMonths(1), 0.0),
        record("Чай", "1", day.addDays(2), 0.005, "2"),
        record("", "", day, 1.0, "1"),
    };
    QList<double> progress;
    // Groups by month with only sales group 1 ticked; the callback collects each progress fraction
    // reported.
    const RepSalesPivot pivot = buildSalesPivot(records, "m", {"1"}, [&](double value) { progress << value; });

    // Exactly two progress values are reported, 0.5 then 0.8.
    QCOMPARE(progress, (QList<double> {0.5, 0.8}));
    // A zero sum makes no column (April) and no row (barcode 2); the record of group 2 still adds.
    QCOMPARE(pivot.labels, QStringList {"2024.03"});
    // Two rows: tea, and the nameless group-1 record under "ТОВАР/УСЛУГА".
    QCOMPARE(pivot.goods.size(), 2);
    QCOMPARE(pivot.goods.at(0).goods(), QString("Чай"));
    QCOMPARE(pivot.goods.at(1).goods(), QString("ТОВАР/УСЛУГА"));
    // 0.1 + 0.2 = 0.30000000000000004, then + 0.005 rounds half up.
    QCOMPARE(pivot.sums.at(0).at(0), 0.31);
    // The nameless record of group 2 was left unnamed and adds to no row.
    QCOMPARE(records.at(0).goods(), QString());
    // The pivot names the nameless group-1 record in the caller's own list.
    QCOMPARE(records.at(6).goods(), QString("ТОВАР/УСЛУГА"));
    QCOMPARE(pivot.sums.at(1).at(0), 1.0);
    // 1.31 = 0.31 for tea + 1.0 for the nameless row.
    QCOMPARE(pivot.grandTotal, 1.31);
}

void TestModelReportSales::exportExcel_numbersAsNumbers()
{
    ModelReportSales model(&m_session->dao);
    load(model, kChristmas, kLastDay, "w");
    // recorder.opened lists the URLs the export asked to open.
    FileOpenRecorder recorder;
    QVERIFY(model.exportExcel());

    // The workbook is saved in the documents folder under the report's title.
    const QString file = QDir(m_documents).filePath("Продажи товаров.xlsx");
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    // The sheet has no running-number column: A name, B barcode, C vendor code, then D to F weeks
    // 52, 01 and 02.
    QCOMPARE(sheet.cells.value("A1").value, QString("Наименование"));
    QCOMPARE(sheet.cells.value("C1").value, QString("Артикул"));
    QCOMPARE(sheet.cells.value("F1").value, QString("2025 нед 02"));
    // One header row plus seven goods rows.
    QCOMPARE(sheet.rowCount, 8);
    // Sheet rows start at 1 and follow one header row, so model row r is sheet row r + 2.
    const int water = int(columnCells(model, 2).indexOf("4810000000307")) + 2;
    const QString row = QString::number(water);
    QCOMPARE(sheet.cells.value("A" + row).value, kWater);
    // The barcode is a string cell ("s"), so its digits are kept as text.
    QCOMPARE(sheet.cells.value("B" + row).type, QString("s"));
    QCOMPARE(sheet.cells.value("B" + row).value, QString("4810000000307"));
    // Water has no sum in week 52, so its D cell is missing or empty.
    QVERIFY(!sheet.cells.contains("D" + row) || sheet.cells.value("D" + row).value.isEmpty());
    // Sums are numeric cells ("n"), with negatives kept.
    QCOMPARE(sheet.cells.value("E" + row).type, QString("n"));
    QCOMPARE(sheet.cells.value("E" + row).value.toDouble(), -1.78);
    QCOMPARE(sheet.cells.value("F" + row).value.toDouble(), 0.89);
}

void TestModelReportSales::exportExcel_failureIsShown()
{
    ModelReportSales model(&m_session->dao);
    load(model, kChristmas, kLastDay, "w");
    // A directory at the export path makes saving fail.
    const QString blocked = QDir(m_documents).filePath("Продажи товаров.xlsx");
    QFile::remove(blocked);
    QVERIFY(QDir().mkpath(blocked));
    QSignalSpy shown(&model, &ModelReportSales::sgnShowError);
    FileOpenRecorder recorder;
    // The writer's warning is expected, so failOnWarning does not trip on it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("error:"));
    const bool written = model.exportExcel();
    // Removed before any check so a failing check cannot leave the directory behind.
    QDir().rmdir(blocked);

    QVERIFY(!written);
    // One error naming the file, nothing opened, and the loaded seven rows still shown.
    QCOMPARE(shown.count(), 1);
    QVERIFY(shown.at(0).at(0).toString().contains("Продажи товаров.xlsx"));
    QVERIFY(recorder.opened.isEmpty());
    QCOMPARE(model.rowCount(), 7);
}

void TestModelReportSales::getVatChoices_anyRateThenTheVatList_data()
{
    QTest::addColumn<bool>("withVatList");
    QTest::addColumn<QStringList>("choices");
    // Rates come as fractions: 0.1 for 10%; "any rate" is -1 and always comes first.
    QTest::newRow("the rates of the VAT list after any rate")
        << true << QStringList {"Любые НДС=-1", "НДС 0%=0", "НДС 10%=0.1", "НДС 20%=0.2", "НДС 25%=0.25"};
    QTest::newRow("no VAT list: any rate alone") << false << QStringList {"Любые НДС=-1"};
}

// The filter offers the rates of the program's one VAT list; its "no VAT" entry becomes "any rate".
void TestModelReportSales::getVatChoices_anyRateThenTheVatList()
{
    QFETCH(bool, withVatList);
    QFETCH(QStringList, choices);
    ModelVAT vat;
    ModelReportSales model(&m_session->dao);
    // Without setVatList the model has only "any rate" to offer.
    if (withVatList)
        model.setVatList(&vat);
    QStringList shown;
    for (const QVariant &choice : model.getVatChoices()) {
        const QVariantMap map = choice.toMap();
        // Exactly these two keys; QVariantMap returns its keys sorted.
        QCOMPARE(map.keys(), (QStringList {"fldText", "fldValue"}));
        QCOMPARE(map.value("fldValue").typeId(), QMetaType::Double);
        shown << map.value("fldText").toString() + "=" + QString::number(map.value("fldValue").toDouble());
    }
    QCOMPARE(shown, choices);
}

QTEST_MAIN(TestModelReportSales)
#include "tst_modelreportsales.moc"
