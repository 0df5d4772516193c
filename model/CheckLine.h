#pragma once

#include "DataObject.h"
#include "Goods.h"

#include <QList>
#include <QMetaType>

namespace Vorel {

/**
 * One goods line of a check, pre-check or warehouse document: a copy of the goods item with a
 * quantity, a price, a discount and the line total. The line's Price follows its goods item's
 * Price; quantities round to 3 decimals, prices to 4, money and rates to 2.
 */
class CheckLine : public AbstractJsonObject
{
public:
    static constexpr QLatin1String kGoods {"Goods"};
    static constexpr QLatin1String kQuantity {"Quantity"};
    static constexpr QLatin1String kPrice {"Price"};
    static constexpr QLatin1String kTotalSum {"TotalSum"};
    static constexpr QLatin1String kDiscountSum {"DiscountSum"};
    static constexpr QLatin1String kDiscountRate {"DiscountRate"};
    /** The discount sum in the short form of warehouse documents. */
    static constexpr QLatin1String kPrePrice {"PrePrice"};

    /** The record read from {}. */
    CheckLine();
    /** Reads the numbers as they stand; nothing is rounded or recalculated. */
    explicit CheckLine(const QJsonObject &json);
    explicit CheckLine(FieldSource &fields);
    /** A line of a copy of the goods item at its price, no discount, total recalculated. */
    CheckLine(const Goods &goods, double quantity);
    CheckLine(const CheckLine &other);
    CheckLine(CheckLine &&other) noexcept = default;
    CheckLine &operator=(const CheckLine &other) = default;
    CheckLine &operator=(CheckLine &&other) noexcept = default;

    /** The goods item in the same form as the line; the full form keeps unknown keys. */
    QJsonObject toJson(bool compact) const override;
    ~CheckLine() override;
    /** Rate in percent, rounded to 2; sets DiscountSum from the amount (0 for rate 0) and recalculates. */
    virtual void setDiscountRate(double rate);
    /** Price x Quantity rounded to 2 decimals: the line before its discount. */
    virtual double amount() const;
    /** Price = the goods item's Price; TotalSum = amount - DiscountSum, rounded to 2 decimals. */
    virtual void recalc();

    /** The form inside warehouse documents: goods reference, Quantity, Price, TotalSum, PrePrice. */
    QJsonObject toShortJson() const;

    /** The lines' JSON forms in list order. */
    static QJsonArray listToJson(const QList<CheckLine> &lines, bool compact);

    /** Rounds to 3 decimals and recalculates. */
    void setQuantity(double quantity);
    /** Rounds to 4 decimals, sets the line's and the goods item's price and recalculates. */
    void setPrice(double price);
    /** Rounds to 2 decimals; no recalculation (the next recalc replaces it). */
    void setTotalSum(double totalSum);
    /** Replaces the goods item, takes its price and recalculates. */
    void setGoods(const Goods &goods);
    /** As given: no rounding, no recalculation. */
    void setDiscountSum(double discountSum) { m_discountSum = discountSum; }

    const Goods &goods() const { return m_goods; }
    double quantity() const { return m_quantity; }
    double price() const { return m_price; }
    double totalSum() const { return m_totalSum; }
    /** Negative for a mark-up. */
    double discountSum() const { return m_discountSum; }
    double discountRate() const { return m_discountRate; }

private:
    Goods m_goods;
    double m_quantity = 0;
    double m_price = 0;
    double m_totalSum = 0;
    double m_discountSum = 0;
    double m_discountRate = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::CheckLine)
