/*
 * Builds the goods movement report for a period. The rest on the day before the period and the
 * rest on its last day are each made by generateReport from two server aggregations.
 * mergeBeginEndRows then gives every goods item a line at the same index in both rests, and the
 * server's sums per operation kind fill a parallel list of movement figures. loadSteps runs the
 * requests and builds into m_built. buildReport drops m_built unless the load finished and the
 * three lists line up, and takeBuiltRows swaps it into m_data. The cell methods read m_data by
 * row.
 */
#include "ModelReportMovementGoods.h"

#include "Dao.h"
#include "DataObject.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QColor>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {
const QString kLogTag = QStringLiteral("Model_RPMOV");
const QString kMovementTag = QStringLiteral("REPMOVG");
constexpr int kProgressEveryRows = 300;

// Column indexes in the order movementSetup lists its columns; cellText and cellColor depend on
// that order.
enum Column
{
    ColNumber,
    ColGoods,
    ColBarcode,
    ColVendorCode,
    ColBeginning,
    ColIncome,
    ColPosting,
    ColMove,
    ColWriteOff,
    ColSales,
    ColReturns,
    ColEnd,
};

// Emphasis and a bold look go only to the beginning and end rest columns; the movement columns
// stay plain black.
ReportSetup movementSetup()
{
    const QColor black(QStringLiteral("black"));
    const int right = Qt::AlignRight;
    const int centre = Qt::AlignCenter;
    return ReportSetup {kLogTag, QStringLiteral("Отчет Движение товаров"),
        {
            {QStringLiteral("Номер"), 40, false, black, right},
            {QStringLiteral("Товар"), 450, false, black, Qt::AlignLeft},
            {QStringLiteral("Штрихкод"), 120, false, black, centre},
            {QStringLiteral("Артикул"), 100, false, black, centre},
            {QStringLiteral("На начало"), 90, true, emphasisColor(), right},
            {QStringLiteral("Поступление"), 90, false, black, right},
            {QStringLiteral("Оприходов."), 90, false, black, right},
            {QStringLiteral("Перемещение"), 90, false, black, right},
            {QStringLiteral("Списание"), 90, false, black, right},
            {QStringLiteral("Продажи"), 90, false, black, right},
            {QStringLiteral("Возвр/Отмен"), 90, false, black, right},
            {QStringLiteral("На конец"), 90, true, emphasisColor(), right},
        },
        QString()}; // a failed load of this report leaves no rows
}

/** Goods id to its first line, so that a report of many goods items is not quadratic. */
QHash<QString, int> firstLineOfGoods(const RepRestGoodsResult &result)
{
    QHash<QString, int> index;
    for (int i = int(result.lines.size()) - 1; i >= 0; --i)
        index.insert(result.lines.at(i).goodsId, i);
    return index;
}
} // namespace

void clearRestAmounts(RepRestGoodsRow *line)
{
    line->quantity = 0;
    line->retailPrice = 0;
    line->retailValue = 0;
    line->costValue = 0;
    line->unitCost = 0;
    line->hasTotals = false;
}

// Both rests are reset whole, their totals included, so nothing of a previous load survives.
void RepMovementData::clear()
{
    beginning = RepRestGoodsResult();
    end = RepRestGoodsResult();
    movements.clear();
}

bool RepMovementData::isAligned() const
{
    // The sizes are checked first so that the loop below can index end.lines with the beginning's
    // indexes.
    if (end.lines.size() != beginning.lines.size() || movements.size() != beginning.lines.size())
        return false;
    for (qsizetype i = 0; i < beginning.lines.size(); ++i) {
        if (beginning.lines.at(i).goodsId != end.lines.at(i).goodsId)
            return false;
    }
    return true;
}

