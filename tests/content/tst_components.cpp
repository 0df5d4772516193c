/*
 * Drives the QML components of the forms folder through Qt Test, one small QML harness per test
 * function, loaded as if it were a file of that folder. The harness sees four fakes as context
 * properties (main_helper, coreApplication, plgScaner, fakeModel). The tests change the fakes'
 * fields, call the components' functions through the meta-object system and send keys and clicks
 * to their windows, then read properties back. init() puts the fakes back before each test and
 * cleanup() deletes the engine after it, so no state from one test reaches the next. Several tests
 * save a screenshot through grabShown and screenshotDir, and most end by checking that the engine
 * reported no warnings.
 */
#include "ContentFakes.h"
#include "LayoutChecks.h"

#include <QDate>
#include <QDateTime>
#include <QJSValue>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <ctime>

// Keeps one QQmlApplicationEngine per test next to fakes that live as long as the test object. The
// fakes are handed to QML by address, so they must outlive every engine; cleanup() deletes the
// engine first, and init() resets the fields the tests change.
class TestComponents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void comboBoxChecked_mapAndCounts();
    void comboBoxChecked_tickingAnItemInThePopup();
    void tableView_columnQueriesOnlyWhenModelReady();
    void tableView_keys_data();
    void tableView_keys();
    void tableView_keysIgnoredWhileScannerActive();
    void tableView_cellsArePlainText();
    void tableView_growsWithTheFont_data();
    void tableView_growsWithTheFont();
    void tableView_widerThanItsViewScrollsByKeys();
    void filterAndChoice_cutTextEndsInEllipsisAndShowsInTooltip_data();
    void filterAndChoice_cutTextEndsInEllipsisAndShowsInTooltip();
    void menuCopy_listsNonEmptyFields();
    void calendar_allPeriodOpensToday();
    void calendar_givenDateOpensItsMonth();
    void calendar_monthArrowsWrapTheYear_data();
    void calendar_monthArrowsWrapTheYear();
    void calendarDT_keepsTimeAcrossDays();
    void calendar_gridDayIsTheLocalDay_data();
    void calendar_gridDayIsTheLocalDay();
    void calendar_screenshot_data();
    void calendar_screenshot();
    void query_passwordModeOpensEmpty();
    void query_integerModeRefuses_data();
    void query_integerModeRefuses();
    void listBoxSelect_sizeAndValueColumn_data();
    void listBoxSelect_sizeAndValueColumn();
    void info_emptyTextShowsNotDefined();
    void messageBox_returnAnswersTheButtonItStartsOn_data();
    void messageBox_returnAnswersTheButtonItStartsOn();
    void dialogs_noticeBesideTheTitleOnlyWithTheKeyboard_data();
    void dialogs_noticeBesideTheTitleOnlyWithTheKeyboard();
    void dialogs_escapeClosesWithoutAnAnswer_data();
    void dialogs_escapeClosesWithoutAnAnswer();
    void dialogs_crossCloses_data();
    void dialogs_crossCloses();
    void editForm_enterThatNoFieldTookSaves_data();
    void editForm_enterThatNoFieldTookSaves();
    void load_componentWithoutWarnings_data();
    void load_componentWithoutWarnings();
    void progress_coversParentWhileShown();
    void button_captionReadable_data();
    void button_captionReadable();
    void editForm_centredOnItsParent();
    void listBoxSelect_givesTheKeyboardBack();
    void hoverTip_neverOverAPopup_data();
    void hoverTip_neverOverAPopup();

private:
    /** Loads a dialog of the forms folder, shows it and waits until it has the keyboard. */
    QQuickWindow *showDialog(const QByteArray &element);
    // Returns the root object, or nullptr when the text made no root object or a visible window
    // was never exposed; fileName only sets the URL the text is resolved against, which decides
    // where relative imports point.
    QObject *loadInline(const QByteArray &qml, const QString &fileName = QStringLiteral("Harness.qml"));
    // Looks an objectName up under the root of the latest load through findByName; it is only
    // meaningful after loadInline has set m_root.
    QObject *find(const QString &name) const { return findByName(m_root, name); }

    // Seen by QML as main_helper; tests set baseSize for the font and inputNotice for the keyboard
    // notice on it.
    FakeMainHelper m_helper;
    // Seen by QML as coreApplication; its clipboard list records what the copy menu puts there.
    FakeCoreApplication m_core;
    // Seen by QML as plgScaner; setting active makes the table ignore its keys.
    FakeScaner m_scaner;
    // Seen by QML as fakeModel; tests replace its titles, rows and column widths before loading.
    FakeTableModel m_model;
    // Owned by the test: created in loadInline, deleted and reset in cleanup.
    QQmlApplicationEngine *m_engine = nullptr;
    // Borrowed from m_engine and destroyed with it, so it is cleared together with the engine.
    QObject *m_root = nullptr;
    // Every QQmlError the engine signalled during the current test; most tests require it empty
    // and print the first entry on failure.
    QList<QQmlError> m_warnings;
};

// Runs once before the first test function.
void TestComponents::initTestCase()
{
    prepareFormTests();
}

// Puts the shared fakes back into a known state before each test function, since they are members
// and keep whatever the previous test left in them.
void TestComponents::init()
{
    // Nine points is the default font size; the font and notice tests raise it, and the expected
    // row height of 30 in the key tests assumes this value.
    m_helper.baseSize = 9.0f;
    m_model.widths.clear();
    m_scaner.active = false;
    m_core.clipboard.clear();
    QList<QVariantList> rows;
    // Forty rows at 30 pixels each make 1200 pixels of content in a 300 pixel window, so the table
    // has to scroll; row i = 3, for example, is {4, "Товар 3", 1.5, 0, ""}.
    for (int i = 0; i < 40; ++i)
        rows << QVariantList {i + 1, QStringLiteral("Товар %1").arg(i), 0.5 * i, 0, QString()};
    // Row 0 carries a text code, a name holding markup for the plain-text check, a non-zero price,
    // a zero stock and an empty note; the copy-menu test relies on exactly this mix.
    rows[0] = QVariantList {QStringLiteral("A-1"), QStringLiteral("<b>Хлеб</b>"), 0.5, 0, QString()};
    m_model.reset({QStringLiteral("Код"), QStringLiteral("Название"), QStringLiteral("Цена"), QStringLiteral("Остаток"),
                      QStringLiteral("Примечание")},
        rows);
    m_warnings.clear();
    // The pattern matches every message, so a warning logged anywhere during the test fails it, on
    // top of the m_warnings checks.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Deleting the engine destroys every object it made, including m_root, so both pointers are
// cleared to keep the next test from using them.
void TestComponents::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    m_root = nullptr;
}

namespace {
// Gives the relative luminance of a colour on a scale from 0 for black to 1 for white, used to
// work out contrast ratios between two pixels.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        // Below the small threshold a channel is linear; above it, it follows the power curve. For
        // v = 128, s ≈ 0.502 and the result is about 0.216; for v = 10, s ≈ 0.039 and the result
        // is about 0.003.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white (1, 1, 1 after linearising) gives exactly 1.0 and
    // black gives 0.0.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
} // namespace

// Loads QML text as if it were a file in the forms folder, so it imports the real components.
QObject *TestComponents::loadInline(const QByteArray &qml, const QString &fileName)
{
    // A fresh engine per load keeps no cached components or context values from an earlier test;
    // each test loads at most once, so cleanup frees it.
    m_engine = new QQmlApplicationEngine;
    // Collects warnings as the engine reports them, including ones that appear after loading, such
    // as binding errors while the test runs.
    connect(m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &w) { m_warnings << w; });
    // The context properties are set before loadData so the first evaluation of every binding
    // already finds the fakes.
    m_engine->rootContext()->setContextProperty(QStringLiteral("main_helper"), &m_helper);
    m_engine->rootContext()->setContextProperty(QStringLiteral("coreApplication"), &m_core);
    m_engine->rootContext()->setContextProperty(QStringLiteral("plgScaner"), &m_scaner);
    m_engine->rootContext()->setContextProperty(QStringLiteral("fakeModel"), &m_model);
    // The URL places the text inside qrc:/content/forms, so "../components" and "../static_data"
    // resolve to the real folders, and types of the forms folder itself, such as FmCalendar or
    // FmQuery, are found without any import.
    m_engine->loadData(qml, QUrl(QStringLiteral("qrc:/content/forms/") + fileName));
    // An empty list means the QML failed to compile or create; the caller's QVERIFY then fails,
    // and m_warnings holds the reason.
    if (m_engine->rootObjects().isEmpty())
        return nullptr;
    m_root = m_engine->rootObjects().constFirst();
    // Only a window that is visible from the start is waited for; dialogs and calendars load
    // hidden and are shown later by the test itself.
    if (auto *window = qobject_cast<QQuickWindow *>(m_root)) {
        if (window->isVisible() && !QTest::qWaitForWindowExposed(window, TestWaits::limitMs()))
            return nullptr;
    }
    return m_root;
}

