// The rules of a warehouse document's goods line as its form shows them: each table holds what the
// form shows and saves for these fields, the odd texts included (no number, 0, negative, too large for
// a double). Worked-out numbers are the records' rounding written as the document's table writes it.
#include "GoodsLineEditor.h"

#include <QtTest>

#include <cmath>

namespace {

// The three field names that the steps in the data tables use before their '='. typed() matches on
// them to pick the editor's setter, so a row that misspells one stops the whole run in qFatal.
const QString kPrice = QStringLiteral("price");
const QString kQuantity = QStringLiteral("quantity");
const QString kCost = QStringLiteral("cost");

/** Applies "field=text" entries in order, as the operator types them. */
GoodsLineEditor typed(GoodsLineEditor line, const QStringList &steps)
{
    // Each step goes through the matching with-method in the order listed. The tables therefore
    // show how a field typed later works out again a field typed earlier.
    for (const QString &step : steps) {
        // Only the first '=' splits the step, so the text may itself be empty or hold further '='
        // signs.
        const qsizetype at = step.indexOf(QLatin1Char('='));
        const QString field = step.left(at);
        const QString text = step.mid(at + 1);
        if (field == kPrice)
            line = line.withPrice(text);
        else if (field == kQuantity)
            line = line.withQuantity(text);
        else if (field == kCost)
            line = line.withCost(text);
        else
            qFatal("unknown field %s", qPrintable(field));
    }
    // Each with-method gives back a new editor, which is assigned over the old one. The caller's
    // line is left unchanged.
    return line;
}

/** A set-price line with two-decimal prices, its initial price and these mark-ups typed. */
GoodsLineEditor setPriceLine(double initialPrice, const QString &maximumMarkup, const QString &supplierMarkup)
{
    // The line has no quantity field, mark-ups that count (the third flag) and initial prices kept
    // (the last flag). A typed price is checked against the highest price, and withInitialPrice is
    // given no price text to fall back on.
    return GoodsLineEditor(2, false, true, true)
        .withInitialPrice(initialPrice, QString())
        .withMarkups(maximumMarkup, supplierMarkup);
}

} // namespace

// Each test slot with a _data twin runs once per row of that twin's table, and QFETCH picks up the
// row's columns by name and type. The other slots build their editors inline.
class TestGoodsLineEditor : public QObject
{
    Q_OBJECT

private slots:
    void typing_oneFieldWorksOutAnother_data();
    void typing_oneFieldWorksOutAnother();
    void numbers_asTheFieldsHoldThem();
    void initialPrice_ownIncomeOrLinePrice_data();
    void initialPrice_ownIncomeOrLinePrice();
    void maximumPrice_fromTheMarkups_data();
    void maximumPrice_fromTheMarkups();
    void markupsChanged_onlyAgainstTheLoadedGoods_data();
    void markupsChanged_onlyAgainstTheLoadedGoods();
    void withoutGoods_dropsInitialPriceAndMarkups();
};

