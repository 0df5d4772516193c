/*
 * Tests the base report model through FakeReport, a subclass whose one build step either shows the
 * rows the test sets or fails, through checkLoadStep, with the error text the test sets. loadData
 * calls buildReport, which fills m_built while m_shown stays what the view already has;
 * takeBuiltRows later swaps the two. Signal spies and handlers on progress, caption, reset and
 * error signals check that order, a load asked for while one runs, the getters' answers outside
 * the table and during a load, date filters, search, the storage-places clause and Excel export.
 * No server runs: the Dao is built with nullptr and the fake never uses it.
 */
#include "ReportTableModel.h"

#include "Dao.h"
#include "FileOpenRecorder.h"
#include "LogCapture.h"
#include "TemporaryHome.h"
#include "XlsxReader.h"

#include <QColor>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

// Title of the fake report; the export uses it both as the file name and as cell A1.
const QString kTitle = QStringLiteral("Отчет Проба");

// Each column: title, width, bold, colour, alignment; only Штрихкод is bold and in the emphasis
// colour. A non-empty notice makes a failed load keep the old rows and prefix its error.
ReportSetup fakeSetup(const QString &keptRowsNotice)
{
    return ReportSetup {QStringLiteral("Model_FAKE"), kTitle,
        {
            {QStringLiteral("Товар"), 300, false, QColor(QStringLiteral("black")), Qt::AlignLeft},
            {QStringLiteral("Штрихкод"), 120, true, emphasisColor(), Qt::AlignCenter},
            {QStringLiteral("Артикул"), 100, false, QColor(QStringLiteral("black")), Qt::AlignRight},
        },
        keptRowsNotice};
}

/**
 * A report over fixed rows (goods name, barcode, vendor code) with one server step, whose error
 * text the test chooses, and a building step that reports progress.
 */
class FakeReport : public ReportTableModel
{
public:
    /** With a kept-rows notice, a failed load keeps the rows shown. */
    explicit FakeReport(Dao *dao, const QString &keptRowsNotice = QString())
        : ReportTableModel(dao, fakeSetup(keptRowsNotice))
    {
    }

    /** What the next successful load shows. */
    QList<QStringList> rows;
    /** The error the server step fails with; empty for success. */
    QString failWith;
    // Counts buildReport calls, that is, loads that got past the period check.
    int builds = 0;

    // createIndex skips index()'s bounds check, so tests can ask data() about cells outside the
    // table.
    QModelIndex cell(int row, int column) const { return createIndex(row, column); }
    QDate dateFrom() const { return m_dateFrom; }
    QDate dateTo() const { return m_dateTo; }

protected:
    // Counts only the shown rows, never those being built.
    int tableRowCount() const override { return int(m_shown.size()); }
    QString cellText(int row, int column) const override { return m_shown.at(row).at(column); }
    QStringList searchFields(int row) const override { return m_shown.at(row); }
    // setProgress emits progress 0.1 and then the caption. checkLoadStep returns true when
    // failWith is not empty, logging a warning "loadData - fake - error:" with it; otherwise it
    // logs "loaded cnt" with the row count and the build goes on.
    bool buildReport() override
    {
        ++builds;
        // Cleared first so a failed build leaves no new rows behind.
        m_built.clear();
        setFilterDescription(QStringLiteral("За период с 25.12.2024 по 07.01.2025"));
        setProgress(0.1, QStringLiteral("Загрузка"));
        if (checkLoadStep(QStringLiteral("loadData - fake"), failWith, int(rows.size())))
            return false;
        m_built = rows;
        // Reports 0.5 through the callback the base model hands out, as a building step would.
        progressCallback()(0.5);
        return true;
    }
    void takeBuiltRows() override
    {
        // After the swap the old shown rows sit in m_built; clearing drops them so the next build
        // starts empty.
        m_shown.swap(m_built);
        m_built.clear();
    }

private:
    QList<QStringList> m_shown;
    QList<QStringList> m_built;
};