void mergeBeginEndRows(RepMovementData *data)
{
    RepRestGoodsResult &beginning = data->beginning;
    RepRestGoodsResult &end = data->end;
    // Each side's first line of a goods item by hash, kept up to date as lines are added: a scan per
    // line made a catalog of 20,000 goods take a minute.
    QHash<QString, int> endLineOf = firstLineOfGoods(end);
    // The new index goes into endLineOf before the append, so a second beginning line of the same
    // goods id is not copied into end again.
    for (const RepRestGoodsRow &line : std::as_const(beginning.lines)) {
        if (!endLineOf.contains(line.goodsId)) {
            endLineOf.insert(line.goodsId, int(end.lines.size()));
            end.lines.append(line);
        }
    }
    QHash<QString, int> beginningLineOf = firstLineOfGoods(beginning);
    // This loop also passes over the lines just copied from the beginning; their ids are already
    // in beginningLineOf, so they are skipped.
    for (const RepRestGoodsRow &line : std::as_const(end.lines)) {
        if (!beginningLineOf.contains(line.goodsId)) {
            beginningLineOf.insert(line.goodsId, int(beginning.lines.size()));
            RepRestGoodsRow started = line;
            clearRestAmounts(&started);
            beginning.lines.append(started);
        }
    }
    // The end lines follow the beginning lines by goods id, not by name: two goods items named
    // alike would otherwise trade their end rests.
    beginning.sortByName();
    QList<RepRestGoodsRow> endLines;
    endLines.reserve(beginning.lines.size());
    for (const RepRestGoodsRow &line : std::as_const(beginning.lines))
        endLines.append(end.lines.at(endLineOf.value(line.goodsId)));
    end.lines = endLines;
}

void generateGoodsBalanceMovements(RepMovementData *data, const QList<Vorel::GoodsBalanceGroupedPlain> &groupedRows,
    const std::function<void(double)> &progress)
{
    Q_ASSERT(progress);
    // There is one zeroed item per beginning line, so a goods item with no operation in the period
    // shows 0 in every movement column. Any previous figures are dropped.
    data->movements = QList<RepMovementItem>(data->beginning.lines.size());
    const QHash<QString, int> lineOfGoods = firstLineOfGoods(data->beginning);
    const qsizetype count = groupedRows.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The progress is reported once per 300 rows. With 900 rows, the call at i = 299 reports
        // 0.5 + 0.5 × 299 / 900 ≈ 0.666.
        if ((i + 1) % kProgressEveryRows == 0)
            progress(0.5 + 0.5 * double(i) / double(count));
        const Vorel::GoodsBalanceGroupedPlain &row = groupedRows.at(i);
        const auto found = lineOfGoods.constFind(row.goodsId());
        if (found == lineOfGoods.cend()) {
            logCritical(kMovementTag, nullptr,
                QStringLiteral("generateGoodsBalanceMovements - goods not found in beg list ") + row.goodsId());
            continue;
        }
        // found.value() is the index of the beginning line, which is also the index of the
        // movement item, because movements was sized from beginning above.
        RepMovementItem &item = data->movements[found.value()];
        const QString &type = row.type();
        // Types other than those named here are ignored, and quantities of one kind add up over
        // rows.
        if (type == QLatin1String("Income"))
            item.income += row.quantity();
        else if (type == QLatin1String("Posting"))
            item.posting += row.quantity();
        else if (type == QLatin1String("Move"))
            item.move += row.quantity();
        else if (type == QLatin1String("Writeoff"))
            item.writeOff -= row.quantity();
        else if (type == QLatin1String("Check"))
            item.sales -= row.quantity();
        else if (type == QLatin1String("Refund") || type == QLatin1String("Cancellation"))
            item.returns += row.quantity();
    }
}

void buildMovementReport(RepMovementData *data, const QList<Vorel::GoodsBalanceGroupedPlain> &groupedRows,
    const std::function<void(double)> &progress)
{
    // The merge must come first. The movement list is sized from, and indexed by, the beginning
    // lines, so goods found only in the end rest would otherwise get no movement item and the
    // lists would not line up.
    mergeBeginEndRows(data);
    generateGoodsBalanceMovements(data, groupedRows, progress);
}

