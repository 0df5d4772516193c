// Server addresses as logs and messages show them: whatever a URL reader makes of the text, no user
// name or password written into an address is shown.
#include "AddressTexts.h"

#include <QtTest>

#include <optional>

class TestAddressTexts : public QObject
{
    Q_OBJECT

private slots:
    void displayAddress_hidesCredentials_data();
    void displayAddress_hidesCredentials();
    void addressWithoutCredentials_namesTheServer_data();
    void addressWithoutCredentials_namesTheServer();
    void maskAddresses_hidesCredentialsInTexts_data();
    void maskAddresses_hidesCredentialsInTexts();
    void maskCredentialsOf_hidesThemOnlyWhereTheyStand_data();
    void maskCredentialsOf_hidesThemOnlyWhereTheyStand();
    void isReadAsWritten_data();
    void isReadAsWritten();
    void misreadAddressReason_namesWhereItGoesWrong_data();
    void misreadAddressReason_namesWhereItGoesWrong();
    void everyAddressForm_hiddenAndRefusedUnlessReadAsMeant_data();
    void everyAddressForm_hiddenAndRefusedUnlessReadAsMeant();
};

namespace {
// Every password of the generated table holds it; no user name or host does.
const QString kMark = QStringLiteral("Qz9");
} // namespace

