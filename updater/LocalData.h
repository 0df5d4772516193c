#pragma once

#include <QDir>
#include <QObject>
#include <QString>

class UpdaterConfig;

/**
 * The local side of an update: the installed version, the maintenance tool, the Storage folder with
 * the downloaded installer, and the runs of the removal and installation tools.
 */
class LocalData : public QObject
{
    Q_OBJECT

public:
    /** The configuration is not owned and must outlive this object. */
    explicit LocalData(UpdaterConfig *config);

    /** Absolute native path of the server's installer in the Storage folder. */
    QString installerPath() const;
    bool checkLocal();
    bool readLocalVersion();
    bool findUninstallTool();
    /** Creates the Storage folder and deletes every plain file in it but the server's installer. */
    bool prepareStorage();
    /** False only on an error; whether the installer can be used is isValid(). */
    bool CheckLocalDownloaded(bool removeBad);
    bool uninstallPrevious();
    /** True when the current installer is in the Storage folder with the size and MD5 it was accepted with. */
    bool checkCurrentInstaller();
    /** Deletes the current installer from the Storage folder; true when a file was deleted. */
    bool removeCurrentInstaller();
    /** Checks the current installer once more, runs it and accepts only exit code 0 with the application folder in
     * place. */
    bool installNew();

    QString getError() const { return m_error; }
    QString localVersion() const { return m_localVersion; }
    bool isValid() const { return m_valid; }
    QString storagePath() const { return m_storagePath; }

    /** File name of the maintenance tool in the application folder. */
    static QString uninstallToolName();
    /** Upper-case hexadecimal MD5 of a file, read in pieces; empty with errorText set when it cannot be read. */
    static QString fileMd5(const QString &path, QString *errorText);

private:
    QString currentInstallerPath() const;
    /** Starts a tool and waits for it; false with the process's error text when it did not start or crashed. */
    bool runTool(const QString &program, const QString &arguments, int *exitCode);

    UpdaterConfig *m_config = nullptr;
    QString m_error;
    QString m_applicationPath;
    QString m_localVersion;
    QString m_uninstallToolPath;
    QDir m_storageDir;
    QString m_storagePath;
    bool m_valid = false;
};
