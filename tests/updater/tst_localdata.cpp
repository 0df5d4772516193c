/*
 * Qt Test cases for LocalData. Each case runs in a fresh temporary folder that holds "updater",
 * "app" and "record" subfolders. makeConfig fills an UpdaterConfig directly, as a server check
 * would. The fixture's shell scripts stand in for the maintenance tool and the installer, and they
 * record their arguments so the tests can check command lines and marker-driven outcomes. The
 * cases cover reading version.txt, finding the uninstall tool, cleaning the Storage folder,
 * checking a downloaded installer's size and MD5, hashing a large file, and the results of
 * uninstalling and installing, including the attempts counter written back to VorelUpdater.conf.
 */
#include "LocalData.h"

#include "UpdaterConfig.h"
#include "UpdaterFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace UpdaterFixture;

class TestLocalData : public QObject
{
    Q_OBJECT

private:
    QString updaterDir() const { return m_dir->filePath(QStringLiteral("updater")); }
    QString appDir() const { return m_dir->filePath(QStringLiteral("app")); }
    QString recordDir() const { return m_dir->filePath(QStringLiteral("record")); }
    // Downloaded installers live in the Storage subfolder of the updater folder.
    QString storageFile(const QString &name) const { return updaterDir() + QStringLiteral("/Storage/") + name; }
    /** A configuration as after a server check announcing this installer. */
    std::unique_ptr<UpdaterConfig> makeConfig(const QString &fileName, const QByteArray &installer);

    // init replaces this before every test function and data row, which deletes the previous
    // temporary folder, so no files carry over between cases.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init();

    void readLocalVersion_cases_data();
    void readLocalVersion_cases();
    void findUninstallTool_missing();
    void prepareStorage_keepsOnlyTheAnnouncedInstaller();
    void checkLocalDownloaded_cases_data();
    void checkLocalDownloaded_cases();
    void fileMd5_matchesWholeFileHash();
    void uninstallPrevious_outcomes_data();
    void uninstallPrevious_outcomes();
    void installNew_outcomes_data();
    void installNew_outcomes();
};

void TestLocalData::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(updaterDir());
    QDir().mkpath(recordDir());
}

std::unique_ptr<UpdaterConfig> TestLocalData::makeConfig(const QString &fileName, const QByteArray &installer)
{
    auto config = std::make_unique<UpdaterConfig>(updaterDir());
    config->m_applicationName = QStringLiteral("Vorel");
    config->m_applicationPath = appDir();
    config->m_serverAddr = QStringLiteral("http://127.0.0.1:1/");
    config->m_serverFileName = fileName;
    // The size is narrowed to qint32. The installers used in these tests are at most a few
    // thousand bytes.
    config->m_serverFileSize = qint32(installer.size());
    config->m_serverMd5 = md5Hex(installer);
    return config;
}

void TestLocalData::readLocalVersion_cases_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("result");

    QTest::newRow("version with line break") << true << QByteArray("1.2.3\r\n") << QStringLiteral("1.2.3");
    // Whitespace alone counts as an empty file, not as a version.
    QTest::newRow("only blanks and line breaks") << true << QByteArray("  \n\t\n") << QStringLiteral("Пустой файл");
    QTest::newRow("no file") << false << QByteArray() << QStringLiteral("Не найден локальный файл информации о версии");
}

void TestLocalData::readLocalVersion_cases()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(QString, result);
    if (create)
        writeFile(appDir() + QStringLiteral("/version.txt"), content);
    auto config = makeConfig(QStringLiteral("a.run"), {});
    LocalData local(config.get());
    const bool ok = local.readLocalVersion();
    // On success the version must come back without its line break. On failure only the start of
    // the message is compared, since more text may follow it.
    if (ok)
        QCOMPARE(local.localVersion(), result);
    else
        QVERIFY2(local.getError().startsWith(result), qPrintable(local.getError()));
    // Success is told apart by whether result contains a space: "1.2.3" has none, and both error
    // messages do.
    QCOMPARE(ok, !result.contains(QLatin1Char(' ')));
}

