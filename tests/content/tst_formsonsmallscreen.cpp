// Every edit form, the program's dialogs and the document view on a 1024x768 screen, the main window's own
// size, at each font size from the 9-point default the layouts were drawn for to 16 points, the largest
// offered: each field, box, button and text lies inside its window, or in a view that scrolls to it with
// its bar in sight, and no control is drawn over another. (The login form, a fixed size within the
// screen, has its own test at large fonts.)
#include "ScreenModelsTestBase.h"

#include "OffscreenScreen.h"

#include "LayoutChecks.h"
#include "WindowFit.h"

#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/** An edit form as the program opens it: its screen, the kind of warehouse document, its line form. */
struct FormOpening
{
    const char *screen;
    const char *docType;
    bool line;
};

const FormOpening kEditForms[] = {
    {"Goods", nullptr, false},
    {"SalesGroup", nullptr, false},
    {"PredChecks", nullptr, false},
    {"Discount", nullptr, false},
    {"Contractors", nullptr, false},
    {"Users", nullptr, false},
    {"RsStorages", nullptr, false},
    {"CashServers", nullptr, false},
    {"Prices", nullptr, false},
    {"WhDocuments", "Income", true},
    {"WhDocuments", "Posting", true},
    {"WhDocuments", "Move", true},
    {"WhDocuments", "Writeoff", true},
    {"WhDocuments", "Setprice", true},
};

/** The program's dialogs on their own, each with a text as long as the program gives it. */
struct Dialog
{
    const char *file;
    QVariantMap properties;
};

QList<Dialog> dialogs()
{
    const QString longText = QStringLiteral(
        "Не удалось сохранить документ: сервер ответил, что товар с таким штрихкодом уже есть в справочнике, "
        "и предложил выбрать другой штрихкод или изменить существующий товар.");
    return {
        {"FmCalendar", {}},
        {"FmCalendarDT", {}},
        {"FmError", {{"text", longText}}},
        {"FmInfo", {{"text", longText}}},
        {"FmMessageBoxYN", {{"text", longText}}},
        {"FmQuery", {{"text", QStringLiteral("Введите адрес нового сервера")}}},
        {"FmSettings", {}},
    };
}

QString shotName(float fontSize, const QString &what)
{
    return screenshotDir() + QStringLiteral("/small%1-%2.png").arg(int(fontSize)).arg(QString(what).replace(' ', '-'));
}

} // namespace

class TestFormsOnSmallScreen : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editForms_wholeOrScrolling_data();
    void editForms_wholeOrScrolling();
    void dialogs_wholeOrScrolling_data();
    void dialogs_wholeOrScrolling();
    void documentView_scrollsToTheRightEdge_data();
    void documentView_scrollsToTheRightEdge();
    void goodsForm_tabBringsEachControlIntoSight();

private:
    static void addFontSizes();
    /** Why the window does not read whole; empty when it does. Leaves its picture as what. */
    QStringList windowProblems(QQuickWindow *window, const QString &what);
};

void TestFormsOnSmallScreen::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
}

void TestFormsOnSmallScreen::init()
{
    initScreens();
}

void TestFormsOnSmallScreen::cleanup()
{
    cleanupScreens();
}

void TestFormsOnSmallScreen::addFontSizes()
{
    QTest::addColumn<float>("fontSize");
    for (int size = 9; size <= 16; ++size)
        QTest::addRow("at %d points", size) << float(size);
}

