#include "AddressTexts.h"

namespace {

bool isSchemeStart(QChar c)
{
    return c.unicode() < 0x80 && c.isLetter();
}

bool isSchemeCharacter(QChar c)
{
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('+') || c == QLatin1Char('-')
        || c == QLatin1Char('.');
}

// The index of the '@' that ends the user name and password of an address given without its scheme,
// or -1 when it has none. A URL reader ends the host at the first '/', '?' or '#', but a password may
// hold them unencoded: "upd:12#secret@host" reads as host "upd", port 12 and a fragment. A user name
// alone holds none of them, and a password begins after a ':' before them, so once that first part
// holds a ':' (outside an IPv6 host's brackets) or an '@', all up to the last '@' is taken for
// credentials, whatever a URL reader makes of it: a path of its own is then hidden with them.
qsizetype credentialsEnd(QStringView address)
{
    qsizetype hostEnd = 0;
    while (hostEnd < address.size() && address.at(hostEnd) != QLatin1Char('/')
        && address.at(hostEnd) != QLatin1Char('?') && address.at(hostEnd) != QLatin1Char('#'))
        ++hostEnd;
    const QStringView head = address.left(hostEnd);
    const bool mayHoldPassword = !head.startsWith(QLatin1Char('[')) && head.contains(QLatin1Char(':'));
    if (!mayHoldPassword && !head.contains(QLatin1Char('@')))
        return -1;
    return address.lastIndexOf(QLatin1Char('@'));
}

struct Span
{
    qsizetype start = 0;
    qsizetype length = -1;
};

// Where the user name and password of an address begin and how long they are; a length of -1 when
// it has none. They follow "<scheme>://"; without a scheme at the start they are looked for from the
// start, as a "://" may lie inside a password, and then after the first "://".
Span credentialsOf(const QString &address)
{
    const qsizetype mark = address.indexOf(QLatin1String("://"));
    const qsizetype afterMark = mark >= 0 ? mark + 3 : 0;
    bool scheme = mark > 0 && isSchemeStart(address.at(0));
    for (qsizetype i = 1; scheme && i < mark; ++i)
        scheme = isSchemeCharacter(address.at(i));
    for (const qsizetype start : {scheme ? afterMark : 0, afterMark}) {
        const qsizetype at = credentialsEnd(QStringView(address).mid(start));
        if (at >= 0)
            return {start, at};
    }
    return {};
}

} // namespace

namespace Vorel {

QString displayAddress(const QString &address)
{
    const Span credentials = credentialsOf(address);
    if (credentials.length < 0)
        return address;
    return address.left(credentials.start) + QStringLiteral("***")
        + address.mid(credentials.start + credentials.length);
}

QString maskAddresses(const QString &text)
{
    QString result;
    qsizetype copied = 0;
    for (qsizetype mark = text.indexOf(QLatin1String("://")); mark >= 0;
         mark = text.indexOf(QLatin1String("://"), qMax(mark + 3, copied))) {
        qsizetype schemeStart = mark;
        while (schemeStart > copied && isSchemeCharacter(text.at(schemeStart - 1)))
            --schemeStart;
        if (schemeStart == mark || !isSchemeStart(text.at(schemeStart)))
            continue;
        // An address in a text ends at a blank: the network library writes no blank into one.
        qsizetype end = mark + 3;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const qsizetype at = credentialsEnd(QStringView(text).mid(mark + 3, end - mark - 3));
        if (at >= 0) {
            result.append(QStringView(text).mid(copied, mark + 3 - copied));
            result.append(QLatin1String("***"));
            copied = mark + 3 + at;
        }
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

QString addressCredentials(const QString &address)
{
    const Span credentials = credentialsOf(address);
    return credentials.length < 0 ? QString() : address.mid(credentials.start, credentials.length);
}

} // namespace Vorel
