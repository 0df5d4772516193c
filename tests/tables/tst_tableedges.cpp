/*
 * Checks that every kind of table shown on the screens answers the same edge cases alike: indexes
 * past its rows or columns, any role, both header orientations, column styling queries outside the
 * columns, and searches that start past the rows. Four server sessions are started once over
 * fixture sets. Each test then takes one row of addTables, builds a fresh table of that kind
 * through loadedTable, and compares its answers with the expected column count, titles and last
 * cell.
 */
#include "ModelCheckLines.h"
#include "ModelJCashDocuments.h"
#include "ModelPredCheck.h"
#include "ModelReportIncomePrices.h"
#include "ModelUsers.h"
#include "ModelWhDocuments.h"

#include "ServerSession.h"

#include <QRegularExpression>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

/**
 * Makes indexes of any row and column, as a view may still hold for a shape the table no longer
 * has; a table reads only the row and the column of an index.
 */
class AnyIndex : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex & = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 0; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    // createIndex checks no bounds, so this gives indexes at -1, past the last row or far past the
    // last column; the table under test receives them though they belong to this empty model.
    QModelIndex at(int row, int column) const { return createIndex(row, column); }
};

// Builds one check line from a goods record whose Id is made from the barcode, so "4810000000017"
// gets the Id "id-4810000000017"; price and quantity go in as given.
Vorel::CheckLine goodsLine(const QString &name, const QString &barcode, double price, double quantity)
{
    const Vorel::Goods goods(QJsonObject {
        {"Id", QStringLiteral("id-%1").arg(barcode)}, {"Name", name}, {"Barcode", barcode}, {"Price", price}});
    return Vorel::CheckLine(goods, quantity);
}

/** A table of that class over dao with its rows loaded, its filters as a new table has them. */
template <typename Model> std::unique_ptr<TableModel> loaded(Dao *dao)
{
    auto model = std::make_unique<Model>(dao);
    // Loading here means rowCount already counts the fixture rows when the test gets the table.
    model->loadData();
    return model;
}

} // namespace

/** The edges every table of the screens answers alike: one row per kind of table, each with rows loaded. */
class TestTableEdges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void data_edges_data() { addTables(); }
    void data_edges();
    void data_anyRoleGivesTheCellText_data() { addTables(); }
    void data_anyRoleGivesTheCellText();
    void headerData_rolesAndOrientations_data() { addTables(); }
    void headerData_rolesAndOrientations();
    void columnQueries_outsideTheColumns_data() { addTables(); }
    void columnQueries_outsideTheColumns();
    void findNext_startsPastTheRows_data() { addTables(); }
    void findNext_startsPastTheRows();

private:
    void addTables();
    /** The table of that kind with its rows loaded. */
    std::unique_ptr<TableModel> loadedTable(const QString &kind);

    // Each session runs a server over its own fixture set; the catalogs session feeds both the
    // users catalog and the pre-checks table.
    std::unique_ptr<ServerSession> m_catalogs;
    std::unique_ptr<ServerSession> m_journal;
    std::unique_ptr<ServerSession> m_reports;
    std::unique_ptr<ServerSession> m_warehouse;
};

void TestTableEdges::initTestCase()
{
    // QVERIFY2 ends the whole run here with the session's own error text when a server cannot
    // start, since no later test could load rows.
    m_catalogs = std::make_unique<ServerSession>();
    QVERIFY2(m_catalogs->start({"--fixtures", VR_SOURCE_DIR "/tests/catalogs/data/fixtures"}),
        qPrintable(m_catalogs->error));
    m_journal = std::make_unique<ServerSession>();
    QVERIFY2(
        m_journal->start({"--fixtures", VR_SOURCE_DIR "/tests/documents/data/journal"}), qPrintable(m_journal->error));
    m_reports = std::make_unique<ServerSession>();
    QVERIFY2(
        m_reports->start({"--fixtures", VR_SOURCE_DIR "/tests/reports/data/yearend"}), qPrintable(m_reports->error));
    m_warehouse = std::make_unique<ServerSession>();
    QVERIFY2(m_warehouse->start({"--fixtures", VR_SOURCE_DIR "/tests/documents/data/whjournal"}),
        qPrintable(m_warehouse->error));
}

