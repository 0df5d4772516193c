#pragma once

#include "CredentialStore.h"

/** Passwords in the platform's credential store (Windows Credential Manager, Secret Service, Keychain). */
class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    /** service names the entries in the platform store; the key of each entry is the server address. */
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("VorelRetail"), QObject *parent = nullptr);
    ~KeychainCredentialStore() override;

    void readPassword(const QString &addr) override;
    void writePassword(const QString &addr, const QString &password) override;
    void deletePassword(const QString &addr) override;

private:
    QString m_service;
};