// The last two names differ only in case, so one case-insensitive search matches both.
const QList<QStringList> kRows {
    {"Молоко 3,2% 1 л", "4810000000017", "A-001"},
    {"Хлеб ржаной", "4810000000109", "B-1"},
    {"хлеб РЖАНОЙ", "4810000000116", "B-2"},
};

} // namespace

class TestReportTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void columns_looksAndTitles();
    void getters_outsideTheTableAnswerEmpty_data();
    void getters_outsideTheTableAnswerEmpty();
    void getters_duringALoadAnswerTheShownRows();

    void loadData_stepCheck_data();
    void loadData_stepCheck();
    void loadData_noPeriodAsksForTheDates_data();
    void loadData_noPeriodAsksForTheDates();
    void loadData_askedAgainWhileRunning_runsOnceMoreAfter_data();
    void loadData_askedAgainWhileRunning_runsOnceMoreAfter();
    void refresh_reloads();

    void dates_loggedAndReset();
    void findNext_data();
    void findNext();
    void findNext_emptyTable();
    void storagePlacesClause_sortedNames_data();
    void storagePlacesClause_sortedNames();

    void exportExcel_titleDescriptionAndRows();
    void exportExcel_failureIsShown();

private:
    QTemporaryDir m_home;
    QString m_documents;
    // Built with nullptr: FakeReport never calls it, so no server is started.
    Dao m_dao {nullptr};
};

void TestReportTableModel::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_documents = useTemporaryHome(m_home.path());
    QVERIFY(!m_documents.isEmpty());
}

void TestReportTableModel::init()
{
    // Any warning not declared with QTest::ignoreMessage fails the current test.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestReportTableModel::columns_looksAndTitles()
{
    FakeReport model(&m_dao);
    model.rows = kRows;
    model.loadData();

    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.getRowsCount(), 3);
    // The same title for any orientation, even an invalid one; the tooltip role gives nothing.
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical, Qt::Orientation(0)})
        QCOMPARE(model.headerData(1, orientation), QVariant(QStringLiteral("Штрихкод")));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole), QVariant());
    QCOMPARE(
        (QList<int> {model.getColWidth(0), model.getColWidth(1), model.getColWidth(2)}), (QList<int> {300, 120, 100}));
    // Qt flag values: AlignLeft 1, AlignCenter 132 (AlignHCenter 4 | AlignVCenter 128), AlignRight
    // 2.
    QCOMPARE((QList<int> {model.getAlignOfColumn(0).toInt(), model.getAlignOfColumn(1).toInt(),
                 model.getAlignOfColumn(2).toInt()}),
        (QList<int> {1, 132, 2}));
    // The colour of column 1 is emphasisColor(), this teal; the other columns keep black.
    QCOMPARE(model.getColorOfColumn(1, 2).value<QColor>(), QColor(0x06, 0x5d, 0x6f));
    QCOMPARE(model.getColorOfColumn(0, 2).value<QColor>(), QColor(Qt::black));
    QVERIFY(model.getBoldOfColumn(1, 0));
    QVERIFY(!model.getBoldOfColumn(0, 0));
    // 257 is Qt::UserRole + 1: each of these roles, the unknown one too, gets the cell text.
    for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole), 257})
        QCOMPARE(model.data(model.index(1, 2), role), QVariant(QStringLiteral("B-1")));
}

void TestReportTableModel::getters_outsideTheTableAnswerEmpty_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("columnExists");
    QTest::addColumn<QVariant>("cell");

    // columnExists drives the column getters; colour and bold also need the row in range.
    QTest::newRow("a cell of the table") << 1 << 1 << true << QVariant(QStringLiteral("4810000000109"));
    QTest::newRow("a column before the first") << 0 << -1 << false << QVariant();
    // data() answers "--?--" for the column just past the last, while header, width and alignment
    // answer empty.
    QTest::newRow("a column past the last") << 0 << 3 << false << QVariant(QStringLiteral("--?--"));
    QTest::newRow("a row before the first") << -1 << 0 << true << QVariant();
    QTest::newRow("a row past the last") << 3 << 0 << true << QVariant();
    // Both at INT_MAX must still answer empty.
    QTest::newRow("far past both ends") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() << false
                                        << QVariant();
}

