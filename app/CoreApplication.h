#pragma once

#include "SettingsManager.h"

#include <QObject>
#include <QString>

class CredentialStore;
class Dao;
class MainHelper;
class ModelServers;
class PrintHelper;
class QmlBase;
class Scaner;
class ScreenModels;
class Storage;

/**
 * The spine of the program: start-up, the login, the signed-in state and shutdown. Creates the
 * server objects and the models, exposes them to QML and wires their questions; owns them all for
 * the life of the process. QML reaches it as "coreApplication".
 */
class CoreApplication : public QObject
{
    Q_OBJECT

public:
    CoreApplication();
    ~CoreApplication() override;

    /** Translations, log files, start banner, configuration and log filters; never fails. */
    bool init(QmlBase *qmlBase, MainHelper *mainHelper);
    void registerContextProperties();
    void connectSignals();
    /** Opens the scanner; false with the reason in errorText(). */
    bool startScanner();
    /** Handshake and "auth" with the choice of the login form; false with the reason in errorText(). */
    bool login();
    /**
     * Signed-in state: server kind, current user, goods import folder and keep-alive. False, with the reason in
     * errorText(), when the user's record could not be read: the program then goes on without any of the user's
     * rights, the watched goods import among them.
     */
    bool afterLogin();
    /**
     * Stops the keep-alive and the goods import folder, gives an answer still awaited up to one second,
     * closes the scanner and the log files.
     */
    void finish();

    QString errorText() const { return m_errorText; }
    ModelServers *modelServers() const { return m_modelServers; }
    Storage *storage() const { return m_storage; }
    Dao *dao() const { return m_dao; }
    SettingsManager *settings() { return &m_settings; }
    /** Replaces the platform credential store before registerContextProperties (tests). */
    void setCredentialStore(CredentialStore *store) { m_credentialStore = store; }

    Q_INVOKABLE QString getUserName();
    Q_INVOKABLE QString getDomainName();
    Q_INVOKABLE QString getUserRoles();
    Q_INVOKABLE QString getServerName();
    Q_INVOKABLE QString getServerKind();
    Q_INVOKABLE bool isRetailServer();
    Q_INVOKABLE bool isAdmin();
    /** The firm's name on the server; empty with the reason in getError() when it cannot be read. */
    Q_INVOKABLE QString getFirmName();
    /** Saves the firm's name; false with the reason in getError() (a blank name is refused). */
    Q_INVOKABLE bool setFirmName(QString value);
    /** The reason of the last failed firm-name call; empty after a success. */
    Q_INVOKABLE QString getError();
    /** Puts the text on the clipboard 50 ms later; an empty text is ignored. */
    Q_INVOKABLE void saveToClipboard(QString value);
    /**
     * The operator chose to quit: sgnExitAllowed follows at once, or, while the goods import folder
     * imports, once it has stopped (its tick returned), which it does at once: the answer it waits for is
     * not waited for. Ticks end in the main loop, so a window closed then closes as usual.
     */
    Q_INVOKABLE void requestExit();

    ScreenModels *screenModels() const { return m_screenModels; }

signals:
    void sgnExitAllowed();

private:
    void loadTranslation();

    SettingsManager m_settings;
    Storage *m_storage = nullptr;
    Dao *m_dao = nullptr;
    Scaner *m_scanner = nullptr;
    PrintHelper *m_printHelper = nullptr;
    QmlBase *m_qmlBase = nullptr;
    MainHelper *m_mainHelper = nullptr;
    ModelServers *m_modelServers = nullptr;
    CredentialStore *m_credentialStore = nullptr;
    ScreenModels *m_screenModels = nullptr;
    QString m_errorText;
    QString m_lastError;
    bool m_finishing = false;
};
