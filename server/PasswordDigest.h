#pragma once

#include <QString>

/** The key that digests were written with when the configuration names none. */
extern const QString kDefaultDigestKey;

/** MD5 of the UTF-8 bytes of text as 32 lower-case hexadecimal characters. */
QString md5Hex(const QString &text);
/** Three MD5 digests of key and message joined: 96 lower-case hexadecimal characters. */
QString keyedDigest(const QString &key, const QString &message);
/** The stored form of a password: keyedDigest under the installation's digest key. */
QString passwordDigest(const QString &password);

/** Sets the process-wide digest key; an empty text restores the built-in one. */
void setPasswordDigestKey(const QString &key);
QString passwordDigestKey();
