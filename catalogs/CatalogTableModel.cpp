/*
 * Shared base of the catalog table models. The Qt model calls and QML getters answer from the
 * loaded rows through the subclass's virtual hooks, with column looks taken from CatalogSetup.
 * loadData runs fetchRows and then swaps the rows in with takeFetchedRows inside one model reset.
 * A save goes through recordToSave, store and then the recordSaved hook. A delete stores a copy of
 * the row with the deleted flag set. Failures leave their text in m_lastError for getError, and
 * load failures are also sent through sgnShowError.
 */
#include "CatalogTableModel.h"

#include "Dao.h"
#include "DataObject.h"
#include "XlsxExport.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QJsonDocument>

namespace {
// Prefix of the last error when a save fails or is refused; the reason is appended after the
// trailing blank.
const QString kSaveFailed = QStringLiteral("Ошибка сохранения данных ");
const QString kDeleteFailed = QStringLiteral("Ошибка удаления данных ");

/** A record for the log: compact JSON with every password and secret masked. */
QString forLog(const QJsonObject &json)
{
    // The record is masked first and then written compact, so one record fills one log line.
    return QString::fromUtf8(QJsonDocument(Vorel::maskedSecrets(json)).toJson(QJsonDocument::Compact));
}
} // namespace

QColor emphasisColor()
{
    return QColor(0x06, 0x5d, 0x6f);
}

QString oneLine(const QString &text)
{
    QString line = text;
    // replace works on the copy, and only line feeds change: "a\nb" gives "a b", while a carriage
    // return stays.
    return line.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QStringList tickedKeys(const QVariantMap &mapValues)
{
    QStringList keys;
    // QVariantMap iterates in sorted key order, so {"b":true, "a":1, "c":false} gives ["a", "b"].
    for (auto it = mapValues.cbegin(); it != mapValues.cend(); ++it) {
        if (it.value().toBool())
            keys.append(it.key());
    }
    return keys;
}

CatalogTableModel::CatalogTableModel(Dao *dao, const CatalogSetup &setup)
    : QAbstractTableModel(nullptr)
    , m_dao(dao)
    , m_columns(setup.columns)
    , m_logTag(setup.logTag)
    , m_collection(setup.collection)
    , m_exportTitle(setup.exportTitle)
{
    logDebug(m_logTag, this, setup.constructorText);
}

CatalogTableModel::~CatalogTableModel() = default;

int CatalogTableModel::rowCount(const QModelIndex &) const
{
    return loadedCount();
}

int CatalogTableModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

QVariant CatalogTableModel::data(const QModelIndex &index, int) const
{
    // The role is not checked, so every role gets the cell; rows past the loaded ones get an
    // invalid QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= loadedCount())
        return {};
    if (!isColumn(index.column()))
        return QStringLiteral("--?--");
    return cellValue(index.row(), index.column());
}

QVariant CatalogTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole || !isColumn(section))
        return {};
    return m_columns.at(section).title;
}

void CatalogTableModel::refresh()
{
    logDebug(m_logTag, this, QStringLiteral("refresh"));
    loadData();
}

QString CatalogTableModel::getError()
{
    return m_lastError;
}

void CatalogTableModel::loadData()
{
    // The query waits for the server in a local event loop, where a screen may ask for another
    // load. That one runs once more after this one, with the filter then in force, so resets never
    // nest and the server never sees two requests at once.
    if (m_loading) {
        m_reloadWanted = true;
        logDebug(m_logTag, this, QStringLiteral("loadData again after the running load"));
        return;
    }
    // A loadData call made during the wait only sets m_reloadWanted, which is cleared at the start
    // of each pass. Only requests arriving during a pass cause another pass.
    m_loading = true;
    do {
        m_reloadWanted = false;
        fetchRows(QString(m_filterName));
        // An empty error text from the Dao means the fetch succeeded.
        const QString error = m_dao->errorText;

        // Views see one reset around the swap, never the wait for the server.
        beginResetModel();
        takeFetchedRows();
        endResetModel();

        // Set on success too, so an earlier error does not outlive a good load.
        m_lastError = error;
        if (!error.isEmpty()) {
            logWarning(m_logTag, this, QStringLiteral("loadData error:%1").arg(error));
            emit sgnShowError(error);
        } else {
            logDebug(m_logTag, this, QStringLiteral("loadData loaded cnt:%1").arg(loadedCount()));
        }
    } while (m_reloadWanted);
    m_loading = false;
}

int CatalogTableModel::getColWidth(int columnId)
{
    // Unknown columns get width 0 rather than the ColumnLook default of 100.
    return isColumn(columnId) ? m_columns.at(columnId).width : 0;
}

QVariant CatalogTableModel::getColorOfColumn(int columnId, int rowId)
{
    if (!isColumn(columnId))
        return {};
    return cellColor(rowId, columnId);
}

QVariant CatalogTableModel::cellColor(int, int column) const
{
    return m_columns.at(column).color;
}

bool CatalogTableModel::getBoldOfColumn(int columnId, int rowId)
{
    // The && short-circuit keeps cellBold from indexing m_columns with a bad column.
    return isColumn(columnId) && cellBold(rowId, columnId);
}

