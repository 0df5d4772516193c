/*
 * Loads, saves and deletes one server collection's records through the Dao, and reaches the
 * records only through hooks that RecordModel<T> implements. A load first fetches into a list kept
 * aside, then resets the views once around takeFetchedRows. Saving and deleting both end in store,
 * which clears the last error and, on failure, sets it to the failure words and the server's
 * reason. A deletion is a save of the row's JSON with the deleted flag set.
 */
#include "RecordTableModel.h"

#include "Dao.h"
#include "DataObject.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QJsonDocument>

namespace {
/** A record for the log: compact JSON with every password and secret masked. */
QString forLog(const QJsonObject &json)
{
    // Secrets are masked before serializing, so passwords never reach the log.
    return QString::fromUtf8(QJsonDocument(Vorel::maskedSecrets(json)).toJson(QJsonDocument::Compact));
}
} // namespace

RecordTableModel::RecordTableModel(Dao *dao, const RecordTableSetup &setup)
    : TableModel({setup.logTag, setup.exportTitle, setup.columns})
    , m_dao(dao)
    , m_collection(setup.collection)
{
    logDebug(logTag(), this, setup.constructorText);
}

RecordTableModel::~RecordTableModel() = default;

void RecordTableModel::refresh()
{
    logDebug(logTag(), this, QStringLiteral("refresh"));
    // Differs from loadData only by this log line.
    loadData();
}

void RecordTableModel::loadData()
{
    runLoad();
}

void RecordTableModel::loadRows()
{
    // Only the kept-aside list is filled here, so views keep the old rows while the server
    // answers. A failed query gives an empty list, which the swap below still takes, leaving the
    // table empty.
    const QString error = fetchRows(QString(m_filterName));

    // Views see one reset around the swap, never the wait for the server.
    beginResetModel();
    takeFetchedRows();
    endResetModel();

    // Set after the reset, so a successful load clears an earlier error.
    setLastError(error);
    if (!error.isEmpty()) {
        logWarning(logTag(), this, QStringLiteral("loadData error:%1").arg(error));
        emit sgnShowError(error);
    } else {
        logDebug(logTag(), this, QStringLiteral("loadData loaded cnt:%1").arg(tableRowCount()));
    }
}

void RecordTableModel::resetFilters()
{
    m_filterName.clear();
}

void RecordTableModel::setFilterName(QString name)
{
    m_filterName = name;
}

QVariant RecordTableModel::getItemByIdx(int idx)
{
    // Out-of-range indexes give a new empty record instead of failing.
    if (!isLoadedRow(idx, "getItemByIdx"))
        return emptyVariant();
    return rowVariant(idx);
}

int RecordTableModel::getIndexOf(QString id)
{
    return findRow(id);
}

QString RecordTableModel::nameOfId(const QString &id, const QString &whenMissing) const
{
    const int row = findRow(id);
    // Only loaded rows are searched, so an Id that the filter hides gives whenMissing.
    return row < 0 ? whenMissing : rowName(row);
}

bool RecordTableModel::saveItem(QVariant item)
{
    QJsonObject json;
    // Refused when the QVariant holds no record of this model's type.
    const QString refusal = recordToSave(item, &json);
    if (!refusal.isEmpty()) {
        setLastError(saveFailure(refusal));
        logWarning(logTag(), this, QStringLiteral("saveItem refused:%1").arg(refusal));
        return false;
    }
    if (!saveJson(json))
        return false;
    // Runs only after the server accepted the record.
    recordSaved(item);
    return true;
}

bool RecordTableModel::saveNewItem(QVariant item)
{
    QJsonObject json;
    const QString refusal = recordToSave(item, &json);
    // On a refusal the Id check is skipped, and saveItem below records the refusal itself.
    if (refusal.isEmpty()) {
        // Asked of the server, not of the loaded rows: those may be filtered.
        const QString id = json.value(Vorel::DataObject::kId).toString();
        const DaoResult<bool> exists = m_dao->recordExists(m_collection, id);
        if (!exists.ok()) {
            setLastError(saveFailure(exists.error));
            logWarning(logTag(), this, QStringLiteral("saveItem error:%1").arg(exists.error));
            return false;
        }
        if (exists.value) {
            setLastError(
                QStringLiteral("Запись с идентификатором \"%1\" уже есть. Введите другой идентификатор.").arg(id));
            logWarning(logTag(), this, QStringLiteral("saveItem refused, Id taken:%1").arg(id));
            return false;
        }
    }
    return saveItem(item);
}

bool RecordTableModel::saveJson(const QJsonObject &json)
{
    logDebug(logTag(), this, QStringLiteral("saveItem %1").arg(forLog(json)));
    return store(json, kSaveFailed, "saveItem");
}

bool RecordTableModel::store(const QJsonObject &json, const QString &failureWords, const char *operation)
{
    // Cleared first so that a success leaves no stale error.
    setLastError(QString());
    // The collection is passed twice, as the collection and as the record type.
    const StorageResult result = m_dao->save(m_collection, m_collection, json);
    if (!result.failed)
        return true;
    setLastError(withReason(failureWords, result.message));
    logWarning(logTag(), this, QStringLiteral("%1 error:%2").arg(QLatin1String(operation), result.message));
    return false;
}

bool RecordTableModel::deleteItem(int idx)
{
    if (!isLoadedRow(idx, "deleteItem")) {
        setLastError(deleteFailure(QStringLiteral("нет строки %1").arg(idx)));
        return false;
    }
    QJsonObject json = rowJson(idx);
    logDebug(logTag(), this, QStringLiteral("deleteItem %1 %2").arg(QString::number(idx), forLog(json)));
    // The row stays in the table until the next load.
    json.insert(Vorel::DataObject::kDeleted, true);
    return store(json, kDeleteFailed, "deleteItem");
}

QVariant RecordTableModel::getEmpty()
{
    return emptyVariant();
}

bool RecordTableModel::exportExcel()
{
    return exportSpreadsheet();
}
