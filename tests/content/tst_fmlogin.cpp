/*
 * Drives the QML login form end to end under QtTest, checking what each user action leaves in the
 * server model, the credential store and the user settings. Each test gets fresh fixtures from
 * init: user settings cleared, a new server file, an in-memory credential store and a helper. load
 * then exposes these to a new engine as context properties and opens FmLogin.qml. Tests act on
 * controls by object name, through clicks, keys or direct property writes, and inspect the form's
 * child windows. Seeding of settings or store must come before load, because the form reads them
 * as it opens, and any unignored warning fails the test.
 */
#include "ContentFakes.h"
#include "MemoryCredentialStore.h"
#include "ModelServers.h"

#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// One slot per behaviour of the login form; the private members are per-test fixtures that init
// creates and cleanup frees, plus helpers that reach controls of the loaded window by object name.
class TestFmLogin : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test; the temporary directory must be usable because each init places
    // the server file inside it.
    void initTestCase();
    // Runs before each test so no test sees the settings, servers or stored passwords left by an
    // earlier one.
    void init();
    void cleanup();

    // Rows name resources that must be compiled into the program, given relative to the
    // ":/content/" prefix.
    void resources_areBuiltIn_data();
    void resources_areBuiltIn();
    void load_showsKnownServers();
    void ok_remembersCredentialsAndStoresPassword();
    void ok_rememberOffDeletesStoredPassword();
    // Rows pair a too-short login or password with the message expected, optionally with a failed
    // sign-in's error text registered.
    void ok_shortLoginOrPasswordKeepsFormOpen_data();
    void ok_shortLoginOrPasswordKeepsFormOpen();
    void open_restoresLoginAndStoredPassword();
    void open_rememberOffLeavesPasswordEmpty();
    void open_earlierVersionPasswordMovesToStore();
    void open_staleStoreAnswerIsIgnored();
    void create_limitOfTenServersShowsMessage();
    void create_asksNameThenAddressAndSelectsNewServer();
    void create_shortNameShowsMessage();
    void edit_newAddressForgetsOldPassword();
    void delete_confirmedRemovesServerAndItsPassword();
    void emptyList_editRefusedDeleteIgnoredOkChoosesNothing();
    void cancel_storesNothing();
    void open_typingGoesIntoTheLoginField();
    // Rows pair a key pressed in the open server list with the index that should then be current.
    void serverList_keysOfTheOpenListStayInIt_data();
    void serverList_keysOfTheOpenListStayInIt();
    // Rows give a stored server index that may not name a row of the list, and what the form
    // should show for it.
    void open_storedServerOutsideTheList_data();
    void open_storedServerOutsideTheList();
    void delete_loginsFollowTheirServers();
    void ok_passwordNotRememberedIsToldOnce_data();
    void ok_passwordNotRememberedIsToldOnce();
    void tab_reachesEveryControlInReadingOrder();
    void keys_pressTheFocusedButton_data();
    void keys_pressTheFocusedButton();
    void open_typedLoginReplacesTheRememberedOne();
    void create_keepsTheTypedLoginAndPassword();
    void fontSize_growsTheFormAndEverythingReadsWhole_data();
    void fontSize_growsTheFormAndEverythingReadsWhole();

private:
    // Returns null when the QML fails to load, so callers wrap it in QVERIFY and stop there.
    QQuickWindow *load();
    // Null when no object has that name or the object is not a visual item.
    QQuickItem *item(const QString &name) const;
    void click(const QString &name);
    // Only visible error windows count, so ones already closed drop out of the result.
    QList<QQuickWindow *> errorForms() const;
    void answerQuery(const QString &expectedText, const QString &value);
    /** Presses Tab until the named control has the keyboard; false when the chain never reaches it. */
    bool tabTo(const QString &name);
    QString focusName() const;
    // Each character becomes one key click on the window, going to whatever control has focus.
    void type(const QString &keys);

    // Lives for the whole run and holds localsettings.conf, which init deletes and recreates for
    // each test.
    QTemporaryDir m_dir;
    // The ini file the server model reads its list from; with the file removed the tests expect
    // two servers, CS-локальный at index 0 and RS-облачный at index 1.
    QSettings *m_serverFile = nullptr;
    // Exposed to QML as modelServers; tests read the selected server, login and password back from
    // it after OK.
    ModelServers *m_servers = nullptr;
    // Exposed as credentialStore and keyed by server address; may be set to null by a test that
    // runs without a store.
    MemoryCredentialStore *m_store = nullptr;
    // Exposed as main_helper; the font tests change its baseSize before load and compare control
    // fonts with its fontDialog().
    FakeMainHelper *m_helper = nullptr;
    // Owns the loaded form; tests that delete it early reset it to null so cleanup does not delete
    // it a second time.
    QQmlApplicationEngine *m_engine = nullptr;
    // Not owned: it is the engine's root object, so it becomes invalid with the engine and is only
    // cleared.
    QQuickWindow *m_window = nullptr;
    // Filled by the engine's warnings signal; tests require it empty and print its first entry
    // when it is not.
    QList<QQmlError> m_warnings;
    // Left invalid unless a test simulates a failed sign-in; load registers soErrorText only when
    // it holds a value.
    QVariant m_soErrorText;
};

void TestFmLogin::initTestCase()
{
    prepareFormTests();
    // Every init builds its file path from this directory, so an unusable one would make all tests
    // meaningless.
    QVERIFY(m_dir.isValid());
}

