// The real program, start to finish, against the demo server: each scenario runs in a child
// process of this test (see ScenarioRun), which drives the forms through the QML object tree and
// prints what it saw as one JSON object.
#include "DemoServer.h"
#include "ScenarioRun.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Shutdown logs "----done----", then gives pending work a second: what is logged in that second
// may follow, but no warning or error may.
bool endsWithShutdown(const QString &log)
{
    const int done = log.lastIndexOf(QStringLiteral("----done----"));
    if (done < 0)
        return false;
    const QString after = log.mid(done);
    return !after.contains(QStringLiteral("] [W] [")) && !after.contains(QStringLiteral("] [E] ["))
        && !after.contains(QStringLiteral("] [F] ["));
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void administrator_signsInAndLeaves();
    void cashier_getsNoAdministratorMenus();
    void wrongPassword_showsServerMessageAndLoginAgain();
    void malformedLogin_showsRefusalAndLoginAgain();
    void formNotLoading_endsWithStatusOne_data();
    void formNotLoading_endsWithStatusOne();
    void manyForms_quitEndsInOrder();
    void credentialsInTheServerAddress_reachNoLog_data();
    void credentialsInTheServerAddress_reachNoLog();
    void hugeSignInMessage_isCutOnTheFormAndInTheLogs();
    void userRecordUnread_saysSoInFrontOfTheMainWindow_data();
    void userRecordUnread_saysSoInFrontOfTheMainWindow();

private:
    QJsonObject runChild(const QString &scenario, const QString &login, const QString &password, QString *logText,
        const QString &brokenForm = QString());
    DemoServer m_server;
    QString m_shots;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start({"--kind", "retail"}), qPrintable(m_server.errorString()));
    m_shots = QDir::current().filePath(QStringLiteral("screenshots"));
    QVERIFY(QDir().mkpath(m_shots));
}

QJsonObject TestEndToEnd::runChild(
    const QString &scenario, const QString &login, const QString &password, QString *logText, const QString &brokenForm)
{
    return ScenarioRun::run(QCoreApplication::applicationFilePath(), scenario,
        {m_server.url(), login, password, m_shots, brokenForm}, logText);
}

void TestEndToEnd::administrator_signsInAndLeaves()
{
    QString log;
    const QJsonObject result
        = runChild(QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("admin123"), &log);
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    QCOMPARE(result.value("servers").toArray(), QJsonArray({QStringLiteral("Демо-сервер")}));
    QVERIFY(result.value("passwordMasked").toBool());
    QVERIFY(result.value("settingsEnabled").toBool());
    QVERIFY(result.value("reportsVisible").toBool());
    QVERIFY(result.value("confirmAsked").toBool());
    QCOMPARE(result.value("exitStatus").toInt(), 0);

    // Screenshots of what a user sees, kept with the test output.
    const QJsonArray loginSize = result.value("loginSize").toArray();
    const QJsonArray mainSize = result.value("mainSize").toArray();
    QVERIFY(loginSize.at(0).toInt() >= 200 && loginSize.at(1).toInt() >= 150);
    QVERIFY(mainSize.at(0).toInt() >= 640 && mainSize.at(1).toInt() >= 400);
    QVERIFY(QFile::exists(QDir(m_shots).filePath("admin/login.png")));
    QVERIFY(QFile::exists(QDir(m_shots).filePath("admin/main.png")));

    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
    QVERIFY(!log.contains(QStringLiteral("admin123")));
}

void TestEndToEnd::cashier_getsNoAdministratorMenus()
{
    QString log;
    const QJsonObject result
        = runChild(QStringLiteral("cashier"), QStringLiteral("kassir"), QStringLiteral("kassa1"), &log);
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    QVERIFY(!result.value("settingsEnabled").toBool(true));
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
}

void TestEndToEnd::wrongPassword_showsServerMessageAndLoginAgain()
{
    QString log;
    const QJsonObject result = runChild(QStringLiteral("wrongPassword"), QStringLiteral("admin"), QString(), &log);
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    const QString errorText = result.value("errorText").toString();
    QVERIFY2(errorText.startsWith(QStringLiteral("Ошибка логина к серверу:\n")), qPrintable(errorText));
    QVERIFY(errorText.size() > QStringLiteral("Ошибка логина к серверу:\n").size());
    QVERIFY(result.value("loginAgain").toBool());
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
}

