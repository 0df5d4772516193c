/*
 * Drives the demo server for a test. A folder-guard child process, started in the constructor,
 * makes a temporary folder and removes it once its standard input closes. start runs the server in
 * node with that folder for its data and its request log, then reads the port the server prints;
 * stop ends the server. The readers parse that log, one JSON object per line, and the collections
 * on disk, and control sends test-only requests to the running server. The folder outlives stop
 * and goes only in the destructor.
 */
#include "DemoServer.h"

#include "TestWaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Tries "node", then "nodejs"; empty when neither is on the path, which both startFolderGuard and
// start report as node not installed.
QString nodeExecutable()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    return node.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nodejs")) : node;
}

} // namespace

DemoServer::DemoServer(QObject *parent)
    : QObject(parent)
{
    // Merged channels let start find the listening line on either stream, and let output collect
    // both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Only the guard's standard output is read here, for the folder's path; its error text goes to
    // this process's error stream.
    m_guard.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startFolderGuard();
}

// The server is stopped first so that it finishes writing into the folder before the guard is told
// to remove it.
DemoServer::~DemoServer()
{
    stop();
    endFolderGuard();
}

void DemoServer::startFolderGuard()
{
    const QString node = nodeExecutable();
    if (node.isEmpty()) {
        m_folderError = QStringLiteral("node is not installed (run scripts/setup)");
        return;
    }
    // The folder is the guard's: it makes it and removes it when our end of its standard input closes, which
    // happens however this process ends. Whatever moment a test is killed at, while its server runs, stops or
    // is stopped, the folder goes with it.
    const QString name = QCoreApplication::applicationName();
    m_guard.start(node,
        {serverDir() + QStringLiteral("/folder-guard.js"), QStringLiteral("--in"), QDir::tempPath(),
            QStringLiteral("--prefix"), (name.isEmpty() ? QStringLiteral("demo-server") : name) + QLatin1Char('-')});
    // Waits in slices of at most 200 ms for the guard's first line, and gives up once the guard
    // has ended or the tests' wait limit has passed.
    QDeadlineTimer deadline(TestWaits::limitMs());
    while (!m_guard.canReadLine() && m_guard.state() != QProcess::NotRunning && !deadline.hasExpired())
        m_guard.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
    // A JSON text: the path may hold a line break or end in a blank, which cut or trimmed would name the folder
    // beside it.
    const QString folder = QJsonDocument::fromJson('[' + m_guard.readLine() + ']').array().at(0).toString();
    // A missing or unparsable line, or a path that is no folder, ends here: m_folder stays empty
    // and start then fails, quoting m_folderError.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        m_folderError = QStringLiteral("the folder guard named no folder: %1").arg(m_guard.errorString());
        endFolderGuard();
        return;
    }
    m_folder = folder;
}

void DemoServer::endFolderGuard()
{
    // Returns for a guard that never started or has already ended, so the destructor may call this
    // after startFolderGuard failed.
    if (m_guard.state() == QProcess::NotRunning)
        return;
    m_guard.closeWriteChannel();
    if (m_guard.waitForFinished(TestWaits::limitMs()) && m_guard.exitStatus() == QProcess::NormalExit
        && m_guard.exitCode() == 0)
        return;
    // A guard that could not remove the folder leaves it to us.
    m_guard.kill();
    m_guard.waitForFinished(TestWaits::limitMs());
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

QString DemoServer::serverDir()
{
    return QStringLiteral(VR_DEMO_SERVER_DIR);
}

QString DemoServer::defaultDigestKey()
{
    return QStringLiteral("Vr9k#Lp2Qz");
}

// A negative timeout means the tests' wait limit. Each call clears the last error, output and
// port, so a failed start leaves port 0 and isRunning false. The folder, node and the server's
// packages are checked in that order, and the first one missing returns false before anything is
// launched.
bool DemoServer::start(const QStringList &arguments, int timeoutMs)
{
    if (timeoutMs < 0)
        timeoutMs = TestWaits::limitMs();
    stop();
    m_errorString.clear();
    m_output.clear();
    m_port = 0;

    if (m_folder.isEmpty()) {
        m_errorString = QStringLiteral("no temporary folder: %1").arg(m_folderError);
        return false;
    }
    const QString node = nodeExecutable();
    if (node.isEmpty()) {
        m_errorString = QStringLiteral("node is not installed (run scripts/setup)");
        return false;
    }
    if (!QFileInfo::exists(serverDir() + QStringLiteral("/node_modules/mingo"))) {
        m_errorString = QStringLiteral("the demo server's packages are missing (run scripts/setup)");
        return false;
    }

    // The server ends when our end of its standard input closes, so a test killed before it could stop the server
    // leaves no listening process behind; it removes the folder then too, after anything it was writing there.
    QStringList args {serverDir(), QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir(),
        QStringLiteral("--record"), recordFile(), QStringLiteral("--test-hooks"), QStringLiteral("--quiet"),
        QStringLiteral("--end-with-stdin"), QStringLiteral("--leftover-folder"), m_folder};
    args += arguments;
    m_process.start(node, args);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_errorString = QStringLiteral("node did not start: %1").arg(m_process.errorString());
        return false;
    }

    // The server picks a free port itself and names it in its first line.
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running && m_process.bytesAvailable() == 0)
            break;
        m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
        m_output += QString::fromUtf8(m_process.readAll());
        const QRegularExpressionMatch match = listening.match(m_output);
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    m_output += QString::fromUtf8(m_process.readAll());
    m_errorString = QStringLiteral("the demo server did not start listening: %1").arg(m_output.trimmed());
    // Also stopped when it timed out, so a server that starts listening late is not left running
    // with port 0.
    stop();
    return false;
}

