#include "DemoServer.h"
#include "HttpErrorServer.h"
#include "LogCapture.h"
#include "PasswordForms.h"
#include "ProgramLogs.h"
#include "TokenAuth.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestTokenAuth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void normalizeAddress_data();
    void normalizeAddress();
    void authorize_success();
    void authorize_failures_data();
    void authorize_failures();
    void authorize_gzipFlagFollowsEachServer();
    void authorize_afterGetErrorUsesNewManager();
    void authorize_refusesAHostReadOtherwise_data();
    void authorize_refusesAHostReadOtherwise();
    void authorize_errorNamesTheAddressAsShown_data();
    void authorize_errorNamesTheAddressAsShown();
    void httpErrors_showNoPartOfThePassword_data();
    void httpErrors_showNoPartOfThePassword();
    void periodicalPing_repeatsSamePutAndKeepsStateOnFailure();
    void periodicalPing_skipsTickWhileWaiting();

private:
    QTemporaryDir m_logFolder;
};

void TestTokenAuth::initTestCase()
{
    QVERIFY(m_logFolder.isValid());
    ProgramLogs::open(m_logFolder.path() + QLatin1Char('/'));
}

void TestTokenAuth::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestTokenAuth::normalizeAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host and port with blanks")
        << QStringLiteral("  127.0.0.1:3332  ") << QStringLiteral("http://127.0.0.1:3332/");
    QTest::newRow("http with slash unchanged")
        << QStringLiteral("http://server:3332/") << QStringLiteral("http://server:3332/");
    QTest::newRow("https keeps its scheme")
        << QStringLiteral("https://cloud.example/api") << QStringLiteral("https://cloud.example/api/");
    QTest::newRow("scheme in capitals") << QStringLiteral("HTTP://server:3332")
                                        << QStringLiteral("HTTP://server:3332/");
    // A host whose name merely begins with "http" still gets a scheme.
    QTest::newRow("host named http-something")
        << QStringLiteral("httpserver.local:3332") << QStringLiteral("http://httpserver.local:3332/");
    QTest::newRow("host named https-something")
        << QStringLiteral("httpsgate:80/") << QStringLiteral("http://httpsgate:80/");
}

void TestTokenAuth::normalizeAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(TokenAuth::normalizeAddress(address), expected);
}

void TestTokenAuth::authorize_success()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    TokenAuth auth;
    auth.authorize(QStringLiteral("  %1  ").arg(server.address()));
    QCOMPARE(auth.serverUrl, server.url());
    QVERIFY(auth.errorText.isEmpty());
    QVERIFY(auth.gotPreToken);
    QVERIFY(!auth.authFailed);
    QCOMPARE(auth.token.size(), 32);
    QCOMPARE(auth.serverVersion, QStringLiteral("RetailServer 2.0.5 (demo)"));
    QVERIFY(auth.gzipSupported);
    QCOMPARE(auth.authUrl,
        QStringLiteral("%1auth/%2/%3").arg(server.url(), auth.token, TokenAuth::challengeResponse(auth.token)));

    const QList<QJsonObject> steps = server.handshakes();
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps.at(0).value("path").toString(), QStringLiteral("/auth"));
    QCOMPARE(steps.at(1).value("handshake").toString(), QStringLiteral("PUT"));
    QCOMPARE(steps.at(1).value("status").toInt(), 200);
}

void TestTokenAuth::authorize_failures_data()
{
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<bool>("gotPreToken");
    QTest::addColumn<bool>("authFailed");
    QTest::addColumn<int>("puts");

    QTest::newRow("old server gives a short pre-token and gets no PUT")
        << QStringList {QStringLiteral("--old-server")} << QString() << QString() << false << false << 0;
    QTest::newRow("refused PUT names its status")
        << QStringList {QStringLiteral("--refuse-put")} << QString()
        << QStringLiteral("Ошибка получения токена авторизации CashServer (401)") << true << true << 1;
    QTest::newRow("GET answered with an HTTP error")
        << QStringList() << QStringLiteral("nothing/here/") << QStringLiteral("Ошибка соединения с сервером:\n")
        << false << false << 0;
}

