// The real program, start to finish, against the demo server: each scenario runs in a child
// process of this test (the program's start-up is once per process), which drives the forms
// through the QML object tree and prints what it saw as one JSON object.
#include "CoreApplication.h"
#include "DemoServer.h"
#include "MainHelper.h"
#include "MemoryCredentialStore.h"
#include "ProgramRun.h"
#include "QmlBase.h"
#include "vorelutils.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

// --- the child side ------------------------------------------------------------------------

/** Makes one form of the program fail to load, as a damaged or missing form file would. */
class FormBreaker : public QQmlAbstractUrlInterceptor
{
public:
    explicit FormBreaker(const QString &fileName)
        : m_fileName(fileName)
    {
    }
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && !m_fileName.isEmpty() && url.path().endsWith(m_fileName))
            return QUrl(QStringLiteral("qrc:/content/forms/NoSuchForm.qml"));
        return url;
    }

private:
    QString m_fileName;
};

class ScenarioDriver : public QObject
{
public:
    ScenarioDriver(QmlBase *qmlBase, const QString &scenario)
        : m_qmlBase(qmlBase)
        , m_scenario(scenario)
        , m_login(qEnvironmentVariable("VR_E2E_LOGIN"))
        , m_password(qEnvironmentVariable("VR_E2E_PASSWORD"))
        , m_shots(qEnvironmentVariable("VR_E2E_SHOTS"))
    {
        connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
        m_tick.start(100);
        // A scenario that gets stuck says where and ends the process.
        QTimer::singleShot(60000, this, [this] {
            report(QStringLiteral("timeout"), m_state);
            std::fputs(QJsonDocument(m_result).toJson(QJsonDocument::Compact).constData(), stdout);
            std::fflush(stdout);
            std::_Exit(3);
        });
    }