QStringList TestFormsOnSmallScreen::windowProblems(QQuickWindow *window, const QString &what)
{
    if (!QTest::qWaitForWindowExposed(window, TestWaits::limitMs()))
        return {QStringLiteral("%1: not shown").arg(what)};
    // As the program's watcher does with every window it shows: frame and all onto its screen.
    WindowFit::fitNow(window);
    QStringList problems;
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(window->frameGeometry()))
        problems << QStringLiteral("%1: %2x%3 at %4,%5 past the screen")
                        .arg(what)
                        .arg(window->width())
                        .arg(window->height())
                        .arg(window->x())
                        .arg(window->y());
    for (const QString &problem :
        LayoutChecks::outOfReach(window->contentItem()) + LayoutChecks::overlapping(window->contentItem()))
        problems << QStringLiteral("%1: %2").arg(what, problem);
    const float fontSize = m_helper->baseSize;
    if (!grabShown(window).save(shotName(fontSize, what)))
        problems << QStringLiteral("%1: no picture").arg(what);
    // A form whose rows scroll, scrolled to their end as well.
    QQuickItem *rows = findItemInTree(window->contentItem(), QStringLiteral("flickFields"));
    if (rows && rows->property("contentHeight").toReal() > rows->property("height").toReal()) {
        rows->setProperty("contentY", rows->property("contentHeight").toReal() - rows->property("height").toReal());
        problems << LayoutChecks::overlapping(window->contentItem());
        if (!grabShown(window).save(shotName(fontSize, what + QStringLiteral(" end"))))
            problems << QStringLiteral("%1: no picture").arg(what);
        rows->setProperty("contentY", 0);
    }
    return problems;
}

void TestFormsOnSmallScreen::editForms_wholeOrScrolling_data()
{
    addFontSizes();
}

