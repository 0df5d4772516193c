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

// The level of the text holding the one of `level` that a quote with these backslashes before it closes;
// -1 when it closes none. A text quoted inside another and cut there ("{\"Password\":\"p1" closed by the
// outer '"') ends where the outer one does.
qsizetype enclosingLevel(qsizetype backslashes, qsizetype level)
{
    for (qsizetype outer = 0; outer < level; outer = 2 * outer + 1) {
        if (isQuoteOfLevel(backslashes, outer))
            return outer;
    }
    return -1;
}

bool endsValue(QChar c, qsizetype level)
{
    // A bare value holds no quote: one there closes the text that holds the JSON.
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']')
        || c == QLatin1Char('"') || (level > 0 && c == QLatin1Char('\\'));
}

// The index after the text whose opening quote is at `at`, of the given level; where the text holding it
// ends, or the end of the text, when it is cut off.
qsizetype stringEnd(const QString &text, qsizetype at, qsizetype level, bool *cut = nullptr)
{
    if (cut)
        *cut = false;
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
        if (c == QLatin1Char('"') && enclosingLevel(backslashes, level) >= 0) {
            if (cut)
                *cut = true;
            return i - enclosingLevel(backslashes, level);
        }
        backslashes = 0;
    }
    if (cut)
        *cut = true;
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
            bool cut = false;
            const qsizetype end = stringEnd(text, i, level, &cut);
            if (cut)
                return end;
            i = end - 1;
        } else if (c == QLatin1Char('"') && enclosingLevel(backslashes, level) >= 0) {
            return i - enclosingLevel(backslashes, level);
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

// A character as a JSON writer writes it inside a text: a quote, a backslash and control characters escaped.
void appendEscaped(QString *out, QChar c)
{
    static const char *const kShort = "btn\0fr";
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
        out->append(QLatin1Char('\\'));
        out->append(c);
    } else if (c.unicode() >= 0x08 && c.unicode() <= 0x0d && kShort[c.unicode() - 0x08] != '\0') {
        out->append(QLatin1Char('\\'));
        out->append(QLatin1Char(kShort[c.unicode() - 0x08]));
    } else if (c.unicode() < 0x20) {
        out->append(QStringLiteral("\\u00"));
        out->append(QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')));
    } else {
        out->append(c);
    }
}

// The same text written inside another.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text)
        appendEscaped(&out, c);
    return out;
}

// What n backslashes and "u" with the code of c write, in the form a JSON writer gives the same character
// at the same level. Read once, an odd n gives (n - 1) / 2 backslashes and c, which n - 1 backslashes and c
// escaped give as well; an even one gives n / 2 backslashes and "u..." again, one level further in.
QString escapeOfCode(qsizetype n, QChar c)
{
    if (n % 2 == 1) {
        QString out(n - 1, QLatin1Char('\\'));
        appendEscaped(&out, c);
        return out;
    }
    return escaped(escapeOfCode(n / 2, c));
}

// The character "\uXXXX" writes at `at` (where the four hexadecimal digits begin); false when there are none.
bool codeAt(const QString &text, qsizetype at, QChar *c)
{
    if (at + 4 > text.size())
        return false;
    bool ok = false;
    const uint code = QStringView(text).mid(at, 4).toUInt(&ok, 16);
    for (qsizetype i = at; i < at + 4; ++i)
        ok = ok && text.at(i).isLetterOrNumber() && text.at(i).unicode() < 0x80;
    if (!ok)
        return false;
    *c = QChar(char16_t(code));
    return true;
}

// The scan reads a copy of the text where each character written "\uXXXX" (a letter of a key, a quote, a
// backslash, at any level) is written as a JSON writer writes it at that level: "Pass\u0077ord" as
// "Password", "\u0022" as "\"", "\\u0022" as "\\\"", "\u005c\u0022" as "\\\"". What the scan finds is
// mapped back onto the text as written.
class EscapeForms
{
public:
    explicit EscapeForms(const QString &text)
    {
        // A backslash written "\\u005c" stands before the "u" of another code ("\\u005cu0050" is "\\\\u0050",
        // a letter one level in): the text is read again until no code is left, a few levels at most.
        const QString *from = &text;
        for (int pass = 0; pass < kPasses && from->contains(QLatin1String("\\u")); ++pass) {
            Pass read = readCodes(*from);
            if (read.pieces.isEmpty())
                break;
            m_passes.append(std::move(read));
            from = &m_passes.last().scanned;
        }
    }

