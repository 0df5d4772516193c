#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** A row of the sale-operations query: checks, refunds and cancellations of one goods item. Numbers are kept as read.
 */
class GoodsSaleOperationsGroupedPlain : public DataObject
{
public:
    static constexpr QLatin1String kGoodsId {"GoodsId"};
    static constexpr QLatin1String kGoodsName {"GoodsName"};
    static constexpr QLatin1String kBarcode {"Barcode"};
    static constexpr QLatin1String kVendorCode {"VendorCode"};
    static constexpr QLatin1String kPrice {"Price"};
    static constexpr QLatin1String kQuantity {"Quantity"};
    static constexpr QLatin1String kCostSum {"CostSum"};
    static constexpr QLatin1String kSellingSum {"SellingSum"};
    static constexpr QLatin1String kGroupId {"_id"};

    /** The record read from {}, with a fresh Id. */
    GoodsSaleOperationsGroupedPlain();
    explicit GoodsSaleOperationsGroupedPlain(const QJsonObject &json);
    explicit GoodsSaleOperationsGroupedPlain(FieldSource &fields);
    GoodsSaleOperationsGroupedPlain(const GoodsSaleOperationsGroupedPlain &other);
    GoodsSaleOperationsGroupedPlain(GoodsSaleOperationsGroupedPlain &&other) noexcept = default;
    GoodsSaleOperationsGroupedPlain &operator=(const GoodsSaleOperationsGroupedPlain &other) = default;
    GoodsSaleOperationsGroupedPlain &operator=(GoodsSaleOperationsGroupedPlain &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~GoodsSaleOperationsGroupedPlain() override;
    /** Empty: the row is never shown on its own. */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** Empty. */
    QStringList defaultSort() const override;

    /** "GoodsId", or the text under "_id" when that is empty. */
    const QString &goodsId() const { return m_goodsId; }
    void setGoodsId(const QString &value) { m_goodsId = value; }
    const QString &goodsName() const { return m_goodsName; }
    void setGoodsName(const QString &value) { m_goodsName = value; }
    const QString &barcode() const { return m_barcode; }
    void setBarcode(const QString &value) { m_barcode = value; }
    const QString &vendorCode() const { return m_vendorCode; }
    void setVendorCode(const QString &value) { m_vendorCode = value; }
    /** The row's own "Deleted". */
    bool goodsDeleted() const { return m_goodsDeleted; }
    void setGoodsDeleted(bool value) { m_goodsDeleted = value; }
    /** The goods item's current price. */
    double price() const { return m_price; }
    void setPrice(double value) { m_price = value; }
    double quantity() const { return m_quantity; }
    void setQuantity(double value) { m_quantity = value; }
    double costSum() const { return m_costSum; }
    void setCostSum(double value) { m_costSum = value; }
    double sellingSum() const { return m_sellingSum; }
    void setSellingSum(double value) { m_sellingSum = value; }

private:
    QString m_goodsId;
    QString m_goodsName;
    QString m_barcode;
    QString m_vendorCode;
    bool m_goodsDeleted = false;
    double m_price = 0;
    double m_quantity = 0;
    double m_costSum = 0;
    double m_sellingSum = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::GoodsSaleOperationsGroupedPlain)
