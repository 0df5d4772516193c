/*
 * Tests the Dao data-access layer against a DemoServer, checking both the exact JSON request each
 * Dao method sends and what it makes of the answer. One shared server and a logged-in Storage,
 * built in initTestCase, serve the data-driven query rows and several other tests. Tests that need
 * injected faults, delays, odd answers or a clean request log start their own server and log in
 * their own Storage. Each query row pairs a DaoCall, which reduces a typed Dao result to texts
 * plus an error, with the request the server must have received last and the texts expected.
 * Because init turns every warning into a failure, each expected log line is declared with
 * ignoreMessage before the call that emits it.
 */
#include "Dao.h"
#include "DemoServer.h"
#include "LogCapture.h"
#include "PasswordDigest.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <functional>

using DaoCall = std::function<DaoResult<QStringList>(Dao &)>;
// Lets QTest::addColumn and QFETCH store a DaoCall as row data.
Q_DECLARE_METATYPE(DaoCall)

namespace {

// Collects name() of each record in list order; an empty list gives an empty result.
template <typename T> QStringList names(const QList<T> &records)
{
    QStringList result;
    for (const T &record : records)
        result << record.name();
    return result;
}

// Collects number() of each record in list order, used for journal and document rows.
template <typename T> QStringList numbers(const QList<T> &records)
{
    QStringList result;
    for (const T &record : records)
        result << record.number();
    return result;
}

// A query's value as texts, with its error beside them.
template <typename T, typename Texts> DaoResult<QStringList> texts(const DaoResult<T> &result, Texts textsOf)
{
    return {textsOf(result.value), result.error};
}

// Overload picked for a whole DaoResult, so the error travels with the names and the test method
// can append it after them.
template <typename T> DaoResult<QStringList> names(const DaoResult<QList<T>> &result)
{
    return {names(result.value), result.error};
}

// The numbers of a journal's documents, then the row limit its query used.
template <typename Fetch> DaoCall withLimit(Fetch fetch)
{
    return [fetch](Dao &d) {
        const auto fetched = fetch(d);
        return DaoResult<QStringList> {numbers(fetched.value) << QString::number(fetched.limit), fetched.error};
    };
}

// Like names but with id(), for collections the server sorts or keys by Id.
template <typename T> DaoResult<QStringList> ids(const DaoResult<QList<T>> &result)
{
    return texts(result, [](const QList<T> &records) {
        QStringList result;
        for (const T &record : records)
            result << record.id();
        return result;
    });
}

// One condition object in the shape the server records, with keys Name, Type and Value.
QJsonObject cond(const QString &name, const QString &type, const QJsonValue &value)
{
    return QJsonObject {{"Name", name}, {"Type", type}, {"Value", value}};
}

// Builds the request a row expects. OrderBy and Limit are added only when given, so a limit of 0
// leaves out the Limit key; since requests are compared as whole objects, a missing or extra key
// fails the row.
QJsonObject find(const QString &type, const QJsonArray &conditions, const QStringList &orderBy = {}, int limit = 0)
{
    QJsonObject request {{"Type", type}, {"Action", "find"}, {"Conditions", conditions}};
    if (!orderBy.isEmpty())
        request.insert("OrderBy", QJsonArray::fromStringList(orderBy));
    if (limit)
        request.insert("Limit", limit);
    return request;
}

// The first condition most list queries send; the price kinds row instead expects Deleted compared
// with $ne true.
const QJsonObject kNotDeleted = cond("Deleted", "$eq", false);

} // namespace

class TestDao : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void cleanupTestCase();
    void queries_requestAndRecords_data();
    void queries_requestAndRecords();
    void queries_failuresKeepTheirTexts();
    void queries_busyMessagePassedOn();
    void queries_dataNotAnArray();
    void queries_failureWithAnEmptyMessageIsAFailure();
    void checkJsonParseError_namesErrorAndOffset();
    void save_roundTripAndDelete();
    void getGoodsByBarcodes_theCodeHoweverWrittenNeverDeleted();
    void getGoodsByBarcodes_asksForTheCodesOfTheGoodsRecordAlone();
    void getGoods_barcodeFilterFindsAPieceOrTheCodeHoweverWritten_data();
    void getGoods_barcodeFilterFindsAPieceOrTheCodeHoweverWritten();
    void save_dropsIdAndStampsWarehouseDocuments_data();
    void save_dropsIdAndStampsWarehouseDocuments();
    void firmName_saveAndRead();
    void ping_startAndStop();
    void ping_stopWhileKeepAliveWaits();

private:
    QString idOf(const QString &collection, const QString &name) const;
    bool login(Storage &storage, DemoServer &server) const;

    // Owned through its QObject parent, this test object; stopped in cleanupTestCase.
    DemoServer *m_server = nullptr;
    // Created in initTestCase and deleted in cleanupTestCase; each test builds its own Dao on it.
    Storage *m_storage = nullptr;
};

// Runs before every test function, so a warning not declared beforehand with ignoreMessage fails
// the test that logged it.
void TestDao::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

// The shared server must start and the login must succeed before any test can use m_storage; the
// retailServerMode flag is set once here and stays set for the whole run.
void TestDao::initTestCase()
{
    m_server = new DemoServer(this);
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_storage = new Storage(QJsonObject());
    QVERIFY(login(*m_storage, *m_server));
    Vorel::retailServerMode = true;
}