void TestReportTableModel::getters_outsideTheTableAnswerEmpty()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, columnExists);
    QFETCH(QVariant, cell);
    FakeReport model(&m_dao);
    model.rows = kRows;
    model.loadData();

    // The expected answers follow one rule: a cell is in the table only when its column exists and
    // its row is between 0 and rowCount() - 1.
    const bool inTable = columnExists && row >= 0 && row < model.rowCount();
    QCOMPARE(model.data(model.cell(row, column)), cell);
    QCOMPARE(model.headerData(column, Qt::Horizontal).isValid(), columnExists);
    QCOMPARE(model.getColWidth(column) > 0, columnExists);
    QCOMPARE(model.getAlignOfColumn(column).isValid(), columnExists);
    QCOMPARE(model.getColorOfColumn(column, row).isValid(), inTable);
    // Bold only inside the table, and there only for the Штрихкод column.
    QCOMPARE(model.getBoldOfColumn(column, row), inTable && column == 1);
}

void TestReportTableModel::getters_duringALoadAnswerTheShownRows()
{
    FakeReport model(&m_dao);
    model.rows = kRows;
    model.loadData();

    // What a page repainting during the next load asks about the rows it drew before: the next rows
    // are built aside, so those rows are still there, whole, and no reset has begun.
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QList<QVariant> seen;
    connect(&model, &ReportTableModel::sgnSetProgressCaption, &model, [&model, &seen, &aboutToReset]() {
        // Every value is read inside the caption handler, while the second load is still building.
        seen << model.data(model.cell(2, 0)) << model.getColorOfColumn(0, 2) << model.getBoldOfColumn(1, 2)
             << model.getRowsCount() << model.findNext(QString(), -1) << int(aboutToReset.count());
    });
    model.rows = kRows.mid(0, 1);
    model.loadData();

    // Row 2 still holds the third old row, column 1 is bold, three rows are counted, an empty
    // search from -1 finds row 0, and no reset has begun.
    QCOMPARE(seen, (QList<QVariant> {QStringLiteral("хлеб РЖАНОЙ"), QColor(Qt::black), true, 3, 0, 0}));
    QCOMPARE(aboutToReset.count(), 1);
    // After the load only the one new row remains.
    QCOMPARE(model.getRowsCount(), 1);
}

void TestReportTableModel::loadData_stepCheck_data()
{
    QTest::addColumn<QString>("keptRowsNotice");
    QTest::addColumn<QString>("failWith");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("rowsAfter");

    // The notice ends with a newline, so the server's error text follows on its own line.
    const QString notice = QStringLiteral("Отчет не обновлен, в таблице прежние данные.\n");
    // A successful load reports 0.1, the caption, the fake's 0.5, then 1, and resets last.
    const QStringList success {"progress 0.1", "caption Загрузка", "progress 0.5", "progress 1", "reset"};
    QTest::newRow("a request that succeeds") << QString() << QString() << success << 3;
    QTest::newRow("a report that keeps its rows, succeeding") << notice << QString() << success << 3;
    // A failed load skips the later progress, resets and then shows the error; without a notice no
    // rows remain.
    QTest::newRow("a failed request leaves no rows and is shown")
        << QString() << QStringLiteral("Нет связи с сервером")
        << QStringList {"progress 0.1", "caption Загрузка", "reset", "error Нет связи с сервером"} << 0;
    // With a notice the error shown is the notice followed by the server text, and the three old
    // rows stay.
    QTest::newRow("a failed request in a report that keeps its rows says they are the old ones")
        << notice << QStringLiteral("Нет связи с сервером")
        << QStringList {"progress 0.1", "caption Загрузка", "reset", "error " + notice + "Нет связи с сервером"} << 3;
}

