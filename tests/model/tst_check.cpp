/*
 * Tests Vorel::Check and its parts: CheckLine, Payment and PredCheck. Totals come from rounded
 * line totals, and goods lines can be added, merged and moved to the end. Edits are gated by a
 * status flag: lines and discounts change only in status 0, payments are added only in status 1,
 * and reopen returns a status-1 check to 0 without its payments. Discounts and pred checks are
 * kept unique by exact Id. The helpers build goods, a five-percent discount and a check in a
 * chosen status, and the later tests cover the JSON forms, initNew, display text, moving checks in
 * a list and meta-type registration.
 */
#include "Check.h"
#include "RecordTypes.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariant>

#include <type_traits>

// Reading a record from JSON is always spelled out.
static_assert(!std::is_convertible_v<QJsonObject, Vorel::Check>);
// Each part of a check also needs its explicit constructor to be read from JSON.
static_assert(!std::is_convertible_v<QJsonObject, Vorel::PredCheck>);
static_assert(!std::is_convertible_v<QJsonObject, Vorel::CheckLine>);
static_assert(!std::is_convertible_v<QJsonObject, Vorel::Payment>);

namespace {

QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The goods item uses its Id as its Name, so tests can identify lines by Id.
Vorel::Goods goods(const QString &id, double price)
{
    return Vorel::Goods(
        QJsonObject {{QStringLiteral("Id"), id}, {QStringLiteral("Name"), id}, {QStringLiteral("Price"), price}});
}

// Every discount gets a rate of 5; only its Id varies between calls.
Vorel::Discount discount(const QString &id)
{
    return Vorel::Discount(QJsonObject {{QStringLiteral("Id"), id}, {QStringLiteral("Rate"), 5}});
}

// Lists the goods Ids of the lines in order, which is how the merge tests check where lines end
// up.
QStringList lineGoodsIds(const Vorel::Check &check)
{
    QStringList ids;
    for (const Vorel::CheckLine &line : check.lines())
        ids.append(line.goods().id());
    return ids;
}

// Builds a check with one line, one discount and one payment, then sets the requested status.
Vorel::Check checkInStatus(int status)
{
    Vorel::Check check;
    // Lines and discounts go in while the check is still in its default editable status.
    check.addGoods(goods(QStringLiteral("a"), 1), 1);
    check.addDiscount(discount(QStringLiteral("d")));
    // Status 1 is set first because addPayment acts only in that status.
    check.setStatusFlag(1);
    check.addPayment(Vorel::Payment(1, 1));
    check.setStatusFlag(status);
    return check;
}

// The list test below relies on checks being moved without throwing rather than copied.
static_assert(std::is_nothrow_move_constructible_v<Vorel::Check>);
static_assert(std::is_nothrow_move_assignable_v<Vorel::Check>);

} // namespace

class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Any qWarning during a test fails it.
    void init();

    void recalcTotals_sumsRoundedLineTotals();
    void recalcTotals_tenthsAddUpExactly();

    void addOrMergeGoods_mergesIntoLastLine();
    void addOrMergeGoods_movesMergedLineToEnd();
    void addOrMergeGoods_takesCurrentPriceAndDropsDiscount();
    void addOrMergeGoods_goodsOfItsOwnLine_data();
    void addOrMergeGoods_goodsOfItsOwnLine();
    void addGoods_nonPositiveQuantityCountsAsOne();
    void lineAccess_outOfRange();

    void editing_dependsOnStatus_data();
    void editing_dependsOnStatus();
    void reopen_removesPaymentsOnlyWhenAllowed_data();
    void reopen_removesPaymentsOnlyWhenAllowed();

    void discounts_byExactId();
    void addPredCheck_refusesDuplicate();

    void toJson_emptyListsAreNotWritten();
    void toJson_fullKeepsUnknownKeys();
    void initNew_setsCreatedAtOnce();
    void displayText_data();
    void displayText();
    void growingList_movesChecks();
    void metaTypes_registeredByName();
};

void TestCheck::initTestCase()
{
    Vorel::registerRecordTypes();
}