// The Storage is deleted while the server it is connected to is still running, and only then is
// the server stopped.
void TestDao::cleanupTestCase()
{
    delete m_storage;
    m_server->stop();
}

// True only when the connection succeeds and the auth result reports zero failures; the && skips
// auth when the connection fails.
bool TestDao::login(Storage &storage, DemoServer &server) const
{
    return storage.connectToServer(server.address()) && storage.auth("admin", "admin123").failed == 0;
}

// Scans the records the server holds in a collection and returns the Id of the first whose Name or
// Number equals the text exactly; an empty string when none matches, which the data function
// checks for.
QString TestDao::idOf(const QString &collection, const QString &name) const
{
    for (const QJsonObject &record : m_server->storedRecords(collection)) {
        if (record.value("Name").toString() == name || record.value("Number").toString() == name)
            return record.value("Id").toString();
    }
    return QString();
}

void TestDao::queries_requestAndRecords_data()
{
    QTest::addColumn<DaoCall>("call");
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QStringList>("result");

    const QString milk = idOf("Goods", "Молоко 3,2% 1 л");
    const QString bread = idOf("Goods", "Хлеб «Дарницкий» нарезной");
    const QString secondStorage = idOf("Storage", "Склад №2");
    // Stops building the rows when a sample record is missing, rather than sending requests with
    // empty Ids.
    QVERIFY(!milk.isEmpty() && !bread.isEmpty() && !secondStorage.isEmpty());

    // Users, sales groups, discounts, price kinds: the name filter goes to the server, literally.
    QTest::newRow("users without filter")
        << DaoCall([](Dao &d) { return names(d.getUsers(QString())); }) << find("User", {kNotDeleted}, {"+Name"})
        << QStringList {"Ковалёва Наталья Николаевна", "Лебедев Олег Сергеевич", "Петрова Анна Викторовна",
               "Сидоров Игорь Павлович"};
    // The filter is lower case while the stored name is capitalised; the server's i$regex ignores
    // case, so it still finds the user.
    QTest::newRow("users by part of a name in other case")
        << DaoCall([](Dao &d) { return names(d.getUsers("петр")); })
        << find("User", {kNotDeleted, cond("Name", "i$regex", "петр")}, {"+Name"})
        << QStringList {"Петрова Анна Викторовна"};
    // Pattern characters are sent escaped, so "Анна.*" matches only that literal text, which no
    // user name contains, giving an empty result.
    QTest::newRow("users filter with pattern characters is escaped")
        << DaoCall([](Dao &d) { return names(d.getUsers("Анна.*")); })
        << find("User", {kNotDeleted, cond("Name", "i$regex", "Анна\\.\\*")}, {"+Name"}) << QStringList();
    QTest::newRow("goods by name") << DaoCall([](Dao &d) { return names(d.getGoods("молоко", "", 0, 0, {}, {})); })
                                   << find("Goods", {kNotDeleted, cond("Name", "i$regex", "молоко")}, {"+Name"})
                                   << QStringList {"Молоко 3,2% 1 л"};
    // A piece of a barcode as typed, or the whole code written with a sign or leading zeros.
    QTest::newRow("goods by barcode part")
        << DaoCall([](Dao &d) { return names(d.getGoods("", "2000000", 0, 0, {}, {})); })
        << find("Goods", {kNotDeleted, cond("Barcode", "$regex", "2000000|^(?:2000000|\\+2000000)$")}, {"+Name"})
        << QStringList {"Сахар весовой", "Сыр «Российский» весовой"};
    // A price of 0 adds no condition, as the name row shows; 12.5 is sent as an $eq condition on
    // Price.
    QTest::newRow("goods by price") << DaoCall([](Dao &d) { return names(d.getGoods("", "", 12.5, 0, {}, {})); })
                                    << find("Goods", {kNotDeleted, cond("Price", "$eq", 12.5)}, {"+Name"})
                                    << QStringList {"Порошок стиральный «Лотос» 3 кг"};
    // A rating of 0 adds no condition; -1 is sent as an $eq condition on RatingFlag.
    QTest::newRow("goods by negative rating")
        << DaoCall([](Dao &d) { return names(d.getGoods("", "", 0, -1, {}, {})); })
        << find("Goods", {kNotDeleted, cond("RatingFlag", "$eq", -1)}, {"+Name"})
        << QStringList {"Сыр «Российский» весовой"};
    // The sales-group filter never reaches the server: the request equals the unfiltered one and
    // the four goods are picked out after the answer arrives.
    QTest::newRow("goods of one sales group, filtered here")
        << DaoCall([](Dao &d) { return names(d.getGoods("", "", 0, 0, {"1"}, {})); })
        << find("Goods", {kNotDeleted}, {"+Name"})
        << QStringList {"Кефир 2,5% 0,9 л", "Молоко 3,2% 1 л", "Сыр «Российский» весовой", "Творог 9% 350 г"};
    QTest::newRow("goods with a price of a kind, filtered here")
        << DaoCall([](Dao &d) { return names(d.getGoods("", "", 0, 0, {}, {"promo"})); })
        << find("Goods", {kNotDeleted}, {"+Name"})
        << QStringList {"Вода минеральная «Дарида» 1,5 л", "Кефир 2,5% 0,9 л"};
    // Sales groups are sorted by +Id, not by name as the other lists are.
    QTest::newRow("sales groups by Id") << DaoCall([](Dao &d) { return ids(d.getSalesGroups(QString())); })
                                        << find("SalesGroup", {kNotDeleted}, {"+Id"})
                                        << QStringList {"1", "2", "3", "4", "5"};
    QTest::newRow("sales groups by name") << DaoCall([](Dao &d) { return names(d.getSalesGroups("ХЛЕБ")); })
                                          << find("SalesGroup", {kNotDeleted, cond("Name", "i$regex", "ХЛЕБ")}, {"+Id"})
                                          << QStringList {"Хлеб и выпечка"};
    // Discounts are sent with no OrderBy, so the expected order is whatever order the server
    // answers in.
    QTest::newRow("discounts unsorted") << DaoCall([](Dao &d) { return names(d.getDiscounts(QString())); })
                                        << find("Discount", {kNotDeleted})
                                        << QStringList {
                                               "Скидка пенсионерам", "Скидка по карте покупателя", "Ночная надбавка"};
    QTest::newRow("price kinds test deleted with ne") << DaoCall([](Dao &d) { return names(d.getPrices(QString())); })
                                                      << find("Prices", {cond("Deleted", "$ne", true)}, {"+Name"})
                                                      << QStringList {"Акционная", "Оптовая", "Розничная"};
    // Pre-checks, contractors and storage places: the search text stays here.
    const auto barcodes = [](const QList<Vorel::PredCheck> &checks) {
        QStringList result;
        for (const Vorel::PredCheck &c : checks)
            result << c.barcode();
        return result;
    };
    // The request carries only the deletion condition; the author name is matched after the
    // answer, giving the one check with code 2900000000028.
    QTest::newRow("pre-checks by author name")
        << DaoCall([=](Dao &d) { return texts(d.getPredChecks("Ковалёва"), barcodes); })
        << find("PredCheck", {kNotDeleted}) << QStringList {"2900000000028"};
    // "0011" is a piece of the barcode 2900000000011; the match is made after the answer, like the
    // author search.
    QTest::newRow("pre-checks by barcode") << DaoCall([=](Dao &d) { return texts(d.getPredChecks("0011"), barcodes); })
                                           << find("PredCheck", {kNotDeleted}) << QStringList {"2900000000011"};
    QTest::newRow("contractors by address")
        << DaoCall([](Dao &d) { return names(d.getContractors("Минск")); })
        << find("Contractor", {kNotDeleted}, {"+Name"}) << QStringList {"ОАО «Хлебозавод №1»", "ООО «Молочный край»"};
    // The search done after the answer is case-sensitive: "Минск" finds two contractors, "минск"
    // none.
    QTest::newRow("contractors search is case-sensitive")
        << DaoCall([](Dao &d) { return names(d.getContractors("минск")); })
        << find("Contractor", {kNotDeleted}, {"+Name"}) << QStringList();
    QTest::newRow("storage places by memo") << DaoCall([](Dao &d) { return names(d.getRsStorages("химия")); })
                                            << find("Storage", {kNotDeleted}, {"+Name"}) << QStringList {"Склад №2"};
    QTest::newRow("cash servers") << DaoCall([](Dao &d) { return ids(d.getCashServers()); })
                                  << find("CashServers", {kNotDeleted}) << QStringList {"cs-01", "cs-02"};
    // Journals: the server is asked for a day (or the latest documents) only; the journals filter the
    // rows themselves.
    QTest::newRow("journal of one day") << withLimit(
        [](Dao &d) { return d.getJCashDocuments(QDateTime(QDate(2024, 3, 5), QTime(15, 0)), true); })
                                        << find("CashDocuments.Journal",
                                               {kNotDeleted,
                                                   QJsonObject {{"Name", "Position"}, {"Type", "$between"},
                                                       {"Value", "2024-03-05"}, {"Value2", "2024-03-06"}}},
                                               {"-Position"}, 2000)
                                        << QStringList {"17", "104", "103", "106", "102", "101", "105", "2000"};
    // With the flag false no Position condition is sent and the limit drops to 100, so document
    // 201, which lies outside that day, now comes first.
    QTest::newRow("journal without a day")
        << withLimit([](Dao &d) { return d.getJCashDocuments(QDateTime(), false); })
        << find("CashDocuments.Journal", {kNotDeleted}, {"-Position"}, 100)
        << QStringList {"201", "17", "104", "103", "106", "102", "101", "105", "100"};
    // "15 " with a trailing space and "150" are numbers of their own, listed apart from "15".
    QTest::newRow("warehouse documents without a period")
        << withLimit([](Dao &d) { return d.getWhDocuments({}, {}, false); })
        << find("WhDocuments", {kNotDeleted}, {"-Position"}, 100)
        << QStringList {"19", "18", "17", "16", "15 ", "150", "15", "100"};
    // An end earlier than the start is replaced by the start plus one day: 2024-03-07T09:00 to
    // 2024-03-08T09:00. Unlike the cash journal, these bounds keep the time and milliseconds, and
    // the flag set to true gives a limit of 500.
    QTest::newRow("warehouse period with end before start lasts one day")
        << withLimit([](Dao &d) {
               return d.getWhDocuments(
                   QDateTime(QDate(2024, 3, 7), QTime(9, 0)), QDateTime(QDate(2024, 3, 1), QTime(9, 0)), true);
           })
        << find("WhDocuments",
               {kNotDeleted,
                   QJsonObject {{"Name", "Position"}, {"Type", "$between"}, {"Value", "2024-03-07T09:00:00.000"},
                       {"Value2", "2024-03-08T09:00:00.000"}}},
               {"-Position"}, 500)
        << QStringList {"19", "18", "500"};
    // Single records.
    const auto price = [](double value) { return QStringList {QString::number(value)}; };
    // Without a moment no Position condition is sent; sorting by -Modified with limit 1 takes the
    // most recently modified price, 2.05.
    QTest::newRow("income price, latest")
        << DaoCall([=](Dao &d) { return texts(d.getPeriodicElements(milk, "Goods.IncPrice", QDateTime()), price); })
        << find("PeriodicElements", {cond("Id", "$eq", milk), cond("Type", "$eq", "Goods.IncPrice")}, {"-Modified"}, 1)
        << QStringList {"2.05"};
    // With a moment, a Position $lte condition excludes later prices, so the older value 1.95 is
    // found instead.
    QTest::newRow("income price at a moment") << DaoCall([=](Dao &d) {
        return texts(d.getPeriodicElements(milk, "Goods.IncPrice", QDateTime(QDate(2024, 3, 6), QTime(0, 0))), price);
    })
                                              << find("PeriodicElements",
                                                     {cond("Id", "$eq", milk), cond("Type", "$eq", "Goods.IncPrice"),
                                                         cond("Position", "$lte", "2024-03-06T00:00:00.000")},
                                                     {"-Modified"}, 1)
                                              << QStringList {"1.95"};
    // A goods item with no income price gives -1 and no error, because the expected list holds
    // nothing after the value.
    QTest::newRow("income price without value")
        << DaoCall([=](Dao &d) { return texts(d.getPeriodicElements(bread, "Goods.IncPrice", QDateTime()), price); })
        << find("PeriodicElements", {cond("Id", "$eq", bread), cond("Type", "$eq", "Goods.IncPrice")}, {"-Modified"}, 1)
        << QStringList {"-1"};
    // The firm name is read from the Settings record with Id FirmAttribs.
    QTest::newRow("firm name") << DaoCall(
        [](Dao &d) { return texts(d.getFirmName(), [](const QString &name) { return QStringList {name}; }); })
                               << find("Settings", {cond("Id", "$eq", "FirmAttribs")}) << QStringList {"ООО «Ромашка»"};
    // idOf matches on Number too, and picks the document numbered exactly "15", not "15 " or
    // "150".
    const QString income = idOf("WhDocuments", "15");
    QTest::newRow("warehouse document by Id") << DaoCall([income](Dao &d) {
        return texts(d.getDocumentById(income, "WhDocuments"), [](const QJsonObject &document) {
            return QStringList {document.value("Number").toString(), document.value("Type").toString()};
        });
    }) << find("WhDocuments", {cond("Id", "$eq", income)})
                                              << QStringList {"15", "Income"};
    const auto fieldCount = [](const QJsonObject &document) { return QStringList {QString::number(document.size())}; };
    // An unknown Id gives an empty object, hence "0" fields, and the error text that the test
    // method appends after the values.
    QTest::newRow("unknown document") << DaoCall([=](Dao &d) {
        return texts(d.getDocumentById("nope", "WhDocuments"), fieldCount);
    }) << find("WhDocuments", {cond("Id", "$eq", "nope")})
                                      << QStringList {"0", "Документ не найден"};
    const QString check = idOf("CashDocuments", "101");
    // The count of entries in Lines shows that the whole document came back, not just its header
    // fields.
    QTest::newRow("cash document by Id") << DaoCall([check](Dao &d) {
        return texts(d.getCashDocumentById(check), [](const QJsonObject &document) {
            return QStringList {
                document.value("Number").toString(), QString::number(document.value("Lines").toArray().size())};
        });
    }) << find("CashDocuments", {cond("Id", "$eq", check)})
                                         << QStringList {"101", "3"};
    QTest::newRow("unknown cash document")
        << DaoCall([=](Dao &d) { return texts(d.getCashDocumentById("nope"), fieldCount); })
        << find("CashDocuments", {cond("Id", "$eq", "nope")}) << QStringList {"0", "Документ не найден"};
    // rolesText(true) joins the role names with a comma, here for roles 2 and 4.
    QTest::newRow("user by Id") << DaoCall([](Dao &d) {
        return texts(d.getUserById("starshiy"), [](const Vorel::User &user) {
            return QStringList {user.name(), user.rolesText(true)};
        });
    }) << find("User", {cond("Id", "$eq", "starshiy")})
                                << QStringList {"Ковалёва Наталья Николаевна",
                                       Vorel::User::roleName(2, true) + "," + Vorel::User::roleName(4, true)};
    // An unknown user comes back with an empty name and no error, yet with an Id that is neither
    // empty nor the one asked for, which the second text records as "1".
    QTest::newRow("unknown user is an empty record without error") << DaoCall([](Dao &d) {
        return texts(d.getUserById("nobody"), [](const Vorel::User &user) {
            return QStringList {user.name(), QString::number(!user.id().isEmpty() && user.id() != "nobody")};
        });
    }) << find("User", {cond("Id", "$eq", "nobody")}) << QStringList {"", "1"};
    // The goods record keeps its barcode and both of its price entries.
    QTest::newRow("goods by Id") << DaoCall([milk](Dao &d) {
        return texts(d.getGoodsById(milk), [](const Vorel::Goods &goods) {
            return QStringList {goods.name(), goods.barcode(), QString::number(goods.prices().size())};
        });
    }) << find("Goods", {cond("Id", "$eq", milk)})
                                 << QStringList {"Молоко 3,2% 1 л", "4810000000017", "2"};
}

