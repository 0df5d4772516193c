/*
 * Runs ModelCashboxesLst against a demo server started through ServerSession and checks the list
 * it loads. The list holds rows of name and serial ordered by serial, leaves out devices that are
 * not live cash boxes, and getNameBySerial answers from the same rows. A second test points the
 * session at a server started with an error status. It checks that refresh then logs the failure,
 * keeps the rows already loaded and emits no model reset. init turns any unexpected warning into a
 * failure, so each expected log line is declared with ignoreMessage first.
 */
#include "ModelCashboxesLst.h"

#include "ServerSession.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Rows = QList<QStringList>;

// Reads role 0 as the name and role 1 as the serial for each row in row order, so a whole listing
// compares in one QCOMPARE.
Rows rows(const QAbstractItemModel &model)
{
    Rows result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        result << QStringList {model.data(index, 0).toString(), model.data(index, 1).toString()};
    }
    return result;
}

} // namespace

class TestModelCashboxesLst : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadData_cashBoxesBySerial_data();
    void loadData_cashBoxesBySerial();
    void loadData_failureKeepsRows();
};

void TestModelCashboxesLst::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelCashboxesLst::loadData_cashBoxesBySerial_data()
{
    QTest::addColumn<QString>("fixtures");
    QTest::addColumn<Rows>("expected");
    // An empty fixtures string starts the server without the --fixtures option, on its sample
    // devices.
    QTest::newRow("the sample devices: not the scale, not the deleted box")
        << QString()
        << Rows {{"Касса 1, торговый зал", "KB-0001"}, {"Касса 2, торговый зал", "KB-0002"},
               {"Касса KB-0003", "KB-0003"}};
    // The expected rows come back sorted by serial, and the box described only by blanks is shown
    // as Касса followed by its serial.
    QTest::newRow("boxes stored out of order, one described by blanks only")
        << QStringLiteral(VR_TEST_DATA_DIR "/cashboxes-unsorted")
        << Rows {{"Касса у входа", "KB-0010"}, {"Касса у выхода", "KB-0020"}, {"Касса KB-0030", "KB-0030"}};
}

void TestModelCashboxesLst::loadData_cashBoxesBySerial()
{
    QFETCH(QString, fixtures);
    QFETCH(Rows, expected);
    ServerSession session;
    QVERIFY2(session.start(fixtures.isEmpty() ? QStringList() : QStringList {"--fixtures", fixtures}),
        qPrintable(session.error));
    ModelCashboxesLst model(&session.dao);
    QCOMPARE(model.rowCount(), 0);
    // The spy is made after construction, so it counts only resets caused by loadData: one reset
    // per load.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.loadData();
    QCOMPARE(rows(model), expected);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.data(model.index(0, 0), 5), QVariant("? ?? ?"));
    // Row 3 is past the three loaded rows, so data gives an empty QVariant rather than failing.
    QCOMPARE(model.data(model.index(3, 0), 0), QVariant());
    // The journal names each cash box as this list does.
    for (const auto &row : expected)
        QCOMPARE(model.getNameBySerial(row.at(1)), row.at(0));
    // A serial with no row gives an empty QString.
    QCOMPARE(model.getNameBySerial(QStringLiteral("SC-0001")), QString());
}

void TestModelCashboxesLst::loadData_failureKeepsRows()
{
    ServerSession session;
    QVERIFY2(session.start(), qPrintable(session.error));
    ModelCashboxesLst model(&session.dao);
    model.loadData();
    const Rows loaded = rows(model);
    QCOMPARE(loaded.size(), 3);

    // A second demo server started with status ERR; after attachTo the model, which was built on
    // session.dao, reaches this server.
    DemoServer refusing;
    QVERIFY2(refusing.start({"--status", "ERR"}), qPrintable(refusing.errorString()));
    QVERIFY2(session.attachTo(refusing, false), qPrintable(session.error));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Both log lines that the failing refresh produces are expected up front; any other warning
    // still fails the test through init.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Find result ERROR"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loadData error:Текст ошибки отсутствует"));
    model.refresh();
    // The failed load leaves the three earlier rows in place and emits no reset, so a view keeps
    // showing the old list.
    QCOMPARE(rows(model), loaded);
    QCOMPARE(reset.count(), 0);
}

QTEST_GUILESS_MAIN(TestModelCashboxesLst)
#include "tst_modelcashboxeslst.moc"
