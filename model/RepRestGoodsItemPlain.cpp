/*
 * Reads and writes one goods-rests row. The ids are accepted from the grouped "_id" object, as a
 * query returns them, or from the top level, as toJson writes them, so a row survives a copy
 * through its own JSON. All other fields are taken one by one. The display text and default sort
 * are empty.
 */
#include "RepRestGoodsItemPlain.h"

namespace Vorel {

RepRestGoodsItemPlain::RepRestGoodsItemPlain()
    : RepRestGoodsItemPlain(QJsonObject())
{
}

RepRestGoodsItemPlain::RepRestGoodsItemPlain(const QJsonObject &json)
    : RepRestGoodsItemPlain(JsonObjectFields(json).self())
{
}

RepRestGoodsItemPlain::RepRestGoodsItemPlain(FieldSource &fields)
    : DataObject(fields)
{
    m_position = fields.date(kPosition);
    m_quantity = fields.number(kQuantity);
    m_costSum = fields.number(kCostSum);
    // The ids stand in the group key; a record made by the program, or copied, has them at the top, as
    // toJson writes them.
    QJsonValue groupGoodsId;
    QJsonValue groupStorageId;
    // Raw values are kept so that only a real string counts. If the callback never runs, both stay
    // undefined and the top-level ids are used.
    fields.readObject(kGroupId, FieldSource::Use::Take, [&](FieldSource &group) {
        groupGoodsId = group.value(kGoodsId);
        groupStorageId = group.value(kStorageId);
    });
    const QString topGoodsId = fields.text(kGoodsId);
    const QString topStorageId = fields.text(kStorageId);
    // A group id wins only when it is a JSON string. {"_id":{"GoodsId":"g1"},"GoodsId":"g2"} gives
    // g1. {"_id":{"GoodsId":5},"GoodsId":"g2"} gives g2. An empty string in the group still wins
    // over the top-level id.
    m_goodsId = groupGoodsId.isString() ? groupGoodsId.toString() : topGoodsId;
    m_storageId = groupStorageId.isString() ? groupStorageId.toString() : topStorageId;
    m_name = fields.text(kName);
    m_barcode = fields.text(kBarcode);
    m_vendorCode = fields.text(kVendorCode);
    m_memo = fields.text(kMemo);
    m_price = fields.number(kPrice);
    m_salesGroup = fields.sharedText(kSalesGroup);
    // The goods item's own flag is a strict JSON bool, unlike the base record's lenient reading.
    m_goodsDeleted = fields.flag(kDeleted);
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
    // The ids go to the top level, not back into "_id"; the constructor reads that form too.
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
    // Inserted after the base fields, so it replaces any Deleted value DataObject::toJson wrote.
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
