/*
 * Exercises Storage against DemoServer: the connection handshake and server kind detection,
 * sign-in by password proof, the shape of find and save requests, error texts, dumps, and which
 * action may start while another waits for its answer. A shared m_server started in initTestCase
 * serves tests that need no special options. Other tests start their own DemoServer with arguments
 * such as --delay, --kind or --status. Nested actions come from QTimer::singleShot callbacks that
 * fire while Storage waits for an answer. The server's lastRequest, records and arrivals show what
 * actually reached it. secrets_neverInLogsOrDumps swaps in the program's message handler and then
 * puts Qt Test's handler back.
 */
#include "Dao.h"
#include "DemoServer.h"
#include "LogCapture.h"
#include "PasswordDigest.h"
#include "ServerSession.h"
#include "Storage.h"
#include "WsRequester.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase first whatever the order of declaration, and it calls init before
    // each test function.
    void init();
    void initTestCase();
    void cleanupTestCase();
    // First on purpose: the tests after it expect their messages through Qt Test's handler.
    void secrets_neverInLogsOrDumps();
    void connectToServer_kinds_data();
    void connectToServer_kinds();
    void connectToServer_failures_data();
    void connectToServer_failures();
    void connectToServer_gzipNeedsBothSides_data();
    void connectToServer_gzipNeedsBothSides();
    void actions_beforeConnectionFailWithMessage();
    void auth_sendsProofNotPassword_data();
    void auth_sendsProofNotPassword();
    void auth_digestKeySharedWithServer_data();
    void auth_digestKeySharedWithServer();
    void find_requestShape_data();
    void find_requestShape();
    void find_returnsServerRecords();
    void find_escapedFilterMatchesLiterally_data();
    void find_escapedFilterMatchesLiterally();
    void find_wrongStatusIsError();
    void saveInternal_roundTrip();
    void busy_refusesNestedActions();
    void background_operatorActionsGoBetweenTwoOfItsActions();
    void waiting_whatMayStartMeanwhile_data();
    void waiting_whatMayStartMeanwhile();
    void keepAlive_operatorsFindGoesAfterItsAnswer();
    void dumps_writeQueryAndResponseFiles();

private:
    // Returns true only when connectToServer succeeds and auth then reports no failure. The
    // default credentials are the plain login that DemoServer accepts in the auth rows.
    bool connectAndLogin(Storage &storage, DemoServer &server, const QString &login = QStringLiteral("admin"),
        const QString &password = QStringLiteral("admin123"));
    // Parented to the test object, started once in initTestCase and stopped in cleanupTestCase.
    // Tests that need no special server options share it.
    DemoServer *m_server = nullptr;
};

