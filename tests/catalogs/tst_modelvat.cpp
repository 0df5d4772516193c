/*
 * Checks ModelVAT, a fixed list of five VAT rates. rateToIndex maps a rate given as a fraction to
 * its row, data answers a text role and a value role for each row, and refresh with resetFilters
 * reset the model without changing its rows. Every test builds its own model, so no state passes
 * between tests.
 */
#include "ModelVAT.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

class TestModelVAT : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void rateToIndex_withinTolerance_data();
    void rateToIndex_withinTolerance();
    void data_rolesAndRows_data();
    void data_rolesAndRows();
    void refresh_resetsWithoutChangingRows();
};

void TestModelVAT::init()
{
    // This runs before each test function, and any warning at all, matched by the catch-all
    // pattern, fails that test.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelVAT::rateToIndex_withinTolerance_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("index");
    QTest::newRow("20 per cent") << 0.2 << 3;
    QTest::newRow("20 per cent computed with a rounding error") << 0.1 + 0.1 << 3;
    QTest::newRow("25 per cent") << 0.25 << 4;
    // -1.0 marks the no-VAT row 0, while 0.0 has its own row 1, so the two values must stay
    // distinct.
    QTest::newRow("no VAT") << -1.0 << 0;
    QTest::newRow("zero per cent is a rate of its own, not no VAT") << 0.0 << 1;
    QTest::newRow("a rate in no row") << 0.18 << -1;
    // A rate off by 1e-5 from a row's value finds no row and gives -1, so a match needs a closer
    // rate than that.
    QTest::newRow("a rate just beyond the tolerance") << 0.2 + 1e-5 << -1;
    // Rates are fractions, so 20.0 matches no row.
    QTest::newRow("a whole percent instead of a fraction") << 20.0 << -1;
}

void TestModelVAT::rateToIndex_withinTolerance()
{
    QFETCH(double, rate);
    QFETCH(int, index);
    ModelVAT model;
    QCOMPARE(model.rateToIndex(rate), index);
}

void TestModelVAT::data_rolesAndRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("text of the first row") << 0 << 0 << QVariant("нет");
    QTest::newRow("value of the first row") << 0 << 1 << QVariant(-1.0);
    QTest::newRow("value of the 20 per cent row") << 3 << 1 << QVariant(0.2);
    QTest::newRow("any other role") << 2 << 5 << QVariant("? ?? ?");
    // Row 5 equals rowCount, so the index is invalid and data returns an empty QVariant.
    QTest::newRow("the row at the row count") << 5 << 0 << QVariant();
}

void TestModelVAT::data_rolesAndRows()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    ModelVAT model;
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(row, 0), role), expected);
}

void TestModelVAT::refresh_resetsWithoutChangingRows()
{
    ModelVAT model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.refresh();
    model.resetFilters();
    // Together, refresh and resetFilters emit exactly one modelReset.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.roleNames(), (QHash<int, QByteArray> {{0, "fldText"}, {1, "fldValue"}}));
}

QTEST_GUILESS_MAIN(TestModelVAT)
#include "tst_modelvat.moc"
