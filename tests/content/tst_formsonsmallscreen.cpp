// Every edit form, the program's dialogs and the document view on a 1024x768 screen, the main window's own
// size, at each font size from the 9-point default the layouts were drawn for to 16 points, the largest
// offered: each field, box, button and text lies inside its window, or in a view that scrolls to it with
// its bar in sight, and no control is drawn over another. (The login form, a fixed size within the
// screen, has its own test at large fonts.)
#include "ScreenModelsTestBase.h"

#include "OffscreenScreen.h"

#include "LayoutChecks.h"
#include "ModelCheckLines.h"
#include "ModelWhDocuments.h"
#include "WhDocument.h"
#include "WindowFit.h"

#include <QPointer>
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

/** The text item under root (itself included) that shows text. */
QQuickItem *textShowing(QQuickItem *root, const QString &text)
{
    if (LayoutChecks::isText(root) && root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = textShowing(child, text))
            return found;
    }
    return nullptr;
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
    void documentView_keysScrollIt_data();
    void documentView_keysScrollIt();
    void goodsForm_tabBringsEachControlIntoSight();
    void predCheckForm_tabReachesTemplate();
    void inputNotice_wholeAtEveryFontSize_data();
    void inputNotice_wholeAtEveryFontSize();
    void whDocumentLines_everyColumnInSight_data();
    void whDocumentLines_everyColumnInSight();
    void errorForm_longTextScrollsBetweenTitleAndButton_data();
    void errorForm_longTextScrollsBetweenTitleAndButton();
    void inputNotice_toldInTheFormThatHasTheKeyboard_data();
    void inputNotice_toldInTheFormThatHasTheKeyboard();
    void inputNotice_toldAtTheTopOfTheMainWindowWithTheKeyboard_data();
    void inputNotice_toldAtTheTopOfTheMainWindowWithTheKeyboard();
    void encodingChoice_everyLineInDoubtReachedByKeys_data();
    void encodingChoice_everyLineInDoubtReachedByKeys();
    void infoForm_longTextScrollsAboveButton_data();
    void infoForm_longTextScrollsAboveButton();

private:
    static void addFontSizes();
    /** The object names of what takes the keyboard, Tab after Tab, until it comes back where it began. */
    static QStringList tabOrder(QQuickWindow *window);
    /** Why the window does not read whole; empty when it does. Leaves its picture as what. */
    QStringList windowProblems(QQuickWindow *window, const QString &what);
    /** A box (a form of that file) with a text longer than its room at the font size: the text scrolls in
     *  its room by the keys to its last line and back, the box staying open, its bar in sight, no letter of it
     *  drawn over the items named clearOf; a click on it closes the box. */
    void longTextScrollsInItsRoom(const QString &file, const QString &text, const QStringList &clearOf, float fontSize);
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

QStringList TestFormsOnSmallScreen::tabOrder(QQuickWindow *window)
{
    QStringList order;
    QQuickItem *first = window->activeFocusItem();
    for (int press = 0; first && press < 60; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || focused == first)
            break;
        order << LayoutChecks::nameOf(focused);
    }
    return order;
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
    QQuickItem *root = window->contentItem();
    for (const QString &problem : LayoutChecks::outOfReach(root) + LayoutChecks::overlapping(root)
            + LayoutChecks::textsUnderControls(root) + LayoutChecks::cutTexts(root))
        problems << QStringLiteral("%1: %2").arg(what, problem);
    const float fontSize = m_helper->baseSize;
    if (!grabShown(window).save(shotName(fontSize, what)))
        problems << QStringLiteral("%1: no picture").arg(what);
    // A form whose rows scroll, scrolled to their end as well. They scroll down only: a row wider than the
    // form would open with its labels or its buttons out of sight.
    QQuickItem *rows = findItemInTree(window->contentItem(), QStringLiteral("flickFields"));
    if (rows && rows->property("contentX").toReal() > 0)
        problems
            << QStringLiteral("%1: opens scrolled sideways by %2").arg(what).arg(rows->property("contentX").toReal());
    if (rows && rows->property("contentWidth").toReal() > rows->width() + 1)
        problems << QStringLiteral("%1: rows %2 wide in a view of %3")
                        .arg(what)
                        .arg(rows->property("contentWidth").toReal())
                        .arg(rows->width());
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

