/*
 * Builds the sales and gross income report from per-goods sale sums loaded from the server.
 * buildReport fills in any unset period and writes the filter description. It then loads the rows
 * into m_built, sorts them by name and appends a totals row, reporting progress as it goes.
 * takeBuiltRows then swaps those rows into m_rows, which cellText, cellColor, cellBold and
 * searchFields read by row index. Once built rows have been taken, the last row of m_rows is the
 * totals row, and isTotalsRow relies on that position.
 */
#include "ModelReportGrossIncome.h"

#include "Dao.h"
#include "DataObject.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QColor>
#include <QDate>

#include <algorithm>

namespace {
const QString kLogTag = QStringLiteral("Model_GROSI");
const QString kTotalsName = QStringLiteral("ИТОГО");
// appendGrossIncomeTotals reports progress each time the running row count reaches a multiple of
// this, so a list of fewer rows reports nothing while summing.
constexpr int kProgressEveryRows = 1000;

// These indices must stay in the same order as the column entries in grossIncomeSetup, since
// cellText and cellColor switch on them; a new column goes in at the same position in both.
enum Column
{
    ColNumber,
    ColGoods,
    ColBarcode,
    ColVendorCode,
    ColQuantity,
    ColCost,
    ColRetail,
    ColGrossIncome,
    ColPrice,
};

// Column entries are listed in Column order; the quantity and gross income headers use the
// emphasis colour.
ReportSetup grossIncomeSetup()
{
    const QColor black(QStringLiteral("black"));
    const int right = Qt::AlignRight;
    const int centre = Qt::AlignCenter;
    return ReportSetup {kLogTag, QStringLiteral("Отчет по реализации и прибыли"),
        {
            {QStringLiteral("Номер"), 40, false, black, right},
            {QStringLiteral("Товар"), 450, false, black, Qt::AlignLeft},
            {QStringLiteral("Штрихкод"), 120, false, black, centre},
            {QStringLiteral("Артикул"), 100, false, black, centre},
            {QStringLiteral("Количество"), 100, false, emphasisColor(), right},
            {QStringLiteral("Себестоимость"), 120, false, black, right},
            {QStringLiteral("Розничная стоим"), 120, false, black, right},
            {QStringLiteral("Реализ/приб"), 120, true, emphasisColor(), right},
            {QStringLiteral("Цена реализ."), 120, false, black, right},
        },
        QString()}; // a failed load of this report leaves no rows
}

// Colours follow the shown figures, so a sum that is 0 to the kopeck is never red.
double shownQuantity(const Vorel::GoodsSaleOperationsGroupedPlain &row)
{
    // Negated like the quantity column, so a sale counts as positive and only a net return can
    // turn red.
    return Vorel::roundTo(-row.quantity(), 3);
}

double shownGrossIncome(const Vorel::GoodsSaleOperationsGroupedPlain &row)
{
    // Cost is stored negative for a sale, so adding it gives the margin: a selling sum of 150.00
    // and a cost sum of -100.00 give 50.00.
    return Vorel::roundTo(row.sellingSum() + row.costSum(), 2);
}
} // namespace

void sortSaleOperationsByGoodsName(QList<Vorel::GoodsSaleOperationsGroupedPlain> *rows)
{
    std::stable_sort(rows->begin(), rows->end(),
        [](const Vorel::GoodsSaleOperationsGroupedPlain &a, const Vorel::GoodsSaleOperationsGroupedPlain &b) {
            return a.goodsName() < b.goodsName();
        });
}

void appendGrossIncomeTotals(
    QList<Vorel::GoodsSaleOperationsGroupedPlain> *rows, const std::function<void(double)> &progress)
{
    // The callback is called without a check, so an empty std::function would throw
    // std::bad_function_call on the first progress step.
    Q_ASSERT(progress);
    Vorel::GoodsSaleOperationsGroupedPlain totals;
    totals.setGoodsName(kTotalsName);
    const qsizetype count = rows->size();
    for (qsizetype i = 0; i < count; ++i) {
        // With 2500 rows, progress is called at i = 999 with about 0.52 and at i = 1999 with about
        // 0.84.
        if ((i + 1) % kProgressEveryRows == 0)
            progress(0.2 + 0.8 * double(i) / double(count));
        const Vorel::GoodsSaleOperationsGroupedPlain &row = rows->at(i);
        // The server's signed sums are added as they are; cellText negates them only when showing
        // them.
        totals.setQuantity(totals.quantity() + row.quantity());
        totals.setCostSum(totals.costSum() + row.costSum());
        totals.setSellingSum(totals.sellingSum() + row.sellingSum());
    }
    totals.setGoodsId(QString());
    // Sorting comes after summing and before the append, so the totals row stays last, where
    // isTotalsRow expects it.
    sortSaleOperationsByGoodsName(rows);
    rows->append(totals);
}