void TestGoodsLineEditor::typing_oneFieldWorksOutAnother_data()
{
    // Each column's type must match its QFETCH in the test slot. String literals in the rows are
    // turned into QStrings for the QString columns.
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("quantityEdited");
    QTest::addColumn<bool>("goodsChosen");
    QTest::addColumn<QString>("goodsPrice");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("complete");

    // Columns: the price decimals and whether the line has a quantity; the goods chosen first with their
    // price as the line holds it; the fields typed in order; the three fields as shown; whether every
    // number is there.
    // clang-format off
    QTest::newRow("price, then quantity: 2.01 x 0.5 is held below the half kopeck and goes down")
        << 2 << true << true << "3.80" << QStringList {"price=2.01", "quantity=0.5"} << "2.01" << "0.5" << "1.00" << true;
    // The same cost comes out in either order: 2.01 × 0.5 = 1.005, held just below the half
    // kopeck, gives 1.00.
    QTest::newRow("quantity, then price")
        << 2 << true << true << "3.80" << QStringList {"quantity=0.5", "price=2.01"} << "2.01" << "0.5" << "1.00" << true;
    // 0.25 × 0.5 = 0.125 is exact in a double, so the half kopeck rounds up to 0.13.
    QTest::newRow("an exact half kopeck goes up")
        << 2 << true << true << "3.80" << QStringList {"price=0.25", "quantity=0.5"} << "0.25" << "0.5" << "0.13" << true;
    // The goods price 3.80 fills the price. 3.80 × 1.257 = 4.7766 gives 4.78.
    QTest::newRow("the goods price times a weighed quantity")
        << 2 << true << true << "3.80" << QStringList {"quantity=1.257"} << "3.80" << "1.257" << "4.78" << true;
    // The price is worked out as cost over quantity: 2.01 / 2 = 1.005, which goes down to 1.00.
    QTest::newRow("quantity, then cost: the price held below the half kopeck goes down")
        << 2 << true << true << "3.80" << QStringList {"quantity=2", "cost=2.01"} << "1.00" << "2" << "2.01" << true;
    // 10 / 3 = 3.333… shows as 3.33, while the cost keeps the text "10" and is not rewritten as
    // 9.99.
    QTest::newRow("a cost that does not divide is kept as typed")
        << 2 << true << true << "3.80" << QStringList {"quantity=3", "cost=10"} << "3.33" << "3" << "10" << true;
    // Typing the price works out the cost again: 3.34 × 3 = 10.02. The typed "10" is replaced.
    QTest::newRow("a price typed after the cost gives the cost again")
        << 2 << true << true << "3.80" << QStringList {"quantity=3", "cost=10", "price=3.34"} << "3.34" << "3" << "10.02" << true;
    // The shown price 3.33 is multiplied by the new quantity: 3.33 × 4 = 13.32.
    QTest::newRow("a quantity typed after the cost gives the cost again")
        << 2 << true << true << "3.80" << QStringList {"quantity=3", "cost=10", "quantity=4"} << "3.33" << "4" << "13.32" << true;
    // Dividing by quantity 0 gives price 0.00, not infinity. With a zero quantity the line is not
    // complete.
    QTest::newRow("a cost with quantity 0 gives price 0")
        << 2 << true << true << "3.80" << QStringList {"quantity=0", "cost=5"} << "0.00" << "0" << "5" << false;
    // With the quantity still empty, the price also falls to 0.00, which overwrites the goods
    // price 3.80.
    QTest::newRow("a cost typed before any quantity gives price 0")
        << 2 << true << true << "3.80" << QStringList {"cost=5"} << "0.00" << "" << "5" << false;
    // At four price decimals the goods price 3.80 shows as 3.8000. The cost is 3.8 × 0.5 = 1.90,
    // still at two decimals.
    QTest::newRow("income: the goods price at four decimals")
        << 4 << true << true << "3.80" << QStringList {"quantity=0.5"} << "3.8000" << "0.5" << "1.90" << true;
    // This row and the 1.005 row belong together. Both typed prices are doubles lying just below
    // their half kopeck. Yet this one goes up and that one goes down, so the expected costs follow
    // the records' rounding and not plain rounding of the double.
    QTest::newRow("income: a price of 2.675 costs 2.68 as the records round it, not the double's 2.67")
        << 4 << true << true << "3.80" << QStringList {"price=2.675", "quantity=1"} << "2.675" << "1" << "2.68" << true;
    QTest::newRow("income: a price of 1.005 costs 1.00 as the records round it")
        << 4 << true << true << "3.80" << QStringList {"price=1.005", "quantity=1"} << "1.005" << "1" << "1.00" << true;
    // 12.3456 × 0.5 = 6.1728. The price keeps four decimals, and the cost is cut to the kopeck as
    // 6.17.
    QTest::newRow("income: four decimals times a quantity, the cost to the kopeck")
        << 4 << true << true << "3.80" << QStringList {"price=12.3456", "quantity=0.5"} << "12.3456" << "0.5" << "6.17" << true;
    QTest::newRow("income: cost over quantity, 4.85625 held below the half goes down")
        << 4 << true << true << "3.80" << QStringList {"quantity=1.6", "cost=7.77"} << "4.8562" << "1.6" << "7.77" << true;
    // A goods price with more decimals than the line holds is rounded for display. With no
    // quantity the cost shows 0.00 and the line is not complete.
    QTest::newRow("goods priced 1.005 show 1.00, their cost 0.00 without a quantity")
        << 2 << true << true << "1.005" << QStringList {} << "1.00" << "" << "0.00" << false;
    // An empty goods price leaves no price, so the cost shows 0.00 and the line stays incomplete.
    QTest::newRow("goods without a price leave the price empty")
        << 2 << true << true << "" << QStringList {"quantity=2"} << "" << "2" << "0.00" << false;
    // Unlike the empty-quantity rows, a quantity of 0 typed after the price still writes a cost of
    // 0.00.
    QTest::newRow("quantity 0 costs 0.00 and is not complete")
        << 2 << true << false << "" << QStringList {"price=5", "quantity=0"} << "5" << "0" << "0.00" << false;
    // The unreadable price is kept as typed and the cost falls to 0.00.
    QTest::newRow("a price that is no number costs 0.00")
        << 2 << true << false << "" << QStringList {"price=abc", "quantity=1"} << "abc" << "1" << "0.00" << false;
    // The fields keep the commas as typed. Only the cost, which the editor writes itself, uses a
    // point.
    QTest::newRow("a decimal comma reads as a point")
        << 2 << true << false << "" << QStringList {"price=2,01", "quantity=0,5"} << "2,01" << "0,5" << "1.00" << true;
    // Negative numbers still make a complete line: -2.5 × 2 = -5.00.
    QTest::newRow("a negative price gives a negative cost")
        << 2 << true << false << "" << QStringList {"price=-2.5", "quantity=2"} << "-2.5" << "2" << "-5.00" << true;
    // The negative half kopeck rounds toward zero like the positive one: -1.005 gives -1.00.
    QTest::newRow("a negative half kopeck held below the half goes down")
        << 2 << true << false << "" << QStringList {"price=-1.005", "quantity=1"} << "-1.005" << "1" << "-1.00" << true;
    // Cost 5 divided by quantity -2 gives price -2.50, and the line counts as complete.
    QTest::newRow("a negative quantity gives a negative price")
        << 2 << true << false << "" << QStringList {"quantity=-2", "cost=5"} << "-2.50" << "-2" << "5" << true;
    // 0.001 / 1 rounds to a price of 0.00. The line is incomplete, as if the price were 0. The
    // cost keeps its typed text.
    QTest::newRow("a cost a hair below zero gives price 0.00")
        << 2 << true << false << "" << QStringList {"quantity=1", "cost=-0.001"} << "0.00" << "1" << "-0.001" << false;
    // 999999 × 99999 = 99998900001, written with two decimals and without grouping.
    QTest::newRow("the largest price times the largest quantity")
        << 2 << true << false << "" << QStringList {"price=999999", "quantity=99999"} << "999999" << "99999" << "99998900001.00" << true;
    // 1e20 × 100 = 1e22 is written out digit by digit.
    QTest::newRow("a cost from 1e21 on is written in full, never with an exponent")
        << 2 << true << false << "" << QStringList {"price=1e20", "quantity=100"} << "1e20" << "100" << "10000000000000000000000.00" << true;
    // 1e300 × 1e300 overflows the double to infinity, and the cost text is left empty.
    QTest::newRow("a cost beyond any double is no number and leaves the cost empty")
        << 2 << true << false << "" << QStringList {"price=1e300", "quantity=1e300"} << "1e300" << "1e300" << "" << false;
    // 999999 / 0.001 = 999999000, shown at two decimals.
    QTest::newRow("a large cost over a gram")
        << 2 << true << false << "" << QStringList {"quantity=0.001", "cost=999999"} << "999999000.00" << "0.001" << "999999" << true;
    // 1e300 / 1e-300 overflows to infinity, so the price is left empty and the line is incomplete.
    QTest::newRow("a price beyond any double is no number and leaves the price empty")
        << 2 << true << false << "" << QStringList {"quantity=1e-300", "cost=1e300"} << "" << "1e-300" << "1e300" << false;
    // Without a quantity field the cost is never worked out, and the price alone makes the line
    // complete.
    QTest::newRow("set price: no cost is worked out")
        << 2 << false << true << "3.80" << QStringList {"price=12.5"} << "12.5" << "" << "" << true;
    // A set-price line with price 0 is incomplete. No refusal text is given, because the mark-ups
    // do not count here.
    QTest::newRow("set price: price 0 is not complete")
        << 2 << false << false << "" << QStringList {"price=0"} << "0" << "" << "" << false;
    // clang-format on
}

