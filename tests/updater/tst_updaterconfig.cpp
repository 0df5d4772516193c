#include "UpdaterConfig.h"

#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace UpdaterFixture;

class TestUpdaterConfig : public QObject
{
    Q_OBJECT

private:
    QString confPath() const { return m_dir->filePath(QStringLiteral("VorelUpdater.conf")); }
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init();

    void read_failures_data();
    void read_failures();
    void checkRequired_keys_data();
    void checkRequired_keys();
    void readCurrent_values_data();
    void readCurrent_values();
    void write_keepsOtherKeysAndAddsCurrent();
    void write_failedOpenLeavesOldFile();
    void parseServerAnswer_cases_data();
    void parseServerAnswer_cases();
    void parseServerAnswer_failureKeepsEarlierFields();
};

void TestUpdaterConfig::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUpdaterConfig::read_failures_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errorStart");

    QTest::newRow("a missing file is reported with its path")
        << false << QByteArray() << false << QStringLiteral("Файл конфигурации\n");
    QTest::newRow("broken JSON is a parse error")
        << true << QByteArray("{\"ApplicationName\": ") << false << QStringLiteral("Ошибка разбора файла\n");
    QTest::newRow("an array is read as an empty object") << true << QByteArray("[1, 2]") << true << QString();
    QTest::newRow("an object is read") << true << QByteArray("{\"a\": 1}") << true << QString();
}

void TestUpdaterConfig::read_failures()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, errorStart);
    if (create)
        writeFile(confPath(), content);
    UpdaterConfig config(m_dir->path());
    QCOMPARE(config.read(), ok);
    if (!ok) {
        QVERIFY2(config.m_error.startsWith(errorStart), qPrintable(config.m_error));
        QVERIFY(config.m_error.contains(QDir::toNativeSeparators(confPath())));
    } else {
        QVERIFY(config.m_error.isEmpty());
    }
}

void TestUpdaterConfig::checkRequired_keys_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    const QString nameMsg = QStringLiteral("Конфигурация: не указано название приложения - ApplicationName");
    const QString pathMsg = QStringLiteral("Конфигурация: не указана папка приложения - ApplicationPath");
    const QString addrMsg = QStringLiteral("Конфигурация: не указан адрес сервера обновлений - UpdateServerAddr");
    QTest::newRow("all three keys") << QByteArray(
        R"({"ApplicationName":"A","ApplicationPath":"/p","UpdateServerAddr":"http://h/"})")
                                    << true << QString();
    QTest::newRow("a JSON array has no name") << QByteArray("[]") << false << nameMsg;
    QTest::newRow("a numeric name counts as empty")
        << QByteArray(R"({"ApplicationName":5,"ApplicationPath":"/p","UpdateServerAddr":"u"})") << false << nameMsg;
    QTest::newRow("path and address missing report the path only")
        << QByteArray(R"({"ApplicationName":"A"})") << false << pathMsg;
    QTest::newRow("an empty address") << QByteArray(
        R"({"ApplicationName":"A","ApplicationPath":"/p","UpdateServerAddr":""})")
                                      << false << addrMsg;
}

void TestUpdaterConfig::checkRequired_keys()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    writeFile(confPath(), content);
    UpdaterConfig config(m_dir->path());
    QVERIFY(config.read());
    QCOMPARE(config.checkRequired(), ok);
    QCOMPARE(config.m_error, error);
    if (ok) {
        QCOMPARE(config.m_applicationName, QStringLiteral("A"));
        QCOMPARE(config.m_applicationPath, QStringLiteral("/p"));
        QCOMPARE(config.m_serverAddr, QStringLiteral("http://h/"));
    }
}

void TestUpdaterConfig::readCurrent_values_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("installer");
    QTest::addColumn<int>("attempts");

    QTest::newRow("no current object") << QByteArray("{}") << QString() << 0;
    QTest::newRow("current of another type") << QByteArray(R"({"current": 7})") << QString() << 0;
    QTest::newRow("installer and attempts")
        << QByteArray(R"({"current": {"installer": "a.run", "attempts": 11}})") << QStringLiteral("a.run") << 11;
    QTest::newRow("attempts given as a string")
        << QByteArray(R"({"current": {"installer": "a.run", "attempts": "5"}})") << QStringLiteral("a.run") << 0;
    QTest::newRow("fractional attempts") << QByteArray(R"({"current": {"attempts": 2.5}})") << QString() << 0;
    QTest::newRow("attempts beyond 32 bits") << QByteArray(R"({"current": {"attempts": 1e12}})") << QString() << 0;
}

