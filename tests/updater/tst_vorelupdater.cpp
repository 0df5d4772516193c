#include "FakeUpdateServer.h"
#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace UpdaterFixture;

/**
 * The built program in service mode, copied into a folder of its own, for the runs that end before
 * any box appears. The test keeps processing events while the program runs, so that the local
 * update server can answer it.
 */
class TestVorelUpdater : public QObject
{
    Q_OBJECT

private:
    QString updaterDir() const { return m_dir->filePath(QStringLiteral("updater")); }
    QString appDir() const { return updaterDir() + QStringLiteral("/app"); }
    QString confPath() const { return updaterDir() + QStringLiteral("/VorelUpdater.conf"); }
    QString logText() const
    {
        return QString::fromUtf8(readFile(updaterDir() + QStringLiteral("/logs/vorelupdater.log")));
    }
    /** Runs the copied program; -1 when it had to be killed. */
    int runProgram(const QStringList &arguments, const QString &workingDir = QString());
    /** Starts the copied program in service mode and leaves it running. */
    void startProgram(QProcess *process);
    void prepareServer(const QString &serverVersion);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeUpdateServer> m_server;
    QByteArray m_installer;

private slots:
    void init();
    void cleanup();

    void service_noConfiguration();
    void service_noUpdateNeededFromAnotherWorkingFolder();
    void service_refusesAfterElevenDownloads();
    void service_readOnlyFolderStopsBeforeLogging();
    void service_secondStartInTheSameFolderEnds();
    void service_serverFaultsEndTheRun_data();
    void service_serverFaultsEndTheRun();
    void service_credentialsWithAtSignsAreMasked();
};

void TestVorelUpdater::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(updaterDir());
    const QString program = updaterDir() + QStringLiteral("/VorelUpdater");
    QVERIFY(QFile::copy(QStringLiteral(VR_UPDATER_BINARY), program));
    m_server = std::make_unique<FakeUpdateServer>();
    QVERIFY(m_server->start());
}

void TestVorelUpdater::cleanup()
{
    m_server.reset();
}

void TestVorelUpdater::startProgram(QProcess *process)
{
    process->setProgram(updaterDir() + QStringLiteral("/VorelUpdater"));
    process->setArguments({QStringLiteral("--service")});
    process->setWorkingDirectory(m_dir->path());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
}

int TestVorelUpdater::runProgram(const QStringList &arguments, const QString &workingDir)
{
    QProcess process;
    process.setProgram(updaterDir() + QStringLiteral("/VorelUpdater"));
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDir.isEmpty() ? m_dir->path() : workingDir);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(TestWaits::limitMs()))
        return -2;
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < TestWaits::limitMs())
        QTest::qWait(20);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

void TestVorelUpdater::prepareServer(const QString &serverVersion)
{
    m_installer = installerScript(appDir(), m_dir->filePath(QStringLiteral("record")), serverVersion, kInstallerSize);
    m_server->setInstaller(kInstallerName, m_installer);
    m_server->setVersionAnswer(versionAnswer(serverVersion, kInstallerName, m_installer.size(), md5Hex(m_installer)));
}

void TestVorelUpdater::service_noConfiguration()
{
    QCOMPARE(runProgram({QStringLiteral("--service")}), 1);
    const QString log = logText();
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.value(0).endsWith(QString(78, QLatin1Char('-'))));
    QVERIFY(lines.value(1).endsWith(QStringLiteral("VorelUpdater 0.2.4 2026-02-25 in SERVICE mode")));
    QVERIFY(
        lines.value(2).endsWith(QStringLiteral("Application started from %1")
                                    .arg(QDir::toNativeSeparators(updaterDir() + QStringLiteral("/VorelUpdater")))));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[I\\] MAIN {7}"))
                .match(lines.value(0))
                .hasMatch());
    QVERIFY2(log.contains(QStringLiteral("[E] MAIN                Файл конфигурации %1 не найден")
                              .arg(QDir::toNativeSeparators(confPath()))),
        qPrintable(log));
}

void TestVorelUpdater::service_noUpdateNeededFromAnotherWorkingFolder()
{
    prepareServer(QStringLiteral("1.1"));
    installApplication(appDir(), m_dir->filePath(QStringLiteral("record")), QStringLiteral("1.1"));
    // A relative application path refers to the program's folder, wherever it was started from.
    writeJson(confPath(), config(QStringLiteral("app"), m_server->baseUrl()));
    QCOMPARE(runProgram({QStringLiteral("--service")}, QDir::tempPath()), 0);
    const QString log = logText();
    QVERIFY2(
        log.contains(QStringLiteral("[I] MAIN                Результат проверки обновлений  Локальная версия: [1.1] "
                                    "Версия на сервере: [1.1]  Обновление не требуется")),
        qPrintable(log));
    QCOMPARE(m_server->requests().size(), 2);
    QVERIFY(!readJson(confPath()).contains(QStringLiteral("current")));
}

