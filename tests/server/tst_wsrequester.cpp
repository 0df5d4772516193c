/*
 * Tests WsRequester end to end against a local DemoServer whose test hook answers with a chosen
 * HTTP status and body, and also checks its static answer normaliser and its gzip helpers
 * directly. initTestCase opens the program logs in a temporary folder and starts one shared server
 * that most tests use. Tests that need another gzip mode, a closed port or an HTTP error server
 * start their own. Every send goes through hook(), so a test can compare the server's last record
 * with what was sent. init makes any warning fail the test, so a test that expects one must first
 * declare it with ignoreMessage.
 */
#include "AddressTexts.h"
#include "AnswerRows.h"
#include "DemoServer.h"
#include "GoodsDifference.h"
#include "HttpErrorServer.h"
#include "LogCapture.h"
#include "PasswordForms.h"
#include "ProgramLogs.h"
#include "ServerExchange.h"
#include "WsRequester.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

// Qt Test fixture: each private slot is a test function, and each slot ending in _data feeds rows
// to the slot of the same name without that suffix.
class TestWsRequester : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void cleanupTestCase();
    void adviceText_shape();
    void answerOf_firstCauseDecides_data();
    void answerOf_firstCauseDecides();
    void send_normalisesAnswer_data();
    void send_normalisesAnswer();
    void send_rowsTheFastReaderLeaves_data();
    void send_rowsTheFastReaderLeaves();
    void send_bigGzipAnswerTheFastReaderLeaves();
    void send_numberBeyondDoublesNamesIt_data();
    void send_numberBeyondDoublesNamesIt();
    void send_refusedConnectionGivesQtText();
    void send_httpErrorShowsNoPartOfThePassword_data();
    void send_httpErrorShowsNoPartOfThePassword();
    void send_gzipBothWays_data();
    void send_gzipBothWays();
    void send_headers_data();
    void send_headers();
    void send_resolvesTrAgainstServerRoot();
    void send_logsNoSecrets();
    void compress_roundTripAndPassThrough();

private:
    // Builds the action that makes the demo server answer with the given HTTP status and raw body
    // text.
    QJsonObject hook(int http, const QString &body) const;
    // Parented to the test object, so it is deleted with it; started once in initTestCase and
    // stopped in cleanupTestCase.
    DemoServer *m_server = nullptr;
    // Removed with its contents when the fixture is destroyed; the program logs of the whole run
    // are written there.
    QTemporaryDir m_logFolder;
};

