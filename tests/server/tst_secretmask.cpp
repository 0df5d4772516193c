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
    void maskSecrets_everyEscapedLetterOfAKey_data();
    void maskSecrets_everyEscapedLetterOfAKey();
    void maskSecrets_everyEscapedLetterOfAToken_data();
    void maskSecrets_everyEscapedLetterOfAToken();
    void maskSecrets_quotedJsonCutAnywhere_data();
    void maskSecrets_quotedJsonCutAnywhere();
};

namespace {
// The secret value of the generated texts; no other text of them holds any two of its letters in a row.
const QString kValue = QStringLiteral("ZqXw7Vy");

// How a text is written inside another: as JSON writers write it, with each quote written "\u0022", or with
// each quote and backslash written "\u0022" and "\u005c".
enum class Quotes
{
    Plain,
    QuoteCode,
    AllCodes
};

QString quoted(const QString &text, Quotes quotes)
{
    QString out(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += quotes == Quotes::Plain ? QStringLiteral("\\\"") : QStringLiteral("\\u0022");
        else if (c == QLatin1Char('\\'))
            out += quotes == Quotes::AllCodes ? QStringLiteral("\\u005c") : QStringLiteral("\\\\");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// The JSON text inner, as the "Message" of a server's answer `levels` times over.
QString inMessages(QString inner, int levels, Quotes quotes)
{
    for (int level = 0; level < levels; ++level)
        inner = QStringLiteral(R"x({"Status":"ERR","Message":)x") + quoted(inner, quotes)
            + QStringLiteral(R"x(,"Id":5})x");
    return inner;
}

// Every secret found on the way from a JSON text down through the texts of its "Message".
bool holdsValue(const QString &text, const QString &piece)
{
    if (text.contains(piece))
        return true;
    const QJsonObject read = QJsonDocument::fromJson(text.toUtf8()).object();
    return read.contains(QStringLiteral("Message"))
        && holdsValue(read.value(QStringLiteral("Message")).toString(), piece);
}
} // namespace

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

// Each letter of each secret key written as "\uXXXX" (either case of the hexadecimal digits), the key at
// the top or inside one or two messages, their quotes written each way JSON writers write them.
void TestSecretMask::maskSecrets_everyEscapedLetterOfAKey_data()
{
    QTest::addColumn<QString>("text");
    for (const QString &key : {QStringLiteral("Password"), QStringLiteral("Secret"), QStringLiteral("pASSWORD")}) {
        for (qsizetype at = 0; at < key.size(); ++at) {
            for (const bool upper : {false, true}) {
                QString code = QString::number(key.at(at).unicode(), 16).rightJustified(4, QLatin1Char('0'));
                if (upper)
                    code = code.toUpper();
                const QString written = key.left(at) + QStringLiteral("\\u") + code + key.mid(at + 1);
                const QString inner = QStringLiteral(R"x({"%1":"%2","Id":1})x").arg(written, kValue);
                for (int levels = 0; levels <= 2; ++levels) {
                    for (const Quotes quotes : {Quotes::Plain, Quotes::QuoteCode, Quotes::AllCodes}) {
                        if (levels == 0 && quotes != Quotes::Plain)
                            continue;
                        QTest::addRow("%s, %d level(s), quotes %d", qPrintable(written), levels, int(quotes))
                            << inMessages(inner, levels, quotes);
                    }
                }
            }
        }
    }
}

// The value is masked at its level, and the text stays the JSON it was, down to the innermost message.
void TestSecretMask::maskSecrets_everyEscapedLetterOfAKey()
{
    QFETCH(QString, text);
    QVERIFY(holdsValue(text, kValue));
    const QString masked = maskSecrets(text);
    QVERIFY2(!holdsValue(masked, kValue), qPrintable(masked));
    QJsonParseError error {};
    QJsonDocument::fromJson(masked.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(masked.count(QStringLiteral("***")), 1);
}

// A connection token with one of its letters written "\uXXXX", at the top of a message or one level in.
void TestSecretMask::maskSecrets_everyEscapedLetterOfAToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("text");
    const QString token = QStringLiteral("b0a1b2c3d4e5f60718293a4b5c6d7e8f");
    for (qsizetype at = 0; at < token.size(); ++at) {
        const QString code = QString::number(token.at(at).unicode(), 16).rightJustified(4, QLatin1Char('0'));
        const QString written = token.left(at) + QStringLiteral("\\u") + code + token.mid(at + 1);
        QTest::addRow("letter %d in a message", int(at))
            << token << QStringLiteral(R"x({"Message":"token %1 refused"})x").arg(written);
        QTest::addRow("letter %d one level in", int(at))
            << token << inMessages(QStringLiteral(R"x({"Token":"%1"})x").arg(written), 1, Quotes::Plain);
        QTest::addRow("letter %d one level in, its backslash written as a code", int(at))
            << token << inMessages(QStringLiteral(R"x({"Token":"%1"})x").arg(written), 1, Quotes::AllCodes);
    }
}

void TestSecretMask::maskSecrets_everyEscapedLetterOfAToken()
{
    QFETCH(QString, token);
    QFETCH(QString, text);
    const QString masked = maskSecrets(text, {token});
    QVERIFY2(!holdsValue(masked, token), qPrintable(masked));
    QVERIFY2(masked.contains(QStringLiteral("***")), qPrintable(masked));
    QJsonParseError error {};
    QJsonDocument::fromJson(masked.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

// A server's message quoting a request it cut, at every place of the quoted JSON: the secret's piece is
// masked, and the answer around the message stays JSON with all it holds after the message.
void TestSecretMask::maskSecrets_quotedJsonCutAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("piece");
    const QStringList requests {QStringLiteral(R"x({"Login":"adm","Password":"%1","Id":1})x").arg(kValue),
        QStringLiteral(R"x({"Secret":["%1","x"],"Id":1})x").arg(kValue),
        QStringLiteral(R"x({"Pass\u0077ord":"%1"})x").arg(kValue),
        QStringLiteral(R"x({"Reason":"{\"Password\":\"%1\"}"})x").arg(kValue)};
    for (qsizetype r = 0; r < requests.size(); ++r) {
        const QString &request = requests.at(r);
        const qsizetype valueAt = request.indexOf(kValue);
        for (qsizetype cut = 1; cut < request.size(); ++cut) {
            const QString piece
                = cut > valueAt + 1 ? request.mid(valueAt, qMin(cut, valueAt + kValue.size()) - valueAt) : QString();
            for (int levels = 1; levels <= 2; ++levels) {
                for (const Quotes quotes : {Quotes::Plain, Quotes::QuoteCode}) {
                    QTest::addRow("request %d cut at %d, %d level(s), quotes %d", int(r), int(cut), levels, int(quotes))
                        << inMessages(QStringLiteral("refused: ") + request.left(cut), levels, quotes) << piece;
                }
            }
        }
    }
}

void TestSecretMask::maskSecrets_quotedJsonCutAnywhere()
{
    QFETCH(QString, text);
    QFETCH(QString, piece);
    const QString masked = maskSecrets(text);
    QJsonParseError error {};
    const QJsonObject read = QJsonDocument::fromJson(masked.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(masked));
    QCOMPARE(read.value(QStringLiteral("Id")).toInt(), 5);
    if (!piece.isEmpty())
        QVERIFY2(!holdsValue(masked, piece), qPrintable(masked));
}

QTEST_GUILESS_MAIN(TestSecretMask)
#include "tst_secretmask.moc"