void TestGoodsLineEditor::typing_oneFieldWorksOutAnother()
{
    QFETCH(int, precision);
    QFETCH(bool, quantityEdited);
    QFETCH(bool, goodsChosen);
    QFETCH(QString, goodsPrice);
    QFETCH(QStringList, steps);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, cost);
    QFETCH(bool, complete);

    // The third flag is false, so the mark-ups do not count. That is why every row expects an
    // empty refusal.
    GoodsLineEditor line(precision, quantityEdited, false, true);
    // A chosen goods item puts its price into the line before anything is typed, as in the 3.80
    // rows.
    if (goodsChosen)
        line = line.withGoodsPrice(goodsPrice);
    line = typed(line, steps);
    QCOMPARE(line.priceText(), price);
    QCOMPARE(line.quantityText(), quantity);
    QCOMPARE(line.costText(), cost);
    QCOMPARE(line.complete(), complete);
    QVERIFY(line.refusal().isEmpty());
}

// Checks the numbers the editor gives back, and its static costOf and priceOf helpers.
void TestGoodsLineEditor::numbers_asTheFieldsHoldThem()
{
    // The numbers are the fields' texts read as typed; shown numbers are taken as they stand.
    const GoodsLineEditor line = GoodsLineEditor(4, true, false, true).withNumbers("2.3000", "2.000", "4.61");
    QCOMPARE(line.price(), 2.3);
    QCOMPARE(line.quantity(), 2.0);
    // The cost is 4.61 as given, not 2.3 × 2 = 4.60, because shown numbers are not worked out
    // again.
    QCOMPARE(line.cost(), 4.61);
    QVERIFY(line.complete());
    const GoodsLineEditor empty(2, true, false, true);
    // Empty fields read as NaN, not as 0.
    QVERIFY(std::isnan(empty.price()));
    QVERIFY(std::isnan(empty.quantity()));
    QVERIFY(std::isnan(empty.cost()));
    QVERIFY(!empty.complete());
    // A typed 2.01 x 0.5 holds the cost the records and tills work out, not 1.005 rounded up.
    const GoodsLineEditor worked = empty.withPrice("2.01").withQuantity("0.5");
    // The worked cost is held as the rounded 1.0 and not as the raw product 1.005.
    QCOMPARE(worked.cost(), 1.0);
    QCOMPARE(GoodsLineEditor::costOf(2.01, 0.5), 1.0);
    // A price that is not a number costs 0 rather than NaN.
    QCOMPARE(GoodsLineEditor::costOf(qQNaN(), 2), 0.0);
    // The third argument is the number of decimals: 10 / 3 gives 3.33 at two.
    QCOMPARE(GoodsLineEditor::priceOf(10, 3, 2), 3.33);
    // A zero quantity gives price 0 rather than infinity.
    QCOMPARE(GoodsLineEditor::priceOf(10, 0, 2), 0.0);
}

