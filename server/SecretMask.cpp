#include "SecretMask.h"

#include "DataObject.h"

#include <QJsonArray>
#include <QJsonDocument>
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

// A JSON text may carry another JSON text inside one of its texts (a server's message quoting what it
// refused), and that one a third: at each level the quotes are written with more backslashes before them,
// none, then 1, 3, 7... (2^n - 1). The level of a quote is the number of backslashes before it.
bool isEscapeLevel(qsizetype backslashes)
{
    return ((backslashes + 1) & backslashes) == 0;
}

// The number of backslashes right before at.
qsizetype backslashesBefore(const QString &text, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && text.at(i - 1) == QLatin1Char('\\'))
        --i;
    return at - i;
}

// True when a quote with these backslashes before it opens or closes a text of the given level: further
// escaped quotes belong to a text inside it (an escaped backslash before one doubles the count).
bool isQuoteOfLevel(qsizetype backslashes, qsizetype level)
{
    return backslashes % (2 * (level + 1)) == level;
}

bool endsValue(QChar c, qsizetype level)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']')
        || (level > 0 && c == QLatin1Char('\\'));
}

// The index after the text whose opening quote is at `at`, of the given level; the end of the text when
// it is cut off.
qsizetype stringEnd(const QString &text, qsizetype at, qsizetype level)
{
    const qsizetype size = text.size();
    qsizetype backslashes = 0;
    for (qsizetype i = at + 1; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"') && isQuoteOfLevel(backslashes, level))
            return i + 1;
        backslashes = 0;
    }
    return size;
}

// The index after the array or object that opens at `at`, brackets inside its texts aside; the end
// of the text when it is cut off. A secret may be a list or a record of secrets, and it is hidden
// whole: masking its first bracket alone would leave the rest in the log and break the dump's JSON.
qsizetype bracketedEnd(const QString &text, qsizetype at, qsizetype level)
{
    const qsizetype size = text.size();
    qsizetype depth = 0;
    qsizetype backslashes = 0;
    for (qsizetype i = at; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"') && isQuoteOfLevel(backslashes, level)) {
            i = stringEnd(text, i, level) - 1;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0) {
            return i + 1;
        }
        backslashes = 0;
    }
    return size;
}

// The index after the value of the given level that starts at `at`, or -1 when there is no value there.
// A value may be cut off by a length limit, so its closing quote or bracket is optional. A plain scan,
// not a regular expression: the values (long digests, whole documents) may be of any length.
qsizetype valueEnd(const QString &text, qsizetype at, qsizetype level)
{
    const qsizetype size = text.size();
    const qsizetype quote = at + level;
    if (quote < size && text.at(quote) == QLatin1Char('"') && backslashesBefore(text, quote) == level)
        return stringEnd(text, quote, level);
    if (at >= size)
        return -1;
    const QChar first = text.at(at);
    if (first == QLatin1Char('[') || first == QLatin1Char('{'))
        return bracketedEnd(text, at, level);
    qsizetype i = at;
    while (i < size && !endsValue(text.at(i), level))
        ++i;
    return i == at ? -1 : i;
}

// The index after the blanks from `at` on; inside a text a line break of the JSON in it is written
// escaped ("\n"), so there escaped blanks count too.
qsizetype blanksEnd(const QString &text, qsizetype at, qsizetype level)
{
    const qsizetype size = text.size();
    qsizetype i = at;
    while (i < size) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype after = i;
        while (level > 0 && after < size && text.at(after) == QLatin1Char('\\'))
            ++after;
        if (after == i || after >= size || !QStringLiteral("nrt").contains(text.at(after)))
            break;
        i = after + 1;
    }
    return i;
}

// The index of the value after the secret key found at `key`, the key's level in level; -1 when the
// word there is no quoted key followed by ':' (a word in a message, a longer key such as "ClientSecret").
qsizetype secretValueStart(const QString &text, qsizetype key, qsizetype keySize, qsizetype *level)
{
    const qsizetype size = text.size();
    if (key == 0 || text.at(key - 1) != QLatin1Char('"'))
        return -1;
    *level = backslashesBefore(text, key - 1);
    if (!isEscapeLevel(*level))
        return -1;
    qsizetype i = key + keySize;
    for (qsizetype k = 0; k < *level; ++k, ++i) {
        if (i >= size || text.at(i) != QLatin1Char('\\'))
            return -1;
    }
    if (i >= size || text.at(i) != QLatin1Char('"'))
        return -1;
    i = blanksEnd(text, i + 1, *level);
    if (i >= size || text.at(i) != QLatin1Char(':'))
        return -1;
    return blanksEnd(text, i + 1, *level);
}

// How a quote is written by JSON writers that write it as "\u0022" inside a text, not as "\"".
const QLatin1String kQuoteEscape("u0022");

