#include "Dao.h"
#include "DemoServer.h"
#include "LogCapture.h"
#include "PasswordDigest.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>

using DaoCall = std::function<QStringList(Dao &)>;
Q_DECLARE_METATYPE(DaoCall)

namespace {

template <typename T> QStringList names(const QList<T> &records)
{
    QStringList result;
    for (const T &record : records)
        result << record.name();
    return result;
}

template <typename T> QStringList numbers(const QList<T> &records)
{
    QStringList result;
    for (const T &record : records)
        result << record.number();
    return result;
}

QJsonObject cond(const QString &name, const QString &type, const QJsonValue &value)
{
    return QJsonObject {{"Name", name}, {"Type", type}, {"Value", value}};
}

QJsonObject find(const QString &type, const QJsonArray &conditions, const QStringList &orderBy = {}, int limit = 0)
{
    QJsonObject request {{"Type", type}, {"Action", "find"}, {"Conditions", conditions}};
    if (!orderBy.isEmpty())
        request.insert("OrderBy", QJsonArray::fromStringList(orderBy));
    if (limit)
        request.insert("Limit", limit);
    return request;
}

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
    void checkJsonParseError_namesErrorAndOffset();
    void save_roundTripAndDelete();
    void save_dropsIdAndStampsWarehouseDocuments_data();
    void save_dropsIdAndStampsWarehouseDocuments();
    void firmName_saveAndRead();
    void ping_startAndStop();
    void ping_stopWhileKeepAliveWaits();

private:
    QString idOf(const QString &collection, const QString &name) const;
    bool login(Storage &storage, DemoServer &server) const;

    DemoServer *m_server = nullptr;
    Storage *m_storage = nullptr;
};

void TestDao::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestDao::initTestCase()
{
    m_server = new DemoServer(this);
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_storage = new Storage(QJsonObject());
    QVERIFY(login(*m_storage, *m_server));
    Vorel::retailServerMode = true;
}

void TestDao::cleanupTestCase()
{
    delete m_storage;
    m_server->stop();
}

