#include "MemoryCredentialStore.h"

#include "voreldebug.h"

#include <QMetaObject>

namespace {
const QString kLogTag = QStringLiteral("CredStore");
const QString kBadAddr = QStringLiteral("Не указан адрес сервера");
} // namespace

MemoryCredentialStore::MemoryCredentialStore(QObject *parent)
    : CredentialStore(parent)
{
}

MemoryCredentialStore::~MemoryCredentialStore() = default;

bool MemoryCredentialStore::acceptCall(const QString &key)
{
    if (key.isEmpty()) {
        setError(kBadAddr);
        return false;
    }
    if (m_failing) {
        setError(m_failText);
        return false;
    }
    setError({});
    return true;
}

// Answers are queued, never emitted from inside the call, so callers meet the same order of
// events as with the platform store.
void MemoryCredentialStore::readPassword(const QString &addr)
{
    const QString key = keyForAddress(addr);
    const bool usable = acceptCall(key);
    const bool found = usable && m_passwords.contains(key);
    const QString password = found ? m_passwords.value(key) : QString();
    logDebug(kLogTag, this, QStringLiteral("readPassword [%1] found:%2").arg(key, found ? "1" : "0"));
    QMetaObject::invokeMethod(
        this, [this, addr, found, password] { emit sgnPasswordRead(addr, found, password); }, Qt::QueuedConnection);
}

void MemoryCredentialStore::writePassword(const QString &addr, const QString &password)
{
    const QString key = keyForAddress(addr);
    const bool ok = acceptCall(key);
    if (ok)
        m_passwords.insert(key, password);
    logDebug(kLogTag, this, QStringLiteral("writePassword [%1] ok:%2").arg(key, ok ? "1" : "0"));
    QMetaObject::invokeMethod(
        this, [this, addr, ok] { emit sgnPasswordWritten(addr, ok); }, Qt::QueuedConnection);
}

void MemoryCredentialStore::deletePassword(const QString &addr)
{
    const QString key = keyForAddress(addr);
    const bool ok = acceptCall(key);
    if (ok)
        m_passwords.remove(key);
    logDebug(kLogTag, this, QStringLiteral("deletePassword [%1] ok:%2").arg(key, ok ? "1" : "0"));
    QMetaObject::invokeMethod(
        this, [this, addr, ok] { emit sgnPasswordDeleted(addr, ok); }, Qt::QueuedConnection);
}

bool MemoryCredentialStore::contains(const QString &addr) const
{
    return m_passwords.contains(keyForAddress(addr));
}

QString MemoryCredentialStore::storedPassword(const QString &addr) const
{
    return m_passwords.value(keyForAddress(addr));
}
