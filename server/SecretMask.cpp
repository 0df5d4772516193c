#include "SecretMask.h"

#include "DataObject.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>

#include <algorithm>

namespace {

QMutex &rememberedLock()
{
    static QMutex lock;
    return lock;
}

QStringList &remembered()
{
    static QStringList secrets;
    return secrets;
}

bool endsValue(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']');
}

// The index after the text value whose opening quote is at `at`; the end of the text when it is cut off.
qsizetype stringEnd(const QString &text, qsizetype at)
{
    const qsizetype size = text.size();
    qsizetype i = at + 1;
    while (i < size && text.at(i) != QLatin1Char('"'))
        i += text.at(i) == QLatin1Char('\\') ? 2 : 1;
    return qMin(size, i + 1);
}

// The index after the array or object that opens at `at`, brackets inside its texts aside; the end
// of the text when it is cut off. A secret may be a list or a record of secrets, and it is hidden
// whole: masking its first bracket alone would leave the rest in the log and break the dump's JSON.
qsizetype bracketedEnd(const QString &text, qsizetype at)
{
    const qsizetype size = text.size();
    qsizetype depth = 0;
    qsizetype i = at;
    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            i = stringEnd(text, i);
            continue;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0)
            return i + 1;
        ++i;
    }
    return size;
}

// The index after the value that starts at `at`, or -1 when there is no value there. A value may be
// cut off by a length limit, so its closing quote or bracket is optional. A plain scan, not a regular
// expression: the values (long digests, whole documents) may be of any length.
qsizetype valueEnd(const QString &text, qsizetype at)
{
    const qsizetype size = text.size();
    if (at >= size)
        return -1;
    const QChar first = text.at(at);
    if (first == QLatin1Char('"'))
        return stringEnd(text, at);
    if (first == QLatin1Char('[') || first == QLatin1Char('{'))
        return bracketedEnd(text, at);
    qsizetype i = at;
    while (i < size && !endsValue(text.at(i)))
        ++i;
    return i == at ? -1 : i;
}

QStringList quotedSecretKeys()
{
    QStringList quoted;
    for (const QString &key : Vorel::secretKeys())
        quoted.append(QLatin1Char('"') + key + QLatin1Char('"'));
    return quoted;
}

QString maskSecretValues(const QString &text)
{
    static const QStringList keys = quotedSecretKeys();
    const qsizetype kKeyCount = keys.size();
    const qsizetype size = text.size();
    // The next place of each key, in any case, searched again only once the scan has passed it: a
    // text with thousands of one key and none of the other is still read about once.
    QVarLengthArray<qsizetype, 4> next(kKeyCount);
    for (qsizetype k = 0; k < kKeyCount; ++k)
        next[k] = text.indexOf(keys[k], 0, Qt::CaseInsensitive);
    QString masked;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        qsizetype which = -1;
        for (qsizetype k = 0; k < kKeyCount; ++k) {
            if (next[k] >= 0 && next[k] < from)
                next[k] = text.indexOf(keys[k], from, Qt::CaseInsensitive);
            if (next[k] >= 0 && (which < 0 || next[k] < next[which]))
                which = k;
        }
        if (which < 0)
            break;
        const qsizetype key = next[which];
        qsizetype i = key + keys[which].size();
        while (i < size && text.at(i).isSpace())
            ++i;
        if (i >= size || text.at(i) != QLatin1Char(':')) {
            from = key + 1;
            continue;
        }
        ++i;
        while (i < size && text.at(i).isSpace())
            ++i;
        const qsizetype end = valueEnd(text, i);
        if (end < 0) {
            from = key + 1;
            continue;
        }
        if (masked.isEmpty())
            masked.reserve(size);
        masked.append(QStringView(text).mid(copied, i - copied));
        masked.append(QLatin1String("\"***\""));
        copied = from = end;
    }
    if (copied == 0)
        return text;
    masked.append(QStringView(text).mid(copied));
    return masked;
}

} // namespace

void rememberSecret(const QString &secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker locker(&rememberedLock());
    if (!remembered().contains(secret))
        remembered().append(secret);
}

QString maskSecrets(const QString &text, const QStringList &secrets)
{
    QString masked = maskSecretValues(text);
    QStringList all = secrets;
    {
        QMutexLocker locker(&rememberedLock());
        all += remembered();
    }
    // Longer secrets first, so that one that contains another is masked whole.
    std::sort(all.begin(), all.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &secret : std::as_const(all)) {
        if (!secret.isEmpty())
            masked.replace(secret, QStringLiteral("***"));
    }
    return masked;
}
