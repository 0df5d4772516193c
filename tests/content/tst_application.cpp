/*
 * Exercises the main window QML and its small forms by setting fields of m_core (role, server
 * kind, user, import state, firm name and its errors) and m_errorText before loading a resource.
 * Each test then finds objects by objectName and reads their properties or invokes their QML
 * functions through QMetaObject. init runs initShell and clears m_errorText before every test, and
 * cleanup runs cleanupShell after it, so each test loads its own QML afresh. beforeLoad is the one
 * point where this class feeds the QML context. Effects that arrive later, such as windows showing
 * or hiding, are awaited with QTRY_ macros, while effects of direct calls are checked at once.
 */
#include "ShellTestBase.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestApplication : public ShellTestBase
{
    Q_OBJECT

protected:
    // Overridden hook of the base class that receives the QML context, and the only place this
    // class adds a context property.
    void beforeLoad(QQmlContext *context) override
    {
        // An empty QString still makes a valid QVariant, so the error-form row with an empty text
        // does define soErrorText, as an empty string; only tests that never assign m_errorText
        // leave it undefined.
        if (m_errorText.isValid())
            context->setContextProperty(QStringLiteral("soErrorText"), m_errorText);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void load_offersButtonsByRoleAndServerKind_data();
    void load_offersButtonsByRoleAndServerKind();
    void keys_followTheOfferedButtons_data();
    void keys_followTheOfferedButtons();
    void statusBar_showsUserAndServer_data();
    void statusBar_showsUserAndServer();
    void close_asksForConfirmation();
    void place_savedPlaceIsKeptOrBroughtBack_data();
    void place_savedPlaceIsKeptOrBroughtBack();
    void firmSettings_blankNameIsNeverSaved();
    void firmSettings_refusedSaveKeepsFormAndName();
    void firmSettings_unreadableNameIsSaid();
    void about_showsProgramFacts();
    void screenshot_mainWindow();
    void splash_closesOnSignal();
    void errorForm_showsServerTextAsPlainText_data();
    void errorForm_showsServerTextAsPlainText();

private:
    /** The error text the error form is shown with, when a test shows it. */
    QVariant m_errorText;
};

void TestApplication::initTestCase()
{
    prepareFormTests();
}

void TestApplication::init()
{
    initShell();
    // Cleared for every test so that one error-form row's text is not handed to the context of the
    // next test's load.
    m_errorText.clear();
}

void TestApplication::cleanup()
{
    cleanupShell();
}

// Four rows cover each pairing of role and server kind. settingsEntries is the expected length of
// the settings menu's list: 5 for an administrator on a retail server and 1 on a cash server. It
// is 0 for a cashier, whose menu never opens, so the count is not read.
void TestApplication::load_offersButtonsByRoleAndServerKind_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("retail");
    QTest::addColumn<int>("settingsEntries");
    QTest::newRow("administrator on a retail server") << true << true << 5;
    QTest::newRow("administrator on a cash server") << true << false << 1;
    QTest::newRow("cashier on a retail server") << false << true << 0;
    QTest::newRow("cashier on a cash server") << false << false << 0;
}

void TestApplication::load_offersButtonsByRoleAndServerKind()
{
    QFETCH(bool, admin);
    QFETCH(bool, retail);
    QFETCH(int, settingsEntries);
    // Role and server kind are put on m_core before load, and the buttons are checked straight
    // after it.
    m_core->admin = admin;
    m_core->retail = retail;
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    QCOMPARE(m_window->title(), QStringLiteral("Vorel Retail"));

    // These six buttons are shown whatever the role and server kind.
    for (const char *always :
        {"btnCashDocuments", "btnGoods", "btnSalesGroup", "btnDiscount", "btnSettings", "btnAbout"})
        QVERIFY2(item(QLatin1String(always))->isVisible(), always);
    // Pre-checks appear only on a cash server, while contractors, warehouse documents and reports
    // appear only on a retail server; settings is always shown but enabled only for an
    // administrator.
    QCOMPARE(item(QStringLiteral("btnPredChecks"))->isVisible(), !retail);
    QCOMPARE(item(QStringLiteral("btnContractors"))->isVisible(), retail);
    QCOMPARE(item(QStringLiteral("btnWhDocuments"))->isVisible(), retail);
    QCOMPARE(item(QStringLiteral("btnReports"))->isVisible(), retail);
    QCOMPARE(item(QStringLiteral("btnSettings"))->isEnabled(), admin);

    // The settings menu offers the retail entries only on a retail server, and opens only for an administrator.
    QObject *menu = find(QStringLiteral("menuSettings"));
    QVERIFY(menu);
    // Called directly rather than through the button, which is disabled for a cashier, so the
    // menu's refusal to open for a cashier is checked in showSettingsMenu itself.
    QMetaObject::invokeMethod(mainWindow(), "showSettingsMenu");
    QCOMPARE(menu->property("visible").toBool(), admin);
    if (admin) {
        // The entries' list is searched under the menu's contentItem; for an administrator it
        // holds 5 entries on a retail server and 1 on a cash server.
        QObject *list
            = findByName(qvariant_cast<QQuickItem *>(menu->property("contentItem")), QStringLiteral("lstItems"));
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), settingsEntries);
        QCOMPARE(menu->property("title").toString(), QStringLiteral("Настройки"));
    }
}

