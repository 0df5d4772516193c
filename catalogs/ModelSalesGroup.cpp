/*
 * Shows sales groups as a three-column table and edits them field by field by name. query fills
 * the rows from the data access object, cellValue turns a row into cells, and fields gives the
 * named readers and writers that getSalesGropParam and setSalesGropParam use. Department 0 shows
 * as the empty text in the cell and in the "Departament" field alike.
 */
#include "ModelSalesGroup.h"

#include "Dao.h"

namespace {
const QString kLogTag = QStringLiteral("Model_SGroup");

// Id in the emphasis colour, then the department centred, then the name; the order has to match
// the cases in cellValue.
QList<ColumnLook> columns()
{
    return {
        {QStringLiteral("ID"), 100, true, emphasisColor(), Qt::AlignLeft},
        {QStringLiteral("Отдел/Секция"), 100, false, QColor("black"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Наименование"), 300, false, QColor("black"), Qt::AlignLeft},
    };
}

/** Department 0 means none and shows as nothing. */
QVariant departamentValue(int departament)
{
    return departament == 0 ? QVariant(QString()) : QVariant(departament);
}
} // namespace

ModelSalesGroup::ModelSalesGroup(Dao *dao)
    : RecordModel(dao,
        {kLogTag, QStringLiteral("ModelSalesGroup"), QStringLiteral("SalesGroup"), QStringLiteral("Группы продаж"),
            columns()})
{
}

ModelSalesGroup::~ModelSalesGroup() = default;

QVariant ModelSalesGroup::cellValue(int row, int column) const
{
    const Vorel::SalesGroup &group = m_rows.at(row);
    switch (column) {
    case 0:
        return group.id();
    case 1:
        return departamentValue(group.departament());
    // Every column past 1 shows the name.
    default:
        return group.name();
    }
}

DaoResult<QList<Vorel::SalesGroup>> ModelSalesGroup::query(const QString &filter)
{
    return dao()->getSalesGroups(filter);
}

const FieldTable<Vorel::SalesGroup> &ModelSalesGroup::fields() const
{
    // Built on the first call and shared by every instance. Writing "Departament" goes through
    // toInt, so the empty text read back for department 0 writes 0 again.
    static const FieldTable<Vorel::SalesGroup> table
        = FieldTable<Vorel::SalesGroup>()
              .text(QStringLiteral("Id"), &Vorel::SalesGroup::id, &Vorel::SalesGroup::setId)
              .text(QStringLiteral("Name"), &Vorel::SalesGroup::name, &Vorel::SalesGroup::setName)
              .field(
                  QStringLiteral("Departament"),
                  [](const Vorel::SalesGroup &group) { return departamentValue(group.departament()); },
                  [](Vorel::SalesGroup &group, const QVariant &value) { group.setDepartament(value.toInt()); });
    return table;
}

QString ModelSalesGroup::getSalesGroupNameById(QString id)
{
    return nameOfId(id, id);
}

QVariant ModelSalesGroup::getSalesGropParam(Vorel::SalesGroup item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::SalesGroup ModelSalesGroup::setSalesGropParam(Vorel::SalesGroup item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}
