// The report pages with the program's own models against the demo server: opened from the reports
// menu, run over the sample month, their totals and texts, the red date field, the dates kept per
// report, search, spreadsheet export and the goods tab opened from a row.
#include "FileOpenRecorder.h"
#include "ScreenModelsTestBase.h"
#include "TemporaryHome.h"
#include "TypedKeys.h"
#include "XlsxReader.h"

#include "ReportTableModel.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {
// The storage keys that are ticked in a report's storages box through toggleValue. The gross
// income data expects the report's description to show each key as a place name.
const QString kMainStore = QStringLiteral("4919f6af-e768-5b80-aa4d-91b1686e4b8e");
const QString kSalesFloor = QStringLiteral("fa7eefbc-90ff-5400-bc4f-f3acac02b504");
// The sample data's sales and income prices all fall in this month.
const QString kMonthStart = QStringLiteral("01.03.2024");
// Dates are typed into the date fields as dd.MM.yyyy text. The rest goods report takes kMonthEnd
// as its one date; the other reports run over kMonthStart to kMonthEnd.
const QString kMonthEnd = QStringLiteral("31.03.2024");
} // namespace

// Each test opens its report page through the reports menu of a fresh window, fills the filters,
// runs the report and checks the page, its model, the settings or the exported file. One temporary
// home serves the whole run, and init empties its settings and documents folder before every test.
class TestReportScreens : public ScreenModelsTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menu_opensEachReportAndRunsIt_data();
    void menu_opensEachReportAndRunsIt();
    void menu_keysTypedAsItShowsPickFromIt_data();
    void menu_keysTypedAsItShowsPickFromIt();
    void grossIncome_bottomBarShowsTheModelsTotals_data();
    void grossIncome_bottomBarShowsTheModelsTotals();
    void incomePrices_documentNumberNarrowsTheRows_data();
    void incomePrices_documentNumberNarrowsTheRows();
    void incomePrices_clearingTheNumberRunsTheReportAgain();
    void sales_filtersReachTheReport_data();
    void sales_filtersReachTheReport();
    void sales_bottomBarFollowsTheSelection();
    void sales_groupingKeptVatChoiceNot();
    void restGoods_oneDateAndTheMemoColumn();
    void movementGoods_endDateFollowsTheSearch();
    void dates_unreadableFieldTurnsRed_data();
    void dates_unreadableFieldTurnsRed();
    void dates_keptPerReportAfterARun();
    void dates_newStartChosenInTheCalendar_data();
    void dates_newStartChosenInTheCalendar();
    void search_selectsTheRowFound_data();
    void search_selectsTheRowFound();
    void search_typedAtOnceAfterCtrlF_data();
    void search_typedAtOnceAfterCtrlF();
    void export_writesTheTableUnderItsTitle_data();
    void export_writesTheTableUnderItsTitle();
    void enterOnRow_opensTheGoodsTabSearchingIt();
    void copy_menuListsTheSelectedRowsValues_data();
    void copy_menuListsTheSelectedRowsValues();

private:
    // openReport, fieldText and dateColor answer nullptr, a placeholder text or an invalid colour
    // when something is missing, so the calling test's own check fails with a readable message.
    QObject *openReport(int menuIndex, const QString &screen);
    void run(QObject *page, const QString &from, const QString &to);
    QString cell(const QString &modelName, int row, int column) const;
    QString fieldText(QObject *page, const QString &name) const;
    void tick(QObject *page, const QString &box, const QStringList &values);
    QStringList headers(const QString &modelName) const;
    QColor dateColor(QObject *page, const QString &dayFilter) const;

    // Owned here and deleted in cleanupTestCase. Deleting it removes the folder, together with the
    // settings and exports the run left in it.
    QTemporaryDir *m_home = nullptr;
    // The documents folder that useTemporaryHome returned for m_home. init deletes and recreates
    // it for every test, and the export test looks for its files there.
    QString m_documents;
    // HOME and XDG_CONFIG_HOME as they were before the switch. cleanupTestCase puts both back,
    // after the last test has run.
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

void TestReportScreens::initTestCase()
{
    prepareFormTests();
    Vorel::registerRecordTypes();
    // The pages keep their dates in the settings and export into the documents folder, both in a
    // home of the test's own. One home for the whole run: Qt reads the settings folder once per
    // process, so a later home would not be used for the settings.
    m_oldHome = qgetenv("HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Kept on the heap so the folder outlives initTestCase and lasts until cleanupTestCase.
    m_home = new QTemporaryDir;
    m_documents = useTemporaryHome(m_home->path());
    // An empty path stops the run here, because every export path and the cleared folder in init
    // are built on it.
    QVERIFY(!m_documents.isEmpty());
}

void TestReportScreens::cleanupTestCase()
{
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    // Deleted only after the environment is restored, so nothing still points HOME at a folder
    // that is gone.
    delete m_home;
    m_home = nullptr;
}

// Settings are cleared and the folder is recreated before initScreens. Pages built there find no
// kept dates, which dates_keptPerReportAfterARun relies on when it expects an empty start on a
// report's first opening.
void TestReportScreens::init()
{
    // Every test starts from empty settings and an empty documents folder.
    QSettings().clear();
    // removeRecursively removes the documents folder itself, so it has to be created again before
    // an export can write into it.
    QDir(m_documents).removeRecursively();
    QVERIFY(QDir().mkpath(m_documents));
    initScreens(true);
}

// The drop notices set in the tests capture a local counter by reference. Clearing the notice
// before the screens go keeps a later dropped key from writing through a dangling reference.
void TestReportScreens::cleanup()
{
    // A test that counts dropped keys and fails midway leaves no notice behind pointing at its counter.
    WaitInputGuard::setDropNotice(nullptr);
    cleanupScreens();
}

// Opens a report the way the operator does: F12 shows the reports menu, the code waits until the
// guard has stopped reading the box, sets the menu's index and calls choose. It then waits for the
// menu to close and returns the stack's top page, but only when that page is named screen. Any
// timeout or a wrong page gives nullptr. For example, openReport(3, "scrReportGrossIncome") picks
// the fourth entry of the menu.
QObject *TestReportScreens::openReport(int menuIndex, const QString &screen)
{
    // Only the first call in a test loads the window. Later calls reuse it, so opening another
    // report and coming back works on the same page objects.
    if (!m_window && !load())
        return nullptr;
    press(Qt::Key_F12);
    QObject *menu = find(QStringLiteral("menuReports"));
    if (!menu || !QTest::qWaitFor([menu] { return menu->property("visible").toBool(); }, TestWaits::limitMs()))
        return nullptr;
    // The operator reads the list before picking from it; a key pressed sooner would be dropped, and so would
    // the key that follows the pick as one burst with it.
    if (!QTest::qWaitFor([] { return !WaitInputGuard::isReadingBox(); }, TestWaits::limitMs()))
        return nullptr;
    // Menu order as the tests use it: 0 sales, 1 goods rests, 2 goods movement, 3 gross income, 4
    // income prices.
    menu->setProperty("currentIndex", menuIndex);
    QMetaObject::invokeMethod(menu, "choose");
    if (!QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, TestWaits::limitMs()))
        return nullptr;
    // A page of another name means the menu opened a different report, and that is reported as
    // nullptr rather than handing back the wrong page.
    auto *top = qvariant_cast<QQuickItem *>(find(QStringLiteral("stack"))->property("currentItem"));
    return top && top->objectName() == screen ? top : nullptr;
}

