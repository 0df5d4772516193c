#pragma once

#include "CatalogListModel.h"
#include "ModelRsStorages.h"

/** The storage places as name and Id pairs, for documents, cash servers and report filters. */
class ModelRsStoragesLst : public CatalogListModel
{
    Q_OBJECT

public:
    explicit ModelRsStoragesLst(ModelRsStorages *table)
        : CatalogListModel(table, LoadThroughTable)
    {
    }
};