void TestFmLogin::init()
{
    // The default-scope settings are where the form keeps the remembered logins, the last server
    // index and the remember option, as the seeded keys in the tests show.
    QSettings userStore;
    userStore.clear();
    // Sync writes the cleared state out before the form opens its own view of the same settings.
    userStore.sync();
    // Removing the file first keeps servers added by earlier tests out of the new list.
    QFile::remove(m_dir.filePath(QStringLiteral("localsettings.conf")));
    m_serverFile = new QSettings(m_dir.filePath(QStringLiteral("localsettings.conf")), QSettings::IniFormat);
    m_servers = new ModelServers(m_serverFile, nullptr);
    m_store = new MemoryCredentialStore;
    m_helper = new FakeMainHelper;
    m_warnings.clear();
    m_soErrorText.clear();
    // failOnWarning applies only to the current test, so it is set again in every init; a test
    // expecting a warning registers ignoreMessage before the warning occurs.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestFmLogin::cleanup()
{
    // The engine goes first so no QML binding still holds the model, store or helper when they are
    // deleted.
    delete m_engine;
    m_engine = nullptr;
    m_window = nullptr;
    delete m_servers;
    delete m_serverFile;
    delete m_store;
    delete m_helper;
    m_servers = nullptr;
    m_serverFile = nullptr;
    m_store = nullptr;
    m_helper = nullptr;
}

QQuickWindow *TestFmLogin::load()
{
    // A fresh engine each time, so every test opens the form from scratch.
    m_engine = new QQmlApplicationEngine;
    // The lambda appends every batch, so warnings raised during load and later actions all reach
    // the checks.
    connect(m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings << w; });
    // All context properties are set before load because the form's bindings are evaluated as it
    // is created and would otherwise meet undefined names.
    m_engine->rootContext()->setContextProperty(QStringLiteral("main_helper"), m_helper);
    m_engine->rootContext()->setContextProperty(QStringLiteral("modelServers"), m_servers);
    m_engine->rootContext()->setContextProperty(QStringLiteral("credentialStore"), m_store);
    // After a failed sign-in the program's error text stays registered while the form opens again.
    if (m_soErrorText.isValid())
        m_engine->rootContext()->setContextProperty(QStringLiteral("soErrorText"), m_soErrorText);
    m_engine->load(QUrl(QStringLiteral("qrc:/content/forms/FmLogin.qml")));
    // An empty root list means the QML failed to compile or create; null makes the caller's
    // QVERIFY fail.
    if (m_engine->rootObjects().isEmpty())
        return nullptr;
    // qobject_cast yields null if the root is not a window, and the later steps skip their waiting
    // in that case.
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    if (m_window)
        (void)QTest::qWaitForWindowExposed(m_window, TestWaits::limitMs());
    // The set-up runs when the form opens and again 50 ms later, however late that timer comes on a
    // loaded machine; the store answers after that.
    if (QObject *setupTimer = findByName(m_window, QStringLiteral("tmSetup"))) {
        // Polls every 20 ms while the set-up timer is still running, up to the shared limit, so
        // slow machines pass without a fixed long sleep.
        for (int waited = 0; waited < TestWaits::limitMs() && setupTimer->property("running").toBool(); waited += 20)
            QTest::qWait(20);
    }
    // A further 120 ms gives the credential store's answer time to fill the password field before
    // the test looks.
    QTest::qWait(120);
    return m_window;
}

QQuickItem *TestFmLogin::item(const QString &name) const
{
    return qobject_cast<QQuickItem *>(findByName(m_window, name));
}

void TestFmLogin::click(const QString &name)
{
    QQuickItem *it = item(name);
    QVERIFY2(it, qPrintable(name));
    // QTest::mouseClick takes window coordinates, so the item's centre is mapped into the scene:
    // an item at (100, 50) sized 80x30 is clicked at (140, 65).
    const QPointF centre = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    // Clicking the item's own window lets the same helper work for controls inside child windows.
    QTest::mouseClick(it->window(), Qt::LeftButton, {}, centre.toPoint());
}

QList<QQuickWindow *> TestFmLogin::errorForms() const
{
    QList<QQuickWindow *> forms;
    // Error forms are child windows of the login form, so a direct search under it finds them.
    for (QQuickWindow *w : m_window->findChildren<QQuickWindow *>()) {
        if (w->objectName() == QLatin1String("fmError") && w->isVisible())
            forms << w;
    }
    return forms;
}

// Waits for the query form to ask expectedText, types the value and presses OK.
void TestFmLogin::answerQuery(const QString &expectedText, const QString &value)
{
    // One query window is reused for every question, so the same object answers both the name and
    // the address.
    auto *query = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmQuery")));
    QVERIFY(query);
    QTRY_VERIFY(query->isVisible());
    // Waiting on the text, not just visibility, makes sure the next question has replaced the
    // previous one before it is answered.
    QTRY_COMPARE(query->property("text").toString(), expectedText);
    auto *edit = qobject_cast<QQuickItem *>(findByName(query, QStringLiteral("edtValue")));
    // The value is written only after the editor has the keyboard, once the form has finished
    // showing the question.
    QTRY_VERIFY(edit->hasActiveFocus());
    edit->setProperty("text", value);
    // accept is invoked directly, so the answer goes in without moving the mouse over the query
    // window.
    QMetaObject::invokeMethod(query, "accept");
}

