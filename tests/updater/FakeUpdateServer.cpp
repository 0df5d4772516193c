/*
 * Serves an updater under test over HTTP on a free local port. Each accepted socket gets a
 * Connection; its request head is collected until the blank line, then parsed and recorded once.
 * respond picks an answer by the path below m_prefix: the version answer, the installer bytes,
 * 404, a redirect, no answer, an endless body or a slow drip. pump then writes the body in pieces,
 * driven by bytesWritten or by a timer tick when throttled, and can stop at a hold point until
 * release(). Connections are freed when their socket disconnects or the server is destroyed.
 */
#include "FakeUpdateServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {
// Largest single write; an unthrottled pump also stops adding while more than four pieces wait in
// the socket.
constexpr qint64 kPiece = 64 * 1024;
} // namespace

struct FakeUpdateServer::Connection
{
    QTcpSocket *socket = nullptr;
    // Request bytes gathered until the head's blank line arrives; answered then stops any further
    // reading.
    QByteArray received;
    bool answered = false;
    QByteArray body;
    qint64 offset = 0;
    qint64 end = 0; // how much of the body is sent before closing
    // When set, only the timer calls pump; bytesWritten does not.
    bool throttled = false;
    bool holds = false;
    // Offset at which to pause: -1 for none, -2 once held has been emitted for the pause.
    qint64 holdAt = -1;
    bool waitingRelease = false;
    bool endless = false;
    QTimer *timer = nullptr;
};

FakeUpdateServer::FakeUpdateServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeUpdateServer::onNewConnection);
}

FakeUpdateServer::~FakeUpdateServer()
{
    for (Connection *connection : std::as_const(m_connections)) {
        // Cutting its signals from this keeps the disconnected handler from freeing a Connection
        // deleted here.
        connection->socket->disconnect(this);
        connection->socket->deleteLater();
        delete connection->timer;
        delete connection;
    }
}

bool FakeUpdateServer::start()
{
    // Port 0 lets the system choose a free port, which port() then reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeUpdateServer::port() const
{
    return m_server.serverPort();
}

QString FakeUpdateServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + QString::fromUtf8(m_prefix);
}

void FakeUpdateServer::setInstaller(const QString &fileName, const QByteArray &bytes)
{
    m_installerName = fileName;
    m_installer = bytes;
}

void FakeUpdateServer::setThrottle(int bytesPerTick, int intervalMs)
{
    m_bytesPerTick = bytesPerTick;
    m_intervalMs = intervalMs;
}

void FakeUpdateServer::clearFaults()
{
    m_notFound.clear();
    m_silent.clear();
    m_endless.clear();
    m_drips.clear();
    m_redirects.clear();
}

// Only requests sent with an octet-stream content type are counted, the kind respond treats as a
// download.
int FakeUpdateServer::downloadRequestCount() const
{
    int count = 0;
    for (const Request &request : m_requests) {
        if (request.headers.value("content-type") == "application/octet-stream")
            ++count;
    }
    return count;
}

void FakeUpdateServer::onNewConnection()
{
    // One newConnection signal may cover several sockets, so every pending one is taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new Connection;
        connection->socket = socket;
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket]() {
            // Looked up rather than captured, as the Connection may already be freed.
            if (Connection *c = m_connections.value(socket); c && !c->throttled)
                pump(c);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            // take removes the entry, so handlers still queued for this socket find nothing.
            Connection *c = m_connections.take(socket);
            if (c) {
                delete c->timer;
                delete c;
            }
            socket->deleteLater();
        });
    }
}

void FakeUpdateServer::onReadyRead(QTcpSocket *socket)
{
    Connection *connection = m_connections.value(socket);
    if (!connection || connection->answered)
        return;
    connection->received += socket->readAll();
    if (!connection->received.contains("\r\n\r\n"))
        return;
    connection->answered = true;
    respond(connection);
}

