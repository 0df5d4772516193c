#include "PasswordDigest.h"

#include <QCryptographicHash>

// Every client of an installation and its server must agree on this key, because the digests kept
// on the server were written with it. It can be overridden in the configuration ("Storage").
const QString kDefaultDigestKey = QStringLiteral("Vr9k#Lp2Qz");

namespace {

QString &currentDigestKey()
{
    static QString key = kDefaultDigestKey;
    return key;
}

} // namespace

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString keyedDigest(const QString &key, const QString &message)
{
    return md5Hex(message + key) + md5Hex(md5Hex(message) + md5Hex(key)) + md5Hex(key + message);
}

QString passwordDigest(const QString &password)
{
    return keyedDigest(currentDigestKey(), password);
}

void setPasswordDigestKey(const QString &key)
{
    currentDigestKey() = key.isEmpty() ? kDefaultDigestKey : key;
}

QString passwordDigestKey()
{
    return currentDigestKey();
}