// Types both dates and clicks Refresh. Callers read rows, totals and settings right after it with
// no wait. An empty to leaves the end field blank, as for the rest goods report.
void TestReportScreens::run(QObject *page, const QString &from, const QString &to)
{
    findByName(page, QStringLiteral("dayFrom"))->setProperty("text", from);
    findByName(page, QStringLiteral("dayTo"))->setProperty("text", to);
    QMetaObject::invokeMethod(findByName(page, QStringLiteral("btnRefresh")), "clicked");
}

// Display text of one cell of the model registered under modelName, at the given row and column.
QString TestReportScreens::cell(const QString &modelName, int row, int column) const
{
    auto *table = qobject_cast<QAbstractItemModel *>(model(modelName));
    return table->data(table->index(row, column)).toString();
}

// A missing field yields "<no name>", so a QCOMPARE against it fails and names the field instead
// of dereferencing null.
QString TestReportScreens::fieldText(QObject *page, const QString &name) const
{
    QObject *field = findByName(page, name);
    return field ? field->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// Ticks each value in a multi-choice box by calling its toggleValue with true. It adds to what is
// already ticked and never unticks.
void TestReportScreens::tick(QObject *page, const QString &box, const QStringList &values)
{
    QObject *choice = findByName(page, box);
    QVERIFY2(choice, qPrintable(box));
    for (const QString &value : values)
        QMetaObject::invokeMethod(choice, "toggleValue", Q_ARG(QVariant, value), Q_ARG(QVariant, true));
}

// Horizontal header titles in column order. The sales tests drop the first four with mid(4) to
// keep only the period columns.
QStringList TestReportScreens::headers(const QString &modelName) const
{
    auto *table = qobject_cast<QAbstractItemModel *>(model(modelName));
    QStringList titles;
    for (int column = 0; column < table->columnCount(); ++column)
        titles << table->headerData(column, Qt::Horizontal).toString();
    return titles;
}

// The date filter item holds its edit as edtDateField, and the colour is read from there. A
// missing edit gives an invalid QColor, which equals neither red nor black.
QColor TestReportScreens::dateColor(QObject *page, const QString &dayFilter) const
{
    QObject *field = findByName(findByName(page, dayFilter), QStringLiteral("edtDateField"));
    return field ? field->property("color").value<QColor>() : QColor();
}

// menuIndex is the entry picked in the reports menu, screen is the page it should open, title is
// the caption, rows is the expected row count after the month's run, and bottomBar says whether
// the page shows a bottom bar.
void TestReportScreens::menu_opensEachReportAndRunsIt_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("bottomBar");

    // Six goods sold over the month (a sale wholly returned sums to nothing); twelve goods lie in
    // the places or moved; seven goods sold or returned and the totals row; five income prices.
    QTest::newRow("sales") << 0 << "scrReportSales"
                           << "modelReportSales"
                           << "Отчет \"Продажи товаров\"" << 6 << true;
    QTest::newRow("goods rests") << 1 << "scrReportRestGoods"
                                 << "modelReportRestGoods"
                                 << "Отчет \"Остатки товаров\"" << 12 << true;
    QTest::newRow("goods movement") << 2 << "scrReportMovementGoods"
                                    << "modelReportMovementGoods"
                                    << "Отчет \"Движение товаров\"" << 12 << true;
    // Eight rows here: seven goods and the totals row.
    QTest::newRow("gross income") << 3 << "scrReportGrossIncome"
                                  << "modelReportGrossIncome"
                                  << "Отчет \"Реализация и прибыль\"" << 8 << true;
    // Income prices is the one report without a bottom bar.
    QTest::newRow("income prices") << 4 << "scrReportIncomePrices"
                                   << "modelReportIncomePrices"
                                   << "Отчет \"Цены поступлений товаров\"" << 5 << false;
}

void TestReportScreens::menu_opensEachReportAndRunsIt()
{
    QFETCH(int, menuIndex);
    QFETCH(QString, screen);
    QFETCH(QString, modelName);
    QFETCH(QString, title);
    QFETCH(int, rows);
    QFETCH(bool, bottomBar);

    QObject *page = openReport(menuIndex, screen);
    QVERIFY(page);
    // The page reports its model as ready before anything has run.
    QVERIFY(page->property("modelReady").toBool());
    QCOMPARE(page->property("mainWindow").value<QObject *>(), mainWindow());
    QCOMPARE(fieldText(page, "txtCaption"), title);
    QCOMPARE(findByName(page, "table")->property("model").value<QObject *>(), model(modelName));

    // The spy is attached before the run, so it catches every progress value the run sends, up to
    // the final 1.0.
    QSignalSpy progress(model(modelName), SIGNAL(sgnSetProgress(double)));
    run(page, kMonthStart, kMonthEnd);
    // The page's count and the model's getRowsCount must agree with each other and with the
    // expected number.
    QCOMPARE(page->property("prpRowsCount").toInt(), rows);
    int modelRows = 0;
    QMetaObject::invokeMethod(model(modelName), "getRowsCount", Q_RETURN_ARG(int, modelRows));
    QCOMPARE(modelRows, rows);
    // The overlay followed the run to its end and is gone.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().value(0).toDouble(), 1.0);
    QObject *overlay = findByName(page, "fmProgress");
    QCOMPARE(overlay->property("progress").toDouble(), 1.0);
    QVERIFY(!overlay->property("visible").toBool());
    QCOMPARE(findByName(page, "bottomBar")->property("visible").toBool(), bottomBar);
    // The table view takes up the new row count after the model does, so this one check waits.
    QTRY_COMPARE(findByName(page, "table")->property("rows").toInt(), rows);

    // Every column title reads whole in its column, the last one too (seen with the table scrolled
    // to its right end).
    QObject *table = findByName(page, "table");
    auto *header = qobject_cast<QQuickItem *>(findByName(page, "header"));
    // Walks the header's item tree and collects the text of every visible item that has a
    // truncated property and either reports itself truncated or needs more width than it has. The
    // half-pixel margin keeps fractional widths from counting as cut.
    auto titlesCut = [header]() {
        QStringList cut;
        // Held in a std::function so the lambda can call itself for each child.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *it) {
            if (it->isVisible() && it->metaObject()->indexOfProperty("truncated") >= 0
                && (it->property("truncated").toBool() || it->implicitWidth() > it->width() + 0.5))
                cut << it->property("text").toString();
            for (QQuickItem *child : it->childItems())
                walk(child);
        };
        walk(header);
        return cut;
    };
    QVERIFY2(titlesCut().isEmpty(), qPrintable(titlesCut().join(QStringLiteral("; "))));
    // How far the table can scroll right. For example, a content width of 1200 in an 800-wide view
    // gives 400. Zero or less means every column already fits, and the scrolled check is skipped.
    const qreal rightEnd = table->property("contentWidth").toReal() - qobject_cast<QQuickItem *>(table)->width();
    if (rightEnd > 0) {
        table->setProperty("contentX", rightEnd);
        // The header scrolls after the table does, so the check waits for it to reach the same
        // contentX before looking at the titles.
        QTRY_COMPARE(header->property("contentX").toReal(), rightEnd);
        QVERIFY2(titlesCut().isEmpty(), qPrintable(titlesCut().join(QStringLiteral("; "))));
        QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/%1-right.png").arg(screen)));
        // Scrolled back so the full-page picture taken next shows the left side.
        table->setProperty("contentX", 0);
    }

    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/%1.png").arg(screen)));
    // m_helper->errors collects the messages shown to the operator, and a normal run shows none.
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// The same three keys at three typing speeds, down to 30 ms apart.
void TestReportScreens::menu_keysTypedAsItShowsPickFromIt_data()
{
    QTest::addColumn<int>("msApart");

    QTest::newRow("F12, Down and Return 0.3 s apart") << 300;
    QTest::newRow("F12, Down and Return 0.1 s apart") << 100;
    QTest::newRow("F12, Down and Return 30 ms apart") << 30;
}

