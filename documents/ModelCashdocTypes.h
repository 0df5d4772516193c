#pragma once

#include "FixedTextValueListModel.h"

/**
 * The operation kinds the cash-document journal can be narrowed to: caption ("fldText") and code
 * ("fldValue", as the journal's operation-kind filter takes it). Cash issuing and the unknown kind
 * are not offered. Fixed at construction.
 */
class ModelCashdocTypes : public FixedTextValueListModel
{
    Q_OBJECT

public:
    ModelCashdocTypes();
    ~ModelCashdocTypes() override;
};
