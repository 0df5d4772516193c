#include "RepIncomePricesRow.h"

#include <QJsonValue>

RepIncomePricesRow RepIncomePricesRow::fromJson(const QJsonObject &object)
{
    RepIncomePricesRow row;
    row.GoodsId = object.value(QLatin1String("GoodsId")).toString();
    row.Goods = object.value(QLatin1String("Goods")).toString();
    row.Barcode = object.value(QLatin1String("Barcode")).toString();
    row.VendorCode = object.value(QLatin1String("VendorCode")).toString();
    row.DocNum = object.value(QLatin1String("DocNum")).toString();
    row.Position = QDateTime::fromString(object.value(QLatin1String("Position")).toString(), Qt::ISODate);
    row.Price = object.value(QLatin1String("Price")).toDouble(0);
    return row;
}