void TestEndToEnd::malformedLogin_showsRefusalAndLoginAgain()
{
    QString log;
    const QJsonObject result
        = runChild(QStringLiteral("badLogin"), QStringLiteral("shop@admin@extra"), QStringLiteral("admin123"), &log);
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    // The program's own refusal, before any server is asked; then the login form again.
    QCOMPARE(result.value("errorText").toString(),
        QStringLiteral("Неверный формат логина: shop@admin@extra\n"
                       "Ожидается «пользователь» или «домен@пользователь»."));
    QVERIFY(result.value("loginAgain").toBool());
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
}

void TestEndToEnd::formNotLoading_endsWithStatusOne_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("scenario");
    QTest::newRow("login form") << "forms/FmLogin.qml"
                                << "brokenLogin";
    QTest::newRow("main window, after signing in") << "Application.qml"
                                                   << "brokenMain";
}

void TestEndToEnd::formNotLoading_endsWithStatusOne()
{
    QFETCH(QString, form);
    QFETCH(QString, scenario);
    QString log;
    const QJsonObject result = runChild(scenario, QStringLiteral("admin"), QStringLiteral("admin123"), &log, form);
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    QCOMPARE(result.value("exitStatus").toInt(), 1);
    // The program still shuts down in order.
    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
}

void TestEndToEnd::manyForms_quitEndsInOrder()
{
    QString log;
    const QJsonObject result
        = runChild(QStringLiteral("manyForms"), QStringLiteral("admin"), QStringLiteral("admin123"), &log);
    const QByteArray seen = QJsonDocument(result).toJson();
    QVERIFY2(
        !result.contains("timeout") && !result.contains("notDrawn") && !result.contains("missing"), seen.constData());
    QVERIFY2(result.value("formsOpened").toInt() >= 40, seen.constData());
    // Views and notices go once closed, so that quitting takes apart only the windows still in use.
    QVERIFY2(result.value("viewsClosed").toInt() > 0, seen.constData());
    QVERIFY2(result.value("viewsLeftAtQuit").toInt(-1) == 0, seen.constData());
    // The quit went through the exit question, and the program then ended by itself, in order.
    QVERIFY(result.value("confirmAsked").toBool());
    QCOMPARE(result.value("exitStatus").toInt(-1), 0);
    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
}

void TestEndToEnd::credentialsInTheServerAddress_reachNoLog_data()
{
    QTest::addColumn<QString>("credentials");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("scenario");
    QTest::newRow("user and password") << "upd:Secr3tWq"
                                       << "Secr3tWq"
                                       << "admin";
    QTest::newRow("an encoded '@' in the password") << "upd:Se%40cr3tWr"
                                                    << "cr3tWr"
                                                    << "admin";
    // Refused before any server is asked: the password is dropped from the store all the same.
    QTest::newRow("a bare '@' in the password") << "upd:Se@cr3tWs"
                                                << "cr3tWs"
                                                << "refusedAddress";
    QTest::newRow("a password ending in '/'") << "upd:Secr3tWt/"
                                              << "cr3tWt"
                                              << "refusedAddress";
    // "<port>" stands for the demo server's port.
    QTest::newRow("host and port written twice") << "127.0.0.1:<port>/Secr3tWu"
                                                 << "cr3tWu"
                                                 << "refusedAddress";
}

// Signed in without "remember" on a machine with no password service: the program asks the store to
// drop the password at every sign-in, the store fails, and every line about it names the server as shown.
void TestEndToEnd::credentialsInTheServerAddress_reachNoLog()
{
    QFETCH(QString, credentials);
    QFETCH(QString, secret);
    QFETCH(QString, scenario);
    credentials.replace(QLatin1String("<port>"), QString::number(m_server.port()));
    ScenarioRun::Options options {
        QStringLiteral("http://%1@127.0.0.1:%2/").arg(credentials, QString::number(m_server.port())),
        QStringLiteral("admin"), QStringLiteral("admin123"), m_shots, QString(), true};
    QString log;
    QHash<QString, QString> logs;
    const QJsonObject result
        = ScenarioRun::run(QCoreApplication::applicationFilePath(), scenario, options, &log, &logs);
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    QVERIFY2(log.contains(QStringLiteral("keepPassword idx:0 addr:http://***@127.0.0.1:")), qPrintable(log));
    // The store's entry is named by the user name, never the password.
    const QString user = credentials.left(credentials.indexOf(QLatin1Char(':')));
    QVERIFY2(logs.value(QStringLiteral("error.log"))
                 .contains(QStringLiteral("deletePassword [http://%1@127.0.0.1:").arg(user)),
        qPrintable(logs.value(QStringLiteral("error.log"))));
    for (auto file = logs.cbegin(); file != logs.cend(); ++file) {
        QVERIFY2(!file.value().isEmpty(), qPrintable(file.key()));
        QVERIFY2(!file.value().contains(secret), qPrintable(file.key() + QLatin1Char('\n') + file.value()));
        QVERIFY2(!file.value().contains(QStringLiteral("admin123")), qPrintable(file.key()));
    }
}

