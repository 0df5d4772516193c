/*
 * Qt Test suite for the movement-of-goods report model. initTestCase starts one server session on
 * the movement fixtures and loads the storage list. Most tests then build a model, set dates,
 * places and the deleted option through load, and check the cells, colours, bold flags, requests
 * sent to the server, progress captions and log lines. The last tests call mergeBeginEndRows and
 * generateGoodsBalanceMovements directly on a hand-built RepMovementData. init makes any
 * unexpected warning fail and clears the server's recorded requests, so a test that expects a
 * warning must declare it with ignoreMessage first.
 */
#include "ModelReportMovementGoods.h"

#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "ModelRsStorages.h"
#include "ReportChecks.h"
#include "ServerSession.h"
#include "TableCells.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"
#include "vorelutils.h"

#include <QColor>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Storage ids passed as place filters. The expected descriptions show kHall as "Торговый зал" and
// kStoreTwo as "Склад №2".
const QString kHall = QStringLiteral("st-hall");
const QString kStoreTwo = QStringLiteral("st-two");
// Names as column 1 shows them. The two rye goods share kRye, so the tests tell them apart by
// barcode.
const QString kMilk = QStringLiteral("Молоко 3,2% 1 л");
const QString kSugar = QStringLiteral("Сахар 1 кг");
const QString kSalt = QStringLiteral("Соль");
const QString kCheese = QStringLiteral("Сыр Российский");
const QString kRye = QStringLiteral("Хлеб ржаной");
// Barcodes from column 2. They key figuresByBarcode because names repeat across rows.
const QString kMilkCode = QStringLiteral("4810000000017");
const QString kSugarCode = QStringLiteral("4810000000406");
const QString kCheeseCode = QStringLiteral("2200001");
const QString kRye1Code = QStringLiteral("4810000000109");
const QString kRye2Code = QStringLiteral("4810000000116");

// Expected foregrounds: black for plain cells, teal for the beginning and end columns when they
// are not negative, red when they are negative, and gray for every cell of a deleted goods row.
const QColor kBlack(QStringLiteral("black"));
const QColor kRed(QStringLiteral("red"));
const QColor kGray(QStringLiteral("gray"));
const QColor kTeal(0x06, 0x5d, 0x6f);

QString movementFixtures()
{
    // VR_TEST_DATA_DIR is a string macro defined at build time, joined to the suffix by literal
    // concatenation.
    return QStringLiteral(VR_TEST_DATA_DIR "/movement");
}

/** Beginning, the six movements and the end (columns 4 to 11) of every row, by barcode. */
QMap<QString, QStringList> figuresByBarcode(const QAbstractItemModel &model)
{
    // Keying by barcode makes the comparison independent of row order. QMap::insert lets a later
    // row with the same barcode replace an earlier one.
    QMap<QString, QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.insert(model.data(model.index(row, 2)).toString(), rowCells(model, row).mid(4));
    return rows;
}

RepRestGoodsRow restLine(const QString &id, const QString &name, double quantity, bool deleted = false)
{
    // Figures are derived from quantity: 1.5 per unit at retail and 1 per unit at cost, so
    // quantity 8 gives retailValue 12 and costValue 8. hasTotals is true, which sets these lines
    // apart from the zero lines the merge adds.
    RepRestGoodsRow line;
    line.goodsId = id;
    line.name = name;
    line.barcode = id + QStringLiteral("-code");
    line.quantity = quantity;
    line.retailPrice = 1.5;
    line.retailValue = 1.5 * quantity;
    line.costValue = quantity;
    line.unitCost = 1;
    line.hasTotals = true;
    line.deleted = deleted;
    return line;
}

Vorel::GoodsBalanceGroupedPlain grouped(const QString &goodsId, const QString &type, double quantity)
{
    // One grouped balance row of a given movement type, as generateGoodsBalanceMovements receives
    // them from the server.
    Vorel::GoodsBalanceGroupedPlain row;
    row.setGoodsId(goodsId);
    row.setType(type);
    row.setQuantity(quantity);
    return row;
}

/** A line as "id quantity", what the builder aligns and what a row shows of it. */
QStringList idsAndQuantities(const QList<RepRestGoodsRow> &lines)
{
    // QString::number drops trailing zeros, so a line reads as "g-1 8" rather than with decimals.
    QStringList texts;
    for (const RepRestGoodsRow &line : lines)
        texts << line.goodsId + ' ' + QString::number(line.quantity);
    return texts;
}

QStringList movementTexts(const RepMovementItem &item)
{
    // The six figures in column order: income, posting, move, write-off, sales, returns. An
    // untouched item reads "0" six times.
    return {QString::number(item.income), QString::number(item.posting), QString::number(item.move),
        QString::number(item.writeOff), QString::number(item.sales), QString::number(item.returns)};
}

/** The model with indexes of any row and column, as a view may hold them past a reset. */
class OpenModel : public ModelReportMovementGoods
{
public:
    using ModelReportMovementGoods::ModelReportMovementGoods;
    using QAbstractItemModel::createIndex;
};

} // namespace

