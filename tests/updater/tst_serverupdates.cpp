#include "ServerUpdates.h"

#include "FakeUpdateServer.h"
#include "LocalData.h"
#include "LogCapture.h"
#include "UpdaterConfig.h"
#include "UpdaterFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace UpdaterFixture;

namespace {
const QString kCancelled = QStringLiteral("Прервано пользователем");
}

class TestServerUpdates : public QObject
{
    Q_OBJECT

private:
    /** Configuration, local data and client on the fake server, as a run has them after the answer was parsed. */
    void makeClient(const QString &address = QString());
    QString installerFile() const { return m_local->installerPath(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeUpdateServer> m_server;
    std::unique_ptr<UpdaterConfig> m_config;
    std::unique_ptr<LocalData> m_local;
    std::unique_ptr<ServerUpdates> m_client;
    QByteArray m_installer;

private slots:
    void init();
    void cleanup();

    void checkServer_success();
    void checkServer_failures_data();
    void checkServer_failures();
    void checkServer_addressWithoutSlash();
    void checkServer_fileNameIsPercentEncoded();
    void credentials_neverShownOrLogged();
    void tls_untrustedCertificateFailsTheRequest();
    void download_writesWholeMiBChunksOnly();
    void download_withoutContentLength();
    void download_faults_data();
    void download_faults();
    void download_cancelKeepsPartialFile();
    void requests_endAfterSilence_data();
    void requests_endAfterSilence();
    void checks_endWhileTheAnswerDrips_data();
    void checks_endWhileTheAnswerDrips();
    void download_slowButSteadyIsWaitedFor();
    void cancel_endsAnyRequestAtOnce_data();
    void cancel_endsAnyRequestAtOnce();
    void versionAnswer_isCapped_data();
    void versionAnswer_isCapped();
    void download_passingAnnouncedSizeStopsAndRemoves_data();
    void download_passingAnnouncedSizeStopsAndRemoves();
    void redirects_areNotFollowed_data();
    void redirects_areNotFollowed();
    void credentials_withBareAtSignsNeverShownOrLogged();
    void credentials_readAsHostAndPortNeverShownOrLogged_data();
    void credentials_readAsHostAndPortNeverShownOrLogged();
    void requests_refusedWhenTheHostIsReadOtherwise_data();
    void requests_refusedWhenTheHostIsReadOtherwise();
    void requests_refusedForCredentialsLatin1CannotHold_data();
    void requests_refusedForCredentialsLatin1CannotHold();
};

void TestServerUpdates::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<FakeUpdateServer>();
    QVERIFY(m_server->start());
    m_installer = QByteArray(3 * 1024 * 1024 + 12345, 'i');
    m_installer[100] = 'x';
}

void TestServerUpdates::cleanup()
{
    m_client.reset();
    m_local.reset();
    m_config.reset();
    m_server.reset();
}

void TestServerUpdates::makeClient(const QString &address)
{
    m_config = std::make_unique<UpdaterConfig>(m_dir->path());
    m_config->m_applicationName = QStringLiteral("Vorel");
    m_config->m_applicationPath = m_dir->filePath(QStringLiteral("app"));
    m_config->m_serverAddr = address.isEmpty() ? m_server->baseUrl() : address;
    m_config->m_serverFileName = QStringLiteral("setup.run");
    m_config->m_serverFileSize = qint32(m_installer.size());
    m_config->m_serverMd5 = md5Hex(m_installer);
    m_local = std::make_unique<LocalData>(m_config.get());
    QVERIFY(m_local->prepareStorage());
    m_client = std::make_unique<ServerUpdates>(m_config.get(), m_local.get());
}

void TestServerUpdates::checkServer_success()
{
    m_server->setVersionAnswer(
        versionAnswer(QStringLiteral("1.1"), QStringLiteral("setup.run"), 50000000, QStringLiteral("AB")));
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    makeClient();
    writeFile(m_local->storagePath() + QStringLiteral("/old.run"), "old");
    QVERIFY2(m_client->checkServer(), qPrintable(m_client->getError()));
    QCOMPARE(m_config->m_serverVersion, QStringLiteral("1.1"));
    QCOMPARE(m_config->m_serverFileSize, 50000000);
    QCOMPARE(m_client->serverContentSize(), qint64(m_installer.size()));
    QVERIFY(!QFileInfo::exists(m_local->storagePath() + QStringLiteral("/old.run")));

    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, QByteArray("/upd/version"));
    QCOMPARE(requests.at(0).headers.value("content-type"), QByteArray("text/plain"));
    QCOMPARE(requests.at(1).path, QByteArray("/upd/setup.run"));
    // Only the size is asked for: the installer is not downloaded to learn it.
    QCOMPARE(requests.at(1).method, QByteArray("HEAD"));
    QVERIFY(!requests.at(1).headers.contains("authorization"));
}

