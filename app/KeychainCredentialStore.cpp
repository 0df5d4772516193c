#include "KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>

namespace {
// The operator's reason for a failed job. The library's own text is English, and without a password
// service ("no session bus") it is only "Unknown error": the log keeps it, the operator reads Russian.
QString failureText(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("Доступ к хранилищу паролей отклонен");
    case QKeychain::AccessDenied:
        return QStringLiteral("Нет доступа к хранилищу паролей");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("На компьютере нет службы хранения паролей");
    case QKeychain::NotImplemented:
        return QStringLiteral("Хранилище паролей этого компьютера не поддерживает такую операцию");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("Пароль не удалось удалить из хранилища паролей");
    default:
        return QStringLiteral("Хранилище паролей недоступно");
    }
}

QString logText(const QKeychain::Job *job)
{
    return QStringLiteral("%1 (%2)").arg(job->errorString(), QString::number(int(job->error())));
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service, QObject *parent)
    : CredentialStore(parent)
    , m_service(service)
{
}

KeychainCredentialStore::~KeychainCredentialStore() = default;

// The jobs are children of the store and delete themselves when finished, so an answer can never
// reach a store that is gone. No insecure fallback: without a platform store nothing is remembered.
void KeychainCredentialStore::run(QKeychain::Job *job, const QString &key, const ReplyHandler &done)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job *j) {
        Reply reply;
        // A missing entry is no failure: nothing to read, nothing to delete.
        reply.ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        if (!reply.ok) {
            reply.errorText = failureText(j->error());
            reply.logText = logText(j);
        }
        auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j);
        reply.found = read && j->error() == QKeychain::NoError;
        if (reply.found)
            reply.password = read->textData();
        done(reply);
    });
    job->start();
}

void KeychainCredentialStore::readEntry(const QString &key, const ReplyHandler &done)
{
    run(new QKeychain::ReadPasswordJob(m_service, this), key, done);
}

void KeychainCredentialStore::writeEntry(const QString &key, const QString &password, const ReplyHandler &done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setTextData(password);
    run(job, key, done);
}

void KeychainCredentialStore::deleteEntry(const QString &key, const ReplyHandler &done)
{
    run(new QKeychain::DeletePasswordJob(m_service, this), key, done);
}
