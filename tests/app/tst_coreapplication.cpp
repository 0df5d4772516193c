#include "CoreApplication.h"

#include "Dao.h"
#include "DemoServer.h"
#include "Goods.h"
#include "GoodsAutoImport.h"
#include "MainHelper.h"
#include "MemoryCredentialStore.h"
#include "ModelGoods.h"
#include "ModelServers.h"
#include "QmlBase.h"
#include "ScreenModels.h"
#include "Storage.h"
#include "vorelutils.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestCoreApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void init_configuration_data();
    void init_configuration();
    // The cashier signs in first: the watched goods folder must not start for a non-administrator.
    void afterLogin_nonAdministrator();
    void afterLogin_userUnreadIsReported_data();
    void afterLogin_userUnreadIsReported();
    void login_sendsLoginByServerKind_data();
    void login_sendsLoginByServerKind();
    void login_wrongPasswordShowsServerMessage();
    void login_unreachableServer();
    void setFirmName_blankIsRefused();
    void firmName_serverFailureIsReported();
    void saveToClipboard_later();
    void init_registersEveryRecordType();
    void init_setsTheRussianLocale();
    void finish_endsWithDoneLine();

private:
    bool signIn(DemoServer &server, const QString &login, const QString &password);

    QmlBase *m_qmlBase = nullptr;
    MainHelper m_mainHelper;
    CoreApplication *m_core = nullptr;
};

void TestCoreApplication::initTestCase()
{
    QDir(Vorel::getDataFolder()).removeRecursively();
    QFile::remove(Vorel::getDataFolder());
    QVERIFY(QDir().mkpath(Vorel::getDataFolder()));
    QFile config(Vorel::getDataFolder() + "VorelRetail.conf");
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(R"({"Debug": true, "Storage": {"DumpToFiles": false}})");
    config.close();

    // A machine whose system speaks another language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_qmlBase = new QmlBase();
    m_core = new CoreApplication();
    // The core's own message handler replaces Qt Test's from here on: messages go to the log files.
    QVERIFY(m_core->init(m_qmlBase, &m_mainHelper));
    m_core->setCredentialStore(new MemoryCredentialStore());
    m_core->registerContextProperties();
    m_core->connectSignals();
}

void TestCoreApplication::cleanup()
{
    if (m_core && m_core->dao())
        m_core->dao()->stopPing();
}

void TestCoreApplication::init_configuration_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asFolder");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("debugWritten");
    QTest::addColumn<bool>("filterOn");

    QTest::newRow("missing file: defaults") << QByteArray() << false << "не найден" << false << true;
    QTest::newRow("unreadable file: defaults") << QByteArray() << true << "Ошибка чтения файла" << false << true;
    QTest::newRow("malformed file: defaults")
        << QByteArray("{\"Debug\": tru") << false << "Ошибка разбора файла" << false << true;
    QTest::newRow("debug on, filter off")
        << QByteArray(R"({"Debug": true, "WarnFilter": false})") << false << "" << true << false;
}

void TestCoreApplication::init_configuration()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asFolder);
    QFETCH(QString, error);
    QFETCH(bool, debugWritten);
    QFETCH(bool, filterOn);

    QTemporaryDir home;
    const QString dataFolder = home.filePath("share/.VorelRetail/");
    QVERIFY(QDir().mkpath(dataFolder));
    if (asFolder)
        QVERIFY(QDir().mkpath(dataFolder + "VorelRetail.conf"));
    else if (!content.isEmpty()) {
        QFile file(dataFolder + "VorelRetail.conf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("share"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(COREAPP_INIT_CHILD), {});
    QVERIFY(child.waitForFinished(TestWaits::limitMs()));
    QCOMPARE(child.exitCode(), 0);

    const QString errorText = QString::fromUtf8(child.readAllStandardOutput());
    if (error.isEmpty())
        QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
    else
        QVERIFY2(errorText.contains(error), qPrintable(errorText));

    const QString debugLog = readFile(dataFolder + "logs/debug.log");
    const QString infoLog = readFile(dataFolder + "logs/info.log");
    QVERIFY(infoLog.contains("Init - done."));
    QVERIFY(infoLog.contains("info probe"));
    if (!error.isEmpty())
        QVERIFY2(infoLog.contains(error), "the reason is logged");
    QCOMPARE(debugLog.contains("debug probe"), debugWritten);
    QCOMPARE(infoLog.contains("QQuickItem probe warning"), !filterOn);
}

bool TestCoreApplication::signIn(DemoServer &server, const QString &login, const QString &password)
{
    ModelServers *servers = m_core->modelServers();
    servers->addNewServer(QStringLiteral("Демо"), server.url());
    servers->clearSelectedCredentials();
    servers->rememberSelectedCredentials(servers->rowCount() - 1, login, password);
    return servers->isSelected() && m_core->login();
}

void TestCoreApplication::login_sendsLoginByServerKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sentLogin");
    QTest::addColumn<QString>("domain");

    QTest::newRow("cash server, plain login") << "cash"
                                              << "admin"
                                              << "admin"
                                              << "";
    QTest::newRow("cash server gets the user part") << "cash"
                                                    << "shop1@admin"
                                                    << "admin"
                                                    << "shop1";
    QTest::newRow("retail server gets the login as typed") << "retail"
                                                           << "shop1@admin"
                                                           << "shop1@admin"
                                                           << "shop1";
    QTest::newRow("retail server, plain login") << "retail"
                                                << "admin"
                                                << "admin"
                                                << "";
}