void TestTokenAuth::authorize_failures()
{
    QFETCH(QStringList, serverArgs);
    QFETCH(QString, path);
    QFETCH(QString, expectedError);
    QFETCH(bool, gotPreToken);
    QFETCH(bool, authFailed);
    QFETCH(int, puts);

    DemoServer server;
    QVERIFY2(server.start(serverArgs), qPrintable(server.errorString()));
    TokenAuth auth;
    if (authFailed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PUT auth error: 401 - "));
    auth.authorize(server.url() + path);

    if (expectedError.endsWith(QLatin1Char('\n'))) {
        QVERIFY2(auth.errorText.startsWith(expectedError), qPrintable(auth.errorText));
        QVERIFY(auth.errorText.contains(QLatin1String("Not Found")));
        QVERIFY(auth.serverVersion.isEmpty());
    } else {
        QCOMPARE(auth.errorText, expectedError);
    }
    QCOMPARE(auth.gotPreToken, gotPreToken);
    QCOMPARE(auth.authFailed, authFailed);
    int putCount = 0;
    for (const QJsonObject &step : server.handshakes())
        putCount += step.value("handshake").toString() == QLatin1String("PUT") ? 1 : 0;
    QCOMPARE(putCount, puts);
}

void TestTokenAuth::authorize_gzipFlagFollowsEachServer()
{
    DemoServer withGzip;
    DemoServer withoutGzip;
    QVERIFY2(withGzip.start(), qPrintable(withGzip.errorString()));
    QVERIFY2(withoutGzip.start({QStringLiteral("--no-gzip"), QStringLiteral("--kind"), QStringLiteral("cash")}),
        qPrintable(withoutGzip.errorString()));

    TokenAuth auth;
    auth.authorize(withGzip.address());
    QVERIFY(auth.gzipSupported);
    auth.authorize(withoutGzip.address());
    QVERIFY(!auth.gzipSupported);
    QCOMPARE(auth.serverVersion, QStringLiteral("CashServer 3.2.1 (demo)"));
    QVERIFY(auth.errorText.isEmpty());
}

void TestTokenAuth::authorize_afterGetErrorUsesNewManager()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString address = server.address();
    server.stop();

    TokenAuth auth;
    const QNetworkAccessManager *first = auth.networkManager;
    auth.authorize(address);
    QVERIFY2(auth.errorText.startsWith(QStringLiteral("Ошибка соединения с сервером:\n")), qPrintable(auth.errorText));
    QVERIFY(auth.errorText.size() > QStringLiteral("Ошибка соединения с сервером:\n").size());
    QVERIFY(auth.networkManager != first);

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    auth.authorize(server.address());
    QVERIFY2(auth.errorText.isEmpty(), qPrintable(auth.errorText));
    QVERIFY(auth.gotPreToken);
}

void TestTokenAuth::authorize_refusesAHostReadOtherwise_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("secrets");

    // "<port>" stands for the demo server's port.
    QTest::newRow("a bare '@' and a '#' in the password, read as host \"ssw0rd\"")
        << QStringLiteral("http://u:MyP@ssw0rd#2024@127.0.0.1:<port>") << QStringLiteral("http://***@127.0.0.1:<port>/")
        << QStringList {QStringLiteral("MyP"), QStringLiteral("ssw0rd"), QStringLiteral("2024")};
    QTest::newRow("'#' in the user name")
        << QStringLiteral("u#pd:Secr3tS@127.0.0.1:<port>/") << QStringLiteral("http://***@127.0.0.1:<port>/")
        << QStringList {QStringLiteral("Secr3tS"), QStringLiteral("u#pd")};
    QTest::newRow("a '/' in the password, read as the server's host and a path")
        << QStringLiteral("127.0.0.1:<port>/Secr3tP@cash.invalid") << QStringLiteral("http://***@cash.invalid/")
        << QStringList {QStringLiteral("Secr3tP")};
    QTest::newRow("a password ending in '/', read as host \"upd\"")
        << QStringLiteral("http://upd:Pw13sl/@127.0.0.1:<port>/") << QStringLiteral("http://***@127.0.0.1:<port>/")
        << QStringList {QStringLiteral("Pw13sl")};
    QTest::newRow("a bare '@' in the path, which may end a password")
        << QStringLiteral(" 127.0.0.1:<port>/upd/@x/ ") << QStringLiteral("http://***@x/")
        << QStringList {QStringLiteral("/upd/")};
    QTest::newRow("host and port written twice, read as the server without the user name and password")
        << QStringLiteral("http://127.0.0.1:<port>/PwSameQ@127.0.0.1:<port>/")
        << QStringLiteral("http://***@127.0.0.1:<port>/") << QStringList {QStringLiteral("PwSameQ")};
    QTest::newRow("a '/' in the password, read as the host written on the server's port")
        << QStringLiteral("http://127.0.0.1:<port>/Pw5dQx@127.0.0.1:9/") << QStringLiteral("http://***@127.0.0.1:9/")
        << QStringList {QStringLiteral("Pw5dQx")};
}