void TestAddressTexts::displayAddress_hidesCredentials_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain address unchanged")
        << QStringLiteral("http://upd.example/v/") << QStringLiteral("http://upd.example/v/");
    QTest::newRow("user and password masked")
        << QStringLiteral("http://bob:s3cret@upd.example/v/") << QStringLiteral("http://***@upd.example/v/");
    QTest::newRow("user alone masked") << QStringLiteral("https://bob@upd.example:8443/")
                                       << QStringLiteral("https://***@upd.example:8443/");
    QTest::newRow("an encoded '@' in the password")
        << QStringLiteral("http://bob:P%40ss@upd.example/v/") << QStringLiteral("http://***@upd.example/v/");
    QTest::newRow("one bare '@' in the password")
        << QStringLiteral("http://u:Pa@ss1@host/") << QStringLiteral("http://***@host/");
    QTest::newRow("three bare '@' in the password") << QStringLiteral("http://bob:P@s@w@rd@upd.example:8080/v/")
                                                    << QStringLiteral("http://***@upd.example:8080/v/");
    // A password may end in a '/' or hold several: the text up to the last '@' is hidden, wherever it stands.
    QTest::newRow("a password ending in '/'")
        << QStringLiteral("http://upd:Pw13sl/@127.0.0.1:3471/") << QStringLiteral("http://***@127.0.0.1:3471/");
    QTest::newRow("a password with two '/'")
        << QStringLiteral("http://upd:a/b/Pw13@127.0.0.1:3471/") << QStringLiteral("http://***@127.0.0.1:3471/");
    QTest::newRow("an '@' beginning a later segment of the path")
        << QStringLiteral("http://127.0.0.1:3472/upd/@x/") << QStringLiteral("http://***@x/");
    QTest::newRow("an '@' inside a later segment of the path")
        << QStringLiteral("http://upd.example/v/a@b/") << QStringLiteral("http://***@b/");
    QTest::newRow("an '@' beginning the first segment of the path")
        << QStringLiteral("http://127.0.0.1:3472/@x/upd/") << QStringLiteral("http://***@x/upd/");
    QTest::newRow("credentials, then an '@' in the path")
        << QStringLiteral("http://bob:Pw9@127.0.0.1:3472/upd/@x/") << QStringLiteral("http://***@x/");
    // Inside the first segment an '@' may end a password with a '/' in it ("upd:2024/secret@host").
    QTest::newRow("an '@' inside the first segment of the path is taken for the end of credentials")
        << QStringLiteral("http://upd.example/a@b/") << QStringLiteral("http://***@b/");
    QTest::newRow("an address inside the path")
        << QStringLiteral("http://127.0.0.1:3472/upd/@x/ftp://u:2024/pw@h/") << QStringLiteral("http://***@h/");
    QTest::newRow("an address inside the path of one with credentials")
        << QStringLiteral("http://u:1/pw@127.0.0.1/v/@x/N://u:1/pw@h") << QStringLiteral("http://***@h");
    QTest::newRow("a host and port with a path stay")
        << QStringLiteral("http://127.0.0.1:3475/upd/") << QStringLiteral("http://127.0.0.1:3475/upd/");
    QTest::newRow("an IPv6 host with an '@' in the path")
        << QStringLiteral("http://[::1]:3475/v/a@b/") << QStringLiteral("http://***@b/");
    QTest::newRow("an IPv6 host stays") << QStringLiteral("http://[::1]:3475/v/")
                                        << QStringLiteral("http://[::1]:3475/v/");
    // A '#', '?' or '/' in the user name: URL readers take what stands before it for the host.
    QTest::newRow("'#' in the user name") << QStringLiteral("http://u#pd:Secr3tS@127.0.0.1:3472/upd/")
                                          << QStringLiteral("http://***@127.0.0.1:3472/upd/");
    QTest::newRow("'?' in the user name") << QStringLiteral("http://user?se:Secr3tT@127.0.0.1:3472/upd/")
                                          << QStringLiteral("http://***@127.0.0.1:3472/upd/");
    QTest::newRow("'/' in the user name") << QStringLiteral("http://us/er:Secr3tU@127.0.0.1:3472/upd/")
                                          << QStringLiteral("http://***@127.0.0.1:3472/upd/");
    QTest::newRow("'#' in a user name without a password")
        << QStringLiteral("https://upd#Secr3tV@127.0.0.1/") << QStringLiteral("https://***@127.0.0.1/");
    // Without a scheme URL readers still take a leading "//" for the start of the user name and host.
    QTest::newRow("an address without a scheme beginning with '//'")
        << QStringLiteral("//upd:Secr3tW@127.0.0.1:3472/upd/") << QStringLiteral("//***@127.0.0.1:3472/upd/");
    QTest::newRow("'#' in the user name of an address beginning with '//'")
        << QStringLiteral("//u#pd:Secr3tX@127.0.0.1/") << QStringLiteral("//***@127.0.0.1/");
    // A password of digits, then '#', '?' or '/': URL readers take "upd:12" for host and port.
    QTest::newRow("'#' after digits in the password") << QStringLiteral("http://upd:12#secret@127.0.0.1:3475/upd/")
                                                      << QStringLiteral("http://***@127.0.0.1:3475/upd/");
    QTest::newRow("'?' after digits in the password") << QStringLiteral("http://upd:2024?secret@127.0.0.1:3475/upd/")
                                                      << QStringLiteral("http://***@127.0.0.1:3475/upd/");
    QTest::newRow("'/' after digits in the password") << QStringLiteral("http://upd:2024/secret@127.0.0.1:3475/upd/")
                                                      << QStringLiteral("http://***@127.0.0.1:3475/upd/");
    QTest::newRow("digits alone before the '@'")
        << QStringLiteral("https://upd:2024@127.0.0.1/") << QStringLiteral("https://***@127.0.0.1/");
    QTest::newRow("'#', '?', '/' and '@' all in the password") << QStringLiteral(
        "http://upd:1#2?3/4@5@upd.example:8080/v/") << QStringLiteral("http://***@upd.example:8080/v/");
    QTest::newRow("'#' in the password, '@' in the path")
        << QStringLiteral("http://upd:7#x@upd.example/v/a@b/") << QStringLiteral("http://***@b/");
    QTest::newRow("no scheme") << QStringLiteral("upd:2024?secret@127.0.0.1:3475/upd/")
                               << QStringLiteral("***@127.0.0.1:3475/upd/");
    QTest::newRow("a '://' inside the password of an address without a scheme")
        << QStringLiteral("upd:1://x@127.0.0.1/") << QStringLiteral("***@127.0.0.1/");
    QTest::newRow("a '/' before the '://'")
        << QStringLiteral("a/b://upd:12#s@127.0.0.1/") << QStringLiteral("a/b://***@127.0.0.1/");
    QTest::newRow("an upper-case scheme")
        << QStringLiteral("HTTP://upd:12#s@127.0.0.1/") << QStringLiteral("HTTP://***@127.0.0.1/");
    QTest::newRow("blanks in the address")
        << QStringLiteral("http://us er:pa ss@host/") << QStringLiteral("http://***@host/");
}

void TestAddressTexts::displayAddress_hidesCredentials()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(Vorel::displayAddress(address), shown);
}

