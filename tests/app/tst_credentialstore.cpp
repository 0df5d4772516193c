#include "KeychainCredentialStore.h"
#include "LogCapture.h"
#include "MemoryCredentialStore.h"

#include "AddressTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

class TestCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void memory_writeReadDelete();
    void memory_answersAreQueued();
    void memory_addressFormsShareOneKey_data();
    void memory_addressFormsShareOneKey();
    void memory_formerKeyWithCredentials_data();
    void memory_formerKeyWithCredentials();
    void memory_entriesDifferingInCredentialsKeepTheirOwn_data();
    void memory_entriesDifferingInCredentialsKeepTheirOwn();
    void memory_everyAddressFormKeyedWithoutItsPassword();
    void memory_emptyAddressIsRefused();
    void memory_failingStoreReportsError();
    void keychain_alwaysAnswers();
    void keychain_logsNoCredentials();
};

namespace {
const QString kWithCredentials = QStringLiteral("http://upd:Secr3tWq@127.0.0.1:3471/upd/");
// The key of that address: the address with its user name but without its password, ending in one '/'.
const QString kKey = QStringLiteral("http://upd@127.0.0.1:3471/upd/");
// The key of the last version: the address without its user name and password, shared by every entry of
// the server.
const QString kHostKey = QStringLiteral("http://127.0.0.1:3471/upd");
// The key of the versions before: the address with them.
const QString kFormerKey = QStringLiteral("http://upd:Secr3tWq@127.0.0.1:3471/upd");
} // namespace

void TestCredentialStore::memory_writeReadDelete()
{
    MemoryCredentialStore store;
    QSignalSpy read(&store, &CredentialStore::sgnPasswordRead);
    QSignalSpy written(&store, &CredentialStore::sgnPasswordWritten);
    QSignalSpy deleted(&store, &CredentialStore::sgnPasswordDeleted);
    const QString addr = QStringLiteral("http://127.0.0.1:3332");

    store.readPassword(addr);
    QVERIFY(read.wait(TestWaits::limitMs()));
    QCOMPARE(read.takeFirst(), (QVariantList {addr, false, QString()}));

    store.writePassword(addr, QStringLiteral("pa:ss w@rd"));
    QVERIFY(written.wait(TestWaits::limitMs()));
    QCOMPARE(written.takeFirst(), (QVariantList {addr, true}));
    store.readPassword(addr);
    QVERIFY(read.wait(TestWaits::limitMs()));
    QCOMPARE(read.takeFirst(), (QVariantList {addr, true, QStringLiteral("pa:ss w@rd")}));

    // A second server keeps its own password.
    store.writePassword(QStringLiteral("https://rs.example:3331"), QStringLiteral("other"));
    QVERIFY(written.wait(TestWaits::limitMs()));
    QCOMPARE(store.storedPassword(addr), QStringLiteral("pa:ss w@rd"));

    store.deletePassword(addr);
    QVERIFY(deleted.wait(TestWaits::limitMs()));
    QCOMPARE(deleted.takeFirst(), (QVariantList {addr, true}));
    QVERIFY(!store.contains(addr));
    QCOMPARE(store.count(), 1);
    // Deleting what is not there is no failure: "remember" off on a server never remembered.
    store.deletePassword(addr);
    QVERIFY(deleted.wait(TestWaits::limitMs()));
    QCOMPARE(deleted.takeFirst().at(1).toBool(), true);
    QCOMPARE(store.getError(), QString());
}

void TestCredentialStore::memory_answersAreQueued()
{
    MemoryCredentialStore store;
    QSignalSpy read(&store, &CredentialStore::sgnPasswordRead);
    store.readPassword(QStringLiteral("http://a:1"));
    QCOMPARE(read.count(), 0);
    QVERIFY(read.wait(TestWaits::limitMs()));
}

void TestCredentialStore::memory_addressFormsShareOneKey_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QString>("key");
    QTest::newRow("trailing slash") << "http://127.0.0.1:3332/"
                                    << "http://127.0.0.1:3332"
                                    << "http://127.0.0.1:3332/";
    QTest::newRow("blanks around") << "  http://127.0.0.1:3332 "
                                   << "http://127.0.0.1:3332"
                                   << "http://127.0.0.1:3332/";
    // The key names the entry in the platform store, where others may read it: no password in it.
    QTest::newRow("user and password in the address")
        << kWithCredentials << "http://upd:other@127.0.0.1:3471/upd" << kKey;
    QTest::newRow("'#' and '/' in the password") << "http://upd:12#Se/cr3t@127.0.0.1:3471/upd/"
                                                 << "http://upd:other@127.0.0.1:3471/upd" << kKey;
    QTest::newRow("a password ending in '/'") << "http://upd:Pw13sl/@127.0.0.1:3471/upd/"
                                              << "http://upd:@127.0.0.1:3471/upd/" << kKey;
}

