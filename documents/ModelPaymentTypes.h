#pragma once

#include "FixedTextValueListModel.h"

/**
 * The payment kinds the cash-document journal can be narrowed to: name ("fldText") and the kind as
 * an int ("fldValue", the TypeFlag of a payment): cash 1, bank card 2, other 3. Fixed at construction.
 */
class ModelPaymentTypes : public FixedTextValueListModel
{
    Q_OBJECT

public:
    ModelPaymentTypes();
    ~ModelPaymentTypes() override;
};