bool TestDao::login(Storage &storage, DemoServer &server) const
{
    return storage.connectToServer(server.address()) && storage.auth("admin", "admin123").failed == 0;
}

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
    QVERIFY(!milk.isEmpty() && !bread.isEmpty() && !secondStorage.isEmpty());

    // Users, sales groups, discounts, price kinds: the name filter goes to the server, literally.
    QTest::newRow("users without filter")
        << DaoCall([](Dao &d) { return names(d.getUsers(QString())); }) << find("User", {kNotDeleted}, {"+Name"})
        << QStringList {"Ковалёва Наталья Николаевна", "Лебедев Олег Сергеевич", "Петрова Анна Викторовна",
               "Сидоров Игорь Павлович"};
    QTest::newRow("users by part of a name in other case")
        << DaoCall([](Dao &d) { return names(d.getUsers("петр")); })
        << find("User", {kNotDeleted, cond("Name", "i$regex", "петр")}, {"+Name"})
        << QStringList {"Петрова Анна Викторовна"};
    QTest::newRow("users filter with pattern characters is escaped")
        << DaoCall([](Dao &d) { return names(d.getUsers("Анна.*")); })
        << find("User", {kNotDeleted, cond("Name", "i$regex", "Анна\\.\\*")}, {"+Name"}) << QStringList();
    QTest::newRow("goods by name") << DaoCall([](Dao &d) { return names(d.getGoods("молоко", "", 0, 0, {}, {})); })
                                   << find("Goods", {kNotDeleted, cond("Name", "i$regex", "молоко")}, {"+Name"})
                                   << QStringList {"Молоко 3,2% 1 л"};
    QTest::newRow("goods by barcode part")
        << DaoCall([](Dao &d) { return names(d.getGoods("", "2000000", 0, 0, {}, {})); })
        << find("Goods", {kNotDeleted, cond("Barcode", "$regex", "2000000")}, {"+Name"})
        << QStringList {"Сахар весовой", "Сыр «Российский» весовой"};
    QTest::newRow("goods by price") << DaoCall([](Dao &d) { return names(d.getGoods("", "", 12.5, 0, {}, {})); })
                                    << find("Goods", {kNotDeleted, cond("Price", "$eq", 12.5)}, {"+Name"})
                                    << QStringList {"Порошок стиральный «Лотос» 3 кг"};
    QTest::newRow("goods by negative rating")
        << DaoCall([](Dao &d) { return names(d.getGoods("", "", 0, -1, {}, {})); })
        << find("Goods", {kNotDeleted, cond("RatingFlag", "$eq", -1)}, {"+Name"})
        << QStringList {"Сыр «Российский» весовой"};
    QTest::newRow("goods of one sales group, filtered here")
        << DaoCall([](Dao &d) { return names(d.getGoods("", "", 0, 0, {"1"}, {})); })
        << find("Goods", {kNotDeleted}, {"+Name"})
        << QStringList {"Кефир 2,5% 0,9 л", "Молоко 3,2% 1 л", "Сыр «Российский» весовой", "Творог 9% 350 г"};
    QTest::newRow("goods with a price of a kind, filtered here")
        << DaoCall([](Dao &d) { return names(d.getGoods("", "", 0, 0, {}, {"promo"})); })
        << find("Goods", {kNotDeleted}, {"+Name"})
        << QStringList {"Вода минеральная «Дарида» 1,5 л", "Кефир 2,5% 0,9 л"};
    QTest::newRow("sales groups by Id") << DaoCall([](Dao &d) {
        QStringList ids;
        for (const Vorel::SalesGroup &g : d.getSalesGroups(QString()))
            ids << g.id();
        return ids;
    }) << find("SalesGroup", {kNotDeleted}, {"+Id"})
                                        << QStringList {"1", "2", "3", "4", "5"};
    QTest::newRow("sales groups by name") << DaoCall([](Dao &d) { return names(d.getSalesGroups("ХЛЕБ")); })
                                          << find("SalesGroup", {kNotDeleted, cond("Name", "i$regex", "ХЛЕБ")}, {"+Id"})
                                          << QStringList {"Хлеб и выпечка"};
    QTest::newRow("discounts unsorted") << DaoCall([](Dao &d) { return names(d.getDiscounts(QString())); })
                                        << find("Discount", {kNotDeleted})
                                        << QStringList {
                                               "Скидка пенсионерам", "Скидка по карте покупателя", "Ночная надбавка"};
    QTest::newRow("price kinds test deleted with ne") << DaoCall([](Dao &d) { return names(d.getPrices(QString())); })
                                                      << find("Prices", {cond("Deleted", "$ne", true)}, {"+Name"})
                                                      << QStringList {"Акционная", "Оптовая", "Розничная"};
    // Pre-checks, contractors and storage places: the search text stays here.
    QTest::newRow("pre-checks by author name") << DaoCall([](Dao &d) {
        QStringList result;
        for (const Vorel::PredCheck &c : d.getPredChecks("Ковалёва"))
            result << c.barcode();
        return result;
    }) << find("PredCheck", {kNotDeleted}) << QStringList {"2900000000028"};
    QTest::newRow("pre-checks by barcode") << DaoCall([](Dao &d) {
        QStringList result;
        for (const Vorel::PredCheck &c : d.getPredChecks("0011"))
            result << c.barcode();
        return result;
    }) << find("PredCheck", {kNotDeleted}) << QStringList {"2900000000011"};
    QTest::newRow("contractors by address")
        << DaoCall([](Dao &d) { return names(d.getContractors("Минск")); })
        << find("Contractor", {kNotDeleted}, {"+Name"}) << QStringList {"ОАО «Хлебозавод №1»", "ООО «Молочный край»"};
    QTest::newRow("contractors search is case-sensitive")
        << DaoCall([](Dao &d) { return names(d.getContractors("минск")); })
        << find("Contractor", {kNotDeleted}, {"+Name"}) << QStringList();
    QTest::newRow("storage places by memo") << DaoCall([](Dao &d) { return names(d.getRsStorages("химия")); })
                                            << find("Storage", {kNotDeleted}, {"+Name"}) << QStringList {"Склад №2"};
    QTest::newRow("cash servers") << DaoCall([](Dao &d) {
        QStringList ids;
        for (const Vorel::CashServerSettings &s : d.getCashServers())
            ids << s.id();
        return ids;
    }) << find("CashServers", {kNotDeleted})
                                  << QStringList {"cs-01", "cs-02"};
    // Journal of cash documents.
    QTest::newRow("journal of one day") << DaoCall([](Dao &d) {
        int limit = 0;
        const QStringList result
            = numbers(d.getJCashDocuments(QDateTime(QDate(2024, 3, 5), QTime(15, 0)), true, &limit, {}, {}, {}, {}));
        return result + QStringList {QString::number(limit)};
    })
                                        << find("CashDocuments.Journal",
                                               {kNotDeleted,
                                                   QJsonObject {{"Name", "Position"}, {"Type", "$between"},
                                                       {"Value", "2024-03-05"}, {"Value2", "2024-03-06"}}},
                                               {"-Position"}, 2000)
                                        << QStringList {"17", "104", "103", "106", "102", "101", "105", "2000"};
    QTest::newRow("journal without a day, one cash box") << DaoCall([](Dao &d) {
        int limit = 0;
        const QStringList result = numbers(d.getJCashDocuments(QDateTime(), false, &limit, {}, {"KB-0002"}, {}, {}));
        return result + QStringList {QString::number(limit)};
    }) << find("CashDocuments.Journal", {kNotDeleted}, {"-Position"}, 100)
                                                         << QStringList {"104", "103", "100"};
    QTest::newRow("journal by author and payment kind") << DaoCall([](Dao &d) {
        return numbers(d.getJCashDocuments(QDateTime(), false, nullptr, {}, {}, {"kassir"}, {2}));
    }) << find("CashDocuments.Journal", {kNotDeleted}, {"-Position"}, 100)
                                                        << QStringList {"102"};
    // Warehouse documents.
    QTest::newRow("warehouse documents by exact number") << DaoCall([](Dao &d) {
        int limit = 0;
        const QStringList result = numbers(d.getWhDocuments({}, {}, false, &limit, {}, {}, {}, {}, "15"));
        return result + QStringList {QString::number(limit)};
    }) << find("WhDocuments", {kNotDeleted}, {"-Position"}, 100)
                                                         << QStringList {"15", "100"};
    QTest::newRow("warehouse period with end before start lasts one day")
        << DaoCall([](Dao &d) {
               int limit = 0;
               const QStringList result = numbers(d.getWhDocuments(QDateTime(QDate(2024, 3, 7), QTime(9, 0)),
                   QDateTime(QDate(2024, 3, 1), QTime(9, 0)), true, &limit, {}, {}, {}, {}, {}));
               return result + QStringList {QString::number(limit)};
           })
        << find("WhDocuments",
               {kNotDeleted,
                   QJsonObject {{"Name", "Position"}, {"Type", "$between"}, {"Value", "2024-03-07T09:00:00.000"},
                       {"Value2", "2024-03-08T09:00:00.000"}}},
               {"-Position"}, 500)
        << QStringList {"19", "18", "500"};
    QTest::newRow("warehouse documents of a kind")
        << DaoCall([](Dao &d) { return numbers(d.getWhDocuments({}, {}, false, nullptr, {"Income"}, {}, {}, {}, {})); })
        << find("WhDocuments", {kNotDeleted}, {"-Position"}, 100) << QStringList {"15 ", "150", "15"};
    QTest::newRow("warehouse documents of a storage place") << DaoCall([secondStorage](Dao &d) {
        return numbers(d.getWhDocuments({}, {}, false, nullptr, {}, {secondStorage}, {}, {}, {}));
    }) << find("WhDocuments", {kNotDeleted}, {"-Position"}, 100)
                                                            << QStringList {"18"};
    // Single records.
    QTest::newRow("income price, latest") << DaoCall([milk](Dao &d) {
        return QStringList {QString::number(d.getPeriodicElements(milk, "Goods.IncPrice", QDateTime()))};
    }) << find("PeriodicElements", {cond("Id", "$eq", milk), cond("Type", "$eq", "Goods.IncPrice")}, {"-Modified"}, 1)
                                          << QStringList {"2.05"};
    QTest::newRow("income price at a moment") << DaoCall([milk](Dao &d) {
        return QStringList {
            QString::number(d.getPeriodicElements(milk, "Goods.IncPrice", QDateTime(QDate(2024, 3, 6), QTime(0, 0))))};
    })
                                              << find("PeriodicElements",
                                                     {cond("Id", "$eq", milk), cond("Type", "$eq", "Goods.IncPrice"),
                                                         cond("Position", "$lte", "2024-03-06T00:00:00.000")},
                                                     {"-Modified"}, 1)
                                              << QStringList {"1.95"};
    QTest::newRow("income price without value") << DaoCall([bread](Dao &d) {
        return QStringList {QString::number(d.getPeriodicElements(bread, "Goods.IncPrice", QDateTime()))};
    }) << find("PeriodicElements", {cond("Id", "$eq", bread), cond("Type", "$eq", "Goods.IncPrice")}, {"-Modified"}, 1)
                                                << QStringList {"-1"};
    QTest::newRow("firm name") << DaoCall([](Dao &d) { return QStringList {d.getFirmName()}; })
                               << find("Settings", {cond("Id", "$eq", "FirmAttribs")}) << QStringList {"ООО «Ромашка»"};
    const QString income = idOf("WhDocuments", "15");
    QTest::newRow("warehouse document by Id") << DaoCall([income](Dao &d) {
        const QJsonObject document = d.getDocumentById(income, "WhDocuments");
        return QStringList {document.value("Number").toString(), document.value("Type").toString()};
    }) << find("WhDocuments", {cond("Id", "$eq", income)})
                                              << QStringList {"15", "Income"};
    QTest::newRow("unknown document") << DaoCall([](Dao &d) {
        return QStringList {QString::number(d.getDocumentById("nope", "WhDocuments").size()), d.errorText};
    }) << find("WhDocuments", {cond("Id", "$eq", "nope")})
                                      << QStringList {"0", "Документ не найден"};
    const QString check = idOf("CashDocuments", "101");
    QTest::newRow("cash document by Id") << DaoCall([check](Dao &d) {
        const QJsonObject document = d.getCashDocumentById(check);
        return QStringList {
            document.value("Number").toString(), QString::number(document.value("Lines").toArray().size())};
    }) << find("CashDocuments", {cond("Id", "$eq", check)})
                                         << QStringList {"101", "3"};
    QTest::newRow("unknown cash document") << DaoCall([](Dao &d) {
        return QStringList {QString::number(d.getCashDocumentById("nope").size()), d.errorText};
    }) << find("CashDocuments", {cond("Id", "$eq", "nope")})
                                           << QStringList {"0", "Документ не найден"};
    QTest::newRow("user by Id") << DaoCall([](Dao &d) {
        const Vorel::User user = d.getUserById("starshiy");
        return QStringList {user.name(), user.rolesText(true)};
    }) << find("User", {cond("Id", "$eq", "starshiy")})
                                << QStringList {"Ковалёва Наталья Николаевна",
                                       Vorel::User::roleName(2, true) + "," + Vorel::User::roleName(4, true)};
    QTest::newRow("unknown user is an empty record without error") << DaoCall([](Dao &d) {
        const Vorel::User user = d.getUserById("nobody");
        return QStringList {user.name(), d.errorText, QString::number(!user.id().isEmpty() && user.id() != "nobody")};
    }) << find("User", {cond("Id", "$eq", "nobody")}) << QStringList {"", "", "1"};
    QTest::newRow("goods by Id") << DaoCall([milk](Dao &d) {
        const Vorel::Goods goods = d.getGoodsById(milk);
        return QStringList {goods.name(), goods.barcode(), QString::number(goods.prices().size())};
    }) << find("Goods", {cond("Id", "$eq", milk)})
                                 << QStringList {"Молоко 3,2% 1 л", "4810000000017", "2"};
}