void TestReportScreens::menu_keysTypedAsItShowsPickFromIt()
{
    // The operator opened the menu to pick from it: the Down typed right after it showed moves to the second
    // report, and Return opens that one.
    QFETCH(int, msApart);
    QVERIFY(load());
    int dropped = 0;
    // Counts every key the input guard drops. Any dropped key would mean the menu was still being
    // read while the operator typed.
    WaitInputGuard::setDropNotice([&dropped](int keys, int, bool) { dropped += keys; });
    TypedKeys::keyAt(m_window, Qt::Key_F12, QString(), 1500);
    QObject *menu = find(QStringLiteral("menuReports"));
    QVERIFY(menu && menu->property("visible").toBool());
    // Down moves the menu from its first entry to the second, goods rests, and Return opens it.
    TypedKeys::keyAt(m_window, Qt::Key_Down, QString(), msApart);
    TypedKeys::keyAt(m_window, Qt::Key_Return, QStringLiteral("\r"), msApart);
    QTRY_VERIFY(!menu->property("visible").toBool());
    auto *top = qvariant_cast<QQuickItem *>(find(QStringLiteral("stack"))->property("currentItem"));
    QVERIFY(top);
    QCOMPARE(top->objectName(), QStringLiteral("scrReportRestGoods"));
    // Zero drops at every speed, including 30 ms.
    QCOMPARE(dropped, 0);
}

// storages holds the keys ticked in the storages box, with none meaning all places. from is the
// start date and the end is always kMonthEnd. rows counts the totals row. sellingTotal is read
// from that row's seventh column, and description is the text under the title.
void TestReportScreens::grossIncome_bottomBarShowsTheModelsTotals_data()
{
    QTest::addColumn<QStringList>("storages");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("sellingTotal");
    QTest::addColumn<QString>("description");

    QTest::newRow("all places") << QStringList() << kMonthStart << 8 << "31.51"
                                << "За период с 01.03.2024 по 31.03.2024";
    QTest::newRow("sales floor") << QStringList {kSalesFloor} << kMonthStart << 8 << "31.51"
                                 << "За период с 01.03.2024 по 31.03.2024 по местам хранения:Торговый зал";
    // Ticked sales floor first, yet the description names the main store first, so the names do
    // not follow the order of ticking.
    QTest::newRow("both places")
        << QStringList {kSalesFloor, kMainStore} << kMonthStart << 8 << "31.51"
        << "За период с 01.03.2024 по 31.03.2024 по местам хранения:Основной склад, Торговый зал";
    // Nothing was sold from the main store, so only the totals row remains, at 0.00.
    QTest::newRow("nothing sold there") << QStringList {kMainStore} << kMonthStart << 1 << "0.00"
                                        << "За период с 01.03.2024 по 31.03.2024 по местам хранения:Основной склад";
    // No sales fall on 31 March, so again only the totals row is left.
    QTest::newRow("the last day only") << QStringList() << kMonthEnd << 1 << "0.00"
                                       << "За период с 31.03.2024 по 31.03.2024";
}

void TestReportScreens::grossIncome_bottomBarShowsTheModelsTotals()
{
    QFETCH(QStringList, storages);
    QFETCH(QString, from);
    QFETCH(int, rows);
    QFETCH(QString, sellingTotal);
    QFETCH(QString, description);

    QObject *page = openReport(3, QStringLiteral("scrReportGrossIncome"));
    QVERIFY(page);
    QObject *box = findByName(page, "cbxStorages");
    QVERIFY(box);
    // With nothing ticked, the box reads as all places.
    QCOMPARE(box->property("displayText").toString(), QStringLiteral("<ВСЕ МЕСТА>"));
    for (const QString &storage : storages)
        QMetaObject::invokeMethod(box, "toggleValue", Q_ARG(QVariant, storage), Q_ARG(QVariant, true));
    if (!storages.isEmpty())
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Места (%1)").arg(storages.size()));

    run(page, from, kMonthEnd);
    // The bottom bar counts every row, the totals row included, as in "Строк 8".
    QCOMPARE(fieldText(page, "txtTotals"), QStringLiteral("Строк %1").arg(rows));
    QString modelDescription;
    QMetaObject::invokeMethod(
        model("modelReportGrossIncome"), "getFilterTextDescription", Q_RETURN_ARG(QString, modelDescription));
    QCOMPARE(modelDescription, description);
    // The page's second line shows the same text the model builds for its description.
    QCOMPARE(fieldText(page, "txtSecondLine"), description);
    // The totals row is always the last one, marked in its second column.
    QCOMPARE(cell("modelReportGrossIncome", rows - 1, 1), QStringLiteral("ИТОГО"));
    QCOMPARE(cell("modelReportGrossIncome", rows - 1, 6), sellingTotal);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// typed is the text put in the document number field, and goods is the sorted list of goods names
// the report should then show.
void TestReportScreens::incomePrices_documentNumberNarrowsTheRows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("goods");

    QTest::newRow("one income") << "150" << QStringList {"Хлеб «Дарницкий» нарезной"};
    // After trimming, "15" matches only document 15 and not document 150, so the number is matched
    // whole.
    QTest::newRow("blanks trimmed") << "  15 " << QStringList {"Кефир 2,5% 0,9 л", "Молоко 3,2% 1 л"};
    // "1" is part of both numbers yet matches neither, so a number is not matched as a substring.
    QTest::newRow("no such number") << "1" << QStringList();
    // An empty number drops the filter: all five prices, with the milk's three.
    QTest::newRow("every document") << ""
                                    << QStringList {"Кефир 2,5% 0,9 л", "Молоко 3,2% 1 л", "Молоко 3,2% 1 л",
                                           "Молоко 3,2% 1 л", "Хлеб «Дарницкий» нарезной"};
}