void TestWsRequester::init()
{
    // Runs before each test function: any warning, whatever its text, fails the test unless the
    // test has already registered it with QTest::ignoreMessage.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestWsRequester::initTestCase()
{
    QVERIFY(m_logFolder.isValid());
    ProgramLogs::open(m_logFolder.path() + QLatin1Char('/'));
    m_server = new DemoServer(this);
    // A failure here aborts the whole run, because no send test can work without the shared
    // server; its error string is shown.
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void TestWsRequester::cleanupTestCase()
{
    m_server->stop();
}

QJsonObject TestWsRequester::hook(int http, const QString &body) const
{
    // The demo server's test hook answers with exactly this status and body.
    return QJsonObject {{"Action", "testAnswer"}, {"Data", QJsonObject {{"Http", http}, {"Body", body}}}};
}

void TestWsRequester::adviceText_shape()
{
    // The UTF-8 size pins the advice text's exact length, with each Cyrillic letter counting two
    // bytes, while the prefix and suffix checks pin its first and last lines.
    QCOMPARE(errorAdviceText.toUtf8().size(), 236);
    QVERIFY(errorAdviceText.startsWith(QStringLiteral("\n\nРекомендуемые действия:\n")));
    QVERIFY(errorAdviceText.endsWith(QStringLiteral("3. Обратитесь в тех. поддержку\n")));
}

void TestWsRequester::answerOf_firstCauseDecides_data()
{
    // Each column mirrors a field of WsRequester::Outcome, and expected is what answerOf must
    // build from it.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("networkFailed");
    QTest::addColumn<QString>("unreadable");
    QTest::addColumn<QJsonObject>("parsed");
    QTest::addColumn<QJsonObject>("expected");

    // The advice text is appended only to the messages the requester writes itself for a bad
    // status; server texts, network texts and the unreadable reason come bare.
    const QString noStatus = QStringLiteral("Ответ сервера не содержит статуса") + errorAdviceText;
    const QString unknownStatus = QStringLiteral("Неизвестный статус ответа сервера") + errorAdviceText;
    const auto err = [](const QString &message) { return QJsonObject {{"Status", "ERR"}, {"Message", message}}; };
    const QJsonObject okBusy {{"Status", "OK"}, {"Message", "Занят"}, {"Data", QJsonArray {1}}};

    // The causes are checked in order: a protocol failure wins over everything. Next comes a
    // network error, which uses the server's Message when it is a string and the network text
    // otherwise. Then comes an unreadable answer, and only then the status.
    QTest::newRow("a failure of the protocol before all else")
        << "Сервер молчит" << true << "не прочитан" << okBusy << err("Сервер молчит");
    // Here the parsed answer says OK and an unreadable reason is set, yet the network error
    // decides, and its result is ERR with the server's own string.
    QTest::newRow("a network error keeps the server's text")
        << QString() << true << "не прочитан" << okBusy << err("Занят");
    // Message 5 is no string, so networkErrorText fills in.
    QTest::newRow("a network error without a text from the server gives the network's")
        << QString() << true << QString() << QJsonObject {{"Status", "ERR"}, {"Message", 5}} << err("Сбой сети");
    QTest::newRow("an unreadable answer says why")
        << QString() << false << "не прочитан" << QJsonObject() << err("не прочитан");
    QTest::newRow("no status") << QString() << false << QString() << QJsonObject {{"Data", QJsonArray()}}
                               << err(noStatus);
    QTest::newRow("a status that is no text")
        << QString() << false << QString() << QJsonObject {{"Status", 1}} << err(noStatus);
    // The status is compared without regard to case and is written back in upper case.
    QTest::newRow("an error in any case, with its text")
        << QString() << false << QString() << QJsonObject {{"Status", "eRr"}, {"Message", "Нет товара"}}
        << err("Нет товара");
    QTest::newRow("an error whose message is no text")
        << QString() << false << QString() << QJsonObject {{"Status", "ERR"}, {"Message", QJsonArray {1}}}
        << err("Текст ошибки отсутствует");
    QTest::newRow("OK in any case keeps any message and the data")
        << QString() << false << QString()
        << QJsonObject {{"Status", "Ok"}, {"Message", QJsonObject {{"a", 1}}}, {"Data", QJsonArray {1}}}
        << QJsonObject {{"Status", "OK"}, {"Message", QJsonObject {{"a", 1}}}, {"Data", QJsonArray {1}}};
    // An OK answer always carries Data, null when absent, but gets a Message only when the server
    // sent one.
    QTest::newRow("OK without message and data gives null data")
        << QString() << false << QString() << QJsonObject {{"Status", "OK"}}
        << QJsonObject {{"Status", "OK"}, {"Data", QJsonValue::Null}};
    QTest::newRow("an unknown status") << QString() << false << QString() << QJsonObject {{"Status", "DONE"}}
                                       << err(unknownStatus);
}

void TestWsRequester::answerOf_firstCauseDecides()
{
    QFETCH(QString, failure);
    QFETCH(bool, networkFailed);
    QFETCH(QString, unreadable);
    QFETCH(QJsonObject, parsed);
    QFETCH(QJsonObject, expected);
    WsRequester::Outcome outcome;
    outcome.failure = failure;
    outcome.networkFailed = networkFailed;
    // Fixed so that the network rows can expect this exact text.
    outcome.networkErrorText = QStringLiteral("Сбой сети");
    outcome.unreadable = unreadable;
    outcome.parsed = parsed;
    // answerOf is static and needs no requester or network, so each cause can be set
    // independently.
    QCOMPARE(WsRequester::answerOf(outcome), expected);
}

void TestWsRequester::send_normalisesAnswer_data()
{
    QTest::addColumn<int>("http");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QJsonObject>("expected");

    const QString noStatus = QStringLiteral("Ответ сервера не содержит статуса") + errorAdviceText;
    const QString unknownStatus = QStringLiteral("Неизвестный статус ответа сервера") + errorAdviceText;
    const QString noText = QStringLiteral("Текст ошибки отсутствует");
    const auto err = [](const QString &message) { return QJsonObject {{"Status", "ERR"}, {"Message", message}}; };

    // Unlike answerOf, these rows go through a real HTTP exchange with the demo server, so parsing
    // and HTTP status take part.
    QTest::newRow("ok in lower case with array data")
        << 200 << R"({"Status":"ok","Data":[1,"два"]})"
        << QJsonObject {{"Status", "OK"}, {"Data", QJsonArray {1, QStringLiteral("два")}}};
    QTest::newRow("ok without data gives null data")
        << 200 << R"({"Status":"OK"})" << QJsonObject {{"Status", "OK"}, {"Data", QJsonValue::Null}};
    QTest::newRow("ok keeps a number message")
        << 200 << R"({"Status":"OK","Message":5,"Data":{"a":1}})"
        << QJsonObject {{"Status", "OK"}, {"Message", 5}, {"Data", QJsonObject {{"a", 1}}}};
    QTest::newRow("Err in mixed case without message") << 200 << R"({"Status":"Err"})" << err(noText);
    QTest::newRow("ERR with an object message") << 200 << R"({"Status":"ERR","Message":{"a":1}})" << err(noText);
    QTest::newRow("ERR with its own text")
        << 200 << R"({"Status":"ERR","Message":"Нет товара"})" << err(QStringLiteral("Нет товара"));
    QTest::newRow("status given as a number") << 200 << R"({"Status":1,"Data":[]})" << err(noStatus);
    QTest::newRow("status missing") << 200 << R"({"Data":[]})" << err(noStatus);
    QTest::newRow("unknown status text") << 200 << R"({"Status":"DONE"})" << err(unknownStatus);
    // An empty body, HTML, a top-level array and broken JSON all give no object with a string
    // Status, so they end as the no-status error rather than as an unreadable answer.
    QTest::newRow("empty body") << 200 << "" << err(noStatus);
    QTest::newRow("html page") << 200 << "<html><body>Bad gateway</body></html>" << err(noStatus);
    QTest::newRow("json array") << 200 << R"([{"Status":"OK"}])" << err(noStatus);
    // Qt names any value it cannot make out a number: no number out of range is shown.
    QTest::newRow("a value that is no JSON") << 200 << R"({"Status":"OK","Data":[q]})" << err(noStatus);
    QTest::newRow("http error keeps the server's message")
        << 500 << R"({"Status":"ERR","Message":"Сервер перегружен"})" << err(QStringLiteral("Сервер перегружен"));
    // A 503 turns even an OK answer into ERR, which keeps the server's string message as
    // answerOf's network rule does.
    QTest::newRow("http error status wins over OK")
        << 503 << R"({"Status":"OK","Message":"Занят"})" << err(QStringLiteral("Занят"));
}

void TestWsRequester::send_normalisesAnswer()
{
    QFETCH(int, http);
    QFETCH(QString, body);
    QFETCH(QJsonObject, expected);

    // A fresh requester for each row, with an empty token, pointed at the shared server.
    WsRequester requester;
    requester.setTokenContext(QString(), m_server->url());
    // send blocks until the exchange ends and returns the normalised object.
    QCOMPARE(requester.send(hook(http, body)), expected);
}

void TestWsRequester::send_rowsTheFastReaderLeaves_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("received");
    QTest::addColumn<QString>("status");

    // The second row holds only an Id, so records with missing fields are compared too.
    const QString goods = R"({"Status":"OK","Message":"","Data":[{"Id":"1","Name":"Чай","Price":2.5},{"Id":"2"}]})";
    QTest::newRow("after a byte order mark") << QStringLiteral("\uFEFF") + goods << true << "OK";
    // The escape is a high surrogate with no low one after it.
    QTest::newRow("a name with half an emoji")
        << R"({"Status":"OK","Data":[{"Id":"1","Name":"Чай \ud83d"},{"Id":"2"}]})" << true << "OK";
    // Qt reads the escaped key as Data, but no rows are handed over as records, so the answer must
    // equal the plain one.
    QTest::newRow("an escaped key that reads as Data")
        << QStringLiteral("\uFEFF") + R"({"Status":"OK","D\u0061ta":[{"Id":"1"}]})" << false << "OK";
    // The leading zero makes Qt refuse the body, so the status is ERR and no rows arrive.
    QTest::newRow("a row Qt refuses") << QStringLiteral("\uFEFF") + R"({"Status":"OK","Data":[{"Id":01}]})" << false
                                      << "ERR";
}

// An answer the fast reader leaves to Qt gives with rows what it gives without them: its rows as records
// where Qt's parser reads them a batch at a time, else the answer as Qt reads it whole.
void TestWsRequester::send_rowsTheFastReaderLeaves()
{
    QFETCH(QString, body);
    QFETCH(bool, received);
    QFETCH(QString, status);

    WsRequester requester;
    requester.setTokenContext(QString(), m_server->url());
    // The same body is sent without a row sink first, to get the reference answer.
    const QJsonObject plain = requester.send(hook(200, body));
    RecordRows<Vorel::Goods> rows;
    const QJsonObject answer = requester.send(hook(200, body), &rows);
    QCOMPARE(answer.value("Status").toString(), status);
    QCOMPARE(rows.received(), received);
    const QList<Vorel::Goods> goods = rows.take();
    if (!received) {
        QVERIFY(goods.isEmpty());
        QCOMPARE(answer, plain);
        return;
    }
    // When rows go to records, the answer keeps every other key but holds an empty Data array.
    QJsonObject expected = plain;
    expected.insert("Data", QJsonArray());
    QCOMPARE(answer, expected);
    const QJsonArray plainRows = plain.value("Data").toArray();
    QCOMPARE(goods.size(), plainRows.size());
    for (qsizetype i = 0; i < goods.size(); ++i)
        QCOMPARE(GoodsDifference::difference(goods.at(i), Vorel::Goods(plainRows.at(i).toObject())), QString());
}

// A big gzip answer the fast reader expands and then leaves to Qt (its last name holds a lone surrogate): its
// rows, read a batch at a time while the text they were read from gives its memory back, are all there.
void TestWsRequester::send_bigGzipAnswerTheFastReaderLeaves()
{
    DemoServer server;
    // A server of its own that compresses every answer, whatever the request.
    QVERIFY2(
        server.start({QStringLiteral("--gzip-answers"), QStringLiteral("always")}), qPrintable(server.errorString()));
    WsRequester requester;
    requester.setTokenContext(QString(), server.url());
    const QString row = QStringLiteral(R"({"Id":"%1","Name":"Товар №%1, описание для объёма ответа, %2"},)");
    QString body = QStringLiteral(R"({"Status":"OK","Data":[)");
    // Each row carries 40 two-byte letters plus text, so 60000 rows push the body past the 10 MiB
    // checked below.
    for (int i = 0; i < 60000; ++i)
        body += row.arg(i).arg(QString(40, QChar(u'ж')));
    // A lone surrogate escape in the final name, placed after all the ordinary rows.
    body += QStringLiteral(R"({"Id":"last","Name":"\ud800"}]})");
    QVERIFY(body.toUtf8().size() > 10 * 1024 * 1024);

    // Reference rows parsed by Qt in one piece: 60000 generated rows plus the last one make 60001.
    const QJsonArray plainRows = QJsonDocument::fromJson(body.toUtf8()).object().value("Data").toArray();
    QCOMPARE(plainRows.size(), 60001);
    RecordRows<Vorel::Goods> rows;
    const QJsonObject answer = requester.send(hook(200, body), &rows);
    // All rows went to the sink, so the answer's Data is an empty array.
    QCOMPARE(answer, (QJsonObject {{"Status", "OK"}, {"Data", QJsonArray()}}));
    QVERIFY(rows.received());
    const QList<Vorel::Goods> goods = rows.take();
    QCOMPARE(goods.size(), plainRows.size());
    for (qsizetype i = 0; i < goods.size(); ++i)
        QCOMPARE(GoodsDifference::difference(goods.at(i), Vorel::Goods(plainRows.at(i).toObject())), QString());
}

void TestWsRequester::send_numberBeyondDoublesNamesIt_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("withRows");

    // The template repeated 20000 times to build a large answer whose last row holds the bad
    // number.
    const QString row = QStringLiteral(R"({"Id":"%1","Name":"Товар №%1, ещё немного текста для объёма","Price":2.5})");
    QString manyRows;
    for (int i = 0; i < 20000; ++i)
        manyRows += row.arg(i) + u',';
    // The cases place the number inside record rows, in a Data object read as plain JSON, in a key
    // after the rows, and at the end of a large answer.
    QTest::newRow("too big, in a row read as records") << R"({"Status":"OK","Data":[{"Id":"1","Price":1e400}]})"
                                                       << "1e400" << true;
    QTest::newRow("too small, in a row read as records") << R"({"Status":"OK","Data":[{"Id":"1","Price":1e-400}]})"
                                                         << "1e-400" << true;
    QTest::newRow("too big, read as JSON") << R"({"Status":"OK","Data":{"Sum":-1.5E+400}})"
                                           << "-1.5E+400" << false;
    QTest::newRow("too small, after the rows read as records")
        << R"({"Status":"OK","Data":[{"Id":"1"}],"Total":2e-400})"
        << "2e-400" << true;
    QTest::newRow("too big, in the last row of a big answer read as records")
        << QStringLiteral(R"({"Status":"OK","Data":[%1{"Id":"last","Price":7e999}]})").arg(manyRows) << "7e999" << true;
}