// Asks the server to terminate and kills it after 3 s; either way its last output is added to
// m_output, and the folder and records stay.
void DemoServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    m_output += QString::fromUtf8(m_process.readAll());
}

bool DemoServer::isRunning() const
{
    return m_process.state() == QProcess::Running && m_port != 0;
}

qint64 DemoServer::processId() const
{
    return m_process.processId();
}

quint16 DemoServer::port() const
{
    return m_port;
}

QString DemoServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString DemoServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QString DemoServer::dataDir() const
{
    return m_folder + QStringLiteral("/data");
}

QString DemoServer::recordFile() const
{
    return m_folder + QStringLiteral("/requests.jsonl");
}

// records, handshakes and arrivals each pick the log lines that hold their own key: "request",
// "handshake" or "arrival".
QList<QJsonObject> DemoServer::records() const
{
    QList<QJsonObject> result;
    for (const QJsonObject &record : allRecords()) {
        if (record.contains(QLatin1String("request")))
            result.append(record);
    }
    return result;
}

QList<QJsonObject> DemoServer::handshakes() const
{
    QList<QJsonObject> result;
    for (const QJsonObject &record : allRecords()) {
        if (record.contains(QLatin1String("handshake")))
            result.append(record);
    }
    return result;
}

// Reads the log afresh on every call; a missing file, as after clearRecords, gives an empty list,
// and a line that is not a JSON object adds an empty object.
QList<QJsonObject> DemoServer::allRecords() const
{
    QList<QJsonObject> result;
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.trimmed().isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    }
    return result;
}

QJsonObject DemoServer::lastRecord() const
{
    const QList<QJsonObject> all = records();
    return all.isEmpty() ? QJsonObject() : all.last();
}

QJsonObject DemoServer::lastRequest() const
{
    return lastRecord().value(QLatin1String("request")).toObject();
}

void DemoServer::clearRecords()
{
    // With the file gone, every reader returns an empty list.
    QFile::remove(recordFile());
}

QList<QJsonObject> DemoServer::storedRecords(const QString &collection, const QString &domain) const
{
    QList<QJsonObject> result;
    // An empty domain reads "_default": collection "goods" with no domain is
    // dataDir()/_default/goods.json.
    const QString folder = domain.isEmpty() ? QStringLiteral("_default") : domain;
    QFile file(QDir(dataDir()).filePath(folder + QLatin1Char('/') + collection + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &value : array)
        result.append(value.toObject());
    return result;
}

QString DemoServer::errorString() const
{
    return m_errorString;
}

QString DemoServer::output() const
{
    // Drains what the process wrote since the last read; m_output is mutable for this.
    m_output += QString::fromUtf8(const_cast<QProcess &>(m_process).readAll());
    return m_output;
}

QList<QJsonObject> DemoServer::arrivals() const
{
    QList<QJsonObject> result;
    for (const QJsonObject &record : allRecords()) {
        if (record.contains(QLatin1String("arrival")))
            result.append(record.value(QLatin1String("arrival")).toObject());
    }
    return result;
}

// An empty action matches any, so arrivalCount("POST", "/tr") counts every post to that path.
int DemoServer::arrivalCount(const QString &method, const QString &path, const QString &action) const
{
    int count = 0;
    for (const QJsonObject &arrival : arrivals()) {
        if (arrival.value(QLatin1String("method")).toString() == method
            && arrival.value(QLatin1String("path")).toString() == path
            && (action.isEmpty() || arrival.value(QLatin1String("action")).toString() == action))
            ++count;
    }
    return count;
}

bool DemoServer::addFault(const QJsonObject &rule)
{
    return control("POST", QStringLiteral("_test/faults"), QJsonDocument(rule).toJson(QJsonDocument::Compact));
}

bool DemoServer::clearFaults()
{
    return control("DELETE", QStringLiteral("_test/faults"), QByteArray());
}

// Blocks the caller in a local event loop until the reply finishes or the tests' wait limit
// passes, while other events of this thread still run. On failure errorString gets the verb, path,
// network error and any body the server sent.
bool DemoServer::control(const QByteArray &verb, const QString &path, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A server busy with a big answer takes its time; only a hang runs out the limit.
    QTimer::singleShot(TestWaits::limitMs(), &loop, &QEventLoop::quit);
    // A reply that has already finished would leave exec waiting for the timer.
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (!ok)
        m_errorString
            = QStringLiteral("%1 %2 failed: %3 %4")
                  .arg(QString::fromLatin1(verb), path, reply->errorString(), QString::fromUtf8(reply->readAll()));
    delete reply;
    return ok;
}
