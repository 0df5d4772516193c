/*
 * Exercises Vorel::CheckLine, a line that holds a goods item with its quantity, price, discount
 * and total, through QTest slots. Lines are built from parsed JSON, from a Goods value and a
 * quantity, or by copy and assignment. They are then checked through their accessors and through
 * their full, compact and short JSON forms. The cases fix how the discount is read from
 * DiscountSum or PrePrice, how each setter rounds and when the total is recomputed, how the short
 * form writes a positive discount back as PrePrice, and that every kind of copy keeps a zero
 * discount and the unknown keys in keptObject.
 */
#include "CheckLine.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariant>

#include <type_traits>

namespace {

// Gives the top-level object of a JSON text. Text that is not a JSON object yields an empty
// QJsonObject, so a mistyped literal shows up as a line read from nothing.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A goods item whose name, barcode and measure are fixed and whose price and id vary. The default
// id g1 and these texts reappear in the expected short forms below, so changing them here breaks
// those comparisons.
Vorel::Goods goods(double price, const char *id = "g1")
{
    return Vorel::Goods(QJsonObject {{QStringLiteral("Id"), QString::fromLatin1(id)},
        {QStringLiteral("Name"), QStringLiteral("Хлеб")}, {QStringLiteral("Barcode"), QStringLiteral("4810001")},
        {QStringLiteral("Measure"), QStringLiteral("шт")}, {QStringLiteral("Price"), price}});
}

// CheckLine must move without throwing, so a container can relocate lines by moving them rather
// than copying them. Either assertion fails the build if a member loses that.
static_assert(std::is_nothrow_move_constructible_v<Vorel::CheckLine>);
static_assert(std::is_nothrow_move_assignable_v<Vorel::CheckLine>);

} // namespace

// Each slot ending in _data fills the rows that QTest feeds to the slot of the same name without
// that ending.
class TestCheckLine : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void read_discountSum_data();
    void read_discountSum();
    void read_recalculatesNothing();
    void zeroDiscount_staysZeroInEveryCopy();

    void toJson_fullAndCompact();
    void toShortJson_data();
    void toShortJson();

    void shortGoodsReference_keepsPrice_data();
    void shortGoodsReference_keepsPrice();

    void setters_round_data();
    void setters_round();
    void setDiscountRate_data();
    void setDiscountRate();
    void setGoods_takesPriceAndRecalculates();
    void fromGoods_copiesGoodsAndTotals_data();
    void fromGoods_copiesGoodsAndTotals();
    void assignment_isMemberWise();
};

void TestCheckLine::init()
{
    // Runs before every test function. Any warning, matched by the catch-all pattern, fails the
    // test, so a line that only warns about bad input cannot pass unnoticed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestCheckLine::read_discountSum_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<double>("expected");

    // The rows fix the order of precedence: a numeric DiscountSum wins even at 0, PrePrice counts
    // only when DiscountSum is absent and only as a JSON number, and having neither key gives 0.
    QTest::newRow("the short form's PrePrice stands in for DiscountSum")
        << parse(R"({"Quantity": 2, "Price": 10, "TotalSum": 18.5, "PrePrice": 1.5})") << 1.5;
    QTest::newRow("a DiscountSum wins over PrePrice") << parse(R"({"DiscountSum": 0.5, "PrePrice": 1.5})") << 0.5;
    QTest::newRow("a DiscountSum of 0 stays 0 beside a PrePrice")
        << parse(R"({"DiscountSum": 0, "PrePrice": 1.5})") << 0.0;
    // A negative discount is a mark-up and is taken as it stands, with no clamping to 0.
    QTest::newRow("a mark-up is read as it stands") << parse(R"({"DiscountSum": -0.3})") << -0.3;
    QTest::newRow("neither key gives 0") << parse(R"({"Quantity": 1})") << 0.0;
    QTest::newRow("a PrePrice that is no number gives 0") << parse(R"({"PrePrice": "1.5"})") << 0.0;
}

