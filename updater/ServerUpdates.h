#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class LocalData;
class QEventLoop;
class QNetworkReply;
class UpdaterConfig;

/**
 * Client of the update server: the version answer, the installer's size, and the download of the
 * installer into the Storage folder in chunks of 1 MiB. Each request waits in a local event loop.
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

    static constexpr qint64 kChunkSize = 1048576;

signals:
    void sgnSetProgress(int value);

public slots:
    void sltCancelledFromUI();

private:
    /** URL of the installer: the address followed by the percent-encoded file name. */
    QUrl installerUrl() const;
    /** A text about a URL or from the network library with any user name or password taken out. */
    QString scrub(const QString &text) const;

    bool m_cancelled = false;
    UpdaterConfig *m_config = nullptr;
    LocalData *m_localData = nullptr;
    QString m_error;
    QString m_serverAddr;
    QString m_versionAnswer;
    qint64 m_serverContentSize = 0;
    QPointer<QEventLoop> m_downloadLoop;
};
