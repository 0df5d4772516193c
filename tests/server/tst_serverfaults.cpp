#include "AnswerRows.h"
#include "Dao.h"
#include "DemoServer.h"
#include "Goods.h"
#include "HeapUse.h"
#include "LogCapture.h"
#include "SecretMask.h"
#include "ServerExchange.h"
#include "Storage.h"
#include "WsRequester.h"
#include "vorelutils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

/**
 * The connection to the server against a server that misbehaves: dropped connections, silence,
 * redirects, oversized and unusual gzip answers, and answers that echo secrets. The faults are
 * armed on the demo server, and the program is driven through its real Storage and Dao.
 */
class TestServerFaults : public QObject
{
    Q_OBJECT

public:
    /** Before anything else runs: one heap for every thread, for the memory measures. */
    static void initMain();

private slots:
    void init();

    void save_lostAnswerIsNotSentAgain_data();
    void save_lostAnswerIsNotSentAgain();
    void find_closedUnansweredIsSentAgain_data();
    void find_closedUnansweredIsSentAgain();
    void reports_everyDroppedOneSaysItOnlyReads();
    void handshake_eachStepIsSentOnce_data();
    void handshake_eachStepIsSentOnce();
    void ping_isSentOnce();

    void redirect_isNotFollowed_data();
    void redirect_isNotFollowed();
    void redirect_toAnotherServerCarriesNothing();
    void redirect_handshakeIsRefused_data();
    void redirect_handshakeIsRefused();

    void silence_endsTheWait_data();
    void silence_endsTheWait();
    void stopWaits_endsTheWaitAtOnce_data();
    void stopWaits_endsTheWaitAtOnce();
    void slowAnswer_isWaitedFor();
    void garbage_givesTheMissingStatusText();
    void damagedGzip_saysTheAnswerWasDamaged_data();
    void damagedGzip_saysTheAnswerWasDamaged();

    void bigAnswer_isRefused_data();
    void bigAnswer_isRefused();
    void bigAnswer_takesNoMoreMemoryThanTheLimit();
    void bigAnswer_memoryStaysNearItsSize_data();
    void bigAnswer_memoryStaysNearItsSize();
    void bigAnswer_readWholeIsHeldOnce_data();
    void bigAnswer_readWholeIsHeldOnce();
    void bigMessage_isCutForTheOperatorAndTheLog_data();
    void bigMessage_isCutForTheOperatorAndTheLog();
    void bigMessage_maskedBeforeItIsCut();
    void uncompress_stopsAtTheLimitWhileExpanding();
    void uncompress_readsEveryMember();
    void multiMemberAnswer_isReadWhole();

    void settings_limits_data();
    void settings_limits();

    void mask_tokenEchoedByServer();
    void mask_authProofEchoedByServer();
    void mask_excerptCutThroughTheToken();
    void excerpt_wholeCharactersAndSecretsMasked_data();
    void excerpt_wholeCharactersAndSecretsMasked();
    void mask_tokenOfEarlierConnection();
    void mask_valuesOfAnyLength_data();
    void mask_valuesOfAnyLength();
    void mask_longValuesInDump();
    void mask_listAndRecordValuesInDumpAndLog();

private:
    bool signIn(Storage &storage, DemoServer &server);
    /** The goods list (limit rows when above 0): the find most faults here are shown on. */
    static StorageResult findGoods(Storage &storage, int limit = 0);
    QJsonObject hook(int http, const QString &body) const;
};

// The memory tests read the process's peak. glibc gives each thread a heap of its own, and the buffers that the
// network thread fills and the main thread frees stay resident in the network thread's heap, by an amount that
// follows how the two threads happened to take turns (up to some 50 MiB of a 66 MiB answer on a busy machine);
// the peak then said more of the scheduler than of the program. With one heap for all threads they are reused,
// and the peak of a row is the same run after run. It must be set before a second thread allocates.
void TestServerFaults::initMain()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

void TestServerFaults::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

bool TestServerFaults::signIn(Storage &storage, DemoServer &server)
{
    if (!storage.connectToServer(server.address())) {
        qWarning("connect: %s", qPrintable(storage.errorText));
        return false;
    }
    const StorageResult result = storage.auth(QStringLiteral("admin"), QStringLiteral("admin123"));
    if (result.failed != 0)
        qWarning("auth: %s", qPrintable(result.message));
    return result.failed == 0;
}

StorageResult TestServerFaults::findGoods(Storage &storage, int limit)
{
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    if (limit > 0)
        query.limit = limit;
    return storage.find(query);
}

int arrivalsOf(const DemoServer &server, const QString &method)
{
    int count = 0;
    for (const QJsonObject &arrival : server.arrivals())
        count += arrival.value("method").toString() == method ? 1 : 0;
    return count;
}

QJsonObject TestServerFaults::hook(int http, const QString &body) const
{
    return QJsonObject {{"Action", "testAnswer"}, {"Data", QJsonObject {{"Http", http}, {"Body", body}}}};
}

void TestServerFaults::save_lostAnswerIsNotSentAgain_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<bool>("saved");

    QTest::newRow("closed before the work") << QJsonObject {{"fault", "drop"}, {"action", "save"}} << false;
    QTest::newRow("closed after the work, answer lost")
        << QJsonObject {{"fault", "drop"}, {"action", "save"}, {"run", true}} << true;
    QTest::newRow("closed in the middle of the answer")
        << QJsonObject {{"fault", "drop-mid"}, {"action", "save"}} << true;
}

void TestServerFaults::save_lostAnswerIsNotSentAgain()
{
    QFETCH(QJsonObject, rule);
    QFETCH(bool, saved);

    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    Dao dao(&storage);
    QVERIFY2(server.addFault(rule), qPrintable(server.errorString()));

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveFirmName error:"));
    const StorageResult once = dao.saveFirmName(QStringLiteral("ООО «Однажды»"));
    QVERIFY(once.failed);
    QCOMPARE(once.message, ServerExchange::closedText());
    QCOMPARE(server.arrivalCount("POST", "/tr", "save"), 1);

    QJsonObject stored;
    for (const QJsonObject &record : server.storedRecords("Settings")) {
        if (record.value("Id").toString() == QLatin1String("FirmAttribs"))
            stored = record;
    }
    QCOMPARE(stored.value("FirmName").toString() == QStringLiteral("ООО «Однажды»"), saved);

    // The connection serves the next action as usual.
    QCOMPARE(dao.saveFirmName(QStringLiteral("ООО «Дважды»")).failed, 0);
    QCOMPARE(server.arrivalCount("POST", "/tr", "save"), 2);
}