void TestCheck::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestCheck::recalcTotals_sumsRoundedLineTotals()
{
    // Line total: 10 × 3 = 30, minus the 5 % discount of 1.5, gives 28.5.
    Vorel::CheckLine discounted(goods(QStringLiteral("a"), 10), 3);
    discounted.setDiscountRate(5);
    // Line total: 0.333 × 2 = 0.666, rounded to 0.67.
    const Vorel::CheckLine small(goods(QStringLiteral("b"), 0.333), 2);
    QCOMPARE(discounted.totalSum(), 28.5);
    QCOMPARE(small.totalSum(), 0.67);

    Vorel::Check check(QJsonObject {{QStringLiteral("TotalSum"), 99},
        {QStringLiteral("Lines"), QJsonArray {discounted.toJson(false), small.toJson(false)}}});
    // The stored TotalSum of 99 stays until recalcTotals is called.
    QCOMPARE(check.totalSum(), 99.0); // reading recalculates nothing
    check.recalcTotals();
    // Check total: 28.5 + 0.67 = 29.17, and the discount sum is the 1.5 from the first line.
    QCOMPARE(check.totalSum(), 29.17);
    QCOMPARE(check.discountSum(), 1.5);

    // Clearing the lines also resets both totals to zero.
    check.clearLines();
    QCOMPARE(check.totalSum(), 0.0);
    QCOMPARE(check.discountSum(), 0.0);
}

void TestCheck::recalcTotals_tenthsAddUpExactly()
{
    Vorel::Check check;
    for (int i = 0; i < 3; ++i)
        check.addGoods(goods(QString::number(i), 0.1), 1);
    QCOMPARE(check.totalSum(), 0.3);
    // Plain double addition of three 0.1 values gives 0.30000000000000004, so this exact
    // comparison passes only if the total is rounded; QCOMPARE alone would accept the fuzzy match.
    QVERIFY(check.totalSum() == 0.3);
}

void TestCheck::addOrMergeGoods_mergesIntoLastLine()
{
    Vorel::Check check;
    check.addGoods(goods(QStringLiteral("x"), 1), 1);
    check.addOrMergeGoods(goods(QStringLiteral("a"), 2), 1);
    check.addOrMergeGoods(goods(QStringLiteral("a"), 2), 2);
    check.addGoods(goods(QStringLiteral("y"), 1), 1);
    // Trace: x, a(1), then a merged to 3, then y; quantity 0 counts as 1, so a becomes 4 and moves
    // behind y. Total: 1 + 1 + 4 × 2 = 10.
    check.addOrMergeGoods(goods(QStringLiteral("a"), 2), 0);
    QCOMPARE(lineGoodsIds(check), (QStringList {"x", "y", "a"}));
    QCOMPARE(check.lines().last().quantity(), 4.0);
    QCOMPARE(check.totalSum(), 10.0);

    // Ids are compared case-sensitively, so "A" starts a new line instead of merging into "a".
    check.addOrMergeGoods(goods(QStringLiteral("A"), 2), 1);
    QCOMPARE(lineGoodsIds(check), (QStringList {"x", "y", "a", "A"}));
}

void TestCheck::addOrMergeGoods_movesMergedLineToEnd()
{
    Vorel::Check check;
    check.addGoods(goods(QStringLiteral("A"), 1), 1);
    check.addGoods(goods(QStringLiteral("B"), 1), 1);
    check.addGoods(goods(QStringLiteral("C"), 1), 1);
    check.addGoods(goods(QStringLiteral("B"), 1), 5); // a second line of B, left alone
    // The first B line (quantity 1) is the one merged to 2 and moved to the end; the later B line
    // with 5 is left in place.
    check.addOrMergeGoods(goods(QStringLiteral("B"), 1), 1);
    QCOMPARE(lineGoodsIds(check), (QStringList {"A", "C", "B", "B"}));
    QCOMPARE(check.lines().at(2).quantity(), 5.0);
    QCOMPARE(check.lines().at(3).quantity(), 2.0);
}

