#pragma once

#include "RepRestGoodsItemPlain.h"
#include "StorageReportModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class Dao;

/** One line of the goods rests: a goods item with its rest over the chosen storage places. */
struct RepRestGoodsRow
{
    QString goodsId;
    QString name;
    QString memo;
    QString barcode;
    QString vendorCode;
    /** Id of the goods item's sales group. */
    QString salesGroup;
    /** Day of the goods item's latest cost entry at the report date; invalid until set. */
    QDate balanceDate;
    double quantity = 0.0;
    double retailPrice = 0.0;
    /** quantity × retail price, to the kopeck. */
    double retailValue = 0.0;
    /** quantity × unit cost, to the kopeck. */
    double costValue = 0.0;
    /** Cost of one unit from the latest cost entry, to 4 decimals; 0 when that entry holds no quantity. */
    double unitCost = 0.0;
    bool deleted = false;
    /** Whether a quantity of a storage place was taken into the line. */
    bool hasTotals = false;
};

/** The lines of the goods rests with their totals. */
struct RepRestGoodsResult
{
    QList<RepRestGoodsRow> lines;
    double costTotal = 0.0;
    double retailTotal = 0.0;

    /** Index of the first line of that goods id (exact, case-sensitive); -1 when none. */
    int indexOfGoods(const QString &goodsId) const;
    /** Both totals summed again over the lines, rounded to the kopeck after each line. */
    void recalcTotals();
    /** Ascending by name, case-sensitive, by UTF-16 code units; equal names in no set order. */
    void sortByName();
};

/**
 * Joins the server's two aggregations at a date into one line per goods item: costRows hold each
 * goods item's latest cost entry, totalRows its latest quantity per storage place. A line's
 * quantity is the sum over the places that pass storageIds (empty: every place), valued with the
 * unit cost of the latest cost entry and with the retail price. A goods item with no cost row, not
 * in salesGroupIds (empty: every group), deleted while showDeleted is off, or with no quantity in
 * a passing place gets no line. progress, when set, gets 0.3 to 1.0 once per 300 cost rows.
 */
RepRestGoodsResult generateReport(const QList<Vorel::RepRestGoodsItemPlain> &costRows,
    const QList<Vorel::RepRestGoodsItemPlain> &totalRows, const QStringList &storageIds,
    const QStringList &salesGroupIds, bool showDeleted, const std::function<void(double)> &progress);

/**
 * The goods rests at a date: quantity, cost value and retail value of every goods item over the
 * chosen storage places, sorted by name, with the cost and retail totals. Optionally only some
 * sales groups, with the deleted goods items and with the memo column.
 *
 * A failed server request is logged, kept for getError() and shown; the table keeps the last good
 * result.
 */
class ModelReportRestGoods : public StorageReportModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    explicit ModelReportRestGoods(Dao *dao);
    ~ModelReportRestGoods() override;

public:
    /** Date unset, every storage place and sales group, no deleted goods; the memo option stays. Does not reload. */
    void resetFilters() override;
    /** Keys: sales group ids; the ticked ones filter, none ticked means every group. */
    Q_INVOKABLE void setFilterSalesGroupMap(QVariantMap mapValues);
    /**
     * "ShowDeleted": take in the deleted goods items; "ShowMemo": show the memo column (200 pixels).
     * A missing key is off. The view sees the new column count with the next load.
     */
    Q_INVOKABLE void setFilterOptionsMap(QVariantMap mapValues);
    /** Cost total of the last load. */
    Q_INVOKABLE double getCostSum();
    /** Retail total of the last load. */
    Q_INVOKABLE double getCostRetail();

protected:
    int tableRowCount() const override;
    bool needsEndDate() const override { return false; }
    QString cellText(int row, int column) const override;
    QVariant cellColor(int row, int column) const override;
    QStringList searchFields(int row) const override;
    bool buildReport() override;
    void takeBuiltRows() override;

private:
    QString describeFilters();

    QStringList m_salesGroupIds;
    bool m_showDeleted = false;
    /** As the options set it; the shown columns follow it at the next load's reset. */
    bool m_showMemo = false;
    RepRestGoodsResult m_result;
    /** The result of the running load, until takeBuiltRows shows it. */
    RepRestGoodsResult m_built;
};