// m_session and m_storages last for the whole run and are shared by every test that uses load.
// Each test builds its own model.
class TestModelReportMovementGoods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columns_asTheTableDrawsThem();
    void loadData_periodsPlacesAndDeleted_data();
    void loadData_periodsPlacesAndDeleted();
    void loadData_requestsTheDayBeforeAndThePeriod();
    void loadData_unsetDatesAreToday();
    void loadData_sameNamesKeepTheirOwnFigures();
    void cellLooks_grayDeletedRedNegative();
    void outsideTheTable_emptyAnswers();
    void loadData_failedStepLeavesEmptyTable_data();
    void loadData_failedStepLeavesEmptyTable();
    void resetFilters_startPlacesAndDeleted();
    void findNext_nameBarcodeVendorCode();
    void exportExcel_reportAsShown();
    void exportExcel_failureIsShown();
    void mergeBeginEndRows_alignsByGoodsId_data();
    void mergeBeginEndRows_alignsByGoodsId();
    void generateGoodsBalanceMovements_byType_data();
    void generateGoodsBalanceMovements_byType();
    void generateGoodsBalanceMovements_unknownGoodsLoggedAndProgress();

private:
    // Sets the whole filter and loads. An empty places list means every place, as the first data
    // rows show.
    void load(ModelReportMovementGoods &model, const QDate &from, const QDate &to, const QStringList &places = {},
        bool withDeleted = false);

    // Temporary home directory, so settings and exported files stay out of the real home.
    // m_documents is the documents folder inside it, where exports land.
    QTemporaryDir m_home;
    QString m_documents;
    std::unique_ptr<ServerSession> m_session;
    std::unique_ptr<ModelRsStorages> m_storages;
};

void TestModelReportMovementGoods::initTestCase()
{
    // Order matters here: the home is redirected before the session starts, and the storages load
    // after the session exists because they read through its dao.
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start({"--fixtures", movementFixtures()}), qPrintable(m_session->error));
    m_storages = std::make_unique<ModelRsStorages>(&m_session->dao);
    m_storages->loadData();
    // Both fixture places must be known, because the descriptions name the places through
    // sgnGetRsStorageNameById.
    QCOMPARE(m_storages->rowCount(), 2);
}

void TestModelReportMovementGoods::init()
{
    // Any warning that no test has declared with ignoreMessage fails the test.
    QTest::failOnWarning(QRegularExpression(".*"));
    // requestedBounds and lastPipelineMatch read the recorded requests, so each test starts with
    // an empty record.
    m_session->server.clearRecords();
}

void TestModelReportMovementGoods::load(
    ModelReportMovementGoods &model, const QDate &from, const QDate &to, const QStringList &places, bool withDeleted)
{
    // UniqueConnection keeps repeated loads on one model from connecting the name lookup twice.
    connect(&model, &ModelReportMovementGoods::sgnGetRsStorageNameById, m_storages.get(),
        &ModelRsStorages::getRsStorageNameById, Qt::UniqueConnection);
    model.setFilterDateFrom(from);
    model.setFilterDateTo(to);
    model.setFilterRsStorageMap(ticked(places));
    // Without the "ShowDeleted" option, deleted goods such as the cheese are left out of the
    // table.
    model.setFilterOptionsMap(withDeleted ? QVariantMap {{"ShowDeleted", true}} : QVariantMap());
    model.loadData();
}

void TestModelReportMovementGoods::columns_asTheTableDrawsThem()
{
    OpenModel model(&m_session->dao);
    QCOMPARE(model.columnCount(), 12);
    // Each entry is a header title, a width and an alignment value, as columnLooks reports them.
    QCOMPARE(columnLooks(model),
        (QStringList {"Номер 40 2", "Товар 450 1", "Штрихкод 120 132", "Артикул 100 132", "На начало 90 2",
            "Поступление 90 2", "Оприходов. 90 2", "Перемещение 90 2", "Списание 90 2", "Продажи 90 2",
            "Возвр/Отмен 90 2", "На конец 90 2"}));
    // Column 12 is past the last column, so it has no header, and column 0 has no tooltip.
    QCOMPARE(model.headerData(12, Qt::Horizontal), QVariant());
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole), QVariant());

    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12));
    // Only the beginning and end columns, 4 and 11, are teal and bold. Every other column stays
    // black and plain.
    QCOMPARE(rowColors(model, 0),
        (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kTeal, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kTeal}));
    QCOMPARE(rowBold(model, 0),
        (QList<bool> {false, false, false, false, true, false, false, false, false, false, false, true}));
    // createIndex reaches a column past the count; data answers it with the placeholder "--?--"
    // instead of an empty value.
    QCOMPARE(model.data(model.createIndex(0, 12)).toString(), QString("--?--"));
}