void TestReportScreens::incomePrices_documentNumberNarrowsTheRows()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, goods);

    QObject *page = openReport(4, QStringLiteral("scrReportIncomePrices"));
    QVERIFY(page);
    findByName(page, "dayFrom")->setProperty("text", kMonthStart);
    findByName(page, "dayTo")->setProperty("text", kMonthEnd);
    // Enter in the number field runs the report.
    QQuickItem *field = qobject_cast<QQuickItem *>(findByName(page, "edtDocNumField"));
    QVERIFY(field);
    field->setProperty("text", typed);
    field->forceActiveFocus();
    // Return in the number field runs the report without the Refresh button being clicked.
    QTest::keyClick(m_window, Qt::Key_Return);

    QCOMPARE(page->property("prpRowsCount").toInt(), goods.size());
    QStringList shown;
    for (int row = 0; row < goods.size(); ++row) {
        shown << cell("modelReportIncomePrices", row, 0);
        // Column 4 holds the document number, and each row must carry the trimmed number typed.
        // With a blank number the cell is compared with itself, so any document passes.
        QCOMPARE(cell("modelReportIncomePrices", row, 4),
            typed.trimmed().isEmpty() ? cell("modelReportIncomePrices", row, 4) : typed.trimmed());
    }
    // Sorted so the comparison does not depend on the order of the rows.
    shown.sort();
    QCOMPARE(shown, goods);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestReportScreens::incomePrices_clearingTheNumberRunsTheReportAgain()
{
    QObject *page = openReport(4, QStringLiteral("scrReportIncomePrices"));
    QVERIFY(page);
    findByName(page, "dayFrom")->setProperty("text", kMonthStart);
    findByName(page, "dayTo")->setProperty("text", kMonthEnd);
    // Starts from a run narrowed to document 150, which gives one row.
    findByName(page, "edtDocNumField")->setProperty("text", QStringLiteral("150"));
    QMetaObject::invokeMethod(findByName(page, "btnRefresh"), "clicked");
    QCOMPARE(page->property("prpRowsCount").toInt(), 1);

    // The "x" of the number field empties it and shows every document's prices again.
    const int requests = int(m_server->records().size());
    QMetaObject::invokeMethod(findByName(page, "edtDocNumClear"), "clicked");
    QCOMPARE(findByName(page, "edtDocNumField")->property("text").toString(), QString());
    QCOMPARE(int(m_server->records().size()), requests + 1);
    // Five rows again, the same as the run with an empty number.
    QCOMPARE(page->property("prpRowsCount").toInt(), 5);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// box is the object name of a multi-choice box to tick, or empty for none. grouping is the index
// in cbxGroupDays: 0 day, 1 ISO week, 2 month, 3 quarter, 4 year. vat is the index in cbxVat, in
// the order any, 0%, 10%, 20%, 25%. periods are the header titles after the four fixed columns.
void TestReportScreens::sales_filtersReachTheReport_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("vat");
    QTest::addColumn<QStringList>("goods");
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<QString>("total");

    // The month's checks: 101 (milk, bread, cheese) and 102 (water, juice) on the first cash box by
    // the cashier on 5 March, the washing powder sold and refunded on the second cash box by the
    // senior cashier, kefir on 6 March; the soap check of 4 March is deleted.
    const QStringList everything {"Вода минеральная «Дарида» 1,5 л", "Кефир 2,5% 0,9 л", "Молоко 3,2% 1 л",
        "Сок яблочный 1 л", "Сыр «Российский» весовой", "Хлеб «Дарницкий» нарезной"};
    QTest::newRow("by day") << "" << QStringList() << 0 << 0 << everything << QStringList {"2024-03-05", "2024-03-06"}
                            << "31.51";
    // Both sale days fall in ISO week 10. 2024 starts on a Monday and 4 March is day 64, so (64 -
    // 1) / 7 + 1 = 10.
    QTest::newRow("by ISO week") << "" << QStringList() << 1 << 0 << everything << QStringList {"2024 нед 10"}
                                 << "31.51";
    QTest::newRow("by month") << "" << QStringList() << 2 << 0 << everything << QStringList {"2024.03"} << "31.51";
    QTest::newRow("by quarter") << "" << QStringList() << 3 << 0 << everything << QStringList {"2024 КВ 1"} << "31.51";
    QTest::newRow("by year") << "" << QStringList() << 4 << 0 << everything << QStringList {"2024"} << "31.51";
    // The 10% and 20% totals add up to the whole month: 20.49 + 11.02 = 31.51.
    QTest::newRow("VAT 10%") << "" << QStringList() << 2 << 2
                             << QStringList {"Кефир 2,5% 0,9 л", "Молоко 3,2% 1 л", "Сыр «Российский» весовой",
                                    "Хлеб «Дарницкий» нарезной"}
                             << QStringList {"2024.03"} << "20.49";
    QTest::newRow("VAT 20%") << "" << QStringList() << 2 << 3
                             << QStringList {"Вода минеральная «Дарида» 1,5 л", "Сок яблочный 1 л"}
                             << QStringList {"2024.03"} << "11.02";
    // No goods carry 25%, so the report has no rows, no period columns and a total of 0.00.
    QTest::newRow("VAT 25%") << "" << QStringList() << 2 << 4 << QStringList() << QStringList() << "0.00";
    // The only sale on the second cash box was refunded, so it sums to nothing and the report is
    // empty.
    QTest::newRow("the second cash box") << "cbxCashboxes" << QStringList {"KB-0002"} << 0 << 0 << QStringList()
                                         << QStringList() << "0.00";
    QTest::newRow("both cash boxes") << "cbxCashboxes" << QStringList {"KB-0001", "KB-0002"} << 0 << 0 << everything
                                     << QStringList {"2024-03-05", "2024-03-06"} << "31.51";
    QTest::newRow("the cashier") << "cbxUsers" << QStringList {"kassir"} << 0 << 0 << everything
                                 << QStringList {"2024-03-05", "2024-03-06"} << "31.51";
    QTest::newRow("the senior cashier") << "cbxUsers" << QStringList {"starshiy"} << 0 << 0 << QStringList()
                                        << QStringList() << "0.00";
    // Dairy alone is 19.14. Out of the 20.49 at 10% VAT, the other 1.35 is the bread.
    QTest::newRow("dairy") << "cbxSalesGroups" << QStringList {"1"} << 0 << 0
                           << QStringList {"Кефир 2,5% 0,9 л", "Молоко 3,2% 1 л", "Сыр «Российский» весовой"}
                           << QStringList {"2024-03-05", "2024-03-06"} << "19.14";
    // A day whose sales all belong to other groups still has its column, empty.
    QTest::newRow("drinks") << "cbxSalesGroups" << QStringList {"4"} << 0 << 0
                            << QStringList {"Вода минеральная «Дарида» 1,5 л", "Сок яблочный 1 л"}
                            << QStringList {"2024-03-05", "2024-03-06"} << "11.02";
}

