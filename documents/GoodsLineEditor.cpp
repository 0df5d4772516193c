#include "GoodsLineEditor.h"

#include "DataObject.h"
#include "WhDocumentKind.h"

#include <QLocale>

#include <cmath>

namespace {

const int kCostDecimals = 2;
const int kMarkupDecimals = 1;
const int kInitialPriceDecimals = 2;

/** (100 + maximum) / (100 + supplier's); not a number when the supplier's markup is -100 % or below. */
double markupRatio(double maximumMarkup, double supplierMarkup)
{
    // -100 % would divide by zero and below it every price would turn negative.
    const double divisor = supplierMarkup + 100;
    return divisor > 0 ? (maximumMarkup + 100) / divisor : qQNaN();
}

/**
 * A mark-up of a goods item as its field shows it: rounded to the field's decimal and written without trailing
 * zeros ("25", "12.5"); empty for a value that is no finite number.
 */
QString markupText(double value)
{
    if (!qIsFinite(value))
        return {};
    const double rounded = Vorel::roundTo(value, kMarkupDecimals);
    // Fixed notation, never an exponent, and never "-0".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', QLocale::FloatingPointShortest);
}

} // namespace

GoodsLineEditor::GoodsLineEditor() = default;

GoodsLineEditor::GoodsLineEditor(int pricePrecision, bool quantityEdited, bool markupsShown, bool initialPriceKept)
    : m_pricePrecision(pricePrecision)
    , m_quantityEdited(quantityEdited)
    , m_markupsShown(markupsShown)
    , m_initialPriceKept(initialPriceKept)
{
}

GoodsLineEditor::GoodsLineEditor(const WhDocumentKind &kind)
    : GoodsLineEditor(kind.pricePrecision(), kind.quantityEdited(), kind.markupsShown(), kind.initialPricesKept())
{
}

double GoodsLineEditor::costOf(double price, double quantity)
{
    if (qIsNaN(price) || qIsNaN(quantity))
        return 0;
    return Vorel::roundTo(price * quantity, kCostDecimals);
}

double GoodsLineEditor::priceOf(double cost, double quantity, int decimals)
{
    if (qIsNaN(cost) || qIsNaN(quantity) || quantity == 0)
        return 0;
    return Vorel::roundTo(cost / quantity, decimals);
}

double GoodsLineEditor::retailPrice(double initialPrice, double maximumMarkup, double supplierMarkup)
{
    const double coefficient = Vorel::roundTo(markupRatio(maximumMarkup, supplierMarkup), 4);
    const double price = Vorel::roundTo(Vorel::truncTo(coefficient * initialPrice, 3), 2);
    return qIsFinite(price) ? price : 0;
}

GoodsLineEditor GoodsLineEditor::withNumbers(const QString &price, const QString &quantity, const QString &cost) const
{
    GoodsLineEditor line = *this;
    line.m_priceText = price;
    line.m_priceFromGoods = false;
    line.m_quantityText = quantity;
    line.m_costText = cost;
    return line;
}

GoodsLineEditor GoodsLineEditor::withPrice(const QString &text) const
{
    GoodsLineEditor line = *this;
    line.m_priceText = text;
    line.m_priceFromGoods = false;
    line.workOutCost();
    return line;
}

GoodsLineEditor GoodsLineEditor::withQuantity(const QString &text) const
{
    GoodsLineEditor line = *this;
    line.m_quantityText = text;
    line.workOutCost();
    return line;
}

GoodsLineEditor GoodsLineEditor::withCost(const QString &text) const
{
    GoodsLineEditor line = *this;
    line.m_costText = text;
    // A typed cost gives the price, with or without a quantity field.
    line.m_priceText = Vorel::roundedText(priceOf(line.cost(), line.quantity(), m_pricePrecision), m_pricePrecision);
    line.m_priceFromGoods = false;
    return line;
}

GoodsLineEditor GoodsLineEditor::withGoodsPrice(const QString &linePrice) const
{
    GoodsLineEditor line = withPrice(priceTextOf(Vorel::parsedNumber(linePrice, -1, false)));
    line.m_priceFromGoods = true;
    return line;
}

GoodsLineEditor GoodsLineEditor::withInitialPrice(double ownInitial, const QString &linePrice) const
{
    GoodsLineEditor line = withoutGoodsFigures();
    if (!m_initialPriceKept)
        return line;
    // The line's own initial price stands; without one the income price is asked for, and without
    // that the line's price is its initial price.
    const double initial = ownInitial > 0 ? ownInitial : Vorel::parsedNumber(linePrice, -1, false);
    line.m_initialPrice = qIsFinite(initial) && initial > 0 ? initial : 0;
    line.m_incomePriceWanted = !(ownInitial > 0);
    return line;
}

GoodsLineEditor GoodsLineEditor::withIncomePrice(double incomePrice) const
{
    if (!m_incomePriceWanted)
        return *this;
    // Without an income price the initial price stays the line's price. A price that does not change
    // leaves the cost alone: a cost the operator typed stays as it was.
    const QString shown = incomePrice > 0 ? priceTextOf(incomePrice) : m_priceText;
    GoodsLineEditor line = *this;
    if (shown != m_priceText) {
        line = withPrice(shown);
        line.m_priceFromGoods = true;
    }
    if (incomePrice > 0)
        line.m_initialPrice = qIsFinite(incomePrice) ? incomePrice : 0;
    line.m_incomePriceWanted = false;
    return line;
}