void TestDao::queries_requestAndRecords()
{
    QFETCH(DaoCall, call);
    QFETCH(QJsonObject, request);
    QFETCH(QStringList, result);

    Dao dao(m_storage);
    dao.errorText = QStringLiteral("old failure");
    const QStringList got = call(dao);
    QCOMPARE(m_server->lastRequest(), request);
    QCOMPARE(got, result);
    if (!result.contains("Документ не найден"))
        QVERIFY2(dao.errorText.isEmpty(), qPrintable(dao.errorText));
}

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
    QVERIFY(dao.getUsers(QString()).isEmpty());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QVERIFY(dao.getUsers(QString()).isEmpty());
    const QString refused = dao.errorText;
    QVERIFY2(refused.contains("refused"), qPrintable(refused));

    int limit = 0;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QVERIFY(dao.getJCashDocuments(QDateTime(), false, &limit, {}, {}, {}, {}).isEmpty());
    QCOMPARE(limit, 100);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QVERIFY(
        dao.getWhDocuments(QDateTime::currentDateTime(), QDateTime::currentDateTime(), true, &limit, {}, {}, {}, {}, {})
            .isEmpty());
    QCOMPARE(limit, 500);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QVERIFY(dao.getDocumentById("x", "WhDocuments").isEmpty());
    QCOMPARE(dao.errorText, refused);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QCOMPARE(dao.getPeriodicElements("x", "Goods.IncPrice", QDateTime()), -1.0);
    QCOMPARE(dao.errorText, refused);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QVERIFY(dao.getFirmName().isEmpty());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QVERIFY(dao.getUserById("admin").name().isEmpty());
    QCOMPARE(dao.errorText, refused);

    // The firm name's save now reports its failure.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("saveInternal result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveFirmName error:"));
    QVERIFY(!dao.saveFirmName("ООО «Новая»"));
    QCOMPARE(dao.errorText, refused);
}

