#include "GoodsSaleOperationsGroupedPlain.h"

namespace Vorel {

GoodsSaleOperationsGroupedPlain::GoodsSaleOperationsGroupedPlain()
    : GoodsSaleOperationsGroupedPlain(QJsonObject())
{
}

GoodsSaleOperationsGroupedPlain::GoodsSaleOperationsGroupedPlain(const QJsonObject &json)
    : DataObject(json)
{
    m_goodsId = takeString(kGoodsId);
    m_goodsName = takeString(kGoodsName);
    m_barcode = takeString(kBarcode);
    m_vendorCode = takeString(kVendorCode);
    m_price = takeDouble(kPrice);
    m_quantity = takeDouble(kQuantity);
    m_costSum = takeDouble(kCostSum);
    m_sellingSum = takeDouble(kSellingSum);
    // The pipeline groups by goods Id and names the group "_id"; an explicit "GoodsId" wins.
    if (m_goodsId.isEmpty())
        m_goodsId = takeString(kGroupId);
    m_goodsDeleted = json.value(kDeleted).toBool(false);
}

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