void TestCredentialStore::memory_addressFormsShareOneKey()
{
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    QFETCH(QString, key);
    MemoryCredentialStore store;
    store.writePassword(written, QStringLiteral("p1"));
    QTRY_VERIFY(store.contains(readBack));
    QCOMPARE(store.storedPassword(readBack), QStringLiteral("p1"));
    QCOMPARE(store.keys(), QStringList {key});
}

void TestCredentialStore::memory_formerKeyWithCredentials_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("underFormerKey");
    QTest::addColumn<QString>("underHostKey");
    QTest::addColumn<QString>("underKey");
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QStringList>("keysAfter");
    QTest::addColumn<QString>("keptAfter");

    QTest::newRow("a read finds the password kept with the credentials and moves it")
        << "read"
        << "old-pass"
        << ""
        << ""
        << "old-pass" << QStringList {kKey} << "old-pass";
    // Every entry of the server shared it: each takes its copy, and it stays for the others.
    QTest::newRow("a read finds the password kept without the credentials and copies it")
        << "read"
        << ""
        << "host-pass"
        << ""
        << "host-pass" << QStringList {kHostKey, kKey} << "host-pass";
    QTest::newRow("a read takes the newer of the earlier keys first")
        << "read"
        << "old-pass"
        << "host-pass"
        << ""
        << "host-pass" << QStringList {kFormerKey, kHostKey, kKey} << "host-pass";
    QTest::newRow("a read takes the password under the key first")
        << "read"
        << "old-pass"
        << "host-pass"
        << "new-pass"
        << "new-pass" << QStringList {kFormerKey, kHostKey, kKey} << "new-pass";
    QTest::newRow("a read of nothing finds nothing") << "read"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "" << QStringList {} << "";
    QTest::newRow("a write drops the entry with the credentials")
        << "write"
        << "old-pass"
        << "host-pass"
        << ""
        << "typed-pass" << QStringList {kHostKey, kKey} << "typed-pass";
    QTest::newRow("a delete drops every entry") << "delete"
                                                << "old-pass"
                                                << "host-pass"
                                                << "new-pass"
                                                << "" << QStringList {} << "";
    QTest::newRow("a delete drops the earlier entries alone") << "delete"
                                                              << "old-pass"
                                                              << "host-pass"
                                                              << ""
                                                              << "" << QStringList {} << "";
}

// Earlier versions kept the password under the address with its user name and password, then under the
// address without them: such an entry is still found, and the one that names the password goes.
void TestCredentialStore::memory_formerKeyWithCredentials()
{
    QFETCH(QString, operation);
    QFETCH(QString, underFormerKey);
    QFETCH(QString, underHostKey);
    QFETCH(QString, underKey);
    QFETCH(QString, answered);
    QFETCH(QStringList, keysAfter);
    QFETCH(QString, keptAfter);
    MemoryCredentialStore store;
    if (!underFormerKey.isEmpty())
        store.keepUnderKey(kFormerKey, underFormerKey);
    if (!underHostKey.isEmpty())
        store.keepUnderKey(kHostKey, underHostKey);
    if (!underKey.isEmpty())
        store.keepUnderKey(kKey, underKey);
    QSignalSpy read(&store, &CredentialStore::sgnPasswordRead);
    QSignalSpy written(&store, &CredentialStore::sgnPasswordWritten);
    QSignalSpy deleted(&store, &CredentialStore::sgnPasswordDeleted);
    LogCapture log;

    if (operation == QLatin1String("read")) {
        store.readPassword(kWithCredentials);
        QTRY_COMPARE(read.count(), 1);
        QCOMPARE(read.takeFirst(), (QVariantList {kWithCredentials, !answered.isEmpty(), answered}));
    } else if (operation == QLatin1String("write")) {
        store.writePassword(kWithCredentials, answered);
        QTRY_COMPARE(written.count(), 1);
        QCOMPARE(written.takeFirst(), (QVariantList {kWithCredentials, true}));
    } else {
        store.deletePassword(kWithCredentials);
        QTRY_COMPARE(deleted.count(), 1);
        QCOMPARE(deleted.takeFirst(), (QVariantList {kWithCredentials, true}));
    }
    // The former entry goes after the answer.
    const auto sorted = [](QStringList keys) {
        keys.sort();
        return keys;
    };
    keysAfter.sort();
    QTRY_COMPARE(sorted(store.keys()), keysAfter);
    QCOMPARE(store.storedPassword(kWithCredentials), keptAfter);
    QCOMPARE(store.getError(), QString());
    QVERIFY(!log.messages().isEmpty());
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains(QStringLiteral("Secr3tWq")), qPrintable(line));
}