void TestServerUpdates::checkServer_failures_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("installerThere");
    QTest::addColumn<bool>("versionMissing");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("errorStart");

    const QByteArray good
        = versionAnswer(QStringLiteral("1.1"), QStringLiteral("setup.run"), 50000000, QStringLiteral("AB"));
    QTest::newRow("version answers 404") << good << true << true << 0
                                         << QStringLiteral("Ошибка получения версии с сервера\n\n");
    QTest::newRow("answer not JSON") << QByteArray("<html>") << true << false << 0
                                     << QStringLiteral("Ошибка разбора серверной версии\n");
    QTest::newRow("file name leaving the folder")
        << versionAnswer(QStringLiteral("1.1"), QStringLiteral("../x"), 50000000, QStringLiteral("AB")) << true << false
        << 0 << QStringLiteral("Информация сервера обновлений: неверно задан файл");
    QTest::newRow("installer answers 404")
        << good << false << false << 0 << QStringLiteral("Ошибка получения объема инсталятора с сервера\n\n");
    QTest::newRow("installer without Content-Length")
        << good << true << false << int(FakeUpdateServer::InstallerMode::NoContentLength)
        << QStringLiteral("Сервер не содержит информации об объеме инсталятора\n");
}

void TestServerUpdates::checkServer_failures()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, installerThere);
    QFETCH(bool, versionMissing);
    QFETCH(int, mode);
    QFETCH(QString, errorStart);
    m_server->setVersionAnswer(answer);
    if (installerThere)
        m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    if (versionMissing)
        m_server->setNotFound("version");
    m_server->setInstallerMode(FakeUpdateServer::InstallerMode(mode));
    makeClient();
    QVERIFY(!m_client->checkServer());
    QVERIFY2(m_client->getError().startsWith(errorStart), qPrintable(m_client->getError()));
    QCOMPARE(m_server->downloadRequestCount(), 0);
}

void TestServerUpdates::checkServer_addressWithoutSlash()
{
    m_server->setVersionAnswer(
        versionAnswer(QStringLiteral("1.1"), QStringLiteral("setup.run"), 50000000, QStringLiteral("AB")));
    makeClient(m_server->baseUrl().chopped(1));
    QVERIFY(!m_client->getServerVersion());
    QVERIFY(m_client->getError().startsWith(QStringLiteral("Ошибка получения версии с сервера")));
    QCOMPARE(m_server->requests().value(0).path, QByteArray("/updversion"));
}

void TestServerUpdates::checkServer_fileNameIsPercentEncoded()
{
    const QString name = QStringLiteral("Vorel 1.1 #2 ?.run");
    m_server->setVersionAnswer(versionAnswer(QStringLiteral("1.1"), name, 50000000, QStringLiteral("AB")));
    m_server->setInstaller(name, m_installer);
    makeClient();
    QVERIFY2(m_client->checkServer(), qPrintable(m_client->getError()));
    QCOMPARE(m_server->requests().value(1).path, QByteArray("/upd/Vorel%201.1%20%232%20%3F.run"));
    QVERIFY(m_client->downloadInstaller());
    QCOMPARE(readFile(m_local->installerPath()), m_installer);
}

void TestServerUpdates::credentials_neverShownOrLogged()
{
    m_server->setVersionAnswer(
        versionAnswer(QStringLiteral("1.1"), QStringLiteral("setup.run"), 50000000, QStringLiteral("AB")));
    makeClient(QStringLiteral("http://bob:Pa55word@127.0.0.1:%1/upd/").arg(m_server->port()));
    QStringList lines;
    static QStringList *sink = nullptr;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { sink->append(message); });
    // Version works, the installer is missing: the 404 text of the network library names the URL.
    const bool checked = m_client->checkServer();
    const bool downloaded = m_client->downloadInstaller();
    qInstallMessageHandler(previous);
    QVERIFY(!checked);
    QVERIFY(!downloaded);
    QVERIFY(m_client->getError().startsWith(QStringLiteral("Ошибка загрузки файла\n\n")));
    const QString all = lines.join(QLatin1Char('\n')) + m_client->getError();
    QVERIFY2(!all.contains(QStringLiteral("Pa55word")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("bob")), qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("127.0.0.1")));
}