// An answer that holds a number no double can hold says so and where, read whichever way.
void TestWsRequester::send_numberBeyondDoublesNamesIt()
{
    QFETCH(QString, body);
    QFETCH(QString, number);
    QFETCH(bool, withRows);

    WsRequester requester;
    requester.setTokenContext(QString(), m_server->url());
    RecordRows<Vorel::Goods> rows;
    // The number is escaped because forms such as -1.5E+400 contain characters with meaning in a
    // regular expression.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("Answer unreadable: .*число %1 ").arg(QRegularExpression::escape(number))));
    const QJsonObject answer = requester.send(hook(200, body), withRows ? &rows : nullptr);
    // A 1-based byte offset of the first occurrence. In the first row,
    // {"Status":"OK","Data":[{"Id":"1","Price": is 41 bytes, so 1e400 starts at position 42.
    const qsizetype position = body.toUtf8().indexOf(number.toUtf8()) + 1;
    const QString expected = QStringLiteral("Ответ сервера не прочитан: illegal number — число %1 с позиции %2 ответа "
                                            "вне пределов чисел, которые может прочитать программа.")
                                 .arg(number, QString::number(position))
        + errorAdviceText;
    QCOMPARE(answer, (QJsonObject {{"Status", "ERR"}, {"Message", expected}}));
    // Even when the number comes after complete rows, as with Total, no records are kept.
    QVERIFY(!rows.received());
    QVERIFY(rows.take().isEmpty());
}

