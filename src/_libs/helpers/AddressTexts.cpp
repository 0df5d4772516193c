#include "AddressTexts.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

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

// True when the address marks where its authority begins, as a URL reader needs: "<scheme>://" or a leading "//".
bool hasMarkedAuthority(const QString &address)
{
    return isScheme(address, address.indexOf(QLatin1String("://"))) || address.startsWith(QLatin1String("//"));
}

// Where the authority of an address (its user name, password and host) begins: after "<scheme>://",
// after a leading "//", or, without either, at the start, as a "://" may lie inside a password; after
// a "://" of no scheme when the text before it does not look like credentials.
qsizetype authorityStart(const QString &address)
{
    const qsizetype mark = address.indexOf(QLatin1String("://"));
    if (isScheme(address, mark))
        return mark + 3;
    if (address.startsWith(QLatin1String("//")))
        return 2;
    return mark >= 0 && !beginsWithCredentials(address) ? mark + 3 : 0;
}

// Where a URL reader ends the authority: at the first '/', '?' or '#' after its start.
qsizetype authorityEnd(const QString &address, qsizetype start)
{
    qsizetype end = start;
    while (end < address.size() && address.at(end) != QLatin1Char('/') && address.at(end) != QLatin1Char('?')
        && address.at(end) != QLatin1Char('#'))
        ++end;
    return end;
}

// The '@' that ends the user name and password of an address: its last one; -1 when it has none. A URL
// reader ends the authority at the first '/', '?' or '#' and takes an '@' before it for the end of the
// credentials, but a person may write a password with a bare '#', '?' or '/' in it ("upd:12#secret@host",
// "upd:Pw13sl/@host", "upd:a/b/c@host"), and a URL reader then takes its first part for the host. Whatever
// stands between, the text up to the last '@' may be a user name and password, and is taken for one: an
// address with an '@' in its path ("http://host:3472/upd/@x/") is hidden up to it as well, and refused by
// isReadAsWritten (written "%40" it is read as written).
qsizetype credentialsEnd(const QString &address)
{
    return address.lastIndexOf(QLatin1Char('@'));
}

struct Span
{
    qsizetype start = 0;
    qsizetype length = -1;
};

// The user name and password of an address: from the start of its authority to the '@' that ends them
// (see credentialsEnd), whatever stands between. A length of -1 when the address has none.
Span credentialsOf(const QString &address)
{
    const qsizetype start = authorityStart(address);
    const qsizetype at = credentialsEnd(address);
    if (at < 0)
        return {};
    return at >= start ? Span {start, at - start} : Span {0, at};
}

// Where the host of an address begins as a person reads it: after the user name and password (see
// credentialsOf), or at the start of a marked authority; -1 when the address names no host.
qsizetype writtenHostStart(const QString &address)
{
    const Span credentials = credentialsOf(address);
    if (credentials.length >= 0)
        return credentials.start + credentials.length + 1;
    const qsizetype start = authorityStart(address);
    return start == 0 ? -1 : start;
}

// Where the host written from start ends: at the next ':', '/', '?' or '#', or after the closing bracket of
// an IPv6 host.
qsizetype writtenHostEnd(const QString &address, qsizetype start)
{
    if (start < address.size() && address.at(start) == QLatin1Char('[')) {
        const qsizetype close = address.indexOf(QLatin1Char(']'), start);
        return close < 0 ? address.size() : close + 1;
    }
    const qsizetype end = authorityEnd(address, start);
    const qsizetype colon = address.indexOf(QLatin1Char(':'), start);
    return colon >= 0 && colon < end ? colon : end;
}

// The address with its user name and password replaced by `shown`, from their start to the '@' after them.
QString replacedCredentials(const QString &address, QLatin1String shown)
{
    const Span credentials = credentialsOf(address);
    if (credentials.length < 0)
        return address;
    return address.left(credentials.start) + shown + address.mid(credentials.start + credentials.length + 1);
}

} // namespace