void TestUpdaterConfig::readCurrent_values()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, installer);
    QFETCH(int, attempts);
    writeFile(confPath(), content);
    UpdaterConfig config(m_dir->path());
    QVERIFY(config.read());
    config.readCurrent();
    QCOMPARE(config.m_currentInstaller, installer);
    QCOMPARE(config.m_attempts, attempts);
}

void TestUpdaterConfig::write_keepsOtherKeysAndAddsCurrent()
{
    QJsonObject original = config(QStringLiteral("/app"), QStringLiteral("http://h/"));
    original.insert(QStringLiteral("Extra"), QJsonArray {1, QStringLiteral("two")});
    writeJson(confPath(), original);

    UpdaterConfig config(m_dir->path());
    QVERIFY(config.read());
    QVERIFY(config.checkRequired());
    config.readCurrent();
    config.m_currentInstaller = QStringLiteral("setup-1.1.run");
    config.m_attempts = 3;
    config.m_currentInstallerSize = 40000001;
    config.m_currentInstallerMd5 = QStringLiteral("ABC");
    QVERIFY(config.write());

    const QByteArray text = readFile(confPath());
    QVERIFY(text.indexOf("\"UpdateServerAddr\"") < text.indexOf("\"current\""));
    QVERIFY(text.contains("    \"ApplicationName\""));
    const QJsonObject written = readJson(confPath());
    QCOMPARE(written.value(QStringLiteral("Extra")), original.value(QStringLiteral("Extra")));
    QCOMPARE(written.value(QStringLiteral("ApplicationPath")).toString(), QStringLiteral("/app"));
    const QJsonObject current = written.value(QStringLiteral("current")).toObject();
    QCOMPARE(current.value(QStringLiteral("installer")).toString(), QStringLiteral("setup-1.1.run"));
    QCOMPARE(current.value(QStringLiteral("attempts")).toInt(), 3);
    QVERIFY(!current.contains(QStringLiteral("removed")));
    config.m_previousRemoved = true;
    QVERIFY(config.write());

    // What one run writes, the next one reads, including the size and MD5 kept for the final check.
    UpdaterConfig next(m_dir->path());
    QVERIFY(next.read());
    next.readCurrent();
    QCOMPARE(next.m_attempts, 3);
    QCOMPARE(next.m_currentInstallerSize, qint64(40000001));
    QCOMPARE(next.m_currentInstallerMd5, QStringLiteral("ABC"));
    QVERIFY(next.m_previousRemoved);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList {QStringLiteral("VorelUpdater.conf")});
}

void TestUpdaterConfig::write_failedOpenLeavesOldFile()
{
    writeJson(confPath(), config(QStringLiteral("/app"), QStringLiteral("http://h/")));
    const QByteArray before = readFile(confPath());
    UpdaterConfig config(m_dir->path());
    QVERIFY(config.read());
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        QFile probe(m_dir->filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(
                m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("folder permissions do not stop this user (root)");
        }
    }
    config.m_attempts = 5;
    const bool ok = config.write();
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!ok);
    QVERIFY(config.m_error.startsWith(QStringLiteral("Ошибка")));
    QCOMPARE(readFile(confPath()), before);
}