void TestWsRequester::send_refusedConnectionGivesQtText()
{
    // The server's port is taken and then freed, so the request goes to an address that refuses
    // connections.
    DemoServer gone;
    QVERIFY2(gone.start(), qPrintable(gone.errorString()));
    const QString url = gone.url();
    gone.stop();

    WsRequester requester;
    requester.setTokenContext(QStringLiteral("t"), url);
    const QJsonObject answer = requester.send(QJsonObject {{"Action", "find"}, {"Type", "Goods"}});
    QCOMPARE(answer.value("Status").toString(), QStringLiteral("ERR"));
    QVERIFY2(answer.value("Message").toString().contains(QLatin1String("refused")),
        qPrintable(answer.value("Message").toString()));
    // The network text from Qt comes without the advice text and without Data.
    QVERIFY(!answer.value("Message").toString().contains(errorAdviceText));
    QVERIFY(!answer.contains("Data"));

    // An HTTP error without a JSON message gives Qt's text for it.
    WsRequester other;
    other.setTokenContext(QString(), m_server->url());
    // The body oops is no JSON, so the message is Qt's text for the 500 status.
    const QJsonObject notJson = other.send(hook(500, QStringLiteral("oops")));
    QCOMPARE(notJson.value("Status").toString(), QStringLiteral("ERR"));
    QVERIFY2(notJson.value("Message").toString().contains(QLatin1String("Internal Server Error")),
        qPrintable(notJson.value("Message").toString()));
}