void TestReportScreens::sales_filtersReachTheReport()
{
    QFETCH(QString, box);
    QFETCH(QStringList, ticked);
    QFETCH(int, grouping);
    QFETCH(int, vat);
    QFETCH(QStringList, goods);
    QFETCH(QStringList, periods);
    QFETCH(QString, total);

    QObject *page = openReport(0, QStringLiteral("scrReportSales"));
    QVERIFY(page);
    if (!box.isEmpty())
        tick(page, box, ticked);
    // Grouping and VAT are set before the run, which reads them as it starts.
    findByName(page, "cbxGroupDays")->setProperty("currentIndex", grouping);
    findByName(page, "cbxVat")->setProperty("currentIndex", vat);
    run(page, kMonthStart, kMonthEnd);

    QStringList shown;
    // Goods names are in the second column, one row per goods item.
    for (int row = 0; row < page->property("prpRowsCount").toInt(); ++row)
        shown << cell("modelReportSales", row, 1);
    shown.sort();
    QCOMPARE(shown, goods);
    // The first four columns are fixed, and the rest are one per period of the grouping chosen.
    QCOMPARE(headers("modelReportSales").mid(4), periods);
    QString modelTotal;
    QMetaObject::invokeMethod(model("modelReportSales"), "getTotalSum", Q_RETURN_ARG(QString, modelTotal));
    QCOMPARE(modelTotal, total);
    // Only the sum part of the bottom bar is checked, since its other parts change with the
    // filters.
    QVERIFY(fieldText(page, "txtTotals").contains(QStringLiteral("Сумма ") + total));
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestReportScreens::sales_bottomBarFollowsTheSelection()
{
    QObject *page = openReport(0, QStringLiteral("scrReportSales"));
    QVERIFY(page);
    QCOMPARE(findByName(page, "header")->property("height").toInt(), 25);
    QObject *cashboxes = findByName(page, "cbxCashboxes");
    // With nothing ticked, the cash box filter reads as all boxes.
    QCOMPARE(cashboxes->property("displayText").toString(), QStringLiteral("<ВСЕ КАССЫ>"));
    tick(page, "cbxCashboxes", {QStringLiteral("KB-0001"), QStringLiteral("KB-0002")});
    QCOMPARE(cashboxes->property("displayText").toString(), QStringLiteral("Кассы (2)"));
    run(page, kMonthStart, kMonthEnd);

    // After a run the first row is selected, and the bar numbers rows from 1.
    QCOMPARE(fieldText(page, "txtTotals"), QStringLiteral("Товаров 6    Сумма 31.51    Строка 1"));
    QCOMPARE(fieldText(page, "txtSecondLine"), cell("modelReportSales", 0, 1));
    // Selecting index 2 shows as "Строка 3", and the second line follows with that row's goods
    // name.
    findByName(page, "table")->setProperty("selectedRow", 2);
    QCOMPARE(fieldText(page, "txtTotals"), QStringLiteral("Товаров 6    Сумма 31.51    Строка 3"));
    QCOMPARE(fieldText(page, "txtSecondLine"), cell("modelReportSales", 2, 1));

    // A run with nothing found leaves no goods name behind.
    run(page, QStringLiteral("01.01.2020"), QStringLiteral("02.01.2020"));
    // The bar still shows "Строка 1" although there are no rows.
    QCOMPARE(fieldText(page, "txtTotals"), QStringLiteral("Товаров 0    Сумма 0.00    Строка 1"));
    QCOMPARE(fieldText(page, "txtSecondLine"), QString());
    QTRY_COMPARE(findByName(page, "table")->property("rows").toInt(), 0);
    // With no rows, only the four fixed columns are left.
    QTRY_COMPARE(findByName(page, "table")->property("columns").toInt(), 4);
    // The view drops its cells at its next polish, before the picture is taken.
    auto *content = qvariant_cast<QQuickItem *>(findByName(page, "table")->property("contentItem"));
    QVERIFY(content);
    // Every cell item must be hidden once the view has caught up, so the empty picture shows no
    // leftover cells.
    QTRY_VERIFY(std::none_of(content->childItems().cbegin(), content->childItems().cend(),
        [](QQuickItem *cellItem) { return cellItem->isVisible(); }));
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/scrReportSales_empty.png")));
}

void TestReportScreens::sales_groupingKeptVatChoiceNot()
{
    QObject *sales = openReport(0, QStringLiteral("scrReportSales"));
    QVERIFY(sales);
    // Quarter grouping and 10% VAT, kept or not across reopening as checked below.
    findByName(sales, "cbxGroupDays")->setProperty("currentIndex", 3);
    findByName(sales, "cbxVat")->setProperty("currentIndex", 2);
    run(sales, kMonthStart, kMonthEnd);
    QCOMPARE(headers("modelReportSales").mid(4), QStringList {"2024 КВ 1"});

    QVERIFY(openReport(3, QStringLiteral("scrReportGrossIncome")));
    // Opening gross income hides the sales page, and the code waits for that before changing it.
    QTRY_VERIFY(!sales->property("visible").toBool());
    // Changed while hidden and never run, so on reopening the page must show the grouping of its
    // last run, 3, and not this 0.
    findByName(sales, "cbxGroupDays")->setProperty("currentIndex", 0);
    QVERIFY(openReport(0, QStringLiteral("scrReportSales")));
    QCOMPARE(findByName(sales, "cbxGroupDays")->property("currentIndex").toInt(), 3);
    // The VAT choice is not kept: it returns to any rate.
    QCOMPARE(findByName(sales, "cbxVat")->property("currentText").toString(), QStringLiteral("Любые НДС"));
    QCOMPARE(fieldText(sales, "dayFrom"), kMonthStart);

    // The rates are those of the goods form's VAT list, with any rate in place of its "нет".
    QObject *vat = findByName(sales, "cbxVat");
    QStringList rates;
    // Reads each entry's text through textAt, for row indexes 0 to count - 1.
    for (int row = 0; row < vat->property("count").toInt(); ++row) {
        QString text;
        QVERIFY(QMetaObject::invokeMethod(vat, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, row)));
        rates << text;
    }
    QCOMPARE(rates, (QStringList {"Любые НДС", "НДС 0%", "НДС 10%", "НДС 20%", "НДС 25%"}));
    QObject *popup = qvariant_cast<QObject *>(vat->property("popup"));
    QVERIFY(popup);
    // Waits for the stack to settle after the switch, so the opened popup is caught in the
    // picture.
    QTRY_VERIFY(!find(QStringLiteral("stack"))->property("busy").toBool());
    QMetaObject::invokeMethod(popup, "open");
    QTRY_VERIFY(popup->property("opened").toBool());
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/scrReportSales_vat.png")));
    QMetaObject::invokeMethod(popup, "close");
}

