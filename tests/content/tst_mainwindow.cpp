// The main window with the program's own screens in place, but without their models.
#include "ShellTestBase.h"

#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

// Tests the main window's navigation: function keys, toolbar buttons, menus and the screen stack,
// run on the screens without their models; the admin and retail flags on m_core are set before
// each load() so that the load sees them.
class TestMainWindow : public ShellTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttons_enabledOnlyForBuiltScreens();
    void stack_reopeningAScreenReturnsToIt();
    void menuGoods_opensGoodsAndFindsTheBarcode();
    void keys_screensNotOfferedStayClosed_data();
    void keys_screensNotOfferedStayClosed();
    void reportsMenu_opensReportWithTheMainWindow_data();
    void reportsMenu_opensReportWithTheMainWindow();
    void settingsMenu_opensScreensAndFirmSettings_data();
    void settingsMenu_opensScreensAndFirmSettings();
    void screensMissing_disableTheirButtonsAndEntries_data();
    void screensMissing_disableTheirButtonsAndEntries();
    void tooltips_goWithTheirPage();
    void about_opensByItsKeyAsByItsButton();

private:
    // The stack is looked up by name on every call rather than kept, so it always belongs to the
    // window the current test loaded.
    QObject *stack() const { return find(QStringLiteral("stack")); }
    QString topScreen() const;
    int depth() const { return stack()->property("depth").toInt(); }
    void choose(const QString &menuName, int index);
};

void TestMainWindow::initTestCase()
{
    prepareFormTests();
}

// QtTest runs init before every test function and every data row, so each one starts from a fresh
// shell, and cleanup tears it down after it.
void TestMainWindow::init()
{
    initShell();
}

void TestMainWindow::cleanup()
{
    cleanupShell();
}

// An empty string means nothing is open; the data rows use "" for exactly that case.
QString TestMainWindow::topScreen() const
{
    auto *top = qvariant_cast<QQuickItem *>(stack()->property("currentItem"));
    return top ? top->objectName() : QString();
}

// The caller must already have pressed the menu's key. Opening is waited for because it may not be
// immediate; the index is set before choose is invoked, and the wait for the menu to hide keeps
// the next step from running while it is still closing.
void TestMainWindow::choose(const QString &menuName, int index)
{
    QObject *menu = find(menuName);
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("visible").toBool());
    menu->setProperty("currentIndex", index);
    QMetaObject::invokeMethod(menu, "choose");
    QTRY_VERIFY(!menu->property("visible").toBool());
}

