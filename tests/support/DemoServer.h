#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

/**
 * Runs tools/demo-server as a child process on 127.0.0.1 and a port of its own choosing (so that
 * tests in parallel never collide), with fresh sample data in a temporary folder and every action
 * it receives recorded for the test to read back.
 */
class DemoServer : public QObject
{
    Q_OBJECT

public:
    explicit DemoServer(QObject *parent = nullptr);
    ~DemoServer() override;

    /**
     * Starts the server with extra command-line switches ("--kind", "cash", "--delay", "500" ...)
     * and waits until it listens, at most timeoutMs (the tests' wait limit unless given). A running
     * server is stopped first.
     */
    bool start(const QStringList &arguments = {}, int timeoutMs = -1);
    /**
     * Ends the process; the data folder stays until the object goes, so a restart keeps it. Should this
     * process end without the object going (killed, alone or with its process group or tree), the server ends by
     * itself, and the folder goes with it whether a server runs or not.
     */
    void stop();
    bool isRunning() const;
    /** The server process's id; 0 when it does not run. */
    qint64 processId() const;

    quint16 port() const;
    /** "127.0.0.1:<port>", the form an operator types. */
    QString address() const;
    /** "http://127.0.0.1:<port>/". */
    QString url() const;
    /** The folder of the collections, one subfolder per domain ("_default" for none). */
    QString dataDir() const;
    QString recordFile() const;

    /** Every action received since the start or the last clearRecords, oldest first. */
    QList<QJsonObject> records() const;
    /** Every handshake step since then: {"handshake": "GET" or "PUT", "path", "status"}. */
    QList<QJsonObject> handshakes() const;
    /** The JSON body of the last action received; empty when there was none. */
    QJsonObject lastRequest() const;
    /** The last record whole: "headers", "gzipped", "answerGzipped" and "request". */
    QJsonObject lastRecord() const;
    void clearRecords();

    /**
     * Every request as it arrived, before any answer or fault, oldest first: {"method", "path"} and
     * for posted actions "action", "type" and "id" (the saved record's Id). Counting them shows
     * whether anything reached the server twice.
     */
    QList<QJsonObject> arrivals() const;
    /** How many arrivals have that method and path ("POST", "/tr"), and that action when one is given. */
    int arrivalCount(const QString &method, const QString &path, const QString &action = QString()) const;
    /**
     * Arms fault rules on the running server ({"fault": "drop", "step": "POST", "action": "save"},
     * see tools/demo-server/README.md); false with the reason in errorString when refused.
     */
    bool addFault(const QJsonObject &rule);
    /** Disarms every fault rule. */
    bool clearFaults();

    /** The records of one collection of a domain as the server keeps them on disk. */
    QList<QJsonObject> storedRecords(const QString &collection, const QString &domain = QString()) const;

    QString errorString() const;
    /** What the process wrote to its standard output and error so far. */
    QString output() const;
    /** The folder of the demo server's sources. */
    static QString serverDir();
    /** The digest key the server uses unless told otherwise. */
    static QString defaultDigestKey();

private:
    /** Starts the process that makes the temporary folder and removes it when this process ends. */
    void startFolderGuard();
    /** Has the folder removed. */
    void endFolderGuard();
    QList<QJsonObject> allRecords() const;
    bool control(const QByteArray &verb, const QString &path, const QByteArray &body);

    QProcess m_process;
    QProcess m_guard;
    /** The temporary folder of the data and the records; empty when the guard could not make one. */
    QString m_folder;
    QString m_folderError;
    quint16 m_port = 0;
    QString m_errorString;
    mutable QString m_output;
};
