#pragma once

#include "ReportTableModel.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

/** A report that can be narrowed to storage places and names the chosen ones in its description. */
class StorageReportModel : public ReportTableModel
{
    Q_OBJECT

signals:
    /** The name of a storage place; unanswered, an empty text. */
    QString sgnGetRsStorageNameById(QString id);

public:
    /** Keys: storage place ids; the ticked ones (value true) filter, none ticked means every place. */
    Q_INVOKABLE void setFilterRsStorageMap(QVariantMap mapValues);

protected:
    StorageReportModel(Dao *dao, const ReportSetup &setup);
    /** " по местам хранения:" and the chosen places' names, or "" when every place counts. */
    QString storagePlacesText();

    QStringList m_storageIds;
};
