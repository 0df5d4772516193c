#pragma once

#include "FieldTable.h"
#include "RecordTableModel.h"

#include "DaoResult.h"
#include "DataObject.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <type_traits>

/**
 * The rows of a record table: records of type T held by value, with an index of the first row of
 * each Id so that lookups by Id cost nothing per call. Each model adds its columns, its list query
 * and its field table.
 */
template <typename T> class RecordModel : public RecordTableModel
{
public:
    using RecordTableModel::RecordTableModel;

    /** A copy of loaded row idx; an empty record (fresh Id) outside the rows. */
    T itemAt(int idx) const { return isLoadedRow(idx, "itemAt") ? m_rows.at(idx) : T(); }
    const QList<T> &rows() const { return m_rows; }

    int findRow(const QString &id) const override { return m_rowById.value(id, -1); }
    QString rowId(int row) const override { return m_rows.at(row).id(); }
    QString rowName(int row) const override
    {
        if constexpr (std::is_base_of_v<Vorel::Catalog, T>)
            return m_rows.at(row).name();
        else
            return m_rows.at(row).displayText();
    }

protected:
    /** The model's list query through the Dao; an empty list with the error on failure. */
    virtual DaoResult<QList<T>> query(const QString &filter) = 0;
    virtual const FieldTable<T> &fields() const = 0;

    QVariant readField(const T &item, const QString &name) const { return fields().read(item, name); }
    T writeField(T item, const QString &name, const QVariant &value) const
    {
        fields().write(item, name, value);
        return item;
    }

    /** Replaces loaded row, keeping its place; the views are told the row changed. */
    void replaceRow(int row, const T &record)
    {
        m_rows[row] = record;
        emit this->dataChanged(this->index(row, 0), this->index(row, this->columnCount() - 1));
    }

    /** Adds a record after the loaded rows, announced to the views as an inserted row. */
    void appendRow(const T &record)
    {
        const int row = int(m_rows.size());
        beginInsertRows(QModelIndex(), row, row);
        m_rows.append(record);
        if (!m_rowById.contains(record.id()))
            m_rowById.insert(record.id(), row);
        endInsertRows();
    }

    int tableRowCount() const override { return int(m_rows.size()); }
    QString fetchRows(const QString &filter) override
    {
        DaoResult<QList<T>> fetched = query(filter);
        m_fetched = std::move(fetched.value);
        return fetched.error;
    }
    void takeFetchedRows() override
    {
        m_rows.swap(m_fetched);
        m_fetched.clear();
        m_rowById.clear();
        for (int row = int(m_rows.size()) - 1; row >= 0; --row)
            m_rowById.insert(m_rows.at(row).id(), row);
    }
    QJsonObject rowJson(int row) const override { return m_rows.at(row).toJson(false); }
    QVariant rowVariant(int row) const override { return QVariant::fromValue(m_rows.at(row)); }
    QVariant emptyVariant() const override { return QVariant::fromValue(T()); }

    QString recordToSave(const QVariant &item, QJsonObject *json) const override
    {
        if (item.metaType() != QMetaType::fromType<T>())
            return QStringLiteral("неверная запись (%1)").arg(QLatin1String(item.typeName()));
        // Read in place: a copy would go through the JSON form for nothing.
        *json = jsonToSave(*static_cast<const T *>(item.constData()));
        return {};
    }

    /** The JSON that saving record sends: its full form, unless the model stamps or adds something. */
    virtual QJsonObject jsonToSave(const T &record) const { return record.toJson(false); }

    QList<T> m_rows;

private:
    QList<T> m_fetched;
    QHash<QString, int> m_rowById;
};