void TestReportTableModel::loadData_stepCheck()
{
    QFETCH(QString, keptRowsNotice);
    QFETCH(QString, failWith);
    QFETCH(QStringList, events);
    QFETCH(int, rowsAfter);
    FakeReport model(&m_dao, keptRowsNotice);
    model.rows = kRows;
    model.loadData();
    QCOMPARE(model.rowCount(), 3);

    QStringList seen;
    connect(&model, &ReportTableModel::sgnSetProgress, this,
        [&seen](double v) { seen << QStringLiteral("progress %1").arg(v); });
    connect(
        &model, &ReportTableModel::sgnSetProgressCaption, this, [&seen](const QString &t) { seen << "caption " + t; });
    connect(&model, &ReportTableModel::sgnShowError, this, [&seen](const QString &t) { seen << "error " + t; });
    connect(&model, &QAbstractItemModel::modelReset, this, [&seen]() { seen << QStringLiteral("reset"); });
    model.failWith = failWith;
    LogCapture log;
    if (!failWith.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData - fake - error:Нет связи с сервером$"));
    model.loadData();

    QCOMPARE(seen, events);
    QCOMPARE(model.getError(), failWith);
    QCOMPARE(model.rowCount(), rowsAfter);
    // "loaded cnt" is logged only when the step succeeds.
    QCOMPARE(log.count("loadData - fake - loaded cnt:3"), failWith.isEmpty() ? 1 : 0);

    // The next successful load forgets the error.
    model.failWith.clear();
    model.loadData();
    QCOMPARE(model.getError(), QString());
    QCOMPARE(model.rowCount(), 3);
}

void TestReportTableModel::loadData_noPeriodAsksForTheDates_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("runs");

    const QDate day(2025, 1, 5);
    QTest::newRow("a period") << day << day.addDays(2) << true;
    // An empty field is the report's default, not a missing period.
    QTest::newRow("empty fields") << ReportTableModel::unsetDate() << ReportTableModel::unsetDate() << true;
    // An invalid date, unlike unsetDate(), stops the load before building: no build, no reset,
    // kChooseDates shown and kept as the error, and a "no period" warning.
    QTest::newRow("an unreadable start") << QDate() << day << false;
    QTest::newRow("an unreadable end") << day << QDate() << false;
}

void TestReportTableModel::loadData_noPeriodAsksForTheDates()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, runs);

    FakeReport model(&m_dao);
    model.rows = kRows;
    model.setFilterDateFrom(from);
    model.setFilterDateTo(to);
    QSignalSpy shown(&model, &ReportTableModel::sgnShowError);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    if (!runs)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData refused: no period$"));
    model.loadData();

    QCOMPARE(model.builds, runs ? 1 : 0);
    QCOMPARE(reset.count(), runs ? 1 : 0);
    QCOMPARE(model.rowCount(), runs ? 3 : 0);
    QCOMPARE(shown.count(), runs ? 0 : 1);
    QCOMPARE(model.getError(), runs ? QString() : ReportTableModel::kChooseDates);
    if (!runs)
        QCOMPARE(shown.at(0).at(0).toString(), ReportTableModel::kChooseDates);
}

void TestReportTableModel::loadData_askedAgainWhileRunning_runsOnceMoreAfter_data()
{
    QTest::addColumn<bool>("fromTimer");
    // The first asks straight from the caption handler; the second through a zero timer, which
    // fires while the first run is still going, as the single "again" log line in both rows shows.
    QTest::newRow("from a handler of the progress signal") << false;
    QTest::newRow("from an event handled while the page repaints") << true;
}

