#pragma once

#include <QString>
#include <QStringList>

/**
 * A log or dump text with the values of secret keys ("Password" and "Secret" in any case, see
 * Vorel::secretKeys) replaced by "***", and each of the given secrets and of the remembered ones
 * (every connection token of this process) wherever it occurs. Works on cut JSON texts and on values of any length.
 */
QString maskSecrets(const QString &text, const QStringList &secrets = {});

/** Makes every later maskSecrets call mask secret too, for the rest of the process. */
void rememberSecret(const QString &secret);
