#pragma once

#include "GoodsBalanceGroupedPlain.h"
#include "ModelReportRestGoods.h"
#include "StorageReportModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class Dao;

/** What came in and went out of one goods item over the period, by kind of operation, as shown. */
struct RepMovementItem
{
    double income = 0;
    double posting = 0;
    double move = 0;
    /** Positive for goods taken out. */
    double writeOff = 0;
    /** Positive for goods sold. */
    double sales = 0;
    double returns = 0;
};

/** Row i of the report is beginning.lines[i], movements[i] and end.lines[i], all of one goods item. */
struct RepMovementData
{
    RepRestGoodsResult beginning;
    RepRestGoodsResult end;
    QList<RepMovementItem> movements;

    void clear();
    /** True when the three lists have one entry per row and each row's lines are of one goods item. */
    bool isAligned() const;
};

/** Zeroes the figures and the totals flag of a line; keeps the texts, the date and the deleted flag. */
void clearRestAmounts(RepRestGoodsRow *line);

/**
 * Gives every goods item of either rest a line in both, in name order and at the same index: a
 * goods item with no end line ends as it began; one with no beginning line begins at 0.
 */
void mergeBeginEndRows(RepMovementData *data);

/**
 * The movement figures of every beginning line from the server's sums per goods item and kind of
 * operation. A goods item with no line is left out and logged. progress must be set; it gets 0.5
 * to 1.0 once per 300 rows.
 */
void generateGoodsBalanceMovements(RepMovementData *data, const QList<Vorel::GoodsBalanceGroupedPlain> &groupedRows,
    const std::function<void(double)> &progress);

/** mergeBeginEndRows, then generateGoodsBalanceMovements. */
void buildMovementReport(RepMovementData *data, const QList<Vorel::GoodsBalanceGroupedPlain> &groupedRows,
    const std::function<void(double)> &progress);

/**
 * Goods movement over a period: each goods item's rest on the day before the period, what came in
 * and went out during it by kind of operation, and its rest on the last day. Optionally only some
 * storage places, optionally with the deleted goods.
 *
 * A failed request is kept in getError(), logged and shown; the table is then empty.
 */
class ModelReportMovementGoods : public StorageReportModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    explicit ModelReportMovementGoods(Dao *dao);
    ~ModelReportMovementGoods() override;

public:
    /** Start date unset, every storage place, no deleted goods; the end date stays. Does not reload. */
    void resetFilters() override;
    /** "ShowDeleted": whether deleted goods are reported; a missing key means no. */
    Q_INVOKABLE void setFilterOptionsMap(QVariantMap mapValues);

    /** The rest before the period of a row; an empty line outside the table. */
    RepRestGoodsRow beginningLine(int row) const;
    /** The rest at the end of the period of a row; an empty line outside the table. */
    RepRestGoodsRow endLine(int row) const;
    /** The movement figures of a row; all 0 outside the table. */
    RepMovementItem movement(int row) const;

protected:
    int tableRowCount() const override;
    QString cellText(int row, int column) const override;
    QVariant cellColor(int row, int column) const override;
    QStringList searchFields(int row) const override;
    bool buildReport() override;
    void takeBuiltRows() override;

private:
    bool isRow(int row) const { return row >= 0 && row < tableRowCount(); }
    QString describeFilters();
    bool loadSteps();

    bool m_showDeleted = false;
    RepMovementData m_data;
    /** The rows of the running load, until takeBuiltRows shows them. */
    RepMovementData m_built;
};