void FakeUpdateServer::respond(Connection *connection)
{
    // Lines are split on '\n' and trimmed, which drops the '\r'; header names are lowercased so
    // lookups ignore case, and a line with no colon after its first character is skipped.
    const QList<QByteArray> lines = connection->received.left(connection->received.indexOf("\r\n\r\n")).split('\n');
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_requests.append(request);
    const QByteArray contentType = request.headers.value("content-type");
    emit requestReceived(request.path, contentType);

    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray extraHeaders;
    bool isInstaller = false;
    // A path outside the prefix leaves below empty, which ends in 404; a "moved/" prefix is
    // stripped so a redirected request is answered as the original and not redirected again.
    QByteArray below = request.path.startsWith(m_prefix) ? request.path.mid(m_prefix.size()) : QByteArray();
    const bool moved = below.startsWith("moved/");
    if (moved)
        below = below.mid(6);
    const bool headOnly = request.method == "HEAD";
    // Silent paths get no answer at all; the connection stays open.
    if (m_silent.contains(below))
        return;
    if (m_drips.contains(below)) {
        drip(connection, headOnly);
        return;
    }
    const int redirect = moved ? 0 : m_redirects.value(below, 0);
    if (redirect) {
        static const QHash<int, QByteArray> phrases {{301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
            {307, "Temporary Redirect"}, {308, "Permanent Redirect"}};
        // For example 302 gives "302 Found", while a code without a phrase, such as 399, gives
        // "399 Redirect".
        status = QByteArray::number(redirect) + ' ' + phrases.value(redirect, "Redirect");
        extraHeaders = "Location: " + baseUrl().toLatin1() + "moved/" + below + "\r\n";
        body = "moved";
    } else if ((request.method != "GET" && !headOnly) || below.isEmpty() || m_notFound.contains(below)) {
        status = "404 Not Found";
        body = "not found";
    } else if (below == "version") {
        body = m_versionAnswer;
    } else if (!m_installerName.isEmpty() && below == QUrl::toPercentEncoding(m_installerName)) {
        body = m_installer;
        isInstaller = true;
    } else {
        status = "404 Not Found";
        body = "not found";
    }

    const bool endless = !redirect && status.startsWith("200") && m_endless.contains(below);
    QByteArray head = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + extraHeaders;
    // Endless answers and installers in NoContentLength mode go without a length; a HEAD still
    // gets the length of the body it would have had, as the head is built before the body is
    // cleared.
    const bool withLength = !endless && !(isInstaller && m_mode == InstallerMode::NoContentLength);
    if (withLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += isInstaller ? "Content-Type: application/octet-stream\r\n" : "Content-Type: application/json\r\n";
    head += "\r\n";
    connection->socket->write(head);
    if (headOnly)
        body.clear();

    // Flips one byte in the middle after the length is set, so the size stays right but the
    // content differs: a 10-byte installer has byte 5 changed.
    if (isInstaller && m_mode == InstallerMode::Altered && !body.isEmpty())
        body[body.size() / 2] = char(body.at(body.size() / 2) ^ 0x5a);
    connection->body = body;
    connection->offset = 0;
    // Truncated sends half, so a 1000-byte installer announced as 1000 bytes closes after 500.
    connection->end = (isInstaller && m_mode == InstallerMode::Truncated) ? body.size() / 2 : body.size();
    if (endless && !headOnly) {
        connection->endless = true;
        // One blank piece is written again and again, and an end at the largest qint64 means the
        // transfer never finishes.
        connection->body = QByteArray(kPiece, ' ');
        connection->end = std::numeric_limits<qint64>::max();
    }
    const bool isDownload = isInstaller && contentType == "application/octet-stream";
    // Holds apply only to installer requests sent as downloads while hold points exist; the first
    // listed point is where it pauses first.
    connection->holds = isDownload && !m_holdPoints.isEmpty();
    connection->holdAt = connection->holds ? m_holdPoints.value(0, -1) : -1;
    connection->throttled = isInstaller && m_bytesPerTick > 0;
    if (connection->throttled) {
        connection->timer = new QTimer;
        connection->timer->setInterval(m_intervalMs);
        QTcpSocket *socket = connection->socket;
        connect(connection->timer, &QTimer::timeout, this, [this, socket]() {
            if (Connection *c = m_connections.value(socket))
                pump(c);
        });
        connection->timer->start();
    }
    pump(connection);
}

void FakeUpdateServer::drip(Connection *connection, bool headOnly)
{
    // A GET's body, ended by nothing, or a HEAD's header line that never ends.
    connection->socket->write(headOnly
            ? "HTTP/1.1 200 OK\r\nConnection: close\r\nX-Drip: "
            : "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/json\r\n\r\n");
    connection->throttled = true; // the drip alone writes to it
    connection->timer = new QTimer;
    connection->timer->setInterval(m_dripIntervalMs);
    QTcpSocket *socket = connection->socket;
    connect(connection->timer, &QTimer::timeout, this, [this, socket, headOnly]() {
        if (!m_connections.contains(socket))
            return;
        // One byte per tick; m_dripped counts them across all dripping connections.
        socket->write(headOnly ? "a" : " ");
        ++m_dripped;
    });
    connection->timer->start();
}

void FakeUpdateServer::pump(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    // A connection at a hold point sends nothing more; held is emitted only once the socket has
    // drained, and holdAt -2 keeps it to one report.
    if (connection->waitingRelease) {
        if (socket->bytesToWrite() == 0 && connection->holdAt >= 0) {
            const qint64 at = connection->holdAt;
            connection->holdAt = -2; // reported
            emit held(at);
        }
        return;
    }
    // For example, at 1000 bytes per tick with a hold at 2500, ticks send 1000, 1000 and 500,
    // after which size becomes 0 and the connection waits.
    qint64 budget = connection->throttled ? m_bytesPerTick : kPiece * 4;
    while (budget > 0 && connection->offset < connection->end) {
        // Unthrottled, more than 256 KiB queued stops the loop; the next bytesWritten resumes it.
        if (!connection->throttled && socket->bytesToWrite() > kPiece * 4)
            return;
        qint64 limit = connection->end;
        if (connection->holds && connection->holdAt >= 0)
            limit = qMin(limit, connection->holdAt);
        const qint64 size = qMin(qMin(kPiece, budget), limit - connection->offset);
        if (size <= 0) {
            connection->waitingRelease = true;
            if (socket->bytesToWrite() == 0) {
                const qint64 at = connection->holdAt;
                connection->holdAt = -2;
                emit held(at);
            }
            return;
        }
        if (connection->endless) {
            socket->write(connection->body.constData(), size);
            m_endlessSent += size;
        } else {
            socket->write(connection->body.constData() + connection->offset, size);
        }
        connection->offset += size;
        budget -= size;
    }
    // The socket is closed only when everything up to end is sent and drained; until then the next
    // bytesWritten or tick calls pump to check again.
    if (connection->offset >= connection->end && socket->bytesToWrite() == 0) {
        if (connection->timer)
            connection->timer->stop();
        socket->disconnectFromHost();
    }
}

void FakeUpdateServer::release()
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (!connection->waitingRelease)
            continue;
        connection->waitingRelease = false;
        // The next hold point after the one just passed, if any.
        qint64 next = -1;
        for (qint64 point : std::as_const(m_holdPoints)) {
            if (point > connection->offset) {
                next = point;
                break;
            }
        }
        connection->holdAt = next;
        pump(connection);
    }
}