QQuickWindow *TestComponents::showDialog(const QByteArray &element)
{
    // Adds the Controls and components imports in front of the element, so a dialog row only has
    // to name the type and its properties.
    if (!loadInline("import QtQuick\nimport QtQuick.Controls\nimport \"../components\"\n" + element + "\n"))
        return nullptr;
    // Every dialog of these tests is a window of its own; any other root gives nullptr and fails
    // the caller's QVERIFY.
    auto *dialog = qobject_cast<QQuickWindow *>(m_root);
    if (!dialog)
        return nullptr;
    dialog->show();
    // The window is both shown and activated because the keyboard tests need key events to reach
    // its focus item, not just an exposed window.
    dialog->requestActivate();
    if (!QTest::qWaitForWindowActive(dialog, TestWaits::limitMs()))
        return nullptr;
    return dialog;
}

// Checks the checked-values map and its counters as values are ticked and unticked through
// toggleValue, and the order in which the click handler sees them.
void TestComponents::comboBoxChecked_mapAndCounts()
{
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Window
import "../components"
import "../static_data"
Window {
    visible: true; width: 300; height: 200
    property var seen: []
    ComboBoxChecked {
        objectName: "cb"
        model: DummySalesGroupChecked {}
        onAfterClicked: seen.push(prpItemsCheckedCount + ":" + JSON.stringify(prpMapSelectedValues))
    }
}
)"));
    QObject *cb = find(QStringLiteral("cb"));
    QVERIFY(cb);
    // Before anything is ticked the box reports that no item is checked.
    QVERIFY(cb->property("prpNoItemsChecked").toBool());
    // toggleValue takes the value's key and the new checked state, both as QVariant, since it is a
    // QML function.
    QMetaObject::invokeMethod(cb, "toggleValue", Q_ARG(QVariant, "2"), Q_ARG(QVariant, true));
    QMetaObject::invokeMethod(cb, "toggleValue", Q_ARG(QVariant, "4"), Q_ARG(QVariant, true));
    QCOMPARE(cb->property("prpItemsCheckedCount").toInt(), 2);
    QVERIFY(!cb->property("prpNoItemsChecked").toBool());
    QMetaObject::invokeMethod(cb, "toggleValue", Q_ARG(QVariant, "2"), Q_ARG(QVariant, false));
    QMetaObject::invokeMethod(cb, "toggleValue", Q_ARG(QVariant, "4"), Q_ARG(QVariant, false));
    QCOMPARE(cb->property("prpItemsCheckedCount").toInt(), 0);
    QVERIFY(cb->property("prpNoItemsChecked").toBool());
    // Cleared values stay in the map as false; the handler saw the new map with the old count.
    const QVariantMap map = cb->property("prpMapSelectedValues").toMap();
    QCOMPARE(map, (QVariantMap {{"2", false}, {"4", false}}));
    const QStringList seen = m_root->property("seen").toStringList();
    // Four toggles give four entries: ticking "2" logs count 0 with {"2":true}, ticking "4" logs
    // 1, unticking "2" logs 2 and unticking "4" logs 1, each one count behind the map beside it.
    QCOMPARE(seen,
        (QStringList {
            R"(0:{"2":true})", R"(1:{"2":true,"4":true})", R"(2:{"2":false,"4":true})", R"(1:{"2":false,"4":false})"}));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::comboBoxChecked_tickingAnItemInThePopup()
{
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Window
import "../components"
import "../static_data"
Window {
    visible: true; width: 400; height: 400
    ComboBoxChecked {
        objectName: "cb"
        displayValueSecondLine: true
        model: DummyDocKindChecked {}
    }
}
)"));
    // Opens the popup and ticks one item with a real mouse click rather than a function call, so
    // the delegate's own click path is exercised.
    QObject *cb = find(QStringLiteral("cb"));
    auto *popup = qvariant_cast<QObject *>(cb->property("popup"));
    QMetaObject::invokeMethod(popup, "open");
    QTRY_VERIFY(popup->property("opened").toBool());
    auto *window = qobject_cast<QQuickWindow *>(m_root);
    QQuickItem *check = nullptr;
    // The extra parentheses let the assignment sit inside the macro; it is retried until the popup
    // has built the delegate named chkItem1.
    QTRY_VERIFY((check = qobject_cast<QQuickItem *>(findByName(window, QStringLiteral("chkItem1")))));
    QTRY_VERIFY(check->isVisible() && check->height() > 0);
    // The click lands 10 pixels in from the item's left edge at mid-height, mapped to scene
    // coordinates because mouseClick takes window coordinates.
    const QPointF centre = check->mapToScene(QPointF(10, check->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    QTRY_COMPARE(cb->property("prpItemsCheckedCount").toInt(), 1);
    QCOMPARE(cb->property("prpMapSelectedValues").toMap(), (QVariantMap {{"OPR_RTRN", true}}));
    // A ticked item does not close the list: several can be ticked in one go.
    QVERIFY(popup->property("opened").toBool());
}

// The handlers store the row they were given in window properties (created counts calls instead),
// so the tests can read which action a key triggered and on which row.
static const QByteArray kTableHarness = R"(
import QtQuick
import QtQuick.Window
import "../components"
Window {
    id: screen
    visible: true; width: 600; height: 300
    property bool modelReady: false
    property int edited: -1
    property int deleted: -1
    property int created: 0
    MyTableView {
        objectName: "table"
        anchors.fill: parent
        model: fakeModel
        onEditHandler: (row) => screen.edited = row
        onDeleteHandler: (row) => screen.deleted = row
        onNewHandler: screen.created++
    }
}
)";

// Before modelReady is set, the table answers column and cell queries with fixed values; after it
// is set, the same queries give different answers.
void TestComponents::tableView_columnQueriesOnlyWhenModelReady()
{
    QVERIFY(loadInline(kTableHarness));
    QObject *table = find(QStringLiteral("table"));
    QVERIFY(table);
    // Calls a table function with one or two QVariant arguments and returns its QVariant result;
    // the default branch reads args[1], so every call that is not single-argument passes exactly
    // two.
    auto call = [table](const char *fn, QVariantList args) {
        QVariant ret;
        switch (args.size()) {
        case 1:
            QMetaObject::invokeMethod(table, fn, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, args[0]));
            break;
        default:
            QMetaObject::invokeMethod(
                table, fn, Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]));
        }
        return ret;
    };
    // With the model not ready: width 150, black, not bold and left-aligned for these cells.
    QCOMPARE(call("colWidth", {2}).toInt(), 150);
    QCOMPARE(call("cellColor", {1, 0}).toString(), QStringLiteral("black"));
    QCOMPARE(call("cellBold", {0, 1}).toBool(), false);
    QCOMPARE(call("cellAlign", {2}).toInt(), int(Qt::AlignLeft));

    // Setting the window's flag must reach the table's prpModelReady before the queries are
    // repeated.
    m_root->setProperty("modelReady", true);
    QVERIFY(table->property("prpModelReady").toBool());
    // The same cells now give width 70, red, bold and right-aligned.
    QCOMPARE(call("colWidth", {2}).toInt(), 70);
    QCOMPARE(call("cellColor", {1, 0}).toString(), QStringLiteral("red"));
    QCOMPARE(call("cellBold", {0, 1}).toBool(), true);
    QCOMPARE(call("cellAlign", {2}).toInt(), int(Qt::AlignRight));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// Rows run from 0 to 39 because init fills forty rows; the edge rows check that Up and Down stop
// at the ends instead of wrapping.
void TestComponents::tableView_keys_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("Up on the first row stays there") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("Down on the last row stays there") << 39 << int(Qt::Key_Down) << 39;
    QTest::newRow("Down moves one row") << 3 << int(Qt::Key_Down) << 4;
    QTest::newRow("Up moves one row") << 3 << int(Qt::Key_Up) << 2;
    QTest::newRow("Home goes to the first row") << 17 << int(Qt::Key_Home) << 0;
}

void TestComponents::tableView_keys()
{
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(int, expectedRow);
    QVERIFY(loadInline(kTableHarness));
    auto *table = qobject_cast<QQuickItem *>(find(QStringLiteral("table")));
    // setRow places the selection directly; forceActiveFocus then makes the key sent to the window
    // reach the table.
    QMetaObject::invokeMethod(table, "setRow", Q_ARG(QVariant, startRow));
    QCOMPARE(table->property("selectedRow").toInt(), startRow);
    table->forceActiveFocus();
    QTest::keyClick(table->window(), Qt::Key(key));
    QCOMPARE(table->property("selectedRow").toInt(), expectedRow);
    // The chosen row is on screen.
    const double rowTop = expectedRow * 30.0;
    const double contentY = table->property("contentY").toDouble();
    QVERIFY(rowTop >= contentY - 30 && rowTop < contentY + table->height());
}

