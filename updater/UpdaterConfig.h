#pragma once

#include <QJsonObject>
#include <QString>

/**
 * The updater's configuration file "VorelUpdater.conf" and the parsed answer of the update server.
 * The other updater classes read and set the public fields directly.
 */
class UpdaterConfig
{
public:
    explicit UpdaterConfig(const QString &updaterFolder);

    /** Reads and parses the file into the configuration object. */
    bool read();
    /**
     * Takes "ApplicationName", "ApplicationPath" and "UpdateServerAddr" (without blanks around it), stopping at
     * the first empty one.
     */
    bool checkRequired();
    /** Takes the object "current"; never fails. */
    void readCurrent();
    /** Stores "current" and replaces the file in one step; a failed write leaves the old file. */
    bool write();
    /** Takes "version", "filename", "filesize" and "md5sum"; fields read before a failure stay set. */
    bool parseServerAnswer(const QString &answer);

    /** Absolute native path of "VorelUpdater.conf". */
    QString filePath() const;
    /** True for a name that stays inside a folder: not empty, no separators, not "." or "..". */
    static bool isPlainFileName(const QString &name);

    static constexpr qint32 kMinFileSize = 40000001;
    static constexpr qint32 kMaxFileSize = 199999999;

    QString m_updaterFolder;
    QJsonObject m_config;
    QString m_error;
    QString m_applicationName;
    QString m_applicationPath;
    QString m_serverAddr;
    QString m_serverVersion;
    QString m_serverFileName;
    qint32 m_serverFileSize = 0;
    QString m_serverMd5;
    QString m_currentInstaller;
    qint32 m_attempts = 0;
    /** Size and MD5 of the current installer when it was last found valid; checked again before it runs. */
    qint64 m_currentInstallerSize = 0;
    QString m_currentInstallerMd5;
    /** The installed version was removed and no new one is installed yet: the update goes on without asking. */
    bool m_previousRemoved = false;
};
