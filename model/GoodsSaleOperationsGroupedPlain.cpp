/*
 * Maps one row of a grouped sale-operations result to fields and back. The FieldSource constructor
 * lets DataObject read first, then reads the goods texts and the four numbers. It falls back to
 * "_id" for the goods Id and reads "Deleted" last. toJson starts from DataObject's form and writes
 * every field under its own key, so a row read with only "_id" is written with "GoodsId" set.
 */
#include "GoodsSaleOperationsGroupedPlain.h"

#include "FieldSource.h"

namespace Vorel {

GoodsSaleOperationsGroupedPlain::GoodsSaleOperationsGroupedPlain()
    : GoodsSaleOperationsGroupedPlain(QJsonObject())
{
}

GoodsSaleOperationsGroupedPlain::GoodsSaleOperationsGroupedPlain(const QJsonObject &json)
    : GoodsSaleOperationsGroupedPlain(JsonObjectFields(json).self())
{
}

GoodsSaleOperationsGroupedPlain::GoodsSaleOperationsGroupedPlain(FieldSource &fields)
    : DataObject(fields)
{
    m_goodsId = fields.text(kGoodsId);
    m_goodsName = fields.text(kGoodsName);
    m_barcode = fields.text(kBarcode);
    m_vendorCode = fields.text(kVendorCode);
    m_price = fields.number(kPrice);
    m_quantity = fields.number(kQuantity);
    m_costSum = fields.number(kCostSum);
    m_sellingSum = fields.number(kSellingSum);
    // The pipeline groups by goods Id and names the group "_id"; an explicit "GoodsId" wins.
    if (m_goodsId.isEmpty())
        m_goodsId = fields.text(kGroupId);
    // Read with Peek, so "Deleted" stays among the keys kept for the base; toJson then inserts
    // goodsDeleted over whatever the base wrote under that key.
    m_goodsDeleted = fields.flag(kDeleted, FieldSource::Use::Peek);
}

// The copy is rebuilt from the full JSON form, so it takes the "GoodsId" already resolved from
// "_id".
GoodsSaleOperationsGroupedPlain::GoodsSaleOperationsGroupedPlain(const GoodsSaleOperationsGroupedPlain &other)
    : GoodsSaleOperationsGroupedPlain(other.toJson(false))
{
}

GoodsSaleOperationsGroupedPlain::~GoodsSaleOperationsGroupedPlain() = default;

QJsonObject GoodsSaleOperationsGroupedPlain::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kGoodsId, m_goodsId);
    json.insert(kGoodsName, m_goodsName);
    json.insert(kBarcode, m_barcode);
    json.insert(kVendorCode, m_vendorCode);
    json.insert(kQuantity, m_quantity);
    json.insert(kPrice, m_price);
    json.insert(kCostSum, m_costSum);
    json.insert(kSellingSum, m_sellingSum);
    // Written last, so this value replaces any "Deleted" the DataObject form already carried.
    json.insert(kDeleted, m_goodsDeleted);
    return json;
}

QString GoodsSaleOperationsGroupedPlain::displayText() const
{
    return QString();
}

QString GoodsSaleOperationsGroupedPlain::typeName() const
{
    return QStringLiteral("GoodsSaleOperationsGroupedPlain");
}

QString GoodsSaleOperationsGroupedPlain::collectionName() const
{
    return QStringLiteral("GoodsSaleOperationsGroupedPlain");
}

QStringList GoodsSaleOperationsGroupedPlain::defaultSort() const
{
    return QStringList();
}

} // namespace Vorel
