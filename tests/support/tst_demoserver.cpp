#include "DemoServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

/**
 * The demo server's life as the tests' helper runs it: a normal stop keeps its data for the restart, the
 * helper's end takes it away, and a test process killed at any moment leaves no server and no folder behind.
 */
class TestDemoServer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void stop_keepsTheDataForARestart();
    void end_removesTheFolder_data();
    void end_removesTheFolder();
    void killedStarter_serverEndsAndItsFolderGoes_data();
    void killedStarter_serverEndsAndItsFolderGoes();
    void killedStarter_foldersBesideItsOwnStay_data();
    void killedStarter_foldersBesideItsOwnStay();
};

namespace {

// Whether the process pid runs and is the server of that folder: an ended process (a zombie too) has no
// command line, and a process that took the pid over names no such folder.
bool serverRuns(qint64 pid, const QString &folder)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!commandLine.open(QIODevice::ReadOnly))
        return false;
    return commandLine.readAll().contains(folder.toUtf8());
}

#ifdef Q_OS_LINUX
enum class Kill
{
    Process,
    Group,
    Tree
};

// The processes whose parent is pid, read from the process table as ctest reads it.
QList<pid_t> childrenOf(pid_t pid)
{
    QList<pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "<pid> (<name>) <state> <parent> ...": the name may hold blanks and brackets.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == pid)
            children.append(pid_t(entry.toInt()));
    }
    return children;
}

// Ends a process and all below it as ctest ends a test that runs out of time: each stopped first, so that it
// starts nothing more, then its children in the same way, then killed.
void killTree(pid_t pid)
{
    ::kill(pid, SIGSTOP);
    for (const pid_t child : childrenOf(pid))
        killTree(child);
    ::kill(pid, SIGKILL);
}
#endif

bool listens(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(TestWaits::limitMs());
}

} // namespace

void TestDemoServer::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestDemoServer::stop_keepsTheDataForARestart()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(QDir().mkpath(server.dataDir()));
    QFile marker(QDir(server.dataDir()).filePath(QStringLiteral("marker")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    server.stop();
    QVERIFY(!server.isRunning());
    QVERIFY(marker.exists());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(marker.exists());
}

void TestDemoServer::end_removesTheFolder_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("never started") << false << false;
    QTest::newRow("running") << true << false;
    QTest::newRow("stopped") << true << true;
}

void TestDemoServer::end_removesTheFolder()
{
    QFETCH(bool, started);
    QFETCH(bool, stopped);
    auto server = std::make_unique<DemoServer>();
    const QString folder = QFileInfo(server->dataDir()).absolutePath();
    QVERIFY(QFileInfo(folder).isDir());
    if (started)
        QVERIFY2(server->start(), qPrintable(server->errorString()));
    if (stopped)
        server->stop();
    server.reset();
    QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
}

void TestDemoServer::killedStarter_serverEndsAndItsFolderGoes_data()
{
#ifdef Q_OS_LINUX
    QTest::addColumn<int>("kill");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("stopped");
    for (const bool stopped : {false, true}) {
        const char *server = stopped ? "its server stopped" : "its server running";
        QTest::addRow("SIGKILL, %s", server) << int(Kill::Process) << int(SIGKILL) << stopped;
        // Qt sets no handler of its own, so the process ends at once without its destructors.
        QTest::addRow("SIGTERM, %s", server) << int(Kill::Process) << int(SIGTERM) << stopped;
        // The guard and the server go at the same moment: nothing of the test is left to notice.
        QTest::addRow("SIGKILL to its process group, %s", server) << int(Kill::Group) << int(SIGKILL) << stopped;
        QTest::addRow("its process tree stopped and killed as ctest does on a timeout, %s", server)
            << int(Kill::Tree) << int(SIGKILL) << stopped;
    }
#endif
}

