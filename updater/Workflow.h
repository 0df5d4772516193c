#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class LocalData;
class Prompter;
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
    bool readConfig();
    bool checkLocal();
    bool checkServer();
    /** True when an update is needed. */
    bool compareVersions();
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

    bool isServiceMode() const { return m_service; }
    bool isResume() const { return m_resume; }
    QString title() const { return m_title; }
    UpdaterConfig *config() const { return m_config.get(); }
    LocalData *localData() const { return m_localData.get(); }
    ServerUpdates *serverUpdates() const { return m_serverUpdates.get(); }
    QProgressDialog *progressDialog() const;

private:
    void showBox(bool critical, const QString &text);

    bool m_service = false;
    bool m_resume = false;
    std::unique_ptr<UpdaterConfig> m_config;
    std::unique_ptr<LocalData> m_localData;
    std::unique_ptr<ServerUpdates> m_serverUpdates;
    QString m_title;
    QPointer<QProgressDialog> m_progressDialog;
    QString m_updaterFolder;
    Prompter *m_prompter = nullptr;
    std::unique_ptr<Prompter> m_ownPrompter;
};