void TestAddressTexts::addressWithoutCredentials_namesTheServer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("server");
    QTest::newRow("an address without credentials stays")
        << QStringLiteral("http://127.0.0.1:3471/upd/") << QStringLiteral("http://127.0.0.1:3471/upd/");
    QTest::newRow("user and password go with their '@'")
        << QStringLiteral("http://upd:Secr3tWq@127.0.0.1:3471/upd/") << QStringLiteral("http://127.0.0.1:3471/upd/");
    QTest::newRow("'#' in the user name")
        << QStringLiteral("http://u#pd:Secr3tS@127.0.0.1:3472/upd/") << QStringLiteral("http://127.0.0.1:3472/upd/");
    QTest::newRow("'/' after digits in the password")
        << QStringLiteral("https://upd:2024/secret@127.0.0.1:3475/") << QStringLiteral("https://127.0.0.1:3475/");
    QTest::newRow("without a scheme") << QStringLiteral("upd:2024?secret@127.0.0.1:3475/upd/")
                                      << QStringLiteral("127.0.0.1:3475/upd/");
    QTest::newRow("beginning with '//'") << QStringLiteral("//upd:Secr3tW@127.0.0.1:3472/upd/")
                                         << QStringLiteral("//127.0.0.1:3472/upd/");
    QTest::newRow("a password ending in '/'")
        << QStringLiteral("http://upd:Pw13sl/@127.0.0.1:3471/") << QStringLiteral("http://127.0.0.1:3471/");
    QTest::newRow("up to an '@' of the path")
        << QStringLiteral("http://bob:Pw9@127.0.0.1:3472/upd/@x/") << QStringLiteral("http://x/");
}

void TestAddressTexts::addressWithoutCredentials_namesTheServer()
{
    QFETCH(QString, address);
    QFETCH(QString, server);
    QCOMPARE(Vorel::addressWithoutCredentials(address), server);
}

void TestAddressTexts::maskAddresses_hidesCredentialsInTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a text without an address")
        << QStringLiteral("Host upd not found: user:1#x@") << QStringLiteral("Host upd not found: user:1#x@");
    QTest::newRow("an address without credentials") << QStringLiteral("Ошибка http://upd.example/v/ab/ 404")
                                                    << QStringLiteral("Ошибка http://upd.example/v/ab/ 404");
    QTest::newRow("an address with an '@' in a later segment of its path")
        << QStringLiteral("Ошибка http://upd.example/v/a@b/ 404") << QStringLiteral("Ошибка http://***@b/ 404");
    QTest::newRow("an address whose password ends in '/'")
        << QStringLiteral("Ошибка http://upd:Pw13sl/@127.0.0.1:3471/version 404")
        << QStringLiteral("Ошибка http://***@127.0.0.1:3471/version 404");
    QTest::newRow("an address with an '@' in the first segment of its path")
        << QStringLiteral("Ошибка http://upd:2024/secret@h/v 404") << QStringLiteral("Ошибка http://***@h/v 404");
    QTest::newRow("the network library's text of an address with '#' in the user name")
        << QStringLiteral("Error transferring http://u#pd:Secr3tS@127.0.0.1:3472/upd/version - server replied: Not "
                          "Found")
        << QStringLiteral("Error transferring http://***@127.0.0.1:3472/upd/version - server replied: Not Found");
    QTest::newRow("an address with '?' in the user name in brackets")
        << QStringLiteral("[http://user?se:Secr3tT@127.0.0.1:3472/upd/setup.run]")
        << QStringLiteral("[http://***@127.0.0.1:3472/upd/setup.run]");
    QTest::newRow("the network library's text of an address read as host and port")
        << QStringLiteral(
               "Error transferring http://upd:2024?secret@127.0.0.1:3475/upd/version - server replied: Not Found")
        << QStringLiteral("Error transferring http://***@127.0.0.1:3475/upd/version - server replied: Not Found");
    QTest::newRow("two addresses in brackets") << QStringLiteral("[http://a:1#x@h/f] и [https://b:2/y@k/g]")
                                               << QStringLiteral("[http://***@h/f] и [https://***@k/g]");
    QTest::newRow("an address after signs that begin no scheme")
        << QStringLiteral("x/+-.ftp://a:1/b@c/") << QStringLiteral("x/+-.ftp://***@c/");
    QTest::newRow("an address ending the text")
        << QStringLiteral("из http://u:p@h") << QStringLiteral("из http://***@h");
    QTest::newRow("an address after a '://' of no scheme")
        << QStringLiteral(" ://x http://u:9#p@h/") << QStringLiteral(" ://x http://***@h/");
    QTest::newRow("an address inside the query of another")
        << QStringLiteral("http://h/x?u=ftp://a:b@c/") << QStringLiteral("http://***@c/");
}