void TestStorage::init()
{
    // Any unannounced warning fails the current test.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestStorage::initTestCase()
{
    // Removes files left in the data folder, such as dumps and logs, before any test writes there.
    QDir(Vorel::getDataFolder()).removeRecursively();
    m_server = new DemoServer(this);
    // On failure, the server's errorString becomes the failure message.
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void TestStorage::cleanupTestCase()
{
    m_server->stop();
}

bool TestStorage::connectAndLogin(Storage &storage, DemoServer &server, const QString &login, const QString &password)
{
    if (!storage.connectToServer(server.address()))
        return false;
    return storage.auth(login, password).failed == 0;
}

void TestStorage::connectToServer_kinds_data()
{
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("kindText");
    // kind is compared as the integer value of serverKind: 1 for cash, 2 for retail, 0 for
    // unknown.
    QTest::newRow("cash server") << QStringList {"--kind", "cash"} << 1 << "CashServer";
    QTest::newRow("retail server") << QStringList {"--kind", "retail"} << 2 << "RetailServer";
    QTest::newRow("both words: cash wins") << QStringList {"--app-id", "CashServer for Retail"} << 1 << "CashServer";
    QTest::newRow("only the word Retail") << QStringList {"--app-id", "Retail 1.0"} << 2 << "RetailServer";
    QTest::newRow("unknown application") << QStringList {"--app-id", "Something 1.0"} << 0 << "???";
    QTest::newRow("case matters") << QStringList {"--app-id", "cashserver"} << 0 << "???";
}

void TestStorage::connectToServer_kinds()
{
    QFETCH(QStringList, serverArgs);
    QFETCH(int, kind);
    QFETCH(QString, kindText);
    DemoServer server;
    QVERIFY2(server.start(serverArgs), qPrintable(server.errorString()));
    // Braces are used because Storage storage(QJsonObject()) would declare a function. An empty
    // section leaves every option at its default.
    Storage storage {QJsonObject()};
    QVERIFY2(storage.connectToServer(server.address()), qPrintable(storage.errorText));
    QCOMPARE(int(storage.serverKind), kind);
    QCOMPARE(storage.serverKindText, kindText);
    QVERIFY(storage.errorText.isEmpty());
    // A successful connection leaves a requester that is a child of storage, aimed at the server's
    // URL and carrying the token from the handshake.
    QVERIFY(storage.requester);
    QCOMPARE(storage.requester->parent(), &storage);
    QCOMPARE(storage.requester->serverUrl, server.url());
    QCOMPARE(storage.requester->token, storage.tokenAuth.token);
}

void TestStorage::connectToServer_failures_data()
{
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("kindText");
    // Even when the connection is refused, the server kind has already been read and stays in
    // serverKindText.
    QTest::newRow("old server") << QStringList {"--old-server", "--kind", "cash"} << false
                                << "Попытка подключения к устаревшему серверу (нет токена)"
                                << "CashServer";
    QTest::newRow("refused token") << QStringList {"--refuse-put"} << false
                                   << "Ошибка получения токена авторизации CashServer (401)"
                                   << "RetailServer";
    QTest::newRow("no server") << QStringList() << true << "Ошибка соединения с сервером:\n"
                               << "???";
}

void TestStorage::connectToServer_failures()
{
    QFETCH(QStringList, serverArgs);
    QFETCH(bool, stopped);
    QFETCH(QString, expected);
    QFETCH(QString, kindText);
    DemoServer server;
    QVERIFY2(server.start(serverArgs), qPrintable(server.errorString()));
    if (stopped)
        server.stop();
    Storage storage {QJsonObject()};
    // The refused token is also logged as a warning, and it must be announced here or
    // failOnWarning would fail the row.
    if (expected.contains("(401)"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PUT auth error: 401 - "));
    QVERIFY(!storage.connectToServer(server.address()));
    QVERIFY2(storage.errorText.startsWith(expected), qPrintable(storage.errorText));
    QCOMPARE(storage.serverKindText, kindText);
    // No failure leaves a requester behind.
    QVERIFY(!storage.requester);
}

void TestStorage::connectToServer_gzipNeedsBothSides_data()
{
    QTest::addColumn<QJsonValue>("configured");
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<bool>("expected");
    // Gzip is used only when the configuration allows it and the server announces it.
    QTest::newRow("allowed and announced") << QJsonValue(true) << QStringList() << true;
    QTest::newRow("switched off in the configuration") << QJsonValue(false) << QStringList() << false;
    QTest::newRow("not announced by the server") << QJsonValue(true) << QStringList {"--no-gzip"} << false;
    // A string is no boolean, so the default (on) stays.
    QTest::newRow("the text false is no boolean and leaves it on")
        << QJsonValue(QStringLiteral("false")) << QStringList() << true;
}

void TestStorage::connectToServer_gzipNeedsBothSides()
{
    QFETCH(QJsonValue, configured);
    QFETCH(QStringList, serverArgs);
    QFETCH(bool, expected);
    DemoServer server;
    QVERIFY2(server.start(serverArgs), qPrintable(server.errorString()));
    Storage storage(QJsonObject {{"GzipEnabled", configured}});
    QVERIFY(connectAndLogin(storage, server));
    QCOMPARE(storage.requester->gzipEnabled, expected);

    FindQuery query;
    query.recordType = QStringLiteral("SalesGroup");
    const StorageResult result = storage.find(query);
    QCOMPARE(result.failed, 0);
    QCOMPARE(result.data.toArray().size(), 6);
    // lastRecord shows whether the request actually arrived compressed, not only what the client
    // flag says.
    QCOMPARE(server.lastRecord().value("gzipped").toBool(), expected);
}

void TestStorage::actions_beforeConnectionFailWithMessage()
{
    Storage storage {QJsonObject()};
    // One warning for each refused action: find, saveInternal and auth.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("before any connection"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("before any connection"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("before any connection"));
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    const StorageResult found = storage.find(query);
    QCOMPARE(found.failed, 1);
    QCOMPARE(found.message, QStringLiteral("Нет соединения с сервером"));
    // find copies its message into errorText as well as returning it.
    QCOMPARE(storage.errorText, found.message);
    QVERIFY(found.data.isNull());
    QCOMPARE(storage.saveInternal("Goods", "Goods", QJsonObject {{"Id", "x"}}).failed, 1);
    QCOMPARE(storage.auth("admin", "admin123").failed, 1);
    // The refused actions leave busy false.
    QVERIFY(!storage.busy);
}

void TestStorage::auth_sendsProofNotPassword_data()
{
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("failed");
    QTest::newRow("retail server, plain login") << QStringList() << "admin"
                                                << "admin123" << 0;
    QTest::newRow("retail server, login with domain") << QStringList() << "shop1@kassir"
                                                      << "kassa1" << 0;
    QTest::newRow("cash server, user part only") << QStringList {"--kind", "cash"} << "starshiy"
                                                 << "kassa2" << 0;
    QTest::newRow("wrong password") << QStringList() << "admin"
                                    << "Admin123" << 1;
    QTest::newRow("unknown user") << QStringList() << "nobody"
                                  << "admin123" << 1;
    QTest::newRow("deleted user") << QStringList() << "uvolen"
                                  << "old1" << 1;
}

void TestStorage::auth_sendsProofNotPassword()
{
    QFETCH(QStringList, serverArgs);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, failed);

    DemoServer server;
    QVERIFY2(server.start(serverArgs), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(storage.connectToServer(server.address()));
    // auth must leave errorText untouched on success and on failure; this placeholder shows
    // whether it was overwritten.
    storage.errorText = QStringLiteral("earlier text");
    const StorageResult result = storage.auth(login, password);
    QCOMPARE(result.failed, failed);
    QCOMPARE(storage.errorText, QStringLiteral("earlier text"));
    if (failed)
        QCOMPARE(result.message, QStringLiteral("Неверное имя пользователя или пароль"));
    else
        QCOMPARE(result.data.toObject().value("Id").toString(), login.section('@', -1));

    // The server must receive md5Hex of the password's digest followed by the token, and never the
    // password itself. The login goes out unchanged, domain included.
    const QString proof = md5Hex(passwordDigest(password) + storage.tokenAuth.token);
    const QJsonObject expected {{"Action", "auth"},
        {"Conditions",
            QJsonArray {QJsonObject {{"Name", "Id"}, {"Type", "$eq"}, {"Value", login}},
                QJsonObject {{"Name", "Secret"}, {"Type", "$eq"}, {"Value", proof}}}}};
    QCOMPARE(server.lastRequest(), expected);
}

void TestStorage::auth_digestKeySharedWithServer_data()
{
    QTest::addColumn<QString>("programKey");
    QTest::addColumn<QString>("serverKey");
    QTest::addColumn<int>("failed");
    QTest::newRow("same key from one configuration") << "k3y-0f-10!"
                                                     << "k3y-0f-10!" << 0;
    // An empty key means no DigestKey entry at all, so each side falls back to its built-in key.
    QTest::newRow("built-in key on both sides") << ""
                                                << "" << 0;
    QTest::newRow("program with another key is refused") << "k3y-0f-10!"
                                                         << "" << 1;
}

void TestStorage::auth_digestKeySharedWithServer()
{
    QFETCH(QString, programKey);
    QFETCH(QString, serverKey);
    QFETCH(int, failed);

    // Both sides read the key from the same configuration file.
    QTemporaryDir dir;
    const QString configPath = dir.filePath("VorelRetail.conf");
    QJsonObject section;
    if (!serverKey.isEmpty())
        section.insert("DigestKey", serverKey);
    QFile config(configPath);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QJsonDocument(QJsonObject {{"Storage", section}}).toJson());
    config.close();

    DemoServer server;
    QVERIFY2(server.start({"--config", configPath}), qPrintable(server.errorString()));
    QJsonObject programSection;
    if (!programKey.isEmpty())
        programSection.insert("DigestKey", programKey);
    Storage storage(programSection);
    QVERIFY(storage.connectToServer(server.address()));
    const StorageResult result = storage.auth("kassir", "kassa1");
    // The key is reset before QCOMPARE, which returns on a mismatch, so no later test signs in
    // with a key left over from the program's section.
    setPasswordDigestKey(QString());
    QCOMPARE(result.failed, failed);
}

void TestStorage::find_requestShape_data()
{
    QTest::addColumn<QString>("recordType");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QList<FindCondition>>("conditions");
    QTest::addColumn<QJsonValue>("pipeline");
    QTest::addColumn<QStringList>("orderBy");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QJsonObject>("expected");

    // Builds the JSON form that every condition takes in a request: Name, Type and Value.
    const auto cond = [](const QString &name, const QString &type, const QJsonValue &value) {
        return QJsonObject {{"Name", name}, {"Type", type}, {"Value", value}};
    };
    const QList<FindCondition> notDeleted {FindCondition("Deleted", OpEq, false)};

    // An empty collection makes the record type serve as the collection. Limit 0 and Skip 0 are
    // left out of the request.
    QTest::newRow("record type as collection, one condition")
        << "User"
        << "" << notDeleted << QJsonValue() << QStringList {"+Name"} << 0 << 0 << 0
        << QJsonObject {{"Type", "User"}, {"Action", "find"},
               {"Conditions", QJsonArray {cond("Deleted", "$eq", false)}}, {"OrderBy", QJsonArray {"+Name"}}};
    // With a separate collection, Type names the collection, and a Type $eq condition on the
    // record type goes before the given conditions.
    QTest::newRow("shared collection filters on the record type")
        << "Check"
        << "CashDocuments" << notDeleted << QJsonValue() << QStringList() << 0 << 0 << 0
        << QJsonObject {{"Type", "CashDocuments"}, {"Action", "find"},
               {"Conditions", QJsonArray {cond("Type", "$eq", "Check"), cond("Deleted", "$eq", false)}}};
    // An empty condition list drops the Conditions key instead of sending an empty array.
    QTest::newRow("no conditions sends no key") << "Goods"
                                                << "Goods" << QList<FindCondition>() << QJsonValue() << QStringList()
                                                << 0 << 0 << 0 << QJsonObject {{"Type", "Goods"}, {"Action", "find"}};
    // Value2 is sent only for the between condition; the $eq condition's null second value adds no
    // key. A limit of 100 is sent as Limit.
    QTest::newRow("between with two values, null second value left out")
        << "WhDocuments"
        << ""
        << QList<FindCondition> {FindCondition("Position", OpBetween, "2024-03-05", "2024-03-06"),
               FindCondition("Number", OpEq, "15")}
        << QJsonValue() << QStringList {"-Position"} << 100 << 0 << 0
        << QJsonObject {{"Type", "WhDocuments"}, {"Action", "find"},
               {"Conditions",
                   QJsonArray {QJsonObject {{"Name", "Position"}, {"Type", "$between"}, {"Value", "2024-03-05"},
                                   {"Value2", "2024-03-06"}},
                       cond("Number", "$eq", "15")}},
               {"OrderBy", QJsonArray {"-Position"}}, {"Limit", 100}};
    // Operator code 99 has no text, so its Type goes out as an empty string while Value stays the
    // number.
    QTest::newRow("unknown operator code is sent as empty text")
        << "Goods"
        << "" << QList<FindCondition> {FindCondition("Price", 99, 1.5)} << QJsonValue() << QStringList() << 0 << 0 << 0
        << QJsonObject {{"Type", "Goods"}, {"Action", "find"}, {"Conditions", QJsonArray {cond("Price", "", 1.5)}}};
    // A nonzero skip is sent, and an empty pipeline array adds no key.
    QTest::newRow("skip sent when set, empty pipeline not sent")
        << "Goods"
        << "" << QList<FindCondition>() << QJsonValue(QJsonArray()) << QStringList() << 0 << 5 << 0
        << QJsonObject {{"Type", "Goods"}, {"Action", "find"}, {"Skip", 5}};
    const QJsonArray stage {QJsonObject {{"$match", QJsonObject {{"Deleted", false}}}}};
    // In mode 0 the action stays "find", yet a non-empty pipeline is still sent.
    QTest::newRow("one-stage pipeline sent even in find mode")
        << "Goods"
        << "" << QList<FindCondition>() << QJsonValue(stage) << QStringList() << 0 << 0 << 0
        << QJsonObject {{"Type", "Goods"}, {"Action", "find"}, {"Pipeline", stage}};
    // Mode 1 turns the action into "pipeline".
    QTest::newRow("pipeline mode") << "GoodsBalance"
                                   << "" << QList<FindCondition>() << QJsonValue(stage) << QStringList() << 0 << 0 << 1
                                   << QJsonObject {
                                          {"Type", "GoodsBalance"}, {"Action", "pipeline"}, {"Pipeline", stage}};
}

void TestStorage::find_requestShape()
{
    QFETCH(QString, recordType);
    QFETCH(QString, collection);
    QFETCH(QList<FindCondition>, conditions);
    QFETCH(QJsonValue, pipeline);
    QFETCH(QStringList, orderBy);
    QFETCH(int, limit);
    QFETCH(int, skip);
    QFETCH(int, mode);
    QFETCH(QJsonObject, expected);

    Storage storage {QJsonObject()};
    QVERIFY(connectAndLogin(storage, *m_server));
    FindQuery query;
    query.recordType = recordType;
    query.collection = collection;
    query.conditions = conditions;
    query.pipeline = pipeline;
    query.orderBy = orderBy;
    query.limit = limit;
    query.skip = skip;
    // The result is ignored; only the request the server received is compared.
    storage.find(query, mode);
    QCOMPARE(m_server->lastRequest(), expected);
    QVERIFY(!storage.busy);
}

void TestStorage::find_returnsServerRecords()
{
    Storage storage {QJsonObject()};
    QVERIFY(connectAndLogin(storage, *m_server));
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    // Only goods that are not deleted and cost more than 3, sorted by price descending, top three.
    query.conditions = {FindCondition("Deleted", OpEq, false), FindCondition("Price", OpGt, 3)};
    query.orderBy = {QStringLiteral("-Price")};
    query.limit = 3;
    const StorageResult result = storage.find(query);
    QCOMPARE(result.failed, 0);
    QVERIFY(result.message.isEmpty());
    QVERIFY(storage.errorText.isEmpty());
    QStringList names;
    for (const QJsonValue &goods : result.data.toArray())
        names << goods.toObject().value("Name").toString();
    QCOMPARE(
        names, (QStringList {"Сыр «Российский» весовой", "Порошок стиральный «Лотос» 3 кг", "Крупа гречневая 900 г"}));
}

void TestStorage::find_escapedFilterMatchesLiterally_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("cyrillic stays as it is") << "молоко"
                                             << "молоко" << QStringList {"Молоко 3,2% 1 л"};
    QTest::newRow("comma and percent need nothing") << "3,2%"
                                                    << "3,2%" << QStringList {"Молоко 3,2% 1 л"};
    // The escaped dot matches only a literal dot, and none of the server's goods names has one
    // here.
    QTest::newRow("dot is a dot") << "1.5"
                                  << "1\\.5" << QStringList();
    // An unescaped "(" would be an invalid pattern. Escaped, the search runs and simply finds
    // nothing.
    QTest::newRow("parenthesis alone is no broken pattern") << "("
                                                            << "\\(" << QStringList();
    // Each of the 14 special characters, the backslash included, gets one backslash in front of
    // it.
    QTest::newRow("every special character") << "\\^$.|?*+()[]{}"
                                             << "\\\\\\^\\$\\.\\|\\?\\*\\+\\(\\)\\[\\]\\{\\}" << QStringList();
}

void TestStorage::find_escapedFilterMatchesLiterally()
{
    QFETCH(QString, filter);
    QFETCH(QString, escaped);
    QFETCH(QStringList, names);
    // The escaping is checked on its own before the same text is used as a case-insensitive
    // pattern on the server.
    QCOMPARE(escapeRegexLiteral(filter), escaped);

    Storage storage {QJsonObject()};
    QVERIFY(connectAndLogin(storage, *m_server));
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    query.conditions = {FindCondition("Name", OpIRegex, escapeRegexLiteral(filter))};
    const StorageResult result = storage.find(query);
    QVERIFY2(result.failed == 0, qPrintable(result.message));
    QStringList found;
    for (const QJsonValue &goods : result.data.toArray())
        found << goods.toObject().value("Name").toString();
    QCOMPARE(found, names);
}

void TestStorage::find_wrongStatusIsError()
{
    DemoServer server;
    // The server answers with a status that Storage does not accept. Only the handshake is done;
    // no sign-in.
    QVERIFY2(server.start({"--status", "DONE"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(storage.connectToServer(server.address()));
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR, status: ERR"));
    const StorageResult result = storage.find(query);
    QCOMPARE(result.failed, 1);
    // The operator sees a fixed text followed by errorAdviceText, and errorText repeats it.
    QCOMPARE(result.message, QStringLiteral("Неизвестный статус ответа сервера") + errorAdviceText);
    QCOMPARE(storage.errorText, result.message);
    QVERIFY(result.data.isNull());
}

void TestStorage::saveInternal_roundTrip()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(connectAndLogin(storage, server));

    const QJsonObject group {{"Id", "77"}, {"Deleted", false}, {"Name", "Замороженные продукты"}, {"Departament", 7}};
    StorageResult saved = storage.saveInternal("SalesGroup", "SalesGroup", group);
    QCOMPARE(saved.failed, 0);
    // A save sends the record unchanged under Data, with the collection as Type.
    QCOMPARE(server.lastRequest(), (QJsonObject {{"Type", "SalesGroup"}, {"Action", "save"}, {"Data", group}}));

    // A record type other than the collection goes into the record's own "Type".
    QJsonObject check {{"Id", "c-1"}, {"Type", "Old"}, {"Number", "900"}};
    saved = storage.saveInternal("CashDocuments", "Check", check);
    QCOMPARE(saved.failed, 0);
    // The stale Type "Old" is replaced by the record type in what the server received.
    check.insert("Type", "Check");
    QCOMPARE(server.lastRequest().value("Data").toObject(), check);

    FindQuery query;
    query.recordType = QStringLiteral("SalesGroup");
    query.conditions = {FindCondition("Id", OpEq, "77")};
    // Reading the record back shows the save reached the server's stored data.
    const QJsonArray found = storage.find(query).data.toArray();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).toObject().value("Name").toString(), QStringLiteral("Замороженные продукты"));

    // A refused save keeps the server's message.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    // The server refuses a record without Id, and its own message is passed through.
    saved = storage.saveInternal("SalesGroup", "SalesGroup", QJsonObject {{"Name", "без Id"}});
    QCOMPARE(saved.failed, 1);
    QCOMPARE(saved.message, QStringLiteral("Запись без Id не может быть сохранена"));
    QCOMPARE(storage.errorText, saved.message);
}

void TestStorage::busy_refusesNestedActions()
{
    DemoServer server;
    // Every answer is delayed by 400 ms, so the 50 ms timer fires while the outer find is still
    // waiting.
    QVERIFY2(server.start({"--delay", "400"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(connectAndLogin(storage, server));
    // Drops what sign-in left, so records() below counts only this test's requests.
    server.clearRecords();

    StorageResult nestedFind;
    StorageResult nestedSave;
    bool ranNested = false;
    // Both nested calls start while the outer find waits. They must be refused as busy at once,
    // without sending anything.
    QTimer::singleShot(50, this, [&] {
        FindQuery other;
        other.recordType = QStringLiteral("User");
        nestedFind = storage.find(other);
        nestedSave = storage.saveInternal("User", "User", QJsonObject {{"Id", "x"}});
        ranNested = true;
    });
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    const StorageResult outer = storage.find(query);

    QVERIFY(ranNested);
    QCOMPARE(nestedFind.failed, 1);
    QCOMPARE(nestedFind.message, QStringLiteral("Internal find error: Busy"));
    QVERIFY(nestedFind.data.isNull());
    QCOMPARE(nestedSave.failed, 1);
    QCOMPARE(nestedSave.message, QStringLiteral("Internal save error: Busy"));
    QCOMPARE(outer.failed, 0);
    // Only the outer find reached the server.
    QCOMPARE(server.records().size(), 1);
    QVERIFY(!storage.busy);
}

void TestStorage::background_operatorActionsGoBetweenTwoOfItsActions()
{
    DemoServer server;
    QVERIFY2(server.start({"--delay", "300"}), qPrintable(server.errorString()));
    // Every answer comes well within the silence limit, but the operator's actions that run above the
    // background's wait outlast it after the background's answer came.
    Storage storage {QJsonObject {{"AnswerTimeoutSec", 1.5}}};
    QVERIFY(connectAndLogin(storage, server));
    // Dao wraps the same Storage and provides the Background scope.
    Dao dao(&storage);
    server.clearRecords();

    int arrivedByFirstAnswer = -1;
    // Records how many POST /tr requests had arrived when the first reply finished; with one
    // request at a time, that is 1.
    connect(storage.requester->networkManager, &QNetworkAccessManager::finished, this, [&] {
        if (arrivedByFirstAnswer < 0)
            arrivedByFirstAnswer = server.arrivalCount("POST", "/tr");
    });
    FindQuery users;
    users.recordType = QStringLiteral("User");
    QList<StorageResult> operatorResults;
    // Starts out failed with "not run", so a timer that never fires shows up in the comparison
    // below.
    StorageResult nestedInOperators {1, {}, QStringLiteral("not run")};
    // Fires while the background save waits. The loop's finds and saves are operator actions, each
    // held back until the answer it waits behind is in.
    QTimer::singleShot(50, this, [&] {
        // Comes while the operator's first action waits: that one is the operator's too.
        QTimer::singleShot(400, this, [&] { nestedInOperators = storage.find(users); });
        for (int i = 0; i < 3; ++i) {
            operatorResults << storage.find(users);
            operatorResults << storage.saveInternal(
                "SalesGroup", "SalesGroup", QJsonObject {{"Id", QStringLiteral("op%1").arg(i)}, {"Name", "x"}});
        }
    });
    StorageResult background;
    {
        // While this scope is open, actions count as the program's own work. backgroundDepth
        // counts the open scopes and is 0 again once they close.
        const Dao::Background work(&dao);
        background = storage.saveInternal("SalesGroup", "SalesGroup", QJsonObject {{"Id", "bg"}, {"Name", "y"}});
        QCOMPARE(storage.backgroundDepth, 1);
    }

    QVERIFY2(!background.failed, qPrintable(background.message));
    QCOMPARE(operatorResults.size(), 6);
    for (const StorageResult &result : std::as_const(operatorResults))
        QVERIFY2(!result.failed, qPrintable(result.message));
    // Although it is the operator's too, the nested find is refused as busy rather than queued.
    QCOMPARE(nestedInOperators.message, QStringLiteral("Internal find error: Busy"));
    // The server saw one request at a time: the operator's went once the background's answer was in.
    QCOMPARE(arrivedByFirstAnswer, 1);
    const QList<QJsonObject> arrivals = server.arrivals();
    // Seven arrivals: the background save plus three finds and three saves. The refused nested
    // find sent nothing.
    QCOMPARE(arrivals.size(), 7);
    // The background save went first, and the operator's actions followed it.
    QCOMPARE(arrivals.first().value("id").toString(), QStringLiteral("bg"));
    QCOMPARE(storedRecord(server, "SalesGroup", "op2").value("Name").toString(), QStringLiteral("x"));
    QVERIFY(!storage.busy);
    QCOMPARE(storage.backgroundDepth, 0);
}

void TestStorage::waiting_whatMayStartMeanwhile_data()
{
    // waiting is the kind of action already waiting for an answer, arrival is the kind started
    // from the timer meanwhile, and goes tells whether that one may run.
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("arrival");
    QTest::addColumn<bool>("goes");

    // A second action of the operator's is one the first started again; the watched import's tick waits.
    QTest::newRow("the operator's action waits, the operator's comes") << "operator"
                                                                       << "operator" << false;
    QTest::newRow("the operator's action waits, the program's own work comes") << "operator"
                                                                               << "background" << false;
    QTest::newRow("the operator's action waits, the keep-alive comes") << "operator"
                                                                       << "keepAlive" << false;
    // Nobody waits for the program's own work: the operator's action goes between two of its actions.
    QTest::newRow("the program's own work waits, the operator's comes") << "background"
                                                                        << "operator" << true;
    QTest::newRow("the program's own work waits, more of it comes") << "background"
                                                                    << "background" << false;
    QTest::newRow("the program's own work waits, the keep-alive comes") << "background"
                                                                        << "keepAlive" << false;
    // The keep-alive is the program's own work too: the operator's action goes once its answer is in.
    QTest::newRow("the keep-alive waits, the operator's comes") << "keepAlive"
                                                                << "operator" << true;
    QTest::newRow("the keep-alive waits, the program's own work comes") << "keepAlive"
                                                                        << "background" << false;
    QTest::newRow("the keep-alive waits, another keep-alive comes") << "keepAlive"
                                                                    << "keepAlive" << false;
    // Signing in again replaces the connection: nothing goes on the old one meanwhile.
    QTest::newRow("the sign-in waits, the operator's comes") << "signIn"
                                                             << "operator" << false;
    QTest::newRow("the sign-in waits, the program's own work comes") << "signIn"
                                                                     << "background" << false;
    // ...and it would free the connection a wait below it still sends on.
    QTest::newRow("the operator's action waits, the sign-in comes") << "operator"
                                                                    << "signIn" << false;
    QTest::newRow("the program's own work waits, the sign-in comes") << "background"
                                                                     << "signIn" << false;
    QTest::newRow("the keep-alive waits, the sign-in comes") << "keepAlive"
                                                             << "signIn" << false;
    QTest::newRow("the sign-in waits, another sign-in comes") << "signIn"
                                                              << "signIn" << false;
}

void TestStorage::waiting_whatMayStartMeanwhile()
{
    QFETCH(QString, waiting);
    QFETCH(QString, arrival);
    QFETCH(bool, goes);

    DemoServer server;
    // Both POST and PUT answers take 300 ms, so the waiting action of any kind is still open when
    // the 50 ms timer fires.
    QVERIFY2(server.start({"--delay", "300", "--put-delay", "300"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(connectAndLogin(storage, server));
    Dao dao(&storage);
    // Counts PUT requests, which the connection handshake and keepAlive send, so a refused
    // keep-alive can be told from one that went out.
    const auto puts = [&server] {
        const QList<QJsonObject> arrivals = server.arrivals();
        return std::count_if(arrivals.cbegin(), arrivals.cend(),
            [](const QJsonObject &arrived) { return arrived.value("method").toString() == QLatin1String("PUT"); });
    };
    const qsizetype putsBefore = puts();

    bool ran = false;
    bool mayStart = false;
    bool went = false;
    QString refusal;
    QTimer::singleShot(50, this, [&] {
        ran = true;
        if (arrival == QLatin1String("keepAlive")) {
            went = storage.keepAlive();
            return;
        }
        if (arrival == QLatin1String("signIn")) {
            went = storage.connectToServer(server.address());
            refusal = storage.errorText;
            return;
        }
        // optional, so that a Background scope exists only in the background row and lasts until
        // the find below returns.
        std::optional<Dao::Background> work;
        if (arrival == QLatin1String("background")) {
            // Asked before the scope opens, so the answer depends only on the action that is
            // waiting.
            mayStart = dao.backgroundWorkMayStart();
            work.emplace(&dao);
        }
        FindQuery users;
        users.recordType = QStringLiteral("User");
        const StorageResult found = storage.find(users);
        went = !found.failed;
        refusal = found.message;
    });
    // A refused sign-in logs a warning, which is announced before anything runs.
    if (arrival == QLatin1String("signIn"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("connectToServer refused"));
    FindQuery goods;
    goods.recordType = QStringLiteral("Goods");
    // Starts the waiting action of the row's kind; the timer's callback runs while it waits.
    if (waiting == QLatin1String("signIn")) {
        QVERIFY(storage.connectToServer(server.address()));
    } else if (waiting == QLatin1String("keepAlive")) {
        QVERIFY(storage.keepAlive());
        QVERIFY(storage.tokenAuth.lastFailure.isEmpty());
    } else if (waiting == QLatin1String("background")) {
        const Dao::Background work(&dao);
        QCOMPARE(storage.find(goods).failed, 0);
    } else {
        QCOMPARE(storage.find(goods).failed, 0);
    }

    QVERIFY(ran);
    QCOMPARE(went, goes);
    if (arrival == QLatin1String("background"))
        QCOMPARE(mayStart, goes);
    // A keep-alive that may not go now sends nothing: the PUTs are those of the keep-alive that waits, whenever a
    // busy machine let them reach the server.
    if (arrival == QLatin1String("keepAlive"))
        QCOMPARE(puts(), putsBefore + (waiting == QLatin1String("keepAlive") ? 1 : 0));
    // The sign-in is refused in words the operator reads.
    if (arrival == QLatin1String("signIn"))
        QVERIFY2(refusal.startsWith(QStringLiteral("Вход на сервер невозможен")), qPrintable(refusal));
    // However the row went, no PUT was lost from the count.
    QVERIFY(puts() >= putsBefore);
    QVERIFY(!storage.busy);
    // Once everything returned, nothing waits and background work may start again.
    QVERIFY(dao.backgroundWorkMayStart());
    QCOMPARE(storage.waiting(), WaitRules::Waiting::Nothing);
    // The connection still serves; a new handshake wants its sign-in first.
    if (waiting != QLatin1String("signIn"))
        QCOMPARE(storage.find(goods).failed, 0);
}

void TestStorage::keepAlive_operatorsFindGoesAfterItsAnswer()
{
    DemoServer server;
    // Only PUT answers are delayed, so the delay holds up the keep-alive and leaves finds
    // unaffected.
    QVERIFY2(server.start({"--put-delay", "400"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(connectAndLogin(storage, server));
    server.clearRecords();

    // What the server had received when the keep-alive's answer came in.
    int actionsAtAnswer = -1;
    // The keep-alive uses the token side's own network manager. When that manager finishes, the
    // keep-alive's answer is in.
    connect(storage.tokenAuth.networkManager, &QNetworkAccessManager::finished, this,
        [&] { actionsAtAnswer = server.arrivalCount("POST", "/tr"); });
    StorageResult found;
    bool ran = false;
    QTimer::singleShot(50, this, [&] {
        ran = true;
        FindQuery users;
        users.recordType = QStringLiteral("User");
        found = storage.find(users);
    });
    QVERIFY(storage.keepAlive());

    QVERIFY(ran);
    QCOMPARE(found.failed, 0);
    QVERIFY(!found.data.toArray().isEmpty());
    // One request at a time: the find went once the keep-alive had its answer.
    QCOMPARE(actionsAtAnswer, 0);
    // Exactly one find arrived, and it was not repeated.
    QCOMPARE(server.arrivalCount("POST", "/tr", "find"), 1);
    QVERIFY(storage.tokenAuth.lastFailure.isEmpty());
    QVERIFY(!storage.busy);
}

void TestStorage::dumps_writeQueryAndResponseFiles()
{
    const QString folder = QDir(Vorel::getDataFolder()).absoluteFilePath("QueryDumps");
    QDir(folder).removeRecursively();
    // DumpToFiles alone makes the constructor create the folder, and each find then writes one
    // query file and one response file.
    Storage storage(QJsonObject {{"DumpToFiles", true}});
    QVERIFY(QDir(folder).exists());
    QVERIFY(connectAndLogin(storage, *m_server));
    FindQuery query;
    query.recordType = QStringLiteral("Goods");
    QCOMPARE(storage.find(query).failed, 0);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 2);
    // The file names end in _quer_ or _resp_, followed by the record type and .txt.
    QVERIFY(files.filter(QRegularExpression("_quer_Goods\\.txt$")).size() == 1);
    QVERIFY(files.filter(QRegularExpression("_resp_Goods\\.txt$")).size() == 1);

    // A query that is not valid JSON is still written to a dump file.
    storage.dumpQuery("GoodsBalance", "[ not json");
    QCOMPARE(QDir(folder).entryList(QDir::Files).filter("_quer_GoodsBalance").size(), 1);

    // Answer data is dumped as the array a query answers with; a save's record answer is no array.
    const auto dumped = [&folder](const QString &suffix) {
        const QStringList names = QDir(folder).entryList(QDir::Files).filter(suffix);
        QFile file(QDir(folder).absoluteFilePath(names.value(0)));
        return names.size() == 1 && file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QVERIFY(dumped("_resp_Goods").contains(QStringLiteral("Молоко 3,2% 1 л")));
    QCOMPARE(storage.saveInternal("Settings", "Settings", QJsonObject {{"Id", "dump-check"}}).failed, 0);
    // A save's answer is a record and not an array, so the response dump is an empty array written
    // as "[", a newline, "]".
    QCOMPARE(dumped("_resp_Settings"), QStringLiteral("[\n]\n"));
}

namespace {

// The program's message handler replaces Qt Test's, and uninstalling it leaves Qt's default one:
// this puts Qt Test's back, however the test ends, so that the tests after it still see their
// expected and unexpected messages.
class TestHandlerKeeper
{
public:
    // qInstallMessageHandler returns the handler it replaces, so installing nullptr and then that
    // handler reads the current handler and leaves it in place.
    TestHandlerKeeper()
        : m_kept(qInstallMessageHandler(nullptr))
    {
        qInstallMessageHandler(m_kept);
    }
    // Restores the handler on every way out of the test, including an early return from a failed
    // QVERIFY.
    ~TestHandlerKeeper() { restore(); }
    void restore() { qInstallMessageHandler(m_kept); }

private:
    // Qt Test's handler as it was when the keeper was built.
    QtMessageHandler m_kept;
};

} // namespace

void TestStorage::secrets_neverInLogsOrDumps()
{
    // Built before the program installs its handler, so it keeps Qt Test's.
    TestHandlerKeeper testHandler;
    const QString dataFolder = Vorel::getDataFolder();
    // Old logs and dumps are removed, so the scan below sees only files written by this test.
    QDir(dataFolder + "logs").removeRecursively();
    QDir(dataFolder + "QueryDumps").removeRecursively();
    // Log files with debug output on, so that the scan covers as much text as the program writes.
    initLogs(dataFolder);
    installMessageHandler();
    setDebugLevel(true);

    QString token;
    QString newDigest;
    QStringList storedDigests;
    {
        // Every dump option is on, so queries and answers reach both the log and the dump files.
        Storage storage(QJsonObject {{"DumpToFiles", true}, {"DumpQuery", true}, {"DumpResp", true}});
        const bool loggedIn = connectAndLogin(storage, *m_server);
        token = storage.tokenAuth.token;
        // The new password is stored as its digest, and the user then signs in with it.
        newDigest = passwordDigest("Новый пароль 1");
        const StorageResult saved = storage.saveInternal("User", "User",
            QJsonObject {{"Id", "novikov"}, {"Name", "Новиков Пётр"}, {"Password", newDigest}, {"RoleFlag", 2},
                {"CashierCodeFlag", 0}, {"Deleted", false}});
        const StorageResult relogin = storage.auth("novikov", "Новый пароль 1");
        FindQuery query;
        query.recordType = QStringLiteral("User");
        const StorageResult users = storage.find(query);
        for (const QJsonValue &user : users.data.toArray())
            storedDigests << user.toObject().value("Password").toString();
        // The handlers are switched back before any check, so a failed QVERIFY is reported through
        // Qt Test and not into the program's log.
        uninstallMessageHandler();
        testHandler.restore();

        QVERIFY(loggedIn);
        QCOMPARE(saved.failed, 0);
        QCOMPARE(relogin.failed, 0);
        QCOMPARE(users.failed, 0);
    }
    // The token must be 32 characters long, so the search below looks for real text and not an
    // empty string.
    QCOMPARE(token.size(), 32);
    QVERIFY(storedDigests.contains(newDigest));
    // The same proof that auth sends for this user and token.
    const QString proof = md5Hex(newDigest + token);

    int files = 0;
    bool sawMask = false;
    for (const QString &folder : {dataFolder + "logs", dataFolder + "QueryDumps"}) {
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            ++files;
            // At least one file must show the Password field masked as "***".
            sawMask = sawMask || text.contains("\"Password\": \"***\"");
            QVERIFY2(!text.contains(token), qPrintable(file.fileName()));
            QVERIFY2(!text.contains(proof), qPrintable(file.fileName()));
            // Empty digests are skipped, because an empty string is contained in every text.
            for (const QString &digest : storedDigests)
                QVERIFY2(digest.isEmpty() || !text.contains(digest), qPrintable(file.fileName()));
        }
    }
    // The logs and dumps together must amount to at least five files, so the search covered real
    // output.
    QVERIFY(files >= 5);
    QVERIFY(sawMask);

    // Qt Test hears messages again: an expected one is matched, so nothing after this test depends
    // on running before it.
    QTest::ignoreMessage(QtWarningMsg, "after the secrets test");
    qWarning("after the secrets test");
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