void TestCheckLine::read_discountSum()
{
    QFETCH(QJsonObject, json);
    QFETCH(double, expected);
    QCOMPARE(Vorel::CheckLine(json).discountSum(), expected);
}

void TestCheckLine::read_recalculatesNothing()
{
    // Reading keeps the stored numbers. Quantity 2.00049 and price 10.00001 are not rounded to 3
    // and 4 decimals as the setters would do. TotalSum 25 is not recomputed from 2 × 10 − 1.5. The
    // line's price may also differ from its goods' price of 10.
    const Vorel::CheckLine line(parse(R"({"Goods": {"Id": "g1", "Name": "Хлеб", "Price": 10},
        "Quantity": 2.00049, "Price": 10.00001, "TotalSum": 25, "PrePrice": 1.5, "Extra": "x"})"));
    QCOMPARE(line.quantity(), 2.00049);
    QCOMPARE(line.price(), 10.00001);
    QCOMPARE(line.totalSum(), 25.0);
    QCOMPARE(line.goods().price(), 10.0);

    // The full form writes the DiscountSum derived from PrePrice and still carries PrePrice and
    // the unknown Extra key; the short form writes the same 1.5 as PrePrice.
    const QJsonObject full = line.toJson(false);
    QCOMPARE(full.value(QLatin1String("DiscountSum")).toDouble(), 1.5);
    QCOMPARE(full.value(QLatin1String("PrePrice")).toDouble(), 1.5);
    QCOMPARE(full.value(QLatin1String("Extra")).toString(), QStringLiteral("x"));
    QCOMPARE(line.toShortJson().value(QLatin1String("PrePrice")).toDouble(), 1.5);
}

void TestCheckLine::zeroDiscount_staysZeroInEveryCopy()
{
    // A line from a warehouse document keeps its "PrePrice"; the user then takes the discount off.
    Vorel::CheckLine line(parse(R"({"Goods": {"Id": "g1", "Name": "Хлеб", "Price": 10},
        "Quantity": 2, "Price": 10, "TotalSum": 18.5, "PrePrice": 1.5})"));
    QCOMPARE(line.discountSum(), 1.5);
    // Taking the discount off and recalculating gives 2 × 10 = 20. PrePrice 1.5 still lies among
    // the kept keys, so each copy below (by constructor, through QVariant and through a QList
    // copy) must keep the zero instead of reading 1.5 again.
    line.setDiscountSum(0);
    line.recalc();
    QCOMPARE(line.totalSum(), 20.0);

    const Vorel::CheckLine copy(line);
    QCOMPARE(copy.discountSum(), 0.0);
    QCOMPARE(copy.totalSum(), 20.0);
    const Vorel::CheckLine copyOfCopy(copy);
    QCOMPARE(copyOfCopy.discountSum(), 0.0);
    const QVariant variant = QVariant::fromValue(line);
    QCOMPARE(variant.value<Vorel::CheckLine>().discountSum(), 0.0);
    QList<Vorel::CheckLine> list {line};
    QCOMPARE(QList<Vorel::CheckLine>(list).first().discountSum(), 0.0);
    // The short form must drop PrePrice too, since reading it back would turn PrePrice into a
    // discount of 1.5 again.
    QVERIFY(!line.toShortJson().contains(QLatin1String("PrePrice")));
}