void TestFormsOnSmallScreen::documentView_keysScrollIt_data()
{
    addFontSizes();
}

// The document view takes the keyboard as it opens, and again from its buttons by Tab: the arrows, PageUp,
// PageDown, Home and End scroll a document larger than the view, each within its bounds.
void TestFormsOnSmallScreen::documentView_keysScrollIt()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    QQuickWindow *view = nullptr;
    openFirstCashDocument(view);
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view, TestWaits::limitMs()));
    auto *flick = qobject_cast<QQuickItem *>(findByName(view, QStringLiteral("flickContent")));
    auto *text = qobject_cast<QQuickItem *>(findByName(view, QStringLiteral("txtContent")));
    QVERIFY(flick && text);
    QTRY_VERIFY(text->hasActiveFocus());
    const auto x = [flick] { return flick->property("contentX").toReal(); };
    const auto y = [flick] { return flick->property("contentY").toReal(); };
    const qreal right = flick->property("contentWidth").toReal() - flick->width();
    const qreal bottom
        = flick->property("contentHeight").toReal() + flick->property("bottomMargin").toReal() - flick->height();
    // The largest fonts do not fit: the keys are what the operator has.
    if (fontSize >= 16)
        QVERIFY2(right > 1 && bottom > 1, qPrintable(QStringLiteral("%1 %2").arg(right).arg(bottom)));

    // Over there and back by Tab: the buttons, then the document again.
    QStringList order = tabOrder(view);
    QVERIFY2(order.contains(QLatin1String("btnPdf")) && order.contains(QLatin1String("btnPrint")),
        qPrintable(order.join(' ')));
    QVERIFY(text->hasActiveFocus());

    if (bottom > 1) {
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY2(y() > 0, "Down");
        const qreal line = y();
        QTest::keyClick(view, Qt::Key_PageDown);
        QVERIFY2(y() > line * 2 || qAbs(y() - bottom) < 1, qPrintable(QStringLiteral("PageDown to %1").arg(y())));
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(qRound(y()), qRound(bottom));
        QVERIFY(grabShown(view).save(shotName(fontSize, QStringLiteral("document view end"))));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(qRound(y()), qRound(bottom));
        QTest::keyClick(view, Qt::Key_PageUp);
        QVERIFY2(y() < bottom, "PageUp");
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(y(), 0.0);
    }
    if (right > 1) {
        QTest::keyClick(view, Qt::Key_Right);
        QVERIFY2(x() > 0, "Right");
        for (int press = 0; press < 200 && x() < right - 1; ++press)
            QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(qRound(x()), qRound(right));
        QVERIFY(grabShown(view).save(shotName(fontSize, QStringLiteral("document view right by keys"))));
        QTest::keyClick(view, Qt::Key_Left);
        QVERIFY2(x() < right, "Left");
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(x(), 0.0);
    }
    // Escape still closes it; a closed view drops itself, so it is watched through a guard.
    const QPointer<QQuickWindow> shown = view;
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!shown || !shown->isVisible());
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

