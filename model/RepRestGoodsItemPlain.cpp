#include "RepRestGoodsItemPlain.h"

namespace Vorel {

RepRestGoodsItemPlain::RepRestGoodsItemPlain()
    : RepRestGoodsItemPlain(QJsonObject())
{
}

RepRestGoodsItemPlain::RepRestGoodsItemPlain(const QJsonObject &json)
    : DataObject(json)
{
    m_position = takeDate(kPosition);
    m_quantity = takeDouble(kQuantity);
    m_costSum = takeDouble(kCostSum);
    // The group key and the goods fields are read without taking them: the full form carries the
    // row as the server sent it, so a copy reads the same group again.
    // A record made by the program has no group; its ids stand at the top, as toJson writes them.
    const QJsonObject group = json.value(kGroupId).toObject();
    m_goodsId = group.value(kGoodsId).toString(json.value(kGoodsId).toString());
    m_storageId = group.value(kStorageId).toString(json.value(kStorageId).toString());
    m_name = json.value(kName).toString();
    m_barcode = json.value(kBarcode).toString();
    m_vendorCode = json.value(kVendorCode).toString();
    m_memo = json.value(kMemo).toString();
    m_price = json.value(kPrice).toDouble(0);
    m_salesGroup = json.value(kSalesGroup).toString();
    m_goodsDeleted = json.value(kDeleted).toBool(false);
}

RepRestGoodsItemPlain::RepRestGoodsItemPlain(const RepRestGoodsItemPlain &other)
    : RepRestGoodsItemPlain(other.toJson(false))
{
}

RepRestGoodsItemPlain::~RepRestGoodsItemPlain() = default;

QJsonObject RepRestGoodsItemPlain::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kPosition, dateToText(m_position));
    json.insert(kGoodsId, m_goodsId);
    json.insert(kStorageId, m_storageId);
    json.insert(kQuantity, m_quantity);
    json.insert(kCostSum, m_costSum);
    json.insert(kName, m_name);
    json.insert(kBarcode, m_barcode);
    json.insert(kVendorCode, m_vendorCode);
    json.insert(kMemo, m_memo);
    json.insert(kPrice, m_price);
    json.insert(kSalesGroup, m_salesGroup);
    json.insert(kDeleted, m_goodsDeleted);
    return json;
}

QString RepRestGoodsItemPlain::displayText() const
{
    return QString();
}

QString RepRestGoodsItemPlain::typeName() const
{
    return QStringLiteral("RepRestGoodsItemPlain");
}

QString RepRestGoodsItemPlain::collectionName() const
{
    return QStringLiteral("RepRestGoodsItemPlain");
}

QStringList RepRestGoodsItemPlain::defaultSort() const
{
    return QStringList();
}

} // namespace Vorel
