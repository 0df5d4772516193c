// Every edit form at the largest font offered ("FontSize" 16) on a 1280x800 screen: each field, choice
// box and button lies inside its form, so that it can be seen and reached.
#include "ScreenModelsTestBase.h"

#include "OffscreenScreen.h"

#include "DataObject.h"
#include "LayoutChecks.h"
#include "WindowFit.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestFormsAtLargeFont : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void forms_everyControlInside_data();
    void forms_everyControlInside();
    void documentView_placeOfASmallerFontGrowsToTheFont();
    void calendars_buttonsUnderTheDays();
    void inputNotice_whole();
};

void TestFormsAtLargeFont::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestFormsAtLargeFont::init()
{
    initScreens();
    m_helper->baseSize = 16.0f;
}

void TestFormsAtLargeFont::cleanup()
{
    cleanupScreens();
}

void TestFormsAtLargeFont::forms_everyControlInside_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("docType");
    QTest::addColumn<bool>("line");

    for (const char *kind : {"Income", "Posting", "Move", "Writeoff", "Setprice"}) {
        QTest::addRow("warehouse document %s", kind) << "WhDocuments" << QString::fromLatin1(kind) << false;
        QTest::addRow("line of a warehouse document %s", kind) << "WhDocuments" << QString::fromLatin1(kind) << true;
    }
    for (const char *screen : {"Goods", "SalesGroup", "PredChecks", "Discount", "Contractors", "Users", "RsStorages",
             "CashServers", "Prices"})
        QTest::addRow("%s", screen) << QString::fromLatin1(screen) << QString() << false;
}

void TestFormsAtLargeFont::forms_everyControlInside()
{
    QFETCH(QString, screen);
    QFETCH(QString, docType);
    QFETCH(bool, line);
    QObject *page = openScreen(screen);
    QVERIFY(page);
    QTRY_VERIFY(page->property("modelReady").toBool());
    if (docType.isEmpty())
        QMetaObject::invokeMethod(page, "newDocument");
    else
        QMetaObject::invokeMethod(page, "createDocument", Q_ARG(QVariant, docType), Q_ARG(QVariant, QVariant()));
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    if (line) {
        QMetaObject::invokeMethod(form, "openLine", Q_ARG(QVariant, true));
        form = qobject_cast<QQuickWindow *>(findByName(form, QStringLiteral("fmLine")));
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    }
    const QRect screenPlace = form->screen()->availableGeometry();
    QVERIFY2(form->width() <= screenPlace.width() && form->height() <= screenPlace.height(),
        qPrintable(QStringLiteral("%1x%2").arg(form->width()).arg(form->height())));
    QQuickItem *root = form->contentItem();
    const QStringList problems = LayoutChecks::outOfReach(root) + LayoutChecks::overlapping(root)
        + LayoutChecks::textsUnderControls(root) + LayoutChecks::cutTexts(root);
    QVERIFY(grabShown(form).save(screenshotDir()
        + QStringLiteral("/form16-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The document view of the cash documents' journal, its place kept by a session at the 9-point default
// (800 by 600 over the main window): at 16 points it grows to what the font needs, within the screen,
// and the document's lines are whole.
void TestFormsAtLargeFont::documentView_placeOfASmallerFontGrowsToTheFont()
{
    {
        QSettings userStore;
        userStore.setValue(QStringLiteral("FmReport/stngs_x"), 240);
        userStore.setValue(QStringLiteral("FmReport/stngs_y"), 107);
        userStore.setValue(QStringLiteral("FmReport/stngs_w"), 800);
        userStore.setValue(QStringLiteral("FmReport/stngs_h"), 600);
        userStore.sync();
    }
    const SizeHintsNoticeFilter sizeHints;
    QQuickWindow *view = nullptr;
    openFirstCashDocument(view);
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view, TestWaits::limitMs()));
    // As the program's watcher does with every window it shows: frame and all onto its screen.
    WindowFit::fitNow(view);

    // Drawn 1422 by 1067 for 16 points, the view takes the whole screen, frame and all.
    QTRY_COMPARE(view->frameGeometry(), view->screen()->availableGeometry());
    // The document's text, with the margins around it, is no wider than its view: no line is cut at the
    // right edge.
    QObject *text = findByName(view, QStringLiteral("txtContent"));
    QObject *textView = findByName(view, QStringLiteral("flickContent"));
    QVERIFY(text && textView);
    const auto textWidth = [text] {
        return text->property("contentWidth").toReal() + text->property("leftPadding").toReal()
            + text->property("rightPadding").toReal();
    };
    QTRY_VERIFY2(textWidth() <= textView->property("width").toReal(),
        qPrintable(QStringLiteral("%1 in %2").arg(textWidth()).arg(textView->property("width").toReal())));
    QVERIFY(grabShown(view).save(screenshotDir() + QStringLiteral("/documentView16-after-9.png")));
    // The grown place is what the next view opens at.
    const QRect shown = view->geometry();
    view->close();
    QSettings userStore;
    QCOMPARE(userStore.value(QStringLiteral("FmReport/stngs_w")).toInt(), shown.width());
    QCOMPARE(userStore.value(QStringLiteral("FmReport/stngs_h")).toInt(), shown.height());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// The calendars' buttons lie clear of the days and of the link to today.
void TestFormsAtLargeFont::calendars_buttonsUnderTheDays()
{
    const SizeHintsNoticeFilter sizeHints;
    QVERIFY(load());
    for (const char *file : {"FmCalendar", "FmCalendarDT"}) {
        auto *window = qobject_cast<QQuickWindow *>(
            create(QUrl(QStringLiteral("qrc:/content/forms/%1.qml").arg(QLatin1String(file)))));
        QVERIFY2(window, file);
        window->setTransientParent(m_window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, TestWaits::limitMs()));
        WindowFit::fitNow(window);
        QQuickItem *root = window->contentItem();
        const QStringList problems = LayoutChecks::overlapping(root) + LayoutChecks::textsUnderControls(root);
        QVERIFY(grabShown(window).save(screenshotDir() + QStringLiteral("/form16-%1.png").arg(QLatin1String(file))));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        window->close();
    }
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// The notice of keys that went nowhere reads whole beside nothing else, at the foot of the main window while another
// window has the keyboard.
void TestFormsAtLargeFont::inputNotice_whole()
{
    QVERIFY(load());
    QWindow other;
    other.resize(100, 50);
    other.show();
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QObject *bar = find(QStringLiteral("statusBar"));
    QVERIFY(bar);
    QMetaObject::invokeMethod(bar, "fill");
    m_helper->setProperty("inputNotice", QStringLiteral("Нажатия клавиш не выполнены: 12 (сменилось окно)"));
    auto *notice = item(QStringLiteral("txtInputNotice"));
    QVERIFY(notice && notice->isVisible());
    const QStringList problems = LayoutChecks::cutTexts(qobject_cast<QQuickItem *>(bar));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/mainWindow16-input-notice.png")));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    // In place of the user and the server while it is shown.
    QVERIFY(!item(QStringLiteral("txtServerName"))->isVisible());
}

int main(int argc, char *argv[])
{
    // A laptop's screen.
    QTemporaryDir dir;
    if (!useOffscreenScreen(dir, "laptop", 1280, 800))
        return 2;
    QGuiApplication application(argc, argv);
    TestFormsAtLargeFont test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formsatlargefont.moc"
