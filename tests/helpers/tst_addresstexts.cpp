// Server addresses as logs and messages show them: whatever a URL reader makes of the text, no user
// name or password written into an address is shown.
#include "AddressTexts.h"

#include <QtTest>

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
    void isReadAsWritten_data();
    void isReadAsWritten();
};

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
    // An '@' that begins a segment of the path or stands in a later one is the path's: no password is
    // taken to end in a '/' or to hold two of them.
    QTest::newRow("an '@' beginning a later segment of the path stays")
        << QStringLiteral("http://127.0.0.1:3472/upd/@x/") << QStringLiteral("http://127.0.0.1:3472/upd/@x/");
    QTest::newRow("an '@' inside a later segment of the path stays")
        << QStringLiteral("http://upd.example/v/a@b/") << QStringLiteral("http://upd.example/v/a@b/");
    QTest::newRow("an '@' beginning the first segment of the path stays")
        << QStringLiteral("http://127.0.0.1:3472/@x/upd/") << QStringLiteral("http://127.0.0.1:3472/@x/upd/");
    QTest::newRow("credentials, then an '@' in the path") << QStringLiteral("http://bob:Pw9@127.0.0.1:3472/upd/@x/")
                                                          << QStringLiteral("http://***@127.0.0.1:3472/upd/@x/");
    // Inside the first segment an '@' may end a password with a '/' in it ("upd:2024/secret@host").
    QTest::newRow("an '@' inside the first segment of the path is taken for the end of credentials")
        << QStringLiteral("http://upd.example/a@b/") << QStringLiteral("http://***@b/");
    QTest::newRow("an address inside the path") << QStringLiteral("http://127.0.0.1:3472/upd/@x/ftp://u:2024/pw@h/")
                                                << QStringLiteral("http://127.0.0.1:3472/upd/@x/ftp://***@h/");
    QTest::newRow("an address inside the path of one with credentials") << QStringLiteral(
        "http://u:1/pw@127.0.0.1/v/@x/N://u:1/pw@h") << QStringLiteral("http://***@127.0.0.1/v/@x/N://***@h");
    QTest::newRow("a host and port with a path stay")
        << QStringLiteral("http://127.0.0.1:3475/upd/") << QStringLiteral("http://127.0.0.1:3475/upd/");
    QTest::newRow("an IPv6 host with an '@' in the path")
        << QStringLiteral("http://[::1]:3475/v/a@b/") << QStringLiteral("http://[::1]:3475/v/a@b/");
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
    QTest::newRow("an '@' of the path stays")
        << QStringLiteral("http://bob:Pw9@127.0.0.1:3472/upd/@x/") << QStringLiteral("http://127.0.0.1:3472/upd/@x/");
    QTest::newRow("an address inside the path is masked") << QStringLiteral("http://u:1/pw@127.0.0.1/v/@x/N://u:1/pw@h")
                                                          << QStringLiteral("http://127.0.0.1/v/@x/N://***@h");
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
    QTest::newRow("an address with an '@' in a later segment of its path") << QStringLiteral(
        "Ошибка http://upd.example/v/a@b/ 404") << QStringLiteral("Ошибка http://upd.example/v/a@b/ 404");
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
        << QStringLiteral("http://h/x?u=ftp://a:b@c/") << QStringLiteral("http://h/x?u=ftp://***@c/");
}

void TestAddressTexts::maskAddresses_hidesCredentialsInTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Vorel::maskAddresses(text), shown);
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
    QTest::newRow("a password whose '#' comes after the port digits")
        << QStringLiteral("http://127.0.0.1:3472#S3cret@127.0.0.1:3472/upd/") << true;
    QTest::newRow("no host written") << QStringLiteral("upd/version") << true;
    QTest::newRow("a bare '@' and a '#' in the password")
        << QStringLiteral("http://u:MyP@ssw0rd#2024@127.0.0.1:3472/upd/") << false;
    QTest::newRow("'#' in the user name") << QStringLiteral("http://u#pd:Secr3tS@127.0.0.1:3472/upd/") << false;
    QTest::newRow("'?' in the user name") << QStringLiteral("http://user?se:Secr3tT@127.0.0.1:3472/upd/") << false;
    QTest::newRow("'/' in the password") << QStringLiteral("http://127.0.0.1:3472/Secr3tP@upd.example/upd/") << false;
    QTest::newRow("an '@' beginning a later segment of the path")
        << QStringLiteral("http://127.0.0.1:3472/upd/@x/") << true;
    QTest::newRow("an '@' inside a later segment of the path") << QStringLiteral("http://upd.example/v/a@b/") << true;
    QTest::newRow("an '@' beginning the first segment of the path") << QStringLiteral("//127.0.0.1:3472/@x/") << true;
    QTest::newRow("credentials and an '@' in the path")
        << QStringLiteral("https://bob:s3cret@upd.example/v/@x/") << true;
    QTest::newRow("an '@' inside the first segment of the path") << QStringLiteral("http://upd.example/a@b/") << false;
    QTest::newRow("credentials without a scheme") << QStringLiteral("upd:2024?secret@127.0.0.1:3475/upd/") << false;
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

QTEST_GUILESS_MAIN(TestAddressTexts)
#include "tst_addresstexts.moc"
