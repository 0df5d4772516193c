/*
 * Tests the income prices report model, which lists the income prices set in a period with goods,
 * time set, document number and price. Most tests use a demo server started from the year-end
 * fixtures. A second server, started once in initTestCase from generated fixtures of exactly 20000
 * prices, checks the notice shown when the row limit is reached. load sets both dates and the
 * document number and calls loadData, and tests then read the cells, the log and the date bounds
 * in the last pipeline the server received, which init clears before each test. One test joins the
 * build through its progress signals to see what other work meets while the report waits on the
 * server.
 */
#include "ModelReportIncomePrices.h"

#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "ReportChecks.h"
#include "ServerSession.h"
#include "TableCells.h"
#include "TemporaryHome.h"
#include "WaitInputGuard.h"
#include "XlsxReader.h"

#include <QColor>
#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kMilk = QStringLiteral("Молоко 3,2% 1 л");
const QString kCheese = QStringLiteral("Сыр Российский");
const QString kRye = QStringLiteral("Хлеб ржаной");
// Shown through sgnShowError when the server sent as many prices as it sends at most.
const QString kCutNotice
    = QStringLiteral("Показаны только первые 20000 цен поступлений: список неполный. Сократите период отчета.");

// Every price of the two weeks, as the table shows it.
const QString kRye100 = QStringLiteral("Хлеб ржаной|4810000000109|B-1|25.12.2024 00:00|П-100|1.10");
const QString kMilk101 = QStringLiteral("Молоко 3,2% 1 л|4810000000017|A-001|26.12.2024 09:00|П-101|1.85");
const QString kRye101 = QStringLiteral("Хлеб ржаной|4810000000109|B-1|26.12.2024 09:00|П-101|1.05");
const QString kCheese7 = QStringLiteral("Сыр Российский|2200001|C-7|31.12.2024 23:30|О-7|18.00");
const QString kMilk102 = QStringLiteral("Молоко 3,2% 1 л|4810000000017|A-001|03.01.2025 10:30|П-102|1.90");
const QString kRye102 = QStringLiteral("Хлеб ржаной|4810000000116|B-2|03.01.2025 10:30|П-102|1.05");
const QString kMilk103 = QStringLiteral("Молоко 3,2% 1 л|4810000000017|A-001|07.01.2025 18:00|П-103|1.80");

/** Every row as "cell|cell|...", sorted: rows of one goods name come in no set order. */
QStringList sortedRows(const QAbstractItemModel &model)
{
    // Sorting both lists lets rows of one goods name, which come in no set order, be compared as
    // sets.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << rowCells(model, row).join(QLatin1Char('|'));
    rows.sort();
    return rows;
}

// Sorts a copy, so the expected list keeps its order for namesOf.
QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

/** The goods names of the rows, in the order given. */
QStringList namesOf(const QStringList &rows)
{
    QStringList names;
    for (const QString &row : rows)
        names << row.section(QLatin1Char('|'), 0, 0);
    return names;
}

/**
 * Exactly as many prices as the server sends at most: one set by document "Б-1" on 1 Feb 2025 and
 * the others by "Б-2" on 2 Feb.
 */
bool writeLimitFixtures(const QString &folder)
{
    QJsonArray prices;
    for (int i = 0; i < 20000; ++i) {
        // Only price 0 falls on 1 February, so a start on 2 February gets 19999 prices and a start
        // on 1 February all 20000.
        const bool first = i == 0;
        prices.append(QJsonObject {{"Id", "g-nails"}, {"Type", "Goods.IncPrice"}, {"Value", 0.05},
            {"DocId", first ? "wh-b1" : "wh-b2"},
            {"Position", first ? "2025-02-01T09:00:00.000" : "2025-02-02T09:00:00.000"}});
    }
    // The two income documents that give the prices their numbers Б-1 and Б-2.
    const QJsonArray documents {
        QJsonObject {{"Id", "wh-b1"}, {"Deleted", false}, {"Type", "Income"}, {"Number", "Б-1"},
            {"Position", "2025-02-01T09:00:00.000"}, {"Lines", QJsonArray()}},
        QJsonObject {{"Id", "wh-b2"}, {"Deleted", false}, {"Type", "Income"}, {"Number", "Б-2"},
            {"Position", "2025-02-02T09:00:00.000"}, {"Lines", QJsonArray()}},
    };
    const QJsonArray goods {QJsonObject {{"Id", "g-nails"}, {"Deleted", false}, {"Name", "Гвозди 100 мм"},
        {"Barcode", "4810000000505"}, {"VendorCode", "N-100"}, {"Price", 0.09}}};
    // False if any of the three files could not be written.
    return writeFixture(folder, "PeriodicElements", prices) && writeFixture(folder, "WhDocuments", documents)
        && writeFixture(folder, "Goods", goods);
}

} // namespace