bool CatalogTableModel::cellBold(int, int column) const
{
    return m_columns.at(column).bold;
}

QVariant CatalogTableModel::getAlignOfColumn(int columnId)
{
    if (!isColumn(columnId))
        return {};
    return m_columns.at(columnId).align;
}

void CatalogTableModel::resetFilters()
{
    // The filter takes effect only at the next loadData.
    m_filterName.clear();
}

void CatalogTableModel::setFilterName(QString name)
{
    m_filterName = name;
}

int CatalogTableModel::getRowsCount()
{
    return loadedCount();
}

QVariant CatalogTableModel::getItemByIdx(int idx)
{
    // isLoadedRow logs the out-of-range index; the caller still gets a usable empty record with a
    // fresh Id.
    if (!isLoadedRow(idx, "getItemByIdx"))
        return emptyVariant();
    return rowVariant(idx);
}

int CatalogTableModel::getIndexOf(QString id)
{
    return findRow(id);
}

QString CatalogTableModel::nameOfId(const QString &id, const QString &whenMissing) const
{
    const int row = findRow(id);
    return row < 0 ? whenMissing : rowName(row);
}

bool CatalogTableModel::saveItem(QVariant item)
{
    QJsonObject json;
    // recordToSave fills json and returns refusal text; an empty text means the record may be
    // saved.
    const QString refusal = recordToSave(item, &json);
    if (!refusal.isEmpty()) {
        m_lastError = kSaveFailed + refusal;
        logWarning(m_logTag, this, QStringLiteral("saveItem refused:%1").arg(refusal));
        return false;
    }
    // saveJson has already set the last error on failure, and recordSaved runs only after a
    // successful store.
    if (!saveJson(json))
        return false;
    recordSaved(item);
    return true;
}

bool CatalogTableModel::saveNewItem(QVariant item)
{
    QJsonObject json;
    const QString refusal = recordToSave(item, &json);
    // On a refusal the Id check is skipped, and saveItem below records the refusal itself.
    if (refusal.isEmpty()) {
        // Asked of the server, not of the loaded rows: those may be filtered.
        const QString id = json.value(Vorel::DataObject::kId).toString();
        bool exists = false;
        // A false return means the query itself failed; exists is only read after it succeeds.
        if (!m_dao->recordExists(m_collection, id, &exists)) {
            m_lastError = kSaveFailed + m_dao->errorText;
            logWarning(m_logTag, this, QStringLiteral("saveItem error:%1").arg(m_dao->errorText));
            return false;
        }
        if (exists) {
            m_lastError = QStringLiteral("Запись с идентификатором \"%1\" уже есть. Введите другой идентификатор.").arg(id);
            logWarning(m_logTag, this, QStringLiteral("saveItem refused, Id taken:%1").arg(id));
            return false;
        }
    }
    return saveItem(item);
}

bool CatalogTableModel::saveJson(const QJsonObject &json)
{
    logDebug(m_logTag, this, QStringLiteral("saveItem %1").arg(forLog(json)));
    return store(json, kSaveFailed, "saveItem");
}

bool CatalogTableModel::store(const QJsonObject &json, const QString &failureText, const char *operation)
{
    // Cleared first so that a successful store leaves no stale error.
    m_lastError.clear();
    // The collection is passed both as the collection and as the record type.
    const StorageResult result = m_dao->save(m_collection, m_collection, json);
    if (!result.failed)
        return true;
    m_lastError = failureText + result.message;
    logWarning(m_logTag, this, QStringLiteral("%1 error:%2").arg(QLatin1String(operation), result.message));
    return false;
}

bool CatalogTableModel::deleteItem(int idx)
{
    if (!isLoadedRow(idx, "deleteItem")) {
        m_lastError = kDeleteFailed + QStringLiteral("(нет строки %1)").arg(idx);
        return false;
    }
    // A copy: the loaded row keeps no deleted flag and stays visible until the next load.
    QJsonObject json = rowJson(idx);
    logDebug(m_logTag, this, QStringLiteral("deleteItem %1 %2").arg(QString::number(idx), forLog(json)));
    // A delete is a full save of the record with the deleted flag set, so it shares store's error
    // handling.
    json.insert(Vorel::DataObject::kDeleted, true);
    return store(json, kDeleteFailed, "deleteItem");
}

QVariant CatalogTableModel::getEmpty()
{
    return emptyVariant();
}

bool CatalogTableModel::exportExcel()
{
    QString reason;
    QString path;
    if (exportTableModelToXlsx(this, m_exportTitle, QString(), &reason, &path)) {
        emit sgnShowInfo(savedFileText(path));
        return true;
    }
    m_lastError = QStringLiteral("Ошибка экспорта в Excel: %1").arg(reason);
    logWarning(m_logTag, this, QStringLiteral("exportExcel error:%1").arg(reason));
    return false;
}

bool CatalogTableModel::isLoadedRow(int row, const char *operation) const
{
    // Uses the loaded count, so an index is valid only until the next takeFetchedRows.
    if (row >= 0 && row < loadedCount())
        return true;
    logWarning(m_logTag, this,
        QStringLiteral("%1 index out of range:%2 rows:%3")
            .arg(QLatin1String(operation), QString::number(row), QString::number(loadedCount())));
    return false;
}
