// The masking of secrets in log and dump texts where a JSON text is carried inside a text of another: a
// server's message quoting what it refused writes the keys and values of the quoted JSON escaped.
#include "SecretMask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestSecretMask : public QObject
{
    Q_OBJECT

private slots:
    void maskSecrets_jsonInsideAText_data();
    void maskSecrets_jsonInsideAText();
    void maskSecrets_givenSecretsWrittenEscaped_data();
    void maskSecrets_givenSecretsWrittenEscaped();
};

void TestSecretMask::maskSecrets_jsonInsideAText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a list under an escaped key")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\"Password\":[\"p1\",\"p2\"]}"})x")
        << QStringLiteral(R"x({"Status":"ERR","Message":"bad: {\"Password\":\"***\"}"})x");
    QTest::newRow("an escaped text value") << QStringLiteral(R"x({"Message":"bad \"Password\":\"p3\", again"})x")
                                           << QStringLiteral(R"x({"Message":"bad \"Password\":\"***\", again"})x");
    QTest::newRow("a record under Secret in another case")
        << QStringLiteral(R"x({"Message":"{\"SECRET\" : {\"Key\":\"k1\",\"Salt\":[\"s1\"]},\"Id\":\"x\"}"})x")
        << QStringLiteral(R"x({"Message":"{\"SECRET\" : \"***\",\"Id\":\"x\"}"})x");
    QTest::newRow("quotes, brackets and backslashes inside the escaped value")
        << QStringLiteral(R"x({"Message":"{\"Password\":\"a\\\"]}\\\\\",\"Id\":\"x\"}"})x")
        << QStringLiteral(R"x({"Message":"{\"Password\":\"***\",\"Id\":\"x\"}"})x");
    QTest::newRow("a number under an escaped key") << QStringLiteral(R"x({"Message":"{\"password\":12345}"})x")
                                                   << QStringLiteral(R"x({"Message":"{\"password\":\"***\"}"})x");
    QTest::newRow("an indented JSON inside a text")
        << QStringLiteral(R"x({"Message":"{\n    \"Password\": \"p4\",\n    \"Secret\":\n        [\"s2\"]\n}"})x")
        << QStringLiteral(R"x({"Message":"{\n    \"Password\": \"***\",\n    \"Secret\":\n        \"***\"\n}"})x");
    QTest::newRow("a JSON text inside a text inside a text")
        << QStringLiteral(R"x({"Message":"{\"Reason\":\"{\\\"Password\\\":\\\"p5\\\",\\\"Id\\\":1}\"}"})x")
        << QStringLiteral(R"x({"Message":"{\"Reason\":\"{\\\"Password\\\":\\\"***\\\",\\\"Id\\\":1}\"}"})x");
    QTest::newRow("cut off inside an escaped list") << QStringLiteral(R"x({"Message":"bad: {\"Password\":[\"p6)x")
                                                    << QStringLiteral(R"x({"Message":"bad: {\"Password\":\"***\")x");
    QTest::newRow("cut off inside an escaped text")
        << QStringLiteral(R"x({"Message":"\"Secret\":\"s3)x") << QStringLiteral(R"x({"Message":"\"Secret\":\"***\")x");
    QTest::newRow("longer escaped keys stay")
        << QStringLiteral(R"x({"Message":"{\"ClientSecret\":\"c\",\"passwordHint\":\"h\"}"})x")
        << QStringLiteral(R"x({"Message":"{\"ClientSecret\":\"c\",\"passwordHint\":\"h\"}"})x");
    // Some JSON writers write a quote inside a text as "\u0022"; one level further in as "\\u0022".
    QTest::newRow("quotes written as \\u0022")
        << QStringLiteral(R"x({"Message":"bad: {\u0022Password\u0022:\u0022p9\u0022,\u0022Id\u0022:1}"})x")
        << QStringLiteral(R"x({"Message":"bad: {\u0022Password\u0022:\u0022***\u0022,\u0022Id\u0022:1}"})x");
    QTest::newRow("a list under a key written with \\u0022")
        << QStringLiteral(R"x({"Message":"{\u0022Secret\u0022:[\u0022s4\u0022,\u0022]\u0022],\u0022Id\u0022:2}"})x")
        << QStringLiteral(R"x({"Message":"{\u0022Secret\u0022:\u0022***\u0022,\u0022Id\u0022:2}"})x");
    QTest::newRow("a JSON text inside a text inside a text, quotes written as \\u0022")
        << QStringLiteral(
               R"x({"Message":"{\u0022Reason\u0022:\u0022{\\u0022Password\\u0022:\\u0022p10\\u0022}\u0022}"})x")
        << QStringLiteral(
               R"x({"Message":"{\u0022Reason\u0022:\u0022{\\u0022Password\\u0022:\\u0022***\\u0022}\u0022}"})x");
    QTest::newRow("a key written with \\u0022, its value with a backslash")
        << QStringLiteral(R"x({"Message":"{\u0022Password\u0022:\"p11\"}"})x")
        << QStringLiteral(R"x({"Message":"{\u0022Password\u0022:\u0022***\u0022}"})x");
    QTest::newRow("cut off inside a text written with \\u0022")
        << QStringLiteral(R"x({"Message":"{\u0022Password\u0022:\u0022p12)x")
        << QStringLiteral(R"x({"Message":"{\u0022Password\u0022:\u0022***\u0022)x");
    QTest::newRow("a backslash and u0022 of a text are no quote")
        << QStringLiteral(R"x({"Message":"C:\\u0022Password\\u0022 is a folder"})x")
        << QStringLiteral(R"x({"Message":"C:\\u0022Password\\u0022 is a folder"})x");
    QTest::newRow("plain and escaped keys in one answer")
        << QStringLiteral(R"x({"Password":"p7","Message":"\"Password\":\"p8\""})x")
        << QStringLiteral(R"x({"Password":"***","Message":"\"Password\":\"***\""})x");
}

