#include "ReportTableModel.h"

#include "Dao.h"
#include "XlsxExport.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

const QString ReportTableModel::kChooseDates
    = QStringLiteral("Не задан период отчета: выберите даты в формате дд.мм.гггг или в календаре.");

ReportTableModel::ReportTableModel(Dao *dao, const ReportSetup &setup)
    : QAbstractTableModel(nullptr)
    , m_dao(dao)
    , m_columns(setup.columns)
    , m_logTag(setup.logTag)
    , m_exportTitle(setup.exportTitle)
    , m_keptRowsNotice(setup.keptRowsNotice)
{
    // The period stays the report's default until a page sets one.
    m_dateFrom = unsetDate();
    m_dateTo = unsetDate();
}

ReportTableModel::~ReportTableModel() = default;

QDate ReportTableModel::unsetDate()
{
    return QDate(1899, 12, 31);
}

QString ReportTableModel::storagePlacesClause(QStringList names)
{
    if (names.isEmpty())
        return QString();
    std::sort(names.begin(), names.end());
    return QStringLiteral(" по местам хранения:") + names.join(QStringLiteral(", "));
}

void ReportTableModel::fillUnsetPeriod(QDate *from, QDate *to)
{
    if (*from == unsetDate())
        *from = QDate::currentDate();
    if (*to == unsetDate())
        *to = *from;
}

QString ReportTableModel::periodText(const QDate &from, const QDate &to)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("За период с %1 по %2").arg(from.toString(format), to.toString(format));
}

int ReportTableModel::rowCount(const QModelIndex &) const
{
    return reportRowCount();
}

int ReportTableModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

QVariant ReportTableModel::data(const QModelIndex &index, int) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= reportRowCount())
        return {};
    if (!isColumn(index.column()))
        return QStringLiteral("???");
    return cellText(index.row(), index.column());
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole || !isColumn(section))
        return {};
    return m_columns.at(section).title;
}

void ReportTableModel::refresh()
{
    logDebug(m_logTag, this, QStringLiteral("refresh"));
    loadData();
}

QString ReportTableModel::getError()
{
    return m_lastError;
}

void ReportTableModel::loadData()
{
    // A load lets the page repaint between its steps and waits for the server in a local event
    // loop; a second run started from there would nest the model resets and replace the rows the
    // first one is still building.
    if (m_loading) {
        logDebug(m_logTag, this, QStringLiteral("loadData skipped: a load is running"));
        return;
    }
    // A date that is no date would ask the server for nothing, and the empty table would read as a
    // period without data.
    if (!m_dateFrom.isValid() || (needsEndDate() && !m_dateTo.isValid())) {
        m_lastError = kChooseDates;
        logWarning(m_logTag, this, QStringLiteral("loadData refused: no period"));
        emit sgnShowError(m_lastError);
        return;
    }
    m_loading = true;
    m_pendingMessage.clear();

    beginResetModel();
    const bool built = buildReport();
    if (built) {
        emit sgnSetProgress(1.0);
        QCoreApplication::processEvents();
    }
    endResetModel();

    m_loading = false;
    // After the reset: the error form this may open must meet a consistent table.
    if (!m_pendingMessage.isEmpty())
        emit sgnShowError(std::exchange(m_pendingMessage, QString()));
}

bool ReportTableModel::checkLoadStep(const QString &stepName, const QString &error, int count)
{
    m_lastError = error;
    if (m_lastError.isEmpty()) {
        logDebug(m_logTag, this, QStringLiteral("%1 - loaded cnt:%2").arg(stepName, QString::number(count)));
        return false;
    }
    logWarning(m_logTag, this, QStringLiteral("%1 - error:%2").arg(stepName, m_lastError));
    // A failure is never shown as an empty or unchanged report alone.
    const bool rowsKept = !m_keptRowsNotice.isEmpty() && reportRowCount() > 0;
    showAfterLoad(rowsKept ? m_keptRowsNotice + m_lastError : m_lastError);
    return true;
}

void ReportTableModel::setProgress(double value, const QString &caption)
{
    emit sgnSetProgress(value);
    emit sgnSetProgressCaption(caption);
    QCoreApplication::processEvents();
}

std::function<void(double)> ReportTableModel::progressCallback()
{
    return [this](double value) {
        emit sgnSetProgress(value);
        QCoreApplication::processEvents();
    };
}

void ReportTableModel::showAfterLoad(const QString &text)
{
    m_pendingMessage = text;
}

QStringList ReportTableModel::tickedIds(const QVariantMap &mapValues, const char *setterName)
{
    const QStringList ids = tickedKeys(mapValues);
    logDebug(m_logTag, this, QStringLiteral("%1>: [%2]").arg(QLatin1String(setterName), ids.join(QLatin1Char(';'))));
    return ids;
}

int ReportTableModel::getColWidth(int columnId)
{
    return isColumn(columnId) ? m_columns.at(columnId).width : 0;
}

QVariant ReportTableModel::getColorOfColumn(int columnId, int rowId)
{
    if (!isCell(rowId, columnId))
        return {};
    return cellColor(rowId, columnId);
}

QVariant ReportTableModel::cellColor(int, int column) const
{
    return m_columns.at(column).color;
}

void ReportTableModel::setColumnWidth(int column, int width)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

bool ReportTableModel::getBoldOfColumn(int columnId, int rowId)
{
    return isCell(rowId, columnId) && cellBold(rowId, columnId);
}

bool ReportTableModel::cellBold(int, int column) const
{
    return m_columns.at(column).bold;
}

QVariant ReportTableModel::getAlignOfColumn(int columnId)
{
    if (!isColumn(columnId))
        return {};
    return m_columns.at(columnId).align;
}

void ReportTableModel::resetFilters()
{
    m_dateFrom = unsetDate();
}

void ReportTableModel::setFilterDateFrom(QDate dtfrom)
{
    m_dateFrom = dtfrom;
    logDebug(m_logTag, this, QStringLiteral("setFilterDateFrom>: %1").arg(dtfrom.toString(Qt::ISODate)));
}

void ReportTableModel::setFilterDateTo(QDate dtto)
{
    m_dateTo = dtto;
    logDebug(m_logTag, this, QStringLiteral("setFilterDateTo>: %1").arg(dtto.toString(Qt::ISODate)));
}

QString ReportTableModel::getFilterTextDescription()
{
    return m_filterDescription;
}

int ReportTableModel::getRowsCount()
{
    return reportRowCount();
}

bool ReportTableModel::exportExcel()
{
    QString reason;
    QString path;
    if (exportTableModelToXlsx(this, m_exportTitle, m_filterDescription, &reason, &path)) {
        emit sgnShowInfo(savedFileText(path));
        return true;
    }
    m_lastError = QStringLiteral("Ошибка экспорта в Excel: %1").arg(reason);
    logWarning(m_logTag, this, QStringLiteral("exportExcel error:%1").arg(reason));
    emit sgnShowError(m_lastError);
    return false;
}

int ReportTableModel::findNext(QString text, int fromRowIdx)
{
    const QString sought = text.toUpper();
    // Widened: a page may hand over any int, and fromRowIdx + 1 must not overflow.
    for (qint64 row = std::max<qint64>(qint64(fromRowIdx) + 1, 0); row < reportRowCount(); ++row) {
        const QStringList fields = searchFields(int(row));
        const QString rowText = QStringLiteral("%1 %2 %3").arg(fields.value(0), fields.value(1), fields.value(2));
        if (rowText.toUpper().contains(sought))
            return int(row);
    }
    return -1;
}