void TestFmLogin::resources_areBuiltIn_data()
{
    QTest::addColumn<QString>("path");
    // Each path becomes its own row, named after the path, so a missing resource is reported by
    // name.
    for (const char *p : {"forms/FmLogin.qml", "forms/FmSplash.qml", "forms/FmError.qml", "Application.qml",
             "MainWindow.qml", "components/splash_bg.jpg", "btn/Information.svg", "static_data/DummyTableDataModel.qml",
             "components/ColorsMain.js"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestFmLogin::resources_areBuiltIn()
{
    QFETCH(QString, path);
    QVERIFY(QFile::exists(QStringLiteral(":/content/") + path));
    // Only the splash image gets a size check as well, 715x286 pixels.
    if (path.endsWith(QLatin1String(".jpg")))
        QCOMPARE(QImage(QStringLiteral(":/content/") + path).size(), QSize(715, 286));
}

void TestFmLogin::load_showsKnownServers()
{
    QVERIFY(load());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    QQuickItem *combo = item(QStringLiteral("cbServers"));
    QVERIFY(combo);
    // Two servers come from the model when its file starts empty; the first is current when
    // nothing was remembered.
    QCOMPARE(combo->property("count").toInt(), 2);
    QCOMPARE(combo->property("currentText").toString(), QStringLiteral("CS-локальный"));
    QCOMPARE(m_window->size(), QSize(500, 400));
    QCOMPARE(item(QStringLiteral("edtPassword"))->property("echoMode").toInt(), 2); // TextInput.Password
    // Every text of the form, button captions included, is in the dialog font; only the cross is fixed.
    for (const char *name : {"txtTitle", "edtLogin", "edtPassword", "chkRemember", "cbServers", "btnDeleteServer",
             "btnCreateServer", "btnEditServer", "btnOk", "btnCancel"})
        QCOMPARE(qvariant_cast<QFont>(item(QLatin1String(name))->property("font")).pointSizeF(),
            double(m_helper->fontDialog()));

    const QImage shot = grabShown(m_window);
    // A grab is in device pixels, so at a pixel ratio of 2 the 500x400 form gives a 1000x800
    // image.
    QCOMPARE(shot.size(), QSize(500, 400) * m_window->devicePixelRatio());
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/FmLogin.png")));
}

void TestFmLogin::ok_remembersCredentialsAndStoresPassword()
{
    QVERIFY(load());
    // Choosing a server restores its login and password first, so it comes before the typing.
    item(QStringLiteral("cbServers"))->setProperty("currentIndex", 1);
    // The blanks check trimming: the model should get "shop1@kassir" and split it at '@' into
    // domain "shop1" and user "kassir".
    item(QStringLiteral("edtLogin"))->setProperty("text", QStringLiteral("  shop1@kassir "));
    item(QStringLiteral("edtPassword"))->setProperty("text", QStringLiteral("s3cret"));
    item(QStringLiteral("chkRemember"))->setProperty("checked", true);
    click(QStringLiteral("btnOk"));

    QVERIFY(m_servers->isSelected());
    QCOMPARE(m_servers->login(), QStringLiteral("shop1@kassir"));
    QCOMPARE(m_servers->domain(), QStringLiteral("shop1"));
    QCOMPARE(m_servers->user(), QStringLiteral("kassir"));
    QCOMPARE(m_servers->password(), QStringLiteral("s3cret"));
    // The selected address must be that of index 1, the server chosen in the box.
    QCOMPARE(m_servers->selectedServerAddr(), m_servers->getAddrByIdx(1));
    QTRY_VERIFY(!m_window->isVisible());
    // The password is stored under the server address, not under its index or name.
    QCOMPARE(m_store->storedPassword(m_servers->getAddrByIdx(1)), QStringLiteral("s3cret"));

    // Nothing secret in the settings file: the password lives in the credential store only.
    delete m_engine;
    m_engine = nullptr;
    QSettings userStore;
    // Logins are kept per server as "<index>__login", and the chosen index as settingServersList.
    QCOMPARE(userStore.value(QStringLiteral("Login/1__login")).toString(), QStringLiteral("shop1@kassir"));
    QCOMPARE(userStore.value(QStringLiteral("Login/settingServersList")).toInt(), 1);
    // Every value is scanned, so the password may not appear under any key, even as part of a
    // longer value.
    for (const QString &key : userStore.allKeys())
        QVERIFY2(!userStore.value(key).toString().contains(QLatin1String("s3cret")), qPrintable(key));
}

void TestFmLogin::ok_rememberOffDeletesStoredPassword()
{
    const QString addr = m_servers->getAddrByIdx(0);
    // A password is already stored for server 0, which is current on open, to show that OK with
    // the option off removes it.
    m_store->writePassword(addr, QStringLiteral("old-pass"));
    QVERIFY(load());
    item(QStringLiteral("edtLogin"))->setProperty("text", QStringLiteral("kassir"));
    item(QStringLiteral("edtPassword"))->setProperty("text", QStringLiteral("typed"));
    item(QStringLiteral("chkRemember"))->setProperty("checked", false);
    click(QStringLiteral("btnOk"));
    // QTRY because the deletion may land after the click returns.
    QTRY_VERIFY(!m_store->contains(addr));
    QVERIFY(m_servers->isSelected());
}

void TestFmLogin::ok_shortLoginOrPasswordKeepsFormOpen_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("afterFailedLogin");
    // These rows expect the login message; the same text is checked with and without a failed
    // sign-in's error text present.
    QTest::newRow("two-character login") << "ab"
                                         << "secret"
                                         << "Логин не может быть короче 3-х символов" << false;
    QTest::newRow("two-character login after a failed sign-in") << "ab"
                                                                << "secret"
                                                                << "Логин не может быть короче 3-х символов" << true;
    // Blanks around "ab" trim to two characters, so this login is refused like a bare "ab".
    QTest::newRow("login of blanks around two characters") << "  ab  "
                                                           << "secret"
                                                           << "Логин не может быть короче 3-х символов" << false;
    // " pw " trims to "pw", two characters, so the password message is expected even though the
    // untrimmed text has four.
    QTest::newRow("two-character password after trimming") << "kassir"
                                                           << " pw "
                                                           << "Пароль не может быть короче 3-х символов" << false;
}

void TestFmLogin::ok_shortLoginOrPasswordKeepsFormOpen()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(bool, afterFailedLogin);
    if (afterFailedLogin)
        m_soErrorText = QStringLiteral("Ошибка логина к серверу:\nНеверный пароль");
    QVERIFY(load());
    item(QStringLiteral("edtLogin"))->setProperty("text", login);
    item(QStringLiteral("edtPassword"))->setProperty("text", password);
    click(QStringLiteral("btnOk"));
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_servers->isSelected());
    // Nothing may reach the store when the form refuses the input.
    QCOMPARE(m_store->count(), 0);
    const QList<QQuickWindow *> forms = errorForms();
    QCOMPARE(forms.size(), 1);
    QCOMPARE(forms.constFirst()->property("text").toString(), message);
    // The form writes the trimmed login back into its field: "  ab  " is shown as "ab".
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), login.trimmed());
}