void TestDao::queries_requestAndRecords()
{
    // Each row runs on a fresh Dao over the shared, logged-in Storage.
    QFETCH(DaoCall, call);
    QFETCH(QJsonObject, request);
    QFETCH(QStringList, result);

    Dao dao(m_storage);
    const DaoResult<QStringList> got = call(dao);
    // The request is compared first, so a wrong request is reported even when the records happen
    // to match.
    QCOMPARE(m_server->lastRequest(), request);
    // An error follows the values, so a row that expects none fails on it.
    QCOMPARE(got.ok() ? got.value : got.value + QStringList {got.error}, result);
}

// The server is stopped right after the login, so every call below runs against a server that is
// gone.
void TestDao::queries_failuresKeepTheirTexts()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    server.stop();

    Dao dao(&storage);
    // The first request may still go out on the connection the server closed, and is not sent again;
    // the ones after it find no server.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QVERIFY(dao.getUsers(QString()).value.isEmpty());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const DaoResult<QList<Vorel::User>> users = dao.getUsers(QString());
    QVERIFY(users.value.isEmpty());
    // The text from the second call, which found no server, is the error that every later query
    // and the save must report unchanged.
    const QString refused = users.error;
    QVERIFY2(refused.contains("refused"), qPrintable(refused));

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const JournalRows<Vorel::JCashDocument> journal = dao.getJCashDocuments(QDateTime(), false);
    QVERIFY(journal.value.isEmpty());
    QCOMPARE(journal.error, refused);
    // The limit is still reported on failure: 100 without a day, 500 for a period when the flag is
    // true.
    QCOMPARE(journal.limit, 100);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const JournalRows<Vorel::WhDocument> documents
        = dao.getWhDocuments(QDateTime::currentDateTime(), QDateTime::currentDateTime(), true);
    QVERIFY(documents.value.isEmpty());
    QCOMPARE(documents.error, refused);
    QCOMPARE(documents.limit, 500);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const DaoResult<QJsonObject> document = dao.getDocumentById("x", "WhDocuments");
    QVERIFY(document.value.isEmpty());
    QCOMPARE(document.error, refused);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const DaoResult<double> price = dao.getPeriodicElements("x", "Goods.IncPrice", QDateTime());
    // A failed price lookup gives -1, the same value as a price that does not exist, so only the
    // error tells the two apart.
    QCOMPARE(price.value, -1.0);
    QCOMPARE(price.error, refused);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const DaoResult<QString> firmName = dao.getFirmName();
    QVERIFY(firmName.value.isEmpty());
    QCOMPARE(firmName.error, refused);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const DaoResult<Vorel::User> user = dao.getUserById("admin");
    QVERIFY(user.value.name().isEmpty());
    QCOMPARE(user.error, refused);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    const DaoResult<bool> exists = dao.recordExists("User", "admin");
    QVERIFY(!exists.value);
    QCOMPARE(exists.error, refused);

    // A refused save of the firm name is a failure, with the server's text as the error.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    // The save also logs a warning; without declaring it here, the failOnWarning set in init would
    // fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveFirmName error:"));
    const StorageResult saved = dao.saveFirmName("ООО «Новая»");
    QVERIFY(saved.failed);
    QCOMPARE(saved.message, refused);
}