void TestReportScreens::restGoods_oneDateAndTheMemoColumn()
{
    QObject *page = openReport(1, QStringLiteral("scrReportRestGoods"));
    QVERIFY(page);
    // The rest goods report hides the end field and runs on a single date.
    QVERIFY(!findByName(page, "dayTo")->property("visible").toBool());
    QCOMPARE(findByName(page, "cbxOptions")->property("displayText").toString(), QStringLiteral("<НЕТ ОПЦИЙ>"));
    // Run on 31 March with the end left blank.
    run(page, kMonthEnd, QString());
    const int columns = qobject_cast<QAbstractItemModel *>(model("modelReportRestGoods"))->columnCount();
    QString totals = fieldText(page, "txtTotals");
    // The prefix is checked first, so a failure prints the whole bar text.
    QVERIFY2(totals.startsWith(QStringLiteral("Строк 12    Себестоимость ")), qPrintable(totals));
    double cost = 0;
    double retail = 0;
    QMetaObject::invokeMethod(model("modelReportRestGoods"), "getCostSum", Q_RETURN_ARG(double, cost));
    QMetaObject::invokeMethod(model("modelReportRestGoods"), "getCostRetail", Q_RETURN_ARG(double, retail));
    // Both sums are shown with two decimals, so for example 12.5 reads as 12.50.
    QCOMPARE(totals,
        QStringLiteral("Строк 12    Себестоимость %1    Розн.стоимость %2")
            .arg(QString::number(cost, 'f', 2), QString::number(retail, 'f', 2)));
    QCOMPARE(fieldText(page, "txtSecondLine"), QStringLiteral("На дату: 31.03.2024"));

    // The memo option adds a column, which the table shows at once.
    tick(page, "cbxOptions", {QStringLiteral("ShowMemo")});
    QCOMPARE(findByName(page, "cbxOptions")->property("displayText").toString(), QStringLiteral("Опций +1"));
    QMetaObject::invokeMethod(findByName(page, "btnRefresh"), "clicked");
    QCOMPARE(qobject_cast<QAbstractItemModel *>(model("modelReportRestGoods"))->columnCount(), columns + 1);
    // The table view takes up the extra column after the model does, so this check waits.
    QTRY_COMPARE(findByName(page, "table")->property("columns").toInt(), columns + 1);

    // The one date is kept; no end date is stored for it.
    QVERIFY(openReport(3, QStringLiteral("scrReportGrossIncome")));
    QVERIFY(openReport(1, QStringLiteral("scrReportRestGoods")));
    QCOMPARE(fieldText(page, "dayFrom"), kMonthEnd);
    QSettings settings;
    settings.beginGroup(QStringLiteral("ReportRestGoods"));
    // The group holds only the start date. An end key here would mean the hidden end field was
    // stored.
    QCOMPARE(settings.childKeys(), QStringList {QStringLiteral("settingDateFrom")});
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

void TestReportScreens::movementGoods_endDateFollowsTheSearch()
{
    QObject *page = openReport(2, QStringLiteral("scrReportMovementGoods"));
    QVERIFY(page);
    // The start date, the search buttons, the end date, then the report's boxes.
    auto *from = qobject_cast<QQuickItem *>(findByName(page, "dayFrom"));
    auto *search = qobject_cast<QQuickItem *>(findByName(page, "search"));
    auto *to = qobject_cast<QQuickItem *>(findByName(page, "dayTo"));
    auto *storages = qobject_cast<QQuickItem *>(findByName(page, "cbxStorages"));
    // The date fields, the search buttons and the boxes share one parent. Their order among its
    // children is the order checked.
    const QList<QQuickItem *> flow = from->parentItem()->childItems();
    QVERIFY(flow.indexOf(from) < flow.indexOf(search));
    QVERIFY(flow.indexOf(search) < flow.indexOf(to));
    QVERIFY(flow.indexOf(to) < flow.indexOf(storages));
    // The options box of the movement report offers a single option.
    QCOMPARE(findByName(page, "cbxOptions")->property("count").toInt(), 1);

    run(page, kMonthStart, kMonthEnd);
    QCOMPARE(fieldText(page, "txtTotals"), QStringLiteral("Строк 12"));
    QCOMPARE(fieldText(page, "txtSecondLine"), QStringLiteral("За период с 01.03.2024 по 31.03.2024"));
    QSettings settings;
    settings.beginGroup(QStringLiteral("ReportMovementGoods"));
    // A run stores both dates under the report's own group.
    QCOMPARE(settings.value(QStringLiteral("settingDateFrom")).toString(), kMonthStart);
    QCOMPARE(settings.value(QStringLiteral("settingDateTo")).toString(), kMonthEnd);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// field is the date made unreadable, and other is set to kMonthStart. For sales and income prices
// an unreadable end still runs, on the report's default end.
void TestReportScreens::dates_unreadableFieldTurnsRed_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("other");
    // Whether the unreadable date leaves the report without a period; else the report's default end is used.
    QTest::addColumn<bool>("noPeriod");

    QTest::newRow("gross income, start") << 3 << "scrReportGrossIncome"
                                         << "dayFrom"
                                         << "dayTo" << true;
    QTest::newRow("gross income, end") << 3 << "scrReportGrossIncome"
                                       << "dayTo"
                                       << "dayFrom" << true;
    QTest::newRow("income prices, start") << 4 << "scrReportIncomePrices"
                                          << "dayFrom"
                                          << "dayTo" << true;
    QTest::newRow("income prices, end") << 4 << "scrReportIncomePrices"
                                        << "dayTo"
                                        << "dayFrom" << false;
    QTest::newRow("sales, start") << 0 << "scrReportSales"
                                  << "dayFrom"
                                  << "dayTo" << true;
    QTest::newRow("sales, end") << 0 << "scrReportSales"
                                << "dayTo"
                                << "dayFrom" << false;
    QTest::newRow("movement, end") << 2 << "scrReportMovementGoods"
                                   << "dayTo"
                                   << "dayFrom" << true;
}

void TestReportScreens::dates_unreadableFieldTurnsRed()
{
    QFETCH(int, menuIndex);
    QFETCH(QString, screen);
    QFETCH(QString, field);
    QFETCH(QString, other);
    QFETCH(bool, noPeriod);

    QObject *page = openReport(menuIndex, screen);
    QVERIFY(page);
    QObject *filter = findByName(page, field);
    findByName(page, other)->setProperty("text", kMonthStart);

    // 31 February does not exist, so only that field turns red while the other stays black.
    filter->setProperty("text", QStringLiteral("31.02.2024"));
    QCOMPARE(dateColor(page, field), QColor("red"));
    QCOMPARE(dateColor(page, other), QColor("black"));
    // 29 February is valid in 2024, a leap year.
    filter->setProperty("text", QStringLiteral("29.02.2024"));
    QCOMPARE(dateColor(page, field), QColor("black"));
    // A blank field is not red.
    filter->setProperty("text", QString());
    QCOMPARE(dateColor(page, field), QColor("black"));

    // Unreadable, a start or a needed end leaves the report without a period: nothing runs and the
    // operator is asked for the dates.
    filter->setProperty("text", QStringLiteral("1.1"));
    QCOMPARE(dateColor(page, field), QColor("red"));
    const int requests = int(m_server->records().size());
    if (noPeriod)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData refused: no period$"));
    QMetaObject::invokeMethod(findByName(page, "btnRefresh"), "clicked");
    // No run, so the progress overlay never shows.
    QVERIFY(!findByName(page, "fmProgress")->property("visible").toBool());
    // When the period is missing, the operator gets exactly one message asking for the dates.
    QCOMPARE(m_helper->errors, noPeriod ? QStringList {ReportTableModel::kChooseDates} : QStringList());
    // A request reaches the server only when the report did run.
    QCOMPARE(int(m_server->records().size()) > requests, !noPeriod);
    QVERIFY(grabShown(m_window).save(screenshotDir() + QStringLiteral("/%1_red_%2.png").arg(screen, field)));
}

void TestReportScreens::dates_keptPerReportAfterARun()
{
    QObject *gross = openReport(3, QStringLiteral("scrReportGrossIncome"));
    QVERIFY(gross);
    run(gross, kMonthStart, kMonthEnd);
    // Typed but not run: not kept.
    findByName(gross, "dayFrom")->setProperty("text", QStringLiteral("02.03.2024"));

    QObject *prices = openReport(4, QStringLiteral("scrReportIncomePrices"));
    QVERIFY(prices);
    QTRY_VERIFY(!gross->property("visible").toBool());
    // Settings were cleared in init and dates are kept per report, so gross income's dates do not
    // carry over to this page.
    QCOMPARE(fieldText(prices, "dayFrom"), QString());
    // Run with the end left blank, which is kept as blank.
    run(prices, QStringLiteral("05.03.2024"), QString());

    QVERIFY(openReport(3, QStringLiteral("scrReportGrossIncome")));
    QTRY_VERIFY(!prices->property("visible").toBool());
    // Gross income comes back with the dates of its run, not the 02.03.2024 typed afterwards.
    QCOMPARE(fieldText(gross, "dayFrom"), kMonthStart);
    QCOMPARE(fieldText(gross, "dayTo"), kMonthEnd);
    QVERIFY(openReport(4, QStringLiteral("scrReportIncomePrices")));
    QCOMPARE(fieldText(prices, "dayFrom"), QStringLiteral("05.03.2024"));
    QCOMPARE(fieldText(prices, "dayTo"), QString());
}

void TestReportScreens::dates_newStartChosenInTheCalendar_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<QString>("screen");
    // Whether choosing a start in the calendar clears the end already set. This depends on the
    // report.
    QTest::addColumn<bool>("dropsTheEnd");
    QTest::newRow("sales: the old end goes") << 0 << "scrReportSales" << true;
    QTest::newRow("goods movement: the end stays") << 2 << "scrReportMovementGoods" << false;
    QTest::newRow("gross income: the end stays") << 3 << "scrReportGrossIncome" << false;
    QTest::newRow("income prices: the old end goes") << 4 << "scrReportIncomePrices" << true;
}