void TestCheck::addOrMergeGoods_takesCurrentPriceAndDropsDiscount()
{
    Vorel::Check check(parse(R"({"Lines": [{"Goods": {"Id": "a", "Price": 5}, "Quantity": 2, "Price": 5,
        "TotalSum": 9, "DiscountSum": 1, "DiscountRate": 10, "LineExtra": 1}]})"));
    // The merge takes the new price of 6 and drops the discount and the line's unknown keys;
    // quantity 2 + 1 = 3 gives a total of 18.
    check.addOrMergeGoods(goods(QStringLiteral("a"), 6), 1);
    QCOMPARE(check.lines().size(), 1);
    const Vorel::CheckLine &line = check.lines().first();
    QCOMPARE(line.quantity(), 3.0);
    QCOMPARE(line.price(), 6.0);
    QCOMPARE(line.discountSum(), 0.0);
    QCOMPARE(line.discountRate(), 0.0);
    QVERIFY(line.keptObject().isEmpty());
    QCOMPARE(check.totalSum(), 18.0);
}

void TestCheck::addOrMergeGoods_goodsOfItsOwnLine_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expectedIds");

    QTest::newRow("the first line") << 0 << QStringList {"B", "C", "A"};
    QTest::newRow("a middle line") << 1 << QStringList {"A", "C", "B"};
    QTest::newRow("the last line") << 2 << QStringList {"A", "B", "C"};
}

void TestCheck::addOrMergeGoods_goodsOfItsOwnLine()
{
    QFETCH(int, index);
    QFETCH(QStringList, expectedIds);

    // "One more of this line": the goods item is passed straight from the check's own line, which
    // the merge removes before it builds the new line.
    Vorel::Check check;
    check.addGoods(goods(QStringLiteral("A"), 1), 1);
    check.addGoods(goods(QStringLiteral("B"), 2), 2);
    check.addGoods(goods(QStringLiteral("C"), 3), 3);
    check.addOrMergeGoods(check.lines().at(index).goods(), 1);
    QCOMPARE(lineGoodsIds(check), expectedIds);
    const Vorel::CheckLine &merged = check.lines().last();
    // Worked example for index 1: B had quantity 2 at price 2 and becomes 3 × 2 = 6. The total is
    // 1 + 6 + 9 = 16, which is 14 + 2.
    QCOMPARE(merged.quantity(), index + 2.0);
    QCOMPARE(merged.price(), index + 1.0);
    QCOMPARE(check.totalSum(), 14.0 + index + 1);
}

void TestCheck::addGoods_nonPositiveQuantityCountsAsOne()
{
    Vorel::Check check;
    // Both -3 and 0 become quantity 1, so the two lines total 2 + 2 = 4.
    check.addGoods(goods(QStringLiteral("a"), 2), -3);
    check.addGoods(goods(QStringLiteral("b"), 2), 0);
    QCOMPARE(check.lines().at(0).quantity(), 1.0);
    QCOMPARE(check.lines().at(1).quantity(), 1.0);
    QCOMPARE(check.totalSum(), 4.0);
}

void TestCheck::lineAccess_outOfRange()
{
    Vorel::Check check;
    check.addGoods(goods(QStringLiteral("a"), 2), 1);
    check.addGoods(goods(QStringLiteral("b"), 3), 1);
    QVERIFY(check.isValidLineIdx(1));
    QVERIFY(!check.isValidLineIdx(2));
    QVERIFY(!check.isValidLineIdx(-1));
    // An out-of-range index returns an empty line, with no goods name and quantity 0, instead of
    // failing.
    QVERIFY(check.getLineByIdx(-1).goods().name().isEmpty());
    QCOMPARE(check.getLineByIdx(-1).quantity(), 0.0);
    QCOMPARE(check.getLineByIdx(1).goods().id(), QStringLiteral("b"));

    // Removing at an invalid index does nothing; removing at a valid one recalculates the total
    // down to b's 3.
    check.removeLine(2);
    check.removeLine(-1);
    QCOMPARE(check.lines().size(), 2);
    check.removeLine(0);
    QCOMPARE(lineGoodsIds(check), QStringList {"b"});
    QCOMPARE(check.totalSum(), 3.0);
}