void TestCoreApplication::login_sendsLoginByServerKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, login);
    QFETCH(QString, sentLogin);
    QFETCH(QString, domain);

    DemoServer server;
    QVERIFY2(server.start({"--kind", kind}), qPrintable(server.errorString()));
    QVERIFY2(signIn(server, login, "admin123"), qPrintable(m_core->errorText()));

    QJsonObject authRequest;
    for (const QJsonObject &request : server.records()) {
        if (request.value("request").toObject().value("Action") == "auth")
            authRequest = request.value("request").toObject();
    }
    QCOMPARE(authRequest.value("Conditions").toArray().at(0).toObject().value("Value").toString(), sentLogin);
    QCOMPARE(m_core->getDomainName(), domain);

    m_core->afterLogin();
    QCOMPARE(Vorel::retailServerMode, kind == "retail");
    QCOMPARE(m_core->isRetailServer(), kind == "retail");
    QCOMPARE(m_core->getServerKind(), kind == "retail" ? QStringLiteral("RetailServer") : QStringLiteral("CashServer"));
    QCOMPARE(m_core->getServerName(), QStringLiteral("Демо (%1)").arg(m_core->getServerKind()));
    QCOMPARE(m_core->getUserName(), QStringLiteral("Петрова Анна Викторовна"));
    QVERIFY(m_core->isAdmin());
    QVERIFY(!m_core->getUserRoles().isEmpty());
    QVERIFY(m_core->screenModels()->goods()->autoImport());
    QVERIFY(m_core->screenModels()->goods()->autoImport()->isWatching());
}

void TestCoreApplication::login_wrongPasswordShowsServerMessage()
{
    DemoServer server;
    QVERIFY2(server.start({"--kind", "retail"}), qPrintable(server.errorString()));
    QVERIFY(!signIn(server, "admin", "wrong"));

    const QString prefix = QStringLiteral("Ошибка логина к серверу:\n");
    QVERIFY2(m_core->errorText().startsWith(prefix), qPrintable(m_core->errorText()));
    const QString serverMessage = m_core->errorText().mid(prefix.size());
    QVERIFY(!serverMessage.isEmpty());
}

void TestCoreApplication::login_unreachableServer()
{
    DemoServer server;
    QVERIFY(server.start());
    const QString address = server.url();
    server.stop();

    ModelServers *servers = m_core->modelServers();
    servers->addNewServer(QStringLiteral("Выключен"), address);
    servers->rememberSelectedCredentials(servers->rowCount() - 1, "admin", "admin123");
    QVERIFY(!m_core->login());
    QVERIFY(!m_core->errorText().isEmpty());
    QCOMPARE(m_core->errorText(), m_core->storage()->errorText);
}