    QJsonObject result() const { return m_result; }
    void report(const QString &key, const QJsonValue &value) { m_result.insert(key, value); }

private:
    QQuickWindow *visibleWindowWith(const char *childName) const
    {
        for (QObject *root : m_qmlBase->engine()->rootObjects()) {
            auto *window = qobject_cast<QQuickWindow *>(root);
            if (window && window->isVisible() && shownChild(window, childName))
                return window;
        }
        return nullptr;
    }
    QQuickWindow *visibleWindowNamed(const char *name) const
    {
        for (QObject *root : m_qmlBase->engine()->rootObjects()) {
            auto *window = qobject_cast<QQuickWindow *>(root);
            if (window && window->isVisible() && window->objectName() == QLatin1String(name))
                return window;
            if (window) {
                for (auto *child : window->findChildren<QQuickWindow *>(name)) {
                    if (child->isVisible())
                        return child;
                }
            }
        }
        return nullptr;
    }
    // A form's dialogs have buttons of the same names: take the one shown in this window.
    static QObject *shownChild(QQuickWindow *window, const char *name)
    {
        for (QQuickItem *item : window->findChildren<QQuickItem *>(name)) {
            if (item->isVisible() && item->window() == window)
                return item;
        }
        return nullptr;
    }
    void click(QQuickWindow *window, const char *buttonName)
    {
        QObject *button = shownChild(window, buttonName);
        if (button)
            QMetaObject::invokeMethod(button, "clicked");
        else
            report(QStringLiteral("missing"), QString::fromLatin1(buttonName));
    }
    void screenshot(QQuickWindow *window, const QString &name)
    {
        if (m_shots.isEmpty())
            return;
        const QImage image = window->grabWindow();
        image.save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
        report(name + QStringLiteral("Size"), QJsonArray {image.width(), image.height()});
    }
    void signIn(QQuickWindow *login, const QString &password)
    {
        QObject *servers = shownChild(login, "cbServers");
        QJsonArray names;
        const int count = servers->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QString text;
            QMetaObject::invokeMethod(servers, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
            names << text;
        }
        report(QStringLiteral("servers"), names);
        // Choosing a server fills the login it remembers, so choose first, then type.
        if (servers->property("currentIndex").toInt() != 0) {
            servers->setProperty("currentIndex", 0);
            QCoreApplication::processEvents();
        }
        shownChild(login, "edtLogin")->setProperty("text", m_login);
        shownChild(login, "edtPassword")->setProperty("text", password);
        report(QStringLiteral("passwordMasked"), shownChild(login, "edtPassword")->property("echoMode").toInt() != 0);
        click(login, "btnOk");
    }
    // Every screen, the new-record form of each that has one, a few document views and notices, each
    // drawn and closed again as an operator would.
    void openEveryForm(QQuickWindow *main)
    {
        QObject *mainWindow = main->findChild<QObject *>("mainWindow");
        QObject *stack = main->findChild<QObject *>("stack");
        int forms = 0;
        const auto drawnThenClosed = [this, &forms](QQuickWindow *window) {
            // Drawn once at least: a window the operator looked at has its scene and graphics.
            if (!QTest::qWaitForWindowExposed(window, TestWaits::limitMs()) || window->grabWindow().isNull())
                report(QStringLiteral("notDrawn"), window->objectName());
            window->close();
            ++forms;
        };
        for (const char *key : {"CashDocuments", "Goods", "SalesGroup", "PredChecks", "Discount", "Contractors",
                 "WhDocuments", "Users", "RsStorages", "CashServers", "Prices", "ReportSales", "ReportRestGoods",
                 "ReportMovementGoods", "ReportGrossIncome", "ReportIncomePrices"}) {
            QVariant opened;
            QMetaObject::invokeMethod(
                mainWindow, "openScreen", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, QString::fromLatin1(key)));
            if (!opened.toBool())
                continue;
            ++forms;
            QObject *page = qvariant_cast<QObject *>(stack->property("currentItem"));
            if (QLatin1String(key) == QLatin1String("CashDocuments")) {
                for (int view = 0; view < 5; ++view) {
                    QMetaObject::invokeMethod(page, "showSelectedDocument", Q_ARG(QVariant, view));
                    QMetaObject::invokeMethod(page, "showModelInfo", Q_ARG(QVariant, QStringLiteral("Сохранено")));
                    for (auto *window : page->findChildren<QQuickWindow *>()) {
                        if (window->isVisible())
                            drawnThenClosed(window);
                    }
                }
            }
            auto *form = page ? qobject_cast<QQuickWindow *>(page->property("editForm").value<QObject *>()) : nullptr;
            if (!form)
                continue;
            const QStringList kinds = QLatin1String(key) == QLatin1String("WhDocuments")
                ? QStringList {"Income", "Posting", "Move", "Writeoff", "Setprice"}
                : QStringList {QString()};
            for (const QString &kind : kinds) {
                if (kind.isEmpty())
                    QMetaObject::invokeMethod(page, "newDocument");
                else
                    QMetaObject::invokeMethod(
                        page, "createDocument", Q_ARG(QVariant, kind), Q_ARG(QVariant, QVariant()));
                drawnThenClosed(form);
            }
        }
        report(QStringLiteral("formsOpened"), forms);
    }
    void step()
    {
        switch (m_state) {
        case 0: // the login form, first time
            if (QQuickWindow *login = visibleWindowWith("edtLogin")) {
                if (shownChild(login, "cbServers")->property("count").toInt() == 0 || ++m_waits < 5)
                    return; // let the form finish setting itself up
                m_waits = 0;
                screenshot(login, QStringLiteral("login"));
                signIn(login, m_scenario == QLatin1String("wrongPassword") ? QStringLiteral("wrong-pass") : m_password);
                // A wrong password is refused by the server, a malformed login or an address whose host
                // reads otherwise by the program itself.
                const bool refused = m_scenario == QLatin1String("wrongPassword")
                    || m_scenario == QLatin1String("badLogin") || m_scenario == QLatin1String("refusedAddress");
                m_state = refused ? 10 : 1;
            }
            return;
        case 1: // the main window
            if (QQuickWindow *main = visibleWindowWith("mainWindow")) {
                if (++m_waits < 5)
                    return; // let it lay out and paint
                if (m_scenario == QLatin1String("manyForms") && !m_formsOpened) {
                    openEveryForm(main);
                    m_formsOpened = true;
                    return;
                }
                QObject *settings = main->findChild<QObject *>("btnSettings");
                QObject *reports = main->findChild<QObject *>("btnReports");
                report(QStringLiteral("settingsEnabled"), settings && settings->property("enabled").toBool());
                report(QStringLiteral("reportsVisible"), reports && reports->property("visible").toBool());
                report(QStringLiteral("title"), main->title());
                screenshot(main, QStringLiteral("main"));
                main->close();
                m_state = 2;
            }
            return;
        case 2: // the exit confirmation
            if (QQuickWindow *confirm = visibleWindowNamed("fmConfirmExit")) {
                report(QStringLiteral("confirmAsked"), true);
                quitAnswered.start();
                click(confirm, "btnYes");
                m_state = 3;
            }
            return;
        case 10: // the error form after a refused login
            if (QQuickWindow *error = visibleWindowNamed("fmError")) {
                report(QStringLiteral("errorText"), shownChild(error, "txtError")->property("text").toString());
                click(error, "btnOk");
                m_state = 11;
            }
            return;
        case 11: // the login form again, then cancelled
            if (QQuickWindow *login = visibleWindowWith("edtLogin")) {
                report(QStringLiteral("loginAgain"), true);
                click(login, "btnCancel");
                m_state = 3;
            }
            return;
        default:
            return;
        }
    }

    QmlBase *m_qmlBase;
    QString m_scenario;
    QString m_login;
    QString m_password;
    QString m_shots;
    QTimer m_tick;
    QJsonObject m_result;
    int m_state = 0;
    int m_waits = 0;
    bool m_formsOpened = false;