// Refused before any step of the handshake, with the address shown masked: no part of the password is
// taken for a host and named in a log or in the operator's message.
void TestTokenAuth::authorize_refusesAHostReadOtherwise()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(QStringList, secrets);
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString port = QString::number(server.port());
    shown.replace(QLatin1String("<port>"), port);

    TokenAuth auth;
    LogCapture log;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("authorize refused, the address is read otherwise: "));
    auth.authorize(address.replace(QLatin1String("<port>"), port));
    // Each of these has a '/', '?' or '#' before its last '@': where that '@' ends is what the operator learns.
    QCOMPARE(auth.errorText,
        QStringLiteral("Неверный адрес сервера: знак @ стоит после знака /, ? или #, и не ясно, где кончаются имя "
                       "пользователя и пароль. В пути и параметрах адреса запишите @ кодом %40, а знаки /, ? и # в "
                       "имени пользователя и пароле — кодами %2F, %3F и %23\n\n")
            + shown);
    QVERIFY(!auth.gotPreToken);
    QVERIFY(server.handshakes().isEmpty());
    const QString all = log.messages().join(QLatin1Char('\n')) + auth.errorText;
    QVERIFY(all.contains(shown));
    for (const QString &secret : std::as_const(secrets))
        QVERIFY2(!all.contains(secret), qPrintable(all));
}

void TestTokenAuth::authorize_errorNamesTheAddressAsShown_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("secret");
    // "<port>" stands for the demo server's port; the handshake is served at its root only, so each of these
    // gets its "Not Found".
    QTest::newRow("the password masked") << QStringLiteral("http://user:Pw0rdZ@127.0.0.1:<port>/elsewhere/")
                                         << QStringLiteral("http://***@127.0.0.1:<port>/elsewhere/auth")
                                         << QStringLiteral("Pw0rdZ");
    // An '@' of the path written as a code ends no user name: the handshake goes to the host written, blanks
    // around aside.
    QTest::newRow("an '@' in the path shown whole")
        << QStringLiteral(" 127.0.0.1:<port>/upd/%40x/ ") << QStringLiteral("http://127.0.0.1:<port>/upd/%40x/auth")
        << QString();
}

// The network library names the whole address in its error texts, password and all: the operator and the log
// get it as shown.
void TestTokenAuth::authorize_errorNamesTheAddressAsShown()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(QString, secret);
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString port = QString::number(server.port());
    shown.replace(QLatin1String("<port>"), port);
    TokenAuth auth;
    LogCapture log;
    auth.authorize(address.replace(QLatin1String("<port>"), port));
    QVERIFY(!auth.gotPreToken);
    QCOMPARE(auth.errorText,
        QStringLiteral("Ошибка соединения с сервером:\nError transferring %1 - server replied: Not Found").arg(shown));
    const QString all = log.messages().join(QLatin1Char('\n')) + auth.errorText;
    QVERIFY2(log.contains(shown), qPrintable(all));
    if (!secret.isEmpty())
        QVERIFY2(!all.contains(secret), qPrintable(all));
}