class TestModelReportIncomePrices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columns_asTheTableDrawsThem();
    void loadData_pricesOfThePeriod_data();
    void loadData_pricesOfThePeriod();
    void loadData_defaultDates_data();
    void loadData_defaultDates();
    void loadData_rowLimitReachedIsShown_data();
    void loadData_rowLimitReachedIsShown();
    void loadData_serverErrorShownOnce();
    void loadData_buildIsTheOperatorsWait_data();
    void loadData_buildIsTheOperatorsWait();
    void resetFilters_bothDatesAndDocument();
    void findNext_nameBarcodeVendorCode();
    void exportExcel_noSubtitleRow();

private:
    void load(ModelReportIncomePrices &model, const QDate &from, const QDate &to, const QString &docNum = {});

    QTemporaryDir m_home;
    QString m_documents;
    // Declared before m_limits, so the folder is removed only after that server is destroyed.
    QTemporaryDir m_limitFixtures;
    std::unique_ptr<ServerSession> m_session;
    // Server holding the 20000 generated prices, used by the row-limit tests only.
    std::unique_ptr<ServerSession> m_limits;
};

void TestModelReportIncomePrices::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start({"--fixtures", yearEndFixtures()}), qPrintable(m_session->error));
    QVERIFY(m_limitFixtures.isValid());
    QVERIFY(writeLimitFixtures(m_limitFixtures.path()));
    m_limits = std::make_unique<ServerSession>();
    QVERIFY2(m_limits->start({"--fixtures", m_limitFixtures.path(), "--quiet"}), qPrintable(m_limits->error));
}

void TestModelReportIncomePrices::init()
{
    // Any warning fails the test, so the cut warning and the refused sign-in are declared with
    // ignoreMessage where expected.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Only the shared server is cleared; the tests never read the limit server's requests.
    m_session->server.clearRecords();
}

void TestModelReportIncomePrices::load(
    ModelReportIncomePrices &model, const QDate &from, const QDate &to, const QString &docNum)
{
    model.setFilterDateFrom(from);
    model.setFilterDateTo(to);
    // Set on every load, empty when none is given, and logged as "setFilterDocNum>:", which
    // loadData_pricesOfThePeriod counts.
    model.setFilterDocNum(docNum);
    model.loadData();
}

void TestModelReportIncomePrices::columns_asTheTableDrawsThem()
{
    ModelReportIncomePrices model(&m_session->dao);
    QCOMPARE(columnLooks(model),
        (QStringList {"Товар 450 1", "Штрихкод 120 132", "Артикул 120 132", "Дата и время установки 170 132",
            "№ документа 120 1", "Цена поступления 100 2"}));
    // Column 6 is past the last column, so the header is an empty QVariant.
    QCOMPARE(model.headerData(6, Qt::Horizontal), QVariant());

    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7));
    const QColor black(QStringLiteral("black"));
    // The first and last rows look alike: only the price column is teal and bold.
    for (int row : {0, model.rowCount() - 1}) {
        QCOMPARE(rowColors(model, row), (QList<QColor> {black, black, black, black, black, QColor(0x06, 0x5d, 0x6f)}));
        QCOMPARE(rowBold(model, row), (QList<bool> {false, false, false, false, false, true}));
    }
    // A row past the table gives an empty QVariant.
    QCOMPARE(model.getColorOfColumn(5, model.rowCount()), QVariant());
    // This report gives no filter description even after a load, which leaves the export without a
    // subtitle row.
    QCOMPARE(model.getFilterTextDescription(), QString());
}