void TestCheck::editing_dependsOnStatus_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("acts");

    const QStringList editable {
        "addGoods", "addOrMergeGoods", "removeLine", "clearLines", "addDiscount", "removeDiscount", "clearDiscounts"};
    // Three statuses × (seven line and discount edits + two payment operations) give 27 rows.
    for (int status = 0; status <= 2; ++status) {
        for (const QString &operation : editable)
            QTest::addRow("%s in status %d", qPrintable(operation), status) << operation << status << (status == 0);
        QTest::addRow("addPayment in status %d", status) << "addPayment" << status << (status == 1);
        // clearPayments acts in every status, which is visible because checkInStatus always leaves
        // one payment.
        QTest::addRow("clearPayments in status %d", status) << "clearPayments" << status << true;
    }
}

void TestCheck::editing_dependsOnStatus()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(bool, acts);

    Vorel::Check check = checkInStatus(status);
    const QJsonObject before = check.toJson(false);

    if (operation == QLatin1String("addGoods"))
        check.addGoods(goods(QStringLiteral("b"), 2), 1);
    else if (operation == QLatin1String("addOrMergeGoods"))
        check.addOrMergeGoods(goods(QStringLiteral("a"), 1), 1);
    else if (operation == QLatin1String("removeLine"))
        check.removeLine(0);
    else if (operation == QLatin1String("clearLines"))
        check.clearLines();
    else if (operation == QLatin1String("addDiscount"))
        check.addDiscount(discount(QStringLiteral("e")));
    else if (operation == QLatin1String("removeDiscount"))
        check.removeDiscount(discount(QStringLiteral("d")));
    else if (operation == QLatin1String("clearDiscounts"))
        check.clearDiscounts();
    else if (operation == QLatin1String("addPayment"))
        check.addPayment(Vorel::Payment(2, 5));
    else if (operation == QLatin1String("clearPayments"))
        check.clearPayments();
    else
        QFAIL("unknown operation");

    // Any difference in the full JSON counts as the operation having acted.
    QCOMPARE(check.toJson(false) != before, acts);
    // No editing operation changes the status flag.
    QCOMPARE(check.statusFlag(), status);
}

void TestCheck::reopen_removesPaymentsOnlyWhenAllowed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<int>("expectedPayments");

    // Reopening from status 1 returns the check to 0 and removes its payment; the other statuses
    // refuse.
    QTest::newRow("a closing check goes back without its payments") << 1 << true << 0 << 0;
    QTest::newRow("a closed check refuses and keeps its payments") << 2 << false << 2 << 1;
    QTest::newRow("an editable check refuses and keeps its payments") << 0 << false << 0 << 1;
}

void TestCheck::reopen_removesPaymentsOnlyWhenAllowed()
{
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(int, expectedStatus);
    QFETCH(int, expectedPayments);

    Vorel::Check check = checkInStatus(status);
    QCOMPARE(check.payments().size(), 1);
    const QJsonObject before = check.toJson(false);
    QCOMPARE(check.reopen(), result);
    QCOMPARE(check.statusFlag(), expectedStatus);
    QCOMPARE(check.payments().size(), expectedPayments);
    if (!result)
        QCOMPARE(check.toJson(false), before);
}

void TestCheck::discounts_byExactId()
{
    Vorel::Check check;
    check.addDiscount(discount(QStringLiteral("d1")));
    // A second d1 is ignored, but D1 differs by case, so two discounts remain.
    check.addDiscount(discount(QStringLiteral("d1")));
    check.addDiscount(discount(QStringLiteral("D1")));
    QCOMPARE(check.discounts().size(), 2);
    check.removeDiscount(discount(QStringLiteral("d1")));
    QCOMPARE(check.discounts().size(), 1);
    QCOMPARE(check.discounts().first().id(), QStringLiteral("D1"));
    // Removing an Id that is not present is a no-op.
    check.removeDiscount(discount(QStringLiteral("none")));
    QCOMPARE(check.discounts().size(), 1);
    // Discounts of the check never change the lines or the totals.
    check.addGoods(goods(QStringLiteral("a"), 10), 1);
    check.addDiscount(discount(QStringLiteral("d2")));
    // The check-level discount at rate 5 leaves the 10.0 total as it was.
    QCOMPARE(check.totalSum(), 10.0);
    check.clearDiscounts();
    QVERIFY(check.discounts().isEmpty());
}

