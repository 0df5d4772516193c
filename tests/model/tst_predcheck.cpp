/*
 * Tests the pre-check record: reading its fields, author and line list from one shared JSON
 * sample, and writing the full and compact forms. It also tests recalculating the total from the
 * lines, and how copy construction and assignment treat the author. The sample's stored TotalSum
 * of 1 differs from the sum of its three lines, so the tests can see recalcTotals replace it.
 */
#include "PredCheck.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariant>

namespace {

QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Three lines of 0.1 each, whose total must become 0.3. The author carries a role flag and a
// password, which copy construction and assignment treat differently.
const char *const kPredCheck = R"({"Id": "p1", "Barcode": "2000001", "Template": true, "StatusFlag": 0,
    "TotalSum": 1, "Number": "7", "Memo": "к обеду",
    "Author": {"Id": "u1", "Name": "Петров", "RoleFlag": 8, "Password": "digest"},
    "Lines": [{"Goods": {"Id": "a", "Name": "A", "Price": 0.1}, "Quantity": 1, "Price": 0.1, "TotalSum": 0.1},
              {"Goods": {"Id": "b", "Name": "B", "Price": 0.1}, "Quantity": 1, "Price": 0.1, "TotalSum": 0.1},
              {"Goods": {"Id": "c", "Name": "C", "Price": 0.1}, "Quantity": 1, "Price": 0.1, "TotalSum": 0.1}]})";

} // namespace

class TestPredCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void read_andWriteBothForms();
    void recalcTotals_inAnyStatus_data();
    void recalcTotals_inAnyStatus();
    void copyAndAssignment();
};

void TestPredCheck::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestPredCheck::read_andWriteBothForms()
{
    const Vorel::PredCheck predCheck(parse(kPredCheck));
    QCOMPARE(predCheck.barcode(), QStringLiteral("2000001"));
    QVERIFY(predCheck.isTemplate());
    QCOMPARE(predCheck.lines().size(), 3);
    QCOMPARE(predCheck.typeName(), QStringLiteral("PredCheck"));
    QCOMPARE(predCheck.collectionName(), QStringLiteral("PredCheck"));
    QCOMPARE(predCheck.documentTitle(), QStringLiteral("Предчек"));
    QCOMPARE(predCheck.displayText(), QStringLiteral("Предчек № 7 от "));

    const QJsonObject full = predCheck.toJson(false);
    QCOMPARE(full.value(QLatin1String("Memo")).toString(), QStringLiteral("к обеду"));
    QCOMPARE(full.value(QLatin1String("Lines")).toArray().size(), 3);
    // The full form writes the author as a reference holding only Id and Name. The role flag and
    // password are left out.
    QCOMPARE(full.value(QLatin1String("Author")).toObject(), parse(R"({"Id": "u1", "Name": "Петров"})"));
    const QJsonObject compact = predCheck.toJson(true);
    // Memo is written only in the full form. Template and Barcode appear in both forms.
    QVERIFY(!compact.contains(QLatin1String("Memo")));
    QCOMPARE(compact.value(QLatin1String("Template")).toBool(), true);
    QCOMPARE(compact.value(QLatin1String("Barcode")).toString(), QStringLiteral("2000001"));

    const Vorel::PredCheck empty;
    // A default record still writes Barcode and Template, as an empty text and false. It leaves
    // Lines out when there are none.
    QCOMPARE(empty.toJson(false).value(QLatin1String("Barcode")), QJsonValue(QString()));
    QCOMPARE(empty.toJson(false).value(QLatin1String("Template")), QJsonValue(false));
    QVERIFY(!empty.toJson(false).contains(QLatin1String("Lines")));
}

void TestPredCheck::recalcTotals_inAnyStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("editable") << 0;
    QTest::newRow("closing") << 1;
    QTest::newRow("closed") << 2;
}

void TestPredCheck::recalcTotals_inAnyStatus()
{
    QFETCH(int, status);
    Vorel::PredCheck predCheck(parse(kPredCheck));
    // The status is set first to show that recalculation runs whatever the status is.
    predCheck.setStatusFlag(status);
    QCOMPARE(predCheck.totalSum(), 1.0);
    predCheck.recalcTotals();
    // The plain == checks for exactly 0.3, not QCOMPARE's fuzzy match. The recalculated total must
    // therefore come out without the tiny error that adding 0.1 three times in double arithmetic
    // leaves.
    QVERIFY(predCheck.totalSum() == 0.3);

    predCheck.setLines({});
    // With no lines the total is recalculated to zero rather than left at its old value.
    predCheck.recalcTotals();
    QCOMPARE(predCheck.totalSum(), 0.0);
}

void TestPredCheck::copyAndAssignment()
{
    const Vorel::PredCheck source(parse(kPredCheck));

    const Vorel::PredCheck copy(source);
    QCOMPARE(copy.id(), QStringLiteral("p1"));
    QCOMPARE(copy.lines().size(), 3);
    // Copy construction leaves the author's role flag and password empty. Assignment, below,
    // carries them over.
    QCOMPARE(copy.author().roleFlag(), 0);
    QVERIFY(copy.author().password().isEmpty());
    // Storing the record in a QVariant and reading it back keeps its fields.
    QCOMPARE(QVariant::fromValue(source).value<Vorel::PredCheck>().barcode(), QStringLiteral("2000001"));

    Vorel::PredCheck assigned;
    assigned = source;
    QCOMPARE(assigned.author().roleFlag(), 8);
    QCOMPARE(assigned.author().password(), QStringLiteral("digest"));
    QCOMPARE(assigned.lines().size(), 3);
    // Assignment also carries over the JSON kept beside the known fields.
    QCOMPARE(assigned.keptObject(), source.keptObject());
}

QTEST_GUILESS_MAIN(TestPredCheck)
#include "tst_predcheck.moc"