void TestDao::queries_busyMessagePassedOn()
{
    DemoServer server;
    QVERIFY2(server.start({"--delay", "300"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    QString nestedError;
    int nestedCount = -1;
    QTimer::singleShot(50, this, [&] {
        nestedCount = int(dao.getSalesGroups(QString()).size());
        nestedError = dao.errorText;
    });
    const QList<Vorel::User> users = dao.getUsers(QString());
    QCOMPARE(nestedCount, 0);
    QCOMPARE(nestedError, QStringLiteral("Internal find error: Busy"));
    QCOMPARE(users.size(), 4);
}

void TestDao::queries_dataNotAnArray()
{
    DemoServer server;
    QVERIFY2(server.start({"--object-answers"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);
    QVERIFY(dao.getCashServers().isEmpty());
    QCOMPARE(dao.errorText, QStringLiteral("Структура полученных данных CashServers не является массивом"));
    QVERIFY(dao.getGoods(QString(), QString(), 0, 0, {}, {}).isEmpty());
    QCOMPARE(dao.errorText, QStringLiteral("Структура полученных данных Goods не является массивом"));
    QCOMPARE(dao.getPeriodicElements("x", "Goods.IncPrice", QDateTime()), -1.0);
    QCOMPARE(dao.errorText, QStringLiteral("Структура полученных данных PeriodicElements не является массивом"));
}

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
    user.setRoleFlag(Vorel::User::RoleCashier | Vorel::User::RoleSeller);
    user.setPassword(passwordDigest("Пароль-1"));
    dao.errorText = "untouched";
    StorageResult result = dao.save("User", "User", user.toJson(false));
    QCOMPARE(result.failed, 0);
    QCOMPARE(dao.errorText, QStringLiteral("untouched"));

    const Vorel::User back = dao.getUserById("novikov");
    QCOMPARE(back.name(), user.name());
    QCOMPARE(back.roleFlag(), user.roleFlag());
    QCOMPARE(back.password(), user.password());
    QVERIFY(names(dao.getUsers("новиков")).contains("Новиков Пётр Ильич"));

    // The new user can sign in with the password whose digest was saved.
    Storage second {QJsonObject()};
    QVERIFY(second.connectToServer(server.address()));
    QCOMPARE(second.auth("novikov", "Пароль-1").failed, 0);

    // A delete is a save with the deleted flag.
    Vorel::User deleted = back;
    deleted.setDeleted(true);
    result = dao.save("User", "User", deleted.toJson(false));
    QCOMPARE(result.failed, 0);
    QVERIFY(!names(dao.getUsers(QString())).contains("Новиков Пётр Ильич"));
    QCOMPARE(server.storedRecords("User").last().value("Deleted").toBool(), true);
}

void TestDao::save_dropsIdAndStampsWarehouseDocuments_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<bool>("stamped");
    QTest::newRow("warehouse documents get FrontInfo") << "WhDocuments" << true;
    QTest::newRow("goods only lose _id") << "Goods" << false;
    QTest::newRow("collection name is case-sensitive") << "whdocuments" << false;
}

void TestDao::save_dropsIdAndStampsWarehouseDocuments()
{
    QFETCH(QString, collection);
    QFETCH(bool, stamped);
    Dao dao(m_storage);
    const QJsonObject record {{"_id", "5f1"}, {"Id", "rec-" + collection}, {"Number", "42"}};
    QCOMPARE(dao.save(collection, collection, record).failed, 0);

    QJsonObject expected = record;
    expected.remove("_id");
    if (stamped)
        expected.insert("FrontInfo", QJsonObject {{"Name", "VorelRetail"}, {"Version", "2.0.109"}});
    QCOMPARE(m_server->lastRequest(), (QJsonObject {{"Type", collection}, {"Action", "save"}, {"Data", expected}}));
}

void TestDao::firmName_saveAndRead()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);
    QVERIFY(dao.saveFirmName("ЧУП «Василёк»"));
    QVERIFY(dao.errorText.isEmpty());
    QCOMPARE(server.lastRequest(),
        (QJsonObject {{"Type", "Settings"}, {"Action", "save"},
            {"Data", QJsonObject {{"Id", "FirmAttribs"}, {"FirmName", "ЧУП «Василёк»"}}}}));
    QCOMPARE(dao.getFirmName(), QStringLiteral("ЧУП «Василёк»"));
}

void TestDao::ping_startAndStop()
{
    DemoServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    dao.stopPing(); // nothing to stop yet
    QVERIFY(!dao.keepAliveTimer);
    dao.startPing();
    QVERIFY(dao.keepAliveTimer);
    QCOMPARE(dao.keepAliveTimer->parent(), &dao);
    QCOMPARE(dao.keepAliveTimer->interval(), 60000);
    QVERIFY(dao.keepAliveTimer->isActive());

    // Shortened so the test need not wait a minute: each tick repeats the token PUT.
    const qsizetype before = server.handshakes().size();
    dao.keepAliveTimer->setInterval(20);
    QTRY_VERIFY(server.handshakes().size() >= before + 2);
    const QList<QJsonObject> steps = server.handshakes();
    QCOMPARE(steps.last().value("path"), steps.at(1).value("path"));

    dao.stopPing();
    QVERIFY(!dao.keepAliveTimer);
}

void TestDao::ping_stopWhileKeepAliveWaits()
{
    DemoServer server;
    QVERIFY2(server.start({"--put-delay", "400"}), qPrintable(server.errorString()));
    Storage storage {QJsonObject()};
    QVERIFY(login(storage, server));
    Dao dao(&storage);

    // The program shuts down while a slow keep-alive waits for its answer: the timer that started it
    // goes away under the running tick.
    dao.startPing();
    dao.keepAliveTimer->setInterval(10);
    bool stopped = false;
    QTimer::singleShot(150, this, [&] {
        dao.stopPing();
        stopped = true;
    });
    QTRY_VERIFY(stopped);
    QVERIFY(!dao.keepAliveTimer);
    // The running keep-alive ends with its answer, and no further one starts.
    QTest::qWait(600);
    QCOMPARE(server.handshakes().size(), 3);
}

QTEST_GUILESS_MAIN(TestDao)
#include "tst_dao.moc"
