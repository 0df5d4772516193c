#pragma once

#include "CatalogListModel.h"
#include "ModelContractors.h"

/** The contractors as name and Id pairs, for the warehouse documents. */
class ModelContractorsLst : public CatalogListModel
{
    Q_OBJECT

public:
    explicit ModelContractorsLst(ModelContractors *table)
        : CatalogListModel(table, LoadThroughTable)
    {
    }
};