void TestServerFaults::find_closedUnansweredIsSentAgain_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<bool>("found");

    // The first is what a server's keep-alive timer does to a request sent just as it fires.
    QTest::newRow("closed once") << QJsonObject {{"fault", "drop"}, {"action", "find"}} << true;
    QTest::newRow("closed every time") << QJsonObject {{"fault", "drop"}, {"action", "find"}, {"times", -1}} << false;
    // Once a byte of the answer came, the find is not sent again.
    QTest::newRow("closed in the middle of the answer")
        << QJsonObject {{"fault", "drop-mid"}, {"action", "find"}} << false;
}

void TestServerFaults::find_closedUnansweredIsSentAgain()
{
    QFETCH(QJsonObject, rule);
    QFETCH(bool, found);

    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    QVERIFY2(server.addFault(rule), qPrintable(server.errorString()));

    if (!found)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const StorageResult result = findGoods(storage);
    QCOMPARE(result.failed == 0, found);
    const int sent = server.arrivalCount("POST", "/tr", "find");
    if (found) {
        QCOMPARE(sent, 2);
        QVERIFY(!result.data.toArray().isEmpty());
    } else {
        // Sent again unanswered, the find says so; one that got part of its answer was not sent again, and
        // says that it only reads.
        QCOMPARE(result.message,
            sent > 1 ? ServerExchange::resentClosedText()
                     : ServerExchange::closedText(ServerExchange::Resend::OnClosedConnection));
        QCOMPARE(sent > 1, rule.value("times").toInt() == -1);
        // A few attempts, not an endless loop.
        QVERIFY2(sent >= 1 && sent <= 4, qPrintable(QString::number(sent)));
    }
    if (rule.value("times").toInt() == -1)
        QVERIFY(server.clearFaults());
    QCOMPARE(findGoods(storage).failed, 0);
}

// What a failed report says follows from its request, which only reads, however many reports failed before it.
void TestServerFaults::reports_everyDroppedOneSaysItOnlyReads()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    Dao dao(&storage);
    QVERIFY(server.addFault({{"fault", "drop"}, {"action", "pipeline"}, {"times", -1}}));

    const QDate from(2024, 3, 1);
    const QDate to(2024, 3, 7);
    for (int report = 1; report <= 5; ++report) {
        const int sentBefore = server.arrivalCount("POST", "/tr", "pipeline");
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
        const DaoResult<QList<Vorel::RepSalesItemPlain>> sales = dao.getRepSales(from, to, {}, {}, -1);
        QVERIFY(sales.value.isEmpty());
        QVERIFY2(sales.error.contains(ServerExchange::resentClosedText()),
            qPrintable(QStringLiteral("report %1: %2").arg(report).arg(sales.error)));
        // Sent again on a fresh connection, a few times at most.
        const int sent = server.arrivalCount("POST", "/tr", "pipeline") - sentBefore;
        QVERIFY2(sent >= 2 && sent <= 4, qPrintable(QStringLiteral("report %1 sent %2 times").arg(report).arg(sent)));
    }
    QVERIFY(server.clearFaults());
    QVERIFY(dao.getRepSales(from, to, {}, {}, -1).ok());
}

void TestServerFaults::handshake_eachStepIsSentOnce_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("GET closed without an answer")
        << "GET"
        << "drop" << QStringLiteral("Ошибка соединения с сервером:\n") + ServerExchange::closedText();
    QTest::newRow("PUT closed without an answer")
        << "PUT"
        << "drop"
        << QStringLiteral("Ошибка получения токена авторизации CashServer (0)\n") + ServerExchange::closedText();
    QTest::newRow("PUT closed in the middle of the answer")
        << "PUT"
        << "drop-mid"
        << QStringLiteral("Ошибка получения токена авторизации CashServer (200)\n") + ServerExchange::closedText();
}

void TestServerFaults::handshake_eachStepIsSentOnce()
{
    QFETCH(QString, step);
    QFETCH(QString, fault);
    QFETCH(QString, expectedError);

    DemoServer server;
    QVERIFY2(server.start({"--fault", QStringLiteral(R"({"fault":"%1","step":"%2"})").arg(fault, step)}),
        qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    if (step == QLatin1String("PUT"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PUT auth error"));
    QVERIFY(!storage.connectToServer(server.address()));
    QCOMPARE(storage.errorText, expectedError);
    QCOMPARE(arrivalsOf(server, step), 1);

    // The next attempt connects.
    QVERIFY(storage.connectToServer(server.address()));
}

void TestServerFaults::ping_isSentOnce()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    QVERIFY(server.addFault({{"fault", "drop"}, {"step", "PUT"}}));
    const int before = arrivalsOf(server, "PUT");

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PeriodicalPing PUT token error: 0 - Сервер закрыл"));
    storage.tokenAuth.PeriodicalPing();
    QCOMPARE(arrivalsOf(server, "PUT"), before + 1);
    QCOMPARE(storage.tokenAuth.lastFailure, ServerExchange::closedText());
}

void TestServerFaults::redirect_isNotFollowed_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("301 moved permanently") << 301;
    QTest::newRow("302 found") << 302;
    QTest::newRow("303 see other") << 303;
    QTest::newRow("307 temporary redirect") << 307;
    QTest::newRow("308 permanent redirect") << 308;
}

void TestServerFaults::redirect_isNotFollowed()
{
    QFETCH(int, status);

    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    // The place it points to answers "OK" to anything: followed, it would pass for the result.
    QVERIFY(server.addFault({{"fault", "redirect"}, {"status", status}, {"action", "find"}}));

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const StorageResult result = findGoods(storage);
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.message, ServerExchange::redirectText(status));
    QVERIFY(result.message.contains(QString::number(status)));
    QCOMPARE(server.arrivalCount("POST", "/tr", "find"), 1);
    QCOMPARE(server.arrivalCount("GET", "/redirected") + server.arrivalCount("POST", "/redirected"), 0);
}

void TestServerFaults::redirect_toAnotherServerCarriesNothing()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    DemoServer elsewhere;
    QVERIFY2(elsewhere.start(), qPrintable(elsewhere.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    QVERIFY(server.addFault({{"fault", "redirect"}, {"status", 307}, {"action", "save"},
        {"location", elsewhere.url() + QStringLiteral("redirected")}}));

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    const StorageResult result = storage.saveInternal(
        "Settings", "Settings", QJsonObject {{"Id", "FirmAttribs"}, {"FirmName", "ООО «Тайна»"}, {"Secret", "s3cr3t"}});
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.message, ServerExchange::redirectText(307));
    QVERIFY(elsewhere.arrivals().isEmpty());
}

void TestServerFaults::redirect_handshakeIsRefused_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("GET") << "GET"
                         << QStringLiteral("Ошибка соединения с сервером:\n") + ServerExchange::redirectText(302);
    QTest::newRow("PUT") << "PUT"
                         << QStringLiteral("Ошибка получения токена авторизации CashServer (302)\n")
            + ServerExchange::redirectText(302);
}