void TestServerUpdates::tls_untrustedCertificateFailsTheRequest()
{
    // A self-signed certificate made for this test: the client must refuse it, never ignore the error.
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir->path());
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
            QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1")});
    if (!openssl.waitForFinished(TestWaits::limitMs()) || openssl.exitCode() != 0)
        QSKIP("openssl is not available to make a test certificate");

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFile(m_dir->filePath(QStringLiteral("cert.pem")))));
    tls.setPrivateKey(QSslKey(readFile(m_dir->filePath(QStringLiteral("key.pem"))), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(tls);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int encrypted = 0;
    connect(&server, &QSslServer::pendingConnectionAvailable, this, [&]() {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QSslSocket::readyRead, this, [&encrypted]() { ++encrypted; });
        }
    });

    makeClient(QStringLiteral("https://127.0.0.1:%1/upd/").arg(server.serverPort()));
    QVERIFY(!m_client->getServerVersion());
    QVERIFY2(m_client->getError().startsWith(QStringLiteral("Ошибка получения версии с сервера\n\n")),
        qPrintable(m_client->getError()));
    QVERIFY2(m_client->getError().contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
        qPrintable(m_client->getError()));
    QCOMPARE(encrypted, 0);
}

void TestServerUpdates::download_writesWholeMiBChunksOnly()
{
    m_installer = QByteArray(ServerUpdates::kChunkSize + 1000, 'c');
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    m_server->setHoldPoints({ServerUpdates::kChunkSize - 1, ServerUpdates::kChunkSize});
    makeClient();
    QSignalSpy progress(m_client.get(), &ServerUpdates::sgnSetProgress);

    QList<qint64> sizesAtHolds;
    QList<int> progressAtHolds;
    connect(m_server.get(), &FakeUpdateServer::held, this, [&](qint64) {
        // Give the bytes time to reach the client, then look at what it wrote.
        QTimer::singleShot(400, this, [&]() {
            sizesAtHolds.append(QFileInfo(installerFile()).size());
            progressAtHolds.append(int(progress.count()));
            m_server->release();
        });
    });
    QVERIFY2(m_client->downloadInstaller(), qPrintable(m_client->getError()));
    QCOMPARE(sizesAtHolds, (QList<qint64> {0, ServerUpdates::kChunkSize}));
    QCOMPARE(progressAtHolds, (QList<int> {0, 1}));
    QCOMPARE(progress.count(), 2);
    QCOMPARE(progress.at(0).at(0).toInt(), int(double(ServerUpdates::kChunkSize) / m_installer.size() * 100));
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QCOMPARE(readFile(installerFile()), m_installer);
}

void TestServerUpdates::download_withoutContentLength()
{
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    m_server->setInstallerMode(FakeUpdateServer::InstallerMode::NoContentLength);
    m_server->setThrottle(300000, 5);
    makeClient();
    QSignalSpy progress(m_client.get(), &ServerUpdates::sgnSetProgress);
    QVERIFY2(m_client->downloadInstaller(), qPrintable(m_client->getError()));
    QCOMPARE(readFile(installerFile()), m_installer);
    QCOMPARE(progress.count(), 4); // three whole MiB, then the rest
    QCOMPARE(progress.last().at(0).toInt(), 100);
    const auto request = m_server->requests().value(0);
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/octet-stream"));
    QVERIFY(m_local->CheckLocalDownloaded(false));
    QVERIFY(m_local->isValid());
}

void TestServerUpdates::download_faults_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<bool>("downloadOk");
    QTest::addColumn<QString>("checkError");

    QTest::newRow("the installer answers 404") << 0 << true << false << QString();
    QTest::newRow("a truncated body never passes the check")
        << int(FakeUpdateServer::InstallerMode::Truncated) << false << false
        << QStringLiteral("Объем загруженного файла не соответвтует");
    QTest::newRow("an altered body fails the MD5 check")
        << int(FakeUpdateServer::InstallerMode::Altered) << false << true << QStringLiteral("MD5 загруженного файла");
}

