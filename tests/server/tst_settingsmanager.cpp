/*
 * Checks how SettingsManager loads its JSON configuration from SettingsManager::filePath() and how
 * Storage reads boolean flags from one section of it. initTestCase empties the data folder once,
 * init clears whatever sits at the configuration path before each test, and writeConfig puts the
 * given bytes there. A failed load must return false, log its errorText at the expected level and
 * leave every section empty, so Storage keeps its defaults. A successful load is compared section
 * by section. Any warning the test does not announce fails it, because init arms failOnWarning.
 */
#include "SettingsManager.h"
#include "Storage.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Qt Test runs each private slot as a test function, and a slot ending in _data supplies the rows
// for the slot of the same name.
class TestSettingsManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void load_badFileKeepsDefaults_data();
    void load_badFileKeepsDefaults();
    void load_validFile_data();
    void load_validFile();
    void storage_readsOnlyJsonBooleans();

private:
    // Creates or truncates the configuration file and writes the bytes. A failed QVERIFY returns
    // only from this helper, so the test is marked failed but the caller goes on.
    void writeConfig(const QByteArray &content);
    // Data folder as Vorel::getDataFolder() gives it; the dump folder that Storage builds is
    // expected directly under it.
    QString m_dataFolder;
};

void TestSettingsManager::initTestCase()
{
    m_dataFolder = Vorel::getDataFolder();
    // Removal can fail only for a folder that is absent, and the second half of the check allows
    // that case; mkpath then recreates the folder empty.
    QVERIFY(QDir(m_dataFolder).removeRecursively() || !QDir(m_dataFolder).exists());
    QVERIFY(QDir().mkpath(m_dataFolder));
}

void TestSettingsManager::init()
{
    // Any warning not announced with ignoreMessage fails the test. It is armed in init so that it
    // covers each test function.
    QTest::failOnWarning(QRegularExpression(".*"));
    // The previous row may have left either a file or, in the "folder" row, a directory at this
    // path, so both removals are tried.
    QFile::remove(SettingsManager::filePath());
    QDir(SettingsManager::filePath()).removeRecursively();
}

void TestSettingsManager::writeConfig(const QByteArray &content)
{
    QFile file(SettingsManager::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void TestSettingsManager::load_badFileKeepsDefaults_data()
{
    // kind picks how the file is broken, expectedStart and expectedEnd bound errorText (an empty
    // end is not checked), and logType is the level the message is logged at.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<QString>("expectedEnd");
    QTest::addColumn<int>("logType");
    const QString path = SettingsManager::filePath();
    // No file is the normal first start, logged as information; a file that is there but unusable
    // is an error.
    QTest::newRow("missing file") << "missing" << QStringLiteral("Файл конфигурации\n%1\n").arg(path)
                                  << QStringLiteral("\nне найден") << int(QtInfoMsg);
    // Tests may run as root, who reads any file; a folder in the file's place cannot be read by anyone.
    QTest::newRow("unreadable file") << "folder" << QStringLiteral("Ошибка чтения файла\n%1\n").arg(path) << QString()
                                     << int(QtCriticalMsg);
    QTest::newRow("malformed json") << "malformed" << QStringLiteral("Ошибка разбора файла\n%1\n").arg(path)
                                    << QString() << int(QtCriticalMsg);
}

void TestSettingsManager::load_badFileKeepsDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedStart);
    QFETCH(QString, expectedEnd);
    QFETCH(int, logType);

    // The "missing" kind creates nothing, because init has already cleared the path.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(SettingsManager::filePath()));
    else if (kind == QLatin1String("malformed"))
        writeConfig("{\"Storage\": {\"GzipEnabled\": false,}");

    SettingsManager settings;
    // The reason is logged with the same text, at the level of its row.
    QTest::ignoreMessage(QtMsgType(logType), QRegularExpression(QRegularExpression::escape(expectedStart)));
    QVERIFY(!settings.load());
    QVERIFY2(settings.errorText.startsWith(expectedStart), qPrintable(settings.errorText));
    // The text must go on past the prefix, so that some detail follows the path.
    QVERIFY(settings.errorText.size() > expectedStart.size());
    if (!expectedEnd.isEmpty())
        QVERIFY(settings.errorText.endsWith(expectedEnd));
    // A failed load leaves no sections: neither a named one nor the whole root that an empty name
    // returns.
    QVERIFY(settings.getSection(QStringLiteral("Storage")).isEmpty());
    QVERIFY(settings.getSection(QString()).isEmpty());

    // Every reader falls back to its defaults: gzip allowed, no dumps.
    Storage storage(settings.getSection(QStringLiteral("Storage")));
    QVERIFY(storage.gzipEnabled);
    QVERIFY(!storage.dumpQueryOn);
    QVERIFY(!storage.dumpRespOn);
    QVERIFY(!storage.dumpToFilesOn);
}