// A server whose refusal of the sign-in runs to megabytes: the operator reads its start and that it was cut, at once,
// and a try writes kilobytes to the logs, not the message three times over.
void TestEndToEnd::hugeSignInMessage_isCutOnTheFormAndInTheLogs()
{
    QVERIFY(m_server.addFault({{"fault", "big-message"}, {"action", "auth"}, {"sizeMB", 10}}));
    QString log;
    QHash<QString, QString> logs;
    const QJsonObject result = ScenarioRun::run(QCoreApplication::applicationFilePath(), QStringLiteral("hugeMessage"),
        {m_server.url(), QStringLiteral("admin"), QStringLiteral("admin123"), m_shots, QString(), false}, &log, &logs);
    QVERIFY(m_server.clearFaults());
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    const QString errorText = result.value("errorText").toString();
    QVERIFY2(errorText.startsWith(QStringLiteral("Ошибка логина к серверу:\nСервер не смог выполнить запрос")),
        qPrintable(errorText.left(300)));
    QVERIFY2(errorText.size() < 1000, qPrintable(QString::number(errorText.size())));
    QVERIFY2(errorText.contains(QStringLiteral("текст сокращён")), qPrintable(errorText.right(200)));
    QVERIFY(result.value("loginAgain").toBool());
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    qint64 logged = 0;
    for (auto file = logs.cbegin(); file != logs.cend(); ++file)
        logged += file.value().toUtf8().size();
    QVERIFY2(logged < 256 * 1024, qPrintable(QStringLiteral("%1 bytes logged").arg(logged)));
    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
}

void TestEndToEnd::userRecordUnread_saysSoInFrontOfTheMainWindow_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QString>("cause");
    const QString refusal = QStringLiteral("Коллекция пользователей недоступна");
    QTest::newRow("refused") << QJsonObject {{"Status", "ERR"}, {"Message", refusal}} << refusal;
    const auto own = [](const QString &key, const QJsonValue &value) {
        QJsonObject record {{"Id", "admin"}, {"Name", "Петрова Анна Викторовна"}, {"RoleFlag", 1}};
        record.insert(key, value);
        return QJsonObject {{"Status", "OK"}, {"Data", QJsonArray {record}}};
    };
    QTest::newRow("roleAsText") << own("RoleFlag", "1")
                                << QStringLiteral("роль пользователя на сервере (RoleFlag) записана не целым числом");
    QTest::newRow("deleted") << own("Deleted", true) << QStringLiteral("пользователь удалён на сервере");
}

// The sign-in passes but the user's record does not come, or comes without a role that can be read, or marked
// deleted: the main window opens without the user's rights, and the operator is told why, the goods import of the
// watched folder among them.
void TestEndToEnd::userRecordUnread_saysSoInFrontOfTheMainWindow()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QString, cause);
    QVERIFY(m_server.addFault({{"fault", "answer"}, {"action", "find"}, {"type", "User"}, {"json", answer}}));
    QString log;
    const QJsonObject result
        = runChild(QStringLiteral("userUnread"), QStringLiteral("admin"), QStringLiteral("admin123"), &log);
    QVERIFY(m_server.clearFaults());
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    const QString errorText = result.value("errorText").toString();
    QVERIFY2(errorText.contains(QStringLiteral("«admin»")) && errorText.contains(cause), qPrintable(errorText));
    QVERIFY2(errorText.contains(QStringLiteral("загрузка товаров из папки обмена не запущена")), qPrintable(errorText));
    QVERIFY(result.value("errorOwner").toBool());
    const QString shot = QDir(m_shots).filePath("userUnread/userError.png");
    QVERIFY(QFile::exists(shot));
    const QString kept
        = QDir(m_shots).filePath(QStringLiteral("userUnread/userError-%1.png").arg(QTest::currentDataTag()));
    QFile::remove(kept);
    QVERIFY(QFile::copy(shot, kept));
    // Without the user's record, nothing of an administrator's.
    QVERIFY(!result.value("settingsEnabled").toBool(true));
    QVERIFY(result.value("confirmAsked").toBool());
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    QVERIFY2(log.contains(QStringLiteral("AutoImport not started: the user's record was not read")), qPrintable(log));
    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
}

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QString scenario = ScenarioRun::childScenario();
    if (!scenario.isEmpty())
        return ScenarioRun::runChild(scenario);
    TestEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
