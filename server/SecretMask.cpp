#include "SecretMask.h"

#include <QRegularExpression>

QString maskSecrets(const QString &text, const QStringList &secrets)
{
    // A text value may be cut off by a length limit, so its closing quote is optional.
    static const QRegularExpression secretValue(
        QStringLiteral(R"re("(Password|Secret)"(\s*:\s*)(?:"(?:[^"\\]|\\.)*"?|[^\s,}\]]+))re"));
    QString masked = text;
    masked.replace(secretValue, QStringLiteral(R"re("\1"\2"***")re"));
    for (const QString &secret : secrets) {
        if (!secret.isEmpty())
            masked.replace(secret, QStringLiteral("***"));
    }
    return masked;
}
