/*
 * Builds the income prices report. buildReport gives any unset dates a default, loads every price
 * the server sends for the period, keeps those of the chosen document in m_built, and notes when
 * the server's row limit was reached. takeBuiltRows then swaps m_built into m_rows, which cellText
 * and searchFields read by row index. The document filter set by setFilterDocNum takes effect only
 * at the next build.
 */
#include "ModelReportIncomePrices.h"

#include "Dao.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QColor>
#include <QDate>

namespace {
const QString kLogTag = QStringLiteral("Model_INCPR");
const QString kCutNotice
    = QStringLiteral("Показаны только первые %1 цен поступлений: список неполный. Сократите период отчета.");

// These indices must stay in the same order as the column entries in incomePricesSetup, since
// cellText switches on them.
enum Column
{
    ColGoods,
    ColBarcode,
    ColVendorCode,
    ColPosition,
    ColDocNum,
    ColPrice,
};

ReportSetup incomePricesSetup()
{
    const QColor black(QStringLiteral("black"));
    const int centre = Qt::AlignCenter;
    return ReportSetup {kLogTag, QStringLiteral("Отчет Цены поступлений товаров"),
        {
            {QStringLiteral("Товар"), 450, false, black, Qt::AlignLeft},
            {QStringLiteral("Штрихкод"), 120, false, black, centre},
            {QStringLiteral("Артикул"), 120, false, black, centre},
            {QStringLiteral("Дата и время установки"), 170, false, black, centre},
            {QStringLiteral("№ документа"), 120, false, black, Qt::AlignLeft},
            {QStringLiteral("Цена поступления"), 100, true, emphasisColor(), Qt::AlignRight},
        },
        QString()}; // a failed load of this report leaves no rows
}
} // namespace

ModelReportIncomePrices::ModelReportIncomePrices(Dao *dao)
    : ReportTableModel(dao, incomePricesSetup())
{
    logDebug(kLogTag, this, QStringLiteral("ModelReportIncomePrices"));
}

ModelReportIncomePrices::~ModelReportIncomePrices() = default;

int ModelReportIncomePrices::tableRowCount() const
{
    return int(m_rows.size());
}

QString ModelReportIncomePrices::cellText(int row, int column) const
{
    const RepIncomePricesRow &item = m_rows.at(row);
    switch (column) {
    case ColGoods:
        return item.Goods;
    case ColBarcode:
        return item.Barcode;
    case ColVendorCode:
        return item.VendorCode;
    case ColPosition:
        // Shown with day, month, year, hours and minutes; seconds are dropped.
        return item.Position.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case ColDocNum:
        return item.DocNum;
    case ColPrice:
        return fixedToText(item.Price, 2);
    default:
        return QString();
    }
}

QStringList ModelReportIncomePrices::searchFields(int row) const
{
    const RepIncomePricesRow &item = m_rows.at(row);
    return {item.Goods, item.Barcode, item.VendorCode};
}

void ModelReportIncomePrices::resetFilters()
{
    ReportTableModel::resetFilters();
    // Besides the base reset, the end date is cleared as well, and so is the document number.
    m_dateTo = unsetDate();
    m_docNum.clear();
}

void ModelReportIncomePrices::setFilterDocNum(QString docNum)
{
    m_docNum = docNum;
    logDebug(kLogTag, this, QStringLiteral("setFilterDocNum>: %1").arg(docNum));
}

bool ModelReportIncomePrices::buildReport()
{
    turnLoop();
    const QDate today = QDate::currentDate();
    // An unset start becomes one year before today; an unset end, or one before the start, becomes
    // today.
    if (m_dateFrom == unsetDate())
        m_dateFrom = today.addYears(-1);
    if (m_dateTo == unsetDate() || m_dateTo < m_dateFrom)
        m_dateTo = today;

    setProgress(0.1, QStringLiteral("Загрузка данных отчета"));
    // Emptied first because the filter loop appends to it.
    m_built.clear();
    // The document number is matched here rather than by the Dao: only the number of prices the
    // server sent tells whether its row limit cut the list, whichever document is asked for.
    const DaoResult<QList<RepIncomePricesRow>> received
        = dao()->getRepIncomePrices(m_dateFrom, m_dateTo.addDays(1), QString());
    // An empty m_docNum keeps every row; otherwise only rows whose number matches it exactly are
    // kept.
    for (const RepIncomePricesRow &row : received.value) {
        if (m_docNum.isEmpty() || row.DocNum == m_docNum)
            m_built.append(row);
    }
    // checkLoadStep gets the count left after the document filter, not the count the server sent.
    if (checkLoadStep(QStringLiteral("loadData"), received.error, int(m_built.size())))
        return false;

    // The test uses the unfiltered reply, and uses >=, so a reply of exactly the limit is reported
    // as cut even when nothing was left out.
    if (received.value.size() >= Dao::kIncomePricesLimit) {
        logWarning(kLogTag, this,
            QStringLiteral("loadData rows cut at the limit:%1").arg(QString::number(Dao::kIncomePricesLimit)));
        showAfterLoad(kCutNotice.arg(Dao::kIncomePricesLimit));
    }
    return true;
}

void ModelReportIncomePrices::takeBuiltRows()
{
    // The shown rows are replaced in one step, and the old ones are dropped so m_built starts
    // empty for the next load.
    m_rows.swap(m_built);
    m_built.clear();
}
