#pragma once

#include "DataObject.h"
#include "FieldSource.h"

#include <QMetaType>

namespace Vorel {

class PriceCls;

/** One entry of a goods item's price list: the item's price in one price kind. */
class PriceInGoodCls : public AbstractJsonObject
{
public:
    static constexpr QLatin1String kPriceId {"PriceId"};
    static constexpr QLatin1String kName {"Name"};
    static constexpr QLatin1String kSpecialPrice {"SpecialPrice"};
    static constexpr QLatin1String kPrice {"Price"};

    /** The entry read from {}: empty texts, no special price, price 0. */
    PriceInGoodCls();
    explicit PriceInGoodCls(const QJsonObject &json);
    explicit PriceInGoodCls(FieldSource &fields);
    /** A new entry of that price kind: its Id and Name, no special price, price 0. */
    explicit PriceInGoodCls(const PriceCls &priceKind);
    PriceInGoodCls(const PriceInGoodCls &other);
    PriceInGoodCls(PriceInGoodCls &&other) noexcept = default;
    PriceInGoodCls &operator=(const PriceInGoodCls &other) = default;
    PriceInGoodCls &operator=(PriceInGoodCls &&other) noexcept = default;

    /** Exactly the four keys, in either form; kept keys are never written. */
    QJsonObject toJson(bool compact) const override;
    ~PriceInGoodCls() override;

    /** The Id of the price kind. */
    const QString &priceId() const { return m_priceId; }
    void setPriceId(const QString &priceId) { m_priceId = priceId; }
    /** The price kind's name when the entry was made. */
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool specialPrice() const { return m_specialPrice; }
    void setSpecialPrice(bool specialPrice) { m_specialPrice = specialPrice; }
    double price() const { return m_price; }
    void setPrice(double price) { m_price = price; }

private:
    QString m_priceId;
    QString m_name;
    bool m_specialPrice = false;
    double m_price = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::PriceInGoodCls)