void TestGoodsLineEditor::initialPrice_ownIncomeOrLinePrice_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<double>("own");
    QTest::addColumn<double>("income");
    QTest::addColumn<bool>("incomeWanted");
    QTest::addColumn<double>("initial");
    QTest::addColumn<QString>("initialText");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");

    // A line at 2.30 x 2 costing 4.61 (typed), opened in a document that keeps initial prices or not.
    // clang-format off
    QTest::newRow("the line's own initial price stands, the income price is not asked for")
        << 2 << true << 1.75 << 9.0 << false << 1.75 << "1.75" << "2.30" << "4.61";
    // The initial price is held at full precision, 1.8765, but its text is always shown at two
    // decimals. The given price text "2.30" stays as it is.
    QTest::newRow("four decimals are kept and shown at two")
        << 4 << true << 1.8765 << 0.0 << false << 1.8765 << "1.88" << "2.30" << "4.61";
    QTest::newRow("1.005 held below the half is shown rounded down")
        << 4 << true << 1.005 << 0.0 << false << 1.005 << "1.00" << "2.30" << "4.61";
    // An own price of 0 counts as none, so the income price is asked for. It also replaces the
    // price, and the cost follows: 1.95 × 2 = 3.90.
    QTest::newRow("none of its own: the income price, which becomes the price, the cost following")
        << 2 << true << 0.0 << 1.95 << true << 1.95 << "1.95" << "1.95" << "3.90";
    // The income price put as the price is written at the line's four decimals.
    QTest::newRow("an income price at four decimals")
        << 4 << true << 0.0 << 1.95 << true << 1.95 << "1.95" << "1.9500" << "3.90";
    // 1.955 stays whole as the initial price. As the price it is rounded to 1.96, and the cost
    // becomes 1.96 × 2 = 3.92.
    QTest::newRow("an income price of more decimals is the price rounded, the initial price whole")
        << 2 << true << 0.0 << 1.955 << true << 1.955 << "1.96" << "1.96" << "3.92";
    // The price does not change, so the typed cost 4.61 is not replaced by 2.30 × 2 = 4.60.
    QTest::newRow("an income price equal to the line's price leaves the typed cost alone")
        << 2 << true << 0.0 << 2.3 << true << 2.3 << "2.30" << "2.30" << "4.61";
    // With no income price either, the initial price is taken from the price text given to
    // withInitialPrice.
    QTest::newRow("no income price: the line's price")
        << 2 << true << 0.0 << 0.0 << true << 2.3 << "2.30" << "2.30" << "4.61";
    QTest::newRow("a negative initial price counts as none")
        << 2 << true << -1.0 << 0.0 << true << 2.3 << "2.30" << "2.30" << "4.61";
    QTest::newRow("an income price that is no number counts as none")
        << 2 << true << 0.0 << qQNaN() << true << 2.3 << "2.30" << "2.30" << "4.61";
    // A document that does not keep initial prices never asks for the income price and ignores
    // both the own and the income price.
    QTest::newRow("a write-off keeps no initial prices")
        << 2 << false << 1.75 << 1.95 << false << 0.0 << "" << "2.30" << "4.61";
    // clang-format on
}