void TestReportTableModel::loadData_askedAgainWhileRunning_runsOnceMoreAfter()
{
    QFETCH(bool, fromTimer);
    FakeReport model(&m_dao);
    model.rows = kRows;
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QStringList resetOrder;
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [&]() { resetOrder << "begin"; });
    connect(&model, &QAbstractItemModel::modelReset, this, [&]() { resetOrder << "end"; });
    // Only the first caption asks, otherwise every rerun would ask once more and never end.
    bool asked = false;
    connect(&model, &ReportTableModel::sgnSetProgressCaption, this, [&]() {
        if (asked)
            return;
        asked = true;
        if (fromTimer)
            QTimer::singleShot(0, &model, &ReportTableModel::loadData);
        else
            model.loadData();
    });
    LogCapture log;
    model.loadData();

    QVERIFY(asked);
    // The second run starts after the first closed its reset: the resets never nest.
    QCOMPARE(model.builds, 2);
    QCOMPARE(aboutToReset.count(), 2);
    QCOMPARE(reset.count(), 2);
    QCOMPARE(resetOrder, QStringList({"begin", "end", "begin", "end"}));
    // The repeat is logged once whichever way it was asked.
    QCOMPARE(log.count("loadData again after the running load"), 1);
    QCOMPARE(model.rowCount(), 3);

    // Once it has ended, a load runs again, once.
    model.loadData();
    QCOMPARE(model.builds, 3);
}

void TestReportTableModel::refresh_reloads()
{
    FakeReport model(&m_dao);
    model.rows = kRows;
    LogCapture log;
    // refresh logs "refresh" and runs one ordinary load.
    model.refresh();
    QCOMPARE(model.builds, 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(log.count("refresh"), 1);
}

void TestReportTableModel::dates_loggedAndReset()
{
    FakeReport model(&m_dao);
    LogCapture log;
    // Each date setter logs its date in ISO form.
    model.setFilterDateFrom(QDate(2024, 12, 25));
    model.setFilterDateTo(QDate(2025, 1, 7));
    QCOMPARE(log.count("setFilterDateFrom>: 2024-12-25"), 1);
    QCOMPARE(log.count("setFilterDateTo>: 2025-01-07"), 1);
    QCOMPARE(model.dateFrom(), QDate(2024, 12, 25));

    // resetFilters sets the start back to unsetDate(), 31 Dec 1899, and leaves the end as it was.
    model.resetFilters();
    QCOMPARE(model.dateFrom(), ReportTableModel::unsetDate());
    QCOMPARE(ReportTableModel::unsetDate(), QDate(1899, 12, 31));
    QCOMPARE(model.dateTo(), QDate(2025, 1, 7));
}

void TestReportTableModel::findNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");

    // from is the selected row: the search starts at from + 1, never wraps, and gives -1 when no
    // row matches.
    QTest::newRow("a new search finds the first row") << "молоко" << -1 << 0;
    QTest::newRow("upper and lower case are alike, Cyrillic too") << "ХЛЕБ ржаной" << -1 << 1;
    QTest::newRow("continuing never finds the selected row") << "хлеб" << 1 << 2;
    QTest::newRow("no wrap around to the first row") << "молоко" << 0 << -1;
    QTest::newRow("in the barcode") << "0116" << -1 << 2;
    QTest::newRow("in the vendor code") << "b-1" << -1 << 1;
    // "0017 a-0" spans the end of the barcode, a space and the start of the vendor code, so a
    // row's fields are searched as one text with spaces between them.
    QTest::newRow("across name, barcode and vendor code") << "0017 a-0" << -1 << 0;
    // An empty text matches any row, so it picks the row after from.
    QTest::newRow("an empty text finds the row after the selected one") << "" << 0 << 1;
    QTest::newRow("from the last row") << "" << 2 << -1;
    // A from far before the first row starts the search at row 0.
    QTest::newRow("from far before the first row") << "хлеб" << -100 << 1;
    // INT_MAX as the selected row still gives -1.
    QTest::newRow("from far past the last row") << "" << std::numeric_limits<int>::max() << -1;
    QTest::newRow("a text no row holds") << "кефир" << -1 << -1;
}

void TestReportTableModel::findNext()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, found);
    FakeReport model(&m_dao);
    model.rows = kRows;
    model.loadData();
    QCOMPARE(model.findNext(text, from), found);
}

void TestReportTableModel::findNext_emptyTable()
{
    FakeReport model(&m_dao);
    // With no rows nothing is found, whether before any load or after a load of no rows.
    QCOMPARE(model.findNext(QString(), -1), -1);
    model.loadData();
    QCOMPARE(model.findNext(QStringLiteral("молоко"), -1), -1);
}