    /** The text to scan: the text itself when it holds no such character. */
    const QString &scanned(const QString &text) const { return m_passes.isEmpty() ? text : m_passes.last().scanned; }
    /** Where a place of the scanned text is in the text as written; inside a piece, where the piece begins. */
    qsizetype writtenStart(qsizetype at) const { return written(at, false); }
    /** Where an end at a place of the scanned text is in the text as written; inside a piece, after it. */
    qsizetype writtenEnd(qsizetype at) const { return written(at, true); }

private:
    static constexpr int kPasses = 4;

    struct Piece
    {
        qsizetype scannedStart = 0;
        qsizetype scannedEnd = 0;
        qsizetype writtenStart = 0;
        qsizetype writtenEnd = 0;
    };
    struct Pass
    {
        QString scanned;
        QList<Piece> pieces;
    };

    static Pass readCodes(const QString &text)
    {
        Pass pass;
        pass.scanned.reserve(text.size());
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size) {
            if (text.at(i) != QLatin1Char('\\')) {
                pass.scanned.append(text.at(i++));
                continue;
            }
            qsizetype after = i;
            while (after < size && text.at(after) == QLatin1Char('\\'))
                ++after;
            QChar c;
            if (after >= size || text.at(after) != QLatin1Char('u') || !codeAt(text, after + 1, &c)) {
                pass.scanned.append(QStringView(text).mid(i, after - i));
                i = after;
                continue;
            }
            Piece piece;
            piece.scannedStart = pass.scanned.size();
            piece.writtenStart = i;
            piece.writtenEnd = after + 5;
            pass.scanned.append(escapeOfCode(after - i, c));
            piece.scannedEnd = pass.scanned.size();
            pass.pieces.append(piece);
            i = piece.writtenEnd;
        }
        return pass;
    }

    qsizetype written(qsizetype at, bool end) const
    {
        for (auto pass = m_passes.crbegin(); pass != m_passes.crend(); ++pass)
            at = writtenIn(pass->pieces, at, end);
        return at;
    }

    static qsizetype writtenIn(const QList<Piece> &pieces, qsizetype at, bool end)
    {
        // The last piece that begins at or before `at`.
        auto after = std::upper_bound(pieces.cbegin(), pieces.cend(), at,
            [](qsizetype place, const Piece &piece) { return place < piece.scannedStart; });
        if (after == pieces.cbegin())
            return at;
        const Piece &piece = *(after - 1);
        if (at == piece.scannedStart)
            return piece.writtenStart;
        if (at < piece.scannedEnd)
            return end ? piece.writtenEnd : piece.writtenStart;
        return piece.writtenEnd + (at - piece.scannedEnd);
    }

    QList<Pass> m_passes;
};

QString maskSecretValues(const QString &written)
{
    const EscapeForms forms(written);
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
    const QString masked = maskSecretValues(text);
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
    all.removeAll(QString());
    if (all.isEmpty())
        return masked;
    // Sought in the text with its "\uXXXX" letters read, so that a token written "\u0062..." is found too.
    const EscapeForms forms(masked);
    const QString &scanned = forms.scanned(masked);
    QList<std::pair<qsizetype, qsizetype>> found;
    QByteArray taken(scanned.size(), '\0');
    for (const QString &secret : std::as_const(all)) {
        for (qsizetype at = scanned.indexOf(secret); at >= 0; at = scanned.indexOf(secret, at + 1)) {
            const qsizetype end = at + secret.size();
            if (std::any_of(taken.cbegin() + at, taken.cbegin() + end, [](char c) { return c != 0; }))
                continue;
            std::fill(taken.begin() + at, taken.begin() + end, '\1');
            found.append({forms.writtenStart(at), forms.writtenEnd(end)});
        }
    }
    if (found.isEmpty())
        return masked;
    std::sort(found.begin(), found.end());
    QString result;
    result.reserve(masked.size());
    qsizetype copied = 0;
    for (const auto &[start, end] : std::as_const(found)) {
        if (start >= copied)
            result.append(QStringView(masked).mid(copied, start - copied)).append(QLatin1String("***"));
        copied = qMax(copied, end);
    }
    result.append(QStringView(masked).mid(copied));
    return result;
}