void TestGoodsLineEditor::initialPrice_ownIncomeOrLinePrice()
{
    QFETCH(int, precision);
    QFETCH(bool, kept);
    QFETCH(double, own);
    QFETCH(double, income);
    QFETCH(bool, incomeWanted);
    QFETCH(double, initial);
    QFETCH(QString, initialText);
    QFETCH(QString, price);
    QFETCH(QString, cost);

    // The fourth flag says whether this document keeps initial prices.
    GoodsLineEditor line = GoodsLineEditor(precision, true, false, kept).withNumbers("2.30", "2.000", "4.61");
    // The second argument is the line's price text, used as the initial price when neither an own
    // nor an income price is there.
    line = line.withInitialPrice(own, QStringLiteral("2.30"));
    QCOMPARE(line.incomePriceWanted(), incomeWanted);
    // The income price is given even on rows where none was asked for. Those rows show it is then
    // ignored, as with the 9.0 in the first row.
    line = line.withIncomePrice(income);
    QCOMPARE(line.initialPrice(), initial);
    QCOMPARE(line.initialPriceText(), initialText);
    QCOMPARE(line.priceText(), price);
    QCOMPARE(line.costText(), cost);
    // Once an income price has been given, none is asked for again, whatever it was.
    QVERIFY(!line.incomePriceWanted());
}