void TestServerUpdates::download_faults()
{
    QFETCH(int, mode);
    QFETCH(bool, missing);
    QFETCH(bool, downloadOk);
    QFETCH(QString, checkError);
    if (!missing)
        m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    m_server->setInstallerMode(FakeUpdateServer::InstallerMode(mode));
    makeClient();
    const bool ok = m_client->downloadInstaller();
    if (missing) {
        QVERIFY(!ok);
        QVERIFY2(m_client->getError().startsWith(QStringLiteral("Ошибка загрузки файла\n\n")),
            qPrintable(m_client->getError()));
        QVERIFY(m_client->getError().contains(QStringLiteral("Not Found")));
        return;
    }
    // A connection closed early may or may not be reported by the network library; the size check
    // catches it either way.
    if (downloadOk)
        QVERIFY2(ok, qPrintable(m_client->getError()));
    if (ok || downloadOk) {
        QVERIFY(!m_local->CheckLocalDownloaded(false));
        QVERIFY2(m_local->getError().startsWith(checkError), qPrintable(m_local->getError()));
    } else {
        QVERIFY(m_client->getError().startsWith(QStringLiteral("Ошибка загрузки файла\n\n")));
    }
    QVERIFY(!m_local->isValid());
}

void TestServerUpdates::download_cancelKeepsPartialFile()
{
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    m_server->setThrottle(128 * 1024, 20);
    makeClient();
    connect(m_client.get(), &ServerUpdates::sgnSetProgress, m_client.get(), &ServerUpdates::sltCancelledFromUI);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!m_client->downloadInstaller());
    QCOMPARE(m_client->getError(), kCancelled);
    const qint64 partial = QFileInfo(installerFile()).size();
    QCOMPARE(partial, ServerUpdates::kChunkSize);
    // Data that still arrive are not written.
    QTest::qWait(300);
    QCOMPARE(QFileInfo(installerFile()).size(), partial);
    // A cancelled client does not start again.
    QVERIFY(!m_client->downloadInstaller());
    QCOMPARE(m_client->getError(), kCancelled);
    QCOMPARE(m_server->downloadRequestCount(), 1);
}

namespace {

// The three requests of the client, by the name used in the tables below.
bool runRequest(ServerUpdates *client, const QString &request)
{
    if (request == QLatin1String("version"))
        return client->getServerVersion();
    if (request == QLatin1String("size"))
        return client->getServerContentSize();
    return client->downloadInstaller();
}

QString errorPrefixOf(const QString &request)
{
    if (request == QLatin1String("version"))
        return QStringLiteral("Ошибка получения версии с сервера\n\n");
    if (request == QLatin1String("size"))
        return QStringLiteral("Ошибка получения объема инсталятора с сервера\n\n");
    return QStringLiteral("Ошибка загрузки файла\n\n");
}

} // namespace

void TestServerUpdates::requests_endAfterSilence_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("stallMidway");
    QTest::newRow("a version request never answered") << QStringLiteral("version") << false;
    QTest::newRow("a size request never answered") << QStringLiteral("size") << false;
    QTest::newRow("a download never answered") << QStringLiteral("download") << false;
    QTest::newRow("a download that stops after 1.5 MiB") << QStringLiteral("download") << true;
}

void TestServerUpdates::requests_endAfterSilence()
{
    QFETCH(QString, request);
    QFETCH(bool, stallMidway);
    m_server->setVersionAnswer(
        versionAnswer(QStringLiteral("1.1"), QStringLiteral("setup.run"), 50000000, QStringLiteral("AB")));
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    if (stallMidway)
        m_server->setHoldPoints({ServerUpdates::kChunkSize * 3 / 2}); // never released
    else
        m_server->setSilent(request == QLatin1String("version") ? QByteArray("version") : QByteArray("setup.run"));
    makeClient();
    m_client->setSilenceLimit(700);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(!runRequest(m_client.get(), request));
    const qint64 elapsed = timer.elapsed();
    // The silence limit ended the request, as the text says, and not before its time: Qt's coarse timers
    // may fire up to 5 % early.
    QCOMPARE(m_client->getError(),
        errorPrefixOf(request) + QStringLiteral("Сервер не передал ни байта за 0.7 с, запрос прерван"));
    QVERIFY2(elapsed >= 650, qPrintable(QString::number(elapsed)));
    // The client left: the server sees the connection closed.
    QTRY_COMPARE(m_server->openConnections(), 0);
    if (stallMidway)
        QCOMPARE(QFileInfo(installerFile()).size(), ServerUpdates::kChunkSize);
}

