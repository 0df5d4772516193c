/*
 * Lists contractor records through RecordModel. query() passes the filter text to the Dao,
 * cellValue() shows name, payer number, address and memo, and fields() backs the named get and set
 * pair. getOrCreateContractorByName searches only the rows currently loaded, so its answer depends
 * on the last load and its filter.
 */
#include "ModelContractors.h"

#include "Dao.h"
#include "voreldebug.h"

namespace {
const QString kLogTag = QStringLiteral("Model_Contr");

// Four columns in cellValue()'s numbering; the name is drawn in emphasisColor().
QList<ColumnLook> columns()
{
    return {
        {QStringLiteral("Наименование"), 300, false, emphasisColor(), Qt::AlignLeft},
        {QStringLiteral("УНП"), 100, true, QColor("black"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("Адрес"), 300, false, QColor("black"), Qt::AlignLeft},
        {QStringLiteral("Примечание"), 300, false, QColor("black"), Qt::AlignLeft},
    };
}
} // namespace

ModelContractors::ModelContractors(Dao *dao)
    : RecordModel(dao,
        {kLogTag, QStringLiteral("ModelContractor"), QStringLiteral("Contractor"), QStringLiteral("Контрагенты"),
            columns()})
{
}

ModelContractors::~ModelContractors() = default;

QVariant ModelContractors::cellValue(int row, int column) const
{
    const Vorel::Contractor &contractor = m_rows.at(row);
    switch (column) {
    case 0:
        return contractor.name();
    case 1:
        return contractor.unp();
    case 2:
        return contractor.addr();
    default:
        // Column 3 and any higher column show the memo passed through oneLine.
        return oneLine(contractor.memo());
    }
}

DaoResult<QList<Vorel::Contractor>> ModelContractors::query(const QString &filter)
{
    // The filter text goes to the server query unchanged.
    return dao()->getContractors(filter);
}

const FieldTable<Vorel::Contractor> &ModelContractors::fields() const
{
    // Every field is a plain text with a setter, Id included; built once and shared.
    static const FieldTable<Vorel::Contractor> table
        = FieldTable<Vorel::Contractor>()
              .text(QStringLiteral("Id"), &Vorel::Contractor::id, &Vorel::Contractor::setId)
              .text(QStringLiteral("Name"), &Vorel::Contractor::name, &Vorel::Contractor::setName)
              .text(QStringLiteral("Unp"), &Vorel::Contractor::unp, &Vorel::Contractor::setUnp)
              .text(QStringLiteral("Addr"), &Vorel::Contractor::addr, &Vorel::Contractor::setAddr)
              .text(QStringLiteral("Memo"), &Vorel::Contractor::memo, &Vorel::Contractor::setMemo);
    return table;
}

QVariant ModelContractors::getContractorParam(Vorel::Contractor item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::Contractor ModelContractors::setContractorParam(Vorel::Contractor item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}

Vorel::Contractor ModelContractors::getOrCreateContractorByName(
    QString contractorName, QString contractorAddr, QString contractorUnp)
{
    // The match is exact and case-sensitive, and only loaded rows are searched, so a contractor
    // left out by the current filter is not found and a new one is made.
    for (const Vorel::Contractor &contractor : m_rows) {
        if (contractor.name() == contractorName)
            return contractor;
    }
    // The new record carries only name, address and payer number; the value answered is this local
    // copy as built before the save.
    Vorel::Contractor created;
    created.setName(contractorName);
    created.setAddr(contractorAddr);
    created.setUnp(contractorUnp);
    // Added to the rows before the save, so a second call with the same name finds it even if the
    // save fails.
    appendRow(created);
    // The caller goes on with the new contractor either way; a failed save must not pass unseen.
    if (!saveItem(QVariant::fromValue(created)))
        logWarning(kLogTag, this, QStringLiteral("getOrCreateContractorByName save failed:%1").arg(getError()));
    return created;
}