// The server delays each answer by 300 ms. Because the 50 ms timer fires while getUsers waits, the
// wait must be handling events, and the nested getSalesGroups is refused as busy.
void TestDao::queries_busyMessagePassedOn()
{
    DemoServer server;
    QVERIFY2(server.start({"--delay", "300"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    // Starts with the error "not run", so the test fails if the timer never fires during the outer
    // call.
    DaoResult<QList<Vorel::SalesGroup>> nested {{}, QStringLiteral("not run")};
    QTimer::singleShot(50, this, [&] { nested = dao.getSalesGroups(QString()); });
    const DaoResult<QList<Vorel::User>> users = dao.getUsers(QString());
    QCOMPARE(nested.value.size(), 0);
    // The nested query gets no records and the busy error, while the outer query still returns all
    // four users.
    QCOMPARE(nested.error, QStringLiteral("Internal find error: Busy"));
    QCOMPARE(users.value.size(), 4);
    // The refused nested query leaves nothing behind for the one it interrupted.
    QVERIFY2(users.ok(), qPrintable(users.error));
}

void TestDao::queries_dataNotAnArray()
{
    DemoServer server;
    // The server answers with an object where an array is expected; each error names the
    // collection that was queried.
    QVERIFY2(server.start({"--object-answers"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);
    const DaoResult<QList<Vorel::CashServerSettings>> servers = dao.getCashServers();
    QVERIFY(servers.value.isEmpty());
    QCOMPARE(servers.error, QStringLiteral("Структура полученных данных CashServers не является массивом"));
    const DaoResult<QList<Vorel::Goods>> goods = dao.getGoods(QString(), QString(), 0, 0, {}, {});
    QVERIFY(goods.value.isEmpty());
    QCOMPARE(goods.error, QStringLiteral("Структура полученных данных Goods не является массивом"));
    const DaoResult<double> price = dao.getPeriodicElements("x", "Goods.IncPrice", QDateTime());
    QCOMPARE(price.value, -1.0);
    QCOMPARE(price.error, QStringLiteral("Структура полученных данных PeriodicElements не является массивом"));
}

// A server that refuses with an empty message: every kind of query still reports a failure, so a save is
// not sent on a "no such record" that was never answered and a list is not taken as empty.
void TestDao::queries_failureWithAnEmptyMessageIsAFailure()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    // Makes the next three find actions answer with status ERR and an empty message; the three
    // calls below use up exactly these three.
    QVERIFY(server.addFault({{"fault", "answer"}, {"action", "find"}, {"times", 3},
        {"json", QJsonObject {{"Status", "ERR"}, {"Message", ""}}}}));
    Dao dao(&storage);
    // The fixed text that replaces an empty server message, so the error stays non-empty and ok()
    // stays false.
    const QString noText = QStringLiteral("Текст ошибки отсутствует");
    const DaoResult<QList<Vorel::User>> users = dao.getUsers(QString());
    QVERIFY(users.value.isEmpty());
    QCOMPARE(users.error, noText);
    QCOMPARE(dao.recordExists(QStringLiteral("User"), QStringLiteral("admin")).error, noText);
    QCOMPARE(dao.getUserById(QStringLiteral("admin")).error, noText);
}

// checkJsonParseError joins the parser's error text, the offset and the given name with spaces,
// and logs the result at critical level.
void TestDao::checkJsonParseError_namesErrorAndOffset()
{
    Dao dao(m_storage);
    QJsonParseError error;
    QJsonDocument::fromJson("[{\"a\": }]", &error);
    QVERIFY(error.error != QJsonParseError::NoError);
    const QString expected
        = QStringLiteral("%1 %2 GoodsBalance").arg(error.errorString(), QString::number(error.offset));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(expected)));
    QCOMPARE(dao.checkJsonParseError(error, "GoodsBalance"), expected);

    // "[]" parses without error, so the result is empty and nothing is logged.
    QJsonDocument::fromJson("[]", &error);
    QCOMPARE(dao.checkJsonParseError(error, "x"), QString());
}

void TestDao::save_roundTripAndDelete()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    Vorel::User user(QJsonObject {{"Id", "novikov"}, {"Name", "Новиков Пётр Ильич"}});
    // Two role flags are combined; the password is saved as its digest, not as plain text.
    user.setRoleFlag(Vorel::User::RoleCashier | Vorel::User::RoleSeller);
    user.setPassword(passwordDigest("Пароль-1"));
    StorageResult result = dao.save("User", "User", user.toJson(false));
    QCOMPARE(result.failed, 0);

    // Reading the user back checks that name, role flags and digest all survive the save.
    const Vorel::User back = dao.getUserById("novikov").value;
    QCOMPARE(back.name(), user.name());
    QCOMPARE(back.roleFlag(), user.roleFlag());
    QCOMPARE(back.password(), user.password());
    QVERIFY(names(dao.getUsers("новиков").value).contains("Новиков Пётр Ильич"));

    // The new user can sign in with the password whose digest was saved.
    Storage second {QJsonObject()};
    QVERIFY(second.connectToServer(server.address()));
    QCOMPARE(second.auth("novikov", "Пароль-1").failed, 0);

    // A delete is a save with the deleted flag.
    Vorel::User deleted = back;
    deleted.setDeleted(true);
    result = dao.save("User", "User", deleted.toJson(false));
    QCOMPARE(result.failed, 0);
    QVERIFY(!names(dao.getUsers(QString()).value).contains("Новиков Пётр Ильич"));
    // The stored record is kept with Deleted set to true, and the list query only stops showing
    // it.
    QCOMPARE(server.storedRecords("User").last().value("Deleted").toBool(), true);
}

void TestDao::getGoodsByBarcodes_asksForTheCodesOfTheGoodsRecordAlone()
{
    // The pattern of the query matches a barcode exactly when the goods record takes it for the same code: codes
    // of every length with every count of leading zeros, with and without a sign, letters in both cases.
    Dao dao(m_storage);
    // 7 bodies × 9 counts of leading zeros (0 to 8) × 4 writings (as written, with "+", upper
    // case, lower case) give 252 candidates, in groups of four.
    QStringList candidates;
    for (const QString &body :
        {QStringLiteral("123"), QStringLiteral("12345"), QStringLiteral("46001234"), QStringLiteral("12345678905"),
            QStringLiteral("4810000000017"), QStringLiteral("14810000000017"), QStringLiteral("Ab-12.5")}) {
        for (int zeros = 0; zeros <= 8; ++zeros) {
            const QString written = QString(zeros, QLatin1Char('0')) + body;
            candidates << written << QLatin1Char('+') + written << written.toUpper() << written.toLower();
        }
    }
    // A request each: the codes asked for are every fourth candidate, the barcodes matched against all of them.
    for (int index = 0; index < candidates.size(); index += 4) {
        // Group k asks for writing k % 4: index 0 gives the plain form, index 4 the "+" form of
        // the second group, index 8 the upper-case form, index 12 the lower-case form.
        const QString &asked = candidates.at(index + (index / 4) % 4);
        // Clears the server's record of requests, so lastRequest belongs to this query alone.
        m_server->clearRecords();
        QVERIFY(dao.getGoodsByBarcodes({asked}).ok());
        const QJsonArray conditions = m_server->lastRequest().value("Conditions").toArray();
        // The last condition's value is compiled case-insensitively, as the i$regex condition is
        // applied; it must match a stored code exactly when sameCode takes the two for the same
        // code.
        const QRegularExpression pattern(
            conditions.last().toObject().value("Value").toString(), QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(pattern.isValid(), qPrintable(asked));
        for (const QString &stored : std::as_const(candidates)) {
            QVERIFY2(pattern.match(stored).hasMatch() == Vorel::Goods::sameCode(asked, stored),
                qPrintable(QStringLiteral("%1 asked, %2 stored").arg(asked, stored)));
        }
    }
}

void TestDao::getGoodsByBarcodes_theCodeHoweverWrittenNeverDeleted()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);
    // Two goods with unusual codes, plus one deleted one, whose code is asked for below and must
    // not be found.
    for (const QJsonObject &goods : {
             QJsonObject {{"Id", "g-lettered"}, {"Barcode", "AB-12.5"}, {"Name", "Товар с буквами"}},
             QJsonObject {{"Id", "g-gtin"}, {"Barcode", "04607001110059"}, {"Name", "Товар с GTIN"}},
             QJsonObject {
                 {"Id", "g-gone-code"}, {"Barcode", "4810000000999"}, {"Name", "Удалённый товар"}, {"Deleted", true}},
         })
        QCOMPARE(dao.save("Goods", "Goods", Vorel::Goods(goods).toJson(false)).failed, 0);

    server.clearRecords();
    const DaoResult<QList<Vorel::Goods>> found
        = dao.getGoodsByBarcodes({"+4810000000017", "ab-12.5", "4607001110059", "4810000000999"});
    QCOMPARE(found.error, QString());
    QStringList foundNames = names(found.value);
    foundNames.sort();
    QCOMPARE(foundNames, (QStringList {"Молоко 3,2% 1 л", "Товар с GTIN", "Товар с буквами"}));
    // One request; a code with letters is itself, its point no pattern.
    QCOMPARE(server.records().size(), 1);
    // Each numeric code is listed four ways: bare, with one leading zero, with "+", and with both.
    // The lettered code is only escaped, and the whole list is anchored at both ends.
    QCOMPARE(server.lastRequest(),
        find("Goods",
            {kNotDeleted,
                cond("Barcode", "i$regex",
                    "^(?:4810000000017|04810000000017|\\+4810000000017|\\+04810000000017|ab-12\\.5|4607001110059|"
                    "04607001110059|\\+4607001110059|\\+04607001110059|4810000000999|04810000000999|"
                    "\\+4810000000999|\\+04810000000999)$")}));
    // A piece of a code finds nothing here, unlike in the getGoods barcode filter.
    QVERIFY(dao.getGoodsByBarcodes({"ab-1"}).value.isEmpty());
    QVERIFY(dao.getGoodsByBarcodes({"46070011100"}).value.isEmpty());

    server.clearRecords();
    // An empty list of codes returns nothing without sending any request.
    QVERIFY(dao.getGoodsByBarcodes({}).value.isEmpty());
    QVERIFY(server.records().isEmpty());
}