void TestFmLogin::open_restoresLoginAndStoredPassword()
{
    {
        QSettings userStore;
        // Remember on, server 1 last chosen, and a login remembered for each of the two servers.
        userStore.setValue(QStringLiteral("Login/settingStorePassword"), true);
        userStore.setValue(QStringLiteral("Login/settingServersList"), 1);
        userStore.setValue(QStringLiteral("Login/1__login"), QStringLiteral("shop2@admin"));
        userStore.setValue(QStringLiteral("Login/0__login"), QStringLiteral("local-user"));
    }
    // A password only for server 1, so switching to server 0 must show an empty field.
    m_store->writePassword(m_servers->getAddrByIdx(1), QStringLiteral("kept-pass"));
    QVERIFY(load());
    QCOMPARE(item(QStringLiteral("cbServers"))->property("currentIndex").toInt(), 1);
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), QStringLiteral("shop2@admin"));
    // QTRY because the password comes from the store after the form opens, not together with the
    // login.
    QTRY_COMPARE(item(QStringLiteral("edtPassword"))->property("text").toString(), QStringLiteral("kept-pass"));

    // Another server: its own login, and no password since none is kept for it.
    item(QStringLiteral("cbServers"))->setProperty("currentIndex", 0);
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), QStringLiteral("local-user"));
    // The 50 ms give any answer for server 0 time to arrive, so an empty field is not just a check
    // made too early.
    QTest::qWait(50);
    QCOMPARE(item(QStringLiteral("edtPassword"))->property("text").toString(), QString());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmLogin::open_rememberOffLeavesPasswordEmpty()
{
    {
        QSettings userStore;
        userStore.setValue(QStringLiteral("Login/settingStorePassword"), false);
        userStore.setValue(QStringLiteral("Login/0__login"), QStringLiteral("kassir"));
        // With the option off, neither the settings value nor the store's password may fill the
        // field.
        userStore.setValue(QStringLiteral("Login/0__password"), QString::fromLatin1(QByteArray("old").toBase64()));
    }
    m_store->writePassword(m_servers->getAddrByIdx(0), QStringLiteral("kept-pass"));
    QVERIFY(load());
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), QStringLiteral("kassir"));
    QTest::qWait(50);
    QCOMPARE(item(QStringLiteral("edtPassword"))->property("text").toString(), QString());
}

void TestFmLogin::open_earlierVersionPasswordMovesToStore()
{
    {
        QSettings userStore;
        userStore.setValue(QStringLiteral("Login/settingStorePassword"), true);
        // Top-level login and password keys, with no server index, are expected to fill the fields
        // of server 0.
        userStore.setValue(QStringLiteral("Login/settingLogin"), QStringLiteral("veteran"));
        userStore.setValue(QStringLiteral("Login/settingPassword"), QStringLiteral("plain-old"));
    }
    QVERIFY(load());
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), QStringLiteral("veteran"));
    QCOMPARE(item(QStringLiteral("edtPassword"))->property("text").toString(), QStringLiteral("plain-old"));
    click(QStringLiteral("btnOk"));
    // After OK the password must be in the store under server 0's address, and the settings key
    // holding it must be emptied.
    QTRY_COMPARE(m_store->storedPassword(m_servers->getAddrByIdx(0)), QStringLiteral("plain-old"));
    delete m_engine;
    m_engine = nullptr;
    QSettings userStore;
    QCOMPARE(userStore.value(QStringLiteral("Login/settingPassword")).toString(), QString());
    QCOMPARE(m_servers->password(), QStringLiteral("plain-old"));
}

void TestFmLogin::open_staleStoreAnswerIsIgnored()
{
    {
        QSettings userStore;
        userStore.setValue(QStringLiteral("Login/settingStorePassword"), true);
    }
    // Server 0 is current on open, so its password appears once the store answers.
    m_store->writePassword(m_servers->getAddrByIdx(0), QStringLiteral("pass-zero"));
    QVERIFY(load());
    QTRY_COMPARE(item(QStringLiteral("edtPassword"))->property("text").toString(), QStringLiteral("pass-zero"));
    // The answer for server 0 arrives after server 1 was chosen: it must not fill server 1's field.
    QQuickItem *combo = item(QStringLiteral("cbServers"));
    // Switching 1, 0, 1 in a row leaves requests for both servers outstanding while server 1 ends
    // current.
    combo->setProperty("currentIndex", 1);
    combo->setProperty("currentIndex", 0);
    combo->setProperty("currentIndex", 1);
    QTest::qWait(50);
    QCOMPARE(item(QStringLiteral("edtPassword"))->property("text").toString(), QString());
}

void TestFmLogin::create_limitOfTenServersShowsMessage()
{
    // i runs from 2 to 9, adding eight servers to the two defaults, so the list holds ten before
    // Create is pressed.
    for (int i = 2; i < 10; ++i)
        m_servers->addNewServer(QStringLiteral("srv%1").arg(i), QStringLiteral("http://10.0.0.%1:3332").arg(i));
    QVERIFY(load());
    click(QStringLiteral("btnCreateServer"));
    const QList<QQuickWindow *> forms = errorForms();
    QCOMPARE(forms.size(), 1);
    QCOMPARE(forms.constFirst()->property("text").toString(),
        QStringLiteral("Достигнуто максимальное количество указанных серверов"));
    auto *query = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmQuery")));
    QVERIFY(query);
    // At the limit the name question must not open at all.
    QVERIFY(!query->isVisible());
}

void TestFmLogin::create_asksNameThenAddressAndSelectsNewServer()
{
    QVERIFY(load());
    click(QStringLiteral("btnCreateServer"));
    // The questions come in order: name first, then address.
    answerQuery(QStringLiteral("Введите название нового сервера"), QStringLiteral("Склад-2"));
    answerQuery(QStringLiteral("Введите адрес нового сервера"), QStringLiteral("http://10.1.1.2:3332"));
    // Two defaults plus the new one gives three rows, the new server at index 2.
    QCOMPARE(m_servers->rowCount(), 3);
    QCOMPARE(m_servers->getAddrByIdx(2), QStringLiteral("http://10.1.1.2:3332"));
    QQuickItem *combo = item(QStringLiteral("cbServers"));
    // The box should move to the new server by itself.
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 2);
    QCOMPARE(combo->property("currentText").toString(), QStringLiteral("Склад-2"));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmLogin::create_shortNameShowsMessage()
{
    QVERIFY(load());
    click(QStringLiteral("btnCreateServer"));
    // " ab " trims to "ab", two characters; the test expects this to count as too short.
    answerQuery(QStringLiteral("Введите название нового сервера"), QStringLiteral(" ab "));
    QTRY_COMPARE(errorForms().size(), 1);
    QCOMPARE(errorForms().constFirst()->property("text").toString(), QStringLiteral("Слишком короткое название"));
    // The address question never follows, so no row is added.
    QCOMPARE(m_servers->rowCount(), 2);
}