ModelReportMovementGoods::ModelReportMovementGoods(Dao *dao)
    : StorageReportModel(dao, movementSetup())
{
    logDebug(kLogTag, this, QStringLiteral("ModelReportMovementGoods"));
}

ModelReportMovementGoods::~ModelReportMovementGoods() = default;

int ModelReportMovementGoods::tableRowCount() const
{
    // The row count comes from the beginning rest alone, which is enough because buildReport only
    // keeps data that passed isAligned.
    return int(m_data.beginning.lines.size());
}

QString ModelReportMovementGoods::cellText(int row, int column) const
{
    // row must be in the table: at() is not guarded here, unlike beginningLine and the other
    // public getters.
    const RepRestGoodsRow &beginning = m_data.beginning.lines.at(row);
    const RepMovementItem &item = m_data.movements.at(row);
    switch (column) {
    case ColNumber:
        return QString::number(row + 1);
    case ColGoods:
        return beginning.name;
    case ColBarcode:
        return beginning.barcode;
    case ColVendorCode:
        return beginning.vendorCode;
    case ColBeginning:
        return fixedToText(beginning.quantity, 3);
    case ColIncome:
        return fixedToText(item.income, 3);
    case ColPosting:
        return fixedToText(item.posting, 3);
    case ColMove:
        return fixedToText(item.move, 3);
    case ColWriteOff:
        return fixedToText(item.writeOff, 3);
    case ColSales:
        return fixedToText(item.sales, 3);
    case ColReturns:
        return fixedToText(item.returns, 3);
    case ColEnd:
        // The end rest is read at the same row index, which the merge made hold the same goods
        // item.
        return fixedToText(m_data.end.lines.at(row).quantity, 3);
    default:
        return QString();
    }
}

QVariant ModelReportMovementGoods::cellColor(int row, int column) const
{
    // Grey takes precedence over red. The deleted flag comes from the beginning line; for goods
    // found only at the end, that line is the end line's copy and keeps its flag.
    if (m_data.beginning.lines.at(row).deleted)
        return QColor(QStringLiteral("gray"));
    // Red follows the shown figure: a rest of -0.0001 reads 0.000 and stays in the column's colour.
    if (column == ColBeginning && roundTo(m_data.beginning.lines.at(row).quantity, 3) < 0)
        return QColor(QStringLiteral("red"));
    if (column == ColEnd && roundTo(m_data.end.lines.at(row).quantity, 3) < 0)
        return QColor(QStringLiteral("red"));
    return ReportTableModel::cellColor(row, column);
}

QStringList ModelReportMovementGoods::searchFields(int row) const
{
    const RepRestGoodsRow &line = m_data.beginning.lines.at(row);
    return {line.name, line.barcode, line.vendorCode};
}

RepRestGoodsRow ModelReportMovementGoods::beginningLine(int row) const
{
    // Outside the table, a default-built line is returned instead of failing at at().
    return isRow(row) ? m_data.beginning.lines.at(row) : RepRestGoodsRow();
}

RepRestGoodsRow ModelReportMovementGoods::endLine(int row) const
{
    return isRow(row) ? m_data.end.lines.at(row) : RepRestGoodsRow();
}

RepMovementItem ModelReportMovementGoods::movement(int row) const
{
    return isRow(row) ? m_data.movements.at(row) : RepMovementItem();
}

void ModelReportMovementGoods::resetFilters()
{
    ReportTableModel::resetFilters();
    // Storage places and the deleted option are reset here; the base resetFilters handles the
    // rest.
    m_storageIds.clear();
    m_showDeleted = false;
}

void ModelReportMovementGoods::setFilterOptionsMap(QVariantMap mapValues)
{
    // Only "ShowDeleted" is read; other keys in the map are ignored.
    m_showDeleted = mapValues.value(QStringLiteral("ShowDeleted")).toBool();
}

QString ModelReportMovementGoods::describeFilters()
{
    // The storage places text is appended straight after the period text.
    const QString text = periodText(m_dateFrom, m_dateTo);
    return text + storagePlacesText();
}

