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

QString CredentialStore::keyForAddress(const QString &addr)
{
    return trimmedAddress(Vorel::addressWithoutCredentials(addr.trimmed()));
}

QString CredentialStore::formerKeyForAddress(const QString &addr)
{
    return trimmedAddress(addr);
}

void CredentialStore::failed(const QString &operation, const QString &key, const Reply &reply)
{
    m_lastError = reply.errorText;
    logWarning(kLogTag, this, QStringLiteral("%1 [%2] error:%3").arg(operation, key, reply.logText));
}

// Every line names the entry by its key, never by the former key: that one holds the user name and password.
void CredentialStore::readPassword(const QString &addr)
{
    const QString key = keyForAddress(addr);
    if (key.isEmpty()) {
        m_lastError = kBadAddr;
        QMetaObject::invokeMethod(
            this, [this, addr] { emit sgnPasswordRead(addr, false, {}); }, Qt::QueuedConnection);
        return;
    }
    const QString formerKey = formerKeyForAddress(addr);
    readEntry(key, [this, addr, key, formerKey](const Reply &reply) {
        if (!reply.ok) {
            failed(QStringLiteral("readPassword"), key, reply);
            emit sgnPasswordRead(addr, false, {});
            return;
        }
        if (reply.found || formerKey == key) {
            m_lastError.clear();
            logDebug(kLogTag, this, QStringLiteral("readPassword [%1] found:%2").arg(key, reply.found ? "1" : "0"));
            emit sgnPasswordRead(addr, reply.found, reply.password);
            return;
        }
        readEntry(formerKey, [this, addr, key, formerKey](const Reply &former) {
            if (!former.ok) {
                failed(QStringLiteral("readPassword"), key, former);
                emit sgnPasswordRead(addr, false, {});
                return;
            }
            m_lastError.clear();
            logDebug(kLogTag, this,
                QStringLiteral("readPassword [%1] found:%2 former key").arg(key, former.found ? "1" : "0"));
            if (former.found)
                moveEntry(formerKey, key, former.password);
            emit sgnPasswordRead(addr, former.found, former.password);
        });
    });
}

// The move is the store's own business: its failure is logged, and the password stays where it was.
void CredentialStore::moveEntry(const QString &formerKey, const QString &key, const QString &password)
{
    writeEntry(key, password, [this, formerKey, key](const Reply &written) {
        if (!written.ok) {
            logWarning(kLogTag, this, QStringLiteral("moveEntry [%1] error:%2").arg(key, written.logText));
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
    const QString formerKey = formerKeyForAddress(addr);
    writeEntry(key, password, [this, addr, key, formerKey](const Reply &reply) {
        if (!reply.ok) {
            failed(QStringLiteral("writePassword"), key, reply);
            emit sgnPasswordWritten(addr, false);
            return;
        }
        m_lastError.clear();
        logDebug(kLogTag, this, QStringLiteral("writePassword [%1] ok:1").arg(key));
        // An entry of an earlier version goes: it would name the user name and password in the store.
        if (formerKey != key)
            deleteEntry(formerKey, [this, key](const Reply &deleted) {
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
    const QString formerKey = formerKeyForAddress(addr);
    deleteEntry(key, [this, addr, key, formerKey](const Reply &reply) {
        if (!reply.ok) {
            failed(QStringLiteral("deletePassword"), key, reply);
            emit sgnPasswordDeleted(addr, false);
            return;
        }
        if (formerKey == key) {
            m_lastError.clear();
            logDebug(kLogTag, this, QStringLiteral("deletePassword [%1] ok:1").arg(key));
            emit sgnPasswordDeleted(addr, true);
            return;
        }
        // Remembering off drops the password an earlier version kept as well.
        deleteEntry(formerKey, [this, addr, key](const Reply &former) {
            if (!former.ok) {
                failed(QStringLiteral("deletePassword"), key, former);
                emit sgnPasswordDeleted(addr, false);
                return;
            }
            m_lastError.clear();
            logDebug(kLogTag, this, QStringLiteral("deletePassword [%1] ok:1").arg(key));
            emit sgnPasswordDeleted(addr, true);
        });
    });
}
