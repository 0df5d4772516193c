#pragma once

#include "User.h"

#include <QAbstractListModel>
#include <QList>
#include <QSettings>
#include <QString>

#include <memory>

class CredentialStore;

/** The login form's servers (a list model, one role "text"), the choice made there and what it remembers. */
class ModelServers : public QAbstractListModel
{
    Q_OBJECT

public:
    /**
     * Reads the list from the local settings file, and what the login form remembers from the per-user
     * settings store; writes the two default servers when the list is empty.
     */
    ModelServers();
    /**
     * The same on other settings (tests): the server list in settings, the login keys in userSettings
     * (the per-user store when null). Neither is owned.
     */
    ModelServers(QSettings *settings, QSettings *userSettings);
    ~ModelServers() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The choice made at login, read by the application core.
    bool isSelected() const { return m_selected; }
    QString selectedServerName() const { return m_serverName; }
    QString selectedServerAddr() const { return m_serverAddr; }
    QString login() const { return m_login; }
    QString domain() const { return m_domain; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    /** Why the last choice was refused (empty login, malformed login, no server); empty otherwise. */
    QString refusalText() const { return m_refusalText; }
    void setCurrentUser(const Vorel::User &user) { m_currentUser = user; }

public slots:
    void refresh();
    /** A copy of the signed-in user; an empty user before login. */
    Vorel::User getCurrentUser();

public:
    Q_INVOKABLE void loadData();
    Q_INVOKABLE void saveData();
    Q_INVOKABLE void addNewServer(QString name, QString addr);
    Q_INVOKABLE void updateServerByIdx(int idx, QString name, QString addr);
    Q_INVOKABLE void deleteServerByIdx(int idx);
    /** Stores the chosen server and the login split at "@"; a malformed login or bad index stores nothing. */
    Q_INVOKABLE void rememberSelectedCredentials(int idx, QString login, QString password);
    Q_INVOKABLE void clearSelectedCredentials();
    /** The address of an entry; empty for an index outside the list. */
    Q_INVOKABLE QString getAddrByIdx(int idx);
    /**
     * The password an earlier version kept in the settings file for the entry: the shared
     * "settingPassword" as typed when the entry has no login of its own, else its "<idx>__password"
     * in Base64. Empty when there is none.
     */
    Q_INVOKABLE QString earlierPassword(int idx) const;
    /**
     * Keeps the password of a sign-in on the entry: remember on asks the store to write it (the store
     * answers through sgnPasswordWritten), remember off asks it to drop it. The copies earlier
     * versions left in the settings file are wiped either way. Returns the address written to; empty
     * when nothing is written (remember off, no entry or no store). The store is not owned.
     */
    Q_INVOKABLE QString keepPassword(CredentialStore *store, int idx, QString password, bool remember);
    /** Whether the login form offers to remember the password, as last chosen there; off at first. */
    Q_INVOKABLE bool rememberPasswordChosen() const;
    Q_INVOKABLE void setRememberPasswordChosen(bool remember);
    /** The entry of the last sign-in, 0 at first; it may lie outside the list (-1: none, or deleted since). */
    Q_INVOKABLE int lastChosenIdx() const;
    /** The login of the entry's last sign-in; without one, the shared login earlier versions kept. */
    Q_INVOKABLE QString storedLogin(int idx) const;
    /** Keeps a sign-in for the next one: the entry, the login used on it and the remember option. */
    Q_INVOKABLE void storeSignIn(int idx, QString login, bool rememberPassword);

private:
    struct Server
    {
        QString name;
        QString addr;
    };
    void initDefaultServersList();
    /** Per-user login keys after a deletion: those below removedIdx move up one place. */
    void moveLoginKeysUp(int removedIdx, int countBefore);
    /** Removes the per-user login keys of every position from idx on. */
    void forgetLoginKeysFrom(int idx);
    /** Empties the password copies of earlier versions: the entry's "<idx>__password" and the shared one. */
    void wipeEarlierPasswords(int idx);
    bool isValidIndex(int idx) const { return idx >= 0 && idx < m_servers.size(); }
    /** A key of the login form's group in the per-user settings. */
    QVariant loginSetting(const QString &key, const QVariant &fallback = {}) const;

    QList<Server> m_servers;
    QSettings *m_settings = nullptr;
    QSettings *m_userSettings = nullptr;
    /** The per-user settings store, when none was given. */
    std::unique_ptr<QSettings> m_ownUserSettings;
    QString m_serverName;
    QString m_serverAddr;
    QString m_login;
    QString m_domain;
    QString m_user;
    QString m_password;
    QString m_refusalText;
    bool m_selected = false;
    Vorel::User m_currentUser;
    static constexpr int kMaxEntries = 100;
};