bool ModelReportMovementGoods::buildReport()
{
    // m_built is emptied before loading, so data from a run that stopped earlier cannot be taken.
    m_built.clear();
    fillUnsetPeriod(&m_dateFrom, &m_dateTo);
    // The description is set before any request, so it names the period even when the load then
    // fails.
    setFilterDescription(describeFilters());

    const bool built = loadSteps();
    // The table shows either every row whole or nothing: a stopped run leaves no half-built rows.
    if (!built || !m_built.isAligned()) {
        m_built.clear();
        return false;
    }
    return true;
}

void ModelReportMovementGoods::takeBuiltRows()
{
    // After the swap, m_built holds the old rows, and clear() frees them.
    std::swap(m_data, m_built);
    m_built.clear();
}

bool ModelReportMovementGoods::loadSteps()
{
    // The beginning rest is the one at the day before m_dateFrom, so operations on the first day
    // fall into the movement columns and not into that rest.
    const QDate dayBefore = m_dateFrom.addDays(-1);

    setProgress(0.15, QStringLiteral("Данные на начало периода"));
    // The true flag requests the rows that generateReport takes as cost rows; the false requests
    // below supply the per-place totals.
    const DaoResult<QList<Vorel::RepRestGoodsItemPlain>> beginCost
        = dao()->getRepRestGoodsPlain(dayBefore, m_showDeleted, true);
    // A true result from checkLoadStep stops the load, and buildReport then clears m_built.
    if (checkLoadStep(
            QStringLiteral("loadData - getRepRestGoods_Plain on Begin"), beginCost.error, int(beginCost.value.size())))
        return false;

    setProgress(0.2, QStringLiteral("Данные на конец периода"));
    const DaoResult<QList<Vorel::RepRestGoodsItemPlain>> endCost
        = dao()->getRepRestGoodsPlain(m_dateTo, m_showDeleted, true);
    if (checkLoadStep(
            QStringLiteral("loadData - getRepRestGoods_Plain on End"), endCost.error, int(endCost.value.size())))
        return false;

    setProgress(0.25, QStringLiteral("Группировка по местам - начало"));
    const DaoResult<QList<Vorel::RepRestGoodsItemPlain>> beginTotals
        = dao()->getRepRestGoodsPlain(dayBefore, m_showDeleted, false);
    if (checkLoadStep(QStringLiteral("loadData - Totals on Begin"), beginTotals.error, int(beginTotals.value.size())))
        return false;

    setProgress(0.3, QStringLiteral("Группировка по местам - конец"));
    const DaoResult<QList<Vorel::RepRestGoodsItemPlain>> endTotals
        = dao()->getRepRestGoodsPlain(m_dateTo, m_showDeleted, false);
    if (checkLoadStep(QStringLiteral("loadData - Totals on End"), endTotals.error, int(endTotals.value.size())))
        return false;

    setProgress(0.35, QStringLiteral("Расчет остатков на начало"));
    // Empty sales groups mean every group. The empty progress makes generateReport report nothing,
    // so the bar stays at the fixed steps here.
    m_built.beginning = generateReport(beginCost.value, beginTotals.value, m_storageIds, {}, m_showDeleted, {});
    setProgress(0.4, QStringLiteral("Расчет остатков на конец"));
    m_built.end = generateReport(endCost.value, endTotals.value, m_storageIds, {}, m_showDeleted, {});

    setProgress(0.45, QStringLiteral("Расчет данных по балансу"));
    const DaoResult<QList<Vorel::GoodsBalanceGroupedPlain>> grouped
        = dao()->getGoodsBalanceGrouped_Plain(m_dateFrom, m_dateTo, m_storageIds);
    if (checkLoadStep(
            QStringLiteral("loadData - getGoodsBalanceGrouped_Plain"), grouped.error, int(grouped.value.size())))
        return false;

    setProgress(0.5, QStringLiteral("Построение отчета"));
    // The building reports progress from 0.5 upward, continuing from the step set just above.
    buildMovementReport(&m_built, grouped.value, progressCallback());
    return true;
}