void TestTokenAuth::httpErrors_showNoPartOfThePassword_data()
{
    addPasswordFormRows();
}

// The network library's text of an HTTP error names the whole address, password and all, in forms of its own
// (a blank written "%20" comes back bare): neither the operator nor a log file gets any part of it, from the
// handshake or from the keep-alive.
void TestTokenAuth::httpErrors_showNoPartOfThePassword()
{
    QFETCH(QString, password);
    HttpErrorServer server;
    QVERIFY(server.start());
    const QString shownHost = QStringLiteral("***@127.0.0.1:%1/").arg(server.port());
    TokenAuth auth;
    QString seen;
    {
        ProgramLogs logs;
        auth.authorize(
            QStringLiteral("http://%1:%2@127.0.0.1:%3/").arg(kPasswordUser, password, QString::number(server.port())));
        // Only a handshake that reached the server is kept alive.
        if (server.answered() == 1) {
            auth.token = QStringLiteral("T0k");
            auth.authUrl = auth.serverUrl + QStringLiteral("auth/T0k/R1");
            auth.PeriodicalPing();
            QCOMPARE(server.answered(), 2);
            QVERIFY2(logs.text().count(shownHost) >= 2, qPrintable(logs.text()));
        }
        seen = auth.errorText + QLatin1Char('\n') + logs.text();
    }
    QVERIFY2(auth.errorText.contains(shownHost), qPrintable(auth.errorText));
    QVERIFY2(shownCredentialPiece(seen).isEmpty(), qPrintable(seen));
}

void TestTokenAuth::periodicalPing_repeatsSamePutAndKeepsStateOnFailure()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    TokenAuth auth;
    auth.authorize(server.address());
    QVERIFY(auth.gotPreToken);

    auth.PeriodicalPing();
    auth.PeriodicalPing();
    const QList<QJsonObject> steps = server.handshakes();
    QCOMPARE(steps.size(), 4);
    QCOMPARE(steps.at(2).value("path"), steps.at(1).value("path"));
    QCOMPARE(steps.at(3).value("path"), steps.at(1).value("path"));
    QCOMPARE(steps.at(3).value("status").toInt(), 200);

    // A failed keep-alive is only logged, never with the token.
    server.stop();
    const QString token = auth.token;
    const QString authUrl = auth.authUrl;
    LogCapture log;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PeriodicalPing PUT token error: 0 - "));
    auth.PeriodicalPing();
    QCOMPARE(log.count(QStringLiteral("PeriodicalPing PUT token error: 0 - ")), 1);
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains(token), qPrintable(line));
    QCOMPARE(auth.token, token);
    QCOMPARE(auth.authUrl, authUrl);
    QVERIFY(auth.gotPreToken);
    QVERIFY(!auth.authFailed);
    QVERIFY(auth.errorText.isEmpty());
}

void TestTokenAuth::periodicalPing_skipsTickWhileWaiting()
{
    DemoServer server;
    QVERIFY2(server.start({QStringLiteral("--put-delay"), QStringLiteral("600")}), qPrintable(server.errorString()));
    TokenAuth auth;
    auth.authorize(server.address());
    QVERIFY(auth.gotPreToken);

    LogCapture log;
    // Ticks that fall into the wait of a slow keep-alive start no further PUT.
    QTimer::singleShot(100, &auth, &TokenAuth::PeriodicalPing);
    QTimer::singleShot(200, &auth, &TokenAuth::PeriodicalPing);
    auth.PeriodicalPing();
    QCOMPARE(log.count(QStringLiteral("PeriodicalPing skipped")), 2);
    QCOMPARE(server.handshakes().size(), 3);

    // Once it has its answer, the next tick goes out again.
    auth.PeriodicalPing();
    QCOMPARE(server.handshakes().size(), 4);
    QVERIFY(!log.contains(auth.token));
}

QTEST_GUILESS_MAIN(TestTokenAuth)
#include "tst_tokenauth.moc"