void TestApplication::keys_followTheOfferedButtons_data()
{
    // Only the two opposite combinations: both menus offered, or neither the reports menu nor the
    // settings menu.
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("retail");
    QTest::newRow("administrator on a retail server") << true << true;
    QTest::newRow("cashier on a cash server") << false << false;
}

void TestApplication::keys_followTheOfferedButtons()
{
    QFETCH(bool, admin);
    QFETCH(bool, retail);
    m_core->admin = admin;
    m_core->retail = retail;
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    QObject *reports = find(QStringLiteral("menuReports"));
    QObject *settings = find(QStringLiteral("menuSettings"));

    // F12 opens the reports menu only on a retail server, and F11 opens the settings menu only for
    // an administrator.
    press(Qt::Key_F12);
    QCOMPARE(reports->property("visible").toBool(), retail);
    if (retail) {
        // The open reports menu is closed and focus is given back to mainWindow, so the following
        // F11 press is handled by the main window and not by the popup.
        QMetaObject::invokeMethod(reports, "close");
        QTRY_VERIFY(!reports->property("visible").toBool());
        m_window->contentItem()->forceActiveFocus();
        item(QStringLiteral("mainWindow"))->forceActiveFocus();
    }
    press(Qt::Key_F11);
    QCOMPARE(settings->property("visible").toBool(), admin);
    // The keys of screens not in the program yet change nothing and warn about nothing; the journal,
    // goods, sales groups, discounts and contractors and warehouse documents (on a retail server) or
    // pre-checks (on a cash server) open, and keys still reach the main window from inside an open screen.
    QMetaObject::invokeMethod(settings, "close");
    QTRY_VERIFY(!settings->property("visible").toBool());
    item(QStringLiteral("mainWindow"))->forceActiveFocus();
    // Seven presses in turn; the stack ends 6 deep on a retail server and 5 on a cash server, with
    // warehouse documents or discounts on top.
    for (int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7})
        press(key);
    QObject *stack = find(QStringLiteral("stack"));
    QCOMPARE(stack->property("depth").toInt(), retail ? 6 : 5);
    QCOMPARE(qvariant_cast<QQuickItem *>(stack->property("currentItem"))->objectName(),
        retail ? QStringLiteral("scrWhDocuments") : QStringLiteral("scrDiscount"));
    // Checked last, so a key that warned or a screen that failed to load shows up here.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestApplication::statusBar_showsUserAndServer_data()
{
    // The user name carries HTML tags on purpose; the expected text keeps them as characters, with
    // the domain in parentheses added only on a retail server.
    QTest::addColumn<bool>("retail");
    QTest::addColumn<QString>("user");
    QTest::newRow("retail server shows the domain") << true << "Иванов <b>x</b> (shop1)";
    QTest::newRow("cash server shows no domain") << false << "Иванов <b>x</b>";
}