// Return, Delete and Insert reach the edit, delete and new handlers, but none of the table's keys
// act while the scanner is active.
void TestComponents::tableView_keysIgnoredWhileScannerActive()
{
    QVERIFY(loadInline(kTableHarness));
    auto *table = qobject_cast<QQuickItem *>(find(QStringLiteral("table")));
    table->forceActiveFocus();
    QMetaObject::invokeMethod(table, "setRow", Q_ARG(QVariant, 5));
    // On row 5, Return sets edited to 5, Delete sets deleted to 5 and Insert raises created from 0
    // to 1.
    QTest::keyClick(table->window(), Qt::Key_Return);
    QTest::keyClick(table->window(), Qt::Key_Delete);
    QTest::keyClick(table->window(), Qt::Key_Insert);
    QCOMPARE(m_root->property("edited").toInt(), 5);
    QCOMPARE(m_root->property("deleted").toInt(), 5);
    QCOMPARE(m_root->property("created").toInt(), 1);

    // With the scanner active, Down would have moved to row 6 and Insert would have made created
    // 2; both stay unchanged.
    m_scaner.active = true;
    QTest::keyClick(table->window(), Qt::Key_Down);
    QTest::keyClick(table->window(), Qt::Key_Insert);
    QCOMPARE(table->property("selectedRow").toInt(), 5);
    QCOMPARE(m_root->property("created").toInt(), 1);
}

// Row 0's name holds markup; its cell must show the tags as text instead of rendering them bold.
void TestComponents::tableView_cellsArePlainText()
{
    QVERIFY(loadInline(kTableHarness));
    auto *window = qobject_cast<QQuickWindow *>(m_root);
    QQuickItem *cellText = nullptr;
    // Walks the item tree depth first and stops descending once a text item showing exactly the
    // markup string has been found.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (cellText)
            return;
        if (QByteArray(item->metaObject()->className()).startsWith("QQuickText")
            && item->property("text").toString() == QStringLiteral("<b>Хлеб</b>"))
            cellText = item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    QObject *table = find(QStringLiteral("table"));
    // Waits until the table knows its rows before searching for delegates.
    QTRY_VERIFY(table->property("rows").toInt() > 0);
    // The comma operator runs the walk again on every retry, because the delegates may be created
    // after the first attempt.
    QTRY_VERIFY((walk(window->contentItem()), cellText != nullptr));
    QCOMPARE(cellText->property("textFormat").toInt(), int(Qt::PlainText));
}

// A table under its titles, as the pages show it, in a window of the given width.
static QByteArray titledTableHarness(int width)
{
    // The header is anchored to the table's edges and synced to it, so its column titles follow
    // the table's widths and scrolling; modelReady is true from the start, so the table answers
    // from the model straight away.
    return QByteArray(R"(
import QtQuick
import QtQuick.Window
import "../components"
Window {
    visible: true; width: )")
        + QByteArray::number(width) + R"(; height: 300
    property bool modelReady: true
    TableHeader {
        id: header
        objectName: "header"
        anchors.left: table.left
        anchors.right: table.right
        anchors.top: parent.top
        syncView: table
    }
    MyTableView {
        id: table
        objectName: "table"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: fakeModel
    }
}
)";
}

// Collects the visible text items under root, root itself included, depth first; hidden ones are
// skipped so that only what is on screen is checked.
static QList<QQuickItem *> textItems(QQuickItem *root)
{
    QList<QQuickItem *> found;
    if (QByteArray(root->metaObject()->className()).startsWith("QQuickText") && root->isVisible())
        found << root;
    for (QQuickItem *child : root->childItems())
        found << textItems(child);
    return found;
}

void TestComponents::tableView_growsWithTheFont_data()
{
    QTest::addColumn<float>("fontSize");
    QTest::newRow("default 9 points") << 9.0f;
    QTest::newRow("configured 12 points") << 12.0f;
    QTest::newRow("configured 16 points") << 16.0f;
}

