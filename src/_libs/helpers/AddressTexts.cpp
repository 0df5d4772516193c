#include "AddressTexts.h"

#include <QUrl>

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

// True when the text before the "://" at mark is a scheme: a letter, then letters, digits, '+', '-', '.'.
bool isScheme(const QString &address, qsizetype mark)
{
    if (mark <= 0 || !isSchemeStart(address.at(0)))
        return false;
    for (qsizetype i = 1; i < mark; ++i) {
        if (!isSchemeCharacter(address.at(i)))
            return false;
    }
    return true;
}

// True when an address given without its scheme begins with its user name and password. A URL reader
// ends the host at the first '/', '?' or '#', but a password may hold them unencoded: "upd:12#secret@host"
// reads as host "upd", port 12 and a fragment. A password begins after a ':' before them, so once that
// first part holds a ':' (outside an IPv6 host's brackets) or an '@', the address is taken to begin
// with credentials.
bool beginsWithCredentials(QStringView address)
{
    qsizetype hostEnd = 0;
    while (hostEnd < address.size() && address.at(hostEnd) != QLatin1Char('/')
        && address.at(hostEnd) != QLatin1Char('?') && address.at(hostEnd) != QLatin1Char('#'))
        ++hostEnd;
    const QStringView head = address.left(hostEnd);
    return (!head.startsWith(QLatin1Char('[')) && head.contains(QLatin1Char(':'))) || head.contains(QLatin1Char('@'));
}

// Where the user name and password of an address would begin: after "<scheme>://", after a leading
// "//", or, without either, at the start, as a "://" may lie inside a password; after a "://" of no
// scheme when the text before it does not look like credentials.
qsizetype credentialsStart(const QString &address)
{
    const qsizetype mark = address.indexOf(QLatin1String("://"));
    if (isScheme(address, mark))
        return mark + 3;
    if (address.startsWith(QLatin1String("//")))
        return 2;
    return mark >= 0 && !beginsWithCredentials(address) ? mark + 3 : 0;
}

struct Span
{
    qsizetype start = 0;
    qsizetype length = -1;
};

// The user name and password of an address: from where they would begin to the last '@', whatever
// stands between. A user name or a password may hold a '#', '?' or '/' unencoded, and a URL reader
// then takes the part before it for the host: only the last '@' surely ends them. An '@' of the path
// hides the path up to it as well. A length of -1 when the address holds no '@' after their start.
Span credentialsOf(const QString &address)
{
    const qsizetype start = credentialsStart(address);
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return {};
    return at >= start ? Span {start, at - start} : Span {0, at};
}

// The host as a person reads it in the address: after the last '@' (after "://" or a leading "//" when
// there is none) up to the next ':' or '/', or the whole of an IPv6 host in brackets. Null when the
// address names no host.
QString writtenHost(const QString &address)
{
    qsizetype start = address.lastIndexOf(QLatin1Char('@')) + 1;
    if (start == 0) {
        const qsizetype mark = address.indexOf(QLatin1String("://"));
        if (mark >= 0)
            start = mark + 3;
        else if (address.startsWith(QLatin1String("//")))
            start = 2;
        else
            return QString();
    }
    qsizetype end = start;
    if (end < address.size() && address.at(end) == QLatin1Char('[')) {
        const qsizetype close = address.indexOf(QLatin1Char(']'), end);
        end = close < 0 ? address.size() : close + 1;
    } else {
        while (end < address.size() && address.at(end) != QLatin1Char(':') && address.at(end) != QLatin1Char('/'))
            ++end;
    }
    return address.mid(start, end - start);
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
        const qsizetype at = QStringView(text).mid(mark + 3, end - mark - 3).lastIndexOf(QLatin1Char('@'));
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

bool isHostReadAsWritten(const QString &address)
{
    const QString written = writtenHost(address);
    if (written.isNull())
        return true;
    // The written host goes through the same reader on its own, so that letter case, international
    // names and the numeric forms of an IPv4 address compare as the one host they are.
    const QUrl alone(QStringLiteral("http://") + written + QLatin1Char('/'), QUrl::TolerantMode);
    return QUrl(address, QUrl::TolerantMode).host() == alone.host();
}

} // namespace Vorel
