/*
 * Builds the goods rests at one date. generateReport joins the server's cost rows and per-place
 * quantity rows into one valued line per goods item, sorted by name with totals; the movement
 * report uses it too. The model's buildReport first sets the columns for the memo option, then
 * runs the two requests and builds into m_built. takeBuiltRows swaps that into m_result, which the
 * cell methods and the total getters read.
 */
#include "ModelReportRestGoods.h"

#include "Dao.h"
#include "DataObject.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {
const QString kLogTag = QStringLiteral("Model_RPREG");
const QString kGeneratorTag = QStringLiteral("REPREST");
constexpr int kProgressEveryRows = 300;
// Memo column width in pixels.
constexpr int kMemoWidth = 200;

// ColMemo exists only when restGoodsColumns appends the memo column, which it puts at index 8.
enum Column
{
    ColNumber,
    ColGoods,
    ColBarcode,
    ColVendorCode,
    ColBalanceDate,
    ColQuantity,
    ColCost,
    ColRetail,
    ColMemo,
};

/** The eight columns of the rests, and the memo column last when it is shown. */
QList<ColumnLook> restGoodsColumns(bool withMemo)
{
    const QColor black(QStringLiteral("black"));
    const int right = Qt::AlignRight;
    const int centre = Qt::AlignCenter;
    QList<ColumnLook> columns {
        {QStringLiteral("Ном."), 40, false, black, right},
        {QStringLiteral("Товар"), 450, false, emphasisColor(), Qt::AlignLeft},
        {QStringLiteral("Штрихкод"), 120, false, black, centre},
        {QStringLiteral("Артикул"), 100, false, black, centre},
        {QStringLiteral("На дату"), 90, false, black, centre},
        {QStringLiteral("Количество"), 100, true, emphasisColor(), right},
        {QStringLiteral("Себестоимость"), 100, false, black, right},
        {QStringLiteral("Розн.стоим"), 100, false, black, right},
    };
    if (withMemo)
        columns.append({QStringLiteral("Примечание"), kMemoWidth, false, black, Qt::AlignLeft});
    return columns;
}

ReportSetup restGoodsSetup()
{
    // Unlike the movement and sales setups, this one gives a text for a failed load, since this
    // report keeps its last good result.
    return ReportSetup {kLogTag, QStringLiteral("Отчет Остатки товаров"), restGoodsColumns(false),
        QStringLiteral("Отчет не обновлен, в таблице прежние данные.\n")};
}

void logGenerator(const QString &message)
{
    logDebug(kGeneratorTag, nullptr, message);
}

// The line gets only texts, flags and the retail price here; generateReport fills in the
// quantities and values.
RepRestGoodsRow lineOf(const Vorel::RepRestGoodsItemPlain &row)
{
    RepRestGoodsRow line;
    line.goodsId = row.goodsId();
    line.name = row.name();
    line.memo = row.memo();
    line.barcode = row.barcode();
    line.vendorCode = row.vendorCode();
    line.salesGroup = row.salesGroup();
    line.retailPrice = row.price();
    line.deleted = row.goodsDeleted();
    return line;
}
} // namespace

int RepRestGoodsResult::indexOfGoods(const QString &goodsId) const
{
    // This is a linear search from the top, so with duplicate ids the first line wins.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).goodsId == goodsId)
            return i;
    }
    return -1;
}

void RepRestGoodsResult::recalcTotals()
{
    costTotal = 0.0;
    retailTotal = 0.0;
    for (const RepRestGoodsRow &line : std::as_const(lines)) {
        // Rounding after each line keeps both totals at whole kopecks at every step.
        costTotal = Vorel::roundTo(costTotal + line.costValue, 2);
        retailTotal = Vorel::roundTo(retailTotal + line.retailValue, 2);
    }
}

void RepRestGoodsResult::sortByName()
{
    // std::sort is not stable, so lines with equal names can come out in any order.
    std::sort(
        lines.begin(), lines.end(), [](const RepRestGoodsRow &a, const RepRestGoodsRow &b) { return a.name < b.name; });
}