// The scan reads a copy of the text where each quote written as "\u0022" is written with backslashes, as the
// same quote at the same level would be, and maps what it finds back onto the text as written.
class QuoteForms
{
public:
    explicit QuoteForms(const QString &text)
    {
        if (!text.contains(kQuoteEscape))
            return;
        m_scanned.reserve(text.size());
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size) {
            if (text.at(i) != QLatin1Char('\\')) {
                m_scanned.append(text.at(i++));
                continue;
            }
            qsizetype after = i;
            while (after < size && text.at(after) == QLatin1Char('\\'))
                ++after;
            if (QStringView(text).mid(after, kQuoteEscape.size()) != kQuoteEscape) {
                m_scanned.append(QStringView(text).mid(i, after - i));
                i = after;
                continue;
            }
            Quote quote;
            quote.scannedStart = m_scanned.size();
            quote.writtenStart = i;
            quote.writtenEnd = after + kQuoteEscape.size();
            m_scanned.append(QString(backslashesOfQuote(after - i), QLatin1Char('\\')) + QLatin1Char('"'));
            quote.scannedEnd = m_scanned.size();
            m_quotes.append(quote);
            i = quote.writtenEnd;
        }
    }

    /** The text to scan: the text itself when it holds no such quote. */
    const QString &scanned(const QString &text) const { return m_quotes.isEmpty() ? text : m_scanned; }
    /** Where a place of the scanned text is in the text as written; inside a quote, where the quote begins. */
    qsizetype writtenStart(qsizetype at) const { return written(at, false); }
    /** Where an end at a place of the scanned text is in the text as written; inside a quote, after it. */
    qsizetype writtenEnd(qsizetype at) const { return written(at, true); }

private:
    struct Quote
    {
        qsizetype scannedStart = 0;
        qsizetype scannedEnd = 0;
        qsizetype writtenStart = 0;
        qsizetype writtenEnd = 0;
    };

    // The backslashes before '"' that write the quote that n backslashes and "u0022" write. Read once, an
    // odd n gives (n - 1) / 2 backslashes and a quote, which n backslashes and '"' give as well; an even one
    // gives n / 2 backslashes and "u0022", the same quote one level further in.
    static qsizetype backslashesOfQuote(qsizetype n)
    {
        return n <= 1 || n % 2 == 1 ? n : 2 * backslashesOfQuote(n / 2) + 1;
    }

    qsizetype written(qsizetype at, bool end) const
    {
        // The last quote that begins at or before `at`.
        auto after = std::upper_bound(m_quotes.cbegin(), m_quotes.cend(), at,
            [](qsizetype place, const Quote &quote) { return place < quote.scannedStart; });
        if (after == m_quotes.cbegin())
            return at;
        const Quote &quote = *(after - 1);
        if (at == quote.scannedStart)
            return quote.writtenStart;
        if (at < quote.scannedEnd)
            return end ? quote.writtenEnd : quote.writtenStart;
        return quote.writtenEnd + (at - quote.scannedEnd);
    }

    QString m_scanned;
    QList<Quote> m_quotes;
};

QString maskSecretValues(const QString &written)
{
    const QuoteForms forms(written);
    const QString &text = forms.scanned(written);
    const QStringList &keys = Vorel::secretKeys();
    const qsizetype kKeyCount = keys.size();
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
        qsizetype level = 0;
        const qsizetype start = secretValueStart(text, key, keys[which].size(), &level);
        const qsizetype end = start < 0 ? -1 : valueEnd(text, start, level);
        if (end < 0) {
            from = key + 1;
            continue;
        }
        if (masked.isEmpty())
            masked.reserve(written.size());
        // Written at the value's own level, in the form its key's quote is written in, so that a text holding
        // it stays the JSON it was.
        const qsizetype quoteStart = forms.writtenStart(key - 1 - level);
        const QStringView quote = QStringView(written).mid(quoteStart, forms.writtenStart(key) - quoteStart);
        const qsizetype writtenStart = forms.writtenStart(start);
        masked.append(QStringView(written).mid(copied, writtenStart - copied));
        masked.append(quote);
        masked.append(QLatin1String("***"));
        masked.append(quote);
        copied = forms.writtenEnd(end);
        from = end;
    }
    if (copied == 0)
        return written;
    masked.append(QStringView(written).mid(copied));
    return masked;
}

// A secret as a JSON text writes it inside its quotes, and as that text is written inside another.
QStringList escapedForms(const QString &secret)
{
    QStringList forms;
    QString form = secret;
    for (int level = 1; level <= 2; ++level) {
        const QByteArray json = QJsonDocument(QJsonArray {form}).toJson(QJsonDocument::Compact);
        // ["..."]: the text between the quotes.
        form = QString::fromUtf8(json.mid(2, json.size() - 4));
        if (form == secret)
            break;
        forms.append(form);
    }
    return forms;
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
    QStringList given = secrets;
    {
        QMutexLocker locker(&rememberedLock());
        given += remembered();
    }
    // A server that quotes a request inside its message writes the secrets in it escaped.
    QStringList all = given;
    for (const QString &secret : std::as_const(given))
        all += escapedForms(secret);
    // Longer secrets first, so that one that contains another is masked whole.
    std::sort(all.begin(), all.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &secret : std::as_const(all)) {
        if (!secret.isEmpty())
            masked.replace(secret, QStringLiteral("***"));
    }
    return masked;
}