void TestDao::getGoods_barcodeFilterFindsAPieceOrTheCodeHoweverWritten_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("found");
    // A piece of a code is matched as typed, while a whole code is found however it is written.
    QTest::newRow("a piece of a barcode") << "200000000001" << QStringList {"Сахар весовой"};
    QTest::newRow("the GTIN-14 of an EAN-13 a goods file stored")
        << "04810000000017" << QStringList {"Молоко 3,2% 1 л"};
    QTest::newRow("a code with a sign") << "+4810000000024" << QStringList {"Кефир 2,5% 0,9 л"};
    QTest::newRow("the EAN-13 of a code stored as a GTIN-14") << "4607001110059" << QStringList {"Товар с GTIN"};
    QTest::newRow("a whole code of letters in another case") << "ab-000001.5" << QStringList {"Товар с буквами"};
    QTest::newRow("a piece of a code of letters as typed") << "AB-0" << QStringList {"Товар с буквами"};
    // A piece is matched only in the case it is typed, so lower case does not find the upper-case
    // stored code.
    QTest::newRow("a piece in another case is no code") << "ab-0" << QStringList();
    // The leading zero makes this a piece that the stored code does not contain, and it is too
    // short to be the whole code.
    QTest::newRow("a piece with a leading zero is no piece of the code") << "0481000000001" << QStringList();
    // Pattern characters in the filter are matched literally, so no barcode matches.
    QTest::newRow("a pattern is no pattern") << "4810.*" << QStringList();
}