void TestCheckLine::toJson_fullAndCompact()
{
    const Vorel::CheckLine line(parse(R"({"Goods": {"Id": "g1", "Name": "Хлеб", "Price": 2, "GoodsExtra": 1},
        "Quantity": 3, "Price": 2, "TotalSum": 5.4, "DiscountSum": 0.6, "DiscountRate": 10, "LineExtra": true})"));

    // The goods and the line each carry one unknown key. The full form keeps both, and its goods
    // part equals the goods' own full form.
    const QJsonObject full = line.toJson(false);
    QCOMPARE(full.value(QLatin1String("LineExtra")).toBool(), true);
    QCOMPARE(full.value(QLatin1String("Goods")).toObject(), line.goods().toJson(false));
    QCOMPARE(full.value(QLatin1String("Goods")).toObject().value(QLatin1String("GoodsExtra")).toInt(), 1);
    QCOMPARE(full.value(QLatin1String("Quantity")).toDouble(), 3.0);
    QCOMPARE(full.value(QLatin1String("DiscountRate")).toDouble(), 10.0);

    const QJsonObject compact = line.toJson(true);
    // QJsonObject keeps its keys sorted, so the list compares in this order. LineExtra is gone,
    // and the goods part is the goods' own compact form.
    QCOMPARE(compact.keys(), (QStringList {"DiscountRate", "DiscountSum", "Goods", "Price", "Quantity", "TotalSum"}));
    QCOMPARE(compact.value(QLatin1String("Goods")).toObject(), line.goods().toJson(true));
    QCOMPARE(compact.value(QLatin1String("TotalSum")).toDouble(), 5.4);
}

void TestCheckLine::toShortJson_data()
{
    QTest::addColumn<double>("discountSum");
    QTest::addColumn<bool>("hasPrePrice");

    // Only a positive discount is written, as PrePrice; a zero discount and a negative mark-up
    // leave the key out.
    QTest::newRow("a discount is written as PrePrice") << 1.25 << true;
    QTest::newRow("no discount, no PrePrice") << 0.0 << false;
    QTest::newRow("a mark-up is not written") << -0.5 << false;
}

void TestCheckLine::toShortJson()
{
    QFETCH(double, discountSum);
    QFETCH(bool, hasPrePrice);

    // Two pieces at 4.5 make 9, so the expected TotalSum is 9 minus the discount, rounded to 2
    // decimals: 7.75 for 1.25, 9 for 0 and 9.5 for the −0.5 mark-up.
    Vorel::CheckLine line(goods(4.5), 2);
    // The rate set first does not reach the short form: the expected object has no DiscountRate,
    // and the total depends only on the sum set next.
    line.setDiscountRate(7);
    line.setDiscountSum(discountSum);
    line.recalc();

    // The goods appear as a short reference with Id, Name and Barcode but without Measure or
    // Price, so the line's own Price has to travel beside it.
    QJsonObject expected {{QStringLiteral("Goods"), parse(R"({"Id": "g1", "Name": "Хлеб", "Barcode": "4810001"})")},
        {QStringLiteral("Quantity"), 2.0}, {QStringLiteral("Price"), 4.5},
        {QStringLiteral("TotalSum"), roundTo(9 - discountSum, 2)}};
    if (hasPrePrice)
        expected.insert(QStringLiteral("PrePrice"), discountSum);
    QCOMPARE(line.toShortJson(), expected);
}

void TestCheckLine::shortGoodsReference_keepsPrice_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<double>("expectedPrice");
    QTest::addColumn<double>("expectedTotal");

    // The setQuantity(3) in the test recomputes price × 3 minus the discount: 12.5 × 3 = 37.5; 10
    // × 3 − 1 = 29 with PrePrice 1; and 11 × 3 = 33, because the goods' own Price 11 replaces the
    // line's 12.5.
    QTest::newRow("a bare goods reference takes the line's price") << parse(
        R"({"Goods": {"Id": "g1", "Name": "Хлеб", "Barcode": "1"}, "Quantity": 2, "Price": 12.5,
                     "TotalSum": 25})") << 12.5 << 37.5;
    QTest::newRow("a reference with a discount keeps both")
        << parse(R"({"Goods": {"Id": "g1"}, "Quantity": 1, "Price": 10, "TotalSum": 9, "PrePrice": 1})") << 10.0
        << 29.0;
    QTest::newRow("a goods item with its own price sets the line's price")
        << parse(R"({"Goods": {"Id": "g1", "Price": 11}, "Quantity": 2, "Price": 12.5, "TotalSum": 25})") << 11.0
        << 33.0;
}