void TestReportScreens::dates_newStartChosenInTheCalendar()
{
    QFETCH(int, menuIndex);
    QFETCH(QString, screen);
    QFETCH(bool, dropsTheEnd);
    QObject *page = openReport(menuIndex, screen);
    QVERIFY(page);
    run(page, kMonthStart, kMonthEnd);
    QObject *calendar = findByName(findByName(page, QStringLiteral("dayFrom")), QStringLiteral("fmCalendar"));
    QVERIFY(calendar);
    // Picks 5 March, at midnight, in the start field's calendar and accepts it, the way the
    // operator's choice would.
    QMetaObject::invokeMethod(
        calendar, "fnOnDateChange", Q_ARG(QVariant, QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))));
    QMetaObject::invokeMethod(calendar, "accept");
    QCOMPARE(fieldText(page, "dayFrom"), QStringLiteral("05.03.2024"));
    // Sales and income prices clear the end, while movement and gross income keep 31.03.2024.
    QCOMPARE(fieldText(page, "dayTo"), dropsTheEnd ? QString() : kMonthEnd);
    // Typed, a start leaves the end as it is.
    findByName(page, QStringLiteral("dayTo"))->setProperty("text", kMonthEnd);
    findByName(page, QStringLiteral("dayFrom"))->setProperty("text", QStringLiteral("06.03.2024"));
    QCOMPARE(fieldText(page, "dayTo"), kMonthEnd);
    QVERIFY2(m_helper->errors.isEmpty(), qPrintable(m_helper->errors.value(0)));
}

// nameColumn is where the goods name sits in each model. step is how far Search Next moves from
// the first match: 0 when there is no later match, 1 when the next row matches too.
void TestReportScreens::search_selectsTheRowFound_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("nameColumn");
    QTest::addColumn<QString>("found");
    QTest::addColumn<int>("step");

    // Gross income rows go by name; income prices come sorted by name from the server, so the
    // three prices of the milk follow each other.
    QTest::newRow("gross income by name") << 3 << "scrReportGrossIncome"
                                          << "modelReportGrossIncome"
                                          << "сок" << 1 << "Сок яблочный 1 л" << 0;
    // The barcode is searched, yet the row is recognised by its name column.
    QTest::newRow("gross income by barcode") << 3 << "scrReportGrossIncome"
                                             << "modelReportGrossIncome"
                                             << "2000000000022" << 1 << "Сыр «Российский» весовой" << 0;
    QTest::newRow("income prices, then the next") << 4 << "scrReportIncomePrices"
                                                  << "modelReportIncomePrices"
                                                  << "молоко" << 0 << "Молоко 3,2% 1 л" << 1;
}

void TestReportScreens::search_selectsTheRowFound()
{
    QFETCH(int, menuIndex);
    QFETCH(QString, screen);
    QFETCH(QString, modelName);
    QFETCH(QString, text);
    QFETCH(int, nameColumn);
    QFETCH(QString, found);
    QFETCH(int, step);

    QObject *page = openReport(menuIndex, screen);
    QVERIFY(page);
    run(page, kMonthStart, kMonthEnd);
    QObject *table = findByName(page, "table");

    // Ctrl+F asks for the text.
    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    QObject *query = findByName(page, "fmSearch");
    QTRY_VERIFY(query->property("visible").toBool());
    QCOMPARE(query->property("text").toString(), QStringLiteral("Введите текст для поиска по отчету:"));
    // The search text goes straight into the dialog's value, and dialogResultYes accepts it as if
    // confirmed.
    query->setProperty("value", text);
    QMetaObject::invokeMethod(query, "dialogResultYes");
    const int first = table->property("selectedRow").toInt();
    QCOMPARE(cell(modelName, first, nameColumn), found);

    QMetaObject::invokeMethod(findByName(page, "btnSearchNext"), "clicked");
    // The next match after the selected row; with none the selection stays.
    const int second = table->property("selectedRow").toInt();
    // For gross income no later match exists, so the selection stays on the first one.
    QCOMPARE(second, first + step);
    QCOMPARE(cell(modelName, second, nameColumn), found);
}

void TestReportScreens::search_typedAtOnceAfterCtrlF_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("msApart");
    QTest::addColumn<QString>("found");

    // Typed 120 ms apart like a person, or 20 ms apart like a barcode scanner.
    QTest::newRow("a typist") << "сок" << 120 << "Сок яблочный 1 л";
    QTest::newRow("a scanner") << "2000000000022" << 20 << "Сыр «Российский» весовой";
}

void TestReportScreens::search_typedAtOnceAfterCtrlF()
{
    QFETCH(QString, typed);
    QFETCH(int, msApart);
    QFETCH(QString, found);

    QObject *page = openReport(3, QStringLiteral("scrReportGrossIncome"));
    QVERIFY(page);
    run(page, kMonthStart, kMonthEnd);
    QObject *table = findByName(page, "table");

    // The operator asked for the search box to type into it: what is typed as soon as it shows, its Enter
    // included, goes into it and finds the row.
    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    // The search box is a window of its own. Keys reach it only once it is active, so the test
    // waits for that before typing.
    auto *query = qobject_cast<QQuickWindow *>(findByName(page, "fmSearch"));
    QVERIFY(query);
    QVERIFY(QTest::qWaitForWindowActive(query, TestWaits::limitMs()));
    int dropped = 0;
    WaitInputGuard::setDropNotice([&dropped](int keys, int, bool) { dropped += keys; });
    TypedKeys::typeAt(query, typed, msApart);
    // Every character typed has reached the edit before Enter.
    QCOMPARE(findByName(query, "edtValue")->property("text").toString(), typed);
    QVERIFY(grabShown(query).save(screenshotDir() + QStringLiteral("/scrReportGrossIncome_search_typed.png")));
    // Enter closes the box and runs the search on what was typed.
    TypedKeys::typeAt(query, QStringLiteral("\r"), msApart);
    QTRY_VERIFY(!query->isVisible());
    QCOMPARE(cell("modelReportGrossIncome", table->property("selectedRow").toInt(), 1), found);
    // Cleared before the count is compared, because the notice writes to the local dropped.
    WaitInputGuard::setDropNotice(nullptr);
    QCOMPARE(dropped, 0);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
}

