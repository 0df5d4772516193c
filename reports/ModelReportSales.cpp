/*
 * Builds a sales pivot with one row per goods name and barcode and one column per period label
 * (day, ISO week, month, quarter or year); each cell is that item's sales in that period, rounded
 * to the kopeck as it is added. buildReport fetches the sale records, buildSalesPivot makes the
 * pivot in two passes over them, and the period columns are then set from its labels.
 * takeBuiltRows swaps the pivot into m_pivot, which the cells, the grand total and the spreadsheet
 * export read. The export writes the pivot without the number column to a fixed file name in the
 * documents folder and opens it.
 */
#include "ModelReportSales.h"

#include "Dao.h"
#include "DataObject.h"
#include "ModelVAT.h"
#include "XlsxSheet.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {
const QString kLogTag = QStringLiteral("Model_RepS");
const QString kExportTitle = QStringLiteral("Продажи товаров");
// Name given to records that arrive with an empty goods name, so they still group into a row.
const QString kNoName = QStringLiteral("ТОВАР/УСЛУГА");
const QString kAnyVat = QStringLiteral("Любые НДС");
// Count of the Column entries: table column c ≥ 4 shows period c − 4 of the pivot.
constexpr int kFixedColumns = 4;
constexpr int kPeriodWidth = 80;

enum Column
{
    ColNumber,
    ColGoods,
    ColBarcode,
    ColVendorCode,
};

// The same titles feed the table columns and the spreadsheet header, so the two stay in step.
const QStringList &fixedTitles()
{
    static const QStringList titles {
        QStringLiteral("Номер"), QStringLiteral("Наименование"), QStringLiteral("Штрихкод"), QStringLiteral("Артикул")};
    return titles;
}

/** The fixed columns, then one bold teal column per period label. */
QList<ColumnLook> salesColumns(const QStringList &labels)
{
    const QColor black(QStringLiteral("black"));
    QList<ColumnLook> columns {
        {fixedTitles().at(ColNumber), 40, false, black, Qt::AlignRight},
        {fixedTitles().at(ColGoods), 450, false, black, Qt::AlignLeft},
        {fixedTitles().at(ColBarcode), 120, false, black, Qt::AlignLeft},
        {fixedTitles().at(ColVendorCode), 120, false, black, Qt::AlignLeft},
    };
    for (const QString &label : labels)
        columns.append({label, kPeriodWidth, true, emphasisColor(), Qt::AlignRight});
    return columns;
}

ReportSetup salesSetup()
{
    // Only the fixed columns, since the period columns follow each load; a failed load leaves no rows.
    return ReportSetup {kLogTag, kExportTitle, salesColumns({}), QString()};
}

// Half up to the kopeck after every addition, so that a cell and the total are what a cashier adds up.
double addRounded(double sum, double amount)
{
    // For example, 0.1 + 0.2 gives 0.3 exactly at the kopeck instead of 0.30000000000000004.
    return Vorel::roundTo(sum + amount, 2);
}

// The result is always false, so a caller can return the call directly.
bool fail(QString *errorText, const QString &message)
{
    if (errorText)
        *errorText = message;
    return false;
}
} // namespace

QString salesPeriodLabel(const QDate &date, const QString &code)
{
    if (code == QLatin1String("d"))
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    if (code == QLatin1String("w")) {
        int weekYear = 0;
        const int week = date.weekNumber(&weekYear);
        // The ISO week-year is used, not date.year(), so late-December days in week 1 take the
        // next year's label. The week is padded to two digits, so week 5 reads "05" and sorts
        // before week 12.
        return QStringLiteral("%1 нед %2").arg(weekYear).arg(week, 2, 10, QLatin1Char('0'));
    }
    if (code == QLatin1String("m"))
        return QStringLiteral("%1.%2").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0'));
    if (code == QLatin1String("q"))
        return QStringLiteral("%1 КВ %2").arg(date.year()).arg((date.month() - 1) / 3 + 1);
    if (code == QLatin1String("y"))
        return QString::number(date.year());
    // Any other code gives an empty label for every day, so the pivot gets a single column with an
    // empty title.
    return QString();
}

