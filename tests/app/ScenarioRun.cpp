/*
 * Runs the program end to end in a child process. The parent side (run) builds a throwaway home
 * with a config file and a one-server list, sets environment variables, starts the program, waits,
 * and parses the JSON object the child prints to stdout. The child side (runChild) starts the real
 * program, whose engine gets a URL interceptor that can break one form, plus a ScenarioDriver. The
 * driver polls the open windows through a small state machine, signing in, clicking and recording
 * findings into one JSON object. That object is printed once at the end, or on timeout just before
 * the process ends with status 3.
 */
#include "ScenarioRun.h"

#include "CoreApplication.h"
#include "MainHelper.h"
#include "MemoryCredentialStore.h"
#include "ProgramRun.h"
#include "QmlBase.h"
#include "TestWaits.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// --- the child side ------------------------------------------------------------------------

/** Makes one form of the program fail to load, as a damaged or missing form file would. */
class FormBreaker : public QQmlAbstractUrlInterceptor
{
public:
    // An empty file name turns the interceptor off, as the check in intercept shows.
    explicit FormBreaker(const QString &fileName)
        : m_fileName(fileName)
    {
    }
    QUrl intercept(const QUrl &url, DataType type) override
    {
        // Only QML file requests are redirected, and every other URL passes unchanged. The match
        // is on the end of the path, so "Goods.qml" also matches ".../XGoods.qml".
        if (type == QmlFile && !m_fileName.isEmpty() && url.path().endsWith(m_fileName))
            return QUrl(QStringLiteral("qrc:/content/forms/NoSuchForm.qml"));
        return url;
    }

private:
    QString m_fileName;
};

// Drives one scenario from inside the program. States 0, 1 and 2 are the normal sign-in, main
// window and exit; 10 and 11 are the refused sign-in. State 3 falls to the default and stops all
// driving.
class ScenarioDriver : public QObject
{
public:
    // Login, password and shots folder come from variables the parent sets in run(); an empty
    // shots folder turns screenshots off.
    ScenarioDriver(QmlBase *qmlBase, const QString &scenario)
        : m_qmlBase(qmlBase)
        , m_scenario(scenario)
        , m_login(qEnvironmentVariable("VR_E2E_LOGIN"))
        , m_password(qEnvironmentVariable("VR_E2E_PASSWORD"))
        , m_shots(qEnvironmentVariable("VR_E2E_SHOTS"))
    {
        connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
        // A state whose window is not shown yet just returns and is tried again on the next tick,
        // 100 ms later.
        m_tick.start(100);
        // A scenario that gets stuck says where and ends the process; a slow, busy machine takes a good while
        // for one, so the limit is the tests' wait limit.
        QTimer::singleShot(TestWaits::limitMs(), this, [this] {
            // The state reached is recorded and the partial result printed and flushed by hand,
            // since _Exit ends the process without flushing stdio or running destructors; the
            // parent then sees exit code 3.
            report(QStringLiteral("timeout"), m_state);
            std::fputs(QJsonDocument(m_result).toJson(QJsonDocument::Compact).constData(), stdout);
            std::fflush(stdout);
            std::_Exit(3);
        });
    }