// Each edit form as the program opens it for a new record, and the line form of each kind of warehouse
// document.
void TestFormsOnSmallScreen::editForms_wholeOrScrolling()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    QStringList problems;
    for (const FormOpening &opening : kEditForms) {
        const QString screen = QString::fromLatin1(opening.screen);
        QObject *page = openScreen(screen);
        QVERIFY2(page, opening.screen);
        QTRY_VERIFY(page->property("modelReady").toBool());
        if (!opening.docType)
            QMetaObject::invokeMethod(page, "newDocument");
        else
            QMetaObject::invokeMethod(
                page, "createDocument", Q_ARG(QVariant, QString::fromLatin1(opening.docType)), Q_ARG(QVariant, {}));
        QQuickWindow *form = editForm(page);
        QVERIFY2(form, opening.screen);
        const QString what
            = opening.docType ? QStringLiteral("%1 %2").arg(screen, QLatin1String(opening.docType)) : screen;
        problems << windowProblems(form, what);
        if (opening.line) {
            QMetaObject::invokeMethod(form, "openLine", Q_ARG(QVariant, true));
            auto *line = qobject_cast<QQuickWindow *>(findByName(form, QStringLiteral("fmLine")));
            QVERIFY(line);
            problems << windowProblems(line, what + QStringLiteral(" line"));
            line->close();
        }
        form->close();
        QTRY_VERIFY(!form->isVisible());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestFormsOnSmallScreen::dialogs_wholeOrScrolling_data()
{
    addFontSizes();
}

void TestFormsOnSmallScreen::dialogs_wholeOrScrolling()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    QVERIFY(load());
    QStringList problems;
    for (const Dialog &dialog : dialogs()) {
        const QString file = QString::fromLatin1(dialog.file);
        auto *window = qobject_cast<QQuickWindow *>(
            create(QUrl(QStringLiteral("qrc:/content/forms/%1.qml").arg(file)), dialog.properties));
        QVERIFY2(window, qPrintable(file));
        window->setTransientParent(m_window);
        window->show();
        problems << windowProblems(window, file);
        window->close();
    }
    // The popups of the main window.
    QMetaObject::invokeMethod(mainWindow(), "showAbout");
    QObject *about = nullptr;
    QTRY_VERIFY((about = mainWindow()->findChild<QObject *>(QStringLiteral("fmAbout"))));
    QTRY_VERIFY(about->property("opened").toBool());
    problems << windowProblems(m_window, QStringLiteral("about"));
    QMetaObject::invokeMethod(about, "close");
    QTRY_VERIFY(!about->property("visible").toBool());
    QMetaObject::invokeMethod(mainWindow(), "showSettingsMenu");
    QObject *menu = find(QStringLiteral("menuSettings"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    problems << windowProblems(m_window, QStringLiteral("settings menu"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestFormsOnSmallScreen::documentView_scrollsToTheRightEdge_data()
{
    addFontSizes();
}

// A cash document wider than its view: the view scrolls to its right edge, with the bar in sight.
void TestFormsOnSmallScreen::documentView_scrollsToTheRightEdge()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    QQuickWindow *view = nullptr;
    openFirstCashDocument(view);
    QVERIFY(view);
    QStringList problems = windowProblems(view, QStringLiteral("document view"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));

    auto *text = qobject_cast<QQuickItem *>(findByName(view, QStringLiteral("txtContent")));
    auto *flick = qobject_cast<QQuickItem *>(findByName(view, QStringLiteral("flickContent")));
    QVERIFY(text && flick);
    const qreal textWidth = text->property("contentWidth").toReal() + text->property("leftPadding").toReal()
        + text->property("rightPadding").toReal();
    QVERIFY2(flick->property("contentWidth").toReal() >= textWidth - 1,
        qPrintable(QStringLiteral("%1 of %2").arg(flick->property("contentWidth").toReal()).arg(textWidth)));
    if (textWidth > flick->width() + 1)
        QVERIFY2(LayoutChecks::hasBarInSight(flick, Qt::Horizontal), "the document is wider than its view");
    // Scrolled to its right edge.
    flick->setProperty("contentX", std::max(0.0, flick->property("contentWidth").toReal() - flick->width()));
    QVERIFY(grabShown(view).save(shotName(fontSize, QStringLiteral("document view right"))));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// At 16 points the goods form's rows scroll: Tab takes the operator through every field, box and button,
// each scrolled into sight as it takes the keyboard, and back to the first field.
void TestFormsOnSmallScreen::goodsForm_tabBringsEachControlIntoSight()
{
    const SizeHintsNoticeFilter sizeHints;
    m_helper->baseSize = 16.0f;
    QObject *page = openScreen(QStringLiteral("Goods"));
    QVERIFY(page);
    QTRY_VERIFY(page->property("modelReady").toBool());
    QMetaObject::invokeMethod(page, "newDocument");
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    QQuickItem *rows = findItemInTree(form->contentItem(), QStringLiteral("flickFields"));
    QVERIFY(rows);
    QVERIFY2(rows->property("contentHeight").toReal() > rows->height(), "the rows fit: nothing to scroll");
    QQuickItem *first = form->activeFocusItem();
    QVERIFY(first);
    QStringList visited;
    for (int press = 0; press < 60; ++press) {
        QTest::keyClick(form, Qt::Key_Tab);
        QQuickItem *focused = form->activeFocusItem();
        QVERIFY(focused);
        if (focused == first)
            break;
        visited << focused->objectName();
        if (!rows->isAncestorOf(focused))
            continue;
        // Wholly in sight, give or take the view's own rounding.
        const QRectF place = LayoutChecks::sceneRect(focused);
        QVERIFY2(LayoutChecks::within(place, LayoutChecks::sceneRect(rows)),
            qPrintable(QStringLiteral("%1 at %2 out of %3")
                           .arg(LayoutChecks::nameOf(focused), LayoutChecks::placeText(place),
                               LayoutChecks::placeText(LayoutChecks::sceneRect(rows)))));
        if (focused->objectName() == QLatin1String("edtMemoField")
            || focused->objectName() == QLatin1String("btnResetPrice"))
            QVERIFY(
                grabShown(form).save(shotName(16.0f, QStringLiteral("Goods tab to %1").arg(focused->objectName()))));
    }
    QCOMPARE(form->activeFocusItem(), first);
    for (const char *name : {"edtMemoField", "chkWeighed", "chkMark2", "btnAddPrice", "btnResetPrice", "btnCancel"})
        QVERIFY2(visited.contains(QLatin1String(name)), qPrintable(visited.join(' ')));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

int main(int argc, char *argv[])
{
    // The main window's own size.
    QTemporaryDir dir;
    if (!useOffscreenScreen(dir, "small", 1024, 768))
        return 2;
    // The program's style.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication application(argc, argv);
    TestFormsOnSmallScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formsonsmallscreen.moc"