public:
    /** Started when the operator answers "Да" to the exit question. */
    static inline QElapsedTimer quitAnswered;
};

int runScenario(const QString &scenario)
{
    // As in the program, the two application objects outlive the engine and the application object.
    static MainHelper mainHelper;
    static CoreApplication core;
    FormBreaker breaker(qEnvironmentVariable("VR_E2E_BROKEN_FORM"));
    QmlBase qmlBase;
    qmlBase.engine()->addUrlInterceptor(&breaker);
    // The platform's store where the test asks for it, as the program has it; else one in memory.
    if (qEnvironmentVariable("VR_E2E_STORE") != QLatin1String("platform"))
        core.setCredentialStore(new MemoryCredentialStore());
    ScenarioDriver driver(&qmlBase, scenario);
    const int status
        = runProgram(*qobject_cast<QGuiApplication *>(QCoreApplication::instance()), qmlBase, mainHelper, core);
    driver.report(QStringLiteral("exitStatus"), status);
    // The clock's time of "Да": the test takes the time the process ends from the same clock.
    if (ScenarioDriver::quitAnswered.isValid())
        driver.report(QStringLiteral("quitAnsweredAt"),
            double(QDateTime::currentMSecsSinceEpoch() - ScenarioDriver::quitAnswered.elapsed()));
    std::fputs(QJsonDocument(driver.result()).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    return 0;
}

// --- the test side -------------------------------------------------------------------------

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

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

/** What a child run changes of the program's usual start. */
struct ChildOptions
{
    /** The form that fails to load; none when empty. */
    QString brokenForm;
    /** The address of the one server in the list; the demo server's as it is when empty. */
    QString serverAddr;
    /** The platform's credential store, with no password service to reach, instead of one in memory. */
    bool platformStore = false;
};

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
    void manyForms_quitWithinASecond();
    void credentialsInTheServerAddress_reachNoLog_data();
    void credentialsInTheServerAddress_reachNoLog();

private:
    QJsonObject runChild(const QString &scenario, const QString &login, const QString &password, QString *logText,
        const ChildOptions &options = ChildOptions());
    DemoServer m_server;
    /** Every log file of the last child run, by name. */
    QHash<QString, QString> m_logs;
    QString m_shots;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start({"--kind", "retail"}), qPrintable(m_server.errorString()));
    m_shots = QDir::current().filePath(QStringLiteral("screenshots"));
    QVERIFY(QDir().mkpath(m_shots));
}