// A larger font grows the rows, the columns and the titles with it: two lines of a cell stay apart,
// an amount or a word keeps to one line, and every column title reads whole, even one wider than
// the width the model gives its column.
void TestComponents::tableView_growsWithTheFont()
{
    // The configured size is given to the helper before loading, so the components lay out at that
    // size from the first binding.
    QFETCH(float, fontSize);
    m_helper.baseSize = fontSize;
    // The factor against the 9 point default: 12 points gives 1.333 and 16 points gives 1.778.
    const double scale = fontSize / 9.0;
    // Widths where every cell fits at the default size, as the program's models give them.
    m_model.widths = {120, 110, 70, 60, 150};
    m_model.reset({QStringLiteral("Дата время"), QStringLiteral("Тип"), QStringLiteral("Сумма"),
                      QStringLiteral("Цена поступления"), QStringLiteral("Пользователь")},
        {{QStringLiteral("08.03.2024 07:30:00"), QStringLiteral("Поступление"), QStringLiteral("164.10"),
             QStringLiteral("1234.56"), QStringLiteral("Ковалёва Наталья Николаевна")},
            {QStringLiteral("07.03.2024 10:00:00"), QStringLiteral("Оприходование"), QStringLiteral("4.45"),
                QStringLiteral("2.70"), QStringLiteral("Петрова Анна Викторовна")}});
    QVERIFY(loadInline(titledTableHarness(900)));
    auto *window = qobject_cast<QQuickWindow *>(m_root);
    QObject *table = find(QStringLiteral("table"));
    QTRY_VERIFY(table->property("rows").toInt() == 2);
    // At 16 points the row height is qRound(30 × 1.778) = qRound(53.3) = 53 and the header
    // qRound(25 × 1.778) = 44; at 12 points they are 40 and 33.
    QCOMPARE(table->property("rowHeight").toInt(), qRound(30 * scale));
    QCOMPARE(find(QStringLiteral("header"))->property("height").toInt(), qRound(25 * scale));
    for (int column = 0; column < 5; ++column) {
        QVariant width;
        QMetaObject::invokeMethod(table, "colWidth", Q_RETURN_ARG(QVariant, width), Q_ARG(QVariant, column));
        // Each column must be at least its model width scaled, for example column 0 at 16 points:
        // qRound(120 × 1.778) = 213 pixels or more.
        QVERIFY2(width.toInt() >= qRound(m_model.widths.at(column) * scale), qPrintable(QString::number(column)));
    }
    // Five column titles and two rows of five cells make the 15 text items waited for.
    QTRY_VERIFY(textItems(window->contentItem()).size() >= 15);
    const QStringList oneLine {QStringLiteral("164.10"), QStringLiteral("1234.56"), QStringLiteral("4.45"),
        QStringLiteral("2.70"), QStringLiteral("Поступление"), QStringLiteral("Оприходование")};
    for (QQuickItem *text : textItems(window->contentItem())) {
        const QString shown = text->property("text").toString();
        // Every title and cell uses exactly the configured point size.
        QCOMPARE(text->property("font").value<QFont>().pointSizeF(), double(fontSize));
        // No visible text, title or cell, may be truncated at any size.
        QVERIFY2(!text->property("truncated").toBool(), qPrintable(shown));
        // Amounts and single words must stay on one line; longer texts such as the names may wrap.
        if (oneLine.contains(shown))
            QVERIFY2(text->property("lineCount").toInt() == 1, qPrintable(shown));
        // Two lines of a cell fit its row.
        QVERIFY2(text->property("contentHeight").toReal() <= table->property("rowHeight").toReal(), qPrintable(shown));
    }
    const QImage shot = grabShown(window);
    // One image per size, named after it, for example TableFont12.png.
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/TableFont%1.png").arg(int(fontSize))));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The horizontal bar stays in sight while the columns are wider than the view, and Left and Right
// move along them, never past either end.
void TestComponents::tableView_widerThanItsViewScrollsByKeys()
{
    // A 300 pixel window is narrower than the columns, so the table content is wider than its
    // view.
    QVERIFY(loadInline(titledTableHarness(300)));
    auto *table = qobject_cast<QQuickItem *>(find(QStringLiteral("table")));
    QObject *bar = find(QStringLiteral("hbar"));
    QVERIFY(bar);
    // The message prints both widths, so a failure shows by how much the columns fell short.
    QTRY_VERIFY2(table->property("contentWidth").toReal() > table->width(),
        qPrintable(QStringLiteral("%1 %2").arg(table->property("contentWidth").toReal()).arg(table->width())));
    QCOMPARE(bar->property("policy").toInt(), 2); // ScrollBar.AlwaysOn
    QVERIFY(bar->property("visible").toBool());
    table->forceActiveFocus();
    QCOMPARE(table->property("contentX").toReal(), 0.0);
    QTest::keyClick(table->window(), Qt::Key_Right);
    // One Right press moves exactly one horizontalStep from the left edge.
    QCOMPARE(table->property("contentX").toReal(), table->property("horizontalStep").toReal());
    const qreal maxX = table->property("contentWidth").toReal() - table->width();
    // Twenty presses are expected to reach the right end, and contentX must stop at contentWidth −
    // width, not past it.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(table->window(), Qt::Key_Right);
    QCOMPARE(table->property("contentX").toReal(), maxX);
    QVERIFY(grabShown(table->window()).save(screenshotDir() + QStringLiteral("/TableScrolledRight.png")));
    // The same number of Left presses must bring it back to exactly 0.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(table->window(), Qt::Key_Left);
    QCOMPARE(table->property("contentX").toReal(), 0.0);
    // Rows and the selected row are untouched by the horizontal keys.
    QCOMPARE(table->property("selectedRow").toInt(), 0);

    // At 900 pixels every column fits, so the bar is switched off once the layout settles.
    table->window()->setWidth(900);
    QTRY_VERIFY(table->property("contentWidth").toReal() <= table->width());
    QCOMPARE(bar->property("policy").toInt(), 1); // ScrollBar.AlwaysOff
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::filterAndChoice_cutTextEndsInEllipsisAndShowsInTooltip_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("cut");
    // At a design width of 130, "<ВСЕ>" fits as it is and the longer text has to be cut.
    QTest::newRow("a text that fits stays as it is") << QStringLiteral("<ВСЕ>") << false;
    QTest::newRow("a longer text ends in an ellipsis") << QStringLiteral("<ВСЕ ОПЕРАЦИИ И ПОЛЬЗОВАТЕЛИ>") << true;
}

// A filter's placeholder or text, and a choice box's shown text, that do not fit end in "…" and
// show whole in the tooltip; the filter's own tooltip follows on the next line.
void TestComponents::filterAndChoice_cutTextEndsInEllipsisAndShowsInTooltip()
{
    QFETCH(QString, shown);
    QFETCH(bool, cut);
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Window
import "../components"
import "../static_data"
Window {
    visible: true; width: 600; height: 200
    property string shown: ""
    Column {
        FilterField { objectName: "filter"; designWidth: 130; placeholderText: shown; tooltip: "Фильтр по номеру" }
        FilterField { objectName: "typed"; designWidth: 130; text: shown }
        ComboBoxChecked { objectName: "choice"; displayText: shown; model: DummySalesGroupChecked {} }
    }
}
)"));
    // Set after loading so all three components rebind to the new text at once.
    m_root->setProperty("shown", shown);
    QObject *filter = find(QStringLiteral("filter"));
    QObject *typed = find(QStringLiteral("typed"));
    QObject *choice = find(QStringLiteral("choice"));
    QCOMPARE(filter->property("prpTextCut").toBool(), cut);
    // A cut placeholder puts the whole text first and the filter's own tooltip on the next line;
    // an uncut one shows only the filter's own tooltip.
    QCOMPARE(filter->property("prpTooltipText").toString(),
        cut ? shown + QStringLiteral("\nФильтр по номеру") : QStringLiteral("Фильтр по номеру"));
    QCOMPARE(typed->property("prpTextCut").toBool(), cut);
    // The second field has no tooltip of its own, so its tooltip is empty unless the typed text is
    // cut.
    QCOMPARE(typed->property("prpTooltipText").toString(), cut ? shown : QString());
    // The choice box shows its text through an inner text item named txtShown, which must keep the
    // whole text and elide it on the right.
    QObject *choiceText = findByName(choice, QStringLiteral("txtShown"));
    QVERIFY(choiceText);
    QCOMPARE(choiceText->property("text").toString(), shown);
    QCOMPARE(choiceText->property("elide").toInt(), int(Qt::ElideRight));
    QCOMPARE(choice->property("prpTextCut").toBool(), cut);
    QVERIFY(grabShown(qobject_cast<QQuickWindow *>(m_root))
                .save(screenshotDir() + QStringLiteral("/FilterAndChoice%1.png").arg(cut ? "Cut" : "Whole")));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The copy menu lists the selected row's fields that are neither empty nor 0, and choosing one
// puts its value on the clipboard.
void TestComponents::menuCopy_listsNonEmptyFields()
{
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Window
Window {
    visible: true; width: 800; height: 600
    Item {
        anchors.fill: parent
        FmMenuCopy { objectName: "menu"; refModel: fakeModel; refSelectedRow: 0 }
    }
}
)"));
    // FmMenuCopy needs no import here: it is found in the forms folder the harness pretends to
    // live in.
    QObject *menu = find(QStringLiteral("menu"));
    QVERIFY(menu);
    QMetaObject::invokeMethod(menu, "showMenu");
    QTRY_VERIFY(menu->property("opened").toBool());
    auto *list = qvariant_cast<QObject *>(menu->property("menuModel"));
    // Row 0 is {"A-1", "<b>Хлеб</b>", 0.5, 0, ""}: the zero stock and the empty note are left out,
    // which leaves three entries.
    QCOMPARE(list->property("count").toInt(), 3);
    auto entry = [list](int row) {
        QJSValue ret;
        QMetaObject::invokeMethod(list, "get", Q_RETURN_ARG(QJSValue, ret), Q_ARG(int, row));
        return ret.property("fldText").toString() + "=" + ret.property("fldValue").toString();
    };
    QCOMPARE(entry(0), QStringLiteral("Код=A-1"));
    QCOMPARE(entry(1), QStringLiteral("Название=<b>Хлеб</b>"));
    QCOMPARE(entry(2), QStringLiteral("Цена=0.5"));

    // choose acts on currentIndex, so index 2 copies the price, "0.5".
    menu->setProperty("currentIndex", 2);
    QMetaObject::invokeMethod(menu, "choose");
    QCOMPARE(m_core.clipboard, QStringList {QStringLiteral("0.5")});

    // A row whose cells are all empty or 0 gives an empty list.
    m_model.rows[0] = QVariantList {QString(), 0, 0.0, 0, QString()};
    menu->setProperty("refSelectedRow", 0);
    QMetaObject::invokeMethod(menu, "showMenu");
    QCOMPARE(list->property("count").toInt(), 0);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The calendar loads hidden, so loadInline does not wait for it; each test sets selectedDate first
// and then shows it.
static QByteArray calendarHarness(const char *type)
{
    return QByteArray("import QtQuick\n") + type + " { objectName: \"cal\"; visible: false }\n";
}

// The all-period date, 31 December 1899, opens on today at midnight, with today's month and year
// in view.
void TestComponents::calendar_allPeriodOpensToday()
{
    QVERIFY(loadInline(calendarHarness("FmCalendar")));
    auto *cal = qobject_cast<QQuickWindow *>(m_root);
    QCOMPARE(cal->size(), QSize(350, 480));
    const QDateTime allPeriod = cal->property("_DATE_ALL_PERIOD").toDateTime();
    QCOMPARE(allPeriod.date(), QDate(1899, 12, 31));
    cal->setProperty("selectedDate", allPeriod);
    cal->show();
    const QDate today = QDate::currentDate();
    QTRY_COMPARE(cal->property("selectedDateText").toString(), today.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(cal->property("selectedDate").toDateTime(), today.startOfDay());
    // prpShownMonth counts from 0, so March is 2 and December is 11.
    QCOMPARE(cal->property("prpShownMonth").toInt(), today.month() - 1);
    QCOMPARE(cal->property("prpShownYear").toInt(), today.year());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::calendar_givenDateOpensItsMonth()
{
    QVERIFY(loadInline(calendarHarness("FmCalendar")));
    auto *cal = qobject_cast<QQuickWindow *>(m_root);
    // The given time is 10:20:30; the date-only calendar keeps the day and drops the time.
    cal->setProperty("selectedDate", QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    QSignalSpy yes(cal, SIGNAL(dialogResultYes()));
    cal->show();
    QTRY_COMPARE(cal->property("selectedDateText").toString(), QStringLiteral("15.03.2024"));
    QCOMPARE(cal->property("selectedDate").toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    QCOMPARE(cal->property("prpShownMonth").toInt(), 2);
    QCOMPARE(cal->property("prpShownYear").toInt(), 2024);
    // fnOnDateChange stands for picking a day in the grid, here 20 March at 15:00.
    QMetaObject::invokeMethod(cal, "fnOnDateChange", Q_ARG(QVariant, QDateTime(QDate(2024, 3, 20), QTime(15, 0))));
    QCOMPARE(cal->property("selectedDateText").toString(), QStringLiteral("20.03.2024"));
    // accept emits dialogResultYes exactly once and closes the window.
    QMetaObject::invokeMethod(cal, "accept");
    QCOMPARE(yes.count(), 1);
    QTRY_VERIFY(!cal->isVisible());
}

void TestComponents::calendar_monthArrowsWrapTheYear_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("date") << QByteArray("FmCalendar");
    QTest::newRow("date and time") << QByteArray("FmCalendarDT");
}

void TestComponents::calendar_monthArrowsWrapTheYear()
{
    QFETCH(QByteArray, type);
    QVERIFY(loadInline(calendarHarness(type.constData())));
    QObject *picker = find(QStringLiteral("monthPicker"));
    QVERIFY(picker);
    // Starting from December 2026 (month 11), the next month is January 2027 (month 0) and the
    // previous one goes back to December 2026.
    m_root->setProperty("prpShownMonth", 11);
    m_root->setProperty("prpShownYear", 2026);
    QMetaObject::invokeMethod(picker, "nextMonth");
    QCOMPARE(m_root->property("prpShownMonth").toInt(), 0);
    QCOMPARE(m_root->property("prpShownYear").toInt(), 2027);
    QMetaObject::invokeMethod(picker, "prevMonth");
    QCOMPARE(m_root->property("prpShownMonth").toInt(), 11);
    QCOMPARE(m_root->property("prpShownYear").toInt(), 2026);
}

void TestComponents::calendarDT_keepsTimeAcrossDays()
{
    QVERIFY(loadInline(calendarHarness("FmCalendarDT")));
    auto *cal = qobject_cast<QQuickWindow *>(m_root);
    // The date-and-time calendar has a window of its own size, wider than the date-only one.
    QCOMPARE(cal->size(), QSize(850, 500));
    // The 456 milliseconds are dropped: selectedDate keeps only whole seconds, and the hour,
    // minute and second boxes show 10, 20 and 30.
    cal->setProperty("selectedDate", QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30, 456)));
    cal->show();
    QTRY_COMPARE(cal->property("selectedDateText").toString(), QStringLiteral("15.03.2024 10:20:30"));
    QCOMPARE(find(QStringLiteral("spHour"))->property("value").toInt(), 10);
    QCOMPARE(find(QStringLiteral("spMin"))->property("value").toInt(), 20);
    QCOMPARE(find(QStringLiteral("spSec"))->property("value").toInt(), 30);
    QCOMPARE(cal->property("selectedDate").toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));

    // A new day picked at midnight keeps the time already set in the boxes, which gives 01.04.2024
    // 10:20:30.
    QMetaObject::invokeMethod(cal, "fnOnDateChange", Q_ARG(QVariant, QDateTime(QDate(2024, 4, 1), QTime(0, 0))));
    QCOMPARE(cal->property("selectedDateText").toString(), QStringLiteral("01.04.2024 10:20:30"));

    // The time of the call, to the second.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
    QMetaObject::invokeMethod(cal, "refreshTime");
    // The 999 millisecond margins on both sides allow for a value cut to whole seconds: a call at
    // 12:00:00.700 stored as 12:00:00.000 still falls after 11:59:59.701.
    const QDateTime after = QDateTime::currentDateTime().addMSecs(999);
    const QDateTime refreshed = cal->property("selectedDate").toDateTime();
    QVERIFY2(refreshed >= before && refreshed <= after, qPrintable(refreshed.toString(Qt::ISODateWithMs)));
    // The text must also parse back in the dd.MM.yyyy hh:mm:ss format.
    QVERIFY(QDateTime::fromString(cal->property("selectedDateText").toString(), QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                .isValid());
}

// The grid hands its days over as dates; in any time zone the day shown, the day marked as chosen and
// the day a click picks must be one and the same calendar day.
void TestComponents::calendar_gridDayIsTheLocalDay_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("pickedText");
    // Moscow and Vladivostok are ahead of UTC and New York is behind it, so the grid is checked on
    // both sides of UTC.
    for (const char *zone : {"Europe/Moscow", "America/New_York", "Asia/Vladivostok"}) {
        QTest::addRow("date, %s", zone) << QByteArray("FmCalendar") << QByteArray(zone) << QStringLiteral("20.03.2024");
        QTest::addRow("date and time, %s", zone)
            << QByteArray("FmCalendarDT") << QByteArray(zone) << QStringLiteral("20.03.2024 10:20:30");
    }
}

void TestComponents::calendar_gridDayIsTheLocalDay()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, zone);
    QFETCH(QString, pickedText);
    // TZ is changed for the process and tzset makes the C library read it again; the guard puts
    // back the earlier value and calls tzset again on every way out, a failed QVERIFY's early
    // return included.
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    auto restoreZone = qScopeGuard([oldZone] {
        qputenv("TZ", oldZone);
        tzset();
    });

    QVERIFY(loadInline(calendarHarness(type.constData())));
    auto *cal = qobject_cast<QQuickWindow *>(m_root);
    cal->setProperty("selectedDate", QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    cal->show();
    QVERIFY(QTest::qWaitForWindowExposed(cal, TestWaits::limitMs()));
    auto *grid = qobject_cast<QQuickItem *>(find(QStringLiteral("monthGrid")));
    QVERIFY(grid);

    // Day cells: the delegates of the grid, a day of March being one shown at full opacity.
    auto cells = [grid] {
        QList<QQuickItem *> found;
        QList<QQuickItem *> pending {grid};
        while (!pending.isEmpty()) {
            QQuickItem *it = pending.takeFirst();
            if (it->property("isSelected").isValid())
                found << it;
            else
                pending << it->childItems();
        }
        return found;
    };
    // Returns the first day cell at full opacity that has a child showing the given day number, or
    // nullptr when there is none.
    auto dayCell = [cells](const QString &day) -> QQuickItem * {
        for (QQuickItem *cell : cells()) {
            if (cell->opacity() < 1.0)
                continue;
            for (QQuickItem *child : cell->childItems()) {
                if (child->property("text").toString() == day)
                    return cell;
            }
        }
        return nullptr;
    };
    // Waits until the grid has built the 15th of March before reading the selection.
    QTRY_VERIFY(dayCell(QStringLiteral("15")));
    QStringList selected;
    // Gathers the texts of every cell marked as selected; exactly one, the 15th, may be selected.
    for (QQuickItem *cell : cells()) {
        if (cell->property("isSelected").toBool()) {
            for (QQuickItem *child : cell->childItems())
                selected << child->property("text").toString();
        }
    }
    QCOMPARE(selected, QStringList {QStringLiteral("15")});

    QQuickItem *day20 = dayCell(QStringLiteral("20"));
    QVERIFY(day20);
    const QPointF centre = day20->mapToScene(QPointF(day20->width() / 2, day20->height() / 2));
    // A real click on the middle of the 20th must pick that same day in the current zone, with the
    // time kept for the date-and-time calendar.
    QTest::mouseClick(cal, Qt::LeftButton, {}, centre.toPoint());
    QTRY_COMPARE(cal->property("selectedDateText").toString(), pickedText);
    QVERIFY(day20->property("isSelected").toBool());
    QVERIFY(!dayCell(QStringLiteral("15"))->property("isSelected").toBool());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::calendar_screenshot_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("selectedText");
    QTest::newRow("date") << QByteArray("FmCalendar") << QStringLiteral("15.03.2024");
    QTest::newRow("date and time") << QByteArray("FmCalendarDT") << QStringLiteral("15.03.2024 10:20:30");
}

