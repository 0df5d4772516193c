#include "RepSalesItemPlain.h"

#include <algorithm>
#include <initializer_list>

namespace Vorel {

namespace {

// json less the given keys: the kept keys of a record that reads its fields with value(). Unlike a copy
// emptied by take(), it holds nothing but those keys.
QJsonObject keptWithout(const QJsonObject &json, std::initializer_list<QLatin1String> known)
{
    QJsonObject kept;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QString key = it.key();
        if (std::find(known.begin(), known.end(), key) == known.end())
            kept.insert(key, it.value());
    }
    return kept;
}

} // namespace

RepSalesItemPlain::RepSalesItemPlain()
    : RepSalesItemPlain(QJsonObject())
{
}

// Read with value() rather than take(): a sales report makes hundreds of thousands of rows, and the first
// take() of each would copy the whole object only to empty it.
RepSalesItemPlain::RepSalesItemPlain(const QJsonObject &json)
    : DataObject(json.value(kId).toString(), lenientBool(json.value(kDeleted)),
        keptWithout(json, {kId, kDeleted, kGoods, kBarcode, kVendorCode, kSalesGroup, kSaleDate, kSum}))
{
    m_goods = json.value(kGoods).toString();
    m_barcode = json.value(kBarcode).toString();
    m_vendorCode = json.value(kVendorCode).toString();
    m_salesGroup = json.value(kSalesGroup).toString();
    m_saleDate = dateFromText(json.value(kSaleDate).toString());
    // The row's own flag is a strict JSON bool, unlike the base record's lenient reading.
    m_goodsDeleted = json.value(kDeleted).toBool(false);
    m_sum = json.value(kSum).toDouble(0);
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
    return QStringList {QLatin1String("+") + kGoods};
}

} // namespace Vorel