void TestAddressTexts::maskAddresses_hidesCredentialsInTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Vorel::maskAddresses(text), shown);
}

namespace {
// The words of the network library's error around an address, and the address's host, port and path.
const QString kErrorHead = QStringLiteral("Error transferring ");
const QString kErrorTail = QStringLiteral(" - server replied: Not Found");
const QString kServerPart = QStringLiteral("127.0.0.1:3479/upd9/version");

// The address as written, then as the network library writes it, pretty and encoded, each in its error text.
QString errorTextOf(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    return kErrorHead + address + kErrorTail + QLatin1Char('\n') + kErrorHead + url.toString() + kErrorTail
        + QLatin1Char('\n') + kErrorHead + url.toString(QUrl::FullyEncoded) + kErrorTail;
}
} // namespace

void TestAddressTexts::maskCredentialsOf_hidesThemOnlyWhereTheyStand_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    // Every letter, digit and sign of the text around the credentials, a user name or password alone, bare and
    // as its percent code, then the longer pieces of that text: each stands elsewhere in the text as well.
    const QString around = kErrorHead + QStringLiteral("http://") + kServerPart + kErrorTail;
    QStringList secrets;
    for (const QChar c : around) {
        if (c.isLetterOrNumber() && !secrets.contains(c))
            secrets << c;
    }
    for (const QString &piece : around.split(QRegularExpression(QStringLiteral("[ /:]+")), Qt::SkipEmptyParts))
        secrets << piece;
    secrets << QStringLiteral("127.0") << QStringLiteral("0.0.1") << QStringLiteral("3479/upd9")
            << QStringLiteral("transferring http");
    const QString shownLine = kErrorHead + QStringLiteral("http://***@") + kServerPart + kErrorTail;
    const QString shown = shownLine + QLatin1Char('\n') + shownLine + QLatin1Char('\n') + shownLine;
    for (const QString &secret : std::as_const(secrets)) {
        const QString coded = QString::fromLatin1(QUrl::toPercentEncoding(secret, QByteArray(), secret.toLatin1()));
        for (const auto &[what, credentials] : {std::pair {QStringLiteral("password"), "upd:" + secret},
                 std::pair {QStringLiteral("password as its code"), "upd:" + coded},
                 std::pair {QStringLiteral("user name"), secret + ":Pw"},
                 std::pair {QStringLiteral("user name and password"), secret + ":" + secret},
                 std::pair {QStringLiteral("user name alone"), secret}}) {
            QTest::addRow("%s '%s'", qPrintable(what), qPrintable(secret))
                << QStringLiteral("http://%1@%2").arg(credentials, kServerPart) << shown;
        }
    }
}

// A short password stands in the host, the port, the path or the library's words as well: only the one in the
// address is hidden.
void TestAddressTexts::maskCredentialsOf_hidesThemOnlyWhereTheyStand()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(Vorel::maskCredentialsOf(errorTextOf(address), address), shown);
}

