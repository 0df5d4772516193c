/*
 * Maps find operator codes to the texts the server reads, recognises the server kind from its
 * version text, rewords the storage's busy refusals for the operator and escapes a filter text for
 * a regular-expression condition. Only the operator table keeps state: a static list built once on
 * first use.
 */
#include "StorageTypes.h"

namespace {

const QStringList &operatorTexts()
{
    // "i$regex" carries its case-insensitivity flag in front; the server expects it so.
    static const QStringList texts = {
        QStringLiteral("$eq"),
        QStringLiteral("$ne"),
        QStringLiteral("$gt"),
        QStringLiteral("$gte"),
        QStringLiteral("$lt"),
        QStringLiteral("$lte"),
        QStringLiteral("$in"),
        QStringLiteral("$nin"),
        QStringLiteral("$regex"),
        QStringLiteral("i$regex"),
        QStringLiteral("$between"),
        QStringLiteral("$match"),
    };
    return texts;
}

} // namespace

QString findOperatorText(qint32 code)
{
    const QStringList &texts = operatorTexts();
    // A code outside the table, such as -1 or 12, gives the empty text instead of failing.
    return code >= 0 && code < texts.size() ? texts.at(code) : QString();
}

ServerKind serverKindFromVersion(const QString &serverVersion)
{
    // "CashServer" is checked first, so a version text naming both kinds gives ServerKindCash.
    if (serverVersion.contains(QLatin1String("CashServer")))
        return ServerKindCash;
    if (serverVersion.contains(QLatin1String("Retail")))
        return ServerKindRetail;
    return ServerKindUnknown;
}

QString serverKindText(ServerKind kind)
{
    switch (kind) {
    case ServerKindCash:
        return QStringLiteral("CashServer");
    case ServerKindRetail:
        return QStringLiteral("RetailServer");
    default:
        return QStringLiteral("???");
    }
}

QString operatorText(const QString &text)
{
    static const QString waiting = QStringLiteral(
        "Программа ещё ждёт ответа сервера на предыдущий запрос. Повторите действие, когда он завершится.");
    QString result = text;
    // Both refusals turn into the same waiting text.
    result.replace(QLatin1String("Internal find error: Busy"), waiting);
    result.replace(QLatin1String("Internal save error: Busy"), waiting);
    return result;
}

QString escapeRegexLiteral(const QString &text)
{
    // Only the pattern's own special characters are escaped: QRegularExpression::escape would also
    // escape every Cyrillic letter, which the server's engine may not read as the letter itself.
    static const QString specials = QStringLiteral("\\^$.|?*+()[]{}");
    QString escaped;
    // Twice the size is the most the result can grow, when every character is special.
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (specials.contains(c))
            escaped.append(QLatin1Char('\\'));
        // For example "a.b" becomes "a\.b".
        escaped.append(c);
    }
    return escaped;
}