RepRestGoodsResult generateReport(const QList<Vorel::RepRestGoodsItemPlain> &costRows,
    const QList<Vorel::RepRestGoodsItemPlain> &totalRows, const QStringList &storageIds,
    const QStringList &salesGroupIds, bool showDeleted, const std::function<void(double)> &progress)
{
    RepRestGoodsResult result;

    logGenerator(QStringLiteral("generateReport step1"));
    QElapsedTimer timer;
    timer.start();
    const qsizetype count = costRows.size();
    // The line of each goods id, looked up in a hash once per row, so that the report stays linear in
    // the goods (a hundred thousand in a shop's catalog).
    QHash<QString, int> lineOfGoods;
    // Both the hash and the list are reserved for one line per cost row, which is the most they
    // can hold.
    lineOfGoods.reserve(count);
    result.lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Progress is reported only when a callback is set. With 600 rows, i = 299 reports 0.3 +
        // 0.7 × 299 / 600 ≈ 0.649.
        if (progress && (i + 1) % kProgressEveryRows == 0)
            progress(0.3 + 0.7 * double(i) / double(count));
        const Vorel::RepRestGoodsItemPlain &row = costRows.at(i);
        // -1 marks a goods id with no line yet.
        int index = lineOfGoods.value(row.goodsId(), -1);
        if (index < 0) {
            // The group and deleted filters are checked only when a goods id is first met; a later
            // row of an id already taken goes straight to the update below.
            if (!salesGroupIds.isEmpty() && !salesGroupIds.contains(row.salesGroup()))
                continue;
            if (!showDeleted && row.goodsDeleted())
                continue;
            result.lines.append(lineOf(row));
            index = int(result.lines.size()) - 1;
            lineOfGoods.insert(row.goodsId(), index);
        }
        // The server sends one cost row per goods item; should a second come, the later one counts.
        RepRestGoodsRow &line = result.lines[index];
        line.balanceDate = row.position();
        line.quantity = Vorel::roundTo(row.quantity(), 2);
        line.costValue = Vorel::roundTo(row.costSum(), 2);
        // These figures come from the cost row and hold only until step3. Step3 zeroes the
        // quantity and values, while unitCost stays for step4.
        line.retailValue = Vorel::roundTo(line.retailPrice * line.quantity, 2);
        // For example, a cost of 100.00 over 3 units gives a unit cost of 33.3333; a quantity of 0
        // gives 0 instead of a division.
        line.unitCost = line.quantity != 0.0 ? Vorel::roundTo(line.costValue / line.quantity, 4) : 0.0;
    }
    logGenerator(QStringLiteral("generateReport step1 - findDeletedAttempt: %1, findDeletedFault: %2  duration: %3 ms")
                     .arg(QString::number(0), QString::number(0), QString::number(timer.elapsed())));
    logGenerator(QStringLiteral("generateReport step2"));

    // The quantities: the latest of each storage place that passes, added up per goods item.
    logGenerator(QStringLiteral("generateReport step3"));
    for (const Vorel::RepRestGoodsItemPlain &row : totalRows) {
        // An empty storageIds lets every place through.
        if (!storageIds.isEmpty() && !storageIds.contains(row.storageId()))
            continue;
        const int index = lineOfGoods.value(row.goodsId(), -1);
        // A totals row whose goods id has no line — no cost row, or filtered out above — is
        // dropped.
        if (index < 0)
            continue;
        RepRestGoodsRow &line = result.lines[index];
        // The first passing place replaces the cost row's figures instead of adding to them:
        // places holding 2 and 3 units give 5, not the cost quantity plus 5.
        if (!line.hasTotals) {
            line.hasTotals = true;
            line.quantity = 0.0;
            line.retailValue = 0.0;
            line.costValue = 0.0;
        }
        // The quantity is summed unrounded; only the derived values below are rounded.
        line.quantity += row.quantity();
    }

    logGenerator(QStringLiteral("generateReport step4"));
    // Removed in one pass: a removal per line would move the rest of the list each time.
    result.lines.removeIf([](const RepRestGoodsRow &line) { return !line.hasTotals; });
    for (RepRestGoodsRow &line : result.lines) {
        line.retailValue = Vorel::roundTo(line.retailPrice * line.quantity, 2);
        // The cost is revalued from the summed quantity. For example, 6 units at 33.3333 gives
        // 199.9998, which rounds to 200.00.
        line.costValue = Vorel::roundTo(line.quantity * line.unitCost, 2);
    }

    logGenerator(QStringLiteral("generateReport step5"));
    // The totals are taken only after step4, so they match the revalued lines.
    result.recalcTotals();
    // Sorting comes last; the totals do not depend on the order of the lines.
    result.sortByName();
    logGenerator(QStringLiteral("generateReport done"));
    return result;
}

ModelReportRestGoods::ModelReportRestGoods(Dao *dao)
    : StorageReportModel(dao, restGoodsSetup())
{
    // No date until the page sets one, unlike the unset date that resetFilters puts back.
    m_dateFrom = QDate();
    logDebug(kLogTag, this, QStringLiteral("ModelReportRestGoods"));
}

ModelReportRestGoods::~ModelReportRestGoods() = default;

int ModelReportRestGoods::tableRowCount() const
{
    return int(m_result.lines.size());
}

