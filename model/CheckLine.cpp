#include "CheckLine.h"

#include "FieldSource.h"

#include "JsonLists.h"

namespace Vorel {

CheckLine::CheckLine()
    : CheckLine(QJsonObject())
{
}

CheckLine::CheckLine(const QJsonObject &json)
    : CheckLine(JsonObjectFields(json).self())
{
}

CheckLine::CheckLine(FieldSource &fields)
    : AbstractJsonObject(fields)
{
    // The goods item is read from the line's fields as it stands, not through a JSON copy of it.
    bool goodsPriced = false;
    fields.readObject(kGoods, FieldSource::Use::Take, [this, &goodsPriced](FieldSource &goods) {
        goodsPriced = !goods.value(Goods::kPrice, FieldSource::Use::Peek).isUndefined();
        m_goods = FieldSource::make<Goods>(goods);
    });
    m_quantity = fields.number(kQuantity);
    m_price = fields.number(kPrice);
    m_totalSum = fields.number(kTotalSum);
    m_discountSum = fields.number(kDiscountSum);
    m_discountRate = fields.number(kDiscountRate);
    // The short form of warehouse documents carries the discount as "PrePrice". Only a line
    // without "DiscountSum" falls back to it: a discount set to 0 must stay 0 in every copy.
    // "PrePrice" itself stays among the kept keys.
    if (fields.value(kDiscountSum, FieldSource::Use::Peek).isUndefined())
        m_discountSum = fields.number(kPrePrice, FieldSource::Use::Peek);
    // The short form embeds goods as a bare reference without a price. The line's price is then
    // the goods item's price too, or the next recalculation would set the line's price to 0.
    if (!goodsPriced)
        m_goods.setPrice(m_price);
}

CheckLine::CheckLine(const Goods &goods, double quantity)
    : m_goods(goods)
    , m_quantity(quantity)
{
    m_price = m_goods.price();
    recalc();
}

CheckLine::CheckLine(const CheckLine &other)
    : CheckLine(other.toJson(false))
{
}

CheckLine::~CheckLine() = default;

QJsonObject CheckLine::toJson(bool compact) const
{
    QJsonObject json = startJson(compact);
    json.insert(kGoods, m_goods.toJson(compact));
    json.insert(kQuantity, m_quantity);
    json.insert(kPrice, m_price);
    json.insert(kTotalSum, m_totalSum);
    json.insert(kDiscountSum, m_discountSum);
    json.insert(kDiscountRate, m_discountRate);
    return json;
}

void CheckLine::setDiscountRate(double rate)
{
    m_discountRate = roundTo(rate, 2);
    m_discountSum = m_discountRate == 0 ? 0 : roundTo(amount() * m_discountRate / 100, 2);
    recalc();
}

double CheckLine::amount() const
{
    return roundTo(m_price * m_quantity, 2);
}

void CheckLine::recalc()
{
    m_price = m_goods.price();
    m_totalSum = roundTo(amount() - m_discountSum, 2);
}

QJsonObject CheckLine::toShortJson() const
{
    QJsonObject json;
    json.insert(kGoods, m_goods.reference());
    json.insert(kQuantity, m_quantity);
    json.insert(kPrice, m_price);
    json.insert(kTotalSum, m_totalSum);
    if (m_discountSum > 0)
        json.insert(kPrePrice, m_discountSum);
    return json;
}

QJsonArray CheckLine::listToJson(const QList<CheckLine> &lines, bool compact)
{
    return Vorel::listToJson(lines, compact);
}

void CheckLine::setQuantity(double quantity)
{
    m_quantity = roundTo(quantity, 3);
    recalc();
}

void CheckLine::setPrice(double price)
{
    m_price = roundTo(price, 4);
    m_goods.setPrice(m_price);
    recalc();
}

void CheckLine::setTotalSum(double totalSum)
{
    m_totalSum = roundTo(totalSum, 2);
}

void CheckLine::setGoods(const Goods &goods)
{
    m_goods = goods;
    m_price = m_goods.price();
    recalc();
}

} // namespace Vorel