RepSalesPivot buildSalesPivot(QList<Vorel::RepSalesItemPlain> &records, const QString &groupingCode,
    const QStringList &salesGroupIds, const std::function<void(double)> &progress)
{
    // The callback is called unconditionally below, so it must be set.
    Q_ASSERT(progress);
    RepSalesPivot pivot;
    progress(0.5);

    // Each record finds its row and column through a table, not by a search through the rows: the
    // pivot of two hundred thousand sale rows stays linear. A period's label is made once per day.
    QHash<qint64, QString> labelOfDay;
    // Each label is cached by Julian day, so salesPeriodLabel runs once per distinct day and not
    // once per record.
    const auto labelOf = [&](const QDate &day) -> QString {
        const qint64 key = day.toJulianDay();
        auto found = labelOfDay.constFind(key);
        if (found == labelOfDay.constEnd())
            found = labelOfDay.insert(key, salesPeriodLabel(day, groupingCode));
        return found.value();
    };
    // The first row of each goods name and barcode, as a search from the top would find it.
    QHash<QString, QHash<QString, int>> rowOfGoods;
    // The lookup is a two-level hash, name then barcode; -1 means the pair has no row yet.
    const auto rowOf = [&](const Vorel::RepSalesItemPlain &record) {
        const auto byName = rowOfGoods.constFind(record.goods());
        return byName == rowOfGoods.constEnd() ? -1 : byName->value(record.barcode(), -1);
    };
    QSet<QString> labelSet;

    // first and last are only written to the log below.
    QDate first;
    QDate last;
    for (Vorel::RepSalesItemPlain &record : records) {
        if (record.saleDate().isValid()) {
            if (!first.isValid() || record.saleDate() < first)
                first = record.saleDate();
            if (!last.isValid() || record.saleDate() > last)
                last = record.saleDate();
        }
        // Columns come from every record with a non-zero sum, before the sales group filter, so a
        // period can show as a column with no sums in the shown rows.
        if (record.sum() != 0) {
            const QString label = labelOf(record.saleDate());
            if (!labelSet.contains(label)) {
                labelSet.insert(label);
                pivot.labels.append(label);
            }
        }
        if (!salesGroupIds.isEmpty() && !salesGroupIds.contains(record.salesGroup()))
            continue;
        // The empty name is replaced in the caller's list itself; the second pass relies on it to
        // find the row that was made under kNoName.
        if (record.goods().isEmpty())
            record.setGoods(kNoName);
        // A record with a zero sum makes no row. The row keeps the first record seen for its texts
        // and deleted flag.
        if (record.sum() != 0 && rowOf(record) < 0) {
            rowOfGoods[record.goods()].insert(record.barcode(), int(pivot.goods.size()));
            pivot.goods.append(record);
        }
    }

    progress(0.8);
    logDebug(kLogTag, nullptr,
        QStringLiteral("==========> Determine min max date %1 %2 columns %3 rows %4")
            .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate), QString::number(pivot.labels.size()),
                QString::number(pivot.goods.size())));

    // Labels sort as text, which for a single grouping code matches time order thanks to the zero
    // padding above.
    std::sort(pivot.labels.begin(), pivot.labels.end());
    QHash<QString, qsizetype> columnOfLabel;
    for (qsizetype column = 0; column < pivot.labels.size(); ++column)
        columnOfLabel.insert(pivot.labels.at(column), column);
    // The matrix is zero-filled, one list per row, each as long as the label list.
    pivot.sums = QList<QList<double>>(pivot.goods.size(), QList<double>(pivot.labels.size(), 0.0));
    for (const Vorel::RepSalesItemPlain &record : std::as_const(records)) {
        const qsizetype column = columnOfLabel.value(labelOf(record.saleDate()), -1);
        const int row = rowOf(record);
        // Records of a group filtered out, or with a zero-sum-only label, find no row or column
        // and are skipped.
        if (column < 0 || row < 0)
            continue;
        pivot.sums[row][column] = addRounded(pivot.sums[row][column], record.sum());
        // The grand total adds only sums that landed in a cell, so it matches the table.
        pivot.grandTotal = addRounded(pivot.grandTotal, record.sum());
    }
    return pivot;
}

