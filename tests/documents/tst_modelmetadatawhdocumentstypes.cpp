/*
 * Tests the fixed list model of warehouse document kinds, where each row pairs a caption in role 0
 * with a key in role 1. Lookups by key must match the key exactly, and failed lookups must leave
 * the rows as built. Each test builds its own model, and rows() reads both roles of every row so a
 * whole model can be compared with kKinds in one step. init makes any warning fail the test, so
 * the model must stay silent throughout.
 */
#include "ModelMetadataWhDocumentsTypes.h"

#include "LogCapture.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

using Rows = QList<QStringList>;

// Reads role 0 and role 1 of column 0 for every row, top to bottom, giving one caption-and-key
// pair per row.
Rows rows(const QAbstractItemModel &model)
{
    Rows result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        result << QStringList {model.data(index, 0).toString(), model.data(index, 1).toString()};
    }
    return result;
}

// The expected rows in model order, caption first and key second; the five entries fix the row
// count and the row indexes used below.
const Rows kKinds {{"Поступление", "Income"}, {"Перемещение", "Move"}, {"Оприходование", "Posting"},
    {"Установка цен", "Setprice"}, {"Списание", "Writeoff"}};

} // namespace

class TestModelMetadataWhDocumentsTypes : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void data_kindsInKeyOrder();
    void getIndexOf_exactKeyOnly_data();
    void getIndexOf_exactKeyOnly();
    void getDescriptionByWhDocumentType_knownKeysOnly_data();
    void getDescriptionByWhDocumentType_knownKeysOnly();
    void getDescriptionByWhDocumentType_unknownKeyAddsNoRow();
};

void TestModelMetadataWhDocumentsTypes::init()
{
    // The pattern ".*" matches every message, so any warning at all fails the current test.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestModelMetadataWhDocumentsTypes::data_kindsInKeyOrder()
{
    // The capture starts before construction, so it proves the constructor logs nothing.
    LogCapture log;
    ModelMetadataWhDocumentsTypes model;
    QCOMPARE(log.messages(), QStringList());
    QCOMPARE(rows(model), kKinds);
    QCOMPARE(model.data(model.index(4, 0), 1), QVariant("Writeoff"));
    // Role 2 is outside the two named roles; the test pins the value the model gives for it.
    QCOMPARE(model.data(model.index(0, 0), 2), QVariant("? ?? ?"));
    // Row 5 is one past the last of five rows and row -1 is before the first; both give an invalid
    // QVariant.
    QCOMPARE(model.data(model.index(5, 0), 0), QVariant());
    QCOMPARE(model.data(model.index(-1, 0), 1), QVariant());
    // Only roles 0 and 1 have names, and these are the names a view uses to reach them.
    const QHash<int, QByteArray> roles {{0, "fldText"}, {1, "fldValue"}};
    QCOMPARE(model.roleNames(), roles);
}

void TestModelMetadataWhDocumentsTypes::getIndexOf_exactKeyOnly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("row");
    QTest::newRow("the first key") << "Income" << 0;
    QTest::newRow("a move") << "Move" << 1;
    QTest::newRow("a price setting") << "Setprice" << 3;
    QTest::newRow("the last key") << "Writeoff" << 4;
    // Matching is case-sensitive and only against the key role, so a lower-case key, a caption and
    // empty text all give -1.
    QTest::newRow("a key in other letter case") << "move" << -1;
    QTest::newRow("a caption is not a key") << "Перемещение" << -1;
    QTest::newRow("the empty text") << "" << -1;
}

void TestModelMetadataWhDocumentsTypes::getIndexOf_exactKeyOnly()
{
    QFETCH(QString, key);
    QFETCH(int, row);
    ModelMetadataWhDocumentsTypes model;
    QCOMPARE(model.getIndexOf(key), row);
}

void TestModelMetadataWhDocumentsTypes::getDescriptionByWhDocumentType_knownKeysOnly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::newRow("a write-off") << "Writeoff"
                                 << "Списание";
    QTest::newRow("an income") << "Income"
                               << "Поступление";
    QTest::newRow("a posting") << "Posting"
                               << "Оприходование";
    // Any key that is not one of the five gives an empty caption, including empty text, another
    // document family's type and a key in other letter case.
    QTest::newRow("the empty text") << ""
                                    << "";
    QTest::newRow("a cash document's type") << "Check"
                                            << "";
    QTest::newRow("a key in other letter case") << "WRITEOFF"
                                                << "";
}

void TestModelMetadataWhDocumentsTypes::getDescriptionByWhDocumentType_knownKeysOnly()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    ModelMetadataWhDocumentsTypes model;
    QCOMPARE(model.getDescriptionByWhDocumentType(key), caption);
}

void TestModelMetadataWhDocumentsTypes::getDescriptionByWhDocumentType_unknownKeyAddsNoRow()
{
    ModelMetadataWhDocumentsTypes model;
    // The unknown keys include ones that sort before and after every known key, so a lookup that
    // inserted a row on a miss would show up in the count and order below.
    for (const QString &key : {QString(), QStringLiteral("Check"), QStringLiteral("Aaa"), QStringLiteral("Zzz")})
        model.getDescriptionByWhDocumentType(key);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(rows(model), kKinds);
    QCOMPARE(model.getIndexOf("Aaa"), -1);
}

QTEST_GUILESS_MAIN(TestModelMetadataWhDocumentsTypes)
#include "tst_modelmetadatawhdocumentstypes.moc"
