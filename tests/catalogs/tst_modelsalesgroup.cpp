/*
 * Tests ModelSalesGroup against a ServerSession started with the catalog fixtures. The tests cover
 * how department 0 is shown and written back, and how getSalesGroupNameById and getIndexOf answer
 * from loaded rows. Read-only tests share one session made in initTestCase. The saving test starts
 * its own session, so its stored changes cannot reach the other tests. Each test builds its own
 * model and calls loadData before reading rows.
 */
#include "ModelSalesGroup.h"

#include "ServerSession.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

class TestModelSalesGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void data_departamentZeroShowsEmpty_data();
    void data_departamentZeroShowsEmpty();
    void setSalesGropParam_emptyDepartamentStoresZero();
    void getSalesGroupNameById_loadedGroupsOnly_data();
    void getSalesGroupNameById_loadedGroupsOnly();
    void getSalesGroupNameById_idLoadedTwiceGivesFirstRow();

private:
    // Lives for the whole test case. Models take a pointer to its dao, so it must outlive every
    // model built from it.
    std::unique_ptr<ServerSession> m_session;
};

void TestModelSalesGroup::initTestCase()
{
    m_session = std::make_unique<ServerSession>();
    // start returns false on failure and leaves the reason in error. A failed check in
    // initTestCase stops every test of the class.
    QVERIFY2(m_session->start({"--fixtures", catalogFixtures()}), qPrintable(m_session->error));
}

void TestModelSalesGroup::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

// Department 0 must come back as an empty QString from column 1 and from getSalesGropParam, and
// any other department as an int. The metaType checks stop the text "3" or an invalid value from
// passing.
void TestModelSalesGroup::data_departamentZeroShowsEmpty_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("departament");
    QTest::newRow("department 0 shows as the empty text") << "1" << QVariant(QString());
    QTest::newRow("another department shows as a number") << "2" << QVariant(3);
}

void TestModelSalesGroup::data_departamentZeroShowsEmpty()
{
    QFETCH(QString, id);
    QFETCH(QVariant, departament);
    ModelSalesGroup model(&m_session->dao);
    model.loadData();
    const int row = model.getIndexOf(id);
    QVERIFY(row >= 0);
    const QVariant cell = model.data(model.index(row, 1));
    QCOMPARE(cell.metaType(), departament.metaType());
    QCOMPARE(cell, departament);
    const QVariant field = model.getSalesGropParam(model.getItemByIdx(row).value<Vorel::SalesGroup>(), "Departament");
    QCOMPARE(field.metaType(), departament.metaType());
    QCOMPARE(field, departament);
}

// A round trip: department 0 reads back as the empty text, and writing that text back must store
// the number 0. The string "12" is then stored as the number 12 and, after a reload, shown as int
// 12.
void TestModelSalesGroup::setSalesGropParam_emptyDepartamentStoresZero()
{
    ServerSession session;
    QVERIFY2(session.start({"--fixtures", catalogFixtures()}), qPrintable(session.error));
    ModelSalesGroup model(&session.dao);
    model.loadData();

    // The form gives back what it read: the empty text for department 0.
    Vorel::SalesGroup group = model.getItemByIdx(model.getIndexOf("1")).value<Vorel::SalesGroup>();
    group = model.setSalesGropParam(group, "Departament", model.getSalesGropParam(group, "Departament"));
    group = model.setSalesGropParam(group, "Name", "Без отдела, переименована");
    QVERIFY(model.saveItem(QVariant::fromValue(group)));
    QCOMPARE(storedRecord(session.server, "SalesGroup", "1").value("Departament"), QJsonValue(0));

    group = model.setSalesGropParam(group, "Departament", "12");
    QVERIFY(model.saveItem(QVariant::fromValue(group)));
    QCOMPARE(storedRecord(session.server, "SalesGroup", "1").value("Departament"), QJsonValue(12));
    // The reload reads the stored record again, so column 1 shows what the server now keeps.
    model.loadData();
    QCOMPARE(model.data(model.index(model.getIndexOf("1"), 1)), QVariant(12));
}

// Before loadData every id gives itself back. After it, a loaded group gives its name and an
// unknown or deleted id still gives the id. Ids are compared with their case, so "A" and "a" are
// two groups.
void TestModelSalesGroup::getSalesGroupNameById_loadedGroupsOnly_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("a loaded group") << "2"
                                    << "Хлеб и выпечка";
    QTest::newRow("an unknown id gives the id") << "99"
                                                << "99";
    QTest::newRow("a deleted group is not loaded") << "9"
                                                   << "9";
    QTest::newRow("the empty id gives the empty text") << ""
                                                       << "";
    QTest::newRow("a capital letter") << "A"
                                      << "Большая А";
    QTest::newRow("the same letter in lower case is another group") << "a"
                                                                    << "Малая а";
}

void TestModelSalesGroup::getSalesGroupNameById_loadedGroupsOnly()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    ModelSalesGroup model(&m_session->dao);
    QCOMPARE(model.getSalesGroupNameById(id), id);
    model.loadData();
    QCOMPARE(model.getSalesGroupNameById(id), name);
}

// The fixtures hold two rows with Id 7 and different names in column 2. The name lookup and
// getIndexOf both take the first of them.
void TestModelSalesGroup::getSalesGroupNameById_idLoadedTwiceGivesFirstRow()
{
    ModelSalesGroup model(&m_session->dao);
    model.loadData();
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row, 0)).toString() == QLatin1String("7"))
            rows << row;
    }
    QCOMPARE(rows.size(), 2);
    const QString first = model.data(model.index(rows.first(), 2)).toString();
    QVERIFY(first != model.data(model.index(rows.last(), 2)).toString());
    QCOMPARE(model.getSalesGroupNameById("7"), first);
    QCOMPARE(model.getIndexOf("7"), rows.first());
}

QTEST_GUILESS_MAIN(TestModelSalesGroup)
#include "tst_modelsalesgroup.moc"
