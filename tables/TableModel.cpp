/*
 * Base of the screens' tables. The Qt model calls and the page's invokable getters check each row
 * and column against tableRowCount() and the column list before asking a subclass's hooks, so
 * cellValue, cellColor and cellBold only see indices the guards let through. runLoad serialises
 * loading with the m_loading and m_reloadWanted flags. exportSpreadsheet wraps writeSpreadsheet
 * and turns its outcome into a signal, plus m_lastError on failure. The free helpers shape note
 * text and multi-choice maps for the tables.
 */
#include "TableModel.h"

#include "XlsxExport.h"
#include "voreldebug.h"
#include "vorelutils.h"

const QString TableModel::kPastLastColumn = QStringLiteral("--?--");

QColor emphasisColor()
{
    return QColor(0x06, 0x5d, 0x6f);
}

QString oneLine(const QString &text)
{
    QString line = text;
    // replace works on the local copy, so the caller's text is left as it was; "a\nb" gives "a b".
    return line.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QStringList tickedKeys(const QVariantMap &mapValues)
{
    QStringList keys;
    // QVariantMap iterates in ascending key order, so the result comes out sorted by key. A value
    // that toBool() reads as false, such as an int 0 or an invalid QVariant, is left out.
    for (auto it = mapValues.cbegin(); it != mapValues.cend(); ++it) {
        if (it.value().toBool())
            keys.append(it.key());
    }
    return keys;
}

// No QObject parent is passed to the base; the column list is copied from the setup.
TableModel::TableModel(const TableSetup &setup)
    : QAbstractTableModel(nullptr)
    , m_columns(setup.columns)
    , m_logTag(setup.logTag)
    , m_exportTitle(setup.exportTitle)
{
}

TableModel::~TableModel() = default;

int TableModel::rowCount(const QModelIndex &) const
{
    return tableRowCount();
}

int TableModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int) const
{
    // The row is checked first, so a bad row gives an invalid QVariant even when the column is bad
    // too. Only a good row with a bad column gets kPastLastColumn. The role is ignored, so every
    // role gets the same cell value.
    if (!index.isValid() || !isRow(index.row()))
        return {};
    if (!isColumn(index.column()))
        return kPastLastColumn;
    return cellValue(index.row(), index.column());
}

QVariant TableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole || !isListedColumn(section))
        return {};
    return m_columns.at(section).title;
}

QString TableModel::getError()
{
    return m_lastError;
}

int TableModel::getColWidth(int columnId)
{
    return isListedColumn(columnId) ? m_columns.at(columnId).width : 0;
}

QVariant TableModel::getColorOfColumn(int columnId, int rowId)
{
    // hasLook lets a row outside the table through unless looksNeedRow(); rowId -1 on column 0
    // still gets column 0's colour by default.
    if (!hasLook(rowId, columnId))
        return {};
    return cellColor(rowId, columnId);
}

QVariant TableModel::cellColor(int, int column) const
{
    // Only the upper bound is checked here; the getters have already turned away negative columns
    // through hasLook.
    return column < m_columns.size() ? QVariant(m_columns.at(column).color) : QVariant();
}

bool TableModel::getBoldOfColumn(int columnId, int rowId)
{
    // Because of short-circuiting, cellBold is only asked about a cell that hasLook accepts.
    return hasLook(rowId, columnId) && cellBold(rowId, columnId);
}

bool TableModel::cellBold(int, int column) const
{
    return column < m_columns.size() && m_columns.at(column).bold;
}

QVariant TableModel::getAlignOfColumn(int columnId)
{
    if (!isListedColumn(columnId))
        return {};
    return m_columns.at(columnId).align;
}

int TableModel::getRowsCount()
{
    return tableRowCount();
}

int TableModel::findNext(QString text, int fromRowIdx)
{
    // Checked before adding one: the largest int would wrap round and start again at the first row.
    if (fromRowIdx >= tableRowCount())
        return -1;
    // qMax turns any negative start into row 0, so -1 (or -5) searches from the top; fromRowIdx 3
    // starts at row 4.
    const int first = qMax(0, fromRowIdx + 1);
    // When fromRowIdx is the last row, first equals the row count and nothing is left to search.
    if (first >= tableRowCount())
        return -1;
    // The text is upper-cased once here, and findFrom upper-cases each searched text, so the match
    // ignores case.
    return findFrom(first, text.toUpper());
}

int TableModel::findFrom(int firstRow, const QString &upperText)
{
    // Rows are scanned in order and the first hit ends the search, so a later matching row is only
    // found by calling again from the row returned.
    for (int row = firstRow; row < tableRowCount(); ++row) {
        for (const QString &searched : searchTexts(row)) {
            if (searched.toUpper().contains(upperText))
                return row;
        }
    }
    return -1;
}

void TableModel::refreshColumn(int column)
{
    const int rows = tableRowCount();
    // A view asks the cells again only when told; a table whose own rows did not change sends no reset.
    if (rows > 0 && isColumn(column))
        emit dataChanged(index(0, column), index(rows - 1, column));
}

void TableModel::runLoad()
{
    // A nested call only raises the flag and returns at once; the outer call's loop picks it up.
    if (m_loading) {
        m_reloadWanted = true;
        logDebug(m_logTag, this, QStringLiteral("loadData again after the running load"));
        return;
    }
    m_loading = true;
    // Each pass clears the flag before loadRows(), so any number of requests during one pass cause
    // exactly one more pass. Three requests during a load give one extra load.
    do {
        m_reloadWanted = false;
        loadRows();
    } while (m_reloadWanted);
    m_loading = false;
}

bool TableModel::exportSpreadsheet()
{
    QString reason;
    QString path;
    // On success m_lastError keeps whatever it held before, and the info text is built from the
    // written path by savedFileText.
    if (writeSpreadsheet(&reason, &path)) {
        emit sgnShowInfo(savedFileText(path));
        return true;
    }
    // This text is what getError() returns and what sgnShowError carries; the log line carries
    // only the bare reason.
    m_lastError = QStringLiteral("Ошибка экспорта в Excel: %1").arg(reason);
    logWarning(m_logTag, this, QStringLiteral("exportExcel error:%1").arg(reason));
    emit sgnShowError(m_lastError);
    return false;
}

bool TableModel::writeSpreadsheet(QString *reason, QString *path)
{
    // Passes this model with the setup's export title and the subclass's subtitle; reason and path
    // are handed straight on to the exporter.
    return exportTableModelToXlsx(this, m_exportTitle, exportSubtitle(), reason, path);
}

bool TableModel::isLoadedRow(int row, const char *operation) const
{
    if (isRow(row))
        return true;
    // The warning names the operation, the bad row and the current row count, for example "setX
    // index out of range:7 rows:5".
    logWarning(m_logTag, this,
        QStringLiteral("%1 index out of range:%2 rows:%3")
            .arg(QLatin1String(operation), QString::number(row), QString::number(tableRowCount())));
    return false;
}

QStringList TableModel::tickedIds(const QVariantMap &mapValues, const char *setterName)
{
    const QStringList ids = tickedKeys(mapValues);
    // Logged on every call, even when nothing is ticked, in which case the brackets are empty.
    logDebug(m_logTag, this, QStringLiteral("%1>: [%2]").arg(QLatin1String(setterName), ids.join(QLatin1Char(';'))));
    return ids;
}
