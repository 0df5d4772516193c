#pragma once

#include "TextValueListModel.h"

class RecordTableModel;

/**
 * The list companion of a catalog: the catalog's loaded rows as name ("fldText") and Id
 * ("fldValue") pairs. It has no rows of its own; every reset or inserted row of the catalog is
 * announced as its own, so a view attached to it stays consistent through any reload.
 */
class CatalogListModel : public TextValueListModel
{
    Q_OBJECT

public:
    /** How refresh() reloads: through the catalog's refresh() (which logs it) or its plain loadData(). */
    enum RefreshKind
    {
        RefreshThroughTable,
        LoadThroughTable,
    };

    /** table is not owned. */
    CatalogListModel(RecordTableModel *table, RefreshKind kind);

public slots:
    void refresh();
    void loadData();

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

private:
    RecordTableModel *m_table = nullptr;
    RefreshKind m_kind;
};
