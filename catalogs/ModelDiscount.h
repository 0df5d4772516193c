#pragma once

#include "RecordModel.h"

#include "Discount.h"

/**
 * Discounts and mark-ups: named percentage rates. A discount is stored as a positive Rate, a
 * mark-up as a negative one; the edit form shows and takes the rate with the opposite sign.
 */
class ModelDiscount : public RecordModel<Vorel::Discount>
{
    Q_OBJECT

public:
    explicit ModelDiscount(Dao *dao);
    ~ModelDiscount() override;

    /** "Id", "Name", "Rate" (minus the stored rate). */
    Q_INVOKABLE QVariant getDiscountParam(Vorel::Discount item, QString param_name);
    /** "Rate" stores minus the value given. */
    Q_INVOKABLE Vorel::Discount setDiscountParam(Vorel::Discount item, QString param_name, QVariant newvalue);

    /** The rate column: the whole percent for a VAT entry, else "скид. -10.0%" or "надб. -5.0%". */
    static QVariant rateText(const Vorel::Discount &discount);

protected:
    QVariant cellValue(int row, int column) const override;
    /** The rate column is red for a mark-up; nothing for a row past the loaded ones. */
    QVariant cellColor(int row, int column) const override;
    DaoResult<QList<Vorel::Discount>> query(const QString &filter) override;
    const FieldTable<Vorel::Discount> &fields() const override;
};