// Both calendars show the month the same way: its name, the days of the week, the grid, today's link.
void TestComponents::calendar_screenshot()
{
    QFETCH(QByteArray, type);
    QFETCH(QString, selectedText);
    QVERIFY(loadInline(calendarHarness(type.constData())));
    auto *cal = qobject_cast<QQuickWindow *>(m_root);
    cal->setProperty("selectedDate", QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    cal->show();
    QVERIFY(QTest::qWaitForWindowExposed(cal, TestWaits::limitMs()));
    QTRY_COMPARE(cal->property("selectedDateText").toString(), selectedText);
    // The month title is the locale's short stand-alone name of March followed by the year.
    QCOMPARE(find(QStringLiteral("txtMonth"))->property("text").toString(),
        QLocale().standaloneMonthName(3, QLocale::ShortFormat) + QStringLiteral(" 2024"));
    QCOMPARE(find(QStringLiteral("lnkToday"))->property("text").toString(),
        QStringLiteral("Сегодня ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // The images are named after the type, FmCalendar.png and FmCalendarDT.png.
    QVERIFY(grabShown(cal).save(screenshotDir() + QStringLiteral("/%1.png").arg(QString::fromLatin1(type))));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::query_passwordModeOpensEmpty()
{
    // A value given before opening must not appear in password mode; showing the dialog empties
    // it.
    QVERIFY(loadInline("import QtQuick\nFmQuery { passwordMode: true; value: \"old-secret\" }\n"));
    auto *query = qobject_cast<QQuickWindow *>(m_root);
    QCOMPARE(query->size(), QSize(715, 286));
    query->show();
    QTRY_COMPARE(query->property("value").toString(), QString());
    QObject *edit = find(QStringLiteral("edtValue"));
    QCOMPARE(edit->property("text").toString(), QString());
    QCOMPARE(edit->property("echoMode").toInt(), 2); // TextInput.Password

    // What was typed is the answer: the caller reads it once the dialog has closed.
    QSignalSpy yes(query, SIGNAL(dialogResultYes()));
    // The keyboard must be in the field before Return, or the key would go elsewhere.
    QTRY_VERIFY(qobject_cast<QQuickItem *>(edit)->hasActiveFocus());
    // The text is set directly rather than typed, and Return then confirms it.
    edit->setProperty("text", QStringLiteral("n3w-secret"));
    QTest::keyClick(query, Qt::Key_Return);
    QCOMPARE(yes.count(), 1);
    QTRY_VERIFY(!query->isVisible());
    QCOMPARE(query->property("value").toString(), QStringLiteral("n3w-secret"));
    // After closing, the value keeps the answer while the field itself is emptied again.
    QCOMPARE(edit->property("text").toString(), QString());
}

void TestComponents::query_integerModeRefuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Only whole numbers from 1 to 100 pass: 0 and 101 lie just outside that range, and letters
    // are no number at all.
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("over a hundred") << "101" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("one") << "1" << true;
    QTest::newRow("a hundred") << "100" << true;
}

void TestComponents::query_integerModeRefuses()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QVERIFY(loadInline("import QtQuick\nFmQuery { isIntegerMode: true }\n"));
    auto *query = qobject_cast<QQuickWindow *>(m_root);
    query->show();
    QVERIFY(QTest::qWaitForWindowExposed(query, TestWaits::limitMs()));
    QSignalSpy result(query, SIGNAL(dialogResult(bool)));
    QSignalSpy yes(query, SIGNAL(dialogResultYes()));
    auto *edit = qobject_cast<QQuickItem *>(find(QStringLiteral("edtValue")));
    edit->forceActiveFocus();
    // Each character is sent as a key press, so the field handles the input as if it were typed.
    for (QChar c : typed)
        QTest::keyClick(query, c.toLatin1());
    QTest::keyClick(query, Qt::Key_Return);
    QCOMPARE(yes.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.at(0).at(0).toBool(), true);
        QCOMPARE(query->property("value").toString(), typed);
    } else {
        // A refused input sends no dialogResult at all, not even false, and the dialog stays open.
        QCOMPARE(result.count(), 0);
        QVERIFY(query->isVisible());
    }
}

void TestComponents::listBoxSelect_sizeAndValueColumn_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<QSize>("size");
    // The small size is a fixed 400×400; otherwise the list takes 80 % of the 1000×800 parent's
    // width and 90 % of its height, which is 800×720.
    QTest::newRow("small size ignores the parent") << true << QSize(400, 400);
    QTest::newRow("share of the parent") << false << QSize(800, 720);
}

