/*
 * Tests ModelJCashDocuments, the cash-document journal model, against demo servers run through
 * ServerSession. The tests cover how its seven columns look and read, and how loadData turns the
 * date, kind, payment, cash-box and user filters into one "CashDocuments.Journal" request. They
 * also check the sums per operation kind built from the answer, and how row limits, failures and
 * overlapping loads are reported. initTestCase starts three shared servers: the hand-made journal,
 * the server's own sample, and a generated journal of 2099 documents. init makes any warning fail
 * the test and clears the journal server's records, so request counts see only the current test.
 * Later slots check document titles, the HTML fetched by Id, and the Excel export written into a
 * temporary home.
 */
#include "ModelJCashDocuments.h"

#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "ModelCashboxesLst.h"
#include "ModelCashdocTypes.h"
#include "ModelPaymentTypes.h"
#include "ServerSession.h"
#include "TableCells.h"
#include "TemporaryHome.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {

/** The hand-made journal: every kind of cash document on 10, 11 and 12 March 2024 (see the file). */
QString journalFixtures()
{
    // VR_TEST_DATA_DIR must expand to a string literal: it is joined to "/journal" by literal
    // concatenation, not at run time.
    return QStringLiteral(VR_TEST_DATA_DIR "/journal");
}

/** What an empty date field hands over: 31 December 1899, 00:00 local time. */
QDateTime unsetDate()
{
    // Tests pass this where the screen's empty date field would hand it over. loadData then asks
    // for the latest documents with limit 100 and no Position bounds, instead of one day with
    // limit 2000.
    return QDateTime(QDate(1899, 12, 31), QTime(0, 0));
}

// Midnight local time of the given day. loadData_dayOrLatest shows that any other time of day
// would be dropped anyway.
QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0));
}

/** The Number column, top to bottom. */
QStringList numbers(const QAbstractItemModel &model)
{
    // Column 2 holds the document number, so comparing these lists checks both which rows were
    // loaded and their order.
    return columnCells(model, 2);
}

/** The Id of the stored cash document with that number. */
QString idOfNumber(const DemoServer &server, const QString &number)
{
    // Linear scan of what the server stores, not of the model. The first record with that number
    // wins.
    for (const QJsonObject &record : server.storedRecords("CashDocuments")) {
        if (record.value("Number").toString() == number)
            return record.value("Id").toString();
    }
    // An empty string when no stored record carries that number. A test comparing against it would
    // then expect an empty Id.
    return QString();
}

int rowOfNumber(const QAbstractItemModel &model, const QString &number)
{
    // indexOf gives -1 for a number the model does not show. Some callers check row >= 0 first;
    // others pass the value straight on to the model. The cast narrows the qsizetype of Qt 6 to
    // the int the model methods take.
    return int(numbers(model).indexOf(number));
}

/** Every "fldValue" of a list as a ticked key, as the screen's box builds its map from the list. */
QVariantMap allTicked(const QAbstractItemModel &list)
{
    // Reads role 1 of column 0 in every row and ticks each value. Rows with the same value
    // collapse into one key of the map.
    QVariantMap map;
    for (int row = 0; row < list.rowCount(); ++row)
        map.insert(list.data(list.index(row, 0), 1).toString(), true);
    return map;
}

/**
 * The answer to the journal's question for a cash-box name, from the cash-box list: the name that
 * list shows for the serial, or "" for a serial it does not hold.
 */
void answerCashBoxNames(ModelJCashDocuments &journal, ModelCashboxesLst &boxes)
{
    // The lambda's return value reaches the emitter because both objects live in this thread, so
    // the connection is direct. It searches the cash-box list's role 1 for the serial and hands
    // back that row's display text. Without this connection the Cash box column stays empty, as
    // data_unansweredCashBoxLeavesItsColumnEmpty checks. boxes is captured by reference, so it
    // must outlive every use of journal. Both live on the calling test's stack.
    QObject::connect(
        &journal, &ModelJCashDocuments::sgnFindDescriptionBySerial, &boxes, [&boxes](const QString &serial) {
            for (int row = 0; row < boxes.rowCount(); ++row) {
                const QModelIndex index = boxes.index(row, 0);
                if (boxes.data(index, 1).toString() == serial)
                    return boxes.data(index, 0).toString();
            }
            return QString();
        });
}

QString money(double value)
{
    // Fixed notation with two decimals, the same shape as the Sum column's text. Totals and
    // expected strings such as "548.07" can then be compared as text.
    return QString::number(value, 'f', 2);
}

/**
 * A journal at the row limits: 2000 sales on 1 April 2024 and 99 on 2 April, alternately on
 * KB-0001 paid in cash and on KB-0002 paid by card.
 */
QJsonArray limitDocuments()
{
    // Each call appends count documents of one day, spaced secondsApart from midnight. Even
    // indexes go to KB-0001 with TypeFlag 1, odd ones to KB-0002 with TypeFlag 2.
    QJsonArray documents;
    const auto add = [&documents](const QDate &date, int count, int secondsApart) {
        for (int i = 0; i < count; ++i) {
            const bool even = i % 2 == 0;
            const QString position
                = QDateTime(date, QTime(0, 0)).addSecs(qint64(i) * secondsApart).toString("yyyy-MM-ddThh:mm:ss.zzz");
            // The number is the date as MMdd, a dash and i zero-padded to four digits. i = 7 on 1
            // April gives "0401-0007". Numbers stay unique across both days and sort in the order
            // they were made.
            const QString number = date.toString("MMdd") + QStringLiteral("-%1").arg(i, 4, 10, QLatin1Char('0'));
            documents.append(QJsonObject {
                {"Id", "limit-" + number},
                {"Deleted", false},
                {"Type", "Check"},
                {"Number", number},
                {"Position", position},
                {"SerialId", even ? "KB-0001" : "KB-0002"},
                {"TotalSum", 1.0},
                {"Refund", false},
                {"Author", QJsonObject {{"Id", "kassir"}, {"Name", "Сидоров Игорь Павлович"}}},
                {"Payments", QJsonArray {QJsonObject {{"TypeFlag", even ? 1 : 2}, {"Sum", 1.0}}}},
            });
        }
    };
    // 2000 equals the one-day request limit, so this day fills an answer completely. The 99 of 2
    // April stay below it, and below the latest-documents limit of 100 as well.
    add(QDate(2024, 4, 1), 2000, 40);
    add(QDate(2024, 4, 2), 99, 60);
    return documents;
}

struct Totals
{
    // Each field is the "sum (count)" text that the pair lambda in loadData_totalsPerOperationKind
    // builds. The field order must match the brace initialisers in its _data rows.
    QString rows, sales, returns, deposits, withdrawals, issuings, cancellations, total;
};

} // namespace

// QTest::addColumn and QFETCH carry column values in QVariant, which needs these two types
// registered as metatypes.
Q_DECLARE_METATYPE(Totals)
Q_DECLARE_METATYPE(ServerSession *)

class TestModelJCashDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columnLooks_asTheTableDrawsThem();
    void data_cellsOfEachKind_data();
    void data_cellsOfEachKind();
    void data_unansweredCashBoxLeavesItsColumnEmpty();
    void getColorOfColumn_sumRedOnlyForNegativeRows();
    void data_sumIsTheTotalsOwnText();

    void loadData_dayOrLatest_data();
    void loadData_dayOrLatest();
    void loadData_filters_data();
    void loadData_filters();
    void resetFilters_keepsPaymentKinds();
    void setFilters_logTheTickedKeys();
    void loadData_totalsPerOperationKind_data();
    void loadData_totalsPerOperationKind();
    void loadData_rowLimitNotice_data();
    void loadData_rowLimitNotice();
    void loadData_unreadableDateKeepsRows();
    void loadData_failureEmptiesRowsAndTotals();
    void loadData_requestedWhileLoadingRunsAfter();
    void loadData_malformedDocumentsShowAsFarAsReadable();
    void refresh_redrawsWithoutRequest();

    void getTitleOfDocument_captionAndNumber_data();
    void getTitleOfDocument_captionAndNumber();
    void getHtmlOfDocument_eachKind_data();
    void getHtmlOfDocument_eachKind();
    void getHtmlOfDocument_unknownTypeShowsError();
    void getHtmlOfDocument_fetchFailureShowsDaoError();
    void getHtmlOfDocument_outsideRowsAsksNothing_data();
    void getHtmlOfDocument_outsideRowsAsksNothing();

    void exportExcel_writesJournalAsShown();
    void exportExcel_failureIsShown();

private:
    // The temporary home for the whole run. It is declared first so it is destroyed after
    // everything that might write into it.
    QTemporaryDir m_home;
    // The Documents folder path that useTemporaryHome returns. exportExcel writes there, and
    // exportExcel_failureIsShown replaces it with a file.
    QString m_documents;
    // Holds the generated fixtures for m_limits. It is declared before the servers, so it is
    // destroyed after them and the folder exists for as long as m_limits runs.
    QTemporaryDir m_limitFixtures;
    // Held by pointer so the servers are started, and their failures reported, in initTestCase
    // rather than when the test object is built.
    std::unique_ptr<ServerSession> m_journal;
    std::unique_ptr<ServerSession> m_sample;
    std::unique_ptr<ServerSession> m_limits;
};

void TestModelJCashDocuments::initTestCase()
{
    // The export writes into the Documents folder: keep it inside a temporary home.
    QVERIFY(m_home.isValid());
    // An empty result means the home could not be set up. Every test that exports would then write
    // outside the temporary folder, so the run stops here.
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());

    QVERIFY(m_limitFixtures.isValid());
    // The fixture file must be written before m_limits is started with that folder.
    QVERIFY(writeFixture(m_limitFixtures.path(), "CashDocuments", limitDocuments()));

    // These servers are only read; tests that change what a server answers start their own.
    m_journal = std::make_unique<ServerSession>();
    // QVERIFY2 prints the session's own error text when the server does not start.
    QVERIFY2(m_journal->start({"--fixtures", journalFixtures()}), qPrintable(m_journal->error));
    m_sample = std::make_unique<ServerSession>();
    // Started without fixtures: the server's own sample documents, which the tests read on 5 March
    // 2024.
    QVERIFY2(m_sample->start(), qPrintable(m_sample->error));
    m_limits = std::make_unique<ServerSession>();
    QVERIFY2(m_limits->start({"--fixtures", m_limitFixtures.path()}), qPrintable(m_limits->error));
}

void TestModelJCashDocuments::init()
{
    // Set in init, so it holds for each test function. Any warning without an earlier matching
    // QTest::ignoreMessage fails that test.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Only the journal server is cleared, because only its requests are counted by the
    // shared-server tests. m_sample and m_limits are never inspected this way.
    m_journal->server.clearRecords();
}

void TestModelJCashDocuments::columnLooks_asTheTableDrawsThem()
{
    ModelJCashDocuments model(&m_journal->dao);
    QList<int> widths;
    QList<int> aligns;
    QList<bool> bolds;
    QStringList colours;
    // The model is never loaded here, so these answers do not depend on rows. The colour of column
    // 3 is left out: it follows the sign of a row, and an out-of-range row gives an empty
    // QVariant.
    for (int column = 0; column < 7; ++column) {
        widths << model.getColWidth(column);
        aligns << model.getAlignOfColumn(column).toInt();
        bolds << model.getBoldOfColumn(column, 0);
        if (column != 3)
            colours << model.getColorOfColumn(column, 0).value<QColor>().name();
    }
    QCOMPARE(widths, (QList<int> {80, 160, 70, 80, 120, 250, 200}));
    // Qt alignment flags as integers: 1 is AlignLeft, 2 AlignRight, 4 AlignHCenter.
    QCOMPARE(aligns, (QList<int> {1, 4, 2, 2, 1, 1, 1}));
    QCOMPARE(bolds, (QList<bool> {false, false, false, true, false, false, false}));
    // Six colours for columns 0, 1, 2, 4, 5 and 6. Only the last, the user column, is grey.
    QCOMPARE(colours, (QStringList {"#000000", "#000000", "#000000", "#000000", "#000000", "#808080"}));
}

void TestModelJCashDocuments::data_cellsOfEachKind_data()
{
    QTest::addColumn<QString>("number");
    // The seven cells in column order: kind caption, date and time, number, signed sum, payment
    // kinds, cash-box name and user.
    QTest::addColumn<QStringList>("cells");
    // Both kinds appear, each once, joined by a single blank, cash first.
    QTest::newRow("a sale paid in cash and by card lists both kinds once")
        << "302"
        << QStringList {"Продажа", "11.03.2024 10:15:30", "302", "89.99", "НАЛ. Б/К.", "Касса 2, торговый зал",
               "Ковалёва Наталья Николаевна"};
    QTest::newRow("a sale paid by two cash payments shows cash once")
        << "311"
        << QStringList {
               "Продажа", "11.03.2024 16:30:00", "311", "0.20", "НАЛ.", "Касса KB-0003", "Петрова Анна Викторовна"};
    QTest::newRow("a refund of 50.00 shows -50.00")
        << "304"
        << QStringList {"Возврат", "11.03.2024 12:00:00", "304", "-50.00", "НАЛ.", "Касса 2, торговый зал",
               "Ковалёва Наталья Николаевна"};
    QTest::newRow("a refund the server stored negative is still shown negative")
        << "402"
        << QStringList {"Возврат", "12.03.2024 09:00:00", "402", "-2.50", "Б/К.", "Касса 1, торговый зал",
               "Сидоров Игорь Павлович"};
    QTest::newRow("a deposit counts positive") << "305"
                                               << QStringList {"Внесение", "11.03.2024 08:00:00", "305", "500.00",
                                                      "НАЛ.", "Касса 1, торговый зал", "Сидоров Игорь Павлович"};
    // The caption's trailing blank is part of the cell text. getTitleOfDocument relies on it as
    // the only separator before the number.
    QTest::newRow("a withdrawal keeps the blank of its caption")
        << "306"
        << QStringList {"Изъятие ", "11.03.2024 20:00:00", "306", "-300.25", "НАЛ.", "Касса 1, торговый зал",
               "Петрова Анна Викторовна"};
    // No payments gives an empty payment cell, not a placeholder.
    QTest::newRow("an issuing without payments shows no payment kind")
        << "307"
        << QStringList {
               "Выдача", "11.03.2024 13:00:00", "307", "-40.00", "", "Касса KB-0003", "Ковалёва Наталья Николаевна"};
    QTest::newRow("a cancellation paid otherwise")
        << "308"
        << QStringList {"Аннулир ", "11.03.2024 14:00:00", "308", "-7.99", "ИНЫЕ", "Касса 2, торговый зал",
               "Ковалёва Наталья Николаевна"};
    QTest::newRow("a shift report") << "18"
                                    << QStringList {"Z-отчет", "11.03.2024 21:00:00", "18", "220.51", "",
                                           "Касса 1, торговый зал", "Сидоров Игорь Павлович"};
    // The caption "?" stands for a type the model does not know. A payment kind it does not name
    // adds nothing to the payment cell.
    QTest::newRow("a document of an unknown type, paid by a kind the journal does not name")
        << "309"
        << QStringList {"?", "11.03.2024 15:00:00", "309", "5.00", "", "Касса KB-0003", "Петрова Анна Викторовна"};
}