void TestReportTableModel::storagePlacesClause_sortedNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("clause");

    // Names are sorted case-sensitively, capitals first and an empty name before all, joined with
    // ", " after " по местам хранения:"; no names give an empty clause.
    QTest::newRow("no place") << QStringList() << QString();
    QTest::newRow("one place") << QStringList {"Склад №2"} << " по местам хранения:Склад №2";
    QTest::newRow("two places in text order")
        << QStringList {"Торговый зал", "Склад №2"} << " по местам хранения:Склад №2, Торговый зал";
    QTest::newRow("capitals before small letters")
        << QStringList {"склад", "Торговый зал"} << " по местам хранения:Торговый зал, склад";
    QTest::newRow("an unanswered name stays empty") << QStringList {"Склад №2", ""} << " по местам хранения:, Склад №2";
}

void TestReportTableModel::storagePlacesClause_sortedNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, clause);
    // A static function: no model is needed.
    QCOMPARE(ReportTableModel::storagePlacesClause(names), clause);
}

void TestReportTableModel::exportExcel_titleDescriptionAndRows()
{
    FakeReport model(&m_dao);
    model.rows = kRows;
    model.loadData();
    FileOpenRecorder recorder;
    QSignalSpy error(&model, &ReportTableModel::sgnShowError);

    // On success no error is shown and the saved file is opened exactly once.
    QVERIFY(model.exportExcel());
    const QString file = QDir(m_documents).filePath(kTitle + ".xlsx");
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(file)});
    QCOMPARE(error.count(), 0);
    const XlsxReader::Sheet sheet = XlsxReader::readSheet(file);
    // Row 1 holds the title, row 2 the description set in buildReport, row 3 the column titles,
    // rows 4 to 6 the three data rows.
    QCOMPARE(sheet.cells.value("A1").value, kTitle);
    QCOMPARE(sheet.cells.value("A2").value, QString("За период с 25.12.2024 по 07.01.2025"));
    QCOMPARE(sheet.cells.value("B3").value, QString("Штрихкод"));
    QCOMPARE(sheet.cells.value("A6").value, QString("хлеб РЖАНОЙ"));
    QCOMPARE(sheet.cells.value("B4").value, QString("4810000000017"));
    // Barcodes are written as string cells, keeping every digit as text.
    QCOMPARE(sheet.cells.value("B4").type, QString("s"));
    QCOMPARE(sheet.rowCount, 6);
}

void TestReportTableModel::exportExcel_failureIsShown()
{
    FakeReport model(&m_dao);
    model.rows = kRows;
    model.loadData();
    // A folder where the file should go: nothing can be saved there.
    const QString file = QDir(m_documents).filePath(kTitle + ".xlsx");
    // Any file left by an earlier export is removed so a directory can take its place.
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    FileOpenRecorder recorder;
    QSignalSpy error(&model, &ReportTableModel::sgnShowError);
    // Two warnings are expected: the writer's own, and exportExcel's, which repeats it after its
    // prefix.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("writeTableModelToXlsx error:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exportExcel error:writeTableModelToXlsx error:"));

    QVERIFY(!model.exportExcel());
    QCOMPARE(error.count(), 1);
    const QString shown = error.at(0).at(0).toString();
    // The shown text starts with the export prefix and the writer's message, and names the file.
    QVERIFY2(shown.startsWith("Ошибка экспорта в Excel: writeTableModelToXlsx error: файл "), qPrintable(shown));
    QVERIFY2(shown.contains(kTitle + ".xlsx"), qPrintable(shown));
    // The same text is kept as the model's error.
    QCOMPARE(model.getError(), shown);
    QVERIFY(recorder.opened.isEmpty());
    // Removes the blocking directory so later exports are not affected.
    QVERIFY(QDir().rmdir(file));
}

QTEST_GUILESS_MAIN(TestReportTableModel)

#include "tst_reporttablemodel.moc"