void TestCheck::addPredCheck_refusesDuplicate()
{
    Vorel::Check check;
    // Status 2 is set on purpose: adding a pred check is not blocked by the status.
    check.setStatusFlag(2);
    const Vorel::PredCheck predCheck(parse(R"({"Id": "p1", "Barcode": "200001",
        "Lines": [{"Goods": {"Id": "a", "Price": 1}, "Quantity": 1, "Price": 1, "TotalSum": 1}]})"));
    QVERIFY(check.addPredCheck(predCheck));
    // A duplicate Id is refused with false; the case-different "P1" below is accepted.
    QVERIFY(!check.addPredCheck(Vorel::PredCheck(parse(R"({"Id": "p1"})"))));
    QVERIFY(check.addPredCheck(Vorel::PredCheck(parse(R"({"Id": "P1"})"))));
    QCOMPARE(check.predChecks().size(), 2);
    QCOMPARE(check.predChecks().first().barcode(), QStringLiteral("200001"));
    QCOMPARE(check.predChecks().first().lines().size(), 1);
    // The pred check's own line is not copied into the check's lines.
    QVERIFY(check.lines().isEmpty());
}

void TestCheck::toJson_emptyListsAreNotWritten()
{
    const Vorel::Check check(parse(R"({"Id": "c1", "Payments": [], "Lines": [], "Discounts": [],
        "PredChecks": []})"));
    for (bool compact : {false, true}) {
        const QJsonObject json = check.toJson(compact);
        for (const char *key : {"Lines", "Discounts", "Payments", "PredChecks"})
            QVERIFY2(!json.contains(QLatin1String(key)), key);
        QCOMPARE(json.value(QLatin1String("CreatedAt")).toString(), QString());
        // The default of true in toBool(true) makes a missing Refund key fail this check, so the
        // key must be written as false.
        QCOMPARE(json.value(QLatin1String("Refund")).toBool(true), false);
    }
}

void TestCheck::toJson_fullKeepsUnknownKeys()
{
    const Vorel::Check check(parse(R"({"Id": "c1", "Refund": true, "DiscountSum": 1.5, "TotalSum": 28.5,
        "CreatedAt": "2024-01-31T12:00:00.000Z", "FiscalSign": "FS1",
        "Lines": [{"Goods": {"Id": "a", "Name": "A", "Price": 10}, "Quantity": 3, "Price": 10, "TotalSum": 28.5,
                   "DiscountSum": 1.5, "DiscountRate": 5}, 7],
        "Discounts": [{"Id": "d1", "Name": "Пенсионная", "Rate": 5}],
        "Payments": [{"TypeFlag": 1, "Sum": 30, "Terminal": "t"}],
        "PredChecks": [{"Id": "p1", "Barcode": "2001"}]})"));
    QVERIFY(check.refund());
    QCOMPARE(check.lines().size(), 2);
    // The non-object element 7 becomes a line with quantity 0 instead of being skipped, which
    // keeps the count at 2.
    QCOMPARE(check.lines().at(1).quantity(), 0.0);

    const QJsonObject full = check.toJson(false);
    QCOMPARE(full.value(QLatin1String("FiscalSign")).toString(), QStringLiteral("FS1"));
    QCOMPARE(full.value(QLatin1String("CreatedAt")).toString(), QStringLiteral("2024-01-31T12:00:00.000Z"));
    QCOMPARE(full.value(QLatin1String("DiscountSum")).toDouble(), 1.5);
    // Payments keep only their own keys, so the unknown Terminal is dropped even from the full
    // form.
    QCOMPARE(full.value(QLatin1String("Payments")).toArray(), QJsonArray {parse(R"({"TypeFlag": 1, "Sum": 30})")});
    // Discounts nested in the full form carry their own Deleted false.
    QCOMPARE(full.value(QLatin1String("Discounts")).toArray().first().toObject().value(QLatin1String("Deleted")),
        QJsonValue(false));
    QCOMPARE(full.value(QLatin1String("PredChecks")).toArray().first().toObject().value(QLatin1String("Barcode")),
        QJsonValue(QStringLiteral("2001")));

    const QJsonObject compact = check.toJson(true);
    // The compact form drops the unknown FiscalSign and Deleted, both at the top and inside each
    // discount.
    QVERIFY(!compact.contains(QLatin1String("FiscalSign")));
    QVERIFY(!compact.contains(QLatin1String("Deleted")));
    QVERIFY(!compact.value(QLatin1String("Discounts")).toArray().first().toObject().contains(QLatin1String("Deleted")));

    const Vorel::Check copy(check);
    QCOMPARE(copy.toJson(false), full);
}

