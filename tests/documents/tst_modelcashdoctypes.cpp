/*
 * Checks ModelCashdocTypes, a list model of cash-document kinds that offers six rows in a fixed
 * order, each with a caption in role 0 and a code in role 1. The constructor and refresh() log
 * their names, refresh() resets the model once yet yields the same rows, and resetFilters() resets
 * nothing. init() turns any stray warning into a failure.
 */
#include "ModelCashdocTypes.h"

#include "LogCapture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Rows = QList<QStringList>;

// Reads roles 0 and 1 of column 0 for every row as a caption-code pair, so the whole model
// compares against kOffered in one QCOMPARE.
Rows rows(const QAbstractItemModel &model)
{
    Rows result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        result << QStringList {model.data(index, 0).toString(), model.data(index, 1).toString()};
    }
    return result;
}

// Shared by the three tests that read rows, so a change to the offered kinds is made in this one
// place.
const Rows kOffered {{"Z-отчет", "OPR_ZREP"}, {"Продажа", "OPR_SALE"}, {"Возврат", "OPR_RTRN"},
    {"Внесение", "OPR_DEPT"}, {"Изъятие ", "OPR_WTDR"}, {"Аннулир ", "OPR_CNCL"}};

} // namespace

class TestModelCashdocTypes : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void data_offeredKindsInOrder();
    void data_rolesAndEdges();
    void refresh_resetsRowsStay();
    void resetFilters_changesNothing();
};

void TestModelCashdocTypes::init()
{
    // Any warning not announced beforehand fails the test, so every path exercised here must run
    // without warnings.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelCashdocTypes::data_offeredKindsInOrder()
{
    LogCapture log;
    ModelCashdocTypes model;
    // The log capture starts before the model is built, so it also sees the constructor's message.
    QVERIFY(log.contains("ModelCashdocTypes"));
    // Cash issuing and the unknown kind are not offered; two captions end in a blank.
    QCOMPARE(rows(model), kOffered);
}

void TestModelCashdocTypes::data_rolesAndEdges()
{
    ModelCashdocTypes model;
    const QModelIndex sale = model.index(1, 0);
    QCOMPARE(model.data(sale, 1).metaType(), QMetaType::fromType<QString>());
    QCOMPARE(model.data(sale, 2), QVariant("? ?? ?"));
    // Row 6 is one past the last of the six rows; like an invalid index, it yields an invalid
    // QVariant.
    QCOMPARE(model.data(model.index(6, 0), 0), QVariant());
    QCOMPARE(model.data(QModelIndex(), 0), QVariant());
    const QHash<int, QByteArray> roles {{0, "fldText"}, {1, "fldValue"}};
    QCOMPARE(model.roleNames(), roles);
}

void TestModelCashdocTypes::refresh_resetsRowsStay()
{
    ModelCashdocTypes model;
    // The spy and the log capture start after construction, so only what refresh() itself emits
    // and logs is counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    LogCapture log;
    model.refresh();
    QCOMPARE(reset.count(), 1);
    QVERIFY(log.contains("refresh"));
    QCOMPARE(rows(model), kOffered);
}

void TestModelCashdocTypes::resetFilters_changesNothing()
{
    ModelCashdocTypes model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.resetFilters();
    // Zero resets: resetFilters() must leave the model untouched rather than rebuild it.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(rows(model), kOffered);
}

QTEST_GUILESS_MAIN(TestModelCashdocTypes)
#include "tst_modelcashdoctypes.moc"