void TestServerFaults::redirect_handshakeIsRefused()
{
    QFETCH(QString, step);
    QFETCH(QString, expectedError);

    DemoServer server;
    QVERIFY2(server.start({"--fault", QStringLiteral(R"({"fault":"redirect","status":302,"step":"%1"})").arg(step)}),
        qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    if (step == QLatin1String("PUT"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PUT auth error: 302"));
    QVERIFY(!storage.connectToServer(server.address()));
    QCOMPARE(storage.errorText, expectedError);
    QCOMPARE(server.arrivalCount("GET", "/redirected") + server.arrivalCount("PUT", "/redirected"), 0);
}

void TestServerFaults::silence_endsTheWait_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("limitMs");

    // Each fault meets one short limit and another far beyond the test, so that only the limit under test can
    // end the wait, however late a busy machine lets either timer run. The short one leaves the steps before
    // the fault (the sign-in, the handshake's GET) three seconds to show that the server answers.
    const QJsonObject silenceOfThree {{"AnswerTimeoutSec", 3}, {"ExchangeTimeoutSec", 600}};
    const QJsonObject exchangeOfThree {{"AnswerTimeoutSec", 600}, {"ExchangeTimeoutSec", 3}};
    // The action is a find, which only reads and says so; the handshake's steps may change something.
    const QJsonObject hang {{"fault", "hang"}};
    const QString silence = ServerExchange::timeoutText(3000);
    QTest::newRow("action") << "POST" << hang
                            << ServerExchange::timeoutText(3000, ServerExchange::Resend::OnClosedConnection)
                            << silenceOfThree << 3000;
    QTest::newRow("handshake GET") << "GET" << hang << QStringLiteral("Ошибка соединения с сервером:\n") + silence
                                   << silenceOfThree << 3000;
    QTest::newRow("handshake PUT") << "PUT" << hang
                                   << QStringLiteral("Ошибка получения токена авторизации CashServer (0)\n") + silence
                                   << silenceOfThree << 3000;
    // A server that sends its answer a little at a time, never silent for the silence limit, is stopped
    // by the limit of the whole exchange.
    const QJsonObject drip {{"fault", "slow"}, {"pieces", 60}, {"intervalMs", 300}};
    const QString tooLong = ServerExchange::exchangeTimeoutText(3000);
    QTest::newRow("action dripping") << "POST" << drip
                                     << ServerExchange::exchangeTimeoutText(
                                            3000, ServerExchange::Resend::OnClosedConnection)
                                     << exchangeOfThree << 3000;
    QTest::newRow("handshake GET dripping")
        << "GET" << drip << QStringLiteral("Ошибка соединения с сервером:\n") + tooLong << exchangeOfThree << 3000;
}

void TestServerFaults::silence_endsTheWait()
{
    QFETCH(QString, step);
    QFETCH(QJsonObject, rule);
    QFETCH(QString, expectedError);
    QFETCH(QJsonObject, settings);
    QFETCH(int, limitMs);

    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage(settings);
    if (step == QLatin1String("POST")) {
        QVERIFY(signIn(storage, server));
        rule.insert("action", "find");
    } else {
        rule.insert("step", step);
    }
    QVERIFY(server.addFault(rule));

    QElapsedTimer clock;
    clock.start();
    QString error;
    if (step == QLatin1String("POST")) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
        const StorageResult result = findGoods(storage);
        QCOMPARE(result.failed, 1);
        error = result.message;
        QVERIFY(!storage.busy);
    } else {
        if (step == QLatin1String("PUT"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PUT auth error"));
        QVERIFY(!storage.connectToServer(server.address()));
        error = storage.errorText;
    }
    // The text names the limit that ended the wait: without it the wait would end only with the hang
    // (never) or the drip (18 s, with the whole answer).
    QCOMPARE(error, expectedError);
    // Nor did the wait end before its limit. Qt's coarse timers, which the limits are, may fire up to a
    // twentieth of their interval early.
    QVERIFY2(clock.elapsed() >= limitMs - limitMs / 20, qPrintable(QString::number(clock.elapsed())));

    // The next exchange has limits of its own.
    if (step == QLatin1String("POST"))
        QCOMPARE(findGoods(storage, 1).failed, 0);
    else
        QVERIFY2(signIn(storage, server), qPrintable(storage.errorText));
}

void TestServerFaults::stopWaits_endsTheWaitAtOnce_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::newRow("a silent server") << QJsonObject {{"fault", "hang"}};
    // Never silent for long, the answer would take a minute.
    QTest::newRow("a dripping server") << QJsonObject {{"fault", "slow"}, {"pieces", 600}, {"intervalMs", 100}};
}

void TestServerFaults::stopWaits_endsTheWaitAtOnce()
{
    QFETCH(QJsonObject, rule);
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Limits far beyond the test: only the stop can end the wait.
    Storage storage(QJsonObject {{"AnswerTimeoutSec", 600}, {"ExchangeTimeoutSec", 600}});
    QVERIFY(signIn(storage, server));
    rule.insert("action", "find");
    QVERIFY(server.addFault(rule));

    // The program stops once the request is with the server.
    bool stopped = false;
    QTimer stop;
    stop.setInterval(1);
    connect(&stop, &QTimer::timeout, this, [&] {
        if (server.arrivalCount("POST", "/tr", "find") < 1)
            return;
        stop.stop();
        stopped = true;
        storage.stopWaits();
    });
    stop.start();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const StorageResult result = findGoods(storage);
    // The stop came first and ended the wait, as its text says.
    QVERIFY(stopped);
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.message, ServerExchange::stoppedText(ServerExchange::Resend::OnClosedConnection));
    QVERIFY(!storage.busy);

    // The next action waits for its answer as usual.
    QVERIFY(server.clearFaults());
    QCOMPARE(findGoods(storage).failed, 0);
}

void TestServerFaults::slowAnswer_isWaitedFor()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject {{"AnswerTimeoutSec", 3}}};
    QVERIFY(signIn(storage, server));
    Dao dao(&storage);
    // The whole answer takes one and a half times the limit (the headers come with the first piece, the end
    // half a second after the last), but no pause comes near it, even on a busy machine.
    QVERIFY(server.addFault({{"fault", "slow"}, {"action", "find"}, {"pieces", 8}, {"intervalMs", 500}}));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(dao.saveFirmName(QStringLiteral("ООО «Черепаха»")).failed, 0);
    const DaoResult<QString> name = dao.getFirmName();
    QCOMPARE(name.value, QStringLiteral("ООО «Черепаха»"));
    QVERIFY2(name.ok(), qPrintable(name.error));
    QVERIFY2(clock.elapsed() >= 4000, qPrintable(QString::number(clock.elapsed())));
}

void TestServerFaults::garbage_givesTheMissingStatusText()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    QVERIFY(server.addFault({{"fault", "garbage"}, {"action", "find"}}));

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const StorageResult result = findGoods(storage);
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.message, QStringLiteral("Ответ сервера не содержит статуса") + errorAdviceText);
    QCOMPARE(server.arrivalCount("POST", "/tr", "find"), 1);
}

