#pragma once

#include "CatalogListModel.h"
#include "ModelPrices.h"

/** The price kinds as name and Id pairs, for the goods screens and the cash servers. */
class ModelPricesLst : public CatalogListModel
{
    Q_OBJECT

public:
    explicit ModelPricesLst(ModelPrices *table)
        : CatalogListModel(table, LoadThroughTable)
    {
    }
};