void TestGoodsLineEditor::maximumPrice_fromTheMarkups_data()
{
    QTest::addColumn<double>("initial");
    QTest::addColumn<QString>("maxMarkup");
    QTest::addColumn<QString>("supplierMarkup");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("maximumPrice");
    QTest::addColumn<QString>("formulaPrice");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("refusal");

    // %1 takes the price as typed (for example "2e21"). %2 takes the highest price written as
    // money.
    const QString refused = QStringLiteral("Введенная цена %1 превышает максимально допустимую цену %2");
    // Columns: the initial price, the mark-ups typed and the price typed; the highest price, the price the
    // formula button puts (the typed one when there is no formula), whether the line may be saved and why not.
    // clang-format off
    QTest::newRow("25 and 10 from 10.00")
        << 10.0 << "25" << "10" << "99.00" << 11.36 << "11.36" << true << refused.arg("99.00", "11.36");
    QTest::newRow("30 and 0 from 1.99")
        << 1.99 << "30" << "0" << "99.00" << 2.59 << "2.59" << true << refused.arg("99.00", "2.59");
    // Counted at 25.0 the result is 11.36. Counted at 25.04 it would be 10 × 125.04 / 110 =
    // 11.367, giving 11.37.
    QTest::newRow("a mark-up of two decimals counts at one")
        << 10.0 << "25.04" << "10" << "99.00" << 11.36 << "11.36" << true << refused.arg("99.00", "11.36");
    // 2.49 × 125.1 / 100 = 3.11499, which gives 3.11, so the typed 3.12 is refused.
    QTest::newRow("25.06 counts as 25.1")
        << 2.49 << "25.06" << "0" << "3.12" << 3.11 << "3.11" << true << refused.arg("3.12", "3.11");
    QTest::newRow("an empty supplier's mark-up counts as 0, the refusal writes 12.50 as money")
        << 10.0 << "25" << "" << "99.00" << 12.5 << "12.50" << true << refused.arg("99.00", "12.50");
    // A price equal to the highest one passes with an empty refusal.
    QTest::newRow("a price at the highest one is taken")
        << 10.0 << "25" << "10" << "11.36" << 11.36 << "11.36" << true << "";
    QTest::newRow("a kopeck above it is refused")
        << 10.0 << "25" << "10" << "11.37" << 11.36 << "11.36" << true << refused.arg("11.37", "11.36");
    QTest::newRow("25.5 and 10")
        << 10.0 << "25.5" << "10" << "11.41" << 11.41 << "11.41" << true << "";
    QTest::newRow("9.99 with 30 and 0")
        << 9.99 << "30" << "0" << "13.00" << 12.99 << "12.99" << true << refused.arg("13.00", "12.99");
    // Equal mark-ups cancel out: 10 × 199.9 / 199.9 = 10.00.
    QTest::newRow("both mark-ups at their top")
        << 10.0 << "99.9" << "99.9" << "10.00" << 10.0 << "10.00" << true << "";
    // Without a formula the highest price is 0, nothing is refused and the formula button leaves
    // the typed price.
    QTest::newRow("maximum mark-up 0: no formula, any price")
        << 10.0 << "0" << "10" << "99.00" << 0.0 << "99.00" << true << "";
    QTest::newRow("an empty maximum mark-up: no formula")
        << 10.0 << "" << "10" << "99.00" << 0.0 << "99.00" << true << "";
    QTest::newRow("a supplier's mark-up below 0: no formula")
        << 10.0 << "25" << "-5" << "99.00" << 0.0 << "99.00" << true << "";
    // A supplier's mark-up of -100 would leave 100 + (-100) = 0 to divide by, and it gives no
    // formula.
    QTest::newRow("a supplier's mark-up of -100: no formula")
        << 10.0 << "30" << "-100" << "99" << 0.0 << "99" << true << "";
    QTest::newRow("no initial price: no formula")
        << 0.0 << "30" << "0" << "13.00" << 0.0 << "13.00" << true << "";
    // A mark-up that is not a number makes the line incomplete but gives no refusal text.
    QTest::newRow("a maximum mark-up that is no number")
        << 10.0 << "abc" << "10" << "99.00" << 0.0 << "99.00" << false << "";
    QTest::newRow("a supplier's mark-up that is no number")
        << 10.0 << "25" << "1x" << "99.00" << 0.0 << "99.00" << false << "";
    // 1e21 × 130 / 100 = 1.3e21 is written out in full in the refusal and by the formula button.
    QTest::newRow("a very large initial price, written in full")
        << 1e21 << "30" << "0" << "2e21" << 1.3e21 << "1300000000000000000000.00" << true
        << refused.arg("2e21", "1300000000000000000000.00");
    // clang-format on
}