void TestServerUpdates::checks_endWhileTheAnswerDrips_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("a version answer a byte at a time") << QStringLiteral("version");
    QTest::newRow("a size answer's headers a byte at a time") << QStringLiteral("size");
}

void TestServerUpdates::checks_endWhileTheAnswerDrips()
{
    QFETCH(QString, request);
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    m_server->setDrip(request == QLatin1String("version") ? QByteArray("version") : QByteArray("setup.run"), 50);
    makeClient();
    // A byte comes well within every silence limit; only the limit on the whole check may end it.
    m_client->setSilenceLimit(10000);
    m_client->setCheckLimit(1000);
    // A request nothing ends is cancelled after a while, and its text fails the test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, m_client.get(), &ServerUpdates::sltCancelledFromUI);
    watchdog.start(30000);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(!runRequest(m_client.get(), request));
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(m_client->getError(),
        errorPrefixOf(request) + QStringLiteral("Сервер не ответил целиком за 1 с, запрос прерван"));
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(elapsed >= 950, qPrintable(QString::number(elapsed)));
    QVERIFY(m_server->drippedBytes() > 0);
    QTRY_COMPARE(m_server->openConnections(), 0);
}

void TestServerUpdates::download_slowButSteadyIsWaitedFor()
{
    // About 5 s in all, never 2 s without a byte: the limit is on silence, not on the transfer.
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    m_server->setThrottle(64 * 1024, 100);
    makeClient();
    m_client->setSilenceLimit(2000);
    // The whole limit of the checks does not reach the download.
    m_client->setCheckLimit(500);
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(m_client->downloadInstaller(), qPrintable(m_client->getError()));
    QVERIFY(timer.elapsed() > 3000);
    QCOMPARE(readFile(installerFile()), m_installer);
}

void TestServerUpdates::cancel_endsAnyRequestAtOnce_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("the version request") << QStringLiteral("version");
    QTest::newRow("the size request") << QStringLiteral("size");
    QTest::newRow("the download") << QStringLiteral("download");
}

void TestServerUpdates::cancel_endsAnyRequestAtOnce()
{
    QFETCH(QString, request);
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    m_server->setSilent(request == QLatin1String("version") ? QByteArray("version") : QByteArray("setup.run"));
    makeClient();
    LogCapture log;
    // A dialog reports its cancel button and then its own closing: two calls, one cancel.
    connect(m_server.get(), &FakeUpdateServer::requestReceived, this, [this]() {
        QTimer::singleShot(200, m_client.get(), [this]() {
            m_client->sltCancelledFromUI();
            m_client->sltCancelledFromUI();
        });
    });
    // The cancel ended the wait for the silent server, not the silence limit.
    QVERIFY(!runRequest(m_client.get(), request));
    QCOMPARE(m_client->getError(), kCancelled);
    QCOMPARE(log.count(QStringLiteral("Interrupt from UI")), 1);
    QTRY_COMPARE(m_server->openConnections(), 0);
    // Nothing is asked after a cancel.
    const int asked = int(m_server->requests().size());
    QVERIFY(!m_client->checkServer());
    QCOMPARE(m_client->getError(), kCancelled);
    QCOMPARE(int(m_server->requests().size()), asked);
}

void TestServerUpdates::versionAnswer_isCapped_data()
{
    QTest::addColumn<int>("size"); // -1: endless
    QTest::addColumn<bool>("ok");
    QTest::newRow("an answer of 64 KiB is read") << int(ServerUpdates::kMaxVersionAnswer) << true;
    QTest::newRow("one byte more is refused") << int(ServerUpdates::kMaxVersionAnswer + 1) << false;
    QTest::newRow("an endless answer is refused at once") << -1 << false;
}

