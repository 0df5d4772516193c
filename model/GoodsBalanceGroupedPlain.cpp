/*
 * Reads and writes one row of a grouped balance result. Every constructor ends in the FieldSource
 * one. That one lets DataObject read its part first, then takes Quantity and the nested "_id"
 * object holding GoodsId and Type. toJson works the other way: it starts from DataObject's form
 * and rebuilds "_id" from the two fields, so reading back its output gives the same values.
 */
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
    // Read in place and written back by toJson: a movement report reads a row per goods item and kind.
    fields.readObject(kGroupId, FieldSource::Use::Take, [this](FieldSource &group) {
        m_goodsId = group.text(kGoodsId);
        m_type = group.text(kType);
    });
}

// Copying goes through the full JSON form and the FieldSource constructor, while copy assignment
// stays memberwise.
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
