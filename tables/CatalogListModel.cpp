/*
 * Shows a RecordTableModel as a text-and-value list: count, names and Ids are read straight from
 * the table's loaded rows. The table's reset and insert signals are relayed as this model's own
 * begin/end pairs, so both models change together.
 */
#include "CatalogListModel.h"

#include "RecordTableModel.h"

CatalogListModel::CatalogListModel(RecordTableModel *table, RefreshKind kind)
    : TextValueListModel(nullptr)
    , m_table(table)
    , m_kind(kind)
{
    // Each begin half is relayed from the table's AboutToBe signal, so views hear it before the
    // table's rows change.
    connect(m_table, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(m_table, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(m_table, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(m_table, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
}

void CatalogListModel::refresh()
{
    if (m_kind == RefreshThroughTable)
        m_table->refresh();
    else
        m_table->loadData();
}

void CatalogListModel::loadData()
{
    m_table->loadData();
}

int CatalogListModel::count() const
{
    return m_table->rowCount();
}

QVariant CatalogListModel::textAt(int row) const
{
    return m_table->rowName(row);
}

QVariant CatalogListModel::valueAt(int row) const
{
    return m_table->rowId(row);
}