void TestServerUpdates::versionAnswer_isCapped()
{
    QFETCH(int, size);
    QFETCH(bool, ok);
    if (size < 0)
        m_server->setEndless("version");
    else
        m_server->setVersionAnswer(QByteArray(size, ' '));
    makeClient();
    QCOMPARE(m_client->getServerVersion(), ok);
    if (ok) {
        QCOMPARE(m_client->versionAnswer().size(), size);
        return;
    }
    QCOMPARE(m_client->getError(),
        QStringLiteral("Ошибка получения версии с сервера\n\nОтвет сервера больше 64 КБ, он не принят"));
    QVERIFY(m_client->versionAnswer().isEmpty());
    QTRY_COMPARE(m_server->openConnections(), 0);
    // Stopped near the limit, not after megabytes (what the sockets held on the way aside).
    QVERIFY2(
        m_server->endlessBytesSent() < 16 * 1024 * 1024, qPrintable(QString::number(m_server->endlessBytesSent())));
}

void TestServerUpdates::download_passingAnnouncedSizeStopsAndRemoves_data()
{
    QTest::addColumn<bool>("endless");
    QTest::newRow("a body without length that never ends") << true;
    QTest::newRow("a body with its length, 1 MiB longer than announced") << false;
}

void TestServerUpdates::download_passingAnnouncedSizeStopsAndRemoves()
{
    QFETCH(bool, endless);
    const qint64 announced = m_installer.size();
    if (endless)
        m_server->setEndless("setup.run");
    else
        m_server->setInstaller(QStringLiteral("setup.run"), m_installer + QByteArray(ServerUpdates::kChunkSize, 'z'));
    if (endless)
        m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    makeClient();
    QVERIFY(!m_client->downloadInstaller());
    QCOMPARE(m_client->getError(),
        QStringLiteral("Ошибка загрузки файла\n\nСервер передает больше заявленного объема инсталлятора (%1 байт): "
                       "загрузка остановлена, файл удален")
            .arg(announced));
    QVERIFY(!QFileInfo::exists(installerFile()));
    QTRY_COMPARE(m_server->openConnections(), 0);
    if (endless)
        QVERIFY(m_server->endlessBytesSent() < announced + 32 * 1024 * 1024);
}

void TestServerUpdates::redirects_areNotFollowed_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("statusText");
    QTest::newRow("version, 302") << QStringLiteral("version") << 302 << QStringLiteral("HTTP 302 Found");
    QTest::newRow("size, 301") << QStringLiteral("size") << 301 << QStringLiteral("HTTP 301 Moved Permanently");
    QTest::newRow("download, 307") << QStringLiteral("download") << 307
                                   << QStringLiteral("HTTP 307 Temporary Redirect");
}

void TestServerUpdates::redirects_areNotFollowed()
{
    QFETCH(QString, request);
    QFETCH(int, status);
    QFETCH(QString, statusText);
    m_server->setVersionAnswer(
        versionAnswer(QStringLiteral("1.1"), QStringLiteral("setup.run"), 50000000, QStringLiteral("AB")));
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    m_server->setRedirect(
        request == QLatin1String("version") ? QByteArray("version") : QByteArray("setup.run"), status);
    makeClient();
    QVERIFY(!runRequest(m_client.get(), request));
    QCOMPARE(m_client->getError(),
        errorPrefixOf(request)
            + QStringLiteral("Сервер ответил перенаправлением (%1), а перенаправления не выполняются: проверьте "
                             "адрес сервера обновлений")
                  .arg(statusText));
    QCOMPARE(m_server->requests().size(), 1);
    QVERIFY(!m_server->requests().at(0).path.contains("moved"));
    if (request == QLatin1String("download"))
        QVERIFY(readFile(installerFile()).isEmpty());
}

void TestServerUpdates::credentials_withBareAtSignsNeverShownOrLogged()
{
    makeClient(QStringLiteral("http://bobuser:Pw9@s3cr@t9x@127.0.0.1:%1/upd/").arg(m_server->port()));
    LogCapture log;
    QVERIFY(!m_client->checkServer());
    QVERIFY(!m_client->getServerContentSize());
    const QString sizeError = m_client->getError();
    QVERIFY(!m_client->getServerVersion());
    const QString all = log.messages().join(QLatin1Char('\n')) + sizeError + m_client->getError();
    for (const QString &piece :
        {QStringLiteral("bobuser"), QStringLiteral("Pw9"), QStringLiteral("s3cr"), QStringLiteral("t9x")})
        QVERIFY2(!all.contains(piece), qPrintable(all));
    // The network library reads no user name and password from it: refused before any request.
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY2(m_client->getError().startsWith(QStringLiteral("Неверный адрес сервера обновлений: ")),
        qPrintable(m_client->getError()));
    QVERIFY2(m_client->getError().endsWith(QStringLiteral("http://***@127.0.0.1:%1/upd/version").arg(m_server->port())),
        qPrintable(m_client->getError()));
    QVERIFY2(sizeError.endsWith(QStringLiteral("http://***@127.0.0.1:%1/upd/setup.run").arg(m_server->port())),
        qPrintable(sizeError));
}

