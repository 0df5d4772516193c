#pragma once

#include "CatalogListModel.h"
#include "ModelSalesGroup.h"

/** The sales groups as name and Id pairs, for the goods screens and the report filters. */
class ModelSalesGroupLst : public CatalogListModel
{
    Q_OBJECT

public:
    explicit ModelSalesGroupLst(ModelSalesGroup *table)
        : CatalogListModel(table, RefreshThroughTable)
    {
    }
};