void TestCoreApplication::afterLogin_nonAdministrator()
{
    DemoServer server;
    QVERIFY2(server.start({"--kind", "cash"}), qPrintable(server.errorString()));
    QVERIFY2(signIn(server, "kassir", "kassa1"), qPrintable(m_core->errorText()));
    m_core->afterLogin();
    QCOMPARE(m_core->getUserName(), QStringLiteral("Сидоров Игорь Павлович"));
    QVERIFY(!m_core->isAdmin());
    QVERIFY(!m_core->screenModels()->goods()->autoImport());
    QVERIFY(!QDir(Vorel::getDataFolder() + QStringLiteral("AutoImportGoods")).exists());
}

// The server takes the sign-in but does not give the user's record: no user, no rights, and the reason said.
void TestCoreApplication::afterLogin_userUnreadIsReported_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("cause");
    const QString refusal = QStringLiteral("Коллекция пользователей недоступна");
    QTest::newRow("the read refused") << QJsonObject {{"Status", "ERR"}, {"Message", refusal}} << refusal;
    const QString noRecord = QStringLiteral("сервер ответил без записи этого пользователя");
    QTest::newRow("an OK answer without any record")
        << QJsonObject {{"Status", "OK"}, {"Data", QJsonArray()}} << noRecord;
    QTest::newRow("an OK answer with the record of another user")
        << QJsonObject {{"Status", "OK"}, {"Data", QJsonArray {QJsonObject {{"Id", "kassir"}, {"Name", "Кассир"}}}}}
        << noRecord;

    // The user's own record, whole but for its role or its deletion: it gives no rights either.
    const auto own = [](const QJsonObject &fields) {
        QJsonObject record {{"Id", "admin"}, {"Name", "Петрова Анна Викторовна"}, {"RoleFlag", 1}};
        for (auto field = fields.begin(); field != fields.end(); ++field)
            record.insert(field.key(), field.value());
        return QJsonObject {{"Status", "OK"}, {"Data", QJsonArray {record}}};
    };
    const QString notWhole = QStringLiteral("роль пользователя на сервере (RoleFlag) записана не целым числом");
    QTest::newRow("the role as text") << own({{"RoleFlag", "1"}}) << notWhole;
    QTest::newRow("the role as a fraction") << own({{"RoleFlag", 1.5}}) << notWhole;
    QTest::newRow("the role as null") << own({{"RoleFlag", QJsonValue::Null}}) << notWhole;
    QTest::newRow("the role as a flag") << own({{"RoleFlag", true}}) << notWhole;
    QTest::newRow("the role as a list") << own({{"RoleFlag", QJsonArray {1}}}) << notWhole;
    QTest::newRow("the role past 32 bits") << own({{"RoleFlag", 4294967297.0}}) << notWhole;
    QJsonObject noRole = own({});
    QJsonObject record = noRole["Data"].toArray().first().toObject();
    record.remove("RoleFlag");
    noRole["Data"] = QJsonArray {record};
    QTest::newRow("no role") << noRole << QStringLiteral("в записи пользователя на сервере нет роли (RoleFlag)");
    const QString deleted = QStringLiteral("пользователь удалён на сервере");
    QTest::newRow("the user deleted") << own({{"Deleted", true}}) << deleted;
    QTest::newRow("the user deleted, written as text") << own({{"Deleted", "True"}}) << deleted;
}

void TestCoreApplication::afterLogin_userUnreadIsReported()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QString, cause);
    DemoServer server;
    QVERIFY2(server.start({"--kind", "retail"}), qPrintable(server.errorString()));
    QVERIFY2(signIn(server, "admin", "admin123"), qPrintable(m_core->errorText()));
    QVERIFY(server.addFault({{"fault", "answer"}, {"action", "find"}, {"type", "User"}, {"json", answer}}));

    // The watch a sign-in of an earlier row started may still run: this one starts none.
    const GoodsAutoImport *watching = m_core->screenModels()->goods()->autoImport();
    QVERIFY(!m_core->afterLogin());
    QVERIFY2(m_core->errorText().startsWith(
                 QStringLiteral("Не удалось прочитать с сервера данные пользователя «admin»:\n") + cause),
        qPrintable(m_core->errorText()));
    QVERIFY(m_core->errorText().contains(QStringLiteral("загрузка товаров из папки обмена не запущена")));
    QCOMPARE(m_core->getUserName(), QString());
    QVERIFY(!m_core->isAdmin());
    QCOMPARE(m_core->screenModels()->goods()->autoImport(), watching);

    // Read, the same user signs in whole, and nothing stays of the failure.
    QVERIFY(m_core->afterLogin());
    QCOMPARE(m_core->errorText(), QString());
    QCOMPARE(m_core->getUserName(), QStringLiteral("Петрова Анна Викторовна"));
}