void TestComponents::listBoxSelect_sizeAndValueColumn()
{
    QFETCH(bool, small);
    QFETCH(QSize, size);
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Window
import "../static_data"
Window {
    visible: true; width: 1000; height: 800
    Item {
        anchors.fill: parent
        FmListBoxSelect { objectName: "box"; model: DummyListModel {} }
    }
}
)"));
    QObject *box = find(QStringLiteral("box"));
    box->setProperty("smallSize", small);
    // beginOpen must be emitted exactly once for each open.
    QSignalSpy began(box, SIGNAL(beginOpen()));
    QSignalSpy chosen(box, SIGNAL(dialogResultYes()));
    QMetaObject::invokeMethod(box, "open");
    QTRY_VERIFY(box->property("opened").toBool());
    QCOMPARE(began.count(), 1);
    QCOMPARE(QSize(box->property("width").toInt(), box->property("height").toInt()), size);
    // The list inside the content item hides its value column only in the small size.
    QObject *list = findByName(qvariant_cast<QQuickItem *>(box->property("contentItem")), QStringLiteral("lstItems"));
    QCOMPARE(list->property("hideValues").toBool(), small);
    QCOMPARE(box->property("currentIndex").toInt(), 0);
    // Opening selects the first row, whose text is DEMO1.
    QCOMPARE(box->property("selectedText").toString(), QStringLiteral("DEMO1"));

    // Choosing row 2 emits dialogResultYes once and sets selectedValue to VAL3.
    box->setProperty("currentIndex", 2);
    QMetaObject::invokeMethod(box, "choose");
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(box->property("selectedValue").toString(), QStringLiteral("VAL3"));
    QTRY_VERIFY(!box->property("visible").toBool());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::info_emptyTextShowsNotDefined()
{
    // With no text given, the box shows "Not defined" as plain text.
    QVERIFY(loadInline("import QtQuick\nFmInfo {}\n"));
    QObject *text = find(QStringLiteral("txtInfo"));
    QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Not defined"));
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
}

void TestComponents::messageBox_returnAnswersTheButtonItStartsOn_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("yes");
    // data1 is a value the caller passes through the box and gets back with the answer.
    QTest::newRow("a question starts on yes") << QByteArray("FmMessageBoxYN { text: \"Удалить?\"; data1: 7 }") << true;
    // "Закрыть документ без сохранения?": an Enter pressed without reading would lose the lines.
    QTest::newRow("a question whose yes loses work starts on no")
        << QByteArray("FmMessageBoxYN { text: \"Закрыть документ без сохранения?\"; data1: 7; prpStartOnNo: true }")
        << false;
}

void TestComponents::messageBox_returnAnswersTheButtonItStartsOn()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, yes);
    QVERIFY(loadInline("import QtQuick\n" + element + "\n"));
    auto *box = qobject_cast<QQuickWindow *>(m_root);
    QCOMPARE(box->title(), QStringLiteral("Подтверждение"));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box, TestWaits::limitMs()));
    QSignalSpy yesSpy(box, SIGNAL(dialogResultYes()));
    QSignalSpy noSpy(box, SIGNAL(dialogResultNo()));
    // Return answers whichever button has the keyboard when the box opens, so the test first waits
    // for that button to have it.
    QTRY_VERIFY(
        qobject_cast<QQuickItem *>(find(yes ? QStringLiteral("btnYes") : QStringLiteral("btnNo")))->hasActiveFocus());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(yesSpy.count(), yes ? 1 : 0);
    QCOMPARE(noSpy.count(), yes ? 0 : 1);
    // Answering leaves data1 as the caller set it.
    QCOMPARE(box->property("data1").toInt(), 7);
    QTRY_VERIFY(!box->isVisible());
}

void TestComponents::dialogs_noticeBesideTheTitleOnlyWithTheKeyboard_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<float>("fontSize");
    // Three dialog kinds at 9 and at 16 points make six rows.
    for (const float size : {9.0f, 16.0f}) {
        QTest::addRow("the error form at %g points", double(size))
            << QByteArray("FmError { text: \"Запись не выполнена\" }") << size;
        QTest::addRow("a yes/no question at %g points", double(size))
            << QByteArray("FmMessageBoxYN { title: \"Запрос\"; text: \"Закрыть документ без сохранения?\" }") << size;
        QTest::addRow("an edit form at %g points", double(size))
            << QByteArray("EditFormWindow { prpTitleNew: \"Новая строка\"; modeNew: true }") << size;
    }
}

// Keys the box did not take are told in the box, beside its title, which stays whole; the window under it,
// which does not have the keyboard, tells nothing.
void TestComponents::dialogs_noticeBesideTheTitleOnlyWithTheKeyboard()
{
    QFETCH(QByteArray, element);
    QFETCH(float, fontSize);
    m_helper.baseSize = fontSize;
    // The notice is set on the shared helper, so the guard clears it on every way out; otherwise
    // the next test would start with a notice showing.
    const auto clearNotice = qScopeGuard([this] { m_helper.setProperty("inputNotice", QString()); });
    QQuickWindow *dialog = showDialog(element);
    QVERIFY(dialog);
    auto *title = qobject_cast<QQuickItem *>(find(QStringLiteral("txtTitle")));
    auto *notice = qobject_cast<QQuickItem *>(find(QStringLiteral("rctInputNotice")));
    QVERIFY(title && notice);
    // With the helper's notice empty, nothing shows beside the title.
    QVERIFY(!notice->isVisible());
    m_helper.setProperty("inputNotice", QStringLiteral("Клавиши не приняты: 14. Нажмите ответ ещё раз"));
    QTRY_VERIFY(notice->isVisible());
    const QRectF titleRect = LayoutChecks::sceneRect(title);
    const QRectF noticeRect = LayoutChecks::sceneRect(notice);
    QVERIFY2(!titleRect.intersects(noticeRect), "the notice covers the title");
    // The title must start inside the window and the notice must end inside it.
    QVERIFY(titleRect.left() >= 0 && noticeRect.right() <= dialog->width());
    QStringList problems = LayoutChecks::cutTexts(notice);
    problems << LayoutChecks::cutTexts(title);
    // The type name is everything before the first space, for example "FmError" or
    // "EditFormWindow", and names the screenshot.
    const QString name = QString::fromLatin1(element.left(element.indexOf(' ')));
    // The screenshot is saved before the text checks fail the test, so a bad layout still leaves
    // an image.
    QVERIFY(grabShown(dialog).save(
        screenshotDir() + QStringLiteral("/NoticeBesideTitle-%1-%2.png").arg(name).arg(int(fontSize))));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));

    // Another window takes the keyboard: the notice is told there, not here.
    QQuickWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(!notice->isVisible());
    dialog->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_VERIFY(notice->isVisible());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