void TestModelReportMovementGoods::loadData_periodsPlacesAndDeleted_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<bool>("withDeleted");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QMap<QString, QStringList>>("figures");
    QTest::addColumn<QString>("description");

    const QDate first(2025, 3, 10);
    const QDate last(2025, 3, 12);
    // Figures are fixed-point with three decimals, so weighed goods show grams.
    const QString zero = QStringLiteral("0.000");
    // beginning, income, posting, move, write-off, sales, returns, end
    const QStringList rye1 {"8.000", zero, zero, zero, "1.000", "2.000", zero, "5.000"};
    // Cheese balances like this: 2.5 + 0.25 posted - 0.735 sold = 2.015.
    const QStringList cheese {"2.500", zero, "0.250", zero, zero, "0.735", zero, "2.015"};
    const QStringList sugar {zero, "12.000", zero, zero, zero, zero, zero, "12.000"};
    const QStringList rye2 {"3.000", zero, zero, zero, zero, "1.000", zero, "2.000"};

    // Across every place, milk runs 15 + 20 income - 6 sold + 3 returned = 32. Its +6 in the hall
    // and -6 in the store sum to 0 in the move column.
    QTest::newRow("every place: a move between them nets out, the deleted cheese is left out")
        << first << last << QStringList() << false << QStringList {kMilk, kSugar, kRye, kRye}
        << QMap<QString, QStringList> {{kMilkCode, {"15.000", "20.000", zero, zero, zero, "6.000", "3.000", "32.000"}},
               {kSugarCode, sugar}, {kRye1Code, rye1}, {kRye2Code, rye2}}
        << "За период с 10.03.2025 по 12.03.2025";
    QTest::newRow("every place with the deleted goods: the weighed cheese to the gram")
        << first << last << QStringList() << true << QStringList {kMilk, kSugar, kCheese, kRye, kRye}
        << QMap<QString, QStringList> {{kMilkCode, {"15.000", "20.000", zero, zero, zero, "6.000", "3.000", "32.000"}},
               {kSugarCode, sugar}, {kCheeseCode, cheese}, {kRye1Code, rye1}, {kRye2Code, rye2}}
        << "За период с 10.03.2025 по 12.03.2025";
    // Hall milk runs 10 + 6 moved in - 6 sold + 3 returned = 13. Sugar and rye-2 have no hall rest
    // and do not appear.
    QTest::newRow("the hall: the move brings 6 in, goods kept only in the store are left out")
        << first << last << QStringList {kHall} << true << QStringList {kMilk, kCheese, kRye}
        << QMap<QString, QStringList> {{kMilkCode, {"10.000", zero, zero, "6.000", zero, "6.000", "3.000", "13.000"}},
               {kCheeseCode, cheese}, {kRye1Code, rye1}}
        << "За период с 10.03.2025 по 12.03.2025 по местам хранения:Торговый зал";
    // Store milk runs 5 + 20 - 6 moved out = 19. Sugar begins at zero and ends at 12.
    QTest::newRow("the store: the move takes 6 out, sugar comes in with no rest before")
        << first << last << QStringList {kStoreTwo} << false << QStringList {kMilk, kSugar, kRye}
        << QMap<QString, QStringList> {{kMilkCode, {"5.000", "20.000", zero, "-6.000", zero, zero, zero, "19.000"}},
               {kSugarCode, sugar}, {kRye2Code, rye2}}
        << "За период с 10.03.2025 по 12.03.2025 по местам хранения:Склад №2";
    // An unset end date becomes the start date, so the period is the 13th alone and it begins with
    // the 12th's end figures. Both places appear in the description.
    QTest::newRow("the day after: the rests of the 12th to begin with, entries of the 13th only")
        << QDate(2025, 3, 13) << ReportTableModel::unsetDate() << QStringList {kHall, kStoreTwo} << false
        << QStringList {kMilk, kSugar, kRye, kRye}
        << QMap<QString, QStringList> {{kMilkCode, {"32.000", zero, zero, zero, zero, "3.000", zero, "29.000"}},
               {kSugarCode, {"12.000", zero, zero, zero, zero, zero, zero, "12.000"}},
               {kRye1Code, {"5.000", zero, zero, zero, zero, zero, zero, "5.000"}},
               {kRye2Code, {"2.000", "10.000", zero, zero, zero, zero, zero, "12.000"}}}
        << "За период с 13.03.2025 по 13.03.2025 по местам хранения:Склад №2, Торговый зал";
    // Rye-1 shows the same figures as for the whole period, so all of its movements fall on the
    // 12th, including a write-off at that day's last second.
    QTest::newRow("the last day alone: the write-off at its last second counts")
        << last << last << QStringList() << false << QStringList {kMilk, kSugar, kRye, kRye}
        << QMap<QString, QStringList> {{kMilkCode, {"32.000", zero, zero, zero, zero, zero, zero, "32.000"}},
               {kSugarCode, sugar}, {kRye1Code, rye1},
               {kRye2Code, {"2.000", zero, zero, zero, zero, zero, zero, "2.000"}}}
        << "За период с 12.03.2025 по 12.03.2025";
}