// file is the workbook name without .xlsx, and titles are the texts expected in A1, A2 and so on.
// firstHeader sits in the A cell of the row after the titles, and rows counts the data rows under
// the header.
void TestReportScreens::export_writesTheTableUnderItsTitle_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("firstHeader");
    QTest::addColumn<int>("rows");

    // The sales pivot has no title rows: its header comes first.
    QTest::newRow("sales") << 0 << "scrReportSales"
                           << "Продажи товаров" << QStringList() << "Наименование" << 6;
    // Two title rows put the header in A3, so the sheet has 3 + 12 = 15 rows.
    QTest::newRow("goods rests") << 1 << "scrReportRestGoods"
                                 << "Отчет Остатки товаров"
                                 << QStringList {"Отчет Остатки товаров", "На дату: 31.03.2024"} << "Ном." << 12;
    QTest::newRow("goods movement") << 2 << "scrReportMovementGoods"
                                    << "Отчет Движение товаров"
                                    << QStringList {"Отчет Движение товаров", "За период с 01.03.2024 по 31.03.2024"}
                                    << "Номер" << 12;
    QTest::newRow("gross income") << 3 << "scrReportGrossIncome"
                                  << "Отчет по реализации и прибыли"
                                  << QStringList {"Отчет по реализации и прибыли",
                                         "За период с 01.03.2024 по 31.03.2024"}
                                  << "Номер" << 8;
    QTest::newRow("income prices") << 4 << "scrReportIncomePrices"
                                   << "Отчет Цены поступлений товаров" << QStringList {"Отчет Цены поступлений товаров"}
                                   << "Товар" << 5;
}

void TestReportScreens::export_writesTheTableUnderItsTitle()
{
    QFETCH(int, menuIndex);
    QFETCH(QString, screen);
    QFETCH(QString, file);
    QFETCH(QStringList, titles);
    QFETCH(QString, firstHeader);
    QFETCH(int, rows);

    // Records the URLs the export asks to open. Exactly one is expected: the file just written.
    FileOpenRecorder opener;
    QObject *page = openReport(menuIndex, screen);
    QVERIFY(page);
    // Goods rests (index 1) runs on the month's end date, while the other reports run over the
    // whole month.
    run(page, menuIndex == 1 ? kMonthEnd : kMonthStart, kMonthEnd);
    QObject *button = findByName(page, "btnXls");
    QVERIFY(button->property("visible").toBool());
    QMetaObject::invokeMethod(button, "clicked");

    // The export writes into the temporary home's documents folder, under the report's file name.
    const QString path = m_documents + QStringLiteral("/%1.xlsx").arg(file);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QCOMPARE(opener.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(path);
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(sheet.cells.value(QStringLiteral("A%1").arg(i + 1)).value, titles.at(i));
    const int headerRow = titles.size() + 1;
    QCOMPARE(sheet.cells.value(QStringLiteral("A%1").arg(headerRow)).value, firstHeader);
    // The sheet's row count is the title rows, plus the header, plus the data rows.
    QCOMPARE(sheet.rowCount, headerRow + rows);
    // The operator is told the file's name and folder.
    QObject *told = nullptr;
    // The notice appears after the export returns, so the test waits for it. The double
    // parentheses mark the assignment inside the condition as intended.
    QTRY_VERIFY((told = findByName(page, "fmInfo")));
    // The folder is shown with native separators.
    QCOMPARE(told->property("text").toString(),
        QStringLiteral("Файл сохранен: %1.xlsx\nПапка: %2").arg(file, QDir::toNativeSeparators(m_documents)));
}

void TestReportScreens::enterOnRow_opensTheGoodsTabSearchingIt()
{
    QObject *page = openReport(3, QStringLiteral("scrReportGrossIncome"));
    QVERIFY(page);
    run(page, kMonthStart, kMonthEnd);
    QQuickItem *table = qobject_cast<QQuickItem *>(findByName(page, "table"));
    // The goods name of the third row, which the goods tab should land on.
    const QString name = cell("modelReportGrossIncome", 2, 1);
    QVERIFY(!name.isEmpty());
    table->setProperty("selectedRow", 2);
    // The table needs focus for Return to act on its selected row.
    table->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_Return);

    // Return replaced the report with the goods page.
    auto *top = qvariant_cast<QQuickItem *>(find(QStringLiteral("stack"))->property("currentItem"));
    QVERIFY(top);
    QCOMPARE(top->objectName(), QStringLiteral("scrGoods"));
    QObject *goodsTable = findByName(top, "table");
    auto *goods = qobject_cast<QAbstractItemModel *>(goodsTable->property("model").value<QObject *>());
    QVERIFY(goods);
    const int row = goodsTable->property("selectedRow").toInt();
    bool matches = false;
    // The name may sit in any column of the goods table, so the selected row matches when any of
    // its cells holds it.
    for (int column = 0; column < goods->columnCount(); ++column)
        matches = matches || goods->data(goods->index(row, column)).toString() == name;
    QVERIFY2(matches, qPrintable(name));
}

void TestReportScreens::copy_menuListsTheSelectedRowsValues_data()
{
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<int>("row");

    QTest::newRow("gross income, a goods row") << 3 << "scrReportGrossIncome"
                                               << "modelReportGrossIncome" << 2;
    // Row 7 is the last of gross income's eight rows, the totals row.
    QTest::newRow("gross income, the totals") << 3 << "scrReportGrossIncome"
                                              << "modelReportGrossIncome" << 7;
    QTest::newRow("income prices") << 4 << "scrReportIncomePrices"
                                   << "modelReportIncomePrices" << 1;
}

void TestReportScreens::copy_menuListsTheSelectedRowsValues()
{
    QFETCH(int, menuIndex);
    QFETCH(QString, screen);
    QFETCH(QString, modelName);
    QFETCH(int, row);

    QObject *page = openReport(menuIndex, screen);
    QVERIFY(page);
    run(page, kMonthStart, kMonthEnd);
    findByName(page, "table")->setProperty("selectedRow", row);
    // Ctrl+C opens the copy menu for the selected row.
    QTest::keyClick(m_window, Qt::Key_C, Qt::ControlModifier);
    QObject *menu = findByName(page, "fmMenuCopy");
    QTRY_VERIFY(menu->property("visible").toBool());

    // Every column with a value: its title and the value; empty cells are left out.
    auto *report = qobject_cast<QAbstractItemModel *>(model(modelName));
    QStringList expected;
    for (int column = 0; column < report->columnCount(); ++column) {
        const QString value = report->data(report->index(row, column)).toString();
        if (!value.isEmpty())
            expected << report->headerData(column, Qt::Horizontal).toString() + QLatin1Char('=') + value;
    }
    auto *entries = qobject_cast<QAbstractItemModel *>(menu->property("menuModel").value<QObject *>());
    QVERIFY(entries);
    // The menu model's roles are found by name, so the check does not depend on their numbers.
    const int textRole = entries->roleNames().key("fldText");
    const int valueRole = entries->roleNames().key("fldValue");
    QStringList listed;
    for (int i = 0; i < entries->rowCount(); ++i)
        listed << entries->data(entries->index(i, 0), textRole).toString() + QLatin1Char('=')
                + entries->data(entries->index(i, 0), valueRole).toString();
    QCOMPARE(listed, expected);
    // At least four entries, so a menu that lists almost nothing does not pass on matching alone.
    QVERIFY(listed.size() >= 4);
}

QTEST_MAIN(TestReportScreens)
#include "tst_reportscreens.moc"