void TestModelJCashDocuments::data_cellsOfEachKind()
{
    QFETCH(QString, number);
    QFETCH(QStringList, cells);
    ModelJCashDocuments model(&m_journal->dao);
    ModelCashboxesLst boxes(&m_journal->dao);
    // The cash-box list is loaded and the answer connected before the journal loads, so every
    // serial can be resolved when the cells are read.
    boxes.loadData();
    answerCashBoxNames(model, boxes);
    model.loadData();
    const int row = rowOfNumber(model, number);
    QVERIFY(row >= 0);
    QCOMPARE(rowCells(model, row), cells);
}

// No answer is connected here, so sgnFindDescriptionBySerial goes unhandled. 16 rows are the
// latest load of the whole hand-made journal.
void TestModelJCashDocuments::data_unansweredCashBoxLeavesItsColumnEmpty()
{
    ModelJCashDocuments model(&m_journal->dao);
    model.loadData();
    QCOMPARE(model.rowCount(), 16);
    // The explicit DisplayRole gives the same text as the default role used in the next check.
    QCOMPARE(model.data(model.index(rowOfNumber(model, "306"), 3), Qt::DisplayRole), QVariant("-300.25"));
    // Nobody answers the cash-box question: the column stays empty.
    QCOMPARE(model.data(model.index(0, 5)), QVariant(QString()));
}

// Runs against the sample server. Red marks a negative sum only: a zero sum keeps the same teal as
// a positive one, and other columns stay black. Rows outside 0..rowCount-1 give an empty QVariant.
void TestModelJCashDocuments::getColorOfColumn_sumRedOnlyForNegativeRows()
{
    ModelJCashDocuments model(&m_sample->dao);
    model.setFilterDateFrom(day(2024, 3, 5));
    model.loadData();
    // The colour the test expects for a non-negative sum.
    const QColor teal(6, 93, 111);
    // The sample's refund is stored with a negative total, its cancellation with 0.
    QCOMPARE(model.getColorOfColumn(3, rowOfNumber(model, "104")).value<QColor>(), QColor("red"));
    QCOMPARE(model.getColorOfColumn(3, rowOfNumber(model, "101")).value<QColor>(), teal);
    QCOMPARE(model.getColorOfColumn(3, rowOfNumber(model, "106")).value<QColor>(), teal);
    QCOMPARE(model.data(model.index(rowOfNumber(model, "106"), 3)), QVariant("0.00"));
    QCOMPARE(model.getColorOfColumn(0, rowOfNumber(model, "104")).value<QColor>(), QColor("black"));
    QCOMPARE(model.getColorOfColumn(3, model.rowCount()), QVariant());
    QCOMPARE(model.getColorOfColumn(3, -1), QVariant());
}

void TestModelJCashDocuments::data_sumIsTheTotalsOwnText()
{
    // Totals a till would never store, at the edges of the text: 2.675 is held a hair below the half, though
    // times 100 it is the half, so the records round it to 2.68; a withdrawal of 0.004 comes out as a tiny
    // negative amount. The cell says what the totals count.
    QTemporaryDir fixtures;
    QVERIFY(fixtures.isValid());
    QJsonArray documents;
    // The tuple elements deduce to const char *, which is why the type is compared through
    // QLatin1String below.
    for (const auto &[number, type, total] :
        {std::tuple {"901", "Check", 2.675}, std::tuple {"902", "MoneyOrder", 0.004}}) {
        QJsonObject document {{"Id", QStringLiteral("edge-%1").arg(number)}, {"Deleted", false}, {"Type", type},
            {"Number", number}, {"Position", "2024-05-06T10:00:00.000"}, {"SerialId", "KB-0001"}, {"TotalSum", total},
            {"Author", QJsonObject {{"Id", "kassir"}, {"Name", "Сидоров Игорь Павлович"}}}};
        // Only the MoneyOrder gets IsDeposit false. The checks below expect it shown as a
        // withdrawal with the "Изъятие " caption.
        if (QLatin1String(type) == QLatin1String("MoneyOrder"))
            document.insert("IsDeposit", false);
        documents.append(document);
    }
    QVERIFY(writeFixture(fixtures.path(), "CashDocuments", documents));
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", fixtures.path(), "--quiet"}), qPrintable(session.error));

    ModelJCashDocuments model(&session.dao);
    // Both edge documents are on 6 May 2024, so this day holds exactly these two rows.
    model.setFilterDateFrom(day(2024, 5, 6));
    model.loadData();
    QCOMPARE(model.rowCount(), 2);
    const int sale = rowOfNumber(model, "901");
    const int withdrawal = rowOfNumber(model, "902");
    QCOMPARE(model.data(model.index(sale, 0)).toString(), QString("Продажа"));
    QCOMPARE(model.data(model.index(sale, 3)).toString(), QString("2.68"));
    // QCOMPARE on doubles compares fuzzily, so this checks the rounded 2.68 rather than the stored
    // 2.675.
    QCOMPARE(model.getSaleSum(), 2.68);
    QCOMPARE(model.data(model.index(withdrawal, 0)).toString(), QString("Изъятие "));
    // "0.00", not "-0.00", and the teal colour below: the cell and its colour both follow the
    // rounded amount, not the raw negative one.
    QCOMPARE(model.data(model.index(withdrawal, 3)).toString(), QString("0.00"));
    QCOMPARE(model.getWithdrawSum(), 0.0);
    QCOMPARE(model.getColorOfColumn(3, withdrawal).value<QColor>(), QColor(6, 93, 111));
}

