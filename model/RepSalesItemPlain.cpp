/*
 * Reads and writes one sales-query row, field by field, on top of DataObject's base fields. The
 * row shows as its goods name and sorts ascending by Goods. The copy constructor re-reads the
 * other's full JSON through the same reading path.
 */
#include "RepSalesItemPlain.h"

namespace Vorel {

RepSalesItemPlain::RepSalesItemPlain()
    : RepSalesItemPlain(QJsonObject())
{
}

RepSalesItemPlain::RepSalesItemPlain(const QJsonObject &json)
    : RepSalesItemPlain(JsonObjectFields(json).self())
{
}

RepSalesItemPlain::RepSalesItemPlain(FieldSource &fields)
    : DataObject(fields)
{
    m_goods = fields.text(kGoods);
    m_barcode = fields.text(kBarcode);
    m_vendorCode = fields.text(kVendorCode);
    m_salesGroup = fields.sharedText(kSalesGroup);
    m_saleDate = fields.date(kSaleDate);
    // The row's own flag is a strict JSON bool, unlike the base record's lenient reading.
    m_goodsDeleted = fields.flag(kDeleted);
    m_sum = fields.number(kSum);
}

RepSalesItemPlain::RepSalesItemPlain(const RepSalesItemPlain &other)
    : RepSalesItemPlain(other.toJson(false))
{
}

RepSalesItemPlain::~RepSalesItemPlain() = default;

QJsonObject RepSalesItemPlain::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kGoods, m_goods);
    json.insert(kBarcode, m_barcode);
    json.insert(kVendorCode, m_vendorCode);
    json.insert(kSalesGroup, m_salesGroup);
    json.insert(kSaleDate, dateToText(m_saleDate));
    // Inserted after the base fields, so it replaces any Deleted value DataObject::toJson wrote.
    json.insert(kDeleted, m_goodsDeleted);
    json.insert(kSum, m_sum);
    return json;
}

QString RepSalesItemPlain::displayText() const
{
    return m_goods;
}

QString RepSalesItemPlain::typeName() const
{
    return QStringLiteral("RepSalesItemPlain");
}

QString RepSalesItemPlain::collectionName() const
{
    return QStringLiteral("RepSalesItemPlain");
}

QStringList RepSalesItemPlain::defaultSort() const
{
    // Built from kGoods, so the sort field follows the key constant; the leading "+" gives
    // ascending order.
    return QStringList {QLatin1String("+") + kGoods};
}

} // namespace Vorel