void TestServerFaults::damagedGzip_saysTheAnswerWasDamaged_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("fast");

    QTest::newRow("cut short, read as goods") << true << true;
    QTest::newRow("cut short, read as JSON") << true << false;
    QTest::newRow("a byte changed, read as goods") << false << true;
    QTest::newRow("a byte changed, read as JSON") << false << false;
}

void TestServerFaults::damagedGzip_saysTheAnswerWasDamaged()
{
    QFETCH(bool, cut);
    QFETCH(bool, fast);

    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    QVERIFY(server.addFault({{"fault", "damaged-gzip"}, {"cut", cut}, {"action", "find"}}));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UnZip error"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    RecordRows<Vorel::Goods> rows;
    const StorageResult result = storage.find(query, 0, fast ? &rows : nullptr);
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.message, ServerExchange::damagedText());
    QVERIFY(!rows.received());
    QVERIFY(rows.take().isEmpty());
    QCOMPARE(server.arrivalCount("POST", "/tr", "find"), 1);
    QCOMPARE(findGoods(storage).failed, 0);
}

void TestServerFaults::bigAnswer_isRefused_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("gzipAnswers");
    QTest::addColumn<bool>("expands");

    const QJsonObject big {{"fault", "answer"}, {"action", "find"},
        {"json", QJsonObject {{"Status", "OK"}, {"Data", QString(3 * 1024 * 1024, QLatin1Char('x'))}}}};
    QTest::newRow("small gzip expanding past the limit")
        << QJsonObject {{"fault", "gzip-bomb"}, {"sizeMB", 16}, {"action", "find"}} << "auto" << true;
    QTest::newRow("gzip answer past the limit") << big << "always" << true;
    QTest::newRow("plain answer past the limit") << big << "never" << false;
}

void TestServerFaults::bigAnswer_isRefused()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, gzipAnswers);
    QFETCH(bool, expands);

    DemoServer server;
    QVERIFY2(server.start({"--gzip-answers", gzipAnswers}), qPrintable(server.errorString()));
    Storage storage {QJsonObject {{"MaxAnswerSizeMB", 1}}};
    QVERIFY(signIn(storage, server));
    QVERIFY(server.addFault(rule));

    if (expands)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UnZip stopped"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const StorageResult result = findGoods(storage);
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.message, ServerExchange::tooLargeText(1024 * 1024));
    QVERIFY(result.message.contains(QStringLiteral("1 МБ")));

    // The limit applies per answer: the next one is taken.
    QCOMPARE(findGoods(storage, 1).failed, 0);
}

// The largest this process has been so far, in KiB.
long peakMemoryKiB()
{
#ifdef Q_OS_LINUX
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return -1;
#endif
}

void TestServerFaults::bigAnswer_takesNoMoreMemoryThanTheLimit()
{
    if (peakMemoryKiB() < 0)
        QSKIP("the peak memory of a process is read on Linux only");
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject {{"MaxAnswerSizeMB", 1}}};
    QVERIFY(signIn(storage, server));
    // A quarter of a mebibyte on the wire, 256 MiB expanded.
    QVERIFY(server.addFault({{"fault", "gzip-bomb"}, {"sizeMB", 256}, {"action", "find"}}));

    const long before = peakMemoryKiB();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UnZip stopped"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const StorageResult result = findGoods(storage);
    QCOMPARE(result.failed, 1);
    QCOMPARE(result.message, ServerExchange::tooLargeText(1024 * 1024));
    const long grownKiB = peakMemoryKiB() - before;
    QVERIFY2(grownKiB < 64 * 1024, qPrintable(QStringLiteral("the peak grew by %1 KiB").arg(grownKiB)));
}