void TestWsRequester::send_httpErrorShowsNoPartOfThePassword_data()
{
    // The password rows come from the shared password form table.
    addPasswordFormRows();
}

// The network library's text of an HTTP error names the whole address, password and all, in forms of its own
// (a blank written "%20" comes back bare): the message the operator and every log get holds no part of it.
void TestWsRequester::send_httpErrorShowsNoPartOfThePassword()
{
    QFETCH(QString, password);
    HttpErrorServer server;
    QVERIFY(server.start());
    // The user and password are written into the address itself.
    const QString address
        = QStringLiteral("http://%1:%2@127.0.0.1:%3/").arg(kPasswordUser, password, QString::number(server.port()));
    // The handshake refuses an address read otherwise than written: no action is ever sent to one.
    if (!Vorel::isReadAsWritten(address))
        QSKIP("the handshake refuses this address");
    WsRequester requester;
    QString message;
    QString logged;
    {
        // The log object's scope holds only this send, and its text is read before it closes.
        ProgramLogs logs;
        requester.setTokenContext(QStringLiteral("t"), address);
        message = requester.send(QJsonObject {{"Action", "find"}, {"Type", "Goods"}}).value("Message").toString();
        logged = logs.text();
    }
    // Exactly one request reached the server.
    QCOMPARE(server.answered(), 1);
    // The address in the message shows *** in place of the credentials, with the tr path under the
    // root.
    QVERIFY2(message.contains(QStringLiteral("***@127.0.0.1:%1/tr").arg(server.port())), qPrintable(message));
    // An empty result means no piece of the password appears in the message or in the logs.
    QVERIFY2(shownCredentialPiece(message + logged).isEmpty(), qPrintable(message + logged));
}