void TestAddressTexts::isReadAsWritten_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("asWritten");
    QTest::newRow("host, port and path") << QStringLiteral("http://127.0.0.1:3472/upd/version") << true;
    QTest::newRow("user and password") << QStringLiteral("https://bob:s3cret@upd.example/v/") << true;
    QTest::newRow("an encoded '@' and '#' in the password")
        << QStringLiteral("http://u:MyP%40ssw0rd%232024@127.0.0.1:3472/upd/") << true;
    QTest::newRow("a host in capitals") << QStringLiteral("HTTP://UPD.Example:8080/") << true;
    QTest::newRow("an IPv6 host") << QStringLiteral("http://[::1]:3472/upd/") << true;
    QTest::newRow("an international host in its ASCII form") << QStringLiteral("http://xn--d1acufc.xn--p1ai/") << true;
    QTest::newRow("a short IPv4 form") << QStringLiteral("http://0x7f.1:3472/") << true;
    QTest::newRow("a host without a path") << QStringLiteral("http://upd.example") << true;
    QTest::newRow("without a scheme, beginning with '//'")
        << QStringLiteral("//upd:Secr3tW@127.0.0.1:3472/upd/") << true;
    // Read as the host and port written, but without the user name and password, which go into the path.
    QTest::newRow("host and port written twice, '#' in the password")
        << QStringLiteral("http://127.0.0.1:3472#S3cret@127.0.0.1:3472/upd/") << false;
    QTest::newRow("host and port written twice, '/' in the password")
        << QStringLiteral("http://127.0.0.1:3472/PwSameQ@127.0.0.1:3472/upd/") << false;
    QTest::newRow("a password ending in '/'") << QStringLiteral("http://upd:Pw13sl/@127.0.0.1:3471/") << false;
    QTest::newRow("no host written") << QStringLiteral("upd/version") << true;
    // Read as a path: the text after the '@' is shown as the host, but the request names none.
    QTest::newRow("an '@' first, no scheme, a host the reader cannot read") << QStringLiteral("@(") << false;
    QTest::newRow("an '@' alone") << QStringLiteral("@") << false;
    QTest::newRow("an '@' first, no scheme, a path") << QStringLiteral("@/upd/") << false;
    QTest::newRow("an '@' first, no scheme, a host") << QStringLiteral("@127.0.0.1:3472/upd/") << false;
    QTest::newRow("a bare '@' and a '#' in the password")
        << QStringLiteral("http://u:MyP@ssw0rd#2024@127.0.0.1:3472/upd/") << false;
    QTest::newRow("'#' in the user name") << QStringLiteral("http://u#pd:Secr3tS@127.0.0.1:3472/upd/") << false;
    QTest::newRow("'?' in the user name") << QStringLiteral("http://user?se:Secr3tT@127.0.0.1:3472/upd/") << false;
    QTest::newRow("'/' in the password") << QStringLiteral("http://127.0.0.1:3472/Secr3tP@upd.example/upd/") << false;
    // An '@' in the path may end a password with a '/' in it: written bare, the address is refused.
    QTest::newRow("an '@' beginning a later segment of the path")
        << QStringLiteral("http://127.0.0.1:3472/upd/@x/") << false;
    QTest::newRow("an '@' inside a later segment of the path") << QStringLiteral("http://upd.example/v/a@b/") << false;
    QTest::newRow("an '@' beginning the first segment of the path") << QStringLiteral("//127.0.0.1:3472/@x/") << false;
    QTest::newRow("credentials and an '@' in the path")
        << QStringLiteral("https://bob:s3cret@upd.example/v/@x/") << false;
    QTest::newRow("an '@' of the path written as %40")
        << QStringLiteral("https://bob:s3cret@upd.example/v/%40x/") << true;
    QTest::newRow("an '@' inside the first segment of the path") << QStringLiteral("http://upd.example/a@b/") << false;
    QTest::newRow("credentials without a scheme") << QStringLiteral("upd:2024?secret@127.0.0.1:3475/upd/") << false;
    // A "://" after a text that is no scheme stands in a path: a URL reader takes no user name and host after it.
    QTest::newRow("empty credentials after a '://' inside the path") << QStringLiteral("1/http://@") << false;
    QTest::newRow("credentials after a '://' inside the path")
        << QStringLiteral("v/http://upd:pw@127.0.0.1:3472/upd/") << false;
    // The port counts as the host does: the text before a '/' in the password may name the same host.
    QTest::newRow("a password with a '/' after the same host and another port")
        << QStringLiteral("http://127.0.0.1:3473/Pw5dQx@127.0.0.1:3472/upd/") << false;
    QTest::newRow("a password with a '/' after the same host, no port written after the '@'")
        << QStringLiteral("http://127.0.0.1:3473/Pw5dQx@127.0.0.1/upd/") << false;
    QTest::newRow("an IPv6 host with another port before the password")
        << QStringLiteral("http://[::1]:3473/Pw5dQx@[::1]:3472/upd/") << false;
    QTest::newRow("the default port written") << QStringLiteral("http://upd:pw@upd.example:80/") << true;
    QTest::newRow("a port with a leading zero") << QStringLiteral("http://upd.example:03472/") << true;
}

void TestAddressTexts::isReadAsWritten()
{
    QFETCH(QString, address);
    QFETCH(bool, asWritten);
    QCOMPARE(Vorel::isReadAsWritten(address), asWritten);
}