void TestModelReportIncomePrices::loadData_pricesOfThePeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("docNum");
    QTest::addColumn<QStringList>("rows");

    const QDate christmas(2024, 12, 25);
    const QDate lastDay(2025, 1, 7);
    // Both end days count in full, from midnight of the start to the end's last minute.
    QTest::newRow("two weeks across the year end, both end days in full")
        << christmas << lastDay << QString()
        << QStringList {kMilk101, kMilk102, kMilk103, kCheese7, kRye100, kRye101, kRye102};
    QTest::newRow("the 2025 days") << QDate(2025, 1, 1) << lastDay << QString()
                                   << QStringList {kMilk102, kMilk103, kRye102};
    // The cheese price set at 23:30 on 31 December falls inside a one-day period of that day.
    QTest::newRow("the last day of 2024 up to its last minute")
        << QDate(2024, 12, 31) << QDate(2024, 12, 31) << QString() << QStringList {kCheese7};
    // Only the prices set by that document remain.
    QTest::newRow("one document") << christmas << lastDay << "П-102" << QStringList {kMilk102, kRye102};
    QTest::newRow("a posting document") << christmas << lastDay << "О-7" << QStringList {kCheese7};
    // The document number must match exactly, case included, so a lower-case п finds nothing.
    QTest::newRow("the number in other case matches nothing") << christmas << lastDay << "п-102" << QStringList();
    QTest::newRow("a number no price carries") << christmas << lastDay << "П-999" << QStringList();
    // A document outside the dates gives no rows, whatever its number.
    QTest::newRow("a number of a document outside the period") << christmas << lastDay << "П-104" << QStringList();
}

void TestModelReportIncomePrices::loadData_pricesOfThePeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, docNum);
    QFETCH(QStringList, rows);
    ModelReportIncomePrices model(&m_session->dao);
    QSignalSpy error(&model, &ModelReportIncomePrices::sgnShowError);
    LogCapture log;
    load(model, from, to, docNum);

    QCOMPARE(error.count(), 0);
    QCOMPARE(model.getError(), QString());
    QCOMPARE(model.getRowsCount(), rows.size());
    // Rows come grouped by goods name in the expected order; within a name the order is not fixed,
    // so the rows are compared sorted.
    QCOMPARE(columnCells(model, 0), namesOf(rows));
    QCOMPARE(sortedRows(model), sorted(rows));
    // The upper bound is the day after the end with $lt, so the whole end day is inside.
    QCOMPARE(requestedBounds(m_session->server, "$lt"),
        (QStringList {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)}));
    // The logged count is the rows left after the document filter, e.g. 2 for П-102.
    QCOMPARE(log.count(QStringLiteral("loadData - loaded cnt:%1").arg(rows.size())), 1);
    QCOMPARE(log.count(QStringLiteral("setFilterDocNum>: %1").arg(docNum)), 1);
}

void TestModelReportIncomePrices::loadData_defaultDates_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("usedFrom");
    QTest::addColumn<QDate>("usedTo");

    const QDate today = QDate::currentDate();
    const QDate unset = ReportTableModel::unsetDate();
    // Both unset become a year back to today.
    QTest::newRow("both dates unset: the year up to today") << unset << unset << today.addYears(-1) << today;
    QTest::newRow("an unset end is today") << QDate(2024, 12, 25) << unset << QDate(2024, 12, 25) << today;
    // An end before the start is replaced by today and the start is kept.
    QTest::newRow("an end before the start is today")
        << QDate(2025, 1, 7) << QDate(2024, 12, 25) << QDate(2025, 1, 7) << today;
    // A null QDate, as an unreadable date gives, also becomes today.
    QTest::newRow("an end that could not be read is today")
        << QDate(2024, 12, 25) << QDate() << QDate(2024, 12, 25) << today;
    QTest::newRow("an unset start is a year before today")
        << unset << today.addDays(-3) << today.addYears(-1) << today.addDays(-3);
}

void TestModelReportIncomePrices::loadData_defaultDates()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, usedFrom);
    QFETCH(QDate, usedTo);
    ModelReportIncomePrices model(&m_session->dao);
    load(model, from, to);

    QCOMPARE(requestedBounds(m_session->server, "$lt"),
        (QStringList {usedFrom.toString(Qt::ISODate), usedTo.addDays(1).toString(Qt::ISODate)}));
}

void TestModelReportIncomePrices::loadData_rowLimitReachedIsShown_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("docNum");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("cut");

    // A start on 2 February leaves out the one 1 February price: 19999 rows and no notice.
    QTest::newRow("fewer prices than the limit") << QDate(2025, 2, 2) << QString() << 19999 << false;
    // Exactly 20000 counts as cut, since the server sends no more than that.
    QTest::newRow("as many prices as the limit") << QDate(2025, 2, 1) << QString() << 20000 << true;
    // Only the Б-1 price passes the document filter, yet the notice still shows because the
    // server's answer was at the limit.
    QTest::newRow("the limit reached before the document filter") << QDate(2025, 2, 1) << "Б-1" << 1 << true;
}

