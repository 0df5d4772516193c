#include "KeychainCredentialStore.h"
#include "MemoryCredentialStore.h"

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
    void memory_emptyAddressIsRefused();
    void memory_failingStoreReportsError();
    void keychain_alwaysAnswers();
};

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
    QTest::newRow("trailing slash") << "http://127.0.0.1:3332/"
                                    << "http://127.0.0.1:3332";
    QTest::newRow("blanks around") << "  http://127.0.0.1:3332 "
                                   << "http://127.0.0.1:3332";
}

void TestCredentialStore::memory_addressFormsShareOneKey()
{
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    MemoryCredentialStore store;
    store.writePassword(written, QStringLiteral("p1"));
    QVERIFY(store.contains(readBack));
    QCOMPARE(store.storedPassword(readBack), QStringLiteral("p1"));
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

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