void TestModelJCashDocuments::loadData_dayOrLatest_data()
{
    // date is the filter, and expected the numbers top to bottom. from and to are the Position
    // condition's Value and Value2 texts, and limit is the request's row limit.
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("limit");

    // Newest first by Position, not by number: deposit 305 at 08:00 on 11 March comes after sales
    // numbered lower.
    const QStringList latest {
        "404", "402", "401", "18", "306", "311", "310", "309", "308", "307", "304", "303", "302", "301", "305", "201"};
    const QStringList eleventh {"18", "306", "311", "310", "309", "308", "307", "304", "303", "302", "301", "305"};
    QTest::newRow("the unset date of an empty field loads the latest documents, newest first")
        << unsetDate() << latest << QString() << QString() << 100;
    // Any date before the unset date is treated as no date as well.
    QTest::newRow("an earlier day than the unset date also means no date")
        << day(1800, 1, 1) << latest << QString() << QString() << 100;
    // For a chosen day, the bounds are that day and the next as yyyy-MM-dd, with limit 2000.
    QTest::newRow("one day loads that day from midnight to midnight") << day(2024, 3, 11) << eleventh << "2024-03-11"
                                                                      << "2024-03-12" << 2000;
    QTest::newRow("the time of day of the chosen date is dropped")
        << QDateTime(QDate(2024, 3, 11), QTime(18, 45, 10)) << eleventh << "2024-03-11"
        << "2024-03-12" << 2000;
    QTest::newRow("a document at the last millisecond belongs to its own day")
        << day(2024, 3, 10) << QStringList {"201"} << "2024-03-10"
        << "2024-03-11" << 2000;
    // The twelfth's midnight documents are missing from the eleventh's list. So the from bound
    // takes in its own day and the to bound, the next midnight, does not.
    QTest::newRow("a document at midnight belongs to the day it opens")
        << day(2024, 3, 12) << QStringList {"404", "402", "401"} << "2024-03-12"
        << "2024-03-13" << 2000;
    QTest::newRow("a day without documents loads nothing") << day(2024, 3, 13) << QStringList() << "2024-03-13"
                                                           << "2024-03-14" << 2000;
}

void TestModelJCashDocuments::loadData_dayOrLatest()
{
    QFETCH(QDateTime, date);
    QFETCH(QStringList, expected);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, limit);
    ModelJCashDocuments model(&m_journal->dao);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy notice(&model, &ModelJCashDocuments::sgnShowLimitInfo);
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);
    // Created before loadData so it catches the line that reports how many rows were loaded.
    LogCapture log;

    model.setFilterDateFrom(date);
    model.loadData();
    QCOMPARE(numbers(model), expected);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(error.count(), 0);
    // One notice per load, even when nothing was cut. An empty text means the answer was complete.
    QCOMPARE(notice.count(), 1);
    QCOMPARE(notice.at(0).at(0).toString(), QString());
    // The log text has no blank after "cnt:" but one after "limit:". The check pins both.
    QVERIFY(log.contains(QStringLiteral("loadData loaded cnt:%1 limit: %2").arg(expected.size()).arg(limit)));

    // Exactly one request for one load, of the journal type, with the limit and Position bounds
    // the data row expects.
    const QList<QJsonObject> requests = findRequests(m_journal->server);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).value("Type").toString(), QString("CashDocuments.Journal"));
    QCOMPARE(requests.at(0).value("Limit").toInt(), limit);
    // conditionOn picks the request's condition on Position, whose two values are the day's
    // bounds.
    const QJsonObject position = conditionOn(requests.at(0), "Position");
    QCOMPARE(position.value("Value").toString(), from);
    QCOMPARE(position.value("Value2").toString(), to);
}

void TestModelJCashDocuments::loadData_filters_data()
{
    QTest::addColumn<QDateTime>("date");
    // Each map holds keys with a ticked flag. An empty map, called all here, restricts nothing.
    QTest::addColumn<QVariantMap>("kinds");
    QTest::addColumn<QVariantMap>("payments");
    QTest::addColumn<QVariantMap>("cashBoxes");
    QTest::addColumn<QVariantMap>("users");
    QTest::addColumn<QStringList>("expected");

    const QDateTime none = unsetDate();
    const QVariantMap all;
    QTest::newRow("sales only") << none << ticked({"OPR_SALE"}) << all << all << all
                                << QStringList {"401", "311", "310", "303", "302", "301", "201"};
    QTest::newRow("returns and cancellations")
        << none << ticked({"OPR_RTRN", "OPR_CNCL"}) << all << all << all << QStringList {"402", "308", "304"};
    // OPR_ISNG still selects issuings, though ModelCashdocTypes does not list it.
    QTest::newRow("issuings by their code, though the kind list does not offer it")
        << none << ticked({"OPR_ISNG"}) << all << all << all << QStringList {"307"};
    // Ticking every key of ModelCashdocTypes drops 307, the issuing, and 309, the unknown type,
    // compared with no kind filter at all.
    QTest::newRow("every kind the kind list offers leaves out issuings and unknown kinds")
        << none << allTicked(ModelCashdocTypes()) << all << all << all
        << QStringList {
               "404", "402", "401", "18", "306", "311", "310", "308", "304", "303", "302", "301", "305", "201"};
    // Kind keys are matched with letter case, so a lower-case code selects no row.
    QTest::newRow("a code in other letter case matches nothing")
        << none << ticked({"opr_sale"}) << all << all << all << QStringList();
    // A key ticked off does not count as a restriction. The result equals the unfiltered latest
    // list.
    QTest::newRow("a kind ticked off restricts nothing")
        << none << QVariantMap {{"OPR_SALE", false}} << all << all << all
        << QStringList {"404", "402", "401", "18", "306", "311", "310", "309", "308", "307", "304", "303", "302", "301",
               "305", "201"};
    // Cash "1" drops every document that has no cash payment, including those with no payments at
    // all: 307, 18 and 309.
    QTest::newRow("cash payments leave out documents without payments")
        << none << all << ticked({"1"}) << all << all
        << QStringList {"404", "401", "306", "311", "310", "304", "302", "301", "305", "201"};
    // Row 1 of the payment list, read at role 1, selects the same rows as the key "2" does in
    // resetFilters_keepsPaymentKinds.
    const ModelPaymentTypes paymentKinds;
    QTest::newRow("the payment list's bank-card entry")
        << none << all << QVariantMap {{paymentKinds.data(paymentKinds.index(1, 0), 1).toString(), true}} << all << all
        << QStringList {"402", "303", "302"};
    QTest::newRow("other payment kinds") << none << all << ticked({"3"}) << all << all << QStringList {"308"};
    // A key that is not a number is not ignored: it still restricts, and matches no document.
    QTest::newRow("a payment kind that is not a number matches no payment")
        << none << all << ticked({"наличные"}) << all << all << QStringList();
    QTest::newRow("one cash box") << none << all << all << ticked({"KB-0003"}) << all
                                  << QStringList {"311", "310", "309", "307"};
    QTest::newRow("two cash boxes") << none << all << all << ticked({"KB-0002", "KB-0003"}) << all
                                    << QStringList {"404", "311", "310", "309", "308", "307", "304", "302", "201"};
    QTest::newRow("a serial in other letter case matches nothing")
        << none << all << all << ticked({"kb-0003"}) << all << QStringList();
    // User keys are author Ids such as "admin" or "kassir", not the names shown in the User
    // column.
    QTest::newRow("one user") << none << all << all << all << ticked({"admin"})
                              << QStringList {"306", "311", "310", "309"};
    QTest::newRow("sales of one cashier on one cash box paid in cash")
        << none << ticked({"OPR_SALE"}) << ticked({"1"}) << ticked({"KB-0001"}) << ticked({"kassir"})
        << QStringList {"401", "301"};
    // Filters of different kinds combine: each row must pass the day, the payment kinds and the
    // user at once.
    QTest::newRow("one day, one user, cash or card")
        << day(2024, 3, 11) << all << ticked({"1", "2"}) << all << ticked({"starshiy"}) << QStringList {"304", "302"};
    QTest::newRow("filters that exclude each other leave nothing")
        << none << ticked({"OPR_DEPT"}) << all << all << ticked({"admin"}) << QStringList();
}