void TestTableEdges::init()
{
    // Matching every message, this turns any warning a table logs for an odd index or role into a
    // failure of that test, so each edge must be answered silently.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestTableEdges::addTables()
{
    // kind selects the table in loadedTable, columns is its column count, titles its horizontal
    // headers in order, and lastCell the text of its last row's last column over the fixture data.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("lastCell");
    QTest::newRow("a catalog (users)") << "catalog" << 3 << QStringList {"Логин", "Имя пользователя", "Роли"}
                                       << "КНС,ПРД";
    QTest::newRow("a report (income prices)")
        << "report" << 6
        << QStringList {"Товар", "Штрихкод", "Артикул", "Дата и время установки", "№ документа", "Цена поступления"}
        << "1.05";
    QTest::newRow("the cash journal") << "journal" << 7
                                      << QStringList {"Тип", "Дата/время", "Номер", "Сумма", "Виды оплаты", "Касса",
                                             "Пользователь"}
                                      << "Сидоров Игорь Павлович";
    QTest::newRow("the pre-checks (sample data)")
        << "pre-checks" << 6 << QStringList {"Дата/время", "Штрихкод", "Шаблон", "Позиц", "Сумма", "Создатель"}
        << "Ковалёва Наталья Николаевна";
    QTest::newRow("the warehouse documents journal")
        << "warehouse" << 7
        << QStringList {"Дата время", "Номер", "Тип", "Сумма", "Пользователь", "Места хранения", "Поставщик"}
        << "ООО «Молочный край»";
    // The lines table holds the two lines built in loadedTable; its last cell is the quantity of
    // the sugar line, 0.95, shown as "0.950".
    QTest::newRow("the lines of a document")
        << "lines" << 6 << QStringList {"№", "Наименование", "Штрихкод", "Цена", "Сумма", "Колич."} << "0.950";
}

std::unique_ptr<TableModel> TestTableEdges::loadedTable(const QString &kind)
{
    if (kind == QLatin1String("catalog"))
        return loaded<ModelUsers>(&m_catalogs->dao);
    // The income-price report reads rows only within its date filter, so the range is set before
    // loading to cover the year-end fixture data.
    if (kind == QLatin1String("report")) {
        auto model = std::make_unique<ModelReportIncomePrices>(&m_reports->dao);
        model->setFilterDateFrom(QDate(2024, 12, 25));
        model->setFilterDateTo(QDate(2025, 1, 7));
        model->loadData();
        return model;
    }
    if (kind == QLatin1String("journal"))
        return loaded<ModelJCashDocuments>(&m_journal->dao);
    if (kind == QLatin1String("pre-checks"))
        return loaded<ModelPredCheck>(&m_catalogs->dao);
    if (kind == QLatin1String("warehouse"))
        return loaded<ModelWhDocuments>(&m_warehouse->dao);
    // Any kind not matched above, "lines" included, gets a table with no data source whose rows
    // come from a pre-check of two lines.
    auto model = std::make_unique<ModelCheckLines>(nullptr);
    Vorel::PredCheck check;
    check.setLines({goodsLine("Молоко 3,2% 1 л", "4810000000017", 2.49, 1),
        goodsLine("Сахар весовой", "2000000000015", 2.6, 0.95)});
    model->takeFromPredCheck(check);
    return model;
}

void TestTableEdges::data_edges()
{
    QFETCH(QString, kind);
    QFETCH(int, columns);
    const std::unique_ptr<TableModel> model = loadedTable(kind);
    const int rows = model->rowCount();
    QVERIFY(rows > 0);
    QCOMPARE(model->columnCount(), columns);
    QCOMPARE(model->getRowsCount(), rows);
    AnyIndex any;

    QFETCH(QString, lastCell);
    // Every role answers as the display role does, at the edges too.
    for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
        // For the catalog, row rows - 1 and column 2 hold the roles of the last user, "КНС,ПРД".
        QCOMPARE(model->data(any.at(rows - 1, columns - 1), role).toString(), lastCell);
        // A column past the columns within the rows gives the "--?--" marker rather than an empty
        // value, 40 columns past as well as one.
        QCOMPARE(model->data(any.at(0, columns), role), QVariant(QStringLiteral("--?--")));
        QCOMPARE(model->data(any.at(rows - 1, columns + 40), role), QVariant(QStringLiteral("--?--")));
        // Rows at or past the count, or negative, give an empty QVariant, as does an invalid
        // index.
        QCOMPARE(model->data(any.at(rows, 0), role), QVariant());
        QCOMPARE(model->data(any.at(rows + 600, 1), role), QVariant());
        // A row past the rows wins over a column past the columns.
        QCOMPARE(model->data(any.at(rows, columns), role), QVariant());
        QCOMPARE(model->data(any.at(-1, 0), role), QVariant());
        QCOMPARE(model->data(QModelIndex(), role), QVariant());
    }
    // The table's own index() for the column just past the last also yields no value under the
    // default role.
    QCOMPARE(model->data(model->index(0, columns)), QVariant());
}

