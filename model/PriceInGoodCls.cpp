/*
 * Reads and writes one price entry of a goods item, or makes one straight from a price kind. The
 * reading constructor takes texts as shared texts and then compacts what the source kept. toJson
 * builds the four keys directly and ignores its compact argument.
 */
#include "PriceInGoodCls.h"

#include "PriceCls.h"

namespace Vorel {

PriceInGoodCls::PriceInGoodCls()
    : PriceInGoodCls(QJsonObject())
{
}

PriceInGoodCls::PriceInGoodCls(const QJsonObject &json)
    : PriceInGoodCls(JsonObjectFields(json).self())
{
}

PriceInGoodCls::PriceInGoodCls(FieldSource &fields)
    : AbstractJsonObject(fields)
{
    m_priceId = fields.sharedText(kPriceId);
    m_name = fields.sharedText(kName);
    m_specialPrice = fields.flag(kSpecialPrice);
    m_price = fields.number(kPrice);
    // Entries are kept by the hundred thousand with the goods: no emptied copy of the whole entry stays.
    compactKept();
}

// Built from the price kind directly, not through a field source, so compactKept is not reached;
// the flag and price keep their in-class defaults.
PriceInGoodCls::PriceInGoodCls(const PriceCls &priceKind)
    : m_priceId(priceKind.id())
    , m_name(priceKind.name())
{
}

PriceInGoodCls::PriceInGoodCls(const PriceInGoodCls &other)
    : PriceInGoodCls(other.toJson(false))
{
}

PriceInGoodCls::~PriceInGoodCls() = default;

QJsonObject PriceInGoodCls::toJson(bool) const
{
    return QJsonObject {
        {kPriceId, m_priceId},
        {kName, m_name},
        {kSpecialPrice, m_specialPrice},
        {kPrice, m_price},
    };
}

} // namespace Vorel