void TestModelReportMovementGoods::loadData_periodsPlacesAndDeleted()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, places);
    QFETCH(bool, withDeleted);
    QFETCH(QStringList, names);
    using Figures = QMap<QString, QStringList>;
    QFETCH(Figures, figures);
    QFETCH(QString, description);

    // Each data row loads into a fresh model, so filters never carry over between rows.
    ModelReportMovementGoods model(&m_session->dao);
    QSignalSpy error(&model, &ModelReportMovementGoods::sgnShowError);
    load(model, from, to, places, withDeleted);

    QCOMPARE(error.count(), 0);
    QCOMPARE(model.getError(), QString());
    QCOMPARE(columnCells(model, 1), names);
    QCOMPARE(model.getRowsCount(), names.size());
    QCOMPARE(figuresByBarcode(model), figures);
    QCOMPARE(model.getFilterTextDescription(), description);

    // Each row balances: what lay there, plus what came in, less what went out, is what lies there.
    for (int row = 0; row < model.rowCount(); ++row) {
        // The formula checks the model's sign rules: write-off and sales are subtracted and
        // returns added. For rye-1 that is 8 - 1 - 2 = 5. The result must match column 11 as text
        // with three decimals.
        const RepMovementItem item = model.movement(row);
        const double balance = model.beginningLine(row).quantity + item.income + item.posting + item.move
            - item.writeOff - item.sales + item.returns;
        QCOMPARE(fixedToText(balance, 3), model.data(model.index(row, 11)).toString());
        // Column 0 numbers the rows from 1.
        QCOMPARE(model.data(model.index(row, 0)).toString(), QString::number(row + 1));
    }
}

void TestModelReportMovementGoods::loadData_requestsTheDayBeforeAndThePeriod()
{
    ModelReportMovementGoods model(&m_session->dao);
    QSignalSpy captions(&model, &ModelReportMovementGoods::sgnSetProgressCaption);
    QSignalSpy progress(&model, &ModelReportMovementGoods::sgnSetProgress);
    LogCapture log;
    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12), {kHall});

    // The beginning rest is asked up to the first day and the end rest up to the day after the
    // last, so 10 to 12 March gives bounds 10 and 13.
    QCOMPARE(requestedBounds(m_session->server, "$lte"), (QStringList {"2025-03-10", "2025-03-13"}));
    // A place filter reaches the server as an "$in" list holding only the ticked storage ids.
    QCOMPARE(
        lastPipelineMatch(m_session->server).value("StorageId").toObject().value("$in").toArray(), QJsonArray {kHall});
    QStringList texts;
    for (const QList<QVariant> &caption : std::as_const(captions))
        texts << caption.at(0).toString();
    // The eight captions come in this order, one before each step. The failed-step test relies on
    // this order to cut the server just before a given step.
    QCOMPARE(texts,
        (QStringList {"Данные на начало периода", "Данные на конец периода", "Группировка по местам - начало",
            "Группировка по местам - конец", "Расчет остатков на начало", "Расчет остатков на конец",
            "Расчет данных по балансу", "Построение отчета"}));
    // The first progress value sent is 0.15.
    QCOMPARE(progress.first().at(0).toDouble(), 0.15);
    // Sugar first comes in on the last day; the deleted cheese is not asked for.
    QCOMPARE(log.count("loadData - getRepRestGoods_Plain on Begin - loaded cnt:3"), 1);
    QCOMPARE(log.count("loadData - getRepRestGoods_Plain on End - loaded cnt:4"), 1);
    QCOMPARE(log.count("loadData - Totals on Begin - loaded cnt:4"), 1);
    QCOMPARE(log.count("loadData - Totals on End - loaded cnt:5"), 1);
    // The hall's sums: milk moved, sold, refunded, cancelled; cheese posted, sold; rye sold, written off.
    QCOMPARE(log.count("loadData - getGoodsBalanceGrouped_Plain - loaded cnt:8"), 1);
    // The cheese's movements have no rest line to go to while deleted goods are hidden.
    QCOMPARE(log.count("generateGoodsBalanceMovements - goods not found in beg list g-cheese"), 2);
}

void TestModelReportMovementGoods::loadData_unsetDatesAreToday()
{
    ModelReportMovementGoods model(&m_session->dao);
    load(model, ReportTableModel::unsetDate(), ReportTableModel::unsetDate());
    // Both unset dates become today, so the period is one day and the bounds are today and
    // tomorrow.
    const QDate today = QDate::currentDate();
    QCOMPARE(
        model.getFilterTextDescription(), QStringLiteral("За период с %1 по %1").arg(today.toString("dd.MM.yyyy")));
    QCOMPARE(requestedBounds(m_session->server, "$lte"),
        (QStringList {today.toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)}));
    // Long after the fixture's days nothing moves: every row begins and ends alike.
    QCOMPARE(columnCells(model, 1), (QStringList {kMilk, kSugar, kSalt, kRye, kRye}));
    QCOMPARE(columnCells(model, 4), columnCells(model, 11));
}