void TestGoodsLineEditor::maximumPrice_fromTheMarkups()
{
    QFETCH(double, initial);
    QFETCH(QString, maxMarkup);
    QFETCH(QString, supplierMarkup);
    QFETCH(QString, price);
    QFETCH(double, maximumPrice);
    QFETCH(QString, formulaPrice);
    QFETCH(bool, complete);
    QFETCH(QString, refusal);

    // The mark-ups are set before the price is typed, and the refusal is judged against them.
    const GoodsLineEditor line = setPriceLine(initial, maxMarkup, supplierMarkup).withPrice(price);
    QCOMPARE(line.maximumPrice(), maximumPrice);
    QCOMPARE(line.complete(), complete);
    QCOMPARE(line.refusal(), refusal);
    // withMaximumPrice puts the highest price as the price text, or keeps the typed one when there
    // is no formula.
    QCOMPARE(line.withMaximumPrice().priceText(), formulaPrice);
    // The highest price is the document's own formula.
    if (maximumPrice > 0)
        QCOMPARE(GoodsLineEditor::retailPrice(initial, line.maximumMarkup(), line.supplierMarkup()), maximumPrice);
    // Where the mark-ups do not count, no price is refused.
    const GoodsLineEditor counted = GoodsLineEditor(2, true, false, true)
                                        .withInitialPrice(initial, QString())
                                        .withMarkups(maxMarkup, supplierMarkup)
                                        .withPrice(price);
    // This line has a quantity field and mark-ups that do not count, so even 99.00 above a highest
    // price of 11.36 gets no refusal.
    QVERIFY(counted.refusal().isEmpty());
}

void TestGoodsLineEditor::markupsChanged_onlyAgainstTheLoadedGoods_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("goodsId");
    QTest::addColumn<QString>("maxMarkup");
    QTest::addColumn<QString>("supplierMarkup");
    QTest::addColumn<bool>("changed");

    // The goods item holds 30 and 0, shown as "30" and "0".
    // clang-format off
    QTest::newRow("as loaded")                          << true  << "g1" << "30"   << "0"  << false;
    QTest::newRow("the maximum changed")                << true  << "g1" << "25"   << "0"  << true;
    QTest::newRow("the supplier's changed")             << true  << "g1" << "30"   << "10" << true;
    // The texts are compared as written, so "30.0" counts as changed against the loaded "30".
    QTest::newRow("the same value written otherwise")   << true  << "g1" << "30.0" << "0"  << true;
    // Where the mark-ups are not shown, no typing counts as a change.
    QTest::newRow("not shown in this document")         << false << "g1" << "25"   << "0"  << false;
    // With no goods id to compare against, changed mark-ups are not reported.
    QTest::newRow("no goods item they came from")       << true  << ""   << "25"   << "0"  << false;
    // clang-format on
}