void TestAddressTexts::misreadAddressReason_namesWhereItGoesWrong_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reasonStart");
    const QString atAfterPath = QStringLiteral("знак @ стоит после знака /, ? или #");
    const QString notAfterScheme = QStringLiteral("имя пользователя и пароль (текст до знака @) стоят не после");
    // Each sign that ends a host before the '@' that may end a password.
    for (const QString &sign : {QStringLiteral("/"), QStringLiteral("?"), QStringLiteral("#")}) {
        QTest::addRow("an '@' after a '%s' following the host", qPrintable(sign))
            << QStringLiteral("http://127.0.0.1:3472%1a@x/").arg(sign) << atAfterPath;
        QTest::addRow("a '%s' in the password", qPrintable(sign))
            << QStringLiteral("http://upd:Pw%1q@127.0.0.1:3472/").arg(sign) << atAfterPath;
    }
    QTest::newRow("an '@' in the query") << QStringLiteral("http://127.0.0.1:3472/upd/?to=a@b") << atAfterPath;
    QTest::newRow("credentials first, no scheme") << QStringLiteral("@127.0.0.1:3472/upd/") << notAfterScheme;
    QTest::newRow("credentials after a '://' inside the path") << QStringLiteral("1/http://@") << notAfterScheme;
}

// The operator learns what is wrong where it is: an '@' of the path or query is not told as a password's fault.
void TestAddressTexts::misreadAddressReason_namesWhereItGoesWrong()
{
    QFETCH(QString, address);
    QFETCH(QString, reasonStart);
    QVERIFY(!Vorel::isReadAsWritten(address));
    const QString reason = Vorel::misreadAddressReason(address);
    QVERIFY2(reason.startsWith(reasonStart), qPrintable(reason));
}

// Every form of address a person may write: user names and passwords with each sign URL readers treat
// apart, bare and encoded, at the start, inside and at the end; a password of the port's digits before a
// '/', '?' or '#' after a user name that is the host (host and port written twice); IPv4, a name, IPv6;
// with and without a scheme; paths with and without an '@'. Each row says what the person meant.
void TestAddressTexts::everyAddressForm_hiddenAndRefusedUnlessReadAsMeant_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("userMeant");
    QTest::addColumn<QString>("passwordMeant");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("hostMeant");
    QTest::addColumn<int>("portMeant");
    QTest::addColumn<QString>("path");

    struct Part
    {
        QString written;
        QString meant;
    };
    const QList<Part> users {{QString(), QString()}, {QStringLiteral("upd"), QStringLiteral("upd")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")}, {QStringLiteral("u%40pd"), QStringLiteral("u@pd")},
        {QStringLiteral("u pd"), QStringLiteral("u pd")}, {QStringLiteral("u#pd"), QStringLiteral("u#pd")},
        {QStringLiteral("u?pd"), QStringLiteral("u?pd")}, {QStringLiteral("u/pd"), QStringLiteral("u/pd")},
        {QStringLiteral("u@pd"), QStringLiteral("u@pd")}, {QStringLiteral("u%pd"), QStringLiteral("u%pd")}};
    // None stands for a user name without ':' and password.
    QList<std::optional<Part>> passwords {std::nullopt, Part {QString(), QString()}};
    const QList<Part> signs {{QStringLiteral("/"), QStringLiteral("/")}, {QStringLiteral("@"), QStringLiteral("@")},
        {QStringLiteral(":"), QStringLiteral(":")}, {QStringLiteral("?"), QStringLiteral("?")},
        {QStringLiteral("#"), QStringLiteral("#")}, {QStringLiteral("%"), QStringLiteral("%")},
        {QStringLiteral(" "), QStringLiteral(" ")}, {QStringLiteral("%2F"), QStringLiteral("/")},
        {QStringLiteral("%40"), QStringLiteral("@")}, {QStringLiteral("%3A"), QStringLiteral(":")},
        {QStringLiteral("%23"), QStringLiteral("#")}, {QStringLiteral("%3F"), QStringLiteral("?")},
        {QStringLiteral("%25"), QStringLiteral("%")}, {QStringLiteral("%D0%B9"), QStringLiteral("й")}};
    for (const Part &sign : signs) {
        passwords << Part {sign.written + QStringLiteral("Pw") + kMark, sign.meant + QStringLiteral("Pw") + kMark}
                  << Part {QStringLiteral("Pw") + sign.written + kMark, QStringLiteral("Pw") + sign.meant + kMark}
                  << Part {QStringLiteral("Pw") + kMark + sign.written, QStringLiteral("Pw") + kMark + sign.meant};
    }
    for (const QString &sign : {QStringLiteral("/"), QStringLiteral("?"), QStringLiteral("#")})
        passwords << Part {QStringLiteral("3472") + sign + kMark, QStringLiteral("3472") + sign + kMark};
    passwords << Part {QStringLiteral("a/b/") + kMark, QStringLiteral("a/b/") + kMark}
              << Part {QStringLiteral("a/b/") + kMark + QStringLiteral("/"),
                     QStringLiteral("a/b/") + kMark + QStringLiteral("/")};
    struct Server
    {
        QString written;
        QString host;
        int port;
    };
    const QList<Server> servers {{QStringLiteral("127.0.0.1:3472"), QStringLiteral("127.0.0.1"), 3472},
        {QStringLiteral("upd.example"), QStringLiteral("upd.example"), -1},
        {QStringLiteral("[::1]:3472"), QStringLiteral("::1"), 3472}};
    const QStringList paths {QStringLiteral("/"), QStringLiteral("/upd/"), QStringLiteral("/upd/@x/")};
    for (const QString &scheme : {QStringLiteral("http://"), QStringLiteral("//")}) {
        for (const Part &user : users) {
            for (const std::optional<Part> &password : std::as_const(passwords)) {
                if (user.written.isEmpty() && password)
                    continue;
                const QString credentials = user.written.isEmpty() ? QString()
                    : password ? user.written + QLatin1Char(':') + password->written + QLatin1Char('@')
                               : user.written + QLatin1Char('@');
                for (const Server &server : servers) {
                    for (const QString &path : paths) {
                        const QString address = scheme + credentials + server.written + path;
                        QTest::addRow("%s", qPrintable(address))
                            << address << scheme << user.written << user.meant
                            << (password ? password->meant : QString()) << server.written << server.host << server.port
                            << path;
                    }
                }
            }
        }
    }
}