/** Spies on every answer signal of a dialog ("dialogResult...") by its signature. */
static QHash<QByteArray, QSharedPointer<QSignalSpy>> answerSpies(QObject *dialog)
{
    // Scans every method of the dialog's meta-object, inherited ones included, and keeps the
    // signals whose names start with dialogResult. Keys are signatures such as
    // "dialogResult(bool)" or "dialogResultYes()". QSignalSpy cannot be copied, so each spy is
    // held through a shared pointer.
    QHash<QByteArray, QSharedPointer<QSignalSpy>> spies;
    const QMetaObject *meta = dialog->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name().startsWith("dialogResult"))
            spies.insert(method.methodSignature(), QSharedPointer<QSignalSpy>::create(dialog, method));
    }
    return spies;
}

void TestComponents::dialogs_escapeClosesWithoutAnAnswer_data()
{
    QTest::addColumn<QByteArray>("element");
    // The item that has the keyboard when Escape comes; empty for the one the dialog gives it on opening.
    QTest::addColumn<QString>("focused");
    // Each dialog is tried with the keyboard on a field and on a button, or as it opens.
    QTest::newRow("a question, typing the answer") << QByteArray("FmQuery {}") << "edtValue";
    QTest::newRow("a question, on its OK button") << QByteArray("FmQuery {}") << "btnOk";
    QTest::newRow("a yes/no question, on yes") << QByteArray("FmMessageBoxYN {}") << "btnYes";
    QTest::newRow("a yes/no question, on no") << QByteArray("FmMessageBoxYN {}") << "btnNo";
    QTest::newRow("the firm's settings, typing the name") << QByteArray("FmSettings {}") << "edtFirmName";
    QTest::newRow("the firm's settings, on cancel") << QByteArray("FmSettings {}") << "btnCancel";
    QTest::newRow("a calendar, as it opens") << QByteArray("FmCalendar {}") << "";
    QTest::newRow("a date and time calendar, on the hour") << QByteArray("FmCalendarDT {}") << "spHour";
    QTest::newRow("an edit form, as it opens") << QByteArray("EditFormWindow {}") << "";
    QTest::newRow("an edit form, on cancel") << QByteArray("EditFormWindow {}") << "btnCancel";
    QTest::newRow("the error form, on OK") << QByteArray("FmError {}") << "btnOk";
    QTest::newRow("an information, on OK") << QByteArray("FmInfo { text: \"Готово\" }") << "btnOk";
}

void TestComponents::dialogs_escapeClosesWithoutAnAnswer()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, focused);
    QQuickWindow *dialog = showDialog(element);
    QVERIFY(dialog);
    // An empty name leaves the keyboard where the dialog put it on opening.
    if (!focused.isEmpty()) {
        auto *item = qobject_cast<QQuickItem *>(find(focused));
        QVERIFY(item);
        item->forceActiveFocus();
    }
    // Escape is only sent once some item of the dialog has the keyboard, so the key is handled
    // inside the dialog.
    QTRY_VERIFY(dialog->activeFocusItem());
    // The spies are made just before the key, so nothing emitted while opening is counted.
    const auto spies = answerSpies(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!dialog->isVisible());
    // Escape closes without emitting any answer signal.
    for (auto it = spies.cbegin(); it != spies.cend(); ++it)
        QVERIFY2(it.value()->isEmpty(), it.key().constData());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::dialogs_crossCloses_data()
{
    QTest::addColumn<QByteArray>("element");
    // The one answer the cross gives, with its argument; empty where it gives none.
    QTest::addColumn<QByteArray>("answer");
    // Only FmQuery answers when its cross is clicked, with dialogResult(bool); the other dialogs
    // close silently.
    QTest::newRow("a question tells the caller no answer came")
        << QByteArray("FmQuery {}") << QByteArray("dialogResult(bool)");
    QTest::newRow("a yes/no question answers nothing") << QByteArray("FmMessageBoxYN {}") << QByteArray();
    QTest::newRow("the firm's settings") << QByteArray("FmSettings {}") << QByteArray();
    QTest::newRow("a calendar") << QByteArray("FmCalendar {}") << QByteArray();
    QTest::newRow("a date and time calendar") << QByteArray("FmCalendarDT {}") << QByteArray();
    QTest::newRow("an edit form") << QByteArray("EditFormWindow {}") << QByteArray();
    QTest::newRow("the error form") << QByteArray("FmError {}") << QByteArray();
}

void TestComponents::dialogs_crossCloses()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, answer);
    QQuickWindow *dialog = showDialog(element);
    QVERIFY(dialog);
    auto *cross = qobject_cast<QQuickItem *>(find(QStringLiteral("btnClose")));
    QVERIFY(cross);
    QVERIFY(cross->isVisible());
    const auto spies = answerSpies(dialog);
    // Clicks the middle of the cross button, mapped to window coordinates.
    QTest::mouseClick(
        dialog, Qt::LeftButton, {}, cross->mapToScene(QPointF(cross->width() / 2, cross->height() / 2)).toPoint());
    QTRY_VERIFY(!dialog->isVisible());
    for (auto it = spies.cbegin(); it != spies.cend(); ++it)
        QVERIFY2(it.value()->size() == (it.key() == answer ? 1 : 0), it.key().constData());
    if (!answer.isEmpty())
        QCOMPARE(spies.value(answer)->at(0).at(0).toBool(), false);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::editForm_enterThatNoFieldTookSaves_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Return as the form opens") << int(Qt::Key_Return) << "";
    QTest::newRow("Enter on a check box") << int(Qt::Key_Enter) << "chkHolder";
}

void TestComponents::editForm_enterThatNoFieldTookSaves()
{
    QFETCH(int, key);
    QFETCH(QString, focused);
    // A check box inside the form gives the keyboard somewhere that does not take Enter;
    // prpCanSave lets the form save.
    QQuickWindow *form = showDialog("EditFormWindow { prpCanSave: true; CheckBox { objectName: \"chkHolder\" } }");
    QVERIFY(form);
    // An empty name leaves the keyboard where the form put it on opening.
    if (!focused.isEmpty())
        qobject_cast<QQuickItem *>(find(focused))->forceActiveFocus();
    QTRY_VERIFY(form->activeFocusItem());
    QSignalSpy saved(form, SIGNAL(dialogResultYes()));
    // Return as the form opens, and Enter on the check box, must both save once.
    QTest::keyClick(form, Qt::Key(key));
    QCOMPARE(saved.count(), 1);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::load_componentWithoutWarnings_data()
{
    // Each row gives the QML of one component, a property and the value that property must reach.
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("BtnSmall") << "BtnSmall { text: \"+\" }"
                              << "width" << QVariant(25);
    QTest::newRow("BtnRectngl") << "BtnRectngl { hint: \"Товары\"; hintkey: \"F2\" }"
                                << "width" << QVariant(120);
    QTest::newRow("SButton") << "SButton { text: \"OK\" }"
                             << "width" << QVariant(100);
    QTest::newRow("ListSelector") << "ListSelector { width: 200; height: 100\n model: DummyListModel {} }"
                                  << "currentIndex" << QVariant(0);
    QTest::newRow("MyListView demo rows") << "MyListView { height: 100 }"
                                          << "count" << QVariant(2);
    QTest::newRow("DummyTableDataModel") << "TableView { width: 100; height: 100\n delegate: Text { required property "
                                            "var display\n text: display }\n model: DummyTableDataModel {} }"
                                         << "rows" << QVariant(3);
    QTest::newRow("DummyKassaChecked") << "ListView { delegate: Item {}\n model: DummyKassaChecked {} }"
                                       << "count" << QVariant(3);
    QTest::newRow("DummyUsersChecked") << "ListView { delegate: Item {}\n model: DummyUsersChecked {} }"
                                       << "count" << QVariant(3);
    QTest::newRow("DummySalesGroupChecked") << "ListView { delegate: Item {}\n model: DummySalesGroupChecked {} }"
                                            << "count" << QVariant(4);
    QTest::newRow("ModelTblContextMenu2") << "ListView { delegate: Item {}\n model: ModelTblContextMenu2 {} }"
                                          << "count" << QVariant(3);
    QTest::newRow("ModelTblContextMenuOnlyCreate")
        << "ListView { delegate: Item {}\n model: ModelTblContextMenuOnlyCreate {} }"
        << "count" << QVariant(1);
    QTest::newRow("FmTooltip") << "FmTooltip {}"
                               << "width" << QVariant(300);
}

void TestComponents::load_componentWithoutWarnings()
{
    QFETCH(QString, element);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    // The element is wrapped in a window and a full-size Item, so each component has a parent to
    // size against.
    const QByteArray qml
        = "import QtQuick\nimport QtQuick.Window\nimport \"../components\"\nimport \"../static_data\"\n"
          "Window { visible: true; width: 400; height: 300\n"
          "Item { anchors.fill: parent\n"
        + element.toUtf8() + "\n}\n}\n";
    QVERIFY(loadInline(qml));
    auto *window = qobject_cast<QQuickWindow *>(m_root);
    // value(0) returns nullptr on an empty list, so a missing Item fails the QVERIFY below instead
    // of crashing.
    QQuickItem *holder = window->contentItem()->childItems().value(0);
    QVERIFY(holder);
    // The element is the only declared child of the Item, so it is the first QObject child.
    QObject *obj = holder->children().value(0);
    QVERIFY(obj);
    // Retried because counts and sizes such as rows may only be set after the first layout.
    QTRY_COMPARE(obj->property(property.toLatin1()), expected);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::progress_coversParentWhileShown()
{
    // A MouseArea under the progress overlay counts the clicks that get through to the window.
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Window
Window {
    visible: true; width: 640; height: 480
    property int clicks: 0
    MouseArea { anchors.fill: parent; onClicked: clicks++ }
    FmProgress { objectName: "progress"; progress: 0.25 }
}
)"));
    auto *window = qobject_cast<QQuickWindow *>(m_root);
    auto *progress = qobject_cast<QQuickItem *>(find(QStringLiteral("progress")));
    QVERIFY(!progress->isVisible());
    // While the overlay is hidden, a click reaches the area and clicks becomes 1.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(m_root->property("clicks").toInt(), 1);
    QMetaObject::invokeMethod(progress, "show");
    // Shown, the overlay fills the whole 640×480 window.
    QCOMPARE(progress->size(), QSizeF(640, 480));
    QCOMPARE(find(QStringLiteral("txtProgress"))->property("text").toString(),
        QStringLiteral("Формируется отчет, ожидайте..."));
    // The same click is taken by the overlay, so clicks stays at 1.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(m_root->property("clicks").toInt(), 1);
    QMetaObject::invokeMethod(progress, "hide");
    // Once the overlay is hidden again, clicks reach the area and clicks becomes 2.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(m_root->property("clicks").toInt(), 2);
}

void TestComponents::button_captionReadable_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    // A new record's "Сохранить" before anything is typed.
    QTest::newRow("disabled") << false;
}