// Tab takes the operator from the pre-check's code to its "Шаблонный" box and on.
void TestFormsOnSmallScreen::predCheckForm_tabReachesTemplate()
{
    const SizeHintsNoticeFilter sizeHints;
    m_helper->baseSize = 16.0f;
    QObject *page = openScreen(QStringLiteral("PredChecks"));
    QVERIFY(page);
    QTRY_VERIFY(page->property("modelReady").toBool());
    QMetaObject::invokeMethod(page, "newDocument");
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form, TestWaits::limitMs()));
    QTRY_VERIFY(form->activeFocusItem());
    QCOMPARE(form->activeFocusItem()->objectName(), QStringLiteral("edtBarcodeField"));
    const QStringList order = tabOrder(form);
    QVERIFY2(order.value(0) == QLatin1String("chkTemplate"), qPrintable(order.join(' ')));
    QVERIFY2(order.contains(QLatin1String("btnCancel")), qPrintable(order.join(' ')));
    // Space ticks it.
    QTest::keyClick(form, Qt::Key_Tab);
    QCOMPARE(form->activeFocusItem()->objectName(), QStringLiteral("chkTemplate"));
    QVERIFY(grabShown(form).save(shotName(16.0f, QStringLiteral("PredChecks tab to chkTemplate"))));
    QTest::keyClick(form, Qt::Key_Space);
    QVERIFY(findByName(form, QStringLiteral("chkTemplate"))->property("checked").toBool());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestFormsOnSmallScreen::inputNotice_wholeAtEveryFontSize_data()
{
    addFontSizes();
}

// The notice of keys that went nowhere, the operator's only sign of them, reads whole at the foot of the
// main window while another window has the keyboard, nothing else drawn over it.
void TestFormsOnSmallScreen::inputNotice_wholeAtEveryFontSize()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    m_core->userName = QStringLiteral("Администратор магазина");
    m_core->serverName = QStringLiteral("CS-локальный (основной сервер магазина)");
    QVERIFY(load());
    QWindow other;
    other.resize(100, 50);
    other.show();
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    auto *bar = qobject_cast<QQuickItem *>(find(QStringLiteral("statusBar")));
    QVERIFY(bar);
    QMetaObject::invokeMethod(bar, "fill");
    m_helper->setProperty("inputNotice", QStringLiteral("Нажатия клавиш не выполнены: 12 (сменилось окно)"));
    auto *notice = item(QStringLiteral("txtInputNotice"));
    QVERIFY(notice && notice->isVisible());
    QStringList problems = LayoutChecks::cutTexts(bar);
    const QString why = LayoutChecks::whyOutOfReach(notice);
    if (!why.isEmpty())
        problems << why;
    QList<QQuickItem *> controls;
    QList<QQuickItem *> texts;
    LayoutChecks::collect(bar, controls, texts);
    const QRectF place = LayoutChecks::letterRect(notice);
    for (const QQuickItem *other : qAsConst(texts)) {
        const QRectF common = place.intersected(LayoutChecks::letterRect(other));
        if (other != notice && common.width() > 1 && common.height() > 1)
            problems << QStringLiteral("%1 over the notice").arg(LayoutChecks::nameOf(other));
    }
    // The screens above it keep their room.
    auto *screens = item(QStringLiteral("mainWindow"));
    QVERIFY(screens);
    QVERIFY(LayoutChecks::sceneRect(screens).bottom() <= LayoutChecks::sceneRect(bar).top() + 1);
    QVERIFY(grabShown(m_window).save(shotName(fontSize, QStringLiteral("input notice"))));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    // Gone when it has been shown long enough: the user and the server again.
    m_helper->setProperty("inputNotice", QString());
    QVERIFY(!notice->isVisible());
    QVERIFY(item(QStringLiteral("txtServerName"))->isVisible());
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestFormsOnSmallScreen::whDocumentLines_everyColumnInSight_data()
{
    addFontSizes();
}