bool writeSalesPivotToXlsx(const RepSalesPivot &pivot, const QString &filePath, QString *errorText)
{
    if (errorText)
        errorText->clear();
    XlsxSheet sheet(filePath);
    // The number column is left out, so the goods name is sheet column 0 and period k is column 3
    // + k.
    const QStringList titles = fixedTitles().mid(ColGoods);
    for (int col = 0; col < titles.size(); ++col)
        sheet.writeText(0, col, titles.at(col));
    for (int k = 0; k < pivot.labels.size(); ++k)
        sheet.writeText(0, int(titles.size()) + k, pivot.labels.at(k));
    // Rows stop being written once the sheet reports a failure; save() below then returns that
    // reason.
    for (int row = 0; row < pivot.goods.size() && sheet.failure() == XlsxSheet::Failure::None; ++row) {
        const Vorel::RepSalesItemPlain &goods = pivot.goods.at(row);
        sheet.writeText(row + 1, 0, goods.goods());
        sheet.writeText(row + 1, 1, goods.barcode());
        sheet.writeText(row + 1, 2, goods.vendorCode());
        const QList<double> &sums = pivot.sums.at(row);
        for (int k = 0; k < sums.size(); ++k) {
            // Zero cells stay blank, as they do in the table.
            if (sums.at(k) != 0)
                sheet.writeNumber(row + 1, int(titles.size()) + k, sums.at(k));
        }
    }
    if (!sheet.save()) {
        return fail(errorText,
            QStringLiteral("файл %1 не сохранен: %2").arg(QDir::toNativeSeparators(filePath), sheet.failureReason()));
    }
    return true;
}

bool exportSalesPivotToXlsx(const RepSalesPivot &pivot, QString *errorText, QString *savedPath)
{
    if (errorText)
        errorText->clear();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return fail(errorText, QStringLiteral("не найдена папка документов"));
    if (!QDir().mkpath(documents))
        return fail(errorText, QStringLiteral("не удалось создать папку %1").arg(documents));
    // The file name is fixed, so each export goes to the same path.
    const QString filePath = QDir::toNativeSeparators(QDir(documents).filePath(kExportTitle + QStringLiteral(".xlsx")));
    if (!writeSalesPivotToXlsx(pivot, filePath, errorText))
        return false;
    if (savedPath)
        *savedPath = filePath;
    // The file is opened with the desktop's default handler; the result of openUrl does not change
    // the return value.
    QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
    return true;
}

ModelReportSales::ModelReportSales(Dao *dao)
    : ReportTableModel(dao, salesSetup())
{
    logDebug(kLogTag, this, QStringLiteral("ModelReportSales"));
}

ModelReportSales::~ModelReportSales() = default;

QString ModelReportSales::getTotalSum()
{
    // Two decimals, as the cells show.
    return fixedToText(m_pivot.grandTotal, 2);
}

QString ModelReportSales::getGoodsOfRow(int row)
{
    if (row < 0 || row >= tableRowCount())
        return QString();
    return m_pivot.goods.at(row).goods();
}

int ModelReportSales::tableRowCount() const
{
    return int(m_pivot.goods.size());
}

QString ModelReportSales::cellText(int row, int column) const
{
    const Vorel::RepSalesItemPlain &goods = m_pivot.goods.at(row);
    switch (column) {
    case ColNumber:
        return QString::number(row + 1);
    case ColGoods:
        return goods.goods();
    case ColBarcode:
        return goods.barcode();
    case ColVendorCode:
        return goods.vendorCode();
    default: {
        // Period columns start after the fixed columns: column 5 reads sums[row][1]. A zero sum
        // shows as an empty cell.
        const double sum = m_pivot.sums.at(row).at(column - kFixedColumns);
        return sum == 0 ? QString() : fixedToText(sum, 2);
    }
    }
}

QVariant ModelReportSales::cellColor(int row, int column) const
{
    // The deleted flag is that of the record that created the row.
    if (m_pivot.goods.at(row).goodsDeleted())
        return QColor(QStringLiteral("gray"));
    // No rounding is needed here, since each cell is already kept at the kopeck by addRounded.
    if (column >= kFixedColumns && m_pivot.sums.at(row).at(column - kFixedColumns) < 0)
        return QColor(QStringLiteral("red"));
    return ReportTableModel::cellColor(row, column);
}