void TestModelReportIncomePrices::loadData_rowLimitReachedIsShown()
{
    QFETCH(QDate, from);
    QFETCH(QString, docNum);
    QFETCH(int, rows);
    QFETCH(bool, cut);
    ModelReportIncomePrices model(&m_limits->dao);
    QSignalSpy error(&model, &ModelReportIncomePrices::sgnShowError);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The cut is also logged as a warning, which init would otherwise turn into a failure.
    if (cut)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData rows cut at the limit:20000$"));
    load(model, from, QDate(2025, 2, 2), docNum);

    QCOMPARE(model.getRowsCount(), rows);
    QCOMPARE(model.getError(), QString());
    // One model reset per load, cut or not.
    QCOMPARE(reset.count(), 1);
    // The notice goes through sgnShowError while getError stays empty, so a cut load does not
    // count as failed.
    QCOMPARE(error.count(), cut ? 1 : 0);
    if (cut)
        QCOMPARE(error.at(0).at(0).toString(), kCutNotice);
    QCOMPARE(rowCells(model, 0).mid(0, 3), (QStringList {"Гвозди 100 мм", "4810000000505", "N-100"}));
    // Every row is the same goods, priced 0.05.
    QCOMPARE(model.data(model.index(rows - 1, 5)).toString(), QString("0.05"));
    // Column 4 holds the document number, the same on every row left.
    if (!docNum.isEmpty())
        QCOMPARE(columnCells(model, 4), QStringList(rows, docNum));
}

void TestModelReportIncomePrices::loadData_serverErrorShownOnce()
{
    // A session of its own, since the helper re-attaches it to a refusing server and the shared
    // one must keep serving later tests.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", yearEndFixtures()}), qPrintable(session.error));
    ModelReportIncomePrices model(&session.dao);
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7));
    QCOMPARE(model.rowCount(), 7);

    // Here the step is named plain loadData; nothing is shown before the message and no rows are
    // left.
    checkLoadFromRefusingServer(model, session, "loadData");
}

void TestModelReportIncomePrices::loadData_buildIsTheOperatorsWait_data()
{
    // When arrive runs: before the first request, on the progress caption, or when progress
    // reaches 1.0.
    QTest::addColumn<int>("turn");
    QTest::newRow("the turn before the first request") << 0;
    QTest::newRow("the turn that shows the caption") << 1;
    QTest::newRow("the turn that shows the build done") << 2;
}

void TestModelReportIncomePrices::loadData_buildIsTheOperatorsWait()
{
    QFETCH(int, turn);
    ModelReportIncomePrices model(&m_session->dao);
    Storage &storage = m_session->storage;
    Dao &dao = m_session->dao;

    // What a watched folder's tick, an operator's find, the keep-alive and a sign-in meet inside the build.
    bool ran = false;
    // Each starts opposite to what the test expects, so only a run of arrive can make the checks
    // pass.
    bool importMayStart = true;
    StorageResult found;
    bool keptAlive = true;
    bool signedIn = true;
    QString signInRefusal;
    bool inputHeld = false;
    // Records what a background import, a find, the keep-alive, a sign-in and the input guard each
    // meet while the build is under way.
    const auto arrive = [&] {
        ran = true;
        importMayStart = dao.backgroundWorkMayStart();
        FindQuery users;
        users.recordType = QStringLiteral("User");
        found = storage.find(users);
        keptAlive = storage.keepAlive();
        signedIn = storage.connectToServer(m_session->server.address());
        signInRefusal = storage.errorText;
        inputHeld = WaitInputGuard::isHolding();
    };
    // Queued before load, so it can only run if loadData processes events while it waits, as
    // QVERIFY(ran) requires.
    if (turn == 0)
        QTimer::singleShot(0, this, arrive);
    connect(&model, &ReportTableModel::sgnSetProgressCaption, this, [&] {
        if (turn == 1)
            QTimer::singleShot(0, this, arrive);
    });
    // Progress 1.0 marks the build as done while loadData has not yet returned.
    connect(&model, &ReportTableModel::sgnSetProgress, this, [&](double value) {
        if (turn == 2 && value == 1.0)
            QTimer::singleShot(0, this, arrive);
    });
    // The refused sign-in logs a warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("connectToServer refused"));
    // Cleared again, so the request checks below see only this load.
    m_session->server.clearRecords();
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7));

    QVERIFY(ran);
    // Background imports may not start during the build.
    QVERIFY(!importMayStart);
    // A find from elsewhere fails with Busy.
    QCOMPARE(found.failed, 1);
    QCOMPARE(found.message, QStringLiteral("Internal find error: Busy"));
    QVERIFY(!keptAlive);
    QVERIFY(!signedIn);
    QVERIFY2(signInRefusal.startsWith(QStringLiteral("Вход на сервер невозможен")), qPrintable(signInRefusal));
    // The input guard holds while the build runs.
    QVERIFY(inputHeld);
    // The report's own requests went, and nothing else reached the server.
    QCOMPARE(model.rowCount(), 7);
    // The refused sign-in never reached the server.
    QCOMPARE(m_session->server.handshakes().size(), 0);
    // No User find went out either.
    for (const QJsonObject &request : findRequests(m_session->server))
        QVERIFY(request.value("Type").toString() != QLatin1String("User"));
    // Once the build is over background work may start again; the input guard lets go a little
    // later, so QTRY_VERIFY waits for it.
    QVERIFY(dao.backgroundWorkMayStart());
    QTRY_VERIFY(!WaitInputGuard::isHolding());
}