void TestCheckLine::shortGoodsReference_keepsPrice()
{
    QFETCH(QJsonObject, json);
    QFETCH(double, expectedPrice);
    QFETCH(double, expectedTotal);

    Vorel::CheckLine line(json);
    // The recalculation here shows which price the line took. The goods' price is expected to
    // match it, whether the price came from the goods or from the line.
    line.setQuantity(3);
    QCOMPARE(line.price(), expectedPrice);
    QCOMPARE(line.goods().price(), expectedPrice);
    QCOMPARE(line.totalSum(), expectedTotal);

    // The same through the short form and back, as a warehouse document's copy does it.
    Vorel::CheckLine again(line.toShortJson());
    again.setQuantity(3);
    QCOMPARE(again.price(), expectedPrice);
    QCOMPARE(again.totalSum(), expectedTotal);
}

void TestCheckLine::setters_round_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("total");

    // The line starts as price 2, quantity 1, total 2.
    QTest::newRow("a quantity rounds to 3 decimals") << "setQuantity" << 1.23456 << 1.235 << 2.0 << 2.47;
    // 0.0005 rounds half up to 0.001, and the recomputed total 2 × 0.001 = 0.002 rounds to 0 at
    // two decimals.
    QTest::newRow("a quantity half rounds up") << "setQuantity" << 0.0005 << 0.001 << 2.0 << 0.0;
    // Price 9.8765 times quantity 1 gives a total of 9.88, and the goods' price follows the
    // line's.
    QTest::newRow("a price rounds to 4 decimals") << "setPrice" << 9.87654 << 1.0 << 9.8765 << 9.88;
    // As a double, 1.005 is held slightly below itself, so times 100 it stays under 100.5 and the
    // total becomes 1.00; quantity and price stay put.
    QTest::newRow("a total rounds to 2 decimals, 1.005 falls below the half")
        << "setTotalSum" << 1.005 << 1.0 << 2.0 << 1.0;
    // setTotalSum stores 7.78 without touching quantity or price, so the total no longer equals 1
    // × 2.
    QTest::newRow("a total is not recalculated") << "setTotalSum" << 7.777 << 1.0 << 2.0 << 7.78;
}

void TestCheckLine::setters_round()
{
    QFETCH(QString, setter);
    QFETCH(double, value);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, total);

    Vorel::CheckLine line(goods(2), 1);
    // Any setter name other than the first two falls through to setTotalSum.
    if (setter == QLatin1String("setQuantity"))
        line.setQuantity(value);
    else if (setter == QLatin1String("setPrice"))
        line.setPrice(value);
    else
        line.setTotalSum(value);
    QCOMPARE(line.quantity(), quantity);
    QCOMPARE(line.price(), price);
    QCOMPARE(line.goods().price(), price);
    QCOMPARE(line.totalSum(), total);
}

void TestCheckLine::setDiscountRate_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("expectedRate");
    QTest::addColumn<double>("expectedDiscount");
    QTest::addColumn<double>("expectedTotal");

    // The discount is rate percent of price × quantity: −1.25% of 10 is −0.125, which rounds half
    // up to −0.12 and raises the total to 10.12.
    QTest::newRow("a mark-up: -12.5 cents round up to -12") << 10.0 << 1.0 << -1.25 << -1.25 << -0.12 << 10.12;
    // 3.333 × 3 = 9.999 is rounded to 10.00 before the rate is applied, so 10% gives a discount of
    // 1.00 and a total of 9.00.
    QTest::newRow("the amount is rounded first: 9.999 is 10.00") << 3.333 << 3.0 << 10.0 << 10.0 << 1.0 << 9.0;
    // The rate is rounded to two decimals, 12.35, and 12.35% of 100 gives a discount of 12.35 and
    // a total of 87.65.
    QTest::newRow("the rate rounds to 2 decimals") << 100.0 << 1.0 << 12.345 << 12.35 << 12.35 << 87.65;
    QTest::newRow("rate 0 clears the discount") << 10.0 << 2.0 << 0.0 << 0.0 << 0.0 << 20.0;
    // 0.004 rounds to a rate of 0 and, like rate 0, wipes out the 3.33 set beforehand.
    QTest::newRow("a rate that rounds to 0 clears it too") << 10.0 << 2.0 << 0.004 << 0.0 << 0.0 << 20.0;
}