namespace {

// The resident memory of this process now, and the most it held since the last resetPeak(), in KiB;
// -1 where the system does not tell.
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Hands the free memory of the heap back to the system, so that what stays resident is what is held.
void releaseFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The memory the heap holds for live allocations, in KiB: freed memory among live records stays resident,
// so the resident size overstates what a find hands over. Without glibc, the resident size.
long heldKiB()
{
    if (heapBytesInUse() >= 0)
        return long(heapBytesInUse() / 1024);
    releaseFreeMemory();
    return statusKiB("VmRSS:");
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

namespace {

// How a find takes its answer: records read by the fast reader, records read by Qt's parser a batch at a
// time (an answer the fast reader leaves to Qt), or the answer's JSON for the caller to make records of.
enum class Reading
{
    Fast,
    Pieces,
    Json,
};

} // namespace

Q_DECLARE_METATYPE(Reading)

void TestServerFaults::bigAnswer_memoryStaysNearItsSize_data()
{
    QTest::addColumn<QString>("gzipAnswers");
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<int>("capMB");

    // 100,000 goods of 700 bytes: about 67 MiB of text.
    QTest::newRow("plain, read as goods") << "never" << Reading::Fast << 1024;
    QTest::newRow("plain, read as goods by Qt's parser") << "never" << Reading::Pieces << 1024;
    QTest::newRow("plain, read as JSON") << "never" << Reading::Json << 1024;
    QTest::newRow("gzip, read as goods") << "always" << Reading::Fast << 1024;
    QTest::newRow("gzip, read as goods by Qt's parser") << "always" << Reading::Pieces << 1024;
    QTest::newRow("gzip, read as JSON") << "always" << Reading::Json << 1024;
    QTest::newRow("plain past the limit, read as goods") << "never" << Reading::Fast << 40;
    QTest::newRow("plain past the limit, read as JSON") << "never" << Reading::Json << 40;
    QTest::newRow("gzip past the limit, read as goods") << "always" << Reading::Fast << 40;
    QTest::newRow("gzip past the limit, read as JSON") << "always" << Reading::Json << 40;
}

// The memory of a find, measured as the process's peak: an answer refused at the limit costs no more than
// the limit and its packed text. One accepted costs no more than twice its text besides the records the
// find hands over, whichever reader reads them, and three times its text besides the JSON it hands over
// (goods of short texts take several times their text as records, and more as Qt's JSON).
void TestServerFaults::bigAnswer_memoryStaysNearItsSize()
{
    QFETCH(QString, gzipAnswers);
    QFETCH(Reading, reading);
    QFETCH(int, capMB);
    if (statusKiB("VmHWM:") < 0 || !resetPeak())
        QSKIP("the peak memory of a process is read on Linux only");
    if (kSanitized)
        QSKIP("the sanitizer keeps freed memory for a while, so the peak says nothing of the program's own");
    constexpr int kRows = 100000;
    constexpr long kTextKiB = (kRows * 700L + 40) / 1024;

    DemoServer server;
    QVERIFY2(server.start({"--gzip-answers", gzipAnswers}), qPrintable(server.errorString()));
    Storage storage {QJsonObject {{"MaxAnswerSizeMB", capMB}}};
    QVERIFY(signIn(storage, server));
    // Made by the server as the fault is armed, so that the find only waits for its sending. A name with
    // half an emoji is one the fast reader leaves to Qt.
    const bool brokenName = reading == Reading::Pieces;
    QVERIFY(server.addFault({{"fault", "big-goods"}, {"rows", kRows}, {"action", "find"}, {"brokenName", brokenName}}));
    const bool refused = capMB * 1024L < kTextKiB;

    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    if (refused) {
        if (gzipAnswers == QLatin1String("always"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UnZip stopped"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    }
    const bool asRecords = reading != Reading::Json;
    LogCapture log;
    releaseFreeMemory();
    QVERIFY(resetPeak());
    const long before = statusKiB("VmRSS:");
    const long heldBefore = heldKiB();
    AnswerRecords<Vorel::Goods> records;
    StorageResult result = storage.find(query, 0, asRecords ? records.rows() : nullptr);
    QCOMPARE(result.failed, refused ? 1 : 0);
    if (refused)
        QCOMPARE(result.message, ServerExchange::tooLargeText(qint64(capMB) * 1024 * 1024));
    // Read as records, the find hands over records and its answer goes; else it hands over the JSON of the
    // answer, which the caller makes records of.
    QList<Vorel::Goods> goods;
    if (asRecords) {
        goods = records.take(result.data.toArray());
        result = StorageResult();
    }
    const long peakKiB = statusKiB("VmHWM:") - before;
    const long keptKiB = heldKiB() - heldBefore;
    const QString measured = QStringLiteral("peak %1 MiB, kept %2 MiB, text %3 MiB")
                                 .arg(peakKiB / 1024)
                                 .arg(keptKiB / 1024)
                                 .arg(kTextKiB / 1024);
    qDebug("%s", qPrintable(measured));
    if (refused) {
        QVERIFY(goods.isEmpty());
        // The packed text of these goods is a few MiB; a little more for the network layer's buffers.
        QVERIFY2(peakKiB < capMB * 1024L + 16 * 1024, qPrintable(measured));
        return;
    }
    // Read as records, an answer costs its text and a batch or two of rows besides them; the JSON of a whole
    // answer holds the rows several times over.
    QVERIFY2(peakKiB - keptKiB <= (asRecords ? 2 : 3) * kTextKiB, qPrintable(measured));
    QCOMPARE(log.contains(QStringLiteral("Answer rows read in pieces")), reading == Reading::Pieces);
    const QList<Vorel::Goods> all = asRecords ? goods : records.take(result.data.toArray());
    QCOMPARE(all.size(), kRows);
    QCOMPARE(all.last().barcode(), QString::number(4810000000000LL + kRows - 1));
    QCOMPARE(all.last().name().endsWith(QChar(0xD83D)), brokenName);
}

void TestServerFaults::bigAnswer_readWholeIsHeldOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("the sign-in") << "auth";
    QTest::newRow("a find read as JSON") << "find";
}

// An answer read whole, not as rows (the sign-in's, a save's, a find's read as JSON), within the limit: its text
// and what Qt's parser makes of it are held at once, but no copy of its data besides, nor of its message.
void TestServerFaults::bigAnswer_readWholeIsHeldOnce()
{
    QFETCH(QString, action);
    if (statusKiB("VmHWM:") < 0 || !resetPeak())
        QSKIP("the peak memory of a process is read on Linux only");
    if (kSanitized)
        QSKIP("the sanitizer keeps freed memory for a while, so the peak says nothing of the program's own");
    constexpr long kTextKiB = 64 * 1024;

    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject {}};
    QVERIFY(storage.connectToServer(server.address()));
    if (action == QLatin1String("find"))
        QVERIFY(signIn(storage, server));
    // A few hundred KiB on the wire, 64 MiB of an "OK" answer whose "Data" is one long text.
    QVERIFY(server.addFault({{"fault", "gzip-bomb"}, {"sizeMB", 64}, {"action", action}}));

    releaseFreeMemory();
    QVERIFY(resetPeak());
    const long before = statusKiB("VmRSS:");
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    StorageResult result
        = action == QLatin1String("auth") ? storage.auth(QStringLiteral("admin"), "admin123") : storage.find(query);
    const long peakKiB = statusKiB("VmHWM:") - before;
    QCOMPARE(result.failed, 0);
    // As a text of the program, the data is twice its size: taken once the memory is measured.
    QCOMPARE(result.data.toString().size(), kTextKiB * 1024 - 25);
    const QString measured = QStringLiteral("peak %1 MiB, text %2 MiB").arg(peakKiB / 1024).arg(kTextKiB / 1024);
    qDebug("%s", qPrintable(measured));
    QVERIFY2(peakKiB <= 5 * kTextKiB / 2, qPrintable(measured));
}

void TestServerFaults::bigMessage_isCutForTheOperatorAndTheLog_data()
{
    QTest::addColumn<QString>("gzipAnswers");
    QTest::addColumn<QString>("action");
    QTest::newRow("the sign-in refused, plain") << "never"
                                                << "auth";
    QTest::newRow("the sign-in refused, gzip") << "always"
                                               << "auth";
    QTest::newRow("a save refused, gzip") << "always"
                                          << "save";
}

// A refusal of megabytes reaches the operator and the log as its start and a word that it was cut, with its length.
void TestServerFaults::bigMessage_isCutForTheOperatorAndTheLog()
{
    QFETCH(QString, gzipAnswers);
    QFETCH(QString, action);
    DemoServer server;
    QVERIFY2(server.start({"--gzip-answers", gzipAnswers}), qPrintable(server.errorString()));
    Storage storage {QJsonObject {{"DumpQuery", true}, {"DumpResp", true}}};
    QVERIFY(storage.connectToServer(server.address()));
    if (action != QLatin1String("auth"))
        QVERIFY(signIn(storage, server));
    QVERIFY(server.addFault({{"fault", "big-message"}, {"action", action}, {"sizeMB", 10}}));

    LogCapture log;
    if (action == QLatin1String("save"))
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    const StorageResult result = action == QLatin1String("auth")
        ? storage.auth(QStringLiteral("admin"), QStringLiteral("admin123"))
        : storage.saveInternal("Contractors", "Contractors", QJsonObject {{"Id", "c-big"}, {"Name", "Поставщик"}});
    QCOMPARE(result.failed, 1);
    QVERIFY2(result.message.startsWith(QStringLiteral("Сервер не смог выполнить запрос: внутренняя ошибка")),
        qPrintable(result.message.left(200)));
    QVERIFY2(result.message.size() < 600, qPrintable(QString::number(result.message.size())));
    const QRegularExpressionMatch cut
        = QRegularExpression(QStringLiteral("\\(текст сокращён: показаны первые 500 из (\\d+) знаков\\)$"))
              .match(result.message);
    QVERIFY2(cut.hasMatch(), qPrintable(result.message.right(200)));
    QVERIFY(cut.captured(1).toLongLong() > 5 * 1000 * 1000);
    for (const QString &line : log.messages())
        QVERIFY2(line.size() < 4096, qPrintable(line.left(200)));
}

// The message is cut where a secret it echoes begins: the secret is masked first, so no piece of it is shown.
void TestServerFaults::bigMessage_maskedBeforeItIsCut()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject {}};
    QVERIFY(signIn(storage, server));
    const QString before(497, QLatin1Char('x'));
    QVERIFY(server.addFault({{"fault", "answer"}, {"action", "find"},
        {"json",
            QJsonObject {{"Status", "ERR"}, {"Message", before + "{token}" + QString(20000, QLatin1Char('y'))}}}}));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const StorageResult result = findGoods(storage);
    QCOMPARE(result.failed, 1);
    QVERIFY2(result.message.startsWith(before + QStringLiteral("***…\n(текст сокращён: показаны первые 500 из ")),
        qPrintable(result.message));
}

void TestServerFaults::uncompress_stopsAtTheLimitWhileExpanding()
{
    WsRequester requester;
    requester.maxAnswerBytes = 1024 * 1024;
    QByteArray packed(8 * 1024 * 1024, ' ');
    requester.compress(packed);
    QVERIFY(packed.size() < 64 * 1024);

    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UnZip stopped"));
    QVERIFY(requester.uncompress(packed, &error).isEmpty());
    QCOMPARE(error, ServerExchange::tooLargeText(1024 * 1024));

    // Exactly at the limit is still taken.
    QByteArray atLimit(1024 * 1024, 'a');
    QByteArray packedAtLimit = atLimit;
    requester.compress(packedAtLimit);
    QCOMPARE(requester.uncompress(packedAtLimit, &error), atLimit);
    QVERIFY(error.isEmpty());
}

void TestServerFaults::uncompress_readsEveryMember()
{
    WsRequester requester;
    QByteArray first("{\"Status\":\"OK\",\"Data\":[");
    QByteArray second("\"Молоко\",\"Хлеб\"");
    QByteArray third("]}");
    QByteArray joined;
    for (QByteArray part : {first, second, third}) {
        requester.compress(part);
        joined += part;
    }
    QCOMPARE(requester.uncompress(joined), first + second + third);
    // Zero padding after the last member is no damage.
    QCOMPARE(requester.uncompress(joined + QByteArray(16, '\0')), first + second + third);
    // Anything else after it is.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UnZip error"));
    QVERIFY(requester.uncompress(joined + QByteArray("trailing")).isEmpty());

    // A megabyte of tiny members is read whole; the benchmark times it (one pass, not once more per member).
    QByteArray tiny("x");
    requester.compress(tiny);
    QCOMPARE(requester.uncompress(tiny.repeated(50000)), QByteArray(50000, 'x'));
}

void TestServerFaults::multiMemberAnswer_isReadWhole()
{
    DemoServer server;
    QVERIFY2(server.start({"--gzip-answers", "always"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(signIn(storage, server));
    const StorageResult whole = findGoods(storage);
    QCOMPARE(whole.failed, 0);
    QVERIFY(whole.data.toArray().size() > 3);

    QVERIFY(server.addFault({{"fault", "multi-gzip"}, {"members", 4}, {"action", "find"}}));
    const StorageResult split = findGoods(storage);
    QCOMPARE(split.failed, 0);
    QCOMPARE(split.data, whole.data);
}

void TestServerFaults::settings_limits_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("exchangeMs");
    QTest::addColumn<qint64>("maxBytes");

    const qint64 defaultBytes = qint64(512) * 1024 * 1024;
    QTest::newRow("defaults") << QJsonObject() << 300000 << 1800000 << defaultBytes;
    QTest::newRow("given") << QJsonObject {{"AnswerTimeoutSec", 2}, {"ExchangeTimeoutSec", 60}, {"MaxAnswerSizeMB", 5}}
                           << 2000 << 60000 << qint64(5 * 1024 * 1024);
    QTest::newRow("fractions") << QJsonObject {{"AnswerTimeoutSec", 1.5}, {"ExchangeTimeoutSec", 2.5},
        {"MaxAnswerSizeMB", 0.5}}
                               << 1500 << 2500 << qint64(512 * 1024);
    QTest::newRow("zero and negative keep the defaults")
        << QJsonObject {{"AnswerTimeoutSec", 0}, {"ExchangeTimeoutSec", -1}, {"MaxAnswerSizeMB", -3}} << 300000
        << 1800000 << defaultBytes;
    QTest::newRow("texts keep the defaults")
        << QJsonObject {{"AnswerTimeoutSec", "10"}, {"ExchangeTimeoutSec", "long"}, {"MaxAnswerSizeMB", "big"}}
        << 300000 << 1800000 << defaultBytes;
}

void TestServerFaults::settings_limits()
{
    QFETCH(QJsonObject, settings);
    QFETCH(int, timeoutMs);
    QFETCH(int, exchangeMs);
    QFETCH(qint64, maxBytes);

    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage(settings);
    QCOMPARE(storage.answerTimeoutMs, timeoutMs);
    QCOMPARE(storage.exchangeTimeoutMs, exchangeMs);
    QCOMPARE(storage.maxAnswerBytes, maxBytes);
    QCOMPARE(storage.tokenAuth.answerTimeoutMs, timeoutMs);
    QCOMPARE(storage.tokenAuth.exchangeTimeoutMs, exchangeMs);
    QCOMPARE(storage.tokenAuth.maxAnswerBytes, maxBytes);
    QVERIFY(storage.connectToServer(server.address()));
    QCOMPARE(storage.requester->answerTimeoutMs, timeoutMs);
    QCOMPARE(storage.requester->exchangeTimeoutMs, exchangeMs);
    QCOMPARE(storage.requester->maxAnswerBytes, maxBytes);
}

void TestServerFaults::mask_tokenEchoedByServer()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(storage.connectToServer(server.address()));
    const QString token = storage.tokenAuth.token;
    QCOMPARE(token.size(), 32);
    QVERIFY(server.addFault({{"fault", "answer"}, {"action", "auth"},
        {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Неверный вход для сеанса {token}"}}}}));

    LogCapture log;
    const StorageResult result = storage.auth("admin", "wrong");
    QCOMPARE(result.failed, 1);
    QVERIFY(log.contains(QStringLiteral("Answer 1 Неверный вход для сеанса ***")));
    QCOMPARE(result.message, QStringLiteral("Неверный вход для сеанса ***"));

    // An action's error echoing the token: the message the operator sees and every line that carries
    // it on (the storage's and the data layer's) have it masked.
    QVERIFY(signIn(storage, server));
    const QString second = storage.tokenAuth.token;
    QVERIFY(server.addFault({{"fault", "answer"}, {"action", "save"},
        {"json", QJsonObject {{"Status", "ERR"}, {"Message", "Сеанс {token} не может сохранять"}}}}));
    Dao dao(&storage);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveFirmName error:Сеанс \\*\\*\\* не может"));
    const StorageResult saved = dao.saveFirmName(QStringLiteral("ООО «Эхо»"));
    QVERIFY(saved.failed);
    QCOMPARE(saved.message, QStringLiteral("Сеанс *** не может сохранять"));
    QVERIFY(log.contains(QStringLiteral("saveFirmName error:Сеанс ***")));
    for (const QString &line : log.messages()) {
        QVERIFY2(!line.contains(token.left(8)), qPrintable(line));
        QVERIFY2(!line.contains(second.left(8)), qPrintable(line));
    }
}

void TestServerFaults::mask_authProofEchoedByServer()
{
    DemoServer server;
    QVERIFY2(server.start({"--gzip-answers", "never"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(storage.connectToServer(server.address()));
    const QString proof = Storage::authProof(QStringLiteral("wrong"), storage.tokenAuth.token);
    // The request first, so that the proof also lies within the logged excerpt of the answer.
    QVERIFY(server.addFault({{"fault", "answer"}, {"action", "auth"},
        {"json", QJsonObject {{"Message", "{request} не принят"}, {"Status", "ERR"}}}}));

    LogCapture log;
    const StorageResult result = storage.auth("admin", "wrong");
    QCOMPARE(result.failed, 1);
    QVERIFY2(result.message.contains(QStringLiteral("\"Value\":\"***\"")), qPrintable(result.message));
    QVERIFY(!result.message.contains(proof));
    QVERIFY(log.contains(QStringLiteral("Received answer: ")));
    QVERIFY(log.contains(QStringLiteral("Answer 1 ")));
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains(proof.left(8)), qPrintable(line));

    // The login itself is no secret and stays readable.
    QVERIFY(result.message.contains(QStringLiteral("admin")));
}

void TestServerFaults::mask_excerptCutThroughTheToken()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString token = QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
    WsRequester requester;
    requester.setTokenContext(token, server.url());

    // The token begins 20 bytes before the end of the logged excerpt.
    QString body = QStringLiteral(R"({"Status":"ERR","Message":")");
    body += QString(80 - body.size(), QLatin1Char('.')) + token + QStringLiteral(R"("})");
    QCOMPARE(body.indexOf(token), 80);
    LogCapture log;
    requester.send(hook(200, body));
    QVERIFY(log.contains(QStringLiteral("Received answer: ")));
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains(token.left(12)), qPrintable(line));
}

void TestServerFaults::excerpt_wholeCharactersAndSecretsMasked_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("logged");

    // The logged excerpt is the first 100 bytes of the answer, as UTF-8.
    const QString head = QStringLiteral(R"({"Status":"ERR","Message":")");
    const auto at = [&head](int offset, const QString &text) {
        return head + QString(offset - head.size(), QLatin1Char('.')) + text + QStringLiteral(R"("})");
    };
    const QString sentAgain = QStringLiteral("отправлен повторно по новому соединению");
    QTest::newRow("Cyrillic letter cut after its first byte") << at(99, sentAgain) << at(99, QString()).left(99);
    QTest::newRow("Cyrillic letters ending at the cut") << at(98, sentAgain) << at(98, sentAgain.left(1)).left(99);
    const QString emoji = QStringLiteral("\U0001F600 ок");
    for (int inside = 1; inside <= 3; ++inside)
        QTest::addRow("emoji cut after %d of its bytes", inside)
            << at(100 - inside, emoji) << at(100 - inside, QString()).left(100 - inside);
    QTest::newRow("emoji ending at the cut") << at(96, emoji) << at(96, emoji.left(2)).left(98);

    // A long secret masked first brings the end of the text read for masking (4196 bytes) within the
    // excerpt: the letter cut there must not leave half a character either.
    const QString password(4135, QLatin1Char('p'));
    const QString letters(30, QChar(0x044F)); // "я"
    QTest::newRow("the read for masking cut inside a letter")
        << QStringLiteral(R"({"Password":"%1","M":"%2"})").arg(password, letters)
        << QStringLiteral(R"({"Password":"***","M":"%1)").arg(letters.left(20));

    // A server's message may quote a JSON text, whose keys and values are written escaped.
    QTest::newRow("a password list in JSON quoted by the message")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\"Password\":[\"Pw-list-1\"]}"})x")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\"Password\":\"***\"}"})x");
    QTest::newRow("a password text in JSON quoted by the message")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad \"Password\":\"Pw-text-2\""})x")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad \"Password\":\"***\""})x");
    QTest::newRow("a secret record in JSON quoted by the message")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\"secret\":{\"Key\":\"Sc-rec-3\"}}"})x")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\"secret\":\"***\"}"})x");
    QTest::newRow("a password in JSON quoted by the message, its quotes written as \\u0022")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\u0022Password\u0022:\u0022Pw-u-5\u0022}"})x")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\u0022Password\u0022:\u0022***\u0022}"})x");
    QTest::newRow("the token in a request quoted by the message")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\"Token\":\"0a1b2c3d4e5f60718293a4b5c6d7e8f9\"}"})x")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\"Token\":\"***\"}"})x");
}

