#pragma once

#include "CredentialStore.h"

#include <QHash>

/** A credential store held in memory for the life of the object: the tests' stand-in for the platform store. */
class MemoryCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    explicit MemoryCredentialStore(QObject *parent = nullptr);
    ~MemoryCredentialStore() override;

    void readPassword(const QString &addr) override;
    void writePassword(const QString &addr, const QString &password) override;
    void deletePassword(const QString &addr) override;

    /** Direct look-ups for tests; they bypass the signals. */
    bool contains(const QString &addr) const;
    QString storedPassword(const QString &addr) const;
    int count() const { return int(m_passwords.size()); }
    /** Makes every later operation fail, as a locked or missing platform store does, with the reason given. */
    void setFailing(bool failing, const QString &reason = QStringLiteral("Хранилище паролей недоступно"))
    {
        m_failing = failing;
        m_failText = reason;
    }

private:
    /** The checks every call makes first: an address and a working store; sets the error text. */
    bool acceptCall(const QString &key);
    QHash<QString, QString> m_passwords;
    bool m_failing = false;
    QString m_failText;
};