// An income document's lines as the operator checks them against the paper: every column's title and values
// read whole within the table's view as the form opens, with no sideways scrolling (the name takes what is
// left, wrapped).
void TestFormsOnSmallScreen::whDocumentLines_everyColumnInSight()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    QObject *page = openScreen(QStringLiteral("WhDocuments"));
    QVERIFY(page);
    QTRY_VERIFY(page->property("modelReady").toBool());
    ModelWhDocuments *documents = m_models->whDocuments();
    int row = 0;
    while (row < documents->getRowsCount()
        && documents->getWhDocumentParam(documents->getItemByIdx(row).value<Vorel::WhDocument>(), "Number")
            != QLatin1String("15"))
        ++row;
    QVERIFY(row < documents->getRowsCount());
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QStringList problems = windowProblems(form, QStringLiteral("WhDocuments Income lines"));
    auto *table = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("tblLines")));
    auto *header = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("header")));
    QVERIFY(table && header);
    const int columns = table->property("columns").toInt();
    QCOMPARE(columns, 6);
    QCOMPARE(table->property("rows").toInt(), 2);
    const auto linesProblems = [table, header, columns] {
        QStringList found;
        if (table->property("contentWidth").toReal() > table->width() + 1)
            found << QStringLiteral("columns %1 wide in a view of %2")
                         .arg(table->property("contentWidth").toReal())
                         .arg(table->width());
        // Each title and each value but the name: drawn whole, inside the view.
        const auto wholeInSight = [&found](QQuickItem *view, QQuickItem *text) {
            const QRectF place = LayoutChecks::sceneRect(text);
            const QString name = text->property("text").toString();
            if (text->property("truncated").toBool() || text->implicitWidth() > text->width() + 1)
                found << QStringLiteral("\"%1\" cut: needs %2 of %3")
                             .arg(name)
                             .arg(text->implicitWidth())
                             .arg(text->width());
            if (!LayoutChecks::within(place, LayoutChecks::sceneRect(view)))
                found << QStringLiteral("\"%1\" at %2 out of the view at %3")
                             .arg(name, LayoutChecks::placeText(place),
                                 LayoutChecks::placeText(LayoutChecks::sceneRect(view)));
        };
        int titles = 0;
        for (QQuickItem *cell : header->property("contentItem").value<QQuickItem *>()->childItems()) {
            for (QQuickItem *text : cell->childItems()) {
                if (cell->isVisible() && LayoutChecks::isText(text)) {
                    ++titles;
                    wholeInSight(header, text);
                }
            }
        }
        if (titles != columns)
            found << QStringLiteral("%1 titles in sight of %2").arg(titles).arg(columns);
        int values = 0;
        for (QQuickItem *cell : table->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (!cell->isVisible() || cell->property("column").toInt() == 1)
                continue;
            for (QQuickItem *text : cell->childItems()) {
                if (LayoutChecks::isText(text)) {
                    ++values;
                    wholeInSight(table, text);
                }
            }
        }
        if (values != (columns - 1) * 2)
            found << QStringLiteral("%1 values in sight of %2").arg(values).arg((columns - 1) * 2);
        return found;
    };
    problems << linesProblems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));

    // A line given a quantity and a sum of many digits: its columns widen to them, the rest still in sight.
    ModelCheckLines *lines = m_models->checkLines();
    Vorel::CheckLine line = lines->getItemByIdx(0);
    line.setQuantity(12345.678);
    lines->setItemByIdx(0, line);
    QCOMPARE(lines->index(0, 5).data().toString(), QStringLiteral("12345.678"));
    QTRY_VERIFY2((problems = linesProblems()).isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    QVERIFY(grabShown(form).save(shotName(fontSize, QStringLiteral("WhDocuments Income lines grown"))));
}

void TestFormsOnSmallScreen::errorForm_longTextScrollsBetweenTitleAndButton_data()
{
    addFontSizes();
}

// An error of many lines (an import refused over every code taken meanwhile) scrolls between the title and
// the button.
void TestFormsOnSmallScreen::errorForm_longTextScrollsBetweenTitleAndButton()
{
    QFETCH(float, fontSize);
    QString text = QStringLiteral("Импорт не выполнен: товары изменились после чтения файла\r\n");
    for (int line = 2; line <= 15; ++line)
        text += QStringLiteral("Строка %1: штрихкод [48100007%2] после чтения файла получил товар [Йогурт чужой %1] "
                               "с идентификатором [g-other-%1]\r\n")
                    .arg(line)
                    .arg(line, 5, 10, QLatin1Char('0'));
    longTextScrollsInItsRoom(
        QStringLiteral("FmError"), text, {QStringLiteral("txtTitle"), QStringLiteral("btnOk")}, fontSize);
}

