#pragma once

#include "CredentialStore.h"

#include <QHash>
#include <QStringList>

/** A credential store held in memory for the life of the object: the tests' stand-in for the platform store. */
class MemoryCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    explicit MemoryCredentialStore(QObject *parent = nullptr);
    ~MemoryCredentialStore() override;

    /** Direct look-ups for tests; they bypass the signals. */
    bool contains(const QString &addr) const;
    QString storedPassword(const QString &addr) const;
    int count() const { return int(m_passwords.size()); }
    /** The keys of the entries, as the platform store would name them. */
    QStringList keys() const { return m_passwords.keys(); }
    /** Keeps a password under that key as it stands, as an earlier version may have left it. */
    void keepUnderKey(const QString &key, const QString &password) { m_passwords.insert(key, password); }
    /** Makes every later operation fail, as a locked or missing platform store does, with the reason given. */
    void setFailing(bool failing, const QString &reason = QStringLiteral("Хранилище паролей недоступно"))
    {
        m_failing = failing;
        m_failText = reason;
    }

protected:
    void readEntry(const QString &key, const ReplyHandler &done) override;
    void writeEntry(const QString &key, const QString &password, const ReplyHandler &done) override;
    void deleteEntry(const QString &key, const ReplyHandler &done) override;

private:
    /** The reply of a store that works, or the failure of one set failing. */
    Reply replyOfStore() const;
    /** Answers later, never from inside the call, as the platform store does. */
    void answer(const ReplyHandler &done, const Reply &reply);

    QHash<QString, QString> m_passwords;
    bool m_failing = false;
    QString m_failText;
};
