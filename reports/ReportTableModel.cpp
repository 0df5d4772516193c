#include "ReportTableModel.h"

#include "Dao.h"
#include "Goods.h"
#include "WaitInputGuard.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

const QString ReportTableModel::kChooseDates
    = QStringLiteral("Не задан период отчета: выберите даты в формате дд.мм.гггг или в календаре.");

ReportTableModel::ReportTableModel(Dao *dao, const ReportSetup &setup)
    : TableModel({setup.logTag, setup.exportTitle, setup.columns})
    , m_dao(dao)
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

void ReportTableModel::refresh()
{
    logDebug(logTag(), this, QStringLiteral("refresh"));
    loadData();
}

void ReportTableModel::loadData()
{
    runLoad();
}

void ReportTableModel::loadRows()
{
    // A date that is no date would ask the server for nothing, and the empty table would read as a
    // period without data.
    if (!m_dateFrom.isValid() || (needsEndDate() && !m_dateTo.isValid())) {
        setLastError(kChooseDates);
        logWarning(logTag(), this, QStringLiteral("loadData refused: no period"));
        emit sgnShowError(kChooseDates);
        return;
    }
    m_pendingMessage.clear();
    m_builtColumns.reset();
    m_builtDescription.reset();

    {
        // The build is one action of the operator's, its turns of the loop included: what is typed meanwhile
        // is held as in any wait, and nothing else goes in it. The error form it may open comes after.
        const WaitInputGuard inputGuard;
        const bool built = buildReport();
        if (built) {
            emit sgnSetProgress(1.0);
            turnLoop();
        }

        // Views see one reset around the swap, never the wait for the server; new columns come with it.
        beginResetModel();
        if (built || m_keptRowsNotice.isEmpty())
            takeBuiltRows();
        if (m_builtColumns)
            setColumns(*m_builtColumns);
        if (m_builtDescription)
            m_filterDescription = *m_builtDescription;
        endResetModel();
    }

    // After the reset: the error form this may open must meet a consistent table.
    if (!m_pendingMessage.isEmpty())
        emit sgnShowError(std::exchange(m_pendingMessage, QString()));
}

bool ReportTableModel::checkLoadStep(const QString &stepName, const QString &error, int count)
{
    setLastError(error);
    if (error.isEmpty()) {
        logDebug(logTag(), this, QStringLiteral("%1 - loaded cnt:%2").arg(stepName, QString::number(count)));
        return false;
    }
    logWarning(logTag(), this, QStringLiteral("%1 - error:%2").arg(stepName, error));
    // A failure is never shown as an empty or unchanged report alone.
    const bool rowsKept = !m_keptRowsNotice.isEmpty() && tableRowCount() > 0;
    showAfterLoad(rowsKept ? m_keptRowsNotice + error : error);
    return true;
}

void ReportTableModel::setProgress(double value, const QString &caption)
{
    emit sgnSetProgress(value);
    emit sgnSetProgressCaption(caption);
    turnLoop();
}

std::function<void(double)> ReportTableModel::progressCallback()
{
    return [this](double value) {
        emit sgnSetProgress(value);
        turnLoop();
    };
}

void ReportTableModel::turnLoop()
{
    if (m_dao)
        m_dao->turnLoopInAction();
    else
        QCoreApplication::processEvents();
}

void ReportTableModel::showAfterLoad(const QString &text)
{
    m_pendingMessage = text;
}

void ReportTableModel::resetFilters()
{
    m_dateFrom = unsetDate();
}

void ReportTableModel::setFilterDateFrom(QDate dtfrom)
{
    m_dateFrom = dtfrom;
    logDebug(logTag(), this, QStringLiteral("setFilterDateFrom>: %1").arg(dtfrom.toString(Qt::ISODate)));
}

void ReportTableModel::setFilterDateTo(QDate dtto)
{
    m_dateTo = dtto;
    logDebug(logTag(), this, QStringLiteral("setFilterDateTo>: %1").arg(dtto.toString(Qt::ISODate)));
}

QString ReportTableModel::getFilterTextDescription()
{
    return m_filterDescription;
}

bool ReportTableModel::exportExcel()
{
    return exportSpreadsheet();
}

QStringList ReportTableModel::searchTexts(int row) const
{
    const QStringList fields = searchFields(row);
    return {Vorel::Goods::searchText(fields.value(0), fields.value(1), fields.value(2))};
}