    QJsonObject result() const { return m_result; }
    // Inserting under an existing key replaces the earlier value, so "errorText" keeps only the
    // last error text read.
    void report(const QString &key, const QJsonValue &value) { m_result.insert(key, value); }

private:
    // Recognises a shown top-level window by a visible child item with that name, such as the
    // login form by its "edtLogin" field.
    QQuickWindow *visibleWindowWith(const char *childName) const
    {
        for (QObject *root : m_qmlBase->engine()->rootObjects()) {
            auto *window = qobject_cast<QQuickWindow *>(root);
            if (window && window->isVisible() && shownChild(window, childName))
                return window;
        }
        return nullptr;
    }
    // Looks at each root window's own name and also among its child windows, since dialogs such as
    // fmError may sit inside another window; the first visible match wins.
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
        // The window() test skips items that belong to this window in the object tree but are
        // shown in another one.
        for (QQuickItem *item : window->findChildren<QQuickItem *>(name)) {
            if (item->isVisible() && item->window() == window)
                return item;
        }
        return nullptr;
    }
    // The click is made by invoking the button's clicked signal, not by mouse events. A missing
    // button is recorded under "missing" instead of failing, and a later missing button overwrites
    // the name.
    void click(QQuickWindow *window, const char *buttonName)
    {
        QObject *button = shownChild(window, buttonName);
        if (button)
            QMetaObject::invokeMethod(button, "clicked");
        else
            report(QStringLiteral("missing"), QString::fromLatin1(buttonName));
    }
    // The image is saved as "<name>.png" in the shots folder, and its pixel size is recorded as
    // "<name>Size", e.g. "loginSize": [w, h].
    void screenshot(QQuickWindow *window, const QString &name)
    {
        if (m_shots.isEmpty())
            return;
        const QImage image = window->grabWindow();
        image.save(QDir(m_shots).filePath(name + QStringLiteral(".png")));
        report(name + QStringLiteral("Size"), QJsonArray {image.width(), image.height()});
    }
    // Every server name the combo box shows is recorded first, read through its textAt function by
    // index.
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
            // processEvents lets the combo box's change handlers fill in the remembered login
            // before it is overwritten just below.
            QCoreApplication::processEvents();
        }
        shownChild(login, "edtLogin")->setProperty("text", m_login);
        shownChild(login, "edtPassword")->setProperty("text", password);
        // echoMode 0 is TextInput.Normal, so any other value means the typed characters are
        // hidden.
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
        // Counts every window drawn and closed into forms, on top of each screen opened.
        const auto drawnThenClosed = [this, &forms](QQuickWindow *window) {
            // Drawn once at least: a window the operator looked at has its scene and graphics.
            if (!QTest::qWaitForWindowExposed(window, TestWaits::limitMs()) || window->grabWindow().isNull())
                report(QStringLiteral("notDrawn"), window->objectName());
            window->close();
            ++forms;
        };
        // Each key is passed to the QML openScreen function; a screen for which it returns false
        // is skipped and not counted.
        for (const char *key : {"CashDocuments", "Goods", "SalesGroup", "PredChecks", "Discount", "Contractors",
                 "WhDocuments", "Users", "RsStorages", "CashServers", "Prices", "ReportSales", "ReportRestGoods",
                 "ReportMovementGoods", "ReportGrossIncome", "ReportIncomePrices"}) {
            QVariant opened;
            QMetaObject::invokeMethod(
                mainWindow, "openScreen", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, QString::fromLatin1(key)));
            if (!opened.toBool())
                continue;
            ++forms;
            // The page is taken as the stack's current item right after openScreen.
            QObject *page = qvariant_cast<QObject *>(stack->property("currentItem"));
            if (QLatin1String(key) == QLatin1String("CashDocuments")) {
                // View numbers 0 to 4 go to showSelectedDocument, each followed by a notice. Every
                // window then visible under the page is listed in m_closedViews and closed, so a
                // window shown on several passes is listed once per pass.
                for (int view = 0; view < 5; ++view) {
                    QMetaObject::invokeMethod(page, "showSelectedDocument", Q_ARG(QVariant, view));
                    QMetaObject::invokeMethod(page, "showModelInfo", Q_ARG(QVariant, QStringLiteral("Сохранено")));
                    for (auto *window : page->findChildren<QQuickWindow *>()) {
                        if (!window->isVisible())
                            continue;
                        m_closedViews << window;
                        drawnThenClosed(window);
                    }
                }
            }
            // A page without an editForm, or whose editForm is not a window, gets no form step.
            auto *form = page ? qobject_cast<QQuickWindow *>(page->property("editForm").value<QObject *>()) : nullptr;
            if (!form)
                continue;
            // Only WhDocuments opens its form once per document kind through createDocument; every
            // other screen opens it once through newDocument, which the single empty kind stands
            // for.
            const QStringList kinds = QLatin1String(key) == QLatin1String("WhDocuments")
                ? QStringList {"Income", "Posting", "Move", "Writeoff", "Setprice"}
                : QStringList {QString()};
            for (const QString &kind : kinds) {
                if (kind.isEmpty())
                    QMetaObject::invokeMethod(page, "newDocument");
                else
                    QMetaObject::invokeMethod(
                        page, "createDocument", Q_ARG(QVariant, kind), Q_ARG(QVariant, QVariant()));
                // The same form window is drawn and closed again for each kind.
                drawnThenClosed(form);
            }
        }
        // Two screens opened, one of them with a form, give 3.
        report(QStringLiteral("formsOpened"), forms);
    }
    void step()
    {
        switch (m_state) {
        case 0: // the login form, first time
            if (QQuickWindow *login = visibleWindowWith("edtLogin")) {
                // Because of short-circuiting, ticks count only once the server list has entries;
                // the fifth such tick goes on, about half a second later.
                if (shownChild(login, "cbServers")->property("count").toInt() == 0 || ++m_waits < 5)
                    return; // let the form finish setting itself up
                m_waits = 0;
                screenshot(login, QStringLiteral("login"));
                // The wrongPassword scenario types a fixed wrong password; every other scenario
                // types the one from the environment.
                signIn(login, m_scenario == QLatin1String("wrongPassword") ? QStringLiteral("wrong-pass") : m_password);
                // A wrong password is refused by the server, a malformed login or an address whose host
                // reads otherwise by the program itself.
                const bool refused = m_scenario == QLatin1String("wrongPassword")
                    || m_scenario == QLatin1String("badLogin") || m_scenario == QLatin1String("refusedAddress")
                    || m_scenario == QLatin1String("hugeMessage");
                // Four scenarios expect a refused sign-in and go to the error form (state 10);
                // every other one goes to the main window (state 1).
                m_state = refused ? 10 : 1;
            }
            return;
        case 1: // the main window
            if (QQuickWindow *main = visibleWindowWith("mainWindow")) {
                // m_waits was reset at sign-in, so the fifth tick with the main window shown goes
                // on; closing the user error resets it, and the wait starts over.
                if (++m_waits < 5)
                    return; // let it lay out and paint
                // The server gave no record of the user: the error comes in front of the main window.
                if (m_scenario == QLatin1String("userUnread") && !m_errorClosed) {
                    QQuickWindow *error = visibleWindowNamed("fmError");
                    if (!error)
                        return;
                    report(QStringLiteral("errorText"), shownChild(error, "txtError")->property("text").toString());
                    report(QStringLiteral("errorOwner"), error->transientParent() == main);
                    screenshot(error, QStringLiteral("userError"));
                    click(error, "btnOk");
                    m_errorClosed = true;
                    m_waits = 0;
                    return;
                }
                // Runs once; on the next tick m_waits is already past 5, so the checks below run
                // straight away.
                if (m_scenario == QLatin1String("manyForms") && !m_formsOpened) {
                    openEveryForm(main);
                    m_formsOpened = true;
                    return;
                }
                QObject *settings = main->findChild<QObject *>("btnSettings");
                QObject *reports = main->findChild<QObject *>("btnReports");
                // A missing button is reported as false rather than failing the step.
                report(QStringLiteral("settingsEnabled"), settings && settings->property("enabled").toBool());
                report(QStringLiteral("reportsVisible"), reports && reports->property("visible").toBool());
                report(QStringLiteral("title"), main->title());
                screenshot(main, QStringLiteral("main"));
                // Closing the main window brings the exit confirmation that state 2 waits for.
                main->close();
                m_state = 2;
            }
            return;
        case 2: // the exit confirmation
            if (QQuickWindow *confirm = visibleWindowNamed("fmConfirmExit")) {
                report(QStringLiteral("confirmAsked"), true);
                // Only manyForms fills m_closedViews. A QPointer turns null once its window is
                // destroyed, so viewsLeftAtQuit counts the closed views still existing when the
                // exit is confirmed.
                if (!m_closedViews.isEmpty()) {
                    report(QStringLiteral("viewsClosed"), int(m_closedViews.size()));
                    const auto alive = [](const QPointer<QQuickWindow> &view) { return !view.isNull(); };
                    report(QStringLiteral("viewsLeftAtQuit"),
                        int(std::count_if(m_closedViews.cbegin(), m_closedViews.cend(), alive)));
                }
                // quitAnswered is static so runChild can still read it after the event loop has
                // ended; it stays invalid unless this line ran.
                quitAnswered.start();
                click(confirm, "btnYes");
                // State 3 does nothing on later ticks, which leaves runProgram to end by itself.
                m_state = 3;
            }
            return;
        case 10: // the error form after a refused login
            if (QQuickWindow *error = visibleWindowNamed("fmError")) {
                // Three ticks on the error form before its text is read and it is closed.
                if (++m_waits < 3)
                    return; // let it lay out and paint
                m_waits = 0;
                report(QStringLiteral("errorText"), shownChild(error, "txtError")->property("text").toString());
                screenshot(error, QStringLiteral("error"));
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
    bool m_errorClosed = false;
    /** The document views and notices shown and closed again; each goes once closed. */
    QList<QPointer<QQuickWindow>> m_closedViews;

public:
    /** Started when the operator answers "Да" to the exit question. */
    static inline QElapsedTimer quitAnswered;
};

// Gives an empty string for a file that is missing or cannot be opened; the bytes are decoded as
// UTF-8.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Empty when the variable is not set.
QString ScenarioRun::childScenario()
{
    return qEnvironmentVariable("VR_E2E_SCENARIO");
}

int ScenarioRun::runChild(const QString &scenario)
{
    // As in the program, the two application objects outlive the engine and the application object.
    static MainHelper mainHelper;
    static CoreApplication core;
    // Declared before qmlBase, so it is destroyed after the engine it was given to.
    FormBreaker breaker(qEnvironmentVariable("VR_E2E_BROKEN_FORM"));
    QmlBase qmlBase;
    qmlBase.engine()->addUrlInterceptor(&breaker);
    // The platform's store where the test asks for it, as the program has it; else one in memory.
    if (qEnvironmentVariable("VR_E2E_STORE") != QLatin1String("platform"))
        core.setCredentialStore(new MemoryCredentialStore());
    // Created before runProgram, so its tick and timeout are already running when the program's
    // event loop starts.
    ScenarioDriver driver(&qmlBase, scenario);
    // Returns only when the program itself ends.
    const int status
        = runProgram(*qobject_cast<QGuiApplication *>(QCoreApplication::instance()), qmlBase, mainHelper, core);
    // If "Да" was answered 250 ms before the check below, quitAnsweredAt becomes the current
    // wall-clock time minus 250, in milliseconds since the epoch.
    driver.report(QStringLiteral("exitStatus"), status);
    // The clock's time of "Да": the parent takes the time the process ends from the same clock.
    if (ScenarioDriver::quitAnswered.isValid())
        driver.report(QStringLiteral("quitAnsweredAt"),
            double(QDateTime::currentMSecsSinceEpoch() - ScenarioDriver::quitAnswered.elapsed()));
    // Printed only after the program has ended; a program that never ends leaves only the
    // timeout's output.
    std::fputs(QJsonDocument(driver.result()).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    // Always 0; the program's own status travels as exitStatus in the JSON.
    return 0;
}

// --- the parent side -----------------------------------------------------------------------

QJsonObject ScenarioRun::run(const QString &program, const QString &scenario, const Options &options, QString *logText,
    QHash<QString, QString> *logs)
{
    // The temporary home and everything in it is removed when run returns, after the logs below
    // have been read.
    QTemporaryDir home;
    // Lies under the folder handed to the child as XDG_DATA_HOME.
    const QString dataFolder = home.filePath(QStringLiteral("share/.VorelRetail/"));
    QDir().mkpath(dataFolder);
    {
        // Each block is scoped so that the file, and QSettings on destruction, has written its
        // contents before the child starts.
        QFile config(dataFolder + QStringLiteral("VorelRetail.conf"));
        config.open(QIODevice::WriteOnly);
        config.write(R"({"Debug": true})");
    }
    {
        QSettings local(dataFolder + QStringLiteral("localsettings.conf"), QSettings::IniFormat);
        // One server, at index 0, which signIn chooses.
        local.setValue(QStringLiteral("Servers/name0"), QStringLiteral("Демо-сервер"));
        local.setValue(QStringLiteral("Servers/addr0"), options.serverUrl);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and the XDG folders point into the temporary home, so the child uses none of the real
    // user's files.
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("share"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("VR_E2E_SCENARIO", scenario);
    environment.insert("VR_E2E_LOGIN", options.login);
    environment.insert("VR_E2E_PASSWORD", options.password);
    // An empty value turns the FormBreaker off in the child.
    environment.insert("VR_E2E_BROKEN_FORM", options.brokenForm);
    if (options.platformStore) {
        environment.insert("VR_E2E_STORE", "platform");
        // As on a machine without a password service: the store answers every request with a failure.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    } else {
        // Removed, so a value in this process's own environment cannot reach the child; the same
        // goes for VR_E2E_SHOTS.
        environment.remove("VR_E2E_STORE");
    }
    if (!options.shotsFolder.isEmpty()) {
        // Screenshots go into one subfolder per scenario, created here before the child starts.
        environment.insert("VR_E2E_SHOTS", QDir(options.shotsFolder).filePath(scenario));
        QDir().mkpath(QDir(options.shotsFolder).filePath(scenario));
    } else {
        environment.remove("VR_E2E_SHOTS");
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, {});
    // The child's own limit, and its start and end around it.
    if (!child.waitForFinished(2 * TestWaits::limitMs()))
        qWarning() << "scenario did not end" << scenario;
    // Taken right after the wait, from the same wall clock the child used for quitAnsweredAt.
    const qint64 endedAt = QDateTime::currentMSecsSinceEpoch();
    const QByteArray output = child.readAllStandardOutput();
    // Parsing starts at the first '{', so anything printed before the JSON is skipped; output that
    // does not parse gives an empty object.
    QJsonObject result = QJsonDocument::fromJson(output.mid(output.indexOf('{'))).object();
    if (result.isEmpty() || child.exitCode() != 0)
        qWarning().noquote() << "scenario" << scenario << "exit" << child.exitCode() << output
                             << child.readAllStandardError().right(3000);
    *logText = readFile(dataFolder + QStringLiteral("logs/debug.log"));
    // Each of the three logs is stored under its file name, with an empty string for a missing
    // file.
    if (logs) {
        logs->clear();
        for (const QString &name :
            {QStringLiteral("debug.log"), QStringLiteral("info.log"), QStringLiteral("error.log")})
            logs->insert(name, readFile(dataFolder + QStringLiteral("logs/") + name));
    }
    if (result.contains("quitAnsweredAt"))
        result.insert("quitMs", double(endedAt) - result.value("quitAnsweredAt").toDouble());
    return result;
}
