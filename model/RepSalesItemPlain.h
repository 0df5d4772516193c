#pragma once

#include "DataObject.h"
#include "FieldSource.h"

#include <QMetaType>

namespace Vorel {

/** A row of the sales query: sales of one goods item on one day. Numbers are kept as read. */
class RepSalesItemPlain : public DataObject
{
public:
    static constexpr QLatin1String kGoods {"Goods"};
    static constexpr QLatin1String kBarcode {"Barcode"};
    static constexpr QLatin1String kVendorCode {"VendorCode"};
    static constexpr QLatin1String kSalesGroup {"SalesGroup"};
    static constexpr QLatin1String kSaleDate {"SaleDate"};
    static constexpr QLatin1String kSum {"Sum"};

    /** The record read from {}, with a fresh Id. */
    RepSalesItemPlain();
    explicit RepSalesItemPlain(const QJsonObject &json);
    explicit RepSalesItemPlain(FieldSource &fields);
    RepSalesItemPlain(const RepSalesItemPlain &other);
    RepSalesItemPlain(RepSalesItemPlain &&other) noexcept = default;
    RepSalesItemPlain &operator=(const RepSalesItemPlain &other) = default;
    RepSalesItemPlain &operator=(RepSalesItemPlain &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~RepSalesItemPlain() override;
    /** The Goods text. */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** {"+Goods"}. */
    QStringList defaultSort() const override;

    /** The goods item's name. */
    const QString &goods() const { return m_goods; }
    void setGoods(const QString &value) { m_goods = value; }
    const QString &barcode() const { return m_barcode; }
    void setBarcode(const QString &value) { m_barcode = value; }
    const QString &vendorCode() const { return m_vendorCode; }
    void setVendorCode(const QString &value) { m_vendorCode = value; }
    /** The Id of the goods item's sales group. */
    const QString &salesGroup() const { return m_salesGroup; }
    void setSalesGroup(const QString &value) { m_salesGroup = value; }
    /** Invalid when the row has none. */
    const QDate &saleDate() const { return m_saleDate; }
    void setSaleDate(const QDate &value) { m_saleDate = value; }
    /** The row's own "Deleted": the goods item is marked deleted. */
    bool goodsDeleted() const { return m_goodsDeleted; }
    void setGoodsDeleted(bool value) { m_goodsDeleted = value; }
    double sum() const { return m_sum; }
    void setSum(double value) { m_sum = value; }

private:
    QString m_goods;
    QString m_barcode;
    QString m_vendorCode;
    QString m_salesGroup;
    QDate m_saleDate;
    bool m_goodsDeleted = false;
    double m_sum = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::RepSalesItemPlain)