void TestServerFaults::excerpt_wholeCharactersAndSecretsMasked()
{
    QFETCH(QString, body);
    QFETCH(QString, logged);
    DemoServer server;
    QVERIFY2(server.start({"--gzip-answers", "never"}), qPrintable(server.errorString()));
    WsRequester requester;
    requester.setTokenContext(QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9"), server.url());
    LogCapture log;
    requester.send(hook(200, body));
    const QString mark = QStringLiteral("Received answer: ");
    QStringList excerpts;
    for (const QString &line : log.messages()) {
        if (line.contains(mark))
            excerpts << line.mid(line.indexOf(mark) + mark.size());
    }
    QCOMPARE(excerpts.size(), 1);
    QCOMPARE(excerpts.at(0), logged);
}

void TestServerFaults::mask_tokenOfEarlierConnection()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject {{"DumpQuery", true}}};
    QVERIFY(signIn(storage, server));
    const QString earlier = storage.tokenAuth.token;
    QVERIFY(signIn(storage, server));
    QVERIFY(storage.tokenAuth.token != earlier);

    // A server that answers with the token of the earlier connection.
    QVERIFY(server.addFault({{"fault", "answer"}, {"action", "find"},
        {"json", QJsonObject {{"Status", "ERR"}, {"Message", QStringLiteral("Сеанс %1 закрыт").arg(earlier)}}}}));
    LogCapture log;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    query.conditions = {FindCondition(QStringLiteral("Name"), OpEq, earlier)};
    QCOMPARE(storage.find(query).failed, 1);
    QVERIFY(log.contains(QStringLiteral("Сеанс *** закрыт")));
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains(earlier.left(8)), qPrintable(line));
}