void TestWsRequester::send_gzipBothWays_data()
{
    QTest::addColumn<bool>("gzipEnabled");
    QTest::addColumn<QString>("answerMode");
    QTest::addColumn<bool>("answerGzipped");

    // Compression of the request follows gzipEnabled, while the server's mode decides the answer:
    // auto answers as the request came, always and never override it.
    QTest::newRow("off, plain both ways") << false << "auto" << false;
    QTest::newRow("on, gzip both ways") << true << "auto" << true;
    QTest::newRow("off, gzip answer still expanded") << false << "always" << true;
    QTest::newRow("on, plain answer passes unchanged") << true << "never" << false;
}

void TestWsRequester::send_gzipBothWays()
{
    QFETCH(bool, gzipEnabled);
    QFETCH(QString, answerMode);
    QFETCH(bool, answerGzipped);

    DemoServer server;
    QVERIFY2(server.start({QStringLiteral("--gzip-answers"), answerMode}), qPrintable(server.errorString()));
    WsRequester requester;
    requester.setTokenContext(QString(), server.url());
    // A public field; each row sets it before the send.
    requester.gzipEnabled = gzipEnabled;

    // Non-ASCII text and a number, so the round trip through compression is checked on multi-byte
    // data.
    const QJsonArray data {QStringLiteral("Молоко 3,2% 1 л"), QStringLiteral("Хлеб «Дарницкий»"), 12.5};
    const QString body = QString::fromUtf8(
        QJsonDocument(QJsonObject {{"Status", "OK"}, {"Data", data}}).toJson(QJsonDocument::Compact));
    LogCapture log;
    const QJsonObject answer = requester.send(hook(200, body));
    QCOMPARE(answer, (QJsonObject {{"Status", "OK"}, {"Data", data}}));

    // The server's record says whether the request came gzipped, whether it gzipped the answer,
    // which headers came, and the decoded request.
    const QJsonObject record = server.lastRecord();
    QCOMPARE(record.value("gzipped").toBool(), gzipEnabled);
    QCOMPARE(record.value("answerGzipped").toBool(), answerGzipped);
    QCOMPARE(record.value("headers").toObject().value("content-encoding").toString(),
        gzipEnabled ? QStringLiteral("gzip") : QString());
    QCOMPARE(record.value("request").toObject(), hook(200, body));
    // Exactly one GZip log line per compressed request, and none when compression is off.
    QCOMPARE(log.count(QStringLiteral("GZip ")), gzipEnabled ? 1 : 0);
    const int plainSize = body.toUtf8().size();
    // The requester logs an UnZip line even for a plain answer, with equal sizes. For a gzipped
    // answer the sizes differ and only the second one equals the plain size.
    if (answerGzipped) {
        QVERIFY(!log.contains(QStringLiteral("UnZip %1 bytes to %1 bytes").arg(plainSize)));
        QVERIFY(log.contains(QStringLiteral("bytes to %1 bytes").arg(plainSize)));
    } else {
        QVERIFY(log.contains(QStringLiteral("UnZip %1 bytes to %1 bytes").arg(plainSize)));
    }
}

