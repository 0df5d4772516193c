#include "KeychainCredentialStore.h"

#include "voreldebug.h"

#include <QMetaObject>

#include <qt6keychain/keychain.h>

namespace {
const QString kLogTag = QStringLiteral("CredStore");
const QString kBadAddr = QStringLiteral("Не указан адрес сервера");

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
void KeychainCredentialStore::readPassword(const QString &addr)
{
    const QString key = keyForAddress(addr);
    if (key.isEmpty()) {
        setError(kBadAddr);
        QMetaObject::invokeMethod(
            this, [this, addr] { emit sgnPasswordRead(addr, false, {}); }, Qt::QueuedConnection);
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [this, addr, key](QKeychain::Job *j) {
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(j);
        const bool found = read->error() == QKeychain::NoError;
        if (found || read->error() == QKeychain::EntryNotFound) {
            setError({});
        } else {
            setError(failureText(read->error()));
            logWarning(kLogTag, this, QStringLiteral("readPassword [%1] error:%2").arg(key, logText(read)));
        }
        emit sgnPasswordRead(addr, found, found ? read->textData() : QString());
    });
    job->start();
}

void KeychainCredentialStore::writePassword(const QString &addr, const QString &password)
{
    const QString key = keyForAddress(addr);
    if (key.isEmpty()) {
        setError(kBadAddr);
        QMetaObject::invokeMethod(
            this, [this, addr] { emit sgnPasswordWritten(addr, false); }, Qt::QueuedConnection);
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [this, addr, key](QKeychain::Job *j) {
        const bool ok = j->error() == QKeychain::NoError;
        setError(ok ? QString() : failureText(j->error()));
        if (!ok)
            logWarning(kLogTag, this, QStringLiteral("writePassword [%1] error:%2").arg(key, logText(j)));
        emit sgnPasswordWritten(addr, ok);
    });
    job->start();
}

void KeychainCredentialStore::deletePassword(const QString &addr)
{
    const QString key = keyForAddress(addr);
    if (key.isEmpty()) {
        setError(kBadAddr);
        QMetaObject::invokeMethod(
            this, [this, addr] { emit sgnPasswordDeleted(addr, false); }, Qt::QueuedConnection);
        return;
    }
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [this, addr, key](QKeychain::Job *j) {
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        setError(ok ? QString() : failureText(j->error()));
        if (!ok)
            logWarning(kLogTag, this, QStringLiteral("deletePassword [%1] error:%2").arg(key, logText(j)));
        emit sgnPasswordDeleted(addr, ok);
    });
    job->start();
}