void TestUpdaterConfig::parseServerAnswer_cases_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("error");

    const QString fileMsg = QStringLiteral("Информация сервера обновлений: неверно задан файл инсталтяора");
    const QString sizeMsg = QStringLiteral("Информация сервера обновлений: неверно задан объем инсталтяора");
    const QString md5Msg
        = QStringLiteral("Информация сервера обновлений: неверно задана контрольная сумма инсталтяора");
    const QString versionMsg = QStringLiteral("Информация сервера обновлений: неверно задана версия обновления");
    const auto answer = [](const QByteArray &name, const QByteArray &size) {
        return "{\"version\":\"1.1\",\"filename\":" + name + ",\"filesize\":" + size + ",\"md5sum\":\"ABCD\"}";
    };

    QTest::newRow("lowest size accepted") << answer("\"a.run\"", "40000001") << QString();
    QTest::newRow("highest size accepted") << answer("\"a.run\"", "199999999") << QString();
    QTest::newRow("size in exponent form accepted") << answer("\"a.run\"", "1.5e8") << QString();
    QTest::newRow("size 40000000 refused") << answer("\"a.run\"", "40000000") << sizeMsg;
    QTest::newRow("size 200000000 refused") << answer("\"a.run\"", "200000000") << sizeMsg;
    QTest::newRow("size as a string refused") << answer("\"a.run\"", "\"150000000\"") << sizeMsg;
    QTest::newRow("fractional size refused") << answer("\"a.run\"", "150000000.5") << sizeMsg;
    QTest::newRow("size beyond 32 bits refused") << answer("\"a.run\"", "4294967296") << sizeMsg;
    QTest::newRow("a name with spaces and percent is plain")
        << answer("\"Vorel 1.1 %20.run\"", "50000000") << QString();
    QTest::newRow("a parent-folder path refused") << answer("\"../x\"", "50000000") << fileMsg;
    QTest::newRow("a name with a slash refused") << answer("\"sub/x.run\"", "50000000") << fileMsg;
    QTest::newRow("a name with a backslash refused") << answer("\"sub\\\\x.exe\"", "50000000") << fileMsg;
    QTest::newRow("an absolute path refused") << answer("\"/tmp/x.run\"", "50000000") << fileMsg;
    QTest::newRow("a drive path refused") << answer("\"C:x.exe\"", "50000000") << fileMsg;
    QTest::newRow("dot refused") << answer("\".\"", "50000000") << fileMsg;
    QTest::newRow("dot dot refused") << answer("\"..\"", "50000000") << fileMsg;
    QTest::newRow("an empty name refused") << answer("\"\"", "50000000") << fileMsg;
    QTest::newRow("a numeric name refused") << answer("12", "50000000") << fileMsg;
    QTest::newRow("no version") << QByteArray(R"({"filename":"a.run","filesize":50000000,"md5sum":"A"})") << versionMsg;
    QTest::newRow("no md5") << QByteArray(R"({"version":"1","filename":"a.run","filesize":50000000})") << md5Msg;
    QTest::newRow("no size") << QByteArray(R"({"version":"1","filename":"a.run","md5sum":"A"})") << sizeMsg;
    QTest::newRow("an array answer") << QByteArray("[]") << versionMsg;
}

void TestUpdaterConfig::parseServerAnswer_cases()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, error);
    UpdaterConfig config(m_dir->path());
    const bool ok = config.parseServerAnswer(QString::fromUtf8(answer));
    QCOMPARE(ok, error.isEmpty());
    if (!ok)
        QCOMPARE(config.m_error, error);
}

void TestUpdaterConfig::parseServerAnswer_failureKeepsEarlierFields()
{
    UpdaterConfig config(m_dir->path());
    QVERIFY(config.parseServerAnswer(
        QStringLiteral(R"({"version":"1.1","filename":"a.run","filesize":50000000,"md5sum":"AB"})")));
    QVERIFY(!config.parseServerAnswer(QStringLiteral("not json")));
    QVERIFY(config.m_error.startsWith(QStringLiteral("Ошибка разбора серверной версии\n")));
    QVERIFY(!config.parseServerAnswer(QStringLiteral(R"({"filename":"b.run"})")));
    QCOMPARE(config.m_serverVersion, QString());
    QCOMPARE(config.m_serverFileName, QStringLiteral("a.run"));
    QCOMPARE(config.m_serverFileSize, 50000000);
    QCOMPARE(config.m_serverMd5, QStringLiteral("AB"));
}

QTEST_GUILESS_MAIN(TestUpdaterConfig)
#include "tst_updaterconfig.moc"