void TestFmLogin::edit_newAddressForgetsOldPassword()
{
    const QString oldAddr = m_servers->getAddrByIdx(0);
    m_store->writePassword(oldAddr, QStringLiteral("kept-pass"));
    QVERIFY(load());
    click(QStringLiteral("btnEditServer"));
    // Editing asks for the new name first, then the new address.
    answerQuery(QStringLiteral("Изменение названия сервера"), QStringLiteral("CS-касса"));
    auto *query = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmQuery")));
    // The address question opens filled with the current address; waiting on that value also shows
    // that the second question is up.
    QTRY_COMPARE(query->property("value").toString(), oldAddr);
    answerQuery(QStringLiteral("Изменение адреса подключения"), QStringLiteral("http://127.0.0.1:4000"));
    QCOMPARE(m_servers->getAddrByIdx(0), QStringLiteral("http://127.0.0.1:4000"));
    QCOMPARE(m_servers->data(m_servers->index(0)).toString(), QStringLiteral("CS-касса"));
    // The password belonged to the old address; no server has that address any more.
    QTRY_VERIFY(!m_store->contains(oldAddr));
}

void TestFmLogin::delete_confirmedRemovesServerAndItsPassword()
{
    const QString addr = m_servers->getAddrByIdx(1);
    m_store->writePassword(addr, QStringLiteral("kept-pass"));
    QVERIFY(load());
    item(QStringLiteral("cbServers"))->setProperty("currentIndex", 1);
    click(QStringLiteral("btnDeleteServer"));
    auto *confirm = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmConfirmDelete")));
    QTRY_VERIFY(confirm->isVisible());
    // The confirmation names the server in brackets, so the test checks that index 1 is the one to
    // go.
    QCOMPARE(confirm->property("text").toString(), QStringLiteral("Подтвердите удаление сервера [RS-облачный]"));
    // clicked is invoked on the Yes button directly, with no mouse involved.
    QMetaObject::invokeMethod(findByName(confirm, QStringLiteral("btnYes")), "clicked");
    // The row goes at once; only the password removal is awaited below.
    QCOMPARE(m_servers->rowCount(), 1);
    QTRY_VERIFY(!m_store->contains(addr));
}

void TestFmLogin::emptyList_editRefusedDeleteIgnoredOkChoosesNothing()
{
    // Index 1 goes first: removing index 0 first would shift the other server to index 0 and leave
    // no row 1 to delete.
    m_servers->deleteServerByIdx(1);
    m_servers->deleteServerByIdx(0);
    QCOMPARE(m_servers->rowCount(), 0);
    QVERIFY(load());
    // With no rows the box has no current index.
    QCOMPARE(item(QStringLiteral("cbServers"))->property("currentIndex").toInt(), -1);

    // Delete on an empty list is ignored silently: no confirmation and no message.
    click(QStringLiteral("btnDeleteServer"));
    auto *confirm = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmConfirmDelete")));
    QVERIFY(!confirm->isVisible());
    QVERIFY(errorForms().isEmpty());

    // Edit on an empty list is refused with a message instead of opening the query.
    click(QStringLiteral("btnEditServer"));
    QCOMPARE(errorForms().size(), 1);
    QCOMPARE(errorForms().constFirst()->property("text").toString(), QStringLiteral("Не указан ни один сервер"));
    auto *query = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmQuery")));
    QVERIFY(!query->isVisible());
    // Closing this error keeps the later checks from counting it.
    errorForms().constFirst()->close();

    // OK hands over no server: nothing is chosen and the form closes, so the program ends.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("rememberSelectedCredentials incorrect index \\[-1\\]")));
    item(QStringLiteral("edtLogin"))->setProperty("text", QStringLiteral("kassir"));
    item(QStringLiteral("edtPassword"))->setProperty("text", QStringLiteral("secret"));
    click(QStringLiteral("btnOk"));
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(!m_servers->isSelected());
    QCOMPARE(m_store->count(), 0);
    delete m_engine;
    m_engine = nullptr;
    QSettings userStore;
    // The index -1 is remembered, yet no "-1__login" key is written for it.
    QCOMPARE(userStore.value(QStringLiteral("Login/settingServersList")).toInt(), -1);
    QVERIFY(!userStore.contains(QStringLiteral("Login/-1__login")));
}

void TestFmLogin::cancel_storesNothing()
{
    QVERIFY(load());
    item(QStringLiteral("edtLogin"))->setProperty("text", QStringLiteral("kassir"));
    item(QStringLiteral("edtPassword"))->setProperty("text", QStringLiteral("secret"));
    // Cancel must close the form without choosing a server or storing the typed password.
    click(QStringLiteral("btnCancel"));
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(!m_servers->isSelected());
    QCOMPARE(m_store->count(), 0);
}

void TestFmLogin::open_typingGoesIntoTheLoginField()
{
    QVERIFY(load());
    QQuickItem *login = item(QStringLiteral("edtLogin"));
    // The login field has the keyboard on open, so the keys below go into it without any click.
    QTRY_VERIFY(login->hasActiveFocus());
    for (const char key : {'k', 'a', 's', 's', 'i', 'r'})
        QTest::keyClick(m_window, key);
    QCOMPARE(login->property("text").toString(), QStringLiteral("kassir"));
    // The form's own keys still work from the field.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(!m_servers->isSelected());
}

void TestFmLogin::serverList_keysOfTheOpenListStayInIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("chosen");
    // Return and Enter commit the highlighted row; Esc closes the list and leaves the current row.
    QTest::newRow("Return picks the highlighted server") << int(Qt::Key_Return) << 1;
    QTest::newRow("Enter picks the highlighted server") << int(Qt::Key_Enter) << 1;
    QTest::newRow("Esc drops the list and keeps the server") << int(Qt::Key_Escape) << 0;
}

