/*
 * Tests the payment-kind list model, which holds three fixed rows with a caption in role 0 and an
 * int code in role 1. The code is compared as a QVariant, so its type must be int as well as its
 * value. refresh resets the model but keeps the same rows, while resetFilters changes nothing
 * visible.
 */
#include "ModelPaymentTypes.h"

#include "LogCapture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Rows = QList<QVariantList>;

Rows rows(const QAbstractItemModel &model)
{
    Rows result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        // Both roles are kept as QVariant so that the type of each value is compared too, not only
        // its text.
        result << QVariantList {model.data(index, 0), model.data(index, 1)};
    }
    return result;
}

const Rows kOffered {{"Наличные", 1}, {"Банковская карта", 2}, {"Иные виды оплаты", 3}};

} // namespace

class TestModelPaymentTypes : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void data_kindsAsNumbers();
    void data_rolesAndEdges();
    void refreshAndResetFilters_rowsStay();
};

void TestModelPaymentTypes::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelPaymentTypes::data_kindsAsNumbers()
{
    LogCapture log;
    ModelPaymentTypes model;
    // Construction writes a log line that names the class.
    QVERIFY(log.contains("ModelPaymentTypes"));
    QCOMPARE(rows(model), kOffered);
    // The value is the number a payment's TypeFlag holds, not its text.
    QCOMPARE(model.data(model.index(1, 0), 1).metaType(), QMetaType::fromType<int>());
    QCOMPARE(model.data(model.index(1, 0), 1), QVariant(2));
}

void TestModelPaymentTypes::data_rolesAndEdges()
{
    ModelPaymentTypes model;
    QCOMPARE(model.data(model.index(0, 0), 2), QVariant("? ?? ?"));
    // Row 3 is one past the three rows and row -1 is before the first; both give an invalid
    // QVariant.
    QCOMPARE(model.data(model.index(3, 0), 1), QVariant());
    QCOMPARE(model.data(model.index(-1, 0), 0), QVariant());
    const QHash<int, QByteArray> roles {{0, "fldText"}, {1, "fldValue"}};
    QCOMPARE(model.roleNames(), roles);
}

void TestModelPaymentTypes::refreshAndResetFilters_rowsStay()
{
    ModelPaymentTypes model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    LogCapture log;
    // resetFilters sends no modelReset, while refresh sends exactly one and logs a line mentioning
    // refresh.
    model.resetFilters();
    QCOMPARE(reset.count(), 0);
    model.refresh();
    QCOMPARE(reset.count(), 1);
    QVERIFY(log.contains("refresh"));
    QCOMPARE(rows(model), kOffered);
}

QTEST_GUILESS_MAIN(TestModelPaymentTypes)
#include "tst_modelpaymenttypes.moc"