void TestModelJCashDocuments::loadData_filters()
{
    QFETCH(QDateTime, date);
    QFETCH(QVariantMap, kinds);
    QFETCH(QVariantMap, payments);
    QFETCH(QVariantMap, cashBoxes);
    QFETCH(QVariantMap, users);
    QFETCH(QStringList, expected);
    ModelJCashDocuments model(&m_journal->dao);
    // The order in which the screen sets them.
    model.setFilterDateFrom(date);
    model.setFilterOperationKindMap(kinds);
    model.setFilterPaymType(payments);
    model.setFilterKassaMap(cashBoxes);
    model.setFilterUsersMap(users);
    // The setters alone send no request; only loadData asks the server.
    QCOMPARE(findRequests(m_journal->server).size(), 0);

    model.loadData();
    QCOMPARE(numbers(model), expected);
    // getRowsCount counts the rows shown after filtering, so it equals the length of the number
    // list.
    QCOMPARE(model.getRowsCount(), expected.size());
}

void TestModelJCashDocuments::resetFilters_keepsPaymentKinds()
{
    ModelJCashDocuments model(&m_journal->dao);
    model.setFilterDateFrom(day(2024, 3, 11));
    model.setFilterOperationKindMap(ticked({"OPR_SALE"}));
    model.setFilterKassaMap(ticked({"KB-0001"}));
    model.setFilterUsersMap(ticked({"kassir"}));
    model.setFilterPaymType(ticked({"2"}));
    model.loadData();
    QCOMPARE(numbers(model), QStringList {"303"});

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // resetFilters neither resets the model nor reloads. The rows of the last load stay until the
    // next loadData.
    model.resetFilters();
    QCOMPARE(reset.count(), 0);
    QCOMPARE(numbers(model), QStringList {"303"});
    model.loadData();
    // No date, every kind, cash box and user again; still card payments only.
    QCOMPARE(numbers(model), (QStringList {"402", "303", "302"}));
}

void TestModelJCashDocuments::setFilters_logTheTickedKeys()
{
    ModelJCashDocuments model(&m_journal->dao);
    LogCapture log;
    // A time of 09:30 is given, and the log line below shows it cut to midnight.
    model.setFilterDateFrom(QDateTime(QDate(2024, 3, 11), QTime(9, 30)));
    model.setFilterOperationKindMap(QVariantMap {{"OPR_SALE", true}, {"OPR_DEPT", false}, {"OPR_CNCL", true}});
    model.setFilterPaymType(QVariantMap {{"2", true}, {"x", true}, {"1", false}});
    model.setFilterKassaMap(ticked({"KB-0002", "KB-0001"}));
    model.setFilterUsersMap(QVariantMap());
    // The maps log only their ticked keys, sorted, in brackets; an empty map logs "[]". The cash
    // boxes were given as KB-0002 then KB-0001 and come out sorted. The payment-kind line is
    // pinned exactly as the model writes it for the keys "2", "x" and an unticked "1".
    for (const QString &line : {QStringLiteral("setFilterDateFrom>: 2024-03-11T00:00:00"),
             QStringLiteral("setFilterOperationKindMap>: [OPR_CNCL;OPR_SALE]"),
             QStringLiteral("setFilterPaymType>: [20]"), QStringLiteral("setFilterKassaMap>: [KB-0001;KB-0002]"),
             QStringLiteral("setFilterUsersMap>: []")})
        QVERIFY2(log.contains(line), qPrintable(log.messages().join('\n')));
}

void TestModelJCashDocuments::loadData_totalsPerOperationKind_data()
{
    // The session rides along as a pointer, so rows can read different servers. Both point to
    // members that live for the whole run.
    QTest::addColumn<ServerSession *>("session");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QVariantMap>("cashBoxes");
    QTest::addColumn<Totals>("totals");

    // Worked out by hand from the documents. Rows: every row's signed sum; total: sales,
    // returns and cancellations. Counts in parentheses.
    //
    // 11 March: sales 120.50 + 89.99 + 10.01 + 0.10 + 0.20 = 220.80 (5); return -50.00 (1);
    // cancellation -7.99 (1); total 220.80 - 50.00 - 7.99 = 162.81 (7); deposit 500.00 (1);
    // withdrawal -300.25 (1); issuing -40.00 (1); the shift report 220.51 and the unknown 5.00
    // count among the rows only: 162.81 + 500.00 - 300.25 - 40.00 + 220.51 + 5.00 = 548.07 (12).
    QTest::newRow("the eleventh of March: every kind")
        << m_journal.get() << day(2024, 3, 11) << QVariantMap()
        << Totals {"548.07 (12)", "220.80 (5)", "-50.00 (1)", "500.00 (1)", "-300.25 (1)", "-40.00 (1)", "-7.99 (1)",
               "162.81 (7)"};
    // 11 March, KB-0001: sales 120.50 + 10.01 = 130.51 (2); deposit 500.00; withdrawal -300.25;
    // the shift report 220.51: rows 130.51 + 500.00 - 300.25 + 220.51 = 550.77 (5).
    QTest::newRow("the eleventh of March on one cash box: totals follow the rows shown")
        << m_journal.get() << day(2024, 3, 11) << ticked({"KB-0001"})
        << Totals {"550.77 (5)", "130.51 (2)", "0.00 (0)", "500.00 (1)", "-300.25 (1)", "0.00 (0)", "0.00 (0)",
               "130.51 (2)"};
    // 12 March: sale 15.00; the refund stored as -2.50 counts -2.50; withdrawal -100.00:
    // total 12.50 (2); rows 15.00 - 2.50 - 100.00 = -87.50 (3).
    QTest::newRow("the twelfth of March: a refund stored negative still lowers the total")
        << m_journal.get() << day(2024, 3, 12) << QVariantMap()
        << Totals {
               "-87.50 (3)", "15.00 (1)", "-2.50 (1)", "0.00 (0)", "-100.00 (1)", "0.00 (0)", "0.00 (0)", "12.50 (2)"};
    // The sample's 5 March: sales 14.04 + 11.02 + 12.50 = 37.56 (3); its refund, stored as
    // -12.50, counts -12.50; the cancellation 0.00; total 25.06 (5); deposit 100.00; the shift
    // report 25.06: rows 25.06 + 100.00 + 25.06 = 150.12 (7).
    QTest::newRow("the sample documents of the fifth of March")
        << m_sample.get() << day(2024, 3, 5) << QVariantMap()
        << Totals {
               "150.12 (7)", "37.56 (3)", "-12.50 (1)", "100.00 (1)", "0.00 (0)", "0.00 (0)", "0.00 (1)", "25.06 (5)"};
    // Latest: the eleventh plus 201 (1.00) and the twelfth: sales 220.80 + 1.00 + 15.00 = 236.80 (7);
    // returns -52.50 (2); cancellation -7.99; total 176.31 (10); withdrawals -400.25 (2);
    // rows 548.07 + 1.00 - 87.50 = 461.57 (16).
    QTest::newRow("the latest documents of every day")
        << m_journal.get() << unsetDate() << QVariantMap()
        << Totals {"461.57 (16)", "236.80 (7)", "-52.50 (2)", "500.00 (1)", "-400.25 (2)", "-40.00 (1)", "-7.99 (1)",
               "176.31 (10)"};
}