QString ModelReportRestGoods::cellText(int row, int column) const
{
    // row must be in the table; at() is not guarded.
    const RepRestGoodsRow &line = m_result.lines.at(row);
    switch (column) {
    case ColNumber:
        return QString::number(row + 1);
    case ColGoods:
        return line.name;
    case ColBarcode:
        return line.barcode;
    case ColVendorCode:
        return line.vendorCode;
    case ColBalanceDate:
        // An invalid balance date prints as an empty string.
        return line.balanceDate.toString(QStringLiteral("dd.MM.yyyy"));
    case ColQuantity:
        return fixedToText(line.quantity, 3);
    case ColCost:
        return fixedToText(line.costValue, 2);
    case ColRetail:
        return fixedToText(line.retailValue, 2);
    case ColMemo:
        // The memo is put on one line by oneLine.
        return oneLine(line.memo);
    default:
        return QString();
    }
}

QVariant ModelReportRestGoods::cellColor(int row, int column) const
{
    const RepRestGoodsRow &line = m_result.lines.at(row);
    if (line.deleted)
        return QColor(QStringLiteral("gray"));
    // By the shown quantity, so that a rest of 0 to the gram is never red.
    const bool figure = column == ColQuantity || column == ColCost || column == ColRetail;
    // Rounding to the shown 3 decimals keeps -0.0004 out of red: it rounds to zero.
    if (figure && Vorel::roundTo(line.quantity, 3) < 0)
        return QColor(QStringLiteral("red"));
    return ReportTableModel::cellColor(row, column);
}

QStringList ModelReportRestGoods::searchFields(int row) const
{
    const RepRestGoodsRow &line = m_result.lines.at(row);
    return {line.name, line.barcode, line.vendorCode};
}

void ModelReportRestGoods::resetFilters()
{
    // m_showMemo is not reset, so the memo column outlives a reset.
    ReportTableModel::resetFilters();
    m_storageIds.clear();
    m_salesGroupIds.clear();
    m_showDeleted = false;
}

void ModelReportRestGoods::setFilterSalesGroupMap(QVariantMap mapValues)
{
    // tickedIds turns the map into the list of ticked ids; an empty list means every group in
    // generateReport.
    m_salesGroupIds = tickedIds(mapValues, "setFilterSalesGroupMap");
}

void ModelReportRestGoods::setFilterOptionsMap(QVariantMap mapValues)
{
    m_showDeleted = mapValues.value(QStringLiteral("ShowDeleted")).toBool();
    // A missing key gives false through toBool on an invalid QVariant.
    m_showMemo = mapValues.value(QStringLiteral("ShowMemo")).toBool();
}

double ModelReportRestGoods::getCostSum()
{
    // This reads m_result, the last taken result, so a load still running does not change it.
    return m_result.costTotal;
}

double ModelReportRestGoods::getCostRetail()
{
    return m_result.retailTotal;
}

QString ModelReportRestGoods::describeFilters()
{
    // Only the start date is described, since this report needs no end date.
    const QString text = QStringLiteral("На дату: %1").arg(m_dateFrom.toString(QStringLiteral("dd.MM.yyyy")));
    return text + storagePlacesText();
}

bool ModelReportRestGoods::buildReport()
{
    // The columns follow the options of every load, a failed one too; a view learns of them in its reset.
    setBuiltColumns(restGoodsColumns(m_showMemo));

    setProgress(0.0, QStringLiteral("Загружается список товаров"));
    // An unset date becomes today and stays in m_dateFrom for the following loads.
    if (m_dateFrom == unsetDate())
        m_dateFrom = QDate::currentDate();

    setProgress(0.1, QStringLiteral("Загружаются итоги по стоимостям"));
    const DaoResult<QList<Vorel::RepRestGoodsItemPlain>> costRows
        = dao()->getRepRestGoodsPlain(m_dateFrom, m_showDeleted, true);
    if (checkLoadStep(
            QStringLiteral("loadData - RepRestGoods (GoodsBalanceCost)"), costRows.error, int(costRows.value.size())))
        return false;

    setProgress(0.2, QStringLiteral("Группируются итоги по местам"));
    const DaoResult<QList<Vorel::RepRestGoodsItemPlain>> totalRows
        = dao()->getRepRestGoodsPlain(m_dateFrom, m_showDeleted, false);
    if (checkLoadStep(QStringLiteral("loadData - RepRestGoods (GoodsBalanceTotal)"), totalRows.error,
            int(totalRows.value.size())))
        return false;

    setProgress(0.3, QStringLiteral("Строится отчет"));
    m_built = generateReport(
        costRows.value, totalRows.value, m_storageIds, m_salesGroupIds, m_showDeleted, progressCallback());
    // The description is updated only once both requests succeed.
    setFilterDescription(describeFilters());
    return true;
}

void ModelReportRestGoods::takeBuiltRows()
{
    // m_built is reset after the swap so the previous result is freed.
    std::swap(m_result, m_built);
    m_built = RepRestGoodsResult();
}