void TestApplication::statusBar_showsUserAndServer()
{
    QFETCH(bool, retail);
    QFETCH(QString, user);
    m_core->retail = retail;
    m_core->userName = QStringLiteral("Иванов <b>x</b>");
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    QQuickItem *txtUser = item(QStringLiteral("txtUserName"));
    QCOMPARE(txtUser->property("text").toString(), user);
    // The plain text format is what keeps the tags in the name from being rendered as markup.
    QCOMPARE(txtUser->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(item(QStringLiteral("txtRoles"))->property("text").toString(), QStringLiteral(" (Адм)"));
    // The server name is shown exactly as m_core holds it.
    QCOMPARE(item(QStringLiteral("txtServerName"))->property("text").toString(), m_core->serverName);
}

void TestApplication::close_asksForConfirmation()
{
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    // A close request does not close the window at once: the window stays visible and
    // fmConfirmExit opens, titled and worded as checked below.
    m_window->close();
    QVERIFY(m_window->isVisible());
    auto *confirm = qobject_cast<QQuickWindow *>(find(QStringLiteral("fmConfirmExit")));
    QVERIFY(confirm);
    QTRY_VERIFY(confirm->isVisible());
    QCOMPARE(confirm->title(), QStringLiteral("Запрос"));
    QCOMPARE(confirm->property("text").toString(), QStringLiteral("Завершение работы приложения"));
    QQuickItem *no = qobject_cast<QQuickItem *>(findByName(confirm, QStringLiteral("btnNo")));
    // Answering No hides the question and leaves the window open.
    QMetaObject::invokeMethod(no, "clicked");
    QTRY_VERIFY(!confirm->isVisible());
    QVERIFY(m_window->isVisible());

    // A goods import under way: the answer is taken at once, the window closes when the import stopped.
    m_core->importing = true;
    // With an import under way, Yes hides the question and counts one exit request on m_core, yet
    // the window stays until the core emits sgnExitAllowed.
    m_window->close();
    QTRY_VERIFY(confirm->isVisible());
    QQuickItem *yes = qobject_cast<QQuickItem *>(findByName(confirm, QStringLiteral("btnYes")));
    QMetaObject::invokeMethod(yes, "clicked");
    QTRY_VERIFY(!confirm->isVisible());
    QCOMPARE(m_core->exitRequests, 1);
    QVERIFY(m_window->isVisible());
    // Only this signal lets the window go; QTRY waits for it to hide.
    emit m_core->sgnExitAllowed();
    QTRY_VERIFY(!m_window->isVisible());
}

void TestApplication::place_savedPlaceIsKeptOrBroughtBack_data()
{
    // Each row gives a place written to the settings before load, and whether the window must
    // appear exactly there.
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<bool>("kept");
    // The offscreen screen is 800 by 600, which is also the window's smallest size there.
    QTest::newRow("place on the screen is kept") << QRect(40, 30, 800, 600) << true;
    // The other three rows put the top-left corner off the 800 by 600 screen: x 5000 is past its
    // right edge, y -3000 is above its top, and x -2000 is left of its left edge. The kept row's
    // corner 40,30 lies on the screen although its far corner 840,630 does not, so a place only
    // partly on the screen is still kept.
    QTest::newRow("place far right of every screen") << QRect(5000, 100, 800, 600) << false;
    QTest::newRow("place above every screen") << QRect(100, -3000, 800, 600) << false;
    QTest::newRow("place left of every screen") << QRect(-2000, 50, 800, 600) << false;
}

void TestApplication::place_savedPlaceIsKeptOrBroughtBack()
{
    QFETCH(QRect, saved);
    QFETCH(bool, kept);
    {
        QSettings userStore;
        userStore.setValue(QStringLiteral("Application/stngs_x"), saved.x());
        userStore.setValue(QStringLiteral("Application/stngs_y"), saved.y());
        userStore.setValue(QStringLiteral("Application/stngs_w"), saved.width());
        userStore.setValue(QStringLiteral("Application/stngs_h"), saved.height());
    }
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    const QRect screen = m_window->screen()->geometry();
    const QRect place(m_window->x(), m_window->y(), m_window->width(), m_window->height());
    // A kept place must match to the pixel; a brought-back place is only required to start on the
    // screen and be no larger than it.
    if (kept) {
        QCOMPARE(place, saved);
    } else {
        QVERIFY2(screen.contains(place.topLeft()), qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
        QVERIFY(place.width() <= screen.width() && place.height() <= screen.height());
    }
    // The place that is now in effect is the one saved for the next run.
    unload();
    // The store is read only after unload, when the place in effect has been saved. Only x and y
    // are compared, for kept and moved places alike.
    QSettings userStore;
    QCOMPARE(userStore.value(QStringLiteral("Application/stngs_x")).toInt(), place.x());
    QCOMPARE(userStore.value(QStringLiteral("Application/stngs_y")).toInt(), place.y());
}

// Opens the firm-name form and checks that a name of spaces only cannot be saved, while a name
// with spaces around it is trimmed before the core stores it.
void TestApplication::firmSettings_blankNameIsNeverSaved()
{
    m_core->admin = true;
    m_core->retail = true;
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    auto *form = qobject_cast<QQuickWindow *>(find(QStringLiteral("fmSettings")));
    QVERIFY(form);
    QVERIFY(!form->isVisible());
    // The entry index goes as a QVariant to the QML function onSettingsChosen. invokeMethod
    // returns false if the call cannot be made, which QVERIFY catches.
    QVERIFY(QMetaObject::invokeMethod(mainWindow(), "onSettingsChosen", Q_ARG(QVariant, 4)));
    QTRY_VERIFY(form->isVisible());
    QQuickItem *field = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("edtFirmName")));
    QQuickItem *save = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("btnSave")));
    // The form fills its field when it has become visible, which the window reports a moment later.
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ООО Ромашка"));

    // With three spaces the button is disabled, and calling save directly is refused too, so the
    // core counts no save and the form stays open.
    field->setProperty("text", QStringLiteral("   "));
    QVERIFY(!save->isEnabled());
    QMetaObject::invokeMethod(form, "save");
    QCOMPARE(m_core->firmNameSaves, 0);
    QVERIFY(form->isVisible());

    // Surrounding spaces are cut: "  ООО Лютик " reaches the core as "ООО Лютик" after one save,
    // and the form closes.
    field->setProperty("text", QStringLiteral("  ООО Лютик "));
    QVERIFY(save->isEnabled());
    QMetaObject::invokeMethod(save, "clicked");
    QCOMPARE(m_core->firmNameSaves, 1);
    QCOMPARE(m_core->firmName, QStringLiteral("ООО Лютик"));
    QTRY_VERIFY(!form->isVisible());
}