void TestModelJCashDocuments::loadData_totalsPerOperationKind()
{
    QFETCH(ServerSession *, session);
    QFETCH(QDateTime, date);
    QFETCH(QVariantMap, cashBoxes);
    QFETCH(Totals, totals);
    ModelJCashDocuments model(&session->dao);
    model.setFilterDateFrom(date);
    model.setFilterKassaMap(cashBoxes);
    model.loadData();

    // Builds "sum (count)" with money, so each getter pair is compared as text such as "220.80
    // (5)".
    const auto pair = [](double sum, int count) { return QStringLiteral("%1 (%2)").arg(money(sum)).arg(count); };
    QCOMPARE(pair(model.getRowsSum(), model.getRowsCount()), totals.rows);
    QCOMPARE(pair(model.getSaleSum(), model.getSaleCount()), totals.sales);
    QCOMPARE(pair(model.getReturnSum(), model.getReturnCount()), totals.returns);
    QCOMPARE(pair(model.getDepositSum(), model.getDepositCount()), totals.deposits);
    QCOMPARE(pair(model.getWithdrawSum(), model.getWithdrawCount()), totals.withdrawals);
    QCOMPARE(pair(model.getIssuingCashSum(), model.getIssuingCashCount()), totals.issuings);
    QCOMPARE(pair(model.getCancellSum(), model.getCancellCount()), totals.cancellations);
    QCOMPARE(pair(model.getTotalSum(), model.getTotalCount()), totals.total);

    // The totals agree with the sums shown in the rows, to the kopeck.
    qint64 shown = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        shown += qRound64(model.data(model.index(row, 3)).toString().toDouble() * 100);
    QCOMPARE(money(shown / 100.0), money(model.getRowsSum()));
}

void TestModelJCashDocuments::loadData_rowLimitNotice_data()
{
    // limits picks the generated server of 2099 documents, or else the hand-made journal of 16.
    QTest::addColumn<bool>("limits");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QVariantMap>("payments");
    QTest::addColumn<QVariantMap>("cashBoxes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("notice");

    const QVariantMap all;
    const QString latest = QStringLiteral("Отображены первые 100 записей...");
    const QString oneDay = QStringLiteral("Отображены первые 2000 записей...");
    QTest::newRow("the latest 100 of more documents") << true << unsetDate() << all << all << 100 << latest;
    // Of the newest 100, the 49 odd ones of 2 April and the last one of 1 April are on KB-0002.
    QTest::newRow("the latest 100 narrowed to one cash box still say the answer was cut")
        << true << unsetDate() << all << ticked({"KB-0002"}) << 50 << latest;
    QTest::newRow("a day of 2000 documents") << true << day(2024, 4, 1) << all << all << 2000 << oneDay;
    // Of the 2000 documents of 1 April, the 1000 odd ones are paid by card. The notice still
    // reports the cut, because the answer held 2000 before narrowing.
    QTest::newRow("a day of 2000 documents narrowed to card payments still says the answer was cut")
        << true << day(2024, 4, 1) << ticked({"2"}) << all << 1000 << oneDay;
    QTest::newRow("a day of 99 documents is complete") << true << day(2024, 4, 2) << all << all << 99 << QString();
    // The hand-made journal's 16 documents stay below 100, so the notice text is empty.
    QTest::newRow("the latest 16 documents are complete") << false << unsetDate() << all << all << 16 << QString();
}

void TestModelJCashDocuments::loadData_rowLimitNotice()
{
    QFETCH(bool, limits);
    QFETCH(QDateTime, date);
    QFETCH(QVariantMap, payments);
    QFETCH(QVariantMap, cashBoxes);
    QFETCH(int, rows);
    QFETCH(QString, notice);
    ModelJCashDocuments model(limits ? &m_limits->dao : &m_journal->dao);
    QSignalSpy spy(&model, &ModelJCashDocuments::sgnShowLimitInfo);
    model.setFilterDateFrom(date);
    model.setFilterPaymType(payments);
    model.setFilterKassaMap(cashBoxes);
    model.loadData();
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), notice);
}

// A date that cannot be read leaves everything as it was. There is no request, model reset, notice
// or error, and the rows and totals stay. 12.5 is the twelfth's total from
// loadData_totalsPerOperationKind.
void TestModelJCashDocuments::loadData_unreadableDateKeepsRows()
{
    ModelJCashDocuments model(&m_journal->dao);
    model.setFilterDateFrom(day(2024, 3, 12));
    model.loadData();
    const QStringList loaded {"404", "402", "401"};
    QCOMPARE(numbers(model), loaded);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy notice(&model, &ModelJCashDocuments::sgnShowLimitInfo);
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);
    m_journal->server.clearRecords();
    // What a date text that cannot be read ("31.02.2024", "12.3") reaches the model as.
    for (const QDateTime &unreadable : {QDateTime(), QDateTime(QDate(2024, 2, 31), QTime(0, 0))}) {
        model.setFilterDateFrom(unreadable);
        model.loadData();
        QCOMPARE(numbers(model), loaded);
        QCOMPARE(model.getTotalSum(), 12.5);
    }
    QCOMPARE(findRequests(m_journal->server).size(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(notice.count(), 0);
    QCOMPARE(error.count(), 0);

    // A readable date afterwards loads normally again.
    model.setFilterDateFrom(day(2024, 3, 10));
    model.loadData();
    QCOMPARE(numbers(model), QStringList {"201"});
}

void TestModelJCashDocuments::loadData_failureEmptiesRowsAndTotals()
{
    // Uses its own session, so attaching it to the refusing server below leaves the shared journal
    // server alone.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", journalFixtures()}), qPrintable(session.error));
    ModelJCashDocuments model(&session.dao);
    model.setFilterDateFrom(day(2024, 3, 11));
    model.loadData();
    QCOMPARE(model.rowCount(), 12);

    DemoServer refusing;
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);
    QSignalSpy notice(&model, &ModelJCashDocuments::sgnShowLimitInfo);
    // Both log lines must appear. ignoreMessage fails the test for a message that never comes, and
    // failOnWarning fails it for one not listed.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:Текст ошибки отсутствует"));
    model.loadData();

    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toString(), QString("Текст ошибки отсутствует"));
    // Even after a failure, one notice with empty text is emitted.
    QCOMPARE(notice.count(), 1);
    QCOMPARE(notice.at(0).at(0).toString(), QString());
    // Sums and counts are zeroed with the rows, so totals from the earlier load do not linger.
    for (const double sum : {model.getRowsSum(), model.getSaleSum(), model.getDepositSum(), model.getTotalSum()})
        QCOMPARE(sum, 0.0);
    QCOMPARE(model.getTotalCount(), 0);
    QCOMPARE(model.getWithdrawCount(), 0);
}

