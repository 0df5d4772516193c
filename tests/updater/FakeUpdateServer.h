#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

/**
 * A small HTTP/1.1 update server on 127.0.0.1 and a free port: the "version" answer and one
 * installer under a path prefix, with faults on demand. Every request is recorded. One answer per
 * connection, closed afterwards.
 */
class FakeUpdateServer : public QObject
{
    Q_OBJECT

public:
    enum class InstallerMode
    {
        Normal,
        NoContentLength, // body ended by closing the connection
        Truncated, // full Content-Length announced, half the body sent
        Altered, // one byte in the middle changed, same size
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit FakeUpdateServer(QObject *parent = nullptr);
    ~FakeUpdateServer() override;

    bool start();
    quint16 port() const;
    /** "http://127.0.0.1:<port>/upd/": the prefix the updater appends "version" and the file name to. */
    QString baseUrl() const;
    /** The path everything is served below, "/upd/" unless set otherwise. */
    void setPrefix(const QByteArray &prefix) { m_prefix = prefix; }

    void setVersionAnswer(const QByteArray &body) { m_versionAnswer = body; }
    /** The installer served at <prefix><percent-encoded name>. */
    void setInstaller(const QString &fileName, const QByteArray &bytes);
    void setInstallerMode(InstallerMode mode) { m_mode = mode; }
    /** Paths (below the prefix, as requested) that answer 404. */
    void setNotFound(const QByteArray &pathBelowPrefix) { m_notFound.append(pathBelowPrefix); }
    /** Paths whose requests are taken and never answered; the connection stays open. */
    void setSilent(const QByteArray &pathBelowPrefix) { m_silent.append(pathBelowPrefix); }
    /** Paths that answer 200 without Content-Length and a body that never ends. */
    void setEndless(const QByteArray &pathBelowPrefix) { m_endless.append(pathBelowPrefix); }
    /**
     * Paths that answer with the given 3xx status and a Location of "<prefix>moved/<path>", which
     * would serve the same answer as the path itself.
     */
    void setRedirect(const QByteArray &pathBelowPrefix, int status) { m_redirects.insert(pathBelowPrefix, status); }
    /**
     * Paths that answer 200 and then one byte every intervalMs, never ending: a GET gets its headers whole and
     * then its body byte by byte, a HEAD its headers byte by byte.
     */
    void setDrip(const QByteArray &pathBelowPrefix, int intervalMs)
    {
        m_drips.append(pathBelowPrefix);
        m_dripIntervalMs = intervalMs;
    }
    /** Undoes setNotFound, setSilent, setEndless, setDrip and setRedirect. */
    void clearFaults();
    /** Sends the installer body in pieces of bytesPerTick every intervalMs; 0 sends as fast as possible. */
    void setThrottle(int bytesPerTick, int intervalMs);
    /** Body offsets at which the installer download stops until release(). Only for requests with the
     * octet-stream content type (the download, not the size request). */
    void setHoldPoints(const QList<qint64> &offsets) { m_holdPoints = offsets; }
    void release();

    QList<Request> requests() const { return m_requests; }
    /** Requests whose Content-Type was "application/octet-stream": the downloads. */
    int downloadRequestCount() const;
    void clearRequests() { m_requests.clear(); }
    /** Connections not yet closed by either side. */
    int openConnections() const { return int(m_connections.size()); }
    /** Bytes of endless bodies written to sockets so far. */
    qint64 endlessBytesSent() const { return m_endlessSent; }
    /** Bytes dripped to sockets so far. */
    qint64 drippedBytes() const { return m_dripped; }

signals:
    void requestReceived(const QByteArray &path, const QByteArray &contentType);
    /** The download reached a hold point and every byte before it left the socket. */
    void held(qint64 offset);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(Connection *connection);
    void pump(Connection *connection);
    void drip(Connection *connection, bool headOnly);

    QTcpServer m_server;
    QByteArray m_prefix = "/upd/";
    QByteArray m_versionAnswer;
    QString m_installerName;
    QByteArray m_installer;
    InstallerMode m_mode = InstallerMode::Normal;
    QList<QByteArray> m_notFound;
    QList<QByteArray> m_silent;
    QList<QByteArray> m_endless;
    QHash<QByteArray, int> m_redirects;
    QList<QByteArray> m_drips;
    int m_dripIntervalMs = 0;
    qint64 m_dripped = 0;
    qint64 m_endlessSent = 0;
    int m_bytesPerTick = 0;
    int m_intervalMs = 0;
    QList<qint64> m_holdPoints;
    QList<Request> m_requests;
    QHash<QTcpSocket *, Connection *> m_connections;
};