void TestCheck::initNew_setsCreatedAtOnce()
{
    Vorel::Check check(parse(R"({"Refund": true})"));
    QVERIFY(!check.createdAt().isValid());
    // Taken before initNew, so the new timestamps must be at or after it.
    const QDateTime started = QDateTime::currentDateTime();
    check.initNew();
    // initNew clears Refund and, when CreatedAt is unset, sets CreatedAt and Position to the
    // current time.
    QVERIFY(!check.refund());
    QVERIFY(check.createdAt() >= started);
    QVERIFY(check.position() >= started);

    const QDateTime earlier(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    check.setCreatedAt(earlier);
    // A second initNew leaves an already set CreatedAt alone.
    check.initNew();
    QCOMPARE(check.createdAt(), earlier);
}

void TestCheck::displayText_data()
{
    QTest::addColumn<bool>("refund");
    QTest::addColumn<QString>("expected");

    QTest::newRow("sale") << false << QStringLiteral("Кассовый чек № 15 от 2024-01-31 12:34:56");
    // The refund variant inserts a bracketed word after the title; the zone-less Position is
    // printed without a Z suffix.
    QTest::newRow("refund") << true << QStringLiteral("Кассовый чек (возврат) № 15 от 2024-01-31 12:34:56");
}

void TestCheck::displayText()
{
    QFETCH(bool, refund);
    QFETCH(QString, expected);
    Vorel::Check check(parse(R"({"Number": "15", "Position": "2024-01-31T12:34:56.000"})"));
    check.setRefund(refund);
    QCOMPARE(check.displayText(), expected);
    QCOMPARE(check.typeName(), QStringLiteral("Check"));
    QCOMPARE(check.collectionName(), QStringLiteral("CashDocuments"));
}

void TestCheck::growingList_movesChecks()
{
    // Moving keeps the whole author; a copy through JSON would keep only its Id and Name.
    const Vorel::User author(parse(R"({"Id": "u1", "Name": "Кассир", "RoleFlag": 2})"));
    QList<Vorel::Check> list;
    // Forty appends make the list grow and relocate its checks, and removeAt(0) then shifts the
    // rest.
    for (int i = 0; i < 40; ++i) {
        Vorel::Check check;
        check.setAuthor(author);
        check.addGoods(goods(QString::number(i), 1), 1);
        list.append(std::move(check));
    }
    list.removeAt(0);
    for (const Vorel::Check &check : std::as_const(list))
        QCOMPARE(check.author().roleFlag(), 2);
}

void TestCheck::metaTypes_registeredByName()
{
    // Each name resolves only because initTestCase registered the record types.
    for (const char *name : {"Vorel::Check", "Vorel::PredCheck", "Vorel::CheckLine", "Vorel::Payment"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);

    Vorel::Check check(parse(R"({"Id": "c1", "Number": "3"})"));
    check.addGoods(goods(QStringLiteral("a"), 2), 1);
    const QVariant variant = QVariant::fromValue(check);
    QCOMPARE(variant.typeName(), "Vorel::Check");
    const Vorel::Check back = variant.value<Vorel::Check>();
    QCOMPARE(back.number(), QStringLiteral("3"));
    QCOMPARE(back.lines().size(), 1);
    // The two checks share only Id c1 and differ in number and lines, yet the variants compare
    // equal.
    QVERIFY(variant == QVariant::fromValue(Vorel::Check(parse(R"({"Id": "c1"})"))));
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