void TestModelJCashDocuments::loadData_requestedWhileLoadingRunsAfter()
{
    // Each answer comes 300 ms late; meanwhile a tick in the cash-box box asks for another load.
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", journalFixtures(), "--delay", "300"}), qPrintable(session.error));
    ModelJCashDocuments model(&session.dao);
    model.setFilterDateFrom(day(2024, 3, 11));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);
    QSignalSpy notice(&model, &ModelJCashDocuments::sgnShowLimitInfo);
    bool tickedDuringLoad = false;
    // Fires 100 ms into the first answer's 300 ms wait, while that load is still running.
    QTimer::singleShot(100, &model, [&] {
        tickedDuringLoad = true;
        model.setFilterKassaMap(ticked({"KB-0003"}));
        model.loadData();
    });
    // Cleared after the timer is set and before the first load, so actionCount counts only the two
    // loads.
    session.server.clearRecords();

    model.loadData();
    // When the outer loadData returns, the timer has fired and the load it asked for has also run,
    // as the checks below show.
    QVERIFY(tickedDuringLoad);
    QCOMPARE(error.count(), 0);
    QCOMPARE(reset.count(), 2);
    QCOMPARE(notice.count(), 2);
    // Two finds, two resets and two notices: the load asked for during the first one is held back
    // and runs after it, not dropped or merged.
    QCOMPARE(actionCount(session.server, "find"), 2);
    // The rows come from the later load: 11 March on KB-0003 only.
    QCOMPARE(numbers(model), (QStringList {"311", "310", "309", "307"}));
}

void TestModelJCashDocuments::loadData_malformedDocumentsShowAsFarAsReadable()
{
    // A journal answer whose elements have wrong types throughout, one of them no object at all.
    const QJsonArray journal {
        QJsonObject {{"Id", "m1"}, {"Type", 5}, {"Number", 17}, {"Position", "вчера"}, {"TotalSum", "12.50"},
            {"Author", "kassir"}, {"Payments", QJsonObject {{"TypeFlag", 1}}}, {"SerialId", QJsonArray {}}},
        QJsonObject {{"Id", "m2"}, {"Type", "Check"}, {"Refund", "да"}, {"TotalSum", 1e300},
            {"Payments", QJsonArray {42, QJsonObject {{"TypeFlag", "1"}}, QJsonObject {{"TypeFlag", 2}}}}},
        42,
    };
    QTemporaryDir answers;
    QVERIFY(answers.isValid());
    QFile file(answers.filePath("answers.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The answers file maps a request type to the answer the server gives for it.
    file.write(QJsonDocument(QJsonObject {{"CashDocuments.Journal", journal}}).toJson());
    file.close();
    ServerSession session;
    QVERIFY2(session.start({"--answers", file.fileName()}), qPrintable(session.error));
    ModelJCashDocuments model(&session.dao);
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);

    // Only m2 carries a numeric TypeFlag 2. m1's Payments is an object rather than an array, and
    // m2's string "1" and the bare 42 do not count as payments, so one card sale remains.
    model.setFilterPaymType(ticked({"2"}));
    model.loadData();
    QCOMPARE(error.count(), 0);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(rowCells(model, 0).at(0), QString("Продажа"));
    QCOMPARE(rowCells(model, 0).at(4), QString("Б/К."));
    QCOMPARE(model.getSaleCount(), 1);

    model.resetFilters();
    // resetFilters keeps payment kinds, so the card filter has to be cleared on its own.
    model.setFilterPaymType({});
    model.loadData();
    // All three elements become rows, including the bare 42, which is no object.
    QCOMPARE(model.rowCount(), 3);
    const QStringList unreadable = rowCells(model, 0);
    QCOMPARE(unreadable.at(0), QString("?"));
    QCOMPARE(unreadable.at(1), QString());
    // The text "12.50" is not read as a number, so the row's sum shows 0.00. Its date and user
    // stay empty because Position is no date and Author is a string.
    QCOMPARE(unreadable.at(3), QString("0.00"));
    QCOMPARE(unreadable.at(6), QString());
    QCOMPARE(rowCells(model, 2).at(0), QString("?"));
    QCOMPARE(model.getRowsCount(), 3);
    QCOMPARE(model.getSaleCount(), 1);
    // Only m2 counts as a sale and toward the total. The unreadable rows count among the rows
    // alone.
    QCOMPARE(model.getTotalCount(), 1);
}

void TestModelJCashDocuments::refresh_redrawsWithoutRequest()
{
    ModelJCashDocuments model(&m_journal->dao);
    model.setFilterDateFrom(day(2024, 3, 12));
    model.loadData();
    m_journal->server.clearRecords();
    model.setFilterDateFrom(day(2024, 3, 11));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    LogCapture log;

    // refresh redraws from the rows it holds. The date changed after the last load has no effect
    // until loadData, so there is no request and the twelfth's rows and total stay.
    model.refresh();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(numbers(model), (QStringList {"404", "402", "401"}));
    QCOMPARE(model.getTotalSum(), 12.5);
    QCOMPARE(findRequests(m_journal->server).size(), 0);
    QVERIFY(log.contains("refresh"));
}

void TestModelJCashDocuments::getTitleOfDocument_captionAndNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("title");
    // The title is the kind caption followed directly by the number.
    QTest::newRow("a sale: caption and number with nothing between") << "301"
                                                                     << "Продажа301";
    QTest::newRow("a withdrawal: the blank of the caption is the only separator") << "306"
                                                                                  << "Изъятие 306";
    QTest::newRow("a cancellation: the same") << "308"
                                              << "Аннулир 308";
    QTest::newRow("a shift report") << "18"
                                    << "Z-отчет18";
    QTest::newRow("an unknown type") << "309"
                                     << "?309";
}

void TestModelJCashDocuments::getTitleOfDocument_captionAndNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, title);
    ModelJCashDocuments model(&m_journal->dao);
    model.loadData();
    m_journal->server.clearRecords();
    QCOMPARE(model.getTitleOfDocument(rowOfNumber(model, number)), title);
    // Titles are built from the loaded rows, with no request to the server.
    QCOMPARE(findRequests(m_journal->server).size(), 0);
}

void TestModelJCashDocuments::getHtmlOfDocument_eachKind_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("cashier");
    QTest::newRow("a sale check") << "301"
                                  << "Документ операция продажи №301"
                                  << "Сидоров Игорь Павлович";
    QTest::newRow("a refund check") << "304"
                                    << "Документ операция возврата №304"
                                    << "Ковалёва Наталья Николаевна";
    QTest::newRow("a deposit") << "305"
                               << "Документ внесения денежных средств №305"
                               << "Сидоров Игорь Павлович";
    QTest::newRow("a withdrawal") << "306"
                                  << "Документ изъятия денежных средств №306"
                                  << "Петрова Анна Викторовна";
    // For an issuing only the end of the heading is checked.
    QTest::newRow("an issuing of cash") << "307"
                                        << "владельцам банковских карт №307"
                                        << "Ковалёва Наталья Николаевна";
    QTest::newRow("a cancellation") << "308"
                                    << "Документ аннулирования операции продажи №308"
                                    << "Ковалёва Наталья Николаевна";
    QTest::newRow("a shift report") << "18"
                                    << "Документ закрытия смены (Z-отчет) №18"
                                    << "Сидоров Игорь Павлович";
}

void TestModelJCashDocuments::getHtmlOfDocument_eachKind()
{
    QFETCH(QString, number);
    QFETCH(QString, heading);
    QFETCH(QString, cashier);
    ModelJCashDocuments model(&m_journal->dao);
    model.loadData();
    const int row = rowOfNumber(model, number);
    QVERIFY(row >= 0);
    m_journal->server.clearRecords();
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);

    const QString html = model.getHtmlOfDocument(row);
    QVERIFY2(html.contains(heading), qPrintable(html));
    QVERIFY(html.contains(cashier));
    QCOMPARE(error.count(), 0);
    // The full document was fetched by the row's Id, from the documents rather than the journal.
    const QList<QJsonObject> requests = findRequests(m_journal->server);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).value("Type").toString(), QString("CashDocuments"));
    const QJsonObject condition = requests.at(0).value("Conditions").toArray().at(0).toObject();
    QCOMPARE(condition.value("Name").toString(), QString("Id"));
    QCOMPARE(condition.value("Value").toString(), idOfNumber(m_journal->server, number));
}