void TestFormsOnSmallScreen::encodingChoice_everyLineInDoubtReachedByKeys_data()
{
    addFontSizes();
}

// Forty lines of a goods list in doubt, each in both readings: the list takes the keys at once, and the arrow,
// page and Home/End keys bring every line into sight, the buttons staying in sight below.
void TestFormsOnSmallScreen::encodingChoice_everyLineInDoubtReachedByKeys()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    QVERIFY(load());
    // "Е–" in windows-1251 is "Ŗ" in UTF-8.
    QVariantList lines;
    for (int line = 2; line < 42; ++line) {
        const auto written = [line](const QString &pair) {
            return QStringLiteral("46000000") + QString::number(10000 + line) + QStringLiteral(";Vitamin ") + pair
                + QStringLiteral("400 caps Solgar softgels for daily use, pack of 60 pieces;12.90;HH-0")
                + QString::number(line);
        };
        lines.append(
            QVariantMap {{QStringLiteral("line"), line}, {QStringLiteral("utf8"), written(QStringLiteral("Ŗ"))},
                {QStringLiteral("windows1251"), written(QStringLiteral("Е–"))}});
    }
    auto *window = qobject_cast<QQuickWindow *>(
        create(QUrl(QStringLiteral("qrc:/content/forms/FmEncodingChoice.qml")), {{QStringLiteral("lines"), lines}}));
    QVERIFY(window);
    window->setTransientParent(m_window);
    window->show();
    QStringList problems = windowProblems(window, QStringLiteral("FmEncodingChoice 40 lines"));
    auto *list = qobject_cast<QQuickItem *>(findByName(window, QStringLiteral("lstLines")));
    QVERIFY(list);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::limitMs()));
    QTRY_VERIFY(list->hasActiveFocus());
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    const auto inSight = [&](int index) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        if (!item)
            return false;
        const QRectF shown = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
        return shown.top() >= -0.5 && shown.bottom() <= list->height() + 0.5;
    };
    QVERIFY(inSight(0));
    for (const QString &button :
        {QStringLiteral("btnUtf8"), QStringLiteral("btnWindows1251"), QStringLiteral("btnCancel")}) {
        auto *item = qobject_cast<QQuickItem *>(findByName(window, button));
        QVERIFY(item);
        QVERIFY(window->contentItem()->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height())).bottom()
            <= window->height());
    }
    // Each line by the arrow key, then the page keys, End and Home.
    for (int index = 1; index < 40; ++index) {
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_COMPARE(list->property("currentIndex").toInt(), index);
        QTRY_VERIFY2(inSight(index), qPrintable(QString::number(index)));
    }
    QTest::keyClick(window, Qt::Key_Home);
    QTRY_COMPARE(list->property("currentIndex").toInt(), 0);
    QTRY_VERIFY(inSight(0));
    QTest::keyClick(window, Qt::Key_PageDown);
    QTRY_VERIFY(list->property("currentIndex").toInt() > 0);
    QTRY_VERIFY(inSight(list->property("currentIndex").toInt()));
    QTest::keyClick(window, Qt::Key_End);
    QTRY_COMPARE(list->property("currentIndex").toInt(), 39);
    QTRY_VERIFY(inSight(39));
    QVERIFY(grabShown(window).save(shotName(fontSize, QStringLiteral("FmEncodingChoice-40-lines-end"))));
    QTest::keyClick(window, Qt::Key_PageUp);
    QTRY_VERIFY(list->property("currentIndex").toInt() < 39);
    window->close();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

void TestFormsOnSmallScreen::infoForm_longTextScrollsAboveButton_data()
{
    addFontSizes();
}