void TestServerUpdates::credentials_readAsHostAndPortNeverShownOrLogged_data()
{
    QTest::addColumn<QString>("separator");
    QTest::newRow("'#' in the password") << QStringLiteral("#");
    QTest::newRow("'?' in the password") << QStringLiteral("?");
    QTest::newRow("'/' in the password") << QStringLiteral("/");
}

// A password of digits and then '#', '?' or '/' makes "user:digits" read as host and port. The user
// here is the fake server's host and the digits its port: the network library would send the requests to
// it without the password, with a part of it in the path. They are refused before they go out.
void TestServerUpdates::credentials_readAsHostAndPortNeverShownOrLogged()
{
    QFETCH(QString, separator);
    const QString port = QString::number(m_server->port());
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    makeClient(QStringLiteral("http://127.0.0.1:%1%2S3cretPart@127.0.0.1:%1/upd/").arg(port, separator));
    LogCapture log;
    QVERIFY(!m_client->checkServer());
    QStringList errors {m_client->getError()};
    QVERIFY(!m_client->getServerContentSize());
    errors << m_client->getError();
    QVERIFY(!m_client->downloadInstaller());
    errors << m_client->getError();
    QVERIFY(m_server->requests().isEmpty());
    const QString all = log.messages().join(QLatin1Char('\n')) + errors.join(QLatin1Char('\n'));
    QVERIFY2(!all.contains(QStringLiteral("S3cretPart")), qPrintable(all));
    // Each address shown, the digits of the password too, is hidden up to the server's own host.
    const QString shown = QStringLiteral("http://***@127.0.0.1:%1/upd/").arg(port);
    QVERIFY2(all.count(shown) >= 3 && all.count(shown) == all.count(QStringLiteral("http://")), qPrintable(all));
}

void TestServerUpdates::requests_refusedWhenTheHostIsReadOtherwise_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("secrets");

    // "<port>" stands for the fake server's port. Read as host "ssw0rd", which the network library
    // would report as not found.
    const QString atAndHash = QStringLiteral("http://u:MyP@ssw0rd#2024@127.0.0.1:<port>/upd/");
    // Read as the fake server's host and port and a path: the request would go out to it.
    const QString slash = QStringLiteral("http://127.0.0.1:<port>/Secr3tP@upd.invalid/upd/");
    // The host written, but the fake server's port: the request would go out to it, its path the password.
    const QString otherPort = QStringLiteral("http://127.0.0.1:<port>/Pw5dQx@127.0.0.1:9/upd/");
    // Read as host "upd".
    const QString slashAtTheEnd = QStringLiteral("http://upd:Pw13sl/@127.0.0.1:<port>/upd/");
    // Read as the fake server without the user name and password, which go into the path.
    const QString twice = QStringLiteral("http://127.0.0.1:<port>/PwSameQ@127.0.0.1:<port>/upd/");
    for (const QString &request : {QStringLiteral("version"), QStringLiteral("size"), QStringLiteral("download")}) {
        QTest::addRow("%s, a password ending in '/'", qPrintable(request))
            << request << slashAtTheEnd << QStringLiteral("http://***@127.0.0.1:<port>/upd/")
            << QStringList {QStringLiteral("Pw13sl")};
        QTest::addRow("%s, host and port written twice", qPrintable(request))
            << request << twice << QStringLiteral("http://***@127.0.0.1:<port>/upd/")
            << QStringList {QStringLiteral("PwSameQ")};
        QTest::addRow("%s, a bare '@' and a '#' in the password", qPrintable(request))
            << request << atAndHash << QStringLiteral("http://***@127.0.0.1:<port>/upd/")
            << QStringList {QStringLiteral("MyP"), QStringLiteral("ssw0rd"), QStringLiteral("2024")};
        QTest::addRow("%s, a '/' in the password", qPrintable(request))
            << request << slash << QStringLiteral("http://***@upd.invalid/upd/")
            << QStringList {QStringLiteral("Secr3tP")};
        QTest::addRow("%s, a '/' in the password after another port", qPrintable(request))
            << request << otherPort << QStringLiteral("http://***@127.0.0.1:9/upd/")
            << QStringList {QStringLiteral("Pw5dQx")};
    }
}