void TestServerFaults::mask_valuesOfAnyLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString longValue(100000, QLatin1Char('p'));
    const QString digest(96, QLatin1Char('d'));
    QTest::newRow("long value before a digest")
        << QStringLiteral(R"({"Password":"%1","Name":"a","Secret":"%2"})").arg(longValue, digest)
        << R"({"Password":"***","Name":"a","Secret":"***"})";
    QTest::newRow("long value with escapes")
        << QStringLiteral(R"({"Secret":"%1\"%1","Password":"%2"})").arg(longValue, digest)
        << R"({"Secret":"***","Password":"***"})";
    QTest::newRow("long value cut off") << QStringLiteral(R"({"Name":"b","Password":"%1)").arg(longValue)
                                        << R"({"Name":"b","Password":"***")";
    QTest::newRow("blanks around the colon and a bare value") << QStringLiteral(
        "{\"Password\" :\n 12345, \"Secret\": null}") << "{\"Password\" :\n \"***\", \"Secret\": \"***\"}";
    QTest::newRow("keys in any case") << QStringLiteral(R"({"password":"p1","SECRET":"s2","Name":"x","sEcReT" : 5})")
                                      << R"({"password":"***","SECRET":"***","Name":"x","sEcReT" : "***"})";
    QTest::newRow("nested keys in any case, keys only beginning or ending like one")
        << QStringLiteral(
               R"({"User":{"PASSWORD":"p1","passwordHint":"h","List":[{"secret":"s2"}],"ClientSecret":"c"}})")
        << R"({"User":{"PASSWORD":"***","passwordHint":"h","List":[{"secret":"***"}],"ClientSecret":"c"}})";
    QTest::newRow("key without a value is left alone")
        << QStringLiteral(R"({"Password"} "Secret", "Id":"x"})") << R"({"Password"} "Secret", "Id":"x"})";
    QTest::newRow("a list and a record as values")
        << QStringLiteral(R"({"Password":["p1","p2"],"Name":"a","Secret":{"Key":"k1","Salt":"s1"},"Id":"x"})")
        << R"({"Password":"***","Name":"a","Secret":"***","Id":"x"})";
    QTest::newRow("empty list and record") << QStringLiteral(R"({"Password":[],"Secret" : {}, "Id":"x"})")
                                           << R"({"Password":"***","Secret" : "***", "Id":"x"})";
    QTest::newRow("nested lists and records, brackets and quotes inside their texts") << QStringLiteral(
        R"({"Secret":{"a":[1,{"b":"]}\"[{"}],"c":{"d":[[]]}},"Id":"x"})") << R"({"Secret":"***","Id":"x"})";
    QTest::newRow("a list value inside a nested record's list")
        << QStringLiteral(R"({"Users":[{"password":["a",["b"]],"Name":"n"},{"SECRET":{"k":"c"}}]})")
        << R"({"Users":[{"password":"***","Name":"n"},{"SECRET":"***"}]})";
    QTest::newRow("an indented dump")
        << QStringLiteral("{\n    \"Data\": {\n        \"Password\": [\n            \"p1\"\n        ],\n"
                          "        \"Secret\": {\n            \"K\": \"v\"\n        }\n    }\n}\n")
        << "{\n    \"Data\": {\n        \"Password\": \"***\",\n        \"Secret\": \"***\"\n    }\n}\n";
    QTest::newRow("a list cut off") << QStringLiteral(R"({"Name":"b","Password":["p1",{"q":"p2)")
                                    << R"({"Name":"b","Password":"***")";
}