void TestModelReportMovementGoods::loadData_sameNamesKeepTheirOwnFigures()
{
    ModelReportMovementGoods model(&m_session->dao);
    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12));
    // Rows are found by barcode because both rye goods show the same name.
    const int first = int(columnCells(model, 2).indexOf(kRye1Code));
    const int second = int(columnCells(model, 2).indexOf(kRye2Code));
    QVERIFY(first >= 0 && second >= 0);
    // Each row's beginning and end lines keep its own goods id, so figures for goods with the same
    // name are not swapped.
    QCOMPARE(model.beginningLine(first).goodsId, QString("g-rye-1"));
    QCOMPARE(model.endLine(first).goodsId, QString("g-rye-1"));
    QCOMPARE(model.beginningLine(second).goodsId, QString("g-rye-2"));
    QCOMPARE(model.endLine(second).goodsId, QString("g-rye-2"));
    // mid(3) starts at the vendor code column, then the eight figures.
    QCOMPARE(rowCells(model, first).mid(3),
        (QStringList {"B-1", "8.000", "0.000", "0.000", "0.000", "1.000", "2.000", "0.000", "5.000"}));
    QCOMPARE(rowCells(model, second).mid(3),
        (QStringList {"B-2", "3.000", "0.000", "0.000", "0.000", "0.000", "1.000", "0.000", "2.000"}));
}

void TestModelReportMovementGoods::cellLooks_grayDeletedRedNegative()
{
    ModelReportMovementGoods model(&m_session->dao);
    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12), {}, true);
    const int cheese = int(columnCells(model, 1).indexOf(kCheese));
    QVERIFY(cheese >= 0);
    // Deleted goods are gray in all twelve columns, but the beginning and end stay bold.
    QCOMPARE(rowColors(model, cheese), QList<QColor>(12, kGray));
    QCOMPARE(rowBold(model, cheese),
        (QList<bool> {false, false, false, false, true, false, false, false, false, false, false, true}));

    // Salt is sold on the 20th before it comes in: its rest is below zero from that day to the next.
    load(model, QDate(2025, 3, 20), QDate(2025, 3, 20));
    int salt = int(columnCells(model, 1).indexOf(kSalt));
    // Salt sold 2 with nothing in stock ends at -2, which turns column 11 red.
    QCOMPARE(rowCells(model, salt).mid(4),
        (QStringList {"0.000", "0.000", "0.000", "0.000", "0.000", "2.000", "0.000", "-2.000"}));
    QCOMPARE(rowColors(model, salt),
        (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kTeal, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kRed}));
    load(model, QDate(2025, 3, 21), QDate(2025, 3, 21));
    salt = int(columnCells(model, 1).indexOf(kSalt));
    // The next day begins at -2, shown red, and income of 5 brings it to 3, shown teal.
    QCOMPARE(rowCells(model, salt).mid(4),
        (QStringList {"-2.000", "5.000", "0.000", "0.000", "0.000", "0.000", "0.000", "3.000"}));
    QCOMPARE(rowColors(model, salt),
        (QList<QColor> {kBlack, kBlack, kBlack, kBlack, kRed, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kTeal}));
}

void TestModelReportMovementGoods::outsideTheTable_emptyAnswers()
{
    // Before any load the model has no rows. Every accessor answers empty or zero instead of
    // failing.
    OpenModel model(&m_session->dao);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.data(model.index(0, 0)), QVariant());
    QCOMPARE(model.getColorOfColumn(4, 0), QVariant());
    QVERIFY(!model.getBoldOfColumn(4, 0));
    QCOMPARE(model.beginningLine(0).goodsId, QString());
    QCOMPARE(model.endLine(0).quantity, 0.0);

    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12));
    const int rows = model.rowCount();
    QCOMPARE(rows, 4);
    // Rows -1, one past the end and further past all answer empty. createIndex is used because
    // index() would not build such indexes.
    for (const int row : {-1, rows, rows + 5}) {
        QCOMPARE(model.data(model.createIndex(row, 1)), QVariant());
        QCOMPARE(model.getColorOfColumn(4, row), QVariant());
        QVERIFY(!model.getBoldOfColumn(4, row));
        QCOMPARE(model.beginningLine(row).goodsId, QString());
        QCOMPARE(model.endLine(row).goodsId, QString());
        // A row out of range gives a movement with all six figures at zero.
        QCOMPARE(movementTexts(model.movement(row)), QStringList(6, "0"));
    }
    QCOMPARE(model.data(model.createIndex(0, -1)), QVariant());
    QCOMPARE(model.getColorOfColumn(-1, 0), QVariant());
    QCOMPARE(model.getColorOfColumn(12, 0), QVariant());
    // Column 12 is past the last column, so it has width 0 and no alignment.
    QCOMPARE(model.getColWidth(12), 0);
    QCOMPARE(model.getAlignOfColumn(12), QVariant());
}

