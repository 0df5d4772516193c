#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace Vorel {
class FieldSource;
}

/** One row of the income-prices report: an income price of a goods item and the document that set it. */
struct RepIncomePricesRow
{
    QString GoodsId;
    QString Goods;
    QString Barcode;
    QString VendorCode;
    /** Number of the warehouse document that set the price. */
    QString DocNum;
    /** Invalid when the row has none or it is not ISO 8601 text. */
    QDateTime Position;
    /** 0 when the row has none. */
    double Price = 0;

    RepIncomePricesRow() = default;
    /** Reads the answer row's keys of the same names; other keys are ignored. */
    explicit RepIncomePricesRow(Vorel::FieldSource &fields);
    explicit RepIncomePricesRow(const QJsonObject &json);
};
