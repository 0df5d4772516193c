/*
 * Checks that each catalog's list companion, built over its record table by makeCatalog, shows the
 * table's rows under two named roles and follows every load of its table with exactly one reset of
 * its own. A session started once in initTestCase serves the read-only role rows, while the reset
 * test starts its own session because it stops the server.
 */
#include "ModelContractors.h"
#include "ModelContractorsLst.h"
#include "ModelPrices.h"
#include "ModelPricesLst.h"
#include "ModelRsStorages.h"
#include "ModelRsStoragesLst.h"
#include "ModelSalesGroup.h"
#include "ModelSalesGroupLst.h"
#include "ModelUsers.h"
#include "ModelUsersLst.h"

#include "LogCapture.h"
#include "ServerSession.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

/** A catalog and its list companion; the companion goes first, as it watches the table. */
struct Catalog
{
    std::unique_ptr<RecordTableModel> table;
    std::unique_ptr<CatalogListModel> list;
};

// The Catalog owns the table before the companion is built from the raw pointer, so both stay
// alive together for the Catalog's lifetime.
template <typename Table, typename List> Catalog make(Dao *dao)
{
    Catalog catalog;
    auto *table = new Table(dao);
    catalog.table.reset(table);
    catalog.list = std::make_unique<List>(table);
    return catalog;
}

// Any kind not matched above gives the price kinds, so the "price kinds" rows rely on this
// fallback, and a misspelt kind builds prices too.
Catalog makeCatalog(const QString &kind, Dao *dao)
{
    if (kind == QLatin1String("users"))
        return make<ModelUsers, ModelUsersLst>(dao);
    if (kind == QLatin1String("sales groups"))
        return make<ModelSalesGroup, ModelSalesGroupLst>(dao);
    if (kind == QLatin1String("contractors"))
        return make<ModelContractors, ModelContractorsLst>(dao);
    if (kind == QLatin1String("storage places"))
        return make<ModelRsStorages, ModelRsStoragesLst>(dao);
    return make<ModelPrices, ModelPricesLst>(dao);
}

} // namespace

class TestCatalogListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void data_roles_data();
    void data_roles();
    void loadData_oneCompanionResetPerTableLoad_data();
    void loadData_oneCompanionResetPerTableLoad();

private:
    std::unique_ptr<ServerSession> m_session;
};

void TestCatalogListModel::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    QVERIFY2(m_session->start(), qPrintable(m_session->error));
}

void TestCatalogListModel::init()
{
    // Any warning fails the test unless QTest::ignoreMessage declares it before it comes, as the
    // failing load below does.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestCatalogListModel::data_roles_data()
{
    // Counts and first rows are those of the server started without switches: 4 users, 5 sales
    // groups and 3 of each other kind.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("firstId");
    QTest::newRow("users") << "users" << 4 << "Ковалёва Наталья Николаевна"
                           << "starshiy";
    QTest::newRow("sales groups") << "sales groups" << 5 << "Молочные продукты"
                                  << "1";
    QTest::newRow("contractors") << "contractors" << 3 << "ИП Иванов С.А."
                                 << "e47848a6-0f6b-596d-b8a5-79ade281586c";
    QTest::newRow("storage places") << "storage places" << 3 << "Основной склад"
                                    << "4919f6af-e768-5b80-aa4d-91b1686e4b8e";
    QTest::newRow("price kinds") << "price kinds" << 3 << "Акционная"
                                 << "promo";
}

void TestCatalogListModel::data_roles()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(QString, firstName);
    QFETCH(QString, firstId);
    const Catalog catalog = makeCatalog(kind, &m_session->dao);
    QAbstractItemModel &list = *catalog.list;
    // Creating the companion loads nothing; only its own loadData fills it.
    QCOMPARE(list.rowCount(), 0);
    catalog.list->loadData();
    QCOMPARE(list.rowCount(), rows);
    const QModelIndex first = list.index(0, 0);
    QCOMPARE(list.data(first, 0), QVariant(firstName));
    QCOMPARE(list.data(first, 1), QVariant(firstId));
    // Role 2 and Qt::UserRole, both outside the two named roles, give this same text.
    QCOMPARE(list.data(first, 2), QVariant("? ?? ?"));
    QCOMPARE(list.data(first, Qt::UserRole), QVariant("? ?? ?"));
    QCOMPARE(list.data(list.index(rows, 0), 0), QVariant());
    QCOMPARE(list.roleNames(), (QHash<int, QByteArray> {{0, "fldText"}, {1, "fldValue"}}));
}

void TestCatalogListModel::loadData_oneCompanionResetPerTableLoad_data()
{
    QTest::addColumn<QString>("kind");
    // Whether the companion's refresh logs a line ending in " refresh", the mark of going through
    // the table's refresh.
    QTest::addColumn<bool>("refreshThroughTable");
    QTest::newRow("users: refresh goes through the table's refresh") << "users" << true;
    QTest::newRow("sales groups: refresh goes through the table's refresh") << "sales groups" << true;
    QTest::newRow("contractors: refresh loads the table") << "contractors" << false;
    QTest::newRow("storage places: refresh loads the table") << "storage places" << false;
    QTest::newRow("price kinds: refresh loads the table") << "price kinds" << false;
}

void TestCatalogListModel::loadData_oneCompanionResetPerTableLoad()
{
    QFETCH(QString, kind);
    QFETCH(bool, refreshThroughTable);
    // This test gets its own session because its last step stops the server, which the shared
    // session must survive.
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    const Catalog catalog = makeCatalog(kind, &session.dao);
    CatalogListModel &list = *catalog.list;

    int depth = 0;
    int deepest = 0;
    QList<int> rowsAtReset;
    // depth counts resets begun and not yet ended, deepest keeps its highest value, and
    // rowsAtReset takes the companion's rows as each reset ends, after the swap.
    connect(&list, &QAbstractItemModel::modelAboutToBeReset, this, [&] { deepest = qMax(deepest, ++depth); });
    connect(&list, &QAbstractItemModel::modelReset, this, [&] {
        --depth;
        rowsAtReset << list.rowCount();
    });

    // Loading the table, not the companion, must reset the companion once, with the table's rows
    // already in it.
    catalog.table->loadData();
    const int rows = catalog.table->rowCount();
    QVERIFY(rows > 0);
    QCOMPARE(rowsAtReset, QList<int> {rows});

    LogCapture log;
    list.refresh();
    // Whichever path refresh takes, it yields exactly one more reset.
    QCOMPARE(rowsAtReset.size(), 2);
    const QStringList lines = log.messages();
    const bool refreshLogged = std::any_of(
        lines.cbegin(), lines.cend(), [](const QString &line) { return line.endsWith(QLatin1String(" refresh")); });
    QCOMPARE(refreshLogged, refreshThroughTable);

    // A load that fails empties the table: the companion follows in the same single reset.
    list.loadData();
    QCOMPARE(rowsAtReset.size(), 3);
    session.server.stop();
    // With the server gone the load fails; both messages it logs are declared before the call so
    // init's failOnWarning lets them pass.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:"));
    catalog.table->loadData();

    // One entry per load: the table load, the refresh and the companion load each with rows, then
    // the failed load with 0.
    QCOMPARE(rowsAtReset, (QList<int> {rows, rows, rows, 0}));
    // No reset began inside another, and every reset that began also ended.
    QCOMPARE(deepest, 1);
    QCOMPARE(depth, 0);
    QCOMPARE(list.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestCatalogListModel)
#include "tst_cataloglistmodel.moc"
