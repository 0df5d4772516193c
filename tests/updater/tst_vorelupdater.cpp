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

int TestVorelUpdater::runProgram(const QStringList &arguments, const QString &workingDir)
{
    QProcess process;
    process.setProgram(updaterDir() + QStringLiteral("/VorelUpdater"));
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDir.isEmpty() ? m_dir->path() : workingDir);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(10000))
        return -2;
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 60000)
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

QTEST_GUILESS_MAIN(TestVorelUpdater)
#include "tst_vorelupdater.moc"