// A notice of many lines (every field of a goods item changed meanwhile, as a save tells it) scrolls above
// the button. Its text keeps its own size whatever the font: the window and the button grow around it.
void TestFormsOnSmallScreen::infoForm_longTextScrollsAboveButton()
{
    QFETCH(float, fontSize);
    // The fields of the goods form, the price last.
    const QStringList fields
        = {QStringLiteral("Наименование"), QStringLiteral("Штрихкод"), QStringLiteral("Надб.% (макс.,поставщ)"),
            QStringLiteral("Страна"), QStringLiteral("Производитель"), QStringLiteral("Артикул"),
            QStringLiteral("Срок годности"), QStringLiteral("Рейтинг"), QStringLiteral("Ставка НДС"),
            QStringLiteral("Отдел/секция"), QStringLiteral("Единица изм."), QStringLiteral("Масса нетто"),
            QStringLiteral("Группа продаж"), QStringLiteral("Примечание"), QStringLiteral("Весовой"),
            QStringLiteral("Распродажа"), QStringLiteral("Услуга"), QStringLiteral("Аванс"), QStringLiteral("Цена")};
    QString text = QStringLiteral("Товар сохранён. Пока форма была открыта, его изменили поля:");
    for (const QString &field : fields)
        text += QStringLiteral("\n%1: было 12.345, стало 99.99 (оставлено новое значение)").arg(field);
    longTextScrollsInItsRoom(QStringLiteral("FmInfo"), text, {QStringLiteral("btnOk")}, fontSize);
}

void TestFormsOnSmallScreen::longTextScrollsInItsRoom(
    const QString &file, const QString &text, const QStringList &clearOf, float fontSize)
{
    const SizeHintsNoticeFilter sizeHints;
    m_helper->baseSize = fontSize;
    QVERIFY(load());
    auto *window = qobject_cast<QQuickWindow *>(
        create(QUrl(QStringLiteral("qrc:/content/forms/%1.qml").arg(file)), {{QStringLiteral("text"), text}}));
    QVERIFY(window);
    window->setTransientParent(m_window);
    window->show();
    const QString what = file + QStringLiteral(" long");
    QStringList problems = windowProblems(window, what);
    QQuickItem *shown = textShowing(window->contentItem(), text);
    QVERIFY2(shown, "the text is not shown");
    auto *button = qobject_cast<QQuickItem *>(findByName(window, QStringLiteral("btnOk")));
    QVERIFY(button);
    // Every line of the text as it aligns them, also those that run past its item above and below.
    const auto allLines = [shown] {
        const qreal height = shown->property("contentHeight").toReal();
        const int valign = shown->property("verticalAlignment").toInt();
        const qreal top = (valign & Qt::AlignBottom) ? shown->height() - height
            : (valign & Qt::AlignVCenter)            ? (shown->height() - height) / 2
                                                     : 0;
        return shown->mapRectToScene(QRectF(0, top, shown->width(), height));
    };
    const auto clearOfTheRest = [&](const QString &where) {
        QRectF letters = allLines();
        for (const QQuickItem *above = shown->parentItem(); above; above = above->parentItem()) {
            if (above->clip())
                letters = letters.intersected(LayoutChecks::sceneRect(above));
        }
        for (const QString &name : clearOf) {
            auto *other = qobject_cast<QQuickItem *>(findByName(window, name));
            if (!other) {
                problems << QStringLiteral("no %1").arg(name);
                continue;
            }
            const QRectF common = letters.intersected(
                LayoutChecks::isText(other) ? LayoutChecks::letterRect(other) : LayoutChecks::sceneRect(other));
            if (common.width() > 1 && common.height() > 1)
                problems << QStringLiteral("%1: text over %2 at %3").arg(where, name, LayoutChecks::placeText(common));
        }
    };
    clearOfTheRest(QStringLiteral("opened"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    auto *flick = qobject_cast<QQuickItem *>(findByName(window, QStringLiteral("flickText")));
    QVERIFY2(flick, "no room of its own");
    // Longer than its room at every size: it scrolls, with its bar in sight.
    const qreal bottom = flick->property("contentHeight").toReal() - flick->height();
    QVERIFY2(bottom > 1, qPrintable(QString::number(bottom)));
    QVERIFY(LayoutChecks::hasBarInSight(flick, Qt::Vertical));
    // The operator's keys reach it as the window in front, once it could be read.
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::limitMs()));
    QTRY_VERIFY(!WaitInputGuard::isReadingBox());
    QVERIFY(button->hasActiveFocus());
    const auto y = [flick] { return flick->property("contentY").toReal(); };
    // Line by line to the last, the box staying open: the last line whole in sight above the button.
    QTest::keyClick(window, Qt::Key_Down);
    QVERIFY2(y() > 0, "Down");
    for (int press = 0; press < 500 && window->isVisible() && y() < bottom - 0.5; ++press)
        QTest::keyClick(window, Qt::Key_Down);
    QVERIFY2(window->isVisible(), "closed by Down");
    QCOMPARE(qRound(y()), qRound(bottom));
    const QRectF room = LayoutChecks::sceneRect(flick);
    QVERIFY2(qAbs(allLines().bottom() - room.bottom()) <= 1,
        qPrintable(
            QStringLiteral("the last line ends at %1, the room at %2").arg(allLines().bottom()).arg(room.bottom())));
    clearOfTheRest(QStringLiteral("at its end"));
    QVERIFY(grabShown(window).save(shotName(fontSize, what + QStringLiteral(" end"))));
    QTest::keyClick(window, Qt::Key_PageUp);
    QVERIFY2(y() < bottom, "PageUp");
    QTest::keyClick(window, Qt::Key_Home);
    QCOMPARE(y(), 0.0);
    // A page is the room less a line: the line last in sight stays in sight.
    QTest::keyClick(window, Qt::Key_PageDown);
    QVERIFY2(y() > 0 && y() < flick->height(), qPrintable(QStringLiteral("PageDown to %1").arg(y())));
    QTest::keyClick(window, Qt::Key_End);
    QCOMPARE(qRound(y()), qRound(bottom));
    QVERIFY(window->isVisible());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    // A click on the text closes it, as a click anywhere in the form does.
    QTest::mouseClick(window, Qt::LeftButton, {}, room.center().toPoint());
    QTRY_VERIFY(!window->isVisible());
}

