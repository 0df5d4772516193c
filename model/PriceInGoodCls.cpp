#include "PriceInGoodCls.h"

#include "PriceCls.h"

namespace Vorel {

PriceInGoodCls::PriceInGoodCls()
    : PriceInGoodCls(QJsonObject())
{
}

PriceInGoodCls::PriceInGoodCls(const QJsonObject &json)
    : AbstractJsonObject(json)
{
    m_priceId = takeString(kPriceId);
    m_name = takeString(kName);
    m_specialPrice = takeBool(kSpecialPrice);
    m_price = takeDouble(kPrice);
    // Entries are kept by the hundred thousand with the goods: no emptied copy of the whole entry stays.
    compactKept();
}

PriceInGoodCls::PriceInGoodCls(
    const QString &priceId, const QString &name, bool specialPrice, double price, const QJsonObject &kept)
    : AbstractJsonObject(kept)
    , m_priceId(priceId)
    , m_name(name)
    , m_specialPrice(specialPrice)
    , m_price(price)
{
}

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
