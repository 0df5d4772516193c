#pragma once

#include "DataObject.h"

#include <QMetaType>

namespace Vorel {

/** A row of the movement query: the summed quantity of one goods item per operation type. Numbers are kept as read. */
class GoodsBalanceGroupedPlain : public DataObject
{
public:
    static constexpr QLatin1String kQuantity {"Quantity"};
    static constexpr QLatin1String kGoodsId {"GoodsId"};
    static constexpr QLatin1String kType {"Type"};
    static constexpr QLatin1String kGroupId {"_id"};

    /** The record read from {}, with a fresh Id. */
    GoodsBalanceGroupedPlain();
    explicit GoodsBalanceGroupedPlain(const QJsonObject &json);
    explicit GoodsBalanceGroupedPlain(FieldSource &fields);
    GoodsBalanceGroupedPlain(const GoodsBalanceGroupedPlain &other);
    GoodsBalanceGroupedPlain(GoodsBalanceGroupedPlain &&other) noexcept = default;
    GoodsBalanceGroupedPlain &operator=(const GoodsBalanceGroupedPlain &other) = default;
    GoodsBalanceGroupedPlain &operator=(GoodsBalanceGroupedPlain &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~GoodsBalanceGroupedPlain() override;
    /** Empty: the row is never shown on its own. */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** Empty. */
    QStringList defaultSort() const override;

    double quantity() const { return m_quantity; }
    void setQuantity(double value) { m_quantity = value; }
    /** From the "_id" object. */
    const QString &goodsId() const { return m_goodsId; }
    void setGoodsId(const QString &value) { m_goodsId = value; }
    /** The balance operation type as the server stores it ("Income", "Check" ...). */
    const QString &type() const { return m_type; }
    void setType(const QString &value) { m_type = value; }

private:
    double m_quantity = 0;
    QString m_goodsId;
    QString m_type;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::GoodsBalanceGroupedPlain)