void TestCheckLine::setDiscountRate()
{
    QFETCH(double, price);
    QFETCH(double, quantity);
    QFETCH(double, rate);
    QFETCH(double, expectedRate);
    QFETCH(double, expectedDiscount);
    QFETCH(double, expectedTotal);

    Vorel::CheckLine line(goods(price), quantity);
    line.setDiscountSum(3.33); // set directly before; the rate replaces it
    line.setDiscountRate(rate);
    QCOMPARE(line.discountRate(), expectedRate);
    QCOMPARE(line.discountSum(), expectedDiscount);
    QCOMPARE(line.totalSum(), expectedTotal);
}

void TestCheckLine::setGoods_takesPriceAndRecalculates()
{
    // Goods at 2, quantity 3 and a discount of 1 give 6 − 1 = 5.
    Vorel::CheckLine line(goods(2), 3);
    line.setDiscountSum(1);
    line.recalc();
    QCOMPARE(line.totalSum(), 5.0);

    // The new goods bring their price 4 into the line, and the total is recomputed as 4 × 3 − 1 =
    // 11 with the discount sum kept.
    line.setGoods(goods(4, "g2"));
    QCOMPARE(line.goods().id(), QStringLiteral("g2"));
    QCOMPARE(line.price(), 4.0);
    QCOMPARE(line.discountSum(), 1.0);
    QCOMPARE(line.totalSum(), 11.0);
}

void TestCheckLine::fromGoods_copiesGoodsAndTotals_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("total");

    QTest::newRow("whole pieces") << 2.5 << 4.0 << 10.0;
    // 3 × 0.12345 = 0.37035, rounded to 0.37. The quantity stays 0.12345, unlike with setQuantity,
    // which would round it to 0.123.
    QTest::newRow("a weighed quantity is kept unrounded") << 3.0 << 0.12345 << 0.37;
    QTest::newRow("quantity 0 gives total 0") << 3.0 << 0.0 << 0.0;
}

void TestCheckLine::fromGoods_copiesGoodsAndTotals()
{
    QFETCH(double, price);
    QFETCH(double, quantity);
    QFETCH(double, total);

    Vorel::Goods item = goods(price);
    const Vorel::CheckLine line(item, quantity);
    // Renaming the local item after construction must not show in the line, which holds a Goods of
    // its own.
    item.setName(QStringLiteral("changed later"));
    QCOMPARE(line.goods().name(), QStringLiteral("Хлеб"));
    QCOMPARE(line.goods().id(), QStringLiteral("g1"));
    QCOMPARE(line.quantity(), quantity);
    QCOMPARE(line.price(), price);
    QCOMPARE(line.totalSum(), total);
    QCOMPARE(line.discountSum(), 0.0);
    QCOMPARE(line.discountRate(), 0.0);
    // A line built from Goods has no unknown keys to keep.
    QVERIFY(line.keptObject().isEmpty());
}

void TestCheckLine::assignment_isMemberWise()
{
    // DiscountSum 0 wins over PrePrice 0.5, and PrePrice then sits with Extra among the kept keys.
    // Assignment must carry all of this over to a default-constructed target.
    const Vorel::CheckLine source(parse(R"({"Goods": {"Id": "g1", "Name": "Хлеб", "Price": 2}, "Quantity": 1,
        "Price": 2, "TotalSum": 2, "DiscountSum": 0, "PrePrice": 0.5, "Extra": 1})"));
    Vorel::CheckLine target;
    target = source;
    QCOMPARE(target.goods().id(), QStringLiteral("g1"));
    QCOMPARE(target.discountSum(), 0.0);
    QCOMPARE(target.keptObject(), parse(R"({"PrePrice": 0.5, "Extra": 1})"));
}

// Supplies main with a non-GUI application object and runs every slot.
QTEST_GUILESS_MAIN(TestCheckLine)
#include "tst_checkline.moc"