void TestLocalData::findUninstallTool_missing()
{
    writeFile(appDir() + QStringLiteral("/version.txt"), "1.0");
    auto config = makeConfig(QStringLiteral("a.run"), {});
    LocalData local(config.get());
    // version.txt exists but the tool does not, and the error names the tool path with native
    // separators.
    QVERIFY(!local.checkLocal());
    QCOMPARE(local.getError(),
        QStringLiteral("Не найден инструмент для деинсталяции - %1")
            .arg(QDir::toNativeSeparators(appDir() + QLatin1Char('/') + toolName())));
    installApplication(appDir(), recordDir(), QStringLiteral("1.0"));
    // The same LocalData object passes once the tool exists, so checkLocal looks at the disk again
    // on each call instead of keeping the earlier failure.
    QVERIFY(local.checkLocal());
    QCOMPARE(local.localVersion(), QStringLiteral("1.0"));
}

void TestLocalData::prepareStorage_keepsOnlyTheAnnouncedInstaller()
{
    writeFile(storageFile(QStringLiteral("Setup-1.1.run")), "new");
    writeFile(storageFile(QStringLiteral("Setup-1.0.run")), "old");
    // The name differs from the announced one only in letter case, and it is still removed, so the
    // match is case-sensitive.
    writeFile(storageFile(QStringLiteral("setup-1.1.run")), "other case");
    writeFile(storageFile(QStringLiteral(".hidden")), "h");
    writeFile(storageFile(QStringLiteral("sub/inner.txt")), "sub");
    auto config = makeConfig(QStringLiteral("Setup-1.1.run"), {});
    LocalData local(config.get());
    QVERIFY(local.prepareStorage());
    QDir storage(updaterDir() + QStringLiteral("/Storage"));
    // Only ".hidden" and the exact announced name remain among the files. Subfolders are left
    // alone, as the next check shows.
    QCOMPARE(storage.entryList(QDir::Files | QDir::Hidden),
        (QStringList {QStringLiteral(".hidden"), QStringLiteral("Setup-1.1.run")}));
    QVERIFY(QFileInfo::exists(storageFile(QStringLiteral("sub/inner.txt"))));

    // A missing folder is created.
    QVERIFY(storage.removeRecursively());
    QVERIFY(local.prepareStorage());
    QVERIFY(storage.exists());
}

void TestLocalData::checkLocalDownloaded_cases_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<bool>("removeBad");
    QTest::addColumn<bool>("lowerCaseMd5");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<QString>("error");

    // 3003 bytes. The altered copy changes byte 10 but keeps the size, so only the MD5 check can
    // catch it.
    const QByteArray good = QByteArray(3000, 'a') + "end";
    QByteArray altered = good;
    altered[10] = 'b';
    const QString sizeMsg
        = QStringLiteral("Объем загруженного файла не соответвтует заявленному на сервере обновлений");
    const QString md5Msg = QStringLiteral("MD5 загруженного файла не соответвтует заявленной на сервере обновлений");

    // Columns: with removeBad set, a bad file is deleted and the call still returns true with no
    // error; without it, the call returns false, keeps the file and sets the message. valid tells
    // whether a usable installer is present.
    QTest::newRow("the announced file is valid") << good << false << false << true << true << true << QString();
    QTest::newRow("no file is no error") << QByteArray() << true << false << true << false << false << QString();
    QTest::newRow("one byte short without removal keeps the file")
        << good.left(good.size() - 1) << false << false << false << false << true << sizeMsg;
    QTest::newRow("one byte short with removal deletes it")
        << good.left(good.size() - 1) << true << false << true << false << false << QString();
    QTest::newRow("one byte long with removal deletes it")
        << good + "x" << true << false << true << false << false << QString();
    QTest::newRow("changed content without removal") << altered << false << false << false << false << true << md5Msg;
    // fileMd5 gives upper-case hex, so a lower-case server value never compares equal, and even
    // the correct file is treated as bad and removed.
    QTest::newRow("lower-case MD5 from the server never matches")
        << good << true << true << true << false << false << QString();
}

