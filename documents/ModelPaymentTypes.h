#pragma once

#include "TextValueListModel.h"

#include <QList>
#include <QPair>
#include <QString>

/**
 * The payment kinds the cash-document journal can be narrowed to: name ("fldText") and the kind as
 * an int ("fldValue", the TypeFlag of a payment): cash 1, bank card 2, other 3. Fixed at construction.
 */
class ModelPaymentTypes : public TextValueListModel
{
    Q_OBJECT

public:
    ModelPaymentTypes();
    ~ModelPaymentTypes() override;

public slots:
    /** Announces a reset; the rows never change. */
    void refresh();
    /** Nothing to reset: the list has no filters. */
    void resetFilters();

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

private:
    QList<QPair<QString, int>> m_rows;
};