void TestModelReportIncomePrices::resetFilters_bothDatesAndDocument()
{
    ModelReportIncomePrices model(&m_session->dao);
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7), "П-102");
    QCOMPARE(model.rowCount(), 2);

    // resetFilters brings both dates back to unset and clears the document number.
    model.resetFilters();
    model.loadData();
    const QDate today = QDate::currentDate();
    // Unset dates again mean a year back to today.
    QCOMPARE(requestedBounds(m_session->server, "$lt"),
        (QStringList {today.addYears(-1).toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)}));

    // The document filter went with the reset.
    model.setFilterDateFrom(QDate(2024, 12, 25));
    model.setFilterDateTo(QDate(2025, 1, 7));
    model.loadData();
    QCOMPARE(model.rowCount(), 7);
}

void TestModelReportIncomePrices::findNext_nameBarcodeVendorCode()
{
    ModelReportIncomePrices model(&m_session->dao);
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7));
    // Name, barcode and vendor code are searched without regard to case, from row 0 when the start
    // is -1.
    QCOMPARE(model.findNext("сыр", -1), 3);
    QCOMPARE(model.findNext("2200001", -1), 3);
    QCOMPARE(model.findNext("c-7", -1), 3);
    // The B-2 rye row is located by barcode, since rows of one name come in no set order.
    QCOMPARE(model.findNext("b-2", -1), columnCells(model, 1).indexOf("4810000000116"));
    // The document number and the price are not searched.
    QCOMPARE(model.findNext("П-102", -1), -1);
    QCOMPARE(model.findNext("18.00", -1), -1);
}

void TestModelReportIncomePrices::exportExcel_noSubtitleRow()
{
    ModelReportIncomePrices model(&m_session->dao);
    load(model, QDate(2024, 12, 25), QDate(2025, 1, 7), "О-7");
    FileOpenRecorder recorder;

    QVERIFY(model.exportExcel());
    const QString file = QDir(m_documents).filePath("Отчет Цены поступлений товаров.xlsx");
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    // With no filter description there is no subtitle row: the headers are on row 2 and the data
    // starts on row 3.
    QCOMPARE(sheet.cells.value("A1").value, QString("Отчет Цены поступлений товаров"));
    QCOMPARE(sheet.cells.value("A2").value, QString("Товар"));
    QCOMPARE(sheet.cells.value("F2").value, QString("Цена поступления"));
    QStringList cheese;
    for (const QString &column : QStringList {"A", "B", "C", "D", "E", "F"})
        cheese << sheet.cells.value(column + QStringLiteral("3")).value;
    QCOMPARE(cheese.join(QLatin1Char('|')), kCheese7);
    // Only the О-7 cheese price passes the filter, so the sheet ends on row 3.
    QCOMPARE(sheet.rowCount, 3);
}

QTEST_GUILESS_MAIN(TestModelReportIncomePrices)

#include "tst_modelreportincomeprices.moc"