void TestModelReportMovementGoods::loadData_failedStepLeavesEmptyTable_data()
{
    // caption is the progress text emitted just before the step that will fail. stepName starts
    // the warning the model logs for it.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("stepName");

    QTest::newRow("beginning costs") << "Данные на начало периода"
                                     << "loadData - getRepRestGoods_Plain on Begin";
    QTest::newRow("end costs") << "Данные на конец периода"
                               << "loadData - getRepRestGoods_Plain on End";
    QTest::newRow("beginning totals") << "Группировка по местам - начало"
                                      << "loadData - Totals on Begin";
    QTest::newRow("end totals") << "Группировка по местам - конец"
                                << "loadData - Totals on End";
    // This failure comes after both rests are built, so those built rests must not stay in the
    // table either.
    QTest::newRow("movements, after both rests were built") << "Расчет данных по балансу"
                                                            << "loadData - getGoodsBalanceGrouped_Plain";
}

void TestModelReportMovementGoods::loadData_failedStepLeavesEmptyTable()
{
    QFETCH(QString, caption);
    QFETCH(QString, stepName);

    // A private session, so attaching it to the refusing server leaves the shared m_session as it
    // was.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", movementFixtures()}), qPrintable(session.error));
    DemoServer refusing;
    // This second server answers every request with status ERR.
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    ModelReportMovementGoods model(&session.dao);
    model.setFilterDateFrom(QDate(2025, 3, 10));
    model.setFilterDateTo(QDate(2025, 3, 12));
    // A first successful load fills four rows, so the test can see the failure empty them.
    model.loadData();
    QCOMPARE(model.rowCount(), 4);

    // The server goes away just before the step's request.
    bool switched = false;
    // The switched flag makes the swap happen once, on the first emission of the matching caption.
    // attachTo's result confirms the swap took place.
    connect(&model, &ModelReportMovementGoods::sgnSetProgressCaption, this, [&](const QString &text) {
        if (text == caption && !switched)
            switched = session.attachTo(refusing, false);
    });
    QSignalSpy error(&model, &ReportTableModel::sgnShowError);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QString message = QStringLiteral("Текст ошибки отсутствует");
    // Both the critical log from the refused find and the step's warning are expected. Without
    // these, the warning would fail the test through failOnWarning.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QRegularExpression::escape(stepName + " - error:" + message) + "$"));
    // Only the start date changes. The description checked below must reflect this attempted
    // period even though loading failed.
    model.setFilterDateFrom(QDate(2025, 3, 11));
    model.loadData();

    QVERIFY(switched);
    // One reset shows the table was cleared once. One sgnShowError carries the same message that
    // getError keeps.
    QCOMPARE(reset.count(), 1);
    // An empty table after a failure would read as "no movement": the failure is shown.
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toString(), message);
    QCOMPARE(model.getError(), message);
    // Both row counts drop to 0, and row 0 answers empty in data and endLine.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getRowsCount(), 0);
    QCOMPARE(model.data(model.index(0, 11)), QVariant());
    QCOMPARE(model.endLine(0).goodsId, QString());
    QCOMPARE(model.getFilterTextDescription(), QString("За период с 11.03.2025 по 12.03.2025"));
}

void TestModelReportMovementGoods::resetFilters_startPlacesAndDeleted()
{
    ModelReportMovementGoods model(&m_session->dao);
    // The hall with deleted goods gives 3 rows: milk, cheese and rye-1.
    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12), {kHall}, true);
    QCOMPARE(model.rowCount(), 3);
    // resetFilters keeps the end date, so the start date is set again before reloading.
    model.resetFilters();
    model.setFilterDateFrom(QDate(2025, 3, 10));
    model.loadData();

    // The end date stays; places and deleted goods are back to every place, none deleted.
    QCOMPARE(model.getFilterTextDescription(), QString("За период с 10.03.2025 по 12.03.2025"));
    QCOMPARE(columnCells(model, 1), (QStringList {kMilk, kSugar, kRye, kRye}));
    // No "StorageId" in the pipeline match means the request covers every place. The missing
    // cheese in the names shows deleted goods are hidden again.
    QVERIFY(!lastPipelineMatch(m_session->server).contains("StorageId"));
}

void TestModelReportMovementGoods::findNext_nameBarcodeVendorCode()
{
    ModelReportMovementGoods model(&m_session->dao);
    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12));
    // findNext searches rows after the given one; -1 starts at the top, and -1 is returned when no
    // later row matches. Lowercase "хлеб" finds the "Хлеб ржаной" rows, 2 and 3.
    QCOMPARE(model.findNext("хлеб", -1), 2);
    QCOMPARE(model.findNext("хлеб", 2), 3);
    QCOMPARE(model.findNext("хлеб", 3), -1);
    // A barcode and a vendor code also match. The sugar row, row 1, answers both.
    QCOMPARE(model.findNext(kSugarCode, -1), 1);
    QCOMPARE(model.findNext("f-2", -1), 1);
}