QJsonObject TestEndToEnd::runChild(const QString &scenario, const QString &login, const QString &password,
    QString *logText, const ChildOptions &options)
{
    QTemporaryDir home;
    const QString dataFolder = home.filePath(QStringLiteral("share/.VorelRetail/"));
    QDir().mkpath(dataFolder);
    {
        QFile config(dataFolder + QStringLiteral("VorelRetail.conf"));
        config.open(QIODevice::WriteOnly);
        config.write(R"({"Debug": true})");
    }
    {
        QSettings local(dataFolder + QStringLiteral("localsettings.conf"), QSettings::IniFormat);
        local.setValue(QStringLiteral("Servers/name0"), QStringLiteral("Демо-сервер"));
        local.setValue(
            QStringLiteral("Servers/addr0"), options.serverAddr.isEmpty() ? m_server.url() : options.serverAddr);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("share"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("VR_E2E_SCENARIO", scenario);
    environment.insert("VR_E2E_LOGIN", login);
    environment.insert("VR_E2E_PASSWORD", password);
    environment.insert("VR_E2E_SHOTS", QDir(m_shots).filePath(scenario));
    environment.insert("VR_E2E_BROKEN_FORM", options.brokenForm);
    if (options.platformStore) {
        environment.insert("VR_E2E_STORE", "platform");
        // As on a machine without a password service: the store answers every request with a failure.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    }
    QDir().mkpath(QDir(m_shots).filePath(scenario));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(TestWaits::limitMs()))
        qWarning() << "scenario did not end" << scenario;
    const qint64 endedAt = QDateTime::currentMSecsSinceEpoch();
    const QByteArray output = child.readAllStandardOutput();
    QJsonObject result = QJsonDocument::fromJson(output.mid(output.indexOf('{'))).object();
    if (result.isEmpty() || child.exitCode() != 0)
        qWarning().noquote() << "scenario" << scenario << "exit" << child.exitCode() << output
                             << child.readAllStandardError().right(3000);
    m_logs.clear();
    for (const QString &name : {QStringLiteral("debug.log"), QStringLiteral("info.log"), QStringLiteral("error.log")})
        m_logs.insert(name, readFile(dataFolder + QStringLiteral("logs/") + name));
    *logText = m_logs.value(QStringLiteral("debug.log"));
    if (result.contains("quitAnsweredAt"))
        result.insert("quitMs", double(endedAt) - result.value("quitAnsweredAt").toDouble());
    return result;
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
    ChildOptions options;
    options.brokenForm = form;
    QString log;
    const QJsonObject result = runChild(scenario, QStringLiteral("admin"), QStringLiteral("admin123"), &log, options);
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    QCOMPARE(result.value("exitStatus").toInt(), 1);
    // The program still shuts down in order.
    QVERIFY2(endsWithShutdown(log), qPrintable(log.right(1500)));
}

void TestEndToEnd::manyForms_quitWithinASecond()
{
    QString log;
    const QJsonObject result
        = runChild(QStringLiteral("manyForms"), QStringLiteral("admin"), QStringLiteral("admin123"), &log);
    QVERIFY2(!result.contains("timeout") && !result.contains("notDrawn") && !result.contains("missing"),
        qPrintable(QJsonDocument(result).toJson()));
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    QVERIFY2(result.value("formsOpened").toInt() >= 40, qPrintable(QJsonDocument(result).toJson()));
    // From "Да" to the end of the process; some 0.3 s here, most of it Qt taking the windows apart.
    const double quitMs = result.value("quitMs").toDouble(-1);
    QVERIFY2(quitMs >= 0 && quitMs <= 1000, qPrintable(QString::number(quitMs)));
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
}

// Signed in without "remember" on a machine with no password service: the program asks the store to
// drop the password at every sign-in, the store fails, and every line about it names the server as shown.
void TestEndToEnd::credentialsInTheServerAddress_reachNoLog()
{
    QFETCH(QString, credentials);
    QFETCH(QString, secret);
    QFETCH(QString, scenario);
    ChildOptions options;
    options.serverAddr = QStringLiteral("http://%1@127.0.0.1:%2/").arg(credentials, QString::number(m_server.port()));
    options.platformStore = true;
    QString log;
    const QJsonObject result = runChild(scenario, QStringLiteral("admin"), QStringLiteral("admin123"), &log, options);
    QVERIFY2(!result.contains("timeout"), qPrintable(QJsonDocument(result).toJson()));
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    QVERIFY2(log.contains(QStringLiteral("keepPassword idx:0 addr:http://***@127.0.0.1:")), qPrintable(log));
    QVERIFY2(m_logs.value(QStringLiteral("error.log")).contains(QStringLiteral("deletePassword [http://127.0.0.1:")),
        qPrintable(m_logs.value(QStringLiteral("error.log"))));
    for (auto file = m_logs.cbegin(); file != m_logs.cend(); ++file) {
        QVERIFY2(!file.value().isEmpty(), qPrintable(file.key()));
        QVERIFY2(!file.value().contains(secret), qPrintable(file.key() + QLatin1Char('\n') + file.value()));
        QVERIFY2(!file.value().contains(QStringLiteral("admin123")), qPrintable(file.key()));
    }
}

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QString scenario = qEnvironmentVariable("VR_E2E_SCENARIO");
    if (!scenario.isEmpty())
        return runScenario(scenario);
    TestEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