// An address is taken only when the network library reads from it the user name, password, host and port
// meant, and never with a bare '@' in its path (it may end a password with a '/'). Whatever the form, its
// password is nowhere in what is shown of it, in the store's name for it, or in a text of the network library
// naming it; and where it is taken, what is shown is the address with "***" in place of its credentials.
void TestAddressTexts::everyAddressForm_hiddenAndRefusedUnlessReadAsMeant()
{
    QFETCH(QString, address);
    QFETCH(QString, scheme);
    QFETCH(QString, user);
    QFETCH(QString, userMeant);
    QFETCH(QString, passwordMeant);
    QFETCH(QString, server);
    QFETCH(QString, hostMeant);
    QFETCH(int, portMeant);
    QFETCH(QString, path);

    const QUrl read(address, QUrl::TolerantMode);
    const bool readAsMeant = read.userName(QUrl::FullyDecoded) == userMeant
        && read.password(QUrl::FullyDecoded) == passwordMeant && read.host() == hostMeant && read.port() == portMeant;
    const bool atInPath = path.contains(QLatin1Char('@'));
    QCOMPARE(Vorel::isReadAsWritten(address), readAsMeant && !atInPath);

    QStringList shownForms {Vorel::displayAddress(address), Vorel::addressWithoutCredentials(address),
        Vorel::addressWithoutPassword(address)};
    // In a text an address begins with its scheme and ends at a blank: the network library writes both so.
    if (!scheme.startsWith(QLatin1Char('/')) && !address.contains(QLatin1Char(' ')))
        shownForms << Vorel::maskAddresses(
            QStringLiteral("Error transferring %1version - server replied: Not Found").arg(address));
    for (const QString &shown : shownForms)
        QVERIFY2(!shown.contains(kMark), qPrintable(shown));
    if (atInPath)
        return;
    QCOMPARE(
        Vorel::displayAddress(address), scheme + (user.isEmpty() ? QString() : QStringLiteral("***@")) + server + path);
    QCOMPARE(Vorel::addressWithoutCredentials(address), scheme + server + path);
    QCOMPARE(Vorel::addressWithoutPassword(address),
        scheme + (user.isEmpty() ? QString() : user + QLatin1Char('@')) + server + path);
}

QTEST_GUILESS_MAIN(TestAddressTexts)
#include "tst_addresstexts.moc"