void TestFmLogin::serverList_keysOfTheOpenListStayInIt()
{
    QFETCH(int, key);
    QFETCH(int, chosen);
    QVERIFY(load());
    QQuickItem *combo = item(QStringLiteral("cbServers"));
    // The popup is the list of the box, reached through its popup property.
    auto *popup = combo->property("popup").value<QObject *>();
    QVERIFY(popup);
    // The box needs the keyboard so the keys go to it and its list rather than to the fields.
    combo->forceActiveFocus();
    QTRY_VERIFY(combo->hasActiveFocus());
    // Opening through the popup's open method shows the list without a click on the box.
    QMetaObject::invokeMethod(popup, "open");
    QTRY_VERIFY(popup->property("opened").toBool());
    // Down moves only the highlight, from row 0 to row 1; the current index still says 0.
    QTest::keyClick(m_window, Qt::Key_Down);
    QCOMPARE(combo->property("highlightedIndex").toInt(), 1);

    // The key acts on the list only: the form neither signs in nor closes.
    QTest::keyClick(m_window, Qt::Key(key));
    // QTRY because the list closes with its own transition.
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(combo->property("currentIndex").toInt(), chosen);
    // The 50 ms wait lets any late reaction of the form to the same key show before it is ruled
    // out.
    QTest::qWait(50);
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_servers->isSelected());
    QVERIFY(errorForms().isEmpty());

    // With the list closed, Return in the box is OK again, for the server now shown.
    item(QStringLiteral("edtLogin"))->setProperty("text", QStringLiteral("kassir"));
    item(QStringLiteral("edtPassword"))->setProperty("text", QStringLiteral("secret"));
    // Sent to the window while the box still has the keyboard.
    QTest::keyClick(m_window, Qt::Key_Return);
    QVERIFY(m_servers->isSelected());
    QCOMPARE(m_servers->selectedServerAddr(), m_servers->getAddrByIdx(chosen));
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmLogin::open_storedServerOutsideTheList_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("login");
    // Row -1 expects server 0, whose login is shown, not "nobody" remembered under "-1__login".
    QTest::newRow("no server chosen last time (-1)") << -1 << false << 0 << "CS-локальный"
                                                     << "local-user";
    // Index 7 is past the two rows, so the last row, index 1, is expected.
    QTest::newRow("a server deleted since") << 7 << false << 1 << "RS-облачный"
                                            << "cloud-user";
    QTest::newRow("the last server") << 1 << false << 1 << "RS-облачный"
                                     << "cloud-user";
    // With no servers the box shows no row and a placeholder text, and the login field stays
    // empty.
    QTest::newRow("no server at all") << 0 << true << -1 << "(нет серверов)"
                                      << "";
}