// Whatever level a key is written at, its value is masked at that level: a dump that was JSON stays JSON,
// and the message in it, read, is masked JSON as well.
void TestSecretMask::maskSecrets_jsonInsideAText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString masked = maskSecrets(text);
    QCOMPARE(masked, expected);
    QJsonParseError before {};
    const QJsonObject read = QJsonDocument::fromJson(text.toUtf8(), &before).object();
    if (before.error != QJsonParseError::NoError)
        return;
    QJsonParseError after {};
    const QJsonObject maskedRead = QJsonDocument::fromJson(masked.toUtf8(), &after).object();
    QCOMPARE(after.error, QJsonParseError::NoError);
    const QString message = read.value("Message").toString();
    QCOMPARE(maskedRead.value("Message").toString(), maskSecrets(message));
}

void TestSecretMask::maskSecrets_givenSecretsWrittenEscaped_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString token = QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
    QTest::newRow("a token inside a quoted request")
        << token << QStringLiteral(R"x({"Message":"{\"Token\":\"%1\"} refused"})x").arg(token)
        << QStringLiteral(R"x({"Message":"{\"Token\":\"***\"} refused"})x");
    const QString quoted = QStringLiteral(R"x(p"q\r)x");
    QTest::newRow("a secret with a quote and a backslash, as a JSON text writes it")
        << quoted << QStringLiteral(R"x({"Message":"Value p\"q\\r refused"})x")
        << QStringLiteral(R"x({"Message":"Value *** refused"})x");
    QTest::newRow("the same one level deeper")
        << quoted << QStringLiteral(R"x({"Message":"{\"Value\":\"p\\\"q\\\\r\"}"})x")
        << QStringLiteral(R"x({"Message":"{\"Value\":\"***\"}"})x");
    QTest::newRow("as it is") << quoted << QStringLiteral(R"x(Value p"q\r refused)x")
                              << QStringLiteral("Value *** refused");
}

void TestSecretMask::maskSecrets_givenSecretsWrittenEscaped()
{
    QFETCH(QString, secret);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(maskSecrets(text, {secret}), expected);
}

QTEST_GUILESS_MAIN(TestSecretMask)
#include "tst_secretmask.moc"