void TestApplication::firmSettings_refusedSaveKeepsFormAndName()
{
    m_core->admin = true;
    m_core->retail = true;
    // A non-empty firmNameSaveError makes the core refuse the save with this text.
    m_core->firmNameSaveError = QStringLiteral("Наименование предприятия не сохранено:\nНет прав на запись");
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    QVERIFY(QMetaObject::invokeMethod(mainWindow(), "onSettingsChosen", Q_ARG(QVariant, 4)));
    auto *form = qobject_cast<QQuickWindow *>(find(QStringLiteral("fmSettings")));
    QTRY_VERIFY(form->isVisible());
    QQuickItem *field = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("edtFirmName")));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ООО Ромашка"));

    field->setProperty("text", QStringLiteral("ООО Лютик"));
    QMetaObject::invokeMethod(findByName(form, QStringLiteral("btnSave")), "clicked");
    QCOMPARE(m_core->firmNameSaves, 1);
    // The server's refusal is shown; the form stays with the name as typed, to try again or cancel.
    QCOMPARE(m_helper->errors, QStringList {m_core->firmNameSaveError});
    // The short wait gives a wrongly closing form time to hide, since a QTRY can only wait for a
    // change and cannot prove that none happens.
    QTest::qWait(50);
    QVERIFY(form->isVisible());
    QCOMPARE(field->property("text").toString(), QStringLiteral("ООО Лютик"));
    // The core keeps the name it had, while the field keeps what was typed.
    QCOMPARE(m_core->firmName, QStringLiteral("ООО Ромашка"));

    // With the error cleared, the same form saves the same typed name and closes.
    m_core->firmNameSaveError.clear();
    QMetaObject::invokeMethod(findByName(form, QStringLiteral("btnSave")), "clicked");
    QCOMPARE(m_core->firmName, QStringLiteral("ООО Лютик"));
    QTRY_VERIFY(!form->isVisible());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestApplication::firmSettings_unreadableNameIsSaid()
{
    m_core->admin = true;
    m_core->retail = true;
    // A non-empty firmNameReadError makes reading the name fail with this text when the form
    // opens.
    m_core->firmNameReadError = QStringLiteral("Не удалось прочитать наименование предприятия:\nСервер не отвечает");
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    QVERIFY(QMetaObject::invokeMethod(mainWindow(), "onSettingsChosen", Q_ARG(QVariant, 4)));
    auto *form = qobject_cast<QQuickWindow *>(find(QStringLiteral("fmSettings")));
    QTRY_VERIFY(form->isVisible());
    // Not an empty name as if the firm had none: the form says it could not read it.
    QQuickItem *note = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("txtLoadError")));
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->property("text").toString(), m_core->firmNameReadError);
    // The note shows the error as plain text. The field stays empty with a placeholder, and Save
    // is disabled so no empty name can be stored.
    QCOMPARE(note->property("textFormat").toInt(), int(Qt::PlainText));
    QQuickItem *field = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("edtFirmName")));
    QCOMPARE(field->property("text").toString(), QString());
    QVERIFY(!field->property("placeholderText").toString().isEmpty());
    QVERIFY(!qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("btnSave")))->isEnabled());
    QVERIFY(grabShown(form).save(screenshotDir() + QStringLiteral("/FmSettings-unreadable.png")));

    // Read again when the form opens again: the note goes once the name is there.
    form->close();
    // The name is read again on every opening: with the error cleared, the field fills and the
    // note hides.
    m_core->firmNameReadError.clear();
    QVERIFY(QMetaObject::invokeMethod(mainWindow(), "onSettingsChosen", Q_ARG(QVariant, 4)));
    QTRY_VERIFY(form->isVisible());
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ООО Ромашка"));
    QVERIFY(!note->isVisible());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestApplication::about_showsProgramFacts()
{
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    QMetaObject::invokeMethod(mainWindow(), "showAbout");
    QObject *about = find(QStringLiteral("fmAbout"));
    QVERIFY(about);
    QTRY_VERIFY(about->property("opened").toBool());
    // The width of 715 is the same figure the window-size test leaves room for beside the toolbar.
    QCOMPARE(about->property("appVersion").toString(), QStringLiteral("2.0.109"));
    QCOMPARE(about->property("companyName").toString(), QStringLiteral("halvikorg"));
    QCOMPARE(about->property("width").toInt(), 715);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestApplication::screenshot_mainWindow()
{
    m_core->admin = true;
    m_core->retail = true;
    m_core->serverName = QStringLiteral("RS-облачный (RetailServer)");
    QVERIFY(load(QStringLiteral("qrc:/content/Application.qml")));
    // The grab's pixel size is the window size scaled by the device pixel ratio, e.g. 2048 by 1536
    // at a ratio of 2 for the 1024 by 768 window.
    const QImage shot = grabShown(m_window);
    QCOMPARE(shot.size(), m_window->size() * m_window->devicePixelRatio());
    QCOMPARE(m_window->size(), QSize(1024, 768));
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/Application.png")));
}

void TestApplication::splash_closesOnSignal()
{
    // The splash form is loaded on its own, not through the main window, and closes only when
    // m_helper emits sgnDoCloseSplash.
    QVERIFY(load(QStringLiteral("qrc:/content/forms/FmSplash.qml")));
    QCOMPARE(m_window->size(), QSize(715, 286));
    const QImage shot = grabShown(m_window);
    QCOMPARE(shot.size(), QSize(715, 286) * m_window->devicePixelRatio());
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/FmSplash.png")));
    emit m_helper->sgnDoCloseSplash();
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestApplication::errorForm_showsServerTextAsPlainText_data()
{
    // Rows with a text expect it shown unchanged, markup included; the row with an empty text
    // expects the form's own two-line message instead.
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("server text with markup") << "Ошибка логина к серверу:\n<img src=x><b>denied</b>"
                                             << "Ошибка логина к серверу:\n<img src=x><b>denied</b>";
    const QString folderImport
        = QStringLiteral("Идёт импорт товаров из папки AutoImportGoods: сохранено 1250 из 3000.\n"
                         "Импорт из файла можно выполнить после его завершения.");
    QTest::newRow("the goods file waits for the import folder") << folderImport << folderImport;
    QTest::newRow("empty text gives the default")
        << ""
        << "Внутренняя ошибка или ошибка связи с сервером.\nНеобходим перезапуск приложения.";
}

void TestApplication::errorForm_showsServerTextAsPlainText()
{
    QFETCH(QString, errorText);
    QFETCH(QString, shown);
    m_errorText = errorText;
    QVERIFY(load(QStringLiteral("qrc:/content/forms/FmError.qml")));
    QCOMPARE(m_window->size(), QSize(800, 300));
    QCOMPARE(m_window->title(), QStringLiteral("Ошибка"));
    QQuickItem *text = item(QStringLiteral("txtError"));
    QCOMPARE(text->property("text").toString(), shown);
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    const QImage shot = grabShown(m_window);
    QCOMPARE(shot.size(), QSize(800, 300) * m_window->devicePixelRatio());
    // Only rows with a text save a screenshot, named after the data tag with spaces turned into
    // hyphens, e.g. FmError-server-text-with-markup.png.
    if (!errorText.isEmpty())
        QVERIFY(shot.save(screenshotDir()
            + QStringLiteral("/FmError-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
    // OK closes the form's window, which QTRY waits for.
    QMetaObject::invokeMethod(item(QStringLiteral("btnOk")), "clicked");
    QTRY_VERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