namespace {
// Waits for the store's answer to one operation on addr.
void run(MemoryCredentialStore *store, const QString &operation, const QString &addr, const QString &password = {})
{
    QSignalSpy read(store, &CredentialStore::sgnPasswordRead);
    QSignalSpy written(store, &CredentialStore::sgnPasswordWritten);
    QSignalSpy deleted(store, &CredentialStore::sgnPasswordDeleted);
    if (operation == QLatin1String("read"))
        store->readPassword(addr);
    else if (operation == QLatin1String("write"))
        store->writePassword(addr, password);
    else
        store->deletePassword(addr);
    QTRY_COMPARE(read.count() + written.count() + deleted.count(), 1);
}
} // namespace

void TestCredentialStore::memory_entriesDifferingInCredentialsKeepTheirOwn_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sharedBefore");
    const QString base = QStringLiteral("http://%1127.0.0.1:3471/upd/");
    const QStringList forms {QString(), QStringLiteral("upd:Pw1@"), QStringLiteral("kassa:Pw2@"),
        QStringLiteral("upd:Pw13sl/@"), QStringLiteral("127.0.0.1:3471/PwSameQ@"), QStringLiteral("u%40pd:Pw3@")};
    for (qsizetype i = 0; i < forms.size(); ++i) {
        for (qsizetype j = 0; j < forms.size(); ++j) {
            const QString first = base.arg(forms.at(i));
            const QString second = base.arg(forms.at(j));
            // Under one user name they are one account of the server: one password.
            if (i == j || Vorel::addressWithoutPassword(first) == Vorel::addressWithoutPassword(second))
                continue;
            for (const bool sharedBefore : {false, true})
                QTest::addRow("%s and %s%s", qPrintable(first), qPrintable(second),
                    sharedBefore ? ", one password kept for both by the last version" : "")
                    << first << second << sharedBefore;
        }
    }
}

// Two entries of the server list that differ only in the credentials of their address: the second signing
// in without "remember" leaves the first its remembered password.
void TestCredentialStore::memory_entriesDifferingInCredentialsKeepTheirOwn()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sharedBefore);
    MemoryCredentialStore store;
    if (sharedBefore) {
        store.keepUnderKey(Vorel::addressWithoutCredentials(first).chopped(1), QStringLiteral("first-pass"));
        // The login form reads the first entry's password, then the second's.
        run(&store, QStringLiteral("read"), first);
        run(&store, QStringLiteral("read"), second);
    } else {
        run(&store, QStringLiteral("write"), first, QStringLiteral("first-pass"));
        run(&store, QStringLiteral("write"), second, QStringLiteral("second-pass"));
    }
    run(&store, QStringLiteral("delete"), second);
    QSignalSpy read(&store, &CredentialStore::sgnPasswordRead);
    store.readPassword(first);
    QTRY_COMPARE(read.count(), 1);
    QCOMPARE(read.takeFirst(), (QVariantList {first, true, QStringLiteral("first-pass")}));
    store.readPassword(second);
    QTRY_COMPARE(read.count(), 1);
    QCOMPARE(read.takeFirst(), (QVariantList {second, false, QString()}));
}

// Every form of address: its key names its user name and never its password; other user names, other keys.
void TestCredentialStore::memory_everyAddressFormKeyedWithoutItsPassword()
{
    const QStringList users {QStringLiteral("upd"), QStringLiteral("kassa"), QStringLiteral("u%40pd"),
        QStringLiteral("u#pd"), QStringLiteral("u/pd"), QStringLiteral("127.0.0.1")};
    QStringList passwords {QStringLiteral("")};
    for (const QString &sign : {QStringLiteral("/"), QStringLiteral("@"), QStringLiteral(":"), QStringLiteral("?"),
             QStringLiteral("#"), QStringLiteral("%"), QStringLiteral("%2F"), QStringLiteral("%40")})
        passwords << sign + QStringLiteral("PwQz9") << QStringLiteral("Pw") + sign + QStringLiteral("Qz9")
                  << QStringLiteral("PwQz9") + sign;
    passwords << QStringLiteral("3471/PwQz9");
    MemoryCredentialStore store;
    for (const QString &user : users) {
        const int before = store.count();
        for (const QString &password : std::as_const(passwords)) {
            const QString credentials = user + QLatin1Char(':') + password;
            const QString addr = QStringLiteral("http://%1@127.0.0.1:3471/upd/").arg(credentials);
            run(&store, QStringLiteral("write"), addr, password);
            QCOMPARE(store.storedPassword(addr), password);
        }
        QCOMPARE(store.count(), before + 1);
    }
    for (const QString &key : store.keys())
        QVERIFY2(!key.contains(QStringLiteral("Qz9")), qPrintable(key));
    // A user name written alone may be a token: it is not in the key.
    run(&store, QStringLiteral("write"), QStringLiteral("https://TokQz9@127.0.0.1:3471/upd/"), QStringLiteral("p"));
    QVERIFY(store.keys().contains(QStringLiteral("https://127.0.0.1:3471/upd/")));
}

