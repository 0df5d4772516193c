#pragma once

#include "DataObject.h"
#include "FieldSource.h"

#include <QMetaType>

namespace Vorel {

/** A row of the goods-rests queries: the last balance of a goods item, optionally per storage place. Numbers are kept
 * as read. */
class RepRestGoodsItemPlain : public DataObject
{
public:
    static constexpr QLatin1String kPosition {"Position"};
    static constexpr QLatin1String kGoodsId {"GoodsId"};
    static constexpr QLatin1String kStorageId {"StorageId"};
    static constexpr QLatin1String kQuantity {"Quantity"};
    static constexpr QLatin1String kCostSum {"CostSum"};
    static constexpr QLatin1String kName {"Name"};
    static constexpr QLatin1String kBarcode {"Barcode"};
    static constexpr QLatin1String kVendorCode {"VendorCode"};
    static constexpr QLatin1String kMemo {"Memo"};
    static constexpr QLatin1String kPrice {"Price"};
    static constexpr QLatin1String kSalesGroup {"SalesGroup"};
    static constexpr QLatin1String kGroupId {"_id"};

    /** The record read from {}, with a fresh Id. */
    RepRestGoodsItemPlain();
    explicit RepRestGoodsItemPlain(const QJsonObject &json);
    explicit RepRestGoodsItemPlain(FieldSource &fields);
    RepRestGoodsItemPlain(const RepRestGoodsItemPlain &other);
    RepRestGoodsItemPlain(RepRestGoodsItemPlain &&other) noexcept = default;
    RepRestGoodsItemPlain &operator=(const RepRestGoodsItemPlain &other) = default;
    RepRestGoodsItemPlain &operator=(RepRestGoodsItemPlain &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~RepRestGoodsItemPlain() override;
    /** Empty: the row is never shown on its own. */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** Empty. */
    QStringList defaultSort() const override;

    /** The date of the balance entry. */
    const QDate &position() const { return m_position; }
    void setPosition(const QDate &value) { m_position = value; }
    /** From the "_id" object. */
    const QString &goodsId() const { return m_goodsId; }
    void setGoodsId(const QString &value) { m_goodsId = value; }
    /** From the "_id" object; empty in the per-goods cost rows. */
    const QString &storageId() const { return m_storageId; }
    void setStorageId(const QString &value) { m_storageId = value; }
    double quantity() const { return m_quantity; }
    void setQuantity(double value) { m_quantity = value; }
    /** 0 in the per-storage rows. */
    double costSum() const { return m_costSum; }
    void setCostSum(double value) { m_costSum = value; }
    /** The goods item's name. */
    const QString &name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }
    const QString &barcode() const { return m_barcode; }
    void setBarcode(const QString &value) { m_barcode = value; }
    const QString &vendorCode() const { return m_vendorCode; }
    void setVendorCode(const QString &value) { m_vendorCode = value; }
    const QString &memo() const { return m_memo; }
    void setMemo(const QString &value) { m_memo = value; }
    double price() const { return m_price; }
    void setPrice(double value) { m_price = value; }
    /** The Id of the sales group. */
    const QString &salesGroup() const { return m_salesGroup; }
    void setSalesGroup(const QString &value) { m_salesGroup = value; }
    /** The row's own "Deleted". */
    bool goodsDeleted() const { return m_goodsDeleted; }
    void setGoodsDeleted(bool value) { m_goodsDeleted = value; }

private:
    QDate m_position;
    QString m_goodsId;
    QString m_storageId;
    double m_quantity = 0;
    double m_costSum = 0;
    QString m_name;
    QString m_barcode;
    QString m_vendorCode;
    QString m_memo;
    double m_price = 0;
    QString m_salesGroup;
    bool m_goodsDeleted = false;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::RepRestGoodsItemPlain)