void TestDao::getGoods_barcodeFilterFindsAPieceOrTheCodeHoweverWritten()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, found);
    Dao dao(m_storage);
    const QList<QJsonObject> added {
        QJsonObject {{"Id", "g-lettered"}, {"Barcode", "AB-000001.5"}, {"Name", "Товар с буквами"}},
        QJsonObject {{"Id", "g-gtin"}, {"Barcode", "04607001110059"}, {"Name", "Товар с GTIN"}},
    };
    // The other tests know the sample goods alone: these are deleted again, whatever comes of the row.
    const auto deleteAdded = qScopeGuard([&] {
        // Runs when the function returns, including after a failed QCOMPARE, and saves each added
        // goods item again with Deleted set, so later rows and tests see only the sample goods.
        for (QJsonObject goods : added) {
            goods.insert("Deleted", true);
            QCOMPARE(dao.save("Goods", "Goods", Vorel::Goods(goods).toJson(false)).failed, 0);
        }
    });
    for (const QJsonObject &goods : added)
        QCOMPARE(dao.save("Goods", "Goods", Vorel::Goods(goods).toJson(false)).failed, 0);

    // Only the barcode filter is set; price, rating, groups and price kinds are left empty or
    // zero.
    const DaoResult<QList<Vorel::Goods>> goods = dao.getGoods(QString(), filter, 0, 0, {}, {});
    QCOMPARE(goods.error, QString());
    QCOMPARE(names(goods.value), found);
}