void TestServerFaults::mask_valuesOfAnyLength()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString masked = maskSecrets(text);
    QCOMPARE(masked, expected);
    // A dump that was JSON stays JSON.
    QJsonParseError before;
    QJsonDocument::fromJson(text.toUtf8(), &before);
    QJsonParseError after;
    QJsonDocument::fromJson(masked.toUtf8(), &after);
    if (before.error == QJsonParseError::NoError)
        QCOMPARE(after.error, QJsonParseError::NoError);
}

void TestServerFaults::mask_longValuesInDump()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject {{"DumpQuery", true}}};
    QVERIFY(signIn(storage, server));
    const QString digest = QStringLiteral("3f2a9c").repeated(16);
    const QJsonObject record {{"Id", "u-long"}, {"Name", "Длинный"}, {"Note", QString(30000, QLatin1Char('n'))},
        {"Password", QString(30000, QLatin1Char('z'))}, {"Secret", digest}};

    LogCapture log;
    QCOMPARE(storage.saveInternal("User", "User", record).failed, 0);
    QVERIFY(log.contains(QStringLiteral("Save query")));
    for (const QString &line : log.messages()) {
        QVERIFY2(!line.contains(digest.left(12)), qPrintable(line.left(200)));
        QVERIFY(!line.contains(QString(20, QLatin1Char('z'))));
    }
}

void TestServerFaults::mask_listAndRecordValuesInDumpAndLog()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString folder = QDir(Vorel::getDataFolder()).absoluteFilePath(QStringLiteral("QueryDumps"));
    QDir(folder).removeRecursively();
    Storage storage {QJsonObject {{"DumpQuery", true}, {"DumpToFiles", true}}};
    QVERIFY(signIn(storage, server));
    const QJsonObject record {{"Id", "u-lists"}, {"Name", "Списки"},
        {"Password", QJsonArray {"L1stPart", QJsonArray {"L1stDeep"}}},
        {"Secret", QJsonObject {{"Key", "0bjPart"}, {"Deep", QJsonObject {{"Salt", "0bjDeep"}}}}}};

    LogCapture log;
    storage.saveInternal("User", "User", record);
    QVERIFY(log.contains(QStringLiteral("Save query")));
    const QStringList dumps = QDir(folder).entryList({QStringLiteral("*_quer_User.txt")}, QDir::Files);
    QCOMPARE(dumps.size(), 1);
    QFile dump(QDir(folder).absoluteFilePath(dumps.first()));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray dumped = dump.readAll();
    QJsonParseError error;
    const QJsonObject data = QJsonDocument::fromJson(dumped, &error).object().value("Data").toObject();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + "\n" + dumped));
    QCOMPARE(data.value("Password").toString(), QStringLiteral("***"));
    QCOMPARE(data.value("Secret").toString(), QStringLiteral("***"));
    QCOMPARE(data.value("Name").toString(), QStringLiteral("Списки"));
    const QString all = log.messages().join(QLatin1Char('\n')) + QString::fromUtf8(dumped);
    for (const char *piece : {"L1stPart", "L1stDeep", "0bjPart", "0bjDeep"})
        QVERIFY2(!all.contains(piece), qPrintable(all));
}

QTEST_GUILESS_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