void TestWsRequester::send_headers_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("token sent as it is") << QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("empty token still sends the header") << QString();
}

void TestWsRequester::send_headers()
{
    QFETCH(QString, token);
    WsRequester requester;
    // The requester's object name is fixed at construction.
    QCOMPARE(requester.objectName(), QStringLiteral("sys"));
    requester.setTokenContext(token, m_server->url());
    requester.send(QJsonObject {{"Action", "find"}, {"Type", "Goods"}});

    const QJsonObject headers = m_server->lastRecord().value("headers").toObject();
    // The header is sent even for an empty token, as an empty string rather than left out.
    QVERIFY(headers.value("client-application-id").isString());
    QCOMPARE(headers.value("client-application-id").toString(), token);
    QCOMPARE(headers.value("client-application-type").toString(), QStringLiteral("retail"));
    QCOMPARE(headers.value("content-type").toString(), QStringLiteral("application/json"));
    // With gzipEnabled left at its default, no content-encoding header reaches the server.
    QVERIFY(headers.value("content-encoding").isNull());
}

void TestWsRequester::send_resolvesTrAgainstServerRoot()
{
    WsRequester requester;
    // The base address carries a path, yet the hook, reached through the tr address, still answers
    // OK.
    requester.setTokenContext(QString(), m_server->url() + QStringLiteral("api/v1/"));
    const QJsonObject answer = requester.send(hook(200, QStringLiteral(R"({"Status":"OK","Data":[]})")));
    QCOMPARE(answer.value("Status").toString(), QStringLiteral("OK"));
}

void TestWsRequester::send_logsNoSecrets()
{
    const QString token = QStringLiteral("fedcba9876543210fedcba9876543210");
    // 96 repeated characters stand in the Password field; its first 20 must appear in no log line.
    const QString digest = QString(96, QLatin1Char('c'));
    LogCapture log;
    WsRequester requester;
    requester.setTokenContext(token, m_server->url());
    // The token also comes back in the answer under Secret, so masking must cover answer text as
    // well as the context.
    const QString body
        = QStringLiteral(R"({"Status":"OK","Data":[{"Id":"u","Password":"%1","Secret":"%2"}]})").arg(digest, token);
    requester.send(hook(200, body));
    // Logging the token context and the Password field must show *** in place of their values.
    QVERIFY(log.contains(QStringLiteral("set token context ***")));
    QVERIFY(log.contains(QStringLiteral("\"Password\":\"***\"")));
    for (const QString &line : log.messages()) {
        QVERIFY2(!line.contains(token), qPrintable(line));
        QVERIFY2(!line.contains(digest.left(20)), qPrintable(line));
    }
}

void TestWsRequester::compress_roundTripAndPassThrough()
{
    WsRequester requester;
    // The text is repeated 50 times so that compression surely shrinks it.
    const QByteArray original = QStringLiteral("{\"Name\":\"Сыр «Российский»\"}").repeated(50).toUtf8();
    QByteArray packed = original;
    requester.compress(packed);
    QVERIFY(packed.size() < original.size());
    // Every gzip stream begins with the bytes 0x1f 0x8b.
    QCOMPARE(quint8(packed.at(0)), quint8(0x1f));
    QCOMPARE(quint8(packed.at(1)), quint8(0x8b));
    QCOMPARE(requester.uncompress(packed), original);

    QByteArray empty;
    requester.compress(empty);
    QVERIFY(empty.isEmpty());
    QVERIFY(requester.uncompress(QByteArray()).isEmpty());
    // Data without the gzip header passes through unchanged, and so do three bytes that start with
    // the header but are too short to expand.
    QCOMPARE(requester.uncompress(QByteArray("{\"Status\":\"OK\"}")), QByteArray("{\"Status\":\"OK\"}"));
    QCOMPARE(requester.uncompress(QByteArray("\x1f\x8b\x08")), QByteArray("\x1f\x8b\x08"));

    // A damaged stream is not passed on half-expanded.
    QByteArray damaged = packed.left(packed.size() / 2);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("UnZip error")));
    QVERIFY(requester.uncompress(damaged).isEmpty());
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestWsRequester)
#include "tst_wsrequester.moc"