void TestGoodsLineEditor::markupsChanged_onlyAgainstTheLoadedGoods()
{
    QFETCH(bool, shown);
    QFETCH(QString, goodsId);
    QFETCH(QString, maxMarkup);
    QFETCH(QString, supplierMarkup);
    QFETCH(bool, changed);

    // Mark-ups shown goes together with no quantity field. The loaded 30 and 0 are written without
    // decimals.
    const GoodsLineEditor loaded = GoodsLineEditor(2, !shown, shown, true).withLoadedMarkups(30, 0, goodsId);
    QCOMPARE(loaded.maxMarkupText(), QStringLiteral("30"));
    QCOMPARE(loaded.supplierMarkupText(), QStringLiteral("0"));
    // Straight after loading, the mark-ups never count as changed.
    QVERIFY(!loaded.markupsChanged());
    const GoodsLineEditor line = loaded.withMarkups(maxMarkup, supplierMarkup);
    QCOMPARE(line.markupsChanged(), changed);
    // The goods id from loading is carried through withMarkups unchanged.
    QCOMPARE(line.markupGoodsId(), goodsId);
}

void TestGoodsLineEditor::withoutGoods_dropsInitialPriceAndMarkups()
{
    // The loaded mark-ups replace the typed 25 and 10, so the maximum text becomes "25.5".
    const GoodsLineEditor line = setPriceLine(10, "25", "10").withLoadedMarkups(25.5, 0, "g1").withPrice("11.00");
    QCOMPARE(line.maxMarkupText(), QStringLiteral("25.5"));
    const GoodsLineEditor cleared = line.withoutGoods();
    QCOMPARE(cleared.initialPrice(), 0.0);
    QCOMPARE(cleared.initialPriceText(), QString());
    QCOMPARE(cleared.maxMarkupText(), QString());
    QCOMPARE(cleared.supplierMarkupText(), QString());
    QCOMPARE(cleared.markupGoodsId(), QString());
    // Without an initial price there is no formula, so the highest price falls to 0.
    QCOMPARE(cleared.maximumPrice(), 0.0);
    // The typed price stays.
    QCOMPARE(cleared.priceText(), QStringLiteral("11.00"));

    // A price that came with the goods goes with them, and the cost worked out from it; the quantity stays.
    const GoodsLineEditor ofGoods = GoodsLineEditor(4, true, false, true).withQuantity("3").withGoodsPrice("2.1");
    // The goods price "2.1" is written at the line's four decimals, and the cost is 2.1 × 3 =
    // 6.30.
    QCOMPARE(ofGoods.priceText(), QStringLiteral("2.1000"));
    QCOMPARE(ofGoods.costText(), QStringLiteral("6.30"));
    const GoodsLineEditor goodsCleared = ofGoods.withoutGoods();
    // Dropping the goods clears a price that came from them, and the cost worked out from that
    // price.
    QCOMPARE(goodsCleared.priceText(), QString());
    QCOMPARE(goodsCleared.costText(), QString());
    QCOMPARE(goodsCleared.quantityText(), QStringLiteral("3"));
    // So does an income price put as the price; one typed over it stays.
    const GoodsLineEditor income = ofGoods.withInitialPrice(0, "2.1").withIncomePrice(1.95);
    // An own price of 0 asks for the income price, which then replaces the goods price as 1.9500.
    QCOMPARE(income.priceText(), QStringLiteral("1.9500"));
    QCOMPARE(income.withoutGoods().priceText(), QString());
    // A price typed over the income price is no longer tied to the goods and survives
    // withoutGoods.
    QCOMPARE(income.withPrice("2.3000").withoutGoods().priceText(), QStringLiteral("2.3000"));
}

// Builds a main that runs every private slot without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGoodsLineEditor)
#include "tst_goodslineeditor.moc"