void TestFmLogin::open_storedServerOutsideTheList()
{
    QFETCH(int, stored);
    QFETCH(bool, emptyList);
    QFETCH(int, shownIndex);
    QFETCH(QString, shownText);
    QFETCH(QString, login);
    if (emptyList) {
        // Index 1 is deleted first so index 0 still names a row for the second call.
        m_servers->deleteServerByIdx(1);
        m_servers->deleteServerByIdx(0);
    }
    {
        QSettings userStore;
        userStore.setValue(QStringLiteral("Login/settingServersList"), stored);
        userStore.setValue(QStringLiteral("Login/0__login"), QStringLiteral("local-user"));
        userStore.setValue(QStringLiteral("Login/1__login"), QStringLiteral("cloud-user"));
        // Seeded on purpose: no row may ever show a login stored under index -1.
        userStore.setValue(QStringLiteral("Login/-1__login"), QStringLiteral("nobody"));
    }
    QVERIFY(load());
    QQuickItem *combo = item(QStringLiteral("cbServers"));
    QCOMPARE(combo->property("currentIndex").toInt(), shownIndex);
    // What the box shows: a server of the list, or a plain statement that there is none.
    QCOMPARE(combo->property("displayText").toString(), shownText);
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), login);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmLogin::delete_loginsFollowTheirServers()
{
    // A third server at index 2, made current on open by the seeded index, so the tests can delete
    // the last, then the first, then the only server.
    m_servers->addNewServer(QStringLiteral("Склад-3"), QStringLiteral("http://10.0.0.3:3332"));
    {
        QSettings userStore;
        userStore.setValue(QStringLiteral("Login/0__login"), QStringLiteral("local-user"));
        userStore.setValue(QStringLiteral("Login/1__login"), QStringLiteral("cloud-user"));
        userStore.setValue(QStringLiteral("Login/2__login"), QStringLiteral("store-user"));
        userStore.setValue(QStringLiteral("Login/settingServersList"), 2);
    }
    QVERIFY(load());
    QQuickItem *combo = item(QStringLiteral("cbServers"));
    QCOMPARE(combo->property("currentIndex").toInt(), 2);
    // Press Delete, wait for the confirmation, then answer Yes; each deletion below goes through
    // these steps.
    const auto confirmDelete = [this] {
        click(QStringLiteral("btnDeleteServer"));
        auto *confirm = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmConfirmDelete")));
        QTRY_VERIFY(confirm->isVisible());
        QMetaObject::invokeMethod(findByName(confirm, QStringLiteral("btnYes")), "clicked");
    };

    // The last server goes: the box shows the new last one, with its own login.
    confirmDelete();
    QCOMPARE(m_servers->rowCount(), 2);
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 1);
    QCOMPARE(combo->property("displayText").toString(), QStringLiteral("RS-облачный"));
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), QStringLiteral("cloud-user"));
    {
        QSettings userStore;
        // The login of the removed index is erased with its row.
        QVERIFY(!userStore.contains(QStringLiteral("Login/2__login")));
    }

    // The first server goes: the one below moves up and takes its login along.
    combo->setProperty("currentIndex", 0);
    confirmDelete();
    QCOMPARE(m_servers->rowCount(), 1);
    QTRY_COMPARE(combo->property("displayText").toString(), QStringLiteral("RS-облачный"));
    QCOMPARE(combo->property("currentIndex").toInt(), 0);
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), QStringLiteral("cloud-user"));
    QSettings userStore;
    // After row 0 is deleted, the old row 1's login now sits under "0__login".
    QCOMPARE(userStore.value(QStringLiteral("Login/0__login")).toString(), QStringLiteral("cloud-user"));
    // No key may remain for the index that no longer exists.
    QVERIFY(!userStore.contains(QStringLiteral("Login/1__login")));
    QVERIFY(!userStore.contains(QStringLiteral("Login/2__login")));

    // The only server goes: the box says so.
    confirmDelete();
    QCOMPARE(m_servers->rowCount(), 0);
    QTRY_COMPARE(combo->property("displayText").toString(), QStringLiteral("(нет серверов)"));
    QCOMPARE(combo->property("currentIndex").toInt(), -1);
    // With the last server gone, its login key is removed as well.
    QVERIFY(!userStore.contains(QStringLiteral("Login/0__login")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmLogin::ok_passwordNotRememberedIsToldOnce_data()
{
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("told");
    // The store's reason, if it has one of its own, once and in Russian.
    QTest::newRow("platform store unavailable") << true << "Хранилище паролей недоступно"
                                                << "Пароль не запомнен: хранилище паролей недоступно.";
    // The expected text is the reason with a lower-case first letter, a prefix and a full stop:
    // "На компьютере нет службы хранения паролей" becomes "Пароль не запомнен: на компьютере нет
    // службы хранения паролей.".
    QTest::newRow("platform store with a reason of its own")
        << true << "На компьютере нет службы хранения паролей"
        << "Пароль не запомнен: на компьютере нет службы хранения паролей.";
    // With no store the form must give the same wording as the first row, with no reason of its
    // own.
    QTest::newRow("no credential store at all") << false << ""
                                                << "Пароль не запомнен: хранилище паролей недоступно.";
}

void TestFmLogin::ok_passwordNotRememberedIsToldOnce()
{
    QFETCH(bool, withStore);
    QFETCH(QString, reason);
    QFETCH(QString, told);
    if (withStore) {
        // From here the store is expected to fail writes and deletes with the given reason, as the
        // ignored warnings below show.
        m_store->setFailing(true, reason);
        // Logged as the platform store's failures are: this sign-in's write, the next one's delete.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("writePassword \\[.*\\] error:")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("deletePassword \\[.*\\] error:")));
    } else {
        delete m_store;
        // Nulling the pointer makes load register a null credentialStore and cleanup's delete of
        // null harmless.
        m_store = nullptr;
    }
    QVERIFY(load());
    item(QStringLiteral("edtLogin"))->setProperty("text", QStringLiteral("kassir"));
    item(QStringLiteral("edtPassword"))->setProperty("text", QStringLiteral("secret"));
    item(QStringLiteral("chkRemember"))->setProperty("checked", true);
    click(QStringLiteral("btnOk"));

    // The user is told before the form goes; the sign-in itself goes on.
    QTRY_COMPARE(errorForms().size(), 1);
    QCOMPARE(errorForms().constFirst()->property("text").toString(), told);
    // Only the row whose tag contains "reason" saves a screenshot, so one image of the message is
    // kept.
    if (QByteArray(QTest::currentDataTag()).contains("reason"))
        QVERIFY(
            grabShown(errorForms().constFirst()).save(screenshotDir() + QStringLiteral("/FmLogin_notRemembered.png")));
    // The form stays up while the message shows, yet the server is already chosen and the password
    // handed on.
    QVERIFY(m_window->isVisible());
    QVERIFY(m_servers->isSelected());
    QCOMPARE(m_servers->password(), QStringLiteral("secret"));
    // Closing the message is what lets the form close.
    errorForms().constFirst()->close();
    QTRY_VERIFY(!m_window->isVisible());

    // The option is off from now on, so the next sign-in neither tries nor tells again.
    delete m_engine;
    m_engine = nullptr;
    {
        QSettings userStore;
        // The form turns the remember option off in the settings after a failed write.
        QCOMPARE(userStore.value(QStringLiteral("Login/settingStorePassword")).toBool(), false);
    }
    QVERIFY(load());
    // The reopened form shows the option off, so OK below makes no store write and shows no
    // message.
    QCOMPARE(item(QStringLiteral("chkRemember"))->property("checked").toBool(), false);
    item(QStringLiteral("edtPassword"))->setProperty("text", QStringLiteral("secret"));
    click(QStringLiteral("btnOk"));
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(errorForms().isEmpty());
    QVERIFY(m_servers->isSelected());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

QString TestFmLogin::focusName() const
{
    QQuickItem *focused = m_window->activeFocusItem();
    // Reads the window's active focus item, the control that gets the next key.
    return focused ? focused->objectName() : QStringLiteral("<none>");
}

bool TestFmLogin::tabTo(const QString &name)
{
    // At most 20 Tabs; with nine stops in the chain that is more than two full rounds before
    // giving up.
    for (int i = 0; i < 20 && focusName() != name; ++i)
        QTest::keyClick(m_window, Qt::Key_Tab);
    // Checked again after the loop, so reaching the limit without the control returns false.
    return focusName() == name;
}

void TestFmLogin::type(const QString &keys)
{
    for (const QChar key : keys)
        QTest::keyClick(m_window, key.toLatin1());
}

void TestFmLogin::tab_reachesEveryControlInReadingOrder()
{
    QVERIFY(load());
    // The chain starts in the login field, where the form puts the keyboard on open.
    QTRY_COMPARE(focusName(), QStringLiteral("edtLogin"));
    // Nine Tabs visit the other eight controls and then wrap back to the login field.
    const QStringList order = {"edtPassword", "chkRemember", "cbServers", "btnDeleteServer", "btnCreateServer",
        "btnEditServer", "btnOk", "btnCancel", "edtLogin"};
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        visited << focusName();
    }
    QCOMPARE(visited, order);
    // Shift+Tab goes back the same way.
    QTest::keyClick(m_window, Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("btnCancel"));
    QTest::keyClick(m_window, Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("btnOk"));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmLogin::keys_pressTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome");
    // Space and Return act on any focused button; Enter is checked on Изменить.
    QTest::newRow("Space on Создать asks the new server's name") << "btnCreateServer" << int(Qt::Key_Space) << "query";
    QTest::newRow("Return on Создать asks the new server's name")
        << "btnCreateServer" << int(Qt::Key_Return) << "query";
    QTest::newRow("Enter on Изменить asks the server's new name") << "btnEditServer" << int(Qt::Key_Enter) << "query";
    QTest::newRow("Space on Удалить asks to confirm") << "btnDeleteServer" << int(Qt::Key_Space) << "confirm";
    QTest::newRow("Return on OK signs in") << "btnOk" << int(Qt::Key_Return) << "signed in";
    QTest::newRow("Space on OK signs in") << "btnOk" << int(Qt::Key_Space) << "signed in";
    QTest::newRow("Return on Отмена closes the form") << "btnCancel" << int(Qt::Key_Return) << "closed";
    QTest::newRow("Space on Отмена closes the form") << "btnCancel" << int(Qt::Key_Space) << "closed";
}

void TestFmLogin::keys_pressTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    QVERIFY(load());
    QTRY_COMPARE(focusName(), QStringLiteral("edtLogin"));
    // Valid six-character login and password are typed first, so OK, when pressed, signs in
    // instead of showing a message.
    type(QStringLiteral("kassir"));
    QTest::keyClick(m_window, Qt::Key_Tab);
    type(QStringLiteral("secret"));
    // On failure the message is the control where Tab stopped.
    QVERIFY2(tabTo(button), qPrintable(focusName()));
    QTest::keyClick(m_window, Qt::Key(key));

    auto *query = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmQuery")));
    auto *confirm = qobject_cast<QQuickWindow *>(findByName(m_window, QStringLiteral("fmConfirmDelete")));
    // Create and Edit open the query, Delete opens the confirmation, OK and Отмена close the form.
    if (outcome == QLatin1String("query"))
        QTRY_VERIFY(query->isVisible());
    else if (outcome == QLatin1String("confirm"))
        QTRY_VERIFY(confirm->isVisible());
    else
        QTRY_VERIFY(!m_window->isVisible());
    // Only OK may choose a server; the other buttons leave the selection empty.
    QCOMPARE(m_servers->isSelected(), outcome == QLatin1String("signed in"));
    if (outcome != QLatin1String("query"))
        QVERIFY(!query->isVisible());
    if (outcome != QLatin1String("confirm"))
        QVERIFY(!confirm->isVisible());
    // The questions are left unanswered, so the list keeps its two rows.
    QCOMPARE(m_servers->rowCount(), 2);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The cashier's first sign-in read "adminkassir": the remembered login must give way to what is typed.
void TestFmLogin::open_typedLoginReplacesTheRememberedOne()
{
    {
        QSettings userStore;
        // A remembered login "admin" for server 0, current on open.
        userStore.setValue(QStringLiteral("Login/0__login"), QStringLiteral("admin"));
    }
    QVERIFY(load());
    QQuickItem *login = item(QStringLiteral("edtLogin"));
    QCOMPARE(login->property("text").toString(), QStringLiteral("admin"));
    QTRY_VERIFY(login->hasActiveFocus());
    // The remembered login is selected when the field takes the keyboard, so typing replaces it:
    // the result is "kassir", not "adminkassir".
    type(QStringLiteral("kassir"));
    QCOMPARE(login->property("text").toString(), QStringLiteral("kassir"));

    // Back into the field with Tab, the login is selected again.
    QVERIFY(tabTo(QStringLiteral("edtPassword")));
    QVERIFY(tabTo(QStringLiteral("edtLogin")));
    type(QStringLiteral("admin"));
    QCOMPARE(login->property("text").toString(), QStringLiteral("admin"));
}

void TestFmLogin::create_keepsTheTypedLoginAndPassword()
{
    QVERIFY(load());
    QTRY_COMPARE(focusName(), QStringLiteral("edtLogin"));
    type(QStringLiteral("kassir"));
    QTest::keyClick(m_window, Qt::Key_Tab);
    type(QStringLiteral("secret"));
    // Create is reached by keyboard and pressed with Space, so the typed values never leave their
    // fields through a click.
    QVERIFY(tabTo(QStringLiteral("btnCreateServer")));
    QTest::keyClick(m_window, Qt::Key_Space);
    answerQuery(QStringLiteral("Введите название нового сервера"), QStringLiteral("Склад-2"));
    answerQuery(QStringLiteral("Введите адрес нового сервера"), QStringLiteral("http://10.1.1.2:3332"));
    QTRY_COMPARE(item(QStringLiteral("cbServers"))->property("currentIndex").toInt(), 2);
    // The new server has no remembered login, so the 50 ms wait shows that no late restore empties
    // the typed values.
    QTest::qWait(50);
    QCOMPARE(item(QStringLiteral("edtLogin"))->property("text").toString(), QStringLiteral("kassir"));
    QCOMPARE(item(QStringLiteral("edtPassword"))->property("text").toString(), QStringLiteral("secret"));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestFmLogin::fontSize_growsTheFormAndEverythingReadsWhole_data()
{
    QTest::addColumn<float>("fontSize");
    // 9 points is the base size: the form is expected at 500x400 for it.
    QTest::newRow("default 9 points") << 9.0f;
    QTest::newRow("configured 12 points") << 12.0f;
    QTest::newRow("configured 16 points") << 16.0f;
}

// A larger "FontSize" grows the form with its texts: the title stays whole and clear of the cross,
// every caption reads whole, and the server buttons stay above OK and Отмена.
void TestFmLogin::fontSize_growsTheFormAndEverythingReadsWhole()
{
    QFETCH(float, fontSize);
    // Set before load so the form is created with the configured size.
    m_helper->baseSize = fontSize;
    QVERIFY(load());
    // Window size grows with the ratio to 9 points: 12 points gives 1.333, hence 667x533; 16
    // points gives 1.778, hence 889x711 after rounding.
    const double scale = fontSize / 9.0;
    QCOMPARE(m_window->size(), QSize(qRound(500 * scale), qRound(400 * scale)));
    // An empty list passes; otherwise the list joined with "; " becomes the failure message.
    const QStringList problems = layoutProblems(m_window->contentItem());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    // Scene rectangles let controls in different layouts be compared on one set of coordinates; a
    // missing control gives an empty rectangle.
    auto sceneRect = [this](const char *name) {
        QQuickItem *it = item(QLatin1String(name));
        return it ? it->mapRectToScene(QRectF(0, 0, it->width(), it->height())) : QRectF();
    };
    const QRectF title = sceneRect("txtTitle");
    QVERIFY(title.left() >= 0);
    // The title must end at or before the close button's left edge.
    QVERIFY(title.right() <= sceneRect("btnClose").left());
    // Strictly above: a server button touching the top of OK fails.
    QVERIFY(sceneRect("btnDeleteServer").bottom() < sceneRect("btnOk").top());
    // The server box holds its text whole: at least as high as the fields.
    QVERIFY(sceneRect("cbServers").height() >= sceneRect("edtLogin").height() - 0.5);
    for (const char *name : {"txtTitle", "edtLogin", "btnCreateServer", "btnCancel"})
        QCOMPARE(qvariant_cast<QFont>(item(QLatin1String(name))->property("font")).pointSizeF(),
            double(m_helper->fontDialog()));
    const QImage shot = grabShown(m_window);
    // The image name carries the whole point size, for example FmLoginFont12.png.
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/FmLoginFont%1.png").arg(int(fontSize))));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// QTEST_MAIN supplies main and the application object the window tests need; the moc include after
// it is required because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFmLogin)
#include "tst_fmlogin.moc"
