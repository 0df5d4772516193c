#pragma once

#include "CheckLine.h"
#include "Discount.h"
#include "Document.h"
#include "Payment.h"
#include "PredCheck.h"

#include <QList>
#include <QMetaType>

namespace Vorel {

/**
 * A cash check, a sale or a refund: goods lines, discounts, payments and the pre-checks taken
 * into it. Lines and discounts change only while the check is editable, payments are added only
 * while it closes; an edit that the status refuses changes nothing.
 */
class Check : public Document
{
public:
    static constexpr QLatin1String kRefund {"Refund"};
    static constexpr QLatin1String kDiscountSum {"DiscountSum"};
    static constexpr QLatin1String kDiscounts {"Discounts"};
    static constexpr QLatin1String kPayments {"Payments"};
    static constexpr QLatin1String kPredChecks {"PredChecks"};
    static constexpr QLatin1String kCreatedAt {"CreatedAt"};
    static constexpr QLatin1String kLines {"Lines"};

    /** The record read from {}, with a fresh Id. */
    Check();
    explicit Check(const QJsonObject &json);
    explicit Check(FieldSource &fields);
    Check(const Check &other);
    Check(Check &&other) noexcept = default;
    Check &operator=(const Check &other) = default;
    Check &operator=(Check &&other) noexcept = default;

    /** The lists "Lines", "Discounts", "Payments", "PredChecks" only when not empty. */
    QJsonObject toJson(bool compact) const override;
    ~Check() override;
    QString typeName() const override;
    QString collectionName() const override;
    /** "Кассовый чек", with " (возврат)" for a refund. */
    QString documentTitle() const override;
    /** A sale; CreatedAt = now unless already set; Position = now. */
    void initNew() override;
    /** Closing only: back to editable without the payments collected so far. */
    bool reopen() override;

    /** Editable only: appends a line of the goods; a quantity <= 0 counts as 1. */
    virtual void addGoods(const Goods &goods, double quantity);
    /**
     * Editable only: adds the quantity to the first line of the same goods Id, which becomes a
     * fresh line at the goods item's current price at the end of the list; else as addGoods.
     */
    virtual void addOrMergeGoods(const Goods &goods, double quantity);
    virtual void clearLines();
    /** Editable only; a discount with the same Id is not added twice. Totals stay. */
    virtual void addDiscount(const Discount &discount);
    virtual void removeDiscount(const Discount &discount);
    virtual void clearDiscounts();
    /** In any status. */
    virtual void clearPayments();
    /** While closing only. */
    virtual void addPayment(const Payment &payment);
    /** In any status; false (and no change) when a pre-check with that Id is already in. */
    virtual bool addPredCheck(const PredCheck &predCheck);
    /** TotalSum and DiscountSum = the sums of the lines' totals and discounts, rounded to 2 decimals. */
    virtual void recalcTotals();

    bool isValidLineIdx(int index) const { return index >= 0 && index < m_lines.size(); }
    /** A copy of the line; an empty line for an index out of range. */
    CheckLine getLineByIdx(int index) const;
    /** Editable only, valid index only. */
    void removeLine(int index);

    bool refund() const { return m_refund; }
    void setRefund(bool refund) { m_refund = refund; }
    /** Negative for a mark-up. */
    double discountSum() const { return m_discountSum; }
    const QList<Discount> &discounts() const { return m_discounts; }
    const QList<Payment> &payments() const { return m_payments; }
    const QList<PredCheck> &predChecks() const { return m_predChecks; }
    const QDateTime &createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime &createdAt) { m_createdAt = createdAt; }
    const QList<CheckLine> &lines() const { return m_lines; }

private:
    bool m_refund = false;
    double m_discountSum = 0;
    QList<Discount> m_discounts;
    QList<Payment> m_payments;
    QList<PredCheck> m_predChecks;
    QDateTime m_createdAt;
    QList<CheckLine> m_lines;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::Check)