void TestSettingsManager::load_validFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("empty object has empty sections") << QByteArray("{}") << QStringLiteral("Storage") << QJsonObject();
    // A section whose value is not an object reads as empty, while the load itself still succeeds.
    QTest::newRow("section of wrong type reads empty")
        << QByteArray(R"({"Storage": 5, "Scaner": {"Port": "COM3"}})") << QStringLiteral("Storage") << QJsonObject();
    QTest::newRow("section read as object")
        << QByteArray(R"({"Storage": {"DumpQuery": true}, "Debug": true})") << QStringLiteral("Storage")
        << QJsonObject {{QStringLiteral("DumpQuery"), true}};
    // An empty section name returns the root object as it is, including keys that no reader uses.
    QTest::newRow("empty name gives the whole root with unknown keys")
        << QByteArray(R"({"Debug": true, "Unknown": [1, 2], "FontSize": 11})") << QString()
        << QJsonObject {{QStringLiteral("Debug"), true}, {QStringLiteral("Unknown"), QJsonArray {1, 2}},
               {QStringLiteral("FontSize"), 11}};
    // A root that is an array loads without error but yields no sections.
    QTest::newRow("array root counts as an empty configuration") << QByteArray("[1, 2]") << QString() << QJsonObject();
    QTest::newRow("unknown section") << QByteArray(R"({"Debug": true})") << QStringLiteral("Nothing") << QJsonObject();
}

void TestSettingsManager::load_validFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QJsonObject, expected);
    writeConfig(content);
    SettingsManager settings;
    // A fresh manager per row, so errorText can only be empty if this load set no error.
    QVERIFY(settings.load());
    QVERIFY(settings.errorText.isEmpty());
    QCOMPARE(settings.getSection(section), expected);
}

void TestSettingsManager::storage_readsOnlyJsonBooleans()
{
    // GzipEnabled is the string "false" and DumpResp is the number 1. Only real JSON booleans
    // change a flag, so gzip keeps its default (on) and DumpResp keeps its default (off).
    writeConfig(R"({"Storage": {"GzipEnabled": "false", "DumpQuery": true, "DumpResp": 1, "DumpToFiles": true}})");
    SettingsManager settings;
    QVERIFY(settings.load());
    Storage storage(settings.getSection(QStringLiteral("Storage")));
    QVERIFY(storage.gzipEnabled); // the text "false" is not a JSON boolean
    QVERIFY(storage.dumpQueryOn);
    QVERIFY(!storage.dumpRespOn);
    QVERIFY(storage.dumpToFilesOn);
    // The folder is built from the data folder plus QueryDumps in native separators. Because
    // DumpToFiles is true, it already exists once Storage is constructed.
    QCOMPARE(storage.dumpFolder, QDir::toNativeSeparators(m_dataFolder + QStringLiteral("QueryDumps")));
    QVERIFY(QDir(storage.dumpFolder).exists());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSettingsManager)
#include "tst_settingsmanager.moc"