void TestModelReportMovementGoods::exportExcel_reportAsShown()
{
    ModelReportMovementGoods model(&m_session->dao);
    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12), {kStoreTwo});
    // The recorder captures the file the export asks to open, so the test can check which path was
    // opened.
    FileOpenRecorder recorder;

    QVERIFY(model.exportExcel());
    // The file goes into the documents folder, named after the report title.
    const QString file = QDir(m_documents).filePath("Отчет Движение товаров.xlsx");
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    // A1 holds the title, A2 the filter description, row 3 the headers, and data starts at row 4.
    // Column H is the move and L the end, so store milk reads -6 and 19.
    QCOMPARE(sheet.cells.value("A1").value, QString("Отчет Движение товаров"));
    QCOMPARE(
        sheet.cells.value("A2").value, QString("За период с 10.03.2025 по 12.03.2025 по местам хранения:Склад №2"));
    QCOMPARE(sheet.cells.value("L3").value, QString("На конец"));
    QCOMPARE(sheet.cells.value("B4").value, kMilk);
    QCOMPARE(sheet.cells.value("H4").value, QString("-6.000"));
    QCOMPARE(sheet.cells.value("L4").value, QString("19.000"));
}

void TestModelReportMovementGoods::exportExcel_failureIsShown()
{
    // The message itself is the base's; here only that this report shows it and keeps it.
    ModelReportMovementGoods model(&m_session->dao);
    load(model, QDate(2025, 3, 10), QDate(2025, 3, 12));
    const QString blocked = QDir(m_documents).filePath("Отчет Движение товаров.xlsx");
    // A directory at the file's path makes the export fail. Any old file there is removed first so
    // the path can be taken.
    QFile::remove(blocked);
    QVERIFY(QDir().mkpath(blocked));
    QSignalSpy shown(&model, &ModelReportMovementGoods::sgnShowError);
    // Two "error:" warnings are expected during the failed export.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("error:"));
    const bool written = model.exportExcel();
    QDir().rmdir(blocked);

    QVERIFY(!written);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(model.getError(), shown.at(0).at(0).toString());
    QVERIFY(model.getError().contains("Отчет Движение товаров.xlsx"));
    // A failed export leaves the loaded table untouched.
    QCOMPARE(model.rowCount(), 4);
}

void TestModelReportMovementGoods::mergeBeginEndRows_alignsByGoodsId_data()
{
    QTest::addColumn<QList<RepRestGoodsRow>>("beginning");
    QTest::addColumn<QList<RepRestGoodsRow>>("end");
    QTest::addColumn<QStringList>("beginningAfter");
    QTest::addColumn<QStringList>("endAfter");

    // The two sides list goods in opposite orders. After the merge each index pairs the same
    // goods, so g-1 keeps 8 and 5 rather than taking g-2's figures.
    QTest::newRow("same names listed in opposite orders")
        << QList<RepRestGoodsRow> {restLine("g-1", "Хлеб", 8), restLine("g-2", "Хлеб", 3)}
        << QList<RepRestGoodsRow> {restLine("g-2", "Хлеб", 2), restLine("g-1", "Хлеб", 5)}
        << QStringList {"g-1 8", "g-2 3"} << QStringList {"g-1 5", "g-2 2"};
    // Goods found only at the end get a beginning line with quantity 0. Both lists come out in the
    // same order, g-a before g-b.
    QTest::newRow("an end line only: it begins at 0")
        << QList<RepRestGoodsRow> {restLine("g-b", "Б", 1)}
        << QList<RepRestGoodsRow> {restLine("g-b", "Б", 1), restLine("g-a", "А", 12)} << QStringList {"g-a 0", "g-b 1"}
        << QStringList {"g-a 12", "g-b 1"};
    // Goods found only at the beginning get an end line with their beginning quantity: g-a begins
    // and ends at 7.
    QTest::newRow("a beginning line only: it ends as it began")
        << QList<RepRestGoodsRow> {restLine("g-b", "Б", 4), restLine("g-a", "А", 7)}
        << QList<RepRestGoodsRow> {restLine("g-b", "Б", 2)} << QStringList {"g-a 7", "g-b 4"}
        << QStringList {"g-a 7", "g-b 2"};
    QTest::newRow("both empty") << QList<RepRestGoodsRow>() << QList<RepRestGoodsRow>() << QStringList()
                                << QStringList();
}

