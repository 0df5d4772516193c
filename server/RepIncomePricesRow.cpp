/*
 * Builds one income-prices report row from named fields, with Position read as an ISO date-time;
 * the JSON constructor wraps its object as a field source and hands it to the other constructor.
 */
#include "RepIncomePricesRow.h"

#include "FieldSource.h"

RepIncomePricesRow::RepIncomePricesRow(Vorel::FieldSource &fields)
    : GoodsId(fields.text(QLatin1String("GoodsId")))
    , Goods(fields.text(QLatin1String("Goods")))
    , Barcode(fields.text(QLatin1String("Barcode")))
    , VendorCode(fields.text(QLatin1String("VendorCode")))
    , DocNum(fields.text(QLatin1String("DocNum")))
    , Position(QDateTime::fromString(fields.text(QLatin1String("Position")), Qt::ISODate))
    , Price(fields.number(QLatin1String("Price")))
{
}

// A temporary cannot bind to the non-const FieldSource& parameter, so self() supplies it as an
// lvalue.
RepIncomePricesRow::RepIncomePricesRow(const QJsonObject &json)
    : RepIncomePricesRow(Vorel::JsonObjectFields(json).self())
{
}
