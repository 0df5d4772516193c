#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class LocalData;
class QNetworkReply;
class UpdaterConfig;

/**
 * Client of the update server: the version answer, the installer's size, and the download of the
 * installer into the Storage folder in chunks of 1 MiB. Each request waits in a local event loop,
 * follows no redirect and ends after a silence limit without a byte; the version and size requests
 * also end when the whole request takes longer than the check limit.
 */
class ServerUpdates : public QObject
{
    Q_OBJECT

public:
    /** Neither pointer is owned; both must outlive this object. */
    ServerUpdates(UpdaterConfig *config, LocalData *localData);

    bool checkServer();
    bool getServerVersion();
    bool getServerContentSize();
    bool downloadInstaller();
    void reportProgress(qint64 bytesWritten, qint64 totalBytes);

    QString getError() const { return m_error; }
    QString versionAnswer() const { return m_versionAnswer; }
    qint64 serverContentSize() const { return m_serverContentSize; }
    /** Milliseconds a request may go without receiving a byte before it is ended. */
    void setSilenceLimit(int milliseconds) { m_silenceLimitMs = qMax(1, milliseconds); }
    /** Milliseconds the version request, and the size request, may take in all before it is ended. */
    void setCheckLimit(int milliseconds) { m_checkLimitMs = qMax(1, milliseconds); }
    bool isCancelled() const { return m_cancelled; }

    static constexpr qint64 kChunkSize = 1048576;
    static constexpr int kSilenceLimitMs = 60000;
    // An answer of a few hundred bytes, or headers alone: two minutes leave a slow line time to spare, and a
    // server that drips a byte now and then, keeping the silence limit from ever ending it, is left in time.
    static constexpr int kCheckLimitMs = 120000;
    static constexpr qint64 kMaxVersionAnswer = 64 * 1024;

signals:
    void sgnSetProgress(int value);

public slots:
    /** Ends the request under way; every later request fails at once. */
    void sltCancelledFromUI();

private:
    /** Clears the last error; false with the cancel text once the operator cancelled. */
    bool startRequest();

    enum class Ending
    {
        Finished, // the reply ended by itself, well or not
        Silent,
        TooLong, // the whole request passed its limit
        Cancelled,
        Stopped, // the data handler refused what came
    };

    /** The installer's address: the server address followed by the percent-encoded file name. */
    QString installerAddress() const;
    QUrl installerUrl() const;
    /** False with the error set when the host a request to address would go to is not the one written in it. */
    bool checkHost(const QString &address);
    /** A text about a URL or from the network library with any user name or password masked. */
    QString scrub(const QString &text) const;
    /**
     * Runs the reply to its end; onData is called on each arrival and stops the reply by returning false.
     * A wholeLimitMs above 0 ends the reply that long after it was started, however it keeps coming.
     */
    Ending waitForReply(QNetworkReply *reply, int wholeLimitMs, const std::function<bool()> &onData = {});
    /** Why a reply that ended is no answer: silence, a redirect or a network error; empty for a good one. */
    QString failureOf(Ending ending, QNetworkReply *reply) const;

    bool m_cancelled = false;
    UpdaterConfig *m_config = nullptr;
    LocalData *m_localData = nullptr;
    QString m_error;
    QString m_serverAddr;
    QString m_versionAnswer;
    qint64 m_serverContentSize = 0;
    int m_silenceLimitMs = kSilenceLimitMs;
    int m_checkLimitMs = kCheckLimitMs;
    QPointer<QNetworkReply> m_activeReply;
};