void TestVorelUpdater::service_refusesAfterElevenDownloads()
{
    prepareServer(QStringLiteral("1.1"));
    installApplication(appDir(), m_dir->filePath(QStringLiteral("record")), QStringLiteral("1.0"));
    writeJson(confPath(), withCurrent(config(appDir(), m_server->baseUrl()), kInstallerName, 11));
    QCOMPARE(runProgram({QStringLiteral("--service")}), 1);
    QVERIFY(logText().contains(
        QStringLiteral("[E] MAIN                Превышено число попыток загрузки обновления ") + kInstallerName));
    QCOMPARE(m_server->downloadRequestCount(), 0);
    QCOMPARE(
        readJson(confPath()).value(QStringLiteral("current")).toObject().value(QStringLiteral("attempts")).toInt(), 11);
}

void TestVorelUpdater::service_readOnlyFolderStopsBeforeLogging()
{
    QFile::setPermissions(updaterDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(updaterDir() + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(updaterDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("folder permissions do not stop this user (root)");
    }
    const int code = runProgram({QStringLiteral("--service")});
    QFile::setPermissions(updaterDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(code, 1);
    QVERIFY(!QFileInfo::exists(updaterDir() + QStringLiteral("/logs")));
}

void TestVorelUpdater::service_secondStartInTheSameFolderEnds()
{
    prepareServer(QStringLiteral("1.1"));
    installApplication(appDir(), m_dir->filePath(QStringLiteral("record")), QStringLiteral("1.1"));
    writeJson(confPath(), config(appDir(), m_server->baseUrl()));
    // The first start waits for a server that took its request and never answers.
    m_server->setSilent("version");
    QProcess first;
    startProgram(&first);
    QVERIFY(first.waitForStarted(TestWaits::limitMs()));
    QTRY_COMPARE(m_server->requests().size(), 1);

    // The second ends without asking the server, while the first still waits for its answer.
    QCOMPARE(runProgram({QStringLiteral("--service")}), 1);
    QCOMPARE(m_server->requests().size(), 1);
    const QString lockPath = QDir::toNativeSeparators(updaterDir() + QStringLiteral("/VorelUpdater.lock"));
    QVERIFY2(logText().contains(QStringLiteral(
                 "[W] MAIN                Another updater works in this folder (lock file %1, process %2")
                                    .arg(lockPath)
                                    .arg(first.processId())),
        qPrintable(logText()));
    QCOMPARE(first.state(), QProcess::Running);

    // A lock left by a process that is gone does not block the next start.
    first.kill();
    QVERIFY(first.waitForFinished(TestWaits::limitMs()));
    QVERIFY(QFileInfo::exists(lockPath));
    m_server->clearFaults();
    QCOMPARE(runProgram({QStringLiteral("--service")}), 0);
    QVERIFY(logText().contains(QStringLiteral("Обновление не требуется")));
}

void TestVorelUpdater::service_serverFaultsEndTheRun_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("line");
    QTest::newRow("a redirected version request")
        << QStringLiteral("redirect")
        << QStringLiteral("[E] MAIN                Ошибка получения версии с сервера  Сервер ответил "
                          "перенаправлением (HTTP 302 Found), а перенаправления не выполняются: проверьте адрес "
                          "сервера обновлений");
    QTest::newRow("an endless version answer")
        << QStringLiteral("endless")
        << QStringLiteral("[E] MAIN                Ошибка получения версии с сервера  Ответ сервера больше 64 КБ, "
                          "он не принят");
}

void TestVorelUpdater::service_serverFaultsEndTheRun()
{
    QFETCH(QString, fault);
    QFETCH(QString, line);
    prepareServer(QStringLiteral("1.1"));
    installApplication(appDir(), m_dir->filePath(QStringLiteral("record")), QStringLiteral("1.0"));
    writeJson(confPath(), config(appDir(), m_server->baseUrl()));
    if (fault == QLatin1String("redirect"))
        m_server->setRedirect("version", 302);
    else
        m_server->setEndless("version");
    QCOMPARE(runProgram({QStringLiteral("--service")}), 1);
    QVERIFY2(logText().contains(line), qPrintable(logText()));
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().at(0).path, QByteArray("/upd/version"));
}

void TestVorelUpdater::service_credentialsWithAtSignsAreMasked()
{
    installApplication(appDir(), m_dir->filePath(QStringLiteral("record")), QStringLiteral("1.0"));
    writeJson(confPath(),
        config(appDir(), QStringLiteral("http://bobuser:Pw9@s3cr@t9x@127.0.0.1:%1/upd/").arg(m_server->port())));
    QCOMPARE(runProgram({QStringLiteral("--service")}), 1);
    const QString log = logText();
    for (const QString &piece :
        {QStringLiteral("bobuser"), QStringLiteral("Pw9"), QStringLiteral("s3cr"), QStringLiteral("t9x")})
        QVERIFY2(!log.contains(piece), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("UpdateServerAddr: [http://***@127.0.0.1:%1/upd/]").arg(m_server->port())),
        qPrintable(log));
    // The network library reads no user name and password from it: refused as read otherwise.
    QVERIFY(log.contains(QStringLiteral("[E] MAIN                Неверный адрес сервера обновлений: ")));
    QVERIFY(log.contains(QStringLiteral("http://***@127.0.0.1:%1/upd/version").arg(m_server->port())));
}

QTEST_GUILESS_MAIN(TestVorelUpdater)
#include "tst_vorelupdater.moc"
