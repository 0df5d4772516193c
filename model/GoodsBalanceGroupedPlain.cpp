#include "GoodsBalanceGroupedPlain.h"

#include "FieldSource.h"

namespace Vorel {

GoodsBalanceGroupedPlain::GoodsBalanceGroupedPlain()
    : GoodsBalanceGroupedPlain(QJsonObject())
{
}

GoodsBalanceGroupedPlain::GoodsBalanceGroupedPlain(const QJsonObject &json)
    : GoodsBalanceGroupedPlain(JsonObjectFields(json).self())
{
}

GoodsBalanceGroupedPlain::GoodsBalanceGroupedPlain(FieldSource &fields)
    : DataObject(fields)
{
    m_quantity = fields.number(kQuantity);
    const QJsonObject group = fields.value(kGroupId, FieldSource::Use::Peek).toObject();
    m_goodsId = group.value(kGoodsId).toString();
    m_type = group.value(kType).toString();
}

GoodsBalanceGroupedPlain::GoodsBalanceGroupedPlain(const GoodsBalanceGroupedPlain &other)
    : GoodsBalanceGroupedPlain(other.toJson(false))
{
}

GoodsBalanceGroupedPlain::~GoodsBalanceGroupedPlain() = default;

QJsonObject GoodsBalanceGroupedPlain::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kQuantity, m_quantity);
    json.insert(kGroupId, QJsonObject {{kGoodsId, m_goodsId}, {kType, m_type}});
    return json;
}

QString GoodsBalanceGroupedPlain::displayText() const
{
    return QString();
}

QString GoodsBalanceGroupedPlain::typeName() const
{
    return QStringLiteral("GoodsBalanceGroupedPlain");
}

QString GoodsBalanceGroupedPlain::collectionName() const
{
    return QStringLiteral("GoodsBalanceGroupedPlain");
}

QStringList GoodsBalanceGroupedPlain::defaultSort() const
{
    return QStringList();
}

} // namespace Vorel