void TestCoreApplication::setFirmName_blankIsRefused()
{
    DemoServer server;
    QVERIFY2(server.start({"--kind", "retail"}), qPrintable(server.errorString()));
    QVERIFY2(signIn(server, "admin", "admin123"), qPrintable(m_core->errorText()));

    QVERIFY(m_core->setFirmName(QStringLiteral("ООО \"Ромашка\"")));
    QCOMPARE(m_core->getError(), QString());
    QCOMPARE(m_core->getFirmName(), QStringLiteral("ООО \"Ромашка\""));
    server.clearRecords();
    QVERIFY(!m_core->setFirmName(QStringLiteral("   ")));
    QVERIFY(!m_core->getError().isEmpty());
    QVERIFY(server.records().isEmpty());
    QCOMPARE(m_core->getFirmName(), QStringLiteral("ООО \"Ромашка\""));
}

void TestCoreApplication::firmName_serverFailureIsReported()
{
    DemoServer server;
    QVERIFY2(server.start({"--kind", "retail"}), qPrintable(server.errorString()));
    QVERIFY2(signIn(server, "admin", "admin123"), qPrintable(m_core->errorText()));
    QVERIFY(m_core->setFirmName(QStringLiteral("ООО Лютик")));
    server.stop();

    // A failed save is a failure for the caller, with the reason; it never reads as saved.
    QVERIFY(!m_core->setFirmName(QStringLiteral("ООО Ромашка")));
    QVERIFY2(m_core->getError().startsWith(QStringLiteral("Наименование предприятия не сохранено:\n")),
        qPrintable(m_core->getError()));
    QVERIFY(m_core->getError().size() > QStringLiteral("Наименование предприятия не сохранено:\n").size());

    // An unreadable name is told apart from a firm without one.
    QCOMPARE(m_core->getFirmName(), QString());
    QVERIFY2(m_core->getError().startsWith(QStringLiteral("Не удалось прочитать наименование предприятия:\n")),
        qPrintable(m_core->getError()));
}

void TestCoreApplication::saveToClipboard_later()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    m_core->saveToClipboard(QStringLiteral("скопировано"));
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    QTRY_COMPARE(clipboard->text(), QStringLiteral("скопировано"));

    m_core->saveToClipboard(QString());
    QTest::qWait(100);
    QCOMPARE(clipboard->text(), QStringLiteral("скопировано"));
}

void TestCoreApplication::init_registersEveryRecordType()
{
    // Records that nothing in the program references are registered all the same.
    for (const char *name :
        {"Vorel::Coupon", "Vorel::CashBox", "Vorel::Goods", "Vorel::WhDocument", "Vorel::CashShift"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);
}

void TestCoreApplication::init_setsTheRussianLocale()
{
    // Dates in goods files read alike on every machine: "1/2/25" is no date, "31.12.2025" is one.
    QCOMPARE(QLocale().language(), QLocale::Russian);
    QCOMPARE(QLocale().toDate(QStringLiteral("31.12.2025"), QLocale::ShortFormat), QDate(2025, 12, 31));
    QVERIFY(!QLocale().toDate(QStringLiteral("1/2/25"), QLocale::ShortFormat).isValid());
}

void TestCoreApplication::finish_endsWithDoneLine()
{
    // A call that queues itself again each time it runs counts the turns of the event loop.
    QObject counter;
    int turns = 0;
    std::function<void()> countTurn = [&counter, &turns, &countTurn]() {
        ++turns;
        QMetaObject::invokeMethod(&counter, countTurn, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&counter, countTurn, Qt::QueuedConnection);
    m_core->finish();
    // No answer is awaited: what was posted runs once, and the program does not turn the loop on until
    // the grace period of one second is over.
    QCOMPARE(turns, 1);
    const QString debugLog = readFile(Vorel::getDataFolder() + "logs/debug.log");
    QVERIFY(debugLog.trimmed().endsWith("----done----"));
}

QTEST_MAIN(TestCoreApplication)
#include "tst_coreapplication.moc"