void TestLocalData::checkLocalDownloaded_cases()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, removeBad);
    QFETCH(bool, lowerCaseMd5);
    QFETCH(bool, ok);
    QFETCH(bool, valid);
    QFETCH(bool, stays);
    QFETCH(QString, error);

    // Must equal good in the data function, because the configuration's size and MD5 are taken
    // from it.
    const QByteArray good = QByteArray(3000, 'a') + "end";
    auto config = makeConfig(QStringLiteral("a.run"), good);
    if (lowerCaseMd5)
        config->m_serverMd5 = config->m_serverMd5.toLower();
    if (!onDisk.isEmpty())
        writeFile(storageFile(QStringLiteral("a.run")), onDisk);
    LocalData local(config.get());
    QCOMPARE(local.installerPath(), QDir::toNativeSeparators(storageFile(QStringLiteral("a.run"))));
    QCOMPARE(local.CheckLocalDownloaded(removeBad), ok);
    QCOMPARE(local.isValid(), valid);
    QCOMPARE(local.getError(), error);
    QCOMPARE(QFileInfo::exists(storageFile(QStringLiteral("a.run"))), stays);
}

void TestLocalData::fileMd5_matchesWholeFileHash()
{
    // Several read pieces long, with a tail that is not a multiple of any buffer size.
    QByteArray bytes(5 * 1024 * 1024 + 17, '\0');
    // A position-dependent pattern, so a reader that skipped or repeated a chunk would give a
    // different hash.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    const QString path = m_dir->filePath(QStringLiteral("big.bin"));
    writeFile(path, bytes);
    QString error;
    QCOMPARE(LocalData::fileMd5(path, &error), md5Hex(bytes));
    // A missing file gives an empty hash and a filled error string.
    QVERIFY(LocalData::fileMd5(m_dir->filePath(QStringLiteral("none")), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestLocalData::uninstallPrevious_outcomes_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("ok");
    QTest::newRow("the tool removes the application") << QString() << true;
    QTest::newRow("the tool stays in place") << QStringLiteral("maint-stays") << false;
}

void TestLocalData::uninstallPrevious_outcomes()
{
    QFETCH(QString, marker);
    QFETCH(bool, ok);
    installApplication(appDir(), recordDir(), QStringLiteral("1.0"));
    if (!marker.isEmpty())
        writeFile(recordDir() + QLatin1Char('/') + marker, "");
    // At this point config still names the fixture function, because the local variable is
    // declared on the next line. The file has to exist so that read() succeeds and later writes of
    // attempts have a target.
    writeJson(updaterDir() + QStringLiteral("/VorelUpdater.conf"), config(appDir(), QStringLiteral("http://h/")));
    auto config = makeConfig(QStringLiteral("a.run"), {});
    QVERIFY(config->read());
    config->m_attempts = 4;
    LocalData local(config.get());
    QVERIFY(local.checkLocal());

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(local.uninstallPrevious(), ok);
    // The call is expected to take at least four seconds whatever the outcome.
    QVERIFY(timer.elapsed() >= 4000);
    QCOMPARE(QString::fromUtf8(readFile(recordDir() + QStringLiteral("/maint-args.txt")))
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringLiteral("--platform minimal purge --default-answer --confirm-command").split(QLatin1Char(' ')));
    if (ok) {
        // On success the attempts counter becomes 100, both in memory and in the "current" object
        // of the configuration file.
        QCOMPARE(config->m_attempts, 100);
        QCOMPARE(readJson(updaterDir() + QStringLiteral("/VorelUpdater.conf"))
                     .value(QStringLiteral("current"))
                     .toObject()
                     .value(QStringLiteral("attempts"))
                     .toInt(),
            100);
    } else {
        QVERIFY(local.getError().startsWith(QStringLiteral("Не удалось выполнить удаление предыдущей версии")));
        // On failure the counter keeps the value 4 set before the call.
        QCOMPARE(config->m_attempts, 4);
    }
}

void TestLocalData::installNew_outcomes_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("tamper"); // "", "missing", "changed", "unchecked", "pathname"
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("a checked installer that installs") << QString() << QString() << true << true << QString();
    QTest::newRow("exit code 3 is a failure even with the folder in place") << QStringLiteral(
        "installer-fail") << QString() << true << false << QStringLiteral("Инсталлятор завершился с кодом 3");
    QTest::newRow("exit code 0 without the application folder")
        << QStringLiteral("installer-nofolder") << QString() << true << false
        << QStringLiteral("Инсталляция новой версии не была проведена полностью");
    // "changed", "unchecked" and "pathname" must each stop the run before the installer starts, as
    // the runs column says.
    QTest::newRow("an installer changed after its check is not run")
        << QString() << QStringLiteral("changed") << false << false << QStringLiteral("Инсталлятор\n");
    QTest::newRow("an installer without a kept checksum is not run")
        << QString() << QStringLiteral("unchecked") << false << false << QStringLiteral("Для инсталлятора\n");
    QTest::newRow("a configured name outside the Storage folder is not run")
        << QString() << QStringLiteral("pathname") << false << false
        << QStringLiteral("Неверно задан файл инсталлятора");
    QTest::newRow("a missing installer is named as such")
        << QString() << QStringLiteral("missing") << false << false << QStringLiteral("Инсталлятор\n");
}

void TestLocalData::installNew_outcomes()
{
    QFETCH(QString, marker);
    QFETCH(QString, tamper);
    QFETCH(bool, runs);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    // Without this, the installer-fail case could also fail through the missing application
    // folder. Here only exit code 3 can cause the failure.
    if (marker == QLatin1String("installer-fail"))
        installApplication(appDir(), recordDir(), QStringLiteral("1.0")); // the folder is there, the exit code decides
    if (!marker.isEmpty())
        writeFile(recordDir() + QLatin1Char('/') + marker, "");
    const QByteArray installer = installerScript(appDir(), recordDir(), QStringLiteral("1.1"), 5000);
    // Confirms that installerScript padded the script to exactly the announced size.
    QCOMPARE(installer.size(), 5000);
    writeJson(updaterDir() + QStringLiteral("/VorelUpdater.conf"), config(appDir(), QStringLiteral("http://h/")));
    auto config = makeConfig(QStringLiteral("setup.run"), installer);
    QVERIFY(config->read());
    // The configuration is set up as if this installer had already been downloaded and checked.
    config->m_attempts = 100;
    config->m_currentInstaller = QStringLiteral("setup.run");
    config->m_currentInstallerSize = installer.size();
    config->m_currentInstallerMd5 = md5Hex(installer);
    // As downloaded: no execute permission.
    if (tamper != QLatin1String("missing"))
        writeFile(storageFile(QStringLiteral("setup.run")), installer, false);
    if (tamper == QLatin1String("changed"))
        writeFile(storageFile(QStringLiteral("setup.run")), installer.left(4000) + QByteArray(1000, '!'));
    if (tamper == QLatin1String("unchecked"))
        config->m_currentInstallerMd5.clear();
    if (tamper == QLatin1String("pathname")) {
        // A real executable copy sits at the place "../setup.run" points to, so only the name
        // check can keep it from running.
        writeFile(updaterDir() + QStringLiteral("/setup.run"), installer, true);
        config->m_currentInstaller = QStringLiteral("../setup.run");
    }

    LocalData local(config.get());
    QCOMPARE(local.installNew(), ok);
    QVERIFY2(local.getError().startsWith(error), qPrintable(local.getError()));
    if (tamper == QLatin1String("missing"))
        QVERIFY(!local.getError().isEmpty());
    // installer-args.txt is written only by the installer script, so its presence shows whether
    // the installer was started.
    QCOMPARE(QFileInfo::exists(recordDir() + QStringLiteral("/installer-args.txt")), runs);
    if (runs) {
        QCOMPARE(QString::fromUtf8(readFile(recordDir() + QStringLiteral("/installer-args.txt")))
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QStringLiteral("--platform minimal install --accept-licenses --default-answer --confirm-command")
                .split(QLatin1Char(' ')));
    }
    // A successful install raises the counter from 100 to 200. Every failure leaves it unchanged.
    QCOMPARE(config->m_attempts, ok ? 200 : 100);
    if (ok)
        QCOMPARE(readFile(appDir() + QStringLiteral("/version.txt")).trimmed(), QByteArray("1.1"));
}

QTEST_GUILESS_MAIN(TestLocalData)
#include "tst_localdata.moc"