// Killed with its server running, or after it stopped the server to start it anew (a test that takes the
// server away for a while), alone or with all it started: no server and no folder stays.
void TestDemoServer::killedStarter_serverEndsAndItsFolderGoes()
{
#ifndef Q_OS_LINUX
    QSKIP("the signals and the process table read here are Linux's");
#else
    QFETCH(int, kill);
    QFETCH(int, signal);
    QFETCH(bool, stopped);

    QProcess starter;
    starter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A process group of its own, as ctest gives each test, so that killing it spares this one.
    starter.setChildProcessModifier([] { ::setpgid(0, 0); });
    starter.start(QStringLiteral(DEMOSERVER_CHILD), stopped ? QStringList {QStringLiteral("stopped")} : QStringList());
    QVERIFY2(starter.waitForStarted(TestWaits::limitMs()), qPrintable(starter.errorString()));
    QTRY_VERIFY(starter.canReadLine() || starter.state() == QProcess::NotRunning);
    const QJsonObject named = QJsonDocument::fromJson(starter.readLine()).object();
    const qint64 pid = named.value("pid").toInteger();
    const QString folder = QFileInfo(named.value("dataDir").toString()).absolutePath();
    QVERIFY2(pid > 0 && !folder.isEmpty(), qPrintable(QJsonDocument(named).toJson()));
    QCOMPARE(serverRuns(pid, folder), !stopped);
    if (!stopped)
        QVERIFY(listens(quint16(named.value("port").toInt())));
    QVERIFY(QFileInfo(folder).isDir());

    const pid_t starterPid = pid_t(starter.processId());
    if (Kill(kill) == Kill::Tree)
        killTree(starterPid);
    else
        QVERIFY(::kill(Kill(kill) == Kill::Group ? -starterPid : starterPid, signal) == 0);
    QVERIFY(starter.waitForFinished(TestWaits::limitMs()));
    QCOMPARE(starter.exitStatus(), QProcess::CrashExit);

    // The server and whatever keeps the folder notice by themselves; nothing here stops them.
    QTRY_VERIFY2(!serverRuns(pid, folder), qPrintable(QStringLiteral("the server %1 still runs").arg(pid)));
    QTRY_VERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
#endif
}

void TestDemoServer::killedStarter_foldersBesideItsOwnStay_data()
{
#ifdef Q_OS_LINUX
    QTest::addColumn<QString>("blank");
    // A line ends at a line break: the guard's line naming the folder is cut there, the blanks before it trimmed.
    QTest::newRow("a line break ending the name") << QStringLiteral("\n");
    QTest::newRow("a carriage return and a line break ending the name") << QStringLiteral("\r\n");
    QTest::newRow("a line break inside the name") << QStringLiteral("\nx");
#endif
}

// A temporary folder is anyone's to name: one whose name holds a blank where a line or a trimmed text would end
// is the test's own, and a test killed alone, whose server removes its folder after it, leaves the folder named
// by the name cut there ("<temp>/t" beside "<temp>/t\n") as it was.
void TestDemoServer::killedStarter_foldersBesideItsOwnStay()
{
#ifndef Q_OS_LINUX
    QSKIP("the signals read here are Linux's");
#else
    QFETCH(QString, blank);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString beside = base.filePath(QStringLiteral("t"));
    const QString temporary = beside + blank;
    QVERIFY(QDir().mkpath(beside + QStringLiteral("/data")) && QDir().mkpath(temporary));
    QFile marker(beside + QStringLiteral("/data/marker"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    QProcess starter;
    starter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    starter.setProcessEnvironment(environment);
    starter.setChildProcessModifier([] { ::setpgid(0, 0); });
    starter.start(QStringLiteral(DEMOSERVER_CHILD));
    QVERIFY2(starter.waitForStarted(TestWaits::limitMs()), qPrintable(starter.errorString()));
    QTRY_VERIFY(starter.canReadLine() || starter.state() == QProcess::NotRunning);
    const QJsonObject named = QJsonDocument::fromJson(starter.readLine()).object();
    const qint64 pid = named.value("pid").toInteger();
    const QString folder = QFileInfo(named.value("dataDir").toString()).absolutePath();
    QVERIFY2(pid > 0 && folder.startsWith(temporary + QLatin1Char('/')), qPrintable(QJsonDocument(named).toJson()));

    QVERIFY(::kill(pid_t(starter.processId()), SIGKILL) == 0);
    QVERIFY(starter.waitForFinished(TestWaits::limitMs()));
    QTRY_VERIFY2(!serverRuns(pid, folder), qPrintable(QStringLiteral("the server %1 still runs").arg(pid)));
    QTRY_VERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    QVERIFY(marker.exists());
#endif
}

QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