namespace Vorel {

QString displayAddress(const QString &address)
{
    return replacedCredentials(address, QLatin1String("***@"));
}

QString addressWithoutCredentials(const QString &address)
{
    return replacedCredentials(address, QLatin1String(""));
}

QString addressWithoutPassword(const QString &address)
{
    const Span credentials = credentialsOf(address);
    if (credentials.length < 0)
        return address;
    const QStringView written = QStringView(address).mid(credentials.start, credentials.length);
    const qsizetype colon = written.indexOf(QLatin1Char(':'));
    const QStringView user = colon < 0 ? written : written.left(colon);
    return address.left(credentials.start) + (user.isEmpty() ? QString() : user.toString() + QLatin1Char('@'))
        + address.mid(credentials.start + credentials.length + 1);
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
        // A scheme begins with a letter: "+-.http://" names the address "http://".
        while (schemeStart < mark && !isSchemeStart(text.at(schemeStart)))
            ++schemeStart;
        if (schemeStart == mark)
            continue;
        // An address in a text ends at a blank: the network library writes no blank into one.
        qsizetype end = mark + 3;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const Span credentials = credentialsOf(text.mid(schemeStart, end - schemeStart));
        if (credentials.length >= 0) {
            result.append(QStringView(text).mid(copied, mark + 3 - copied));
            result.append(QLatin1String("***"));
            copied = mark + 3 + credentials.length;
        }
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

QString maskCredentialsOf(const QString &text, const QString &address)
{
    QString result = text;
    // The address as written first: it may not even parse as a URL, and may hold blanks, which end an address
    // for maskAddresses.
    const QString shown = displayAddress(address);
    if (shown != address)
        result.replace(address, shown);
    // Then the user name and password where they stand in an address, between "//" and '@', as written and in
    // the forms the network library reads and writes: its error text decodes a blank written "%20", and a text
    // cut at a blank would leave the rest of the password. The same characters elsewhere (a host, a port, the
    // library's own words) are no secret: a password "9" leaves "127.0.0.1:3479" as it is.
    const QString written = addressCredentials(address);
    const QUrl read(address, QUrl::TolerantMode);
    QStringList forms {written};
    if (!read.userInfo().isEmpty()) {
        const QString user = read.userName(QUrl::FullyDecoded);
        const QString password = read.password(QUrl::FullyDecoded);
        forms << read.userInfo(QUrl::PrettyDecoded) << read.userInfo(QUrl::FullyEncoded)
              << (password.isEmpty() ? user : user + QLatin1Char(':') + password);
        // An address written with its password removed still names the user.
        forms << read.userName(QUrl::PrettyDecoded) << read.userName(QUrl::FullyEncoded) << user;
    }
    // Longer forms first, so that one holding another is masked whole.
    std::sort(forms.begin(), forms.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &form : std::as_const(forms)) {
        if (!form.isEmpty())
            result.replace(QLatin1String("//") + form + QLatin1Char('@'), QStringLiteral("//***@"));
    }
    return maskAddresses(result);
}

QString addressCredentials(const QString &address)
{
    const Span credentials = credentialsOf(address);
    return credentials.length < 0 ? QString() : address.mid(credentials.start, credentials.length);
}

bool isReadAsWritten(const QString &address)
{
    // The user name and password as a URL reader takes them, against the ones written: without this,
    // "http://127.0.0.1:3472/Pw@127.0.0.1:3472/" reaches the server written, with the password in its path.
    const QUrl read(address, QUrl::TolerantMode);
    const QString written = addressCredentials(address);
    const qsizetype colon = written.indexOf(QLatin1Char(':'));
    // Decoded as the reader decodes them, a bare '%' or blank mended as it mends them.
    QUrl asWritten;
    asWritten.setUserName(written.left(colon), QUrl::TolerantMode);
    asWritten.setPassword(colon < 0 ? QString() : written.mid(colon + 1), QUrl::TolerantMode);
    if (read.userName(QUrl::FullyDecoded) != asWritten.userName(QUrl::FullyDecoded)
        || read.password(QUrl::FullyDecoded) != asWritten.password(QUrl::FullyDecoded))
        return false;
    // A URL reader takes a user name and host only after "<scheme>://" or a leading "//": an address without
    // them whose start is taken for credentials ("@(", "@/upd/"), or whose "://" stands in its path
    // ("1/http://@"), is read as a path, to no host, while it is shown as naming one.
    if (!hasMarkedAuthority(address) && credentialsOf(address).length >= 0)
        return false;
    const qsizetype start = writtenHostStart(address);
    if (start < 0)
        return true;
    const qsizetype hostEnd = writtenHostEnd(address, start);
    // The written host goes through the same reader on its own, so that letter case, international names and
    // the numeric forms of an IPv4 address compare as the one host they are; with the port written after it,
    // up to the end of the authority, the port too: "http://127.0.0.1:3473/pw@127.0.0.1:3472/" goes to another
    // server than the one written.
    const QString host = address.mid(start, hostEnd - start);
    const QString port = address.mid(hostEnd, authorityEnd(address, hostEnd) - hostEnd);
    const QUrl alone(QStringLiteral("http://") + host + QLatin1Char('/'), QUrl::TolerantMode);
    const QUrl withPort(QStringLiteral("http://") + host + port + QLatin1Char('/'), QUrl::TolerantMode);
    return read.host() == alone.host() && read.port() == withPort.port();
}

QString misreadAddressReason(const QString &address)
{
    const Span credentials = credentialsOf(address);
    if (credentials.length >= 0 && !hasMarkedAuthority(address))
        return QStringLiteral("имя пользователя и пароль (текст до знака @) стоят не после «http://» в начале адреса "
                              "и читаются как путь. Начните адрес с «http://» или запишите @ кодом %1")
            .arg(QStringLiteral("%40"));
    if (credentials.length >= 0 && authorityEnd(address, credentials.start) < credentials.start + credentials.length)
        return QStringLiteral("знак @ стоит после знака /, ? или #, и не ясно, где кончаются имя пользователя и "
                              "пароль. В пути и параметрах адреса запишите @ кодом %1, а знаки /, ? и # в имени "
                              "пользователя и пароле — кодами %2, %3 и %4")
            .arg(QStringLiteral("%40"), QStringLiteral("%2F"), QStringLiteral("%3F"), QStringLiteral("%23"));
    return QStringLiteral("имя сервера, порт, имя пользователя или пароль читаются из него не так, как записаны. "
                          "Знаки @, #, ? и / в имени пользователя и пароле запишите кодами %1, %2, %3 и %4")
        .arg(QStringLiteral("%40"), QStringLiteral("%23"), QStringLiteral("%3F"), QStringLiteral("%2F"));
}

} // namespace Vorel
