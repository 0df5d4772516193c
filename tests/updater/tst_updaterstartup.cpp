#include "UpdaterStartup.h"

#include "UpdaterFixture.h"
#include "voreldebug.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace UpdaterFixture;

class TestUpdaterStartup : public QObject
{
    Q_OBJECT

private:
    QString logPath() const { return m_dir->filePath(QStringLiteral("logs/vorelupdater.log")); }
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init();
    void cleanup();

    void checkDirWritable_missingFolder();
    void checkDirWritable_leavesNothingBehind();
    void checkDirWritable_readOnlyFolder();
    void initUpdaterLog_lineShapeAndLevels();
    void initUpdaterLog_rotation_data();
    void initUpdaterLog_rotation();
};

void TestUpdaterStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUpdaterStartup::cleanup()
{
    uninstallUpdaterMessageHandler();
}

void TestUpdaterStartup::checkDirWritable_missingFolder()
{
    const QString folder = m_dir->filePath(QStringLiteral("none"));
    QString error;
    QVERIFY(!checkDirWritable(folder, error));
    QCOMPARE(error, QStringLiteral("Директория [%1] не существует").arg(QDir::toNativeSeparators(folder)));
}

void TestUpdaterStartup::checkDirWritable_leavesNothingBehind()
{
    QString error;
    QVERIFY(checkDirWritable(m_dir->path(), error));
    QVERIFY(error.isEmpty());
    QVERIFY(QDir(m_dir->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TestUpdaterStartup::checkDirWritable_readOnlyFolder()
{
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(m_dir->filePath(QStringLiteral("probe")));
    const bool rootLike = probe.open(QIODevice::WriteOnly);
    probe.remove();
    QString error;
    const bool ok = checkDirWritable(m_dir->path(), error);
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (rootLike)
        QSKIP("folder permissions do not stop this user (root)");
    QVERIFY(!ok);
    QVERIFY(error.contains(QStringLiteral("не является доступной для записи")));
}

void TestUpdaterStartup::initUpdaterLog_lineShapeAndLevels()
{
    // The base folder does not exist yet: it is created with its logs folder.
    const QString base = m_dir->filePath(QStringLiteral("new/"));
    initUpdaterLog(base);
    installUpdaterMessageHandler();
    logDebug(QStringLiteral("main"), nullptr, QStringLiteral("debug line"));
    logInfo(QStringLiteral("main"), nullptr, QStringLiteral("info line"));
    logWarning(QStringLiteral("SERVER_UPD"), nullptr, QStringLiteral("warning line"));
    logCritical(QStringLiteral("LOCALDATA_LONG"), nullptr, QStringLiteral("critical line"));
    uninstallUpdaterMessageHandler();

    const QStringList lines = QString::fromUtf8(readFile(base + QStringLiteral("logs/vorelupdater.log")))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
    for (const QString &line : lines)
        QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines.at(0).endsWith(QStringLiteral(" [I] MAIN                info line")));
    QVERIFY(lines.at(1).endsWith(QStringLiteral(" [W] SERVER_UPD          warning line")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral(" [E] LOCALDATA_          critical line")));
}

void TestUpdaterStartup::initUpdaterLog_rotation_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rotated");
    QTest::newRow("1999999 bytes stay") << qint64(1999999) << false;
    QTest::newRow("2000000 bytes move to .1") << qint64(2000000) << true;
}

void TestUpdaterStartup::initUpdaterLog_rotation()
{
    QFETCH(qint64, size);
    QFETCH(bool, rotated);
    writeFile(logPath(), QByteArray(size, 'x'));
    writeFile(logPath() + QStringLiteral(".1"), "generation 1");
    initUpdaterLog(m_dir->path() + QLatin1Char('/'));
    installUpdaterMessageHandler();
    logInfo(QStringLiteral("MAIN"), nullptr, QStringLiteral("after start"));
    uninstallUpdaterMessageHandler();

    QCOMPARE(QFileInfo::exists(logPath() + QStringLiteral(".2")), rotated);
    if (rotated) {
        QCOMPARE(QFileInfo(logPath() + QStringLiteral(".1")).size(), size);
        QVERIFY(readFile(logPath()).endsWith("[I] MAIN                after start\n"));
    } else {
        QVERIFY(QFileInfo(logPath()).size() > size);
    }
}

QTEST_GUILESS_MAIN(TestUpdaterStartup)
#include "tst_updaterstartup.moc"
