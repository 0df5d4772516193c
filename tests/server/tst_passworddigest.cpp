/*
 * Tests the password digest helpers. md5Hex gives the lowercase hex MD5 of a text's UTF-8 bytes.
 * keyedDigest joins three such 32-character digests. passwordDigest is keyedDigest under a
 * process-wide key, which building a Storage from settings can set. Because that key outlives a
 * test, cleanup resets it after each test and data row, and init makes any warning fail the
 * running test.
 */
#include "PasswordDigest.h"
#include "Storage.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>

class TestPasswordDigest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void md5Hex_knownValues_data();
    void md5Hex_knownValues();
    void keyedDigest_isThreeDigestsJoined();
    void keyedDigest_swappedArgumentsSwapOuterThirds();
    void keyedDigest_emptyMessageGivesEqualOuterThirds();
    void passwordDigest_shapeAndSensitivity_data();
    void passwordDigest_shapeAndSensitivity();
    void passwordDigest_keyComesFromStorageSettings();
};

void TestPasswordDigest::init()
{
    // Any warning fails the test, so a Storage given a DigestKey that is not a text must fall back
    // to the default without logging.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestPasswordDigest::cleanup()
{
    // Runs after every test function and every data row, so a key set through a Storage never
    // carries into the next one.
    setPasswordDigestKey(QString());
}

void TestPasswordDigest::md5Hex_knownValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty text") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("ascii") << QStringLiteral("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    // A Cyrillic letter is hashed through its two UTF-8 bytes.
    QTest::newRow("cyrillic through utf-8") << QStringLiteral(
        "й") << QString::fromLatin1(QCryptographicHash::hash(QByteArray("\xd0\xb9"), QCryptographicHash::Md5).toHex());
}

void TestPasswordDigest::md5Hex_knownValues()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(md5Hex(text), expected);
}

void TestPasswordDigest::keyedDigest_isThreeDigestsJoined()
{
    const QString key = QStringLiteral("ключ");
    const QString message = QStringLiteral("message");
    const QString digest = keyedDigest(key, message);
    // 96 is three 32-character MD5 hex digests: md5(message+key), md5(md5(message)+md5(key)) and
    // md5(key+message), in that order.
    QCOMPARE(digest.size(), 96);
    QCOMPARE(digest.left(32), md5Hex(message + key));
    QCOMPARE(digest.mid(32, 32), md5Hex(md5Hex(message) + md5Hex(key)));
    QCOMPARE(digest.right(32), md5Hex(key + message));
}

void TestPasswordDigest::keyedDigest_swappedArgumentsSwapOuterThirds()
{
    // Swapping the arguments turns message+key into key+message, so the outer parts trade places.
    // The middle part hashes the two inner digests in the other order, so it changes.
    const QString ab = keyedDigest(QStringLiteral("a"), QStringLiteral("b"));
    const QString ba = keyedDigest(QStringLiteral("b"), QStringLiteral("a"));
    QCOMPARE(ab.left(32), ba.right(32));
    QCOMPARE(ab.right(32), ba.left(32));
    QVERIFY(ab.mid(32, 32) != ba.mid(32, 32));
}

void TestPasswordDigest::keyedDigest_emptyMessageGivesEqualOuterThirds()
{
    // With an empty message, both message+key and key+message are just the key, so the first and
    // last parts are the same digest.
    const QString digest = keyedDigest(QStringLiteral("key"), QString());
    QCOMPARE(digest.left(32), md5Hex(QStringLiteral("key")));
    QCOMPARE(digest.right(32), digest.left(32));
}

void TestPasswordDigest::passwordDigest_shapeAndSensitivity_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("empty password") << QString();
    QTest::newRow("latin") << QStringLiteral("Secret1");
    QTest::newRow("cyrillic") << QStringLiteral("Пароль");
    QTest::newRow("blanks kept") << QStringLiteral(" pass ");
}

void TestPasswordDigest::passwordDigest_shapeAndSensitivity()
{
    QFETCH(QString, password);
    const QString digest = passwordDigest(password);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{96}$")).match(digest).hasMatch());
    // With no key set by a Storage, passwordDigest uses kDefaultDigestKey.
    QCOMPARE(digest, keyedDigest(kDefaultDigestKey, password));
    // Nothing is trimmed or case-folded.
    if (password.toUpper() != password)
        QVERIFY(passwordDigest(password.toUpper()) != digest);
    // " pass " trims to "pass", so a digest that ignored surrounding blanks would fail here.
    if (password.trimmed() != password)
        QVERIFY(passwordDigest(password.trimmed()) != digest);
}

void TestPasswordDigest::passwordDigest_keyComesFromStorageSettings()
{
    QCOMPARE(kDefaultDigestKey.size(), 10);
    {
        // This Storage lives only inside the block. The checks below read the key again with new
        // Storage objects built after it is gone.
        Storage storage(QJsonObject {{QStringLiteral("DigestKey"), QStringLiteral("0123456789")}});
        QCOMPARE(passwordDigestKey(), QStringLiteral("0123456789"));
        QCOMPARE(passwordDigest(QStringLiteral("pw")), keyedDigest(QStringLiteral("0123456789"), QStringLiteral("pw")));
    }
    // A section without the key, or with a key that is not a text, keeps the built-in value.
    Storage plain {QJsonObject()};
    QCOMPARE(passwordDigestKey(), kDefaultDigestKey);
    Storage mistyped(QJsonObject {{QStringLiteral("DigestKey"), 12345}});
    QCOMPARE(passwordDigestKey(), kDefaultDigestKey);
}

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPasswordDigest)
#include "tst_passworddigest.moc"