void TestCredentialStore::memory_emptyAddressIsRefused()
{
    MemoryCredentialStore store;
    QSignalSpy written(&store, &CredentialStore::sgnPasswordWritten);
    store.writePassword(QStringLiteral("  "), QStringLiteral("p1"));
    QVERIFY(written.wait(TestWaits::limitMs()));
    QCOMPARE(written.takeFirst().at(1).toBool(), false);
    QCOMPARE(store.count(), 0);
    QVERIFY(!store.getError().isEmpty());
}

void TestCredentialStore::memory_failingStoreReportsError()
{
    MemoryCredentialStore store;
    const QString addr = QStringLiteral("http://a:1");
    store.writePassword(addr, QStringLiteral("p1"));
    store.setFailing(true);
    QSignalSpy read(&store, &CredentialStore::sgnPasswordRead);
    QSignalSpy deleted(&store, &CredentialStore::sgnPasswordDeleted);
    store.readPassword(addr);
    QVERIFY(read.wait(TestWaits::limitMs()));
    QCOMPARE(read.takeFirst(), (QVariantList {addr, false, QString()}));
    QVERIFY(!store.getError().isEmpty());
    store.deletePassword(addr);
    QVERIFY(deleted.wait(TestWaits::limitMs()));
    QCOMPARE(deleted.takeFirst().at(1).toBool(), false);
    // A failed delete leaves the password where it was; nothing is lost silently.
    store.setFailing(false);
    QVERIFY(store.contains(addr));
}

void TestCredentialStore::keychain_alwaysAnswers()
{
    // The platform store may be missing here (no session bus, no secret service); either way every
    // request must be answered, and a success must be real.
    const QString service = QStringLiteral("VorelRetailTest-%1").arg(QCoreApplication::applicationPid());
    KeychainCredentialStore store(service);
    QSignalSpy written(&store, &CredentialStore::sgnPasswordWritten);
    QSignalSpy read(&store, &CredentialStore::sgnPasswordRead);
    QSignalSpy deleted(&store, &CredentialStore::sgnPasswordDeleted);
    const QString addr = QStringLiteral("http://127.0.0.1:65000");

    store.writePassword(addr, QStringLiteral("kc-pass"));
    QVERIFY(written.wait(TestWaits::limitMs()));
    const bool writeOk = written.takeFirst().at(1).toBool();
    if (!writeOk) {
        // The reason is the operator's, in Russian: not the library's English "Unknown error".
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QVERIFY(!store.getError().isEmpty());
        QVERIFY2(!store.getError().contains(latin), qPrintable(store.getError()));
        store.readPassword(addr);
        QVERIFY(read.wait(TestWaits::limitMs()));
        QCOMPARE(read.takeFirst().at(1).toBool(), false);
        QVERIFY2(!store.getError().contains(latin), qPrintable(store.getError()));
        QSKIP("no platform credential store on this machine; failures were reported");
    }
    store.readPassword(addr);
    QVERIFY(read.wait(TestWaits::limitMs()));
    QCOMPARE(read.takeFirst(), (QVariantList {addr, true, QStringLiteral("kc-pass")}));
    store.deletePassword(addr);
    QVERIFY(deleted.wait(TestWaits::limitMs()));
    QCOMPARE(deleted.takeFirst().at(1).toBool(), true);
    store.readPassword(addr);
    QVERIFY(read.wait(TestWaits::limitMs()));
    QCOMPARE(read.takeFirst().at(1).toBool(), false);
}

// Without a password service every request fails and is logged, with one each request is logged: the lines
// name the server without its user name and password either way.
void TestCredentialStore::keychain_logsNoCredentials()
{
    const QString service = QStringLiteral("VorelRetailTest-%1").arg(QCoreApplication::applicationPid());
    KeychainCredentialStore store(service);
    QSignalSpy written(&store, &CredentialStore::sgnPasswordWritten);
    QSignalSpy read(&store, &CredentialStore::sgnPasswordRead);
    QSignalSpy deleted(&store, &CredentialStore::sgnPasswordDeleted);
    LogCapture log;
    store.writePassword(kWithCredentials, QStringLiteral("kc-pass"));
    QVERIFY(written.wait(TestWaits::limitMs()));
    store.readPassword(kWithCredentials);
    QVERIFY(read.wait(TestWaits::limitMs()));
    store.deletePassword(kWithCredentials);
    QVERIFY(deleted.wait(TestWaits::limitMs()));
    QVERIFY2(log.contains(QStringLiteral("deletePassword [%1]").arg(kKey)), qPrintable(log.messages().join('\n')));
    for (const QString &line : log.messages()) {
        QVERIFY2(!line.contains(QStringLiteral("Secr3tWq")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("kc-pass")), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