void TestMainWindow::buttons_enabledOnlyForBuiltScreens()
{
    m_core->admin = true;
    m_core->retail = true;
    QVERIFY(load());
    // With both flags set, every one of these buttons has its screen, so each must be enabled.
    for (const char *built : {"btnCashDocuments", "btnGoods", "btnSalesGroup", "btnDiscount", "btnContractors",
             "btnWhDocuments", "btnSettings", "btnReports"})
        QVERIFY2(item(QLatin1String(built))->isEnabled(), built);
    // value(0) rather than at(0), so the failure message can still be built when the list is
    // empty.
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestMainWindow::stack_reopeningAScreenReturnsToIt()
{
    QVERIFY(load());
    // F1, F3 and F2 push three screens in that order, leaving the goods screen on top.
    press(Qt::Key_F1);
    press(Qt::Key_F3);
    press(Qt::Key_F2);
    QCOMPARE(depth(), 3);
    QCOMPARE(topScreen(), QStringLiteral("scrGoods"));
    // A QPointer goes null if the item is destroyed, so the check below also proves the goods
    // screen outlived being popped.
    QPointer<QQuickItem> goods = qvariant_cast<QQuickItem *>(stack()->property("currentItem"));

    // Back to the screen already on the stack: the ones above it go, but are kept for later.
    press(Qt::Key_F3);
    QCOMPARE(depth(), 2);
    QCOMPARE(topScreen(), QStringLiteral("scrSalesGroup"));
    QVERIFY(item(QStringLiteral("scrSalesGroup"))->hasActiveFocus());
    // QTRY waits, because the popped screen only hides once its transition has run.
    QTRY_VERIFY(goods && !goods->isVisible());
    QCOMPARE(m_window->title(), QStringLiteral("Vorel Retail"));

    // The toolbar button does what the key does, with the same instance of the screen.
    QMetaObject::invokeMethod(find(QStringLiteral("btnGoods")), "clicked");
    QCOMPARE(depth(), 3);
    // Pointer identity: the same object comes back, not a new instance.
    QCOMPARE(qvariant_cast<QQuickItem *>(stack()->property("currentItem")), goods.data());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestMainWindow::menuGoods_opensGoodsAndFindsTheBarcode()
{
    QVERIFY(load());
    // F1 first, so the goods screen opens above another screen rather than on an empty stack.
    press(Qt::Key_F1);
    QMetaObject::invokeMethod(mainWindow(), "menuGoods", Q_ARG(QVariant, QStringLiteral("4600000000012")));
    QCOMPARE(topScreen(), QStringLiteral("scrGoods"));
    QObject *goods = find(QStringLiteral("scrGoods"));
    QCOMPARE(goods->property("prpSearchText").toString(), QStringLiteral("4600000000012"));

    // F2 opens the goods without a new search.
    press(Qt::Key_F1);
    // The search text is cleared by hand, so an empty value after F2 shows that F2 did not apply a
    // search of its own.
    goods->setProperty("prpSearchText", QString());
    press(Qt::Key_F2);
    QCOMPARE(topScreen(), QStringLiteral("scrGoods"));
    QCOMPARE(goods->property("prpSearchText").toString(), QString());
}

void TestMainWindow::keys_screensNotOfferedStayClosed_data()
{
    QTest::addColumn<bool>("retail");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opened");
    QTest::newRow("F4 on a cash server") << false << int(Qt::Key_F4) << "scrPredChecks";
    QTest::newRow("F4 on a retail server") << true << int(Qt::Key_F4) << "";
    QTest::newRow("F6 on a retail server") << true << int(Qt::Key_F6) << "scrContractors";
    QTest::newRow("F6 on a cash server") << false << int(Qt::Key_F6) << "";
}

void TestMainWindow::keys_screensNotOfferedStayClosed()
{
    QFETCH(bool, retail);
    QFETCH(int, key);
    QFETCH(QString, opened);
    m_core->retail = retail;
    QVERIFY(load());
    press(key);
    QCOMPARE(topScreen(), opened);
    QCOMPARE(depth(), opened.isEmpty() ? 0 : 1);
}

void TestMainWindow::reportsMenu_opensReportWithTheMainWindow_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("opened");
    QTest::newRow("sales") << 0 << "scrReportSales";
    QTest::newRow("goods rests") << 1 << "scrReportRestGoods";
    QTest::newRow("goods movement") << 2 << "scrReportMovementGoods";
    QTest::newRow("gross income") << 3 << "scrReportGrossIncome";
    QTest::newRow("income prices") << 4 << "scrReportIncomePrices";
}

void TestMainWindow::reportsMenu_opensReportWithTheMainWindow()
{
    QFETCH(int, entry);
    QFETCH(QString, opened);
    m_core->retail = true;
    QVERIFY(load());
    // Before any key is pressed, the report page can already be found by name and points back to
    // the main window, so the pages exist before they are shown.
    QCOMPARE(find(opened)->property("mainWindow").value<QObject *>(), mainWindow());

    press(Qt::Key_F12);
    choose(QStringLiteral("menuReports"), entry);
    QCOMPARE(topScreen(), opened);
    QCOMPARE(depth(), 1);
    // Without its model the page shows an empty table and is not ready to run.
    QVERIFY(!find(opened)->property("modelReady").toBool());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestMainWindow::settingsMenu_opensScreensAndFirmSettings_data()
{
    QTest::addColumn<bool>("retail");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("firmSettings");
    QTest::newRow("users on a cash server") << false << 0 << "scrUsers" << false;
    QTest::newRow("users on a retail server") << true << 0 << "scrUsers" << false;
    QTest::newRow("cash servers") << true << 2 << "scrCashServers" << false;
    QTest::newRow("firm settings") << true << 4 << "" << true;
}

void TestMainWindow::settingsMenu_opensScreensAndFirmSettings()
{
    QFETCH(bool, retail);
    QFETCH(int, entry);
    QFETCH(QString, opened);
    QFETCH(bool, firmSettings);
    m_core->admin = true;
    m_core->retail = retail;
    QVERIFY(load());
    press(Qt::Key_F11);
    choose(QStringLiteral("menuSettings"), entry);
    QCOMPARE(topScreen(), opened);
    // fmSettings is a separate window, not a stack item, so it is cast to QQuickWindow.
    auto *settings = qobject_cast<QQuickWindow *>(find(QStringLiteral("fmSettings")));
    QVERIFY(settings);
    QCOMPARE(settings->isVisible(), firmSettings);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestMainWindow::screensMissing_disableTheirButtonsAndEntries_data()
{
    QTest::addColumn<bool>("retail");
    // The names are keys of the main window's prpScreenItems. Buttons are named by prefixing "btn"
    // to them.
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("goods screen missing") << true << QStringList {"Goods"};
    QTest::newRow("one report missing") << true << QStringList {"ReportRestGoods"};
    QTest::newRow("every report missing") << true
                                          << QStringList {"ReportSales", "ReportRestGoods", "ReportMovementGoods",
                                                 "ReportGrossIncome", "ReportIncomePrices"};
    QTest::newRow("settings screens missing on a retail server")
        << true << QStringList {"Users", "RsStorages", "CashServers", "Prices"};
    QTest::newRow("users screen missing on a cash server") << false << QStringList {"Users", "PredChecks"};
}

// The program's screens are all there, so a program without some of them is made by dropping them
// from the main window's screens once it has loaded them.
void TestMainWindow::screensMissing_disableTheirButtonsAndEntries()
{
    QFETCH(bool, retail);
    QFETCH(QStringList, missing);
    m_core->admin = true;
    m_core->retail = retail;
    QVERIFY(load());
    // The function copies every prpScreenItems entry whose key is not in missing into a new
    // object, then assigns the whole object back, so the property itself is replaced.
    QJSValue drop = m_engine->evaluate(
        QStringLiteral("(function (win, missing) { var kept = {}; for (var key in win.prpScreenItems) {"
                       " if (missing.indexOf(key) < 0) kept[key] = win.prpScreenItems[key] }"
                       " win.prpScreenItems = kept })"));
    QVERIFY(drop.isCallable());
    // toScriptValue turns the QStringList into a script array, so indexOf works inside the
    // function. isError catches an exception thrown by the script.
    const QJSValue dropped = drop.call({m_engine->newQObject(mainWindow()), m_engine->toScriptValue(missing)});
    QVERIFY2(!dropped.isError(), qPrintable(dropped.toString()));

    const QStringList reports {
        "ReportSales", "ReportRestGoods", "ReportMovementGoods", "ReportGrossIncome", "ReportIncomePrices"};
    const QStringList settingsScreens {"Users", "RsStorages", "CashServers", "Prices"};
    for (const QString &screen :
        QStringList {"CashDocuments", "Goods", "SalesGroup", "PredChecks", "Discount", "Contractors", "WhDocuments"}) {
        QQuickItem *button = item(QStringLiteral("btn") + screen);
        QVERIFY2(button, qPrintable(screen));
        QCOMPARE(button->isEnabled(), !missing.contains(screen));
    }
    bool anyReport = false;
    // The reports button stays enabled while any report is left. The "every report missing" row is
    // the only one that makes anyReport false.
    for (const QString &report : reports)
        anyReport = anyReport || !missing.contains(report);
    QCOMPARE(item(QStringLiteral("btnReports"))->isEnabled(), anyReport);
    // On a retail server the firm settings are always there; on a cash server the users are all.
    QCOMPARE(item(QStringLiteral("btnSettings"))->isEnabled(), retail || !missing.contains(QStringLiteral("Users")));
    QVERIFY(item(QStringLiteral("btnAbout"))->isEnabled());

    // A disabled button does nothing when clicked, and neither does its key.
    if (missing.contains(QStringLiteral("Goods"))) {
        QQuickItem *goods = item(QStringLiteral("btnGoods"));
        // The click lands 10 pixels into the button, mapped to window coordinates. Depth 0 after
        // the click and F2 shows neither opened the screen.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, goods->mapToScene(QPointF(10, 10)).toPoint());
        press(Qt::Key_F2);
        QCOMPARE(depth(), 0);
    }

    // The menus show the entries of missing screens greyed, and picking one changes nothing.
    QObject *reportsMenu = find(QStringLiteral("menuReports"));
    // The reports menu is checked only on a retail server.
    if (retail) {
        press(Qt::Key_F12);
        if (!anyReport) {
            // A fixed wait, since QTRY cannot wait for something not to happen. The menu must
            // still be hidden after it.
            QTest::qWait(50);
            QVERIFY(!reportsMenu->property("visible").toBool());
        } else {
            QTRY_VERIFY(reportsMenu->property("visible").toBool());
            for (int i = 0; i < reports.size(); ++i) {
                // The rows listRow0 to listRow4 follow the order of the reports list.
                QQuickItem *entry = findItemInTree(
                    reportsMenu->property("listView").value<QQuickItem *>(), QStringLiteral("listRow%1").arg(i));
                QVERIFY2(entry, qPrintable(reports.at(i)));
                QCOMPARE(entry->isEnabled(), !missing.contains(reports.at(i)));
            }
            // This is the index of the first missing name among the reports, or -1 when that name
            // is not a report. In the "one report missing" row, ReportRestGoods gives 1, and
            // choosing that greyed row must push nothing. In rows like "goods screen missing" it
            // gives -1, and the menu is just closed.
            const int greyed = int(reports.indexOf(missing.value(0)));
            if (greyed >= 0) {
                QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/menuReports-greyed.png")));
                reportsMenu->setProperty("currentIndex", greyed);
                QMetaObject::invokeMethod(reportsMenu, "choose");
                QCOMPARE(depth(), 0);
            } else {
                QMetaObject::invokeMethod(reportsMenu, "close");
            }
            QTRY_VERIFY(!reportsMenu->property("visible").toBool());
        }
    }
    QObject *settingsMenu = find(QStringLiteral("menuSettings"));
    press(Qt::Key_F11);
    // On a cash server, settings holds only the users screen, so without it F11 opens no menu.
    if (!retail && missing.contains(QStringLiteral("Users"))) {
        QTest::qWait(50);
        QVERIFY(!settingsMenu->property("visible").toBool());
    } else {
        QTRY_VERIFY(settingsMenu->property("visible").toBool());
        // A retail server lists the four settings screens and then firm settings; a cash server
        // lists only the users entry.
        const int entries = retail ? 5 : 1;
        for (int i = 0; i < entries; ++i) {
            QQuickItem *entry = findItemInTree(
                settingsMenu->property("listView").value<QQuickItem *>(), QStringLiteral("listRow%1").arg(i));
            QVERIFY(entry);
            const bool firmSettings = i == 4;
            // The || stops at(4) from being evaluated, since settingsScreens has four entries.
            // Firm settings at row 4 is always enabled.
            QCOMPARE(entry->isEnabled(), firmSettings || !missing.contains(settingsScreens.at(i)));
        }
        settingsMenu->setProperty("currentIndex", 0);
        QMetaObject::invokeMethod(settingsMenu, "choose");
        // Choosing row 0 pushes the users screen only when it is kept.
        QCOMPARE(depth(), missing.contains(QStringLiteral("Users")) ? 0 : 1);
    }
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// Every window is reachable by keys: "О программе" has its function key, shown on its button as the others are.
void TestMainWindow::about_opensByItsKeyAsByItsButton()
{
    QVERIFY(load());
    // The button shows the same key that opens the window.
    QCOMPARE(item(QStringLiteral("btnAbout"))->property("hintkey").toString(), QStringLiteral("F8"));
    press(Qt::Key_F8);
    QObject *about = nullptr;
    // The double parentheses let the assignment stand as the condition. QTRY retries until the
    // window can be found, in case it is created only when opened.
    QTRY_VERIFY((about = find(QStringLiteral("fmAbout"))));
    QTRY_VERIFY(about->property("opened").toBool());
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/about_by_key.png")));
    // Escape closes it, and the keys work in the main window again.
    press(Qt::Key_Escape);
    QTRY_VERIFY(!about->property("visible").toBool());
    // F1 opening the cash documents screen shows the window's keys work again after the dialog
    // closed.
    press(Qt::Key_F1);
    QTRY_COMPARE(topScreen(), QStringLiteral("scrCashDocuments"));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestMainWindow::tooltips_goWithTheirPage()
{
    m_core->admin = true;
    m_core->retail = true;
    QVERIFY(load());
    // The window is made active first, so pointer and key events reach it.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window, TestWaits::limitMs()));
    press(Qt::Key_F12);
    choose(QStringLiteral("menuReports"), 0);
    // Waiting until the stack is not busy lets the push transition finish before the button's
    // position is read.
    QTRY_VERIFY(!stack()->property("busy").toBool());
    QQuickItem *report = item(QStringLiteral("scrReportSales"));
    QVERIFY(report);
    // "Обновить" pressed, and the pointer left resting on it.
    QQuickItem *refresh = findItemInTree(report, QStringLiteral("btnRefresh"));
    QVERIFY(refresh);
    // The pointer is moved to the middle of "Обновить", clicked there, and then left at that point
    // for the rest of the test.
    const QPoint pointer = refresh->mapToScene(QPointF(refresh->width() / 2, refresh->height() / 2)).toPoint();
    QTest::mouseMove(m_window, pointer);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, pointer);

    // The users page slides in under the pointer at rest: its "XLS" passes under it and goes on.
    press(Qt::Key_F11);
    choose(QStringLiteral("menuSettings"), 0);
    QCOMPARE(topScreen(), QStringLiteral("scrUsers"));
    QQuickItem *xls = findItemInTree(item(QStringLiteral("scrUsers")), QStringLiteral("btnXls"));
    QVERIFY(xls);
    QObject *tip = xls->findChild<QObject *>(QStringLiteral("hoverTip"));
    QVERIFY(tip);
    // Once the transition is over, the report is hidden and the pointer no longer lies inside the
    // XLS button, mapped into its own coordinates.
    QTRY_VERIFY(!stack()->property("busy").toBool());
    QVERIFY(!report->isVisible());
    QVERIFY(!xls->contains(xls->mapFromScene(pointer)));
    // Its tip is not asked for, nor shown: the button is not under the pointer.
    QTRY_VERIFY(!tip->property("prpWanted").toBool());
    QVERIFY(!tip->property("opened").toBool());
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/mainwindow_users_after_report.png")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
