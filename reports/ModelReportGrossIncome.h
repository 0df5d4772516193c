#pragma once

#include "GoodsSaleOperationsGroupedPlain.h"
#include "StorageReportModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class Dao;

/** Ascending by goods name, case-sensitive, by UTF-16 code units; rows of equal names keep their order. */
void sortSaleOperationsByGoodsName(QList<Vorel::GoodsSaleOperationsGroupedPlain> *rows);

/**
 * Sorts the goods rows by name and appends the totals row "ИТОГО" with the plain (unrounded) sums
 * of quantity, cost and retail value. progress gets 0.2 to 1.0 once per 1000 rows and must be set.
 */
void appendGrossIncomeTotals(
    QList<Vorel::GoodsSaleOperationsGroupedPlain> *rows, const std::function<void(double)> &progress);

/**
 * Sales and gross income per goods item over a period: the checks, refunds and cancellations of
 * each goods item summed by the server, shown as quantity sold, cost, retail value, gross income
 * and current price, sorted by name and followed by a totals row. Optionally only some storage
 * places.
 *
 * The server keeps the sums signed as stock movements (a sale has a negative quantity and cost);
 * the table shows quantity and cost negated, so that a sale reads positive.
 */
class ModelReportGrossIncome : public StorageReportModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    explicit ModelReportGrossIncome(Dao *dao);
    ~ModelReportGrossIncome() override;

public:
    /** Start date unset, every storage place; the end date stays. Does not reload. */
    void resetFilters() override;

protected:
    int tableRowCount() const override;
    QString cellText(int row, int column) const override;
    QVariant cellColor(int row, int column) const override;
    bool cellBold(int row, int column) const override;
    QStringList searchFields(int row) const override;
    bool buildReport() override;
    void takeBuiltRows() override;

private:
    bool isTotalsRow(int row) const { return row == m_rows.size() - 1; }
    QString describeFilters();

    /** The goods rows in name order and, after a successful load, the totals row. */
    QList<Vorel::GoodsSaleOperationsGroupedPlain> m_rows;
    /** The rows of the running load, until takeBuiltRows shows them. */
    QList<Vorel::GoodsSaleOperationsGroupedPlain> m_built;
};
