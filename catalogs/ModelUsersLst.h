#pragma once

#include "CatalogListModel.h"
#include "ModelUsers.h"

/** The users as name and login pairs, for user filters and pickers. */
class ModelUsersLst : public CatalogListModel
{
    Q_OBJECT

public:
    explicit ModelUsersLst(ModelUsers *table)
        : CatalogListModel(table, RefreshThroughTable)
    {
    }
};