void TestModelJCashDocuments::getHtmlOfDocument_unknownTypeShowsError()
{
    ModelJCashDocuments model(&m_journal->dao);
    model.loadData();
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getHtmlOfDocument unknown type:Correction"));
    // 309 has type Correction. The HTML is empty, and the error text names the type.
    QCOMPARE(model.getHtmlOfDocument(rowOfNumber(model, "309")), QString());
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toString(), QString("Неизвестный тип документа Correction"));
}

void TestModelJCashDocuments::getHtmlOfDocument_fetchFailureShowsDaoError()
{
    // The server lists the documents in its journal but no longer answers for the documents themselves.
    QTemporaryDir answers;
    QVERIFY(answers.isValid());
    QFile file(answers.filePath("answers.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Overrides only the CashDocuments answer with an empty list, while the fixtures still answer
    // the journal. Loading works, but every document fetch finds nothing.
    file.write(R"({"CashDocuments": []})");
    file.close();
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", journalFixtures(), "--answers", file.fileName()}), qPrintable(session.error));
    ModelJCashDocuments model(&session.dao);
    model.loadData();
    QCOMPARE(model.rowCount(), 16);
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getHtmlOfDocument error:Документ не найден"));
    // The empty answer is reported as "Документ не найден", both in the log and to the screen.
    QCOMPARE(model.getHtmlOfDocument(0), QString());
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toString(), QString("Документ не найден"));

    // A server that refuses: its text is shown the same way.
    DemoServer refusing;
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getHtmlOfDocument error:Текст ошибки отсутствует"));
    QCOMPARE(model.getHtmlOfDocument(1), QString());
    QCOMPARE(error.count(), 2);
    QCOMPARE(error.at(1).at(0).toString(), QString("Текст ошибки отсутствует"));
    // Failing fetches leave the loaded journal rows untouched.
    QCOMPARE(model.rowCount(), 16);
}

void TestModelJCashDocuments::getHtmlOfDocument_outsideRowsAsksNothing_data()
{
    // loaded picks between a model never loaded and one loaded for 13 March, which holds no
    // documents.
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("row");
    QTest::newRow("row 0 of a journal never loaded (Enter on the empty table)") << false << 0;
    QTest::newRow("row 0 of a day without documents") << true << 0;
    QTest::newRow("a negative row") << true << -1;
}

void TestModelJCashDocuments::getHtmlOfDocument_outsideRowsAsksNothing()
{
    QFETCH(bool, loaded);
    QFETCH(int, row);
    ModelJCashDocuments model(&m_journal->dao);
    if (loaded) {
        model.setFilterDateFrom(day(2024, 3, 13));
        model.loadData();
    }
    m_journal->server.clearRecords();
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);
    // Each expected warning is matched once, in the order the calls below make them.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getTitleOfDocument index out of range"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getHtmlOfDocument index out of range"));
    QCOMPARE(model.getTitleOfDocument(row), QString());
    QCOMPARE(model.getHtmlOfDocument(row), QString());
    QCOMPARE(error.count(), 0);
    // records() covers every action, so this checks that no request of any kind reached the
    // server.
    QCOMPARE(m_journal->server.records().size(), 0);

    // One past the last row of a loaded journal is outside as well.
    model.setFilterDateFrom(day(2024, 3, 12));
    model.loadData();
    m_journal->server.clearRecords();
    // The log gives the index and the row count. A row equal to rowCount is outside as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getTitleOfDocument index out of range:3 rows:3"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getHtmlOfDocument index out of range:3 rows:3"));
    QCOMPARE(model.getTitleOfDocument(3), QString());
    QCOMPARE(model.getHtmlOfDocument(3), QString());
    QCOMPARE(m_journal->server.records().size(), 0);
}

void TestModelJCashDocuments::exportExcel_writesJournalAsShown()
{
    // The .xlsx file is a zip archive, and unzip -p prints one member to standard output for the
    // checks.
    const QString unzip = QStandardPaths::findExecutable("unzip");
    QVERIFY2(!unzip.isEmpty(), "unzip is needed to read the spreadsheet back");
    ModelJCashDocuments model(&m_journal->dao);
    ModelCashboxesLst boxes(&m_journal->dao);
    boxes.loadData();
    // Answering the cash-box question before the load puts the box names into the exported cells.
    answerCashBoxNames(model, boxes);
    model.setFilterDateFrom(day(2024, 3, 11));
    model.loadData();
    FileOpenRecorder recorder;
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);

    // The file name is fixed, so a second export writes to the same path in the Documents folder.
    QVERIFY(model.exportExcel());
    QCOMPARE(error.count(), 0);
    const QString file = QDir(m_documents).filePath("Кассовые документы.xlsx");
    QVERIFY(QFileInfo::exists(file));
    // FileOpenRecorder records what the export asked to open: exactly the written file, once.
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});

    QProcess reader;
    reader.start(unzip, {"-p", file, "xl/sharedStrings.xml"});
    QVERIFY(reader.waitForFinished(TestWaits::limitMs()));
    const QString strings = QString::fromUtf8(reader.readAllStandardOutput());
    // The sheet holds the title, the header, the caption with its blank, the sum as shown, the
    // date, the box names and the joined payment kinds.
    for (const QString &text : QStringList {"Кассовые документы", "Пользователь", "Изъятие ", "-300.25",
             "11.03.2024 20:00:00", "Касса 1, торговый зал", "Касса KB-0003", "НАЛ. Б/К."})
        QVERIFY2(strings.contains(text), qPrintable(text));
    // 404 belongs to the twelfth and is not among the rows shown, so it must not appear in the
    // export.
    QVERIFY(!strings.contains("404"));
}

void TestModelJCashDocuments::exportExcel_failureIsShown()
{
    // A file where the Documents folder should be: nothing can be written there.
    QVERIFY(!QFileInfo::exists(m_documents) || QDir(m_documents).removeRecursively());
    QFile blocker(m_documents);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ModelJCashDocuments model(&m_journal->dao);
    model.loadData();
    FileOpenRecorder recorder;
    QSignalSpy error(&model, &ModelJCashDocuments::sgnShowError);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exportTableModelToXlsx error"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exportExcel error:"));
    // exportExcel returns false, logs both warnings and emits one error whose text starts with the
    // export prefix. Nothing is opened.
    QVERIFY(!model.exportExcel());
    QCOMPARE(error.count(), 1);
    QVERIFY2(
        error.at(0).at(0).toString().startsWith("Ошибка экспорта в Excel: "), qPrintable(error.at(0).at(0).toString()));
    QVERIFY(recorder.opened.isEmpty());
    // Removing the blocking file leaves the temporary home with no Documents folder.
    QVERIFY(QFile::remove(m_documents));
}

// Runs the slots in declaration order under a QCoreApplication. Its event loop serves the delayed
// answers and the single-shot timer.
QTEST_GUILESS_MAIN(TestModelJCashDocuments)
#include "tst_modeljcashdocuments.moc"
