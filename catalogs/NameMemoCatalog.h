#pragma once

#include "RecordModel.h"

/**
 * A catalog of records with a name and a note (storage places, price kinds): the two columns,
 * the name teal and the note on one line, and the fields "Id", "Name" and "Memo".
 */
template <typename T> class NameMemoCatalog : public RecordModel<T>
{
public:
    /** The columns of the setup are filled in here. */
    NameMemoCatalog(Dao *dao, RecordTableSetup setup)
        : RecordModel<T>(dao, withColumns(std::move(setup)))
    {
    }

private:
    static RecordTableSetup withColumns(RecordTableSetup setup)
    {
        setup.columns = {
            {QStringLiteral("Наименование"), 300, false, emphasisColor(), Qt::AlignLeft},
            {QStringLiteral("Примечание"), 500, false, QColor("black"), Qt::AlignLeft},
        };
        return setup;
    }

protected:
protected:
    QVariant cellValue(int row, int column) const override
    {
        const T &record = this->m_rows.at(row);
        return column == 0 ? record.name() : oneLine(record.memo());
    }

    const FieldTable<T> &fields() const override
    {
        static const FieldTable<T> table = FieldTable<T>()
                                               .text(QStringLiteral("Id"), &T::id, &T::setId)
                                               .text(QStringLiteral("Name"), &T::name, &T::setName)
                                               .text(QStringLiteral("Memo"), &T::memo, &T::setMemo);
        return table;
    }
};