void TestFormsOnSmallScreen::inputNotice_toldInTheFormThatHasTheKeyboard_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<float>("fontSize");
    QTest::newRow("document at 9 points") << "WhDocuments" << 9.0f;
    QTest::newRow("document at 16 points") << "WhDocuments" << 16.0f;
    QTest::newRow("goods item at 9 points") << "Goods" << 9.0f;
    QTest::newRow("goods item at 16 points") << "Goods" << 16.0f;
}

// The document's and the goods item's forms cover the main window's status bar: a drop is told in the form itself,
// whole, beside its title, while it has the keyboard.
void TestFormsOnSmallScreen::inputNotice_toldInTheFormThatHasTheKeyboard()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(QString, screen);
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    QObject *page = openScreen(screen);
    QVERIFY(page);
    QTRY_VERIFY(page->property("modelReady").toBool());
    if (screen == QLatin1String("WhDocuments"))
        QMetaObject::invokeMethod(
            page, "createDocument", Q_ARG(QVariant, QStringLiteral("Income")), Q_ARG(QVariant, {}));
    else
        QMetaObject::invokeMethod(
            page, "openEditForm", Q_ARG(QVariant, -1), Q_ARG(QVariant, true), Q_ARG(QVariant, false));
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *notice = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("txtInputNotice")));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());

    m_helper->setProperty("inputNotice", QStringLiteral("Клавиши не приняты: 14. Нажмите ответ ещё раз"));
    QTRY_VERIFY(notice->isVisible());
    QStringList problems = LayoutChecks::cutTexts(qobject_cast<QQuickItem *>(notice->parent()));
    const QString why = LayoutChecks::whyOutOfReach(notice);
    if (!why.isEmpty())
        problems << why;
    QVERIFY(LayoutChecks::sceneRect(notice).right() <= form->width());
    // Beside the title, not over it.
    auto *title = qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("txtTitle")));
    QVERIFY(title);
    if (LayoutChecks::letterRect(title).intersects(LayoutChecks::sceneRect(notice)))
        problems << QStringLiteral("the notice over the title");
    // The main window under the form, which has not the keyboard, does not tell it at its top.
    auto *top = qobject_cast<QQuickItem *>(find(QStringLiteral("rctWindowNotice")));
    QVERIFY(top);
    QVERIFY(!top->isVisible());
    const QString what = screen == QLatin1String("WhDocuments") ? QStringLiteral("input notice in the document form")
                                                                : QStringLiteral("input notice in the goods form");
    QVERIFY(grabShown(form).save(shotName(fontSize, what)));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    m_helper->setProperty("inputNotice", QString());
    QVERIFY(!notice->isVisible());
    form->setProperty("prpCloseConfirmed", true);
    form->close();
}

