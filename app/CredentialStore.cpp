#include "CredentialStore.h"

#include "AddressTexts.h"
#include "voreldebug.h"

#include <QMetaObject>

namespace {
const QString kLogTag = QStringLiteral("CredStore");
const QString kBadAddr = QStringLiteral("Не указан адрес сервера");

// "http://host:1/" and " http://host:1" name the same server; the key must not depend on it.
QString trimmedAddress(const QString &addr)
{
    QString key = addr.trimmed();
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}
} // namespace

CredentialStore::CredentialStore(QObject *parent)
    : QObject(parent)
{
}

CredentialStore::~CredentialStore() = default;

QString CredentialStore::getError() const
{
    return m_lastError;
}

// One '/' ends every key: the keys of earlier versions end without one, so that no entry they left is taken
// for an entry of this one (without a user name, "http://host:1" was the key of every entry of that server).
// A user name written without a password is often a token ("https://<token>@host/"): it stays out too.
QString CredentialStore::keyForAddress(const QString &addr)
{
    const QString trimmed = addr.trimmed();
    const bool withPassword = Vorel::addressCredentials(trimmed).contains(QLatin1Char(':'));
    const QString key = trimmedAddress(
        withPassword ? Vorel::addressWithoutPassword(trimmed) : Vorel::addressWithoutCredentials(trimmed));
    return key.isEmpty() ? QString() : key + QLatin1Char('/');
}

QStringList CredentialStore::formerKeysForAddress(const QString &addr)
{
    QStringList keys {trimmedAddress(Vorel::addressWithoutCredentials(addr.trimmed()))};
    const QString asWritten = trimmedAddress(addr);
    if (!keys.contains(asWritten))
        keys.append(asWritten);
    return keys;
}

void CredentialStore::failed(const QString &operation, const QString &key, const Reply &reply)
{
    m_lastError = reply.errorText;
    logWarning(kLogTag, this, QStringLiteral("%1 [%2] error:%3").arg(operation, key, reply.logText));
}

// Every line names the entry by its key, never by a former key: the oldest holds the user name and password.
void CredentialStore::readPassword(const QString &addr)
{
    const QString key = keyForAddress(addr);
    if (key.isEmpty()) {
        m_lastError = kBadAddr;
        QMetaObject::invokeMethod(
            this, [this, addr] { emit sgnPasswordRead(addr, false, {}); }, Qt::QueuedConnection);
        return;
    }
    readEntry(key, [this, addr, key](const Reply &reply) {
        if (!reply.ok) {
            failed(QStringLiteral("readPassword"), key, reply);
            emit sgnPasswordRead(addr, false, {});
            return;
        }
        if (reply.found) {
            m_lastError.clear();
            logDebug(kLogTag, this, QStringLiteral("readPassword [%1] found:1").arg(key));
            emit sgnPasswordRead(addr, true, reply.password);
            return;
        }
        readFormer(addr, key, formerKeysForAddress(addr), 0);
    });
}

void CredentialStore::readFormer(const QString &addr, const QString &key, const QStringList &formerKeys, int idx)
{
    if (idx >= formerKeys.size()) {
        m_lastError.clear();
        logDebug(kLogTag, this, QStringLiteral("readPassword [%1] found:0").arg(key));
        emit sgnPasswordRead(addr, false, {});
        return;
    }
    const QString formerKey = formerKeys.at(idx);
    readEntry(formerKey, [this, addr, key, formerKeys, idx](const Reply &former) {
        if (!former.ok) {
            failed(QStringLiteral("readPassword"), key, former);
            emit sgnPasswordRead(addr, false, {});
            return;
        }
        if (!former.found) {
            readFormer(addr, key, formerKeys, idx + 1);
            return;
        }
        m_lastError.clear();
        logDebug(kLogTag, this, QStringLiteral("readPassword [%1] found:1 former key").arg(key));
        // The key without user name and password was shared by every entry of the server, which may each
        // still take it: it stays until one of them stops remembering. The one with them goes once copied.
        moveEntry(formerKeys.at(idx), key, former.password, idx > 0);
        emit sgnPasswordRead(addr, true, former.password);
    });
}

// The move is the store's own business: its failure is logged, and the password stays where it was.
void CredentialStore::moveEntry(const QString &formerKey, const QString &key, const QString &password, bool drop)
{
    writeEntry(key, password, [this, formerKey, key, drop](const Reply &written) {
        if (!written.ok) {
            logWarning(kLogTag, this, QStringLiteral("moveEntry [%1] error:%2").arg(key, written.logText));
            return;
        }
        if (!drop) {
            logDebug(kLogTag, this, QStringLiteral("moveEntry [%1] ok:1").arg(key));
            return;
        }
        deleteEntry(formerKey, [this, key](const Reply &deleted) {
            if (deleted.ok)
                logDebug(kLogTag, this, QStringLiteral("moveEntry [%1] ok:1").arg(key));
            else
                logWarning(kLogTag, this, QStringLiteral("moveEntry [%1] error:%2").arg(key, deleted.logText));
        });
    });
}

void CredentialStore::writePassword(const QString &addr, const QString &password)
{
    const QString key = keyForAddress(addr);
    if (key.isEmpty()) {
        m_lastError = kBadAddr;
        QMetaObject::invokeMethod(
            this, [this, addr] { emit sgnPasswordWritten(addr, false); }, Qt::QueuedConnection);
        return;
    }
    const QStringList formerKeys = formerKeysForAddress(addr);
    writeEntry(key, password, [this, addr, key, formerKeys](const Reply &reply) {
        if (!reply.ok) {
            failed(QStringLiteral("writePassword"), key, reply);
            emit sgnPasswordWritten(addr, false);
            return;
        }
        m_lastError.clear();
        logDebug(kLogTag, this, QStringLiteral("writePassword [%1] ok:1").arg(key));
        // An entry of the oldest versions goes: it names the user name and password in the store.
        if (formerKeys.size() > 1)
            deleteEntry(formerKeys.last(), [this, key](const Reply &deleted) {
                if (!deleted.ok)
                    logWarning(kLogTag, this,
                        QStringLiteral("writePassword [%1] former key error:%2").arg(key, deleted.logText));
            });
        emit sgnPasswordWritten(addr, true);
    });
}

void CredentialStore::deletePassword(const QString &addr)
{
    const QString key = keyForAddress(addr);
    if (key.isEmpty()) {
        m_lastError = kBadAddr;
        QMetaObject::invokeMethod(
            this, [this, addr] { emit sgnPasswordDeleted(addr, false); }, Qt::QueuedConnection);
        return;
    }
    // Remembering off drops what earlier versions kept for the address as well, or a read would find it again.
    deleteEntries(addr, key, QStringList {key} + formerKeysForAddress(addr));
}

void CredentialStore::deleteEntries(const QString &addr, const QString &key, const QStringList &keys)
{
    if (keys.isEmpty()) {
        m_lastError.clear();
        logDebug(kLogTag, this, QStringLiteral("deletePassword [%1] ok:1").arg(key));
        emit sgnPasswordDeleted(addr, true);
        return;
    }
    deleteEntry(keys.first(), [this, addr, key, keys](const Reply &reply) {
        if (!reply.ok) {
            failed(QStringLiteral("deletePassword"), key, reply);
            emit sgnPasswordDeleted(addr, false);
            return;
        }
        deleteEntries(addr, key, keys.mid(1));
    });
}
