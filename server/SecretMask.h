#pragma once

#include <QString>
#include <QStringList>

/**
 * A log or dump text with the values of "Password" and "Secret" keys replaced by "***", and each
 * of the given secrets (the connection token) wherever it occurs. Works on cut JSON texts too.
 */
QString maskSecrets(const QString &text, const QStringList &secrets = {});