GoodsLineEditor GoodsLineEditor::withIncomePriceUnread() const
{
    if (!m_incomePriceWanted)
        return *this;
    // The goods' sale price would otherwise be saved as their income price. What goes is what withoutGoods
    // takes: the figures that came with the goods, never what the operator typed.
    return withoutGoods();
}

GoodsLineEditor GoodsLineEditor::withoutGoods() const
{
    GoodsLineEditor line = withoutGoodsFigures();
    // A code that finds nothing leaves no price of the goods it found before behind.
    if (line.m_priceFromGoods) {
        line.m_priceText.clear();
        line.m_priceFromGoods = false;
        // The cost was worked out from that price: it goes with it.
        if (line.m_quantityEdited)
            line.m_costText.clear();
    }
    return line;
}

GoodsLineEditor GoodsLineEditor::withoutGoodsFigures() const
{
    GoodsLineEditor line = *this;
    line.m_initialPrice = 0;
    line.m_incomePriceWanted = false;
    line.m_maxMarkupText.clear();
    line.m_supplierMarkupText.clear();
    line.m_loadedMaxMarkup.clear();
    line.m_loadedSupplierMarkup.clear();
    line.m_markupGoodsId.clear();
    return line;
}

GoodsLineEditor GoodsLineEditor::withLoadedMarkups(
    double maximumMarkup, double supplierMarkup, const QString &goodsId) const
{
    GoodsLineEditor line = *this;
    line.m_loadedMaxMarkup = markupText(maximumMarkup);
    line.m_loadedSupplierMarkup = markupText(supplierMarkup);
    line.m_maxMarkupText = line.m_loadedMaxMarkup;
    line.m_supplierMarkupText = line.m_loadedSupplierMarkup;
    line.m_markupGoodsId = goodsId;
    return line;
}

GoodsLineEditor GoodsLineEditor::withMarkups(const QString &maximumMarkup, const QString &supplierMarkup) const
{
    GoodsLineEditor line = *this;
    line.m_maxMarkupText = maximumMarkup;
    line.m_supplierMarkupText = supplierMarkup;
    return line;
}

GoodsLineEditor GoodsLineEditor::withMaximumPrice() const
{
    const double highest = maximumPrice();
    return highest > 0 ? withPrice(priceTextOf(highest)) : *this;
}

double GoodsLineEditor::price() const
{
    return Vorel::parsedNumber(m_priceText, -1, false);
}

double GoodsLineEditor::quantity() const
{
    return Vorel::parsedNumber(m_quantityText, -1, false);
}

double GoodsLineEditor::cost() const
{
    return Vorel::parsedNumber(m_costText, -1, false);
}

double GoodsLineEditor::maximumMarkup() const
{
    return Vorel::parsedNumber(m_maxMarkupText, kMarkupDecimals, true);
}

double GoodsLineEditor::supplierMarkup() const
{
    return Vorel::parsedNumber(m_supplierMarkupText, kMarkupDecimals, true);
}

QString GoodsLineEditor::initialPriceText() const
{
    if (!(m_initialPrice > 0))
        return {};
    return Vorel::roundedText(m_initialPrice, kInitialPriceDecimals);
}

double GoodsLineEditor::maximumPrice() const
{
    const double maximum = maximumMarkup();
    const double supplier = supplierMarkup();
    // A maximum mark-up of 0 or a negative supplier's one gives no highest price: any price goes.
    if (!(m_initialPrice > 0) || qIsNaN(maximum) || maximum == 0 || qIsNaN(supplier) || supplier < 0)
        return 0;
    return retailPrice(m_initialPrice, maximum, supplier);
}

bool GoodsLineEditor::complete() const
{
    const double typedPrice = price();
    if (qIsNaN(typedPrice) || typedPrice == 0)
        return false;
    if (m_quantityEdited) {
        const double typedQuantity = quantity();
        const double typedCost = cost();
        if (qIsNaN(typedQuantity) || typedQuantity == 0 || qIsNaN(typedCost) || typedCost == 0)
            return false;
    }
    return !m_markupsShown || (!qIsNaN(maximumMarkup()) && !qIsNaN(supplierMarkup()));
}

QString GoodsLineEditor::refusal() const
{
    if (!m_markupsShown)
        return {};
    const double highest = maximumPrice();
    if (!(highest > 0 && price() > highest))
        return {};
    return QStringLiteral("Введенная цена %1 превышает максимально допустимую цену %2")
        .arg(m_priceText, Vorel::roundedText(highest, kCostDecimals));
}

bool GoodsLineEditor::markupsChanged() const
{
    if (!m_markupsShown || m_markupGoodsId.isEmpty())
        return false;
    return m_maxMarkupText != m_loadedMaxMarkup || m_supplierMarkupText != m_loadedSupplierMarkup;
}

void GoodsLineEditor::workOutCost()
{
    if (m_quantityEdited)
        m_costText = Vorel::roundedText(costOf(price(), quantity()), kCostDecimals);
}

QString GoodsLineEditor::priceTextOf(double price) const
{
    return Vorel::roundedText(price, m_pricePrecision);
}
