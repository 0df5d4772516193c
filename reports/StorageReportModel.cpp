/*
 * Keeps the ticked storage place ids as the report's filter, and builds its description by asking
 * the page for each chosen place's name through a signal.
 */
#include "StorageReportModel.h"

StorageReportModel::StorageReportModel(Dao *dao, const ReportSetup &setup)
    : ReportTableModel(dao, setup)
{
}

void StorageReportModel::setFilterRsStorageMap(QVariantMap mapValues)
{
    m_storageIds = tickedIds(mapValues, "setFilterRsStorageMap");
}

QString StorageReportModel::storagePlacesText()
{
    QStringList names;
    for (const QString &id : std::as_const(m_storageIds))
        names << emit sgnGetRsStorageNameById(id);
    // The clause sorts the names, so the order of the ids does not matter.
    return storagePlacesClause(names);
}
