#include "CredentialStore.h"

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
    // "http://host:1/" and " http://host:1" name the same server; the key must not depend on it.
    QString key = addr.trimmed();
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}
