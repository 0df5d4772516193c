#pragma once

#include "FixedTextValueListModel.h"

/** The VAT rates a goods item can carry: "нет" (-1) and 0, 10, 20 and 25 per cent as fractions. */
class ModelVAT : public FixedTextValueListModel
{
    Q_OBJECT

public:
    ModelVAT();
    ~ModelVAT() override;

    /**
     * The row of a rate, compared within 1e-6 so that a computed 0.2 still finds its row; -1 for a
     * rate in no row, which a form must keep as it is rather than replace by "нет".
     */
    Q_INVOKABLE int rateToIndex(double rate);
};
