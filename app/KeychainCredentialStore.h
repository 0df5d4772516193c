#pragma once

#include "CredentialStore.h"

namespace QKeychain {
class Job;
}

/** Passwords in the platform's credential store (Windows Credential Manager, Secret Service, Keychain). */
class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT

public:
    /** service names the entries in the platform store; the key of each entry is the server address. */
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("VorelRetail"), QObject *parent = nullptr);
    ~KeychainCredentialStore() override;

protected:
    void readEntry(const QString &key, const ReplyHandler &done) override;
    void writeEntry(const QString &key, const QString &password, const ReplyHandler &done) override;
    void deleteEntry(const QString &key, const ReplyHandler &done) override;

private:
    /** Starts the job on the key and answers done with what it ends with. */
    void run(QKeychain::Job *job, const QString &key, const ReplyHandler &done);

    QString m_service;
};