void TestFormsOnSmallScreen::inputNotice_toldAtTheTopOfTheMainWindowWithTheKeyboard_data()
{
    addFontSizes();
}

// Keys typed into a form during its save go nowhere once the save closes it: the notice is told where the keyboard
// went, the main window, at its top under its title, whole, on a line of its own above the screen and its buttons;
// while a form over it has the keyboard, the form tells it and the main window's top does not.
void TestFormsOnSmallScreen::inputNotice_toldAtTheTopOfTheMainWindowWithTheKeyboard()
{
    const SizeHintsNoticeFilter sizeHints;
    QFETCH(float, fontSize);
    m_helper->baseSize = fontSize;
    QObject *page = openScreen(QStringLiteral("Goods"));
    QVERIFY(page);
    QTRY_VERIFY(page->property("modelReady").toBool());
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    auto *notice = qobject_cast<QQuickItem *>(find(QStringLiteral("rctWindowNotice")));
    auto *toolbar = item(QStringLiteral("toolbar"));
    auto *screens = item(QStringLiteral("mainWindow"));
    QVERIFY(notice && toolbar && screens);
    QVERIFY(!notice->isVisible());
    const qreal screensTop = LayoutChecks::sceneRect(screens).top();

    m_helper->setProperty(
        "inputNotice", QStringLiteral("Щелчок и нажатия клавиш после него не выполнены: 12 (программа ждала сервер)"));
    QTRY_VERIFY(notice->isVisible());
    QStringList problems = LayoutChecks::cutTexts(notice);
    const QString why = LayoutChecks::whyOutOfReach(notice);
    if (!why.isEmpty())
        problems << why;
    const QRectF place = LayoutChecks::sceneRect(notice);
    QVERIFY(place.top() <= 1);
    QVERIFY(place.right() <= m_window->width() + 1);
    // The screen and the buttons moved down by its line, none under it.
    QVERIFY(LayoutChecks::sceneRect(toolbar).top() >= place.bottom() - 1);
    QVERIFY(LayoutChecks::sceneRect(screens).top() >= place.bottom() - 1);
    QVERIFY(LayoutChecks::sceneRect(screens).top() > screensTop);
    problems += LayoutChecks::cutTexts(toolbar);
    QVERIFY(grabShown(m_window).save(shotName(fontSize, QStringLiteral("input notice at the top of the main window"))));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));

    // A form over it takes the keyboard: the form tells it, the main window no longer.
    QMetaObject::invokeMethod(page, "openEditForm", Q_ARG(QVariant, -1), Q_ARG(QVariant, true), Q_ARG(QVariant, false));
    QQuickWindow *form = editForm(page);
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    form->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_VERIFY(!notice->isVisible());
    QVERIFY(qobject_cast<QQuickItem *>(findByName(form, QStringLiteral("rctInputNotice")))->isVisible());
    form->setProperty("prpCloseConfirmed", true);
    form->close();
    // Back in the main window, where it is told again until it has been shown long enough.
    m_window->requestActivate();
    QTRY_VERIFY(notice->isVisible());
    m_helper->setProperty("inputNotice", QString());
    QVERIFY(!notice->isVisible());
    QCOMPARE(LayoutChecks::sceneRect(screens).top(), screensTop);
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