// The caption stands out from the button's face: the contrast of its darkest or lightest pixel with the
// face is at least 3:1 on the forms' dark background.
void TestComponents::button_captionReadable()
{
    QFETCH(bool, enabled);
    // The window takes the dark background colour from ColorsMain.js, and the button sits at
    // 100,40 with the enabled state of the row.
    QVERIFY(loadInline("import QtQuick\nimport QtQuick.Window\nimport \"../components\"\n"
                       "import \"../components/ColorsMain.js\" as Colors\n"
                       "Window { visible: true; width: 300; height: 120; color: Colors.darkGradientColor\n"
                       "  SButton { objectName: \"btn\"; x: 100; y: 40; text: \"Сохранить\"; enabled: "
        + QByteArray(enabled ? "true" : "false") + " }\n}\n"));
    auto *window = qobject_cast<QQuickWindow *>(m_root);
    auto *button = qobject_cast<QQuickItem *>(find(QStringLiteral("btn")));
    QVERIFY(window && button);
    const QImage shot = grabShown(window);
    QVERIFY(shot.save(screenshotDir() + QStringLiteral("/SButton-%1.png").arg(enabled ? "enabled" : "disabled")));
    // The face is the colour most of the button's inside has; the caption the pixel furthest from it.
    const QRect inside = QRect(button->x(), button->y(), button->width(), button->height()).adjusted(6, 6, -6, -6);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x * shot.width() / window->width(), y * shot.height() / window->height())];
    }
    // The face is the colour seen most often inside the button.
    QRgb face = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    }
    // Contrast is the highest ratio between any colour found and the face, starting at 1; white on
    // black gives (1 + 0.05) / (0 + 0.05) = 21.
    double contrast = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double a = luminance(it.key()) + 0.05;
        const double b = luminance(face) + 0.05;
        contrast = std::max(contrast, std::max(a, b) / std::min(a, b));
    }
    QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::editForm_centredOnItsParent()
{
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Window
import "../components"
Window {
    visible: true; x: 100; y: 80; width: 500; height: 400
    EditFormWindow { objectName: "form"; width: 300; height: 200 }
}
)"));
    auto *form = qobject_cast<QQuickWindow *>(find(QStringLiteral("form")));
    QVERIFY(form);
    // The form is 300×200 over a 500×400 parent at 100,80: x = 100 + (500 − 300) / 2 = 200 and y =
    // 80 + (400 − 200) / 2 = 180.
    QMetaObject::invokeMethod(form, "centreOnParent");
    QCOMPARE(form->position(), QPoint(200, 180));
    // A parent near the screen's edge: the form stays on the screen.
    auto *owner = qobject_cast<QQuickWindow *>(m_root);
    // Moved to −300,−200, the centred position would be −200,−100, which lies off the screen.
    owner->setPosition(-300, -200);
    QMetaObject::invokeMethod(form, "centreOnParent");
    // Instead, the form stops at the top-left corner of its screen.
    QCOMPARE(form->position(), form->screen()->geometry().topLeft());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// Closed with Escape, the list leaves the keyboard where it was, so that the next Escape reaches the form.
void TestComponents::listBoxSelect_givesTheKeyboardBack()
{
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../static_data"
Window {
    visible: true; width: 600; height: 500
    Item {
        anchors.fill: parent
        TextField { objectName: "field"; focus: true }
        FmListBoxSelect { objectName: "box"; parent: Overlay.overlay; smallSize: true; model: DummyListModel {} }
    }
}
)"));
    auto *window = qobject_cast<QQuickWindow *>(m_root);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window, TestWaits::limitMs()));
    auto *field = qobject_cast<QQuickItem *>(find(QStringLiteral("field")));
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    QObject *box = find(QStringLiteral("box"));
    QMetaObject::invokeMethod(box, "open");
    QTRY_VERIFY(box->property("opened").toBool());
    // Opening the list takes the keyboard away from the field.
    QVERIFY(!field->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!box->property("visible").toBool());
    QTRY_VERIFY(field->hasActiveFocus());
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestComponents::hoverTip_neverOverAPopup_data()
{
    QTest::addColumn<QByteArray>("popup");
    // The popup is 500×300 from the window's left edge: at y 100 it leaves the button at 40,40
    // uncovered, and at y 0 it covers it.
    QTest::newRow("a modal dialog beside the button") << QByteArray("modal: true; y: 100");
    QTest::newRow("a modal dialog over the button") << QByteArray("modal: true; y: 0");
    // Its shade lets the pointer's hover through to the button.
    QTest::newRow("a shaded dialog beside the button") << QByteArray("modal: false; dim: true; y: 100");
}

// The pointer comes onto a button while a dialog is up over the window: the button's tooltip would be
// drawn over the dialog, and does not show.
void TestComponents::hoverTip_neverOverAPopup()
{
    QFETCH(QByteArray, popup);
    QVERIFY(loadInline(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
Window {
    visible: true; width: 600; height: 500
    BtnSmall { objectName: "btn"; x: 40; y: 40; tooltipText: "Экспорт списка товаров" }
    Popup { objectName: "dialog"; width: 500; height: 300; closePolicy: Popup.NoAutoClose; )"
        + popup + R"( }
}
)"));
    auto *window = qobject_cast<QQuickWindow *>(m_root);
    auto *button = qobject_cast<QQuickItem *>(find(QStringLiteral("btn")));
    QObject *tip = findByName(button, QStringLiteral("hoverTip"));
    QObject *area = button->property("mouseArea").value<QObject *>();
    QObject *dialog = find(QStringLiteral("dialog"));
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());

    // The pointer first rests at a point outside both the popup and the button, so the next move
    // enters the button.
    QTest::mouseMove(window, QPoint(300, 450));
    QTest::mouseMove(window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    // Either the dialog keeps the pointer from the button, or the tip is let go as it comes.
    QTRY_VERIFY(!area->property("containsMouse").toBool() || tip->property("prpDismissed").toBool());
    // Whichever way it is stopped, the tip is never visible while the dialog is up.
    QVERIFY(!tip->property("visible").toBool());
    QVERIFY(grabShown(window).save(screenshotDir()
        + QStringLiteral("/hoverTip_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// Creates the application and runs every private slot in declaration order; the moc include is
// needed because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"