// The address is refused before any request, with the address shown masked: no part of the
// password is taken for a host and named in a log or a message.
void TestServerUpdates::requests_refusedWhenTheHostIsReadOtherwise()
{
    QFETCH(QString, request);
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(QStringList, secrets);
    const QString port = QString::number(m_server->port());
    m_server->setVersionAnswer(
        versionAnswer(QStringLiteral("1.1"), QStringLiteral("setup.run"), 50000000, QStringLiteral("AB")));
    m_server->setInstaller(QStringLiteral("setup.run"), m_installer);
    makeClient(address.replace(QLatin1String("<port>"), port));
    LogCapture log;
    QVERIFY(!runRequest(m_client.get(), request));
    const QString target
        = request == QLatin1String("version") ? QStringLiteral("version") : QStringLiteral("setup.run");
    QCOMPARE(m_client->getError(),
        QStringLiteral("Неверный адрес сервера обновлений: знак @ стоит после знака /, ? или #, и не ясно, где "
                       "кончаются имя пользователя и пароль. В пути и параметрах адреса запишите @ кодом %40, а знаки "
                       "/, ? и # в имени пользователя и пароле — кодами %2F, %3F и %23\n\n")
            + shown.replace(QLatin1String("<port>"), port) + target);
    QVERIFY(m_server->requests().isEmpty());
    const QString all = log.messages().join(QLatin1Char('\n')) + m_client->getError();
    for (const QString &secret : std::as_const(secrets))
        QVERIFY2(!all.contains(secret), qPrintable(all));
}

void TestServerUpdates::requests_refusedForCredentialsLatin1CannotHold_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refused");
    // The first and last character of each range Latin-1 holds or not, and letters of other scripts; each bare and
    // as its percent code.
    const QList<char32_t> characters {0x21, 0x7e, 0x80, 0xa0, 0xe9, 0xff, 0x100, 0x416, 0x44f, 0x20ac, 0xfffd, 0x1f600};
    for (const char32_t code : characters) {
        const QString c = QString::fromUcs4(&code, 1);
        QString percent;
        for (const char byte : c.toUtf8())
            percent += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
        for (const QString &written : {c, percent}) {
            QTest::addRow("U+%04X written %s", unsigned(code), written == c ? "bare" : "as its code")
                << QStringLiteral("Pw%1q").arg(written) << (code > 0xff);
        }
    }
}

// The network library sends the user name and password in Latin-1: a character it has not would reach the server
// as '?'. Such a password is refused before any request, saying why; every other goes out.
void TestServerUpdates::requests_refusedForCredentialsLatin1CannotHold()
{
    QFETCH(QString, password);
    QFETCH(bool, refused);
    m_server->setVersionAnswer(
        versionAnswer(QStringLiteral("1.1"), QStringLiteral("setup.run"), 50000000, QStringLiteral("AB")));
    makeClient(QStringLiteral("http://upd:%1@127.0.0.1:%2/upd/").arg(password, QString::number(m_server->port())));
    const bool read = runRequest(m_client.get(), QStringLiteral("version"));
    if (!refused) {
        QVERIFY2(read, qPrintable(m_client->getError()));
        QCOMPARE(m_server->requests().size(), 1);
        return;
    }
    QVERIFY(!read);
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(m_client->getError(),
        QStringLiteral(
            "Неверный адрес сервера обновлений: в имени пользователя или пароле есть буквы или знаки вне "
            "кодировки Latin-1 (например, русские буквы), а они передаются серверу только в ней и дошли бы "
            "до него знаками «?». Задайте на сервере обновлений имя пользователя и пароль из латинских букв, "
            "цифр и знаков\n\nhttp://***@127.0.0.1:%1/upd/version")
            .arg(m_server->port()));
}

QTEST_GUILESS_MAIN(TestServerUpdates)
#include "tst_serverupdates.moc"
