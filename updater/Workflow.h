#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class LocalData;
class Prompter;
class QLockFile;
class QProgressDialog;
class ServerUpdates;
class UpdaterConfig;

/**
 * One run of the updater: folder and log set-up, configuration, version check, download with its
 * attempts counter, removal of the installed version and installation of the new one.
 */
class Workflow : public QObject
{
    Q_OBJECT

public:
    /**
     * updaterFolder holds "VorelUpdater.conf", "Storage" and "logs". The prompter is not owned; with
     * null the toolkit's message boxes are used.
     */
    Workflow(bool serviceMode, const QString &updaterFolder, Prompter *prompter = nullptr);
    ~Workflow() override;

    /** True when the run ended well: no update needed, or the update installed. */
    bool run();

    bool checkUpdaterFolder();
    bool startLogging();
    /** Takes the updater folder's lock file; false, with a log line, while another updater holds it. */
    bool lockUpdaterFolder();
    bool readConfig();
    bool checkLocal();
    bool checkServer();
    /** True when an update is needed. */
    bool compareVersions();
    /**
     * Resume case: keeps the stored installer when it is still the one accepted before; otherwise
     * deletes it, starts a new series and says so. False only when the configuration cannot be written.
     */
    bool checkStoredInstaller();
    /** True when a valid installer lies in the Storage folder. */
    bool downloadWithAttempts();
    /** True when the user agreed and the removal succeeded. */
    bool askInstall();
    bool install();

    void showError(const QString &text);
    void showErrorAlways(const QString &text);
    void showInfo(const QString &text);
    void showCheckDialog();
    void showProgressDialog(const QString &text);
    void setProgress(int value);
    void closeProgressDialog();

    /** Waits the given wall-clock time while processing events, in slices of at most 100 ms. */
    static void delay(int milliseconds);
    /** Service mode: exactly one argument after the program name, and it is "--service". */
    static bool isServiceArguments(const QStringList &arguments);
    /**
     * True when candidate names a later version than installed: the dot-separated parts are compared
     * as numbers, a part that is not a number as text, a missing part as 0. A version with an empty
     * part cannot be read and counts as later unless both texts are equal.
     */
    static bool isLaterVersion(const QString &candidate, const QString &installed);
    /** Milliseconds a server request may go without a byte; for the server client made by checkServer. */
    void setSilenceLimit(int milliseconds) { m_silenceLimitMs = milliseconds; }
    /** Milliseconds the version or size request may take in all; for the server client made by checkServer. */
    void setCheckLimit(int milliseconds) { m_checkLimitMs = milliseconds; }

    bool isServiceMode() const { return m_service; }
    bool isResume() const { return m_resume; }
    /** The installed version is gone already (removal done): the update goes on without the question. */
    bool isPreviousRemoved() const { return m_previousRemoved; }
    QString title() const { return m_title; }
    UpdaterConfig *config() const { return m_config.get(); }
    LocalData *localData() const { return m_localData.get(); }
    ServerUpdates *serverUpdates() const { return m_serverUpdates.get(); }
    QProgressDialog *progressDialog() const;

private:
    void showBox(bool critical, const QString &text);
    /** "Прервать" of any progress dialog: ends the request under way and the run at its next step. */
    void cancelFromUI();
    /** False, after the message, when the user cancelled. */
    bool goOnUnlessCancelled();

    bool m_service = false;
    bool m_resume = false;
    bool m_previousRemoved = false;
    bool m_cancelled = false;
    int m_silenceLimitMs = 0;
    int m_checkLimitMs = 0;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<UpdaterConfig> m_config;
    std::unique_ptr<LocalData> m_localData;
    std::unique_ptr<ServerUpdates> m_serverUpdates;
    QString m_title;
    QPointer<QProgressDialog> m_progressDialog;
    QString m_updaterFolder;
    Prompter *m_prompter = nullptr;
    std::unique_ptr<Prompter> m_ownPrompter;
};