// For every column of the first row, the edit, tooltip and a custom role must each return exactly
// the display value.
void TestTableEdges::data_anyRoleGivesTheCellText()
{
    QFETCH(QString, kind);
    const std::unique_ptr<TableModel> model = loadedTable(kind);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex cell = model->index(0, column);
        const QVariant shown = model->data(cell, Qt::DisplayRole);
        QCOMPARE(model->data(cell, Qt::EditRole), shown);
        QCOMPARE(model->data(cell, Qt::ToolTipRole), shown);
        QCOMPARE(model->data(cell, Qt::UserRole + 3), shown);
    }
}

void TestTableEdges::headerData_rolesAndOrientations()
{
    QFETCH(QString, kind);
    QFETCH(int, columns);
    QFETCH(QStringList, titles);
    const std::unique_ptr<TableModel> model = loadedTable(kind);
    // Horizontal titles must match the expected list column by column; decoration, tooltip and
    // edit roles give nothing in either orientation.
    for (int column = 0; column < columns; ++column) {
        const QVariant title = model->headerData(column, Qt::Horizontal);
        QCOMPARE(title, QVariant(titles.at(column)));
        // Beside a row: the title of the column with that number.
        QCOMPARE(model->headerData(column, Qt::Vertical), title);
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::DecorationRole), QVariant());
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::ToolTipRole), QVariant());
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::EditRole), QVariant());
        QCOMPARE(model->headerData(column, Qt::Vertical, Qt::EditRole), QVariant());
    }
    // Sections at the column count, negative or far past it have no title under the default role.
    QCOMPARE(model->headerData(columns, Qt::Horizontal), QVariant());
    QCOMPARE(model->headerData(-1, Qt::Vertical), QVariant());
    QCOMPARE(model->headerData(-1, Qt::Horizontal), QVariant());
    QCOMPARE(model->headerData(1000, Qt::Horizontal), QVariant());
}

void TestTableEdges::columnQueries_outsideTheColumns()
{
    QFETCH(QString, kind);
    QFETCH(int, columns);
    const std::unique_ptr<TableModel> model = loadedTable(kind);
    // -1, the column count and 1000 all lie outside the columns: width 0, no alignment, no color
    // and not bold for row 0.
    for (const int column : {-1, columns, 1000}) {
        QCOMPARE(model->getColWidth(column), 0);
        QCOMPARE(model->getAlignOfColumn(column), QVariant());
        QCOMPARE(model->getColorOfColumn(column, 0), QVariant());
        QCOMPARE(model->getBoldOfColumn(column, 0), false);
    }
    // Each real column has a positive width, an alignment and a valid color for row 0.
    for (int column = 0; column < columns; ++column) {
        QVERIFY(model->getColWidth(column) > 0);
        QVERIFY(model->getAlignOfColumn(column).isValid());
        QVERIFY(model->getColorOfColumn(column, 0).value<QColor>().isValid());
    }
}

void TestTableEdges::findNext_startsPastTheRows()
{
    QFETCH(QString, kind);
    const std::unique_ptr<TableModel> model = loadedTable(kind);
    const int rows = model->rowCount();
    // The empty text is held by every row: what stops the search is the start.
    QCOMPARE(model->findNext(QString(), rows - 1), -1);
    QCOMPARE(model->findNext(QString(), rows), -1);
    // The largest int as the start still answers -1.
    QCOMPARE(model->findNext(QString(), std::numeric_limits<int>::max()), -1);
    // From -1 the search may reach row 0, yet text held by no row still gives -1.
    QCOMPARE(model->findNext(QStringLiteral("текст, которого нет ни в одной строке"), -1), -1);
}

QTEST_GUILESS_MAIN(TestTableEdges)
#include "tst_tableedges.moc"