void TestDao::save_dropsIdAndStampsWarehouseDocuments_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<bool>("stamped");
    // Only the collection name WhDocuments, matched with exact case, gets the FrontInfo stamp;
    // every save drops "_id".
    QTest::newRow("warehouse documents get FrontInfo") << "WhDocuments" << true;
    QTest::newRow("goods only lose _id") << "Goods" << false;
    QTest::newRow("collection name is case-sensitive") << "whdocuments" << false;
}

void TestDao::save_dropsIdAndStampsWarehouseDocuments()
{
    QFETCH(QString, collection);
    QFETCH(bool, stamped);
    Dao dao(m_storage);
    // "_id" is in the record to show that it never reaches the request.
    const QJsonObject record {{"_id", "5f1"}, {"Id", "rec-" + collection}, {"Number", "42"}};
    QCOMPARE(dao.save(collection, collection, record).failed, 0);

    QJsonObject expected = record;
    expected.remove("_id");
    if (stamped)
        expected.insert("FrontInfo", QJsonObject {{"Name", "VorelRetail"}, {"Version", "2.0.109"}});
    // The expected request repeats the collection as Type and holds the record, without "_id", as
    // Data.
    QCOMPARE(m_server->lastRequest(), (QJsonObject {{"Type", collection}, {"Action", "save"}, {"Data", expected}}));
}