ModelReportGrossIncome::ModelReportGrossIncome(Dao *dao)
    : StorageReportModel(dao, grossIncomeSetup())
{
    logDebug(kLogTag, this, QStringLiteral("ModelReportGrossIncome"));
}

ModelReportGrossIncome::~ModelReportGrossIncome() = default;

int ModelReportGrossIncome::tableRowCount() const
{
    return int(m_rows.size());
}

QString ModelReportGrossIncome::cellText(int row, int column) const
{
    const Vorel::GoodsSaleOperationsGroupedPlain &item = m_rows.at(row);
    switch (column) {
    case ColNumber:
        return QString::number(row + 1);
    case ColGoods:
        return item.goodsName();
    case ColBarcode:
        return item.barcode();
    case ColVendorCode:
        return item.vendorCode();
    case ColQuantity:
        // The totals row keeps its summed quantity but shows an empty quantity cell.
        return isTotalsRow(row) ? QString() : fixedToText(-item.quantity(), 3);
    case ColCost:
        return fixedToText(-item.costSum(), 2);
    case ColRetail:
        return fixedToText(item.sellingSum(), 2);
    case ColGrossIncome:
        // Same margin as shownGrossIncome, but unrounded before fixedToText.
        return fixedToText(item.sellingSum() + item.costSum(), 2);
    case ColPrice:
        return fixedToText(item.price(), 2);
    default:
        return QString();
    }
}

QVariant ModelReportGrossIncome::cellColor(int row, int column) const
{
    const Vorel::GoodsSaleOperationsGroupedPlain &item = m_rows.at(row);
    // A deleted goods item is grey in every column, which takes precedence over the red and
    // emphasis colours below.
    if (item.goodsDeleted())
        return QColor(QStringLiteral("gray"));
    if (column == ColQuantity && shownQuantity(item) < 0)
        return QColor(QStringLiteral("red"));
    if (column == ColGrossIncome && shownGrossIncome(item) < 0)
        return QColor(QStringLiteral("red"));
    if (column == ColGoods && isTotalsRow(row))
        return emphasisColor();
    return ReportTableModel::cellColor(row, column);
}

bool ModelReportGrossIncome::cellBold(int row, int column) const
{
    // Every cell of the totals row is bold, whatever the base class decides.
    return isTotalsRow(row) || ReportTableModel::cellBold(row, column);
}

QStringList ModelReportGrossIncome::searchFields(int row) const
{
    const Vorel::GoodsSaleOperationsGroupedPlain &item = m_rows.at(row);
    return {item.goodsName(), item.barcode(), item.vendorCode()};
}

void ModelReportGrossIncome::resetFilters()
{
    ReportTableModel::resetFilters();
    // After the base reset, the storage place filter is emptied as well, so the next build covers
    // every storage place.
    m_storageIds.clear();
}

QString ModelReportGrossIncome::describeFilters()
{
    const QString text = periodText(m_dateFrom, m_dateTo);
    return text + storagePlacesText();
}

bool ModelReportGrossIncome::buildReport()
{
    // Unset dates are filled in before the description is made, so the description shows the
    // period actually loaded.
    fillUnsetPeriod(&m_dateFrom, &m_dateTo);
    setFilterDescription(describeFilters());

    setProgress(0.1, QStringLiteral("Загрузка кассовых операций"));
    DaoResult<QList<Vorel::GoodsSaleOperationsGroupedPlain>> operations
        = dao()->getSaleOperations_Plain(m_dateFrom, m_dateTo, m_storageIds);
    // The loaded rows are moved into m_built before the check, so checkLoadStep gets their count;
    // on a failed step m_built keeps them until the next load.
    m_built = std::move(operations.value);
    if (checkLoadStep(
            QStringLiteral("loadData - getSaleOperationsGrouped_Plain"), operations.error, int(m_built.size())))
        return false;

    setProgress(0.2, QStringLiteral("Строится отчет"));
    // Progress continues from 0.2, where the loading step left it.
    appendGrossIncomeTotals(&m_built, progressCallback());
    return true;
}

void ModelReportGrossIncome::takeBuiltRows()
{
    // The shown rows are replaced in one step, and the old ones are dropped so m_built starts
    // empty for the next load.
    m_rows.swap(m_built);
    m_built.clear();
}