QStringList ModelReportSales::searchFields(int row) const
{
    const Vorel::RepSalesItemPlain &goods = m_pivot.goods.at(row);
    return {goods.goods(), goods.barcode(), goods.vendorCode()};
}

void ModelReportSales::resetFilters()
{
    ReportTableModel::resetFilters();
    // The end date is reset here as well as the base filters, since this report uses a period.
    m_dateTo = unsetDate();
    m_kassaIds.clear();
    m_userIds.clear();
    m_salesGroupIds.clear();
    m_groupingCode.clear();
    m_groupingText.clear();
    // -1 is the "any rate" value that getVatChoices offers first.
    m_vatRate = -1.0;
    m_vatText.clear();
}

void ModelReportSales::setFilterKassaMap(QVariantMap mapValues)
{
    m_kassaIds = tickedIds(mapValues, "setFilterKassaMap");
}

void ModelReportSales::setFilterUsersMap(QVariantMap mapValues)
{
    m_userIds = tickedIds(mapValues, "setFilterUsersMap");
}

void ModelReportSales::setFilterSalesGroupMap(QVariantMap mapValues)
{
    m_salesGroupIds = tickedIds(mapValues, "setFilterSalesGroupMap");
}

void ModelReportSales::setFilterGroupByDays(QString value, QString text)
{
    // The code goes to salesPeriodLabel on the next load: "d", "w", "m", "q" or "y"; the text is
    // only logged.
    m_groupingCode = value;
    m_groupingText = text;
    logDebug(kLogTag, this, QStringLiteral("setFilterGroupByDays>: [%1] [%2]").arg(value, text));
}

void ModelReportSales::setFilterVAT(double value, QString text)
{
    m_vatRate = value;
    m_vatText = text;
    logDebug(kLogTag, this, QStringLiteral("setFilterVAT>: [%1] [%2]").arg(QString::number(value), text));
}

QVariantList ModelReportSales::getVatChoices() const
{
    const auto choice = [](const QVariant &text, const QVariant &rate) {
        return QVariantMap {{QStringLiteral("fldText"), text}, {QStringLiteral("fldValue"), rate}};
    };
    // The "any rate" choice always comes first and is the only one when no VAT list is set.
    QVariantList choices {choice(kAnyVat, -1.0)};
    if (!m_vatList)
        return choices;
    for (int row = 0; row < m_vatList->rowCount(); ++row) {
        const QModelIndex index = m_vatList->index(row);
        const QVariant rate = index.data(TextValueListModel::ValueRole);
        // "No VAT" shares the value -1 with "any rate", which stands first in its place.
        if (rate.toDouble() < 0)
            continue;
        choices.append(choice(index.data(TextValueListModel::TextRole), rate));
    }
    return choices;
}

bool ModelReportSales::writeSpreadsheet(QString *reason, QString *path)
{
    return exportSalesPivotToXlsx(m_pivot, reason, path);
}

bool ModelReportSales::buildReport()
{
    // An unset start becomes today, and an unset or earlier end becomes the start, so with no
    // dates set the report covers one day.
    if (m_dateFrom == unsetDate())
        m_dateFrom = QDate::currentDate();
    if (m_dateTo == unsetDate() || m_dateTo < m_dateFrom)
        m_dateTo = m_dateFrom;

    setProgress(0.1, QStringLiteral("Загружаются продажи"));
    DaoResult<QList<Vorel::RepSalesItemPlain>> records
        = dao()->getRepSales(m_dateFrom, m_dateTo.addDays(1), m_kassaIds, m_userIds, m_vatRate);
    // A failed request is logged and shown once the reset is closed; the table then holds no rows.
    checkLoadStep(QStringLiteral("loadData"), records.error, int(records.value.size()));

    setProgress(0.2, QStringLiteral("Строится отчет"));
    // The records are passed by reference because buildSalesPivot renames empty goods names in
    // them.
    m_built = buildSalesPivot(records.value, m_groupingCode, m_salesGroupIds, progressCallback());
    // The period columns are set from this pivot's labels, so the header matches the sums of the
    // same load.
    setBuiltColumns(salesColumns(m_built.labels));
    return true;
}

void ModelReportSales::takeBuiltRows()
{
    // m_built is reset after the swap so the previous pivot is freed.
    std::swap(m_pivot, m_built);
    m_built = RepSalesPivot();
}