void TestDao::firmName_saveAndRead()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);
    const StorageResult saved = dao.saveFirmName("ЧУП «Василёк»");
    QCOMPARE(saved.failed, 0);
    QVERIFY(saved.message.isEmpty());
    // The save sends only the Id FirmAttribs and the FirmName, which the read below finds again.
    QCOMPARE(server.lastRequest(),
        (QJsonObject {{"Type", "Settings"}, {"Action", "save"},
            {"Data", QJsonObject {{"Id", "FirmAttribs"}, {"FirmName", "ЧУП «Василёк»"}}}}));
    const DaoResult<QString> read = dao.getFirmName();
    QCOMPARE(read.value, QStringLiteral("ЧУП «Василёк»"));
    QVERIFY2(read.ok(), qPrintable(read.error));
}

void TestDao::ping_startAndStop()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    dao.stopPing(); // nothing to stop yet
    // No QTimer child exists before startPing, so stopPing with nothing to stop creates and leaves
    // nothing.
    QVERIFY(!dao.findChild<QTimer *>());
    dao.startPing();
    // The keep-alive timer is the Dao's child, so it goes with the Dao.
    QTimer *keepAlive = dao.findChild<QTimer *>();
    QVERIFY(keepAlive);
    QCOMPARE(keepAlive->parent(), &dao);
    // A 60000 ms interval means one keep-alive a minute.
    QCOMPARE(keepAlive->interval(), 60000);
    QVERIFY(keepAlive->isActive());

    // Shortened so the test need not wait a minute: each tick repeats the token PUT.
    const qsizetype before = server.handshakes().size();
    keepAlive->setInterval(20);
    // Polls until at least two more handshakes have arrived after the shortened interval.
    QTRY_VERIFY(server.handshakes().size() >= before + 2);
    const QList<QJsonObject> steps = server.handshakes();
    // Each tick repeats the request recorded second during login, so its path equals the path of
    // the handshake at index 1.
    QCOMPARE(steps.last().value("path"), steps.at(1).value("path"));

    dao.stopPing();
    // stopPing removes the timer as well as stopping it.
    QVERIFY(!dao.findChild<QTimer *>());
}

void TestDao::ping_stopWhileKeepAliveWaits()
{
    DemoServer server;
    // The server delays each PUT answer by 400 ms, much longer than the 10 ms interval set below.
    QVERIFY2(server.start({"--put-delay", "400"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    // The program shuts down while a slow keep-alive waits for its answer: the timer that started it
    // goes away under the running tick.
    dao.startPing();
    QTimer *keepAlive = dao.findChild<QTimer *>();
    QVERIFY(keepAlive);
    keepAlive->setInterval(10);
    bool stopped = false;
    // The stop runs from the event loop while a keep-alive is still waiting for its answer.
    QTimer::singleShot(150, this, [&] {
        dao.stopPing();
        stopped = true;
    });
    QTRY_VERIFY(stopped);
    QVERIFY(!dao.findChild<QTimer *>());
    // The running keep-alive ends with its answer, and no further one starts.
    QTRY_COMPARE(server.handshakes().size(), 3);
    QTest::qWait(600);
    QCOMPARE(server.handshakes().size(), 3);
}

// Runs the tests under a QCoreApplication; the moc include is needed because TestDao is declared
// with Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestDao)
#include "tst_dao.moc"