void TestModelReportMovementGoods::mergeBeginEndRows_alignsByGoodsId()
{
    QFETCH(QList<RepRestGoodsRow>, beginning);
    QFETCH(QList<RepRestGoodsRow>, end);
    QFETCH(QStringList, beginningAfter);
    QFETCH(QStringList, endAfter);

    RepMovementData data;
    data.beginning.lines = beginning;
    data.end.lines = end;
    mergeBeginEndRows(&data);
    QCOMPARE(idsAndQuantities(data.beginning.lines), beginningAfter);
    QCOMPARE(idsAndQuantities(data.end.lines), endAfter);
    // The two lists must match index by index in name and barcode, because a row reads its
    // beginning and end at the same index.
    for (qsizetype i = 0; i < data.beginning.lines.size(); ++i) {
        const RepRestGoodsRow &line = data.beginning.lines.at(i);
        QCOMPARE(line.name, data.end.lines.at(i).name);
        QCOMPARE(line.barcode, data.end.lines.at(i).barcode);
        // A line added to the beginning keeps its texts and carries no figures.
        if (line.quantity == 0)
            QVERIFY(line.costValue == 0 && line.retailValue == 0 && line.retailPrice == 0 && !line.hasTotals);
    }
}

void TestModelReportMovementGoods::generateGoodsBalanceMovements_byType_data()
{
    QTest::addColumn<QList<Vorel::GoodsBalanceGroupedPlain>>("rows");
    QTest::addColumn<QStringList>("figures");

    using Rows = QList<Vorel::GoodsBalanceGroupedPlain>;
    // The type names map to columns one to one. Several rows of one type add up, so moves of -6
    // and 2 give -4.
    QTest::newRow("income") << Rows {grouped("g-a", "Income", 5)} << QStringList {"5", "0", "0", "0", "0", "0"};
    QTest::newRow("posting") << Rows {grouped("g-a", "Posting", 0.25)} << QStringList {"0", "0.25", "0", "0", "0", "0"};
    QTest::newRow("move both ways") << Rows {grouped("g-a", "Move", -6), grouped("g-a", "Move", 2)}
                                    << QStringList {"0", "0", "-4", "0", "0", "0"};
    // Write-off and check quantities are negated: a write-off of 2 reads -2, and a check of -3
    // reads 3 as a sale.
    QTest::newRow("write-off 2 reads -2")
        << Rows {grouped("g-a", "Writeoff", 2)} << QStringList {"0", "0", "0", "-2", "0", "0"};
    QTest::newRow("check -3 reads 3") << Rows {grouped("g-a", "Check", -3)}
                                      << QStringList {"0", "0", "0", "0", "3", "0"};
    QTest::newRow("refund and cancellation add up") << Rows {grouped("g-a", "Refund", 1),
        grouped("g-a", "Cancellation", 2)} << QStringList {"0", "0", "0", "0", "0", "3"};
    // Types are matched with exact case. Unknown types such as "Inventory" are ignored, so all six
    // figures stay at zero.
    QTest::newRow("types are compared exactly") << Rows {grouped("g-a", "income", 5), grouped("g-a", "Inventory", 4),
        grouped("g-a", "CHECK", -1)} << QStringList {"0", "0", "0", "0", "0", "0"};
}

void TestModelReportMovementGoods::generateGoodsBalanceMovements_byType()
{
    QFETCH(QList<Vorel::GoodsBalanceGroupedPlain>, rows);
    QFETCH(QStringList, figures);

    RepMovementData data;
    // There is one movement per rest line, in line order. The second line, g-b, receives nothing,
    // so it must stay all zeros.
    data.beginning.lines = {restLine("g-a", "А", 1), restLine("g-b", "Б", 1)};
    data.end.lines = data.beginning.lines;
    // The progress callback is left empty here; the last test checks progress.
    generateGoodsBalanceMovements(&data, rows, [](double) {});
    QCOMPARE(data.movements.size(), 2);
    QCOMPARE(movementTexts(data.movements.at(0)), figures);
    QCOMPARE(movementTexts(data.movements.at(1)), QStringList(6, "0"));
}

void TestModelReportMovementGoods::generateGoodsBalanceMovements_unknownGoodsLoggedAndProgress()
{
    RepMovementData data;
    data.beginning.lines = {restLine("g-a", "А", 1)};
    data.end.lines = data.beginning.lines;
    // Row 10 names goods missing from the rest lines. It is logged as critical and skipped, so
    // income adds up 599 of the 600 ones.
    QList<Vorel::GoodsBalanceGroupedPlain> rows(600, grouped("g-a", "Income", 1));
    rows[10] = grouped("g-gone", "Income", 100);
    QList<double> progress;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("goods not found in beg list g-gone$"));
    generateGoodsBalanceMovements(&data, rows, [&](double value) { progress << value; });
    QCOMPARE(data.movements.at(0).income, 599.0);
    // Progress is reported after rows 300 and 600. Each value is 0.5 + 0.5 × index / count, so the
    // pass fills the upper half of the range: about 0.749 and about 0.999.
    QCOMPARE(progress, (QList<double> {0.5 + 0.5 * 299 / 600, 0.5 + 0.5 * 599 / 600}));
}

// Runs the suite without a GUI application. The moc include that follows is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestModelReportMovementGoods)

#include "tst_modelreportmovementgoods.moc"
