#pragma once

#include "RepSalesItemPlain.h"
#include "ReportTableModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class Dao;
class ModelVAT;

/** Sales per goods item and period: the table of the sales report and what its spreadsheet is made of. */
struct RepSalesPivot
{
    /** Every amount added to a cell, rounded to the kopeck after each addition. */
    double grandTotal = 0;
    /** The period columns, in text order. */
    QStringList labels;
    /** One per goods name and barcode, with the name, barcode, vendor code and deleted flag first met. */
    QList<Vorel::RepSalesItemPlain> goods;
    /** goods × labels, each cell rounded to the kopeck after each addition. */
    QList<QList<double>> sums;
};

/**
 * The column title of the period holding date: "d" "yyyy-MM-dd", "w" "<ISO week-year> нед <ISO week,
 * 2 digits>", "m" "yyyy.MM", "q" "yyyy КВ <1..4>", "y" "yyyy"; any other code (also empty) "".
 *
 * A week carries the year it belongs to, not the calendar year of the day: 30 and 31 Dec 2024 are
 * "2025 нед 01" and 1 Jan 2021 is "2020 нед 53", so a year's last days never add into its first week.
 */
QString salesPeriodLabel(const QDate &date, const QString &code);

/**
 * Pivots the server's sums per goods item, day and sales group. A period becomes a column as soon as a
 * record of it has a non-zero sum, whatever the group filter; a goods row is made by the first non-zero
 * record of a ticked group (every group when salesGroupIds is empty), and from then on every record of
 * that name and barcode adds to it. An empty goods name is "ТОВАР/УСЛУГА", also in records. progress gets
 * 0.5 and 0.8 and must be set.
 */
RepSalesPivot buildSalesPivot(QList<Vorel::RepSalesItemPlain> &records, const QString &groupingCode,
    const QStringList &salesGroupIds, const std::function<void(double)> &progress);

/**
 * Writes the pivot's one sheet to filePath: "Наименование", "Штрихкод", "Артикул" and the period labels,
 * then per goods row its texts (as texts, so a barcode keeps its leading zeros) and its non-zero sums as
 * numbers. False, with the reason, when no file was written.
 */
bool writeSalesPivotToXlsx(const RepSalesPivot &pivot, const QString &filePath, QString *errorText = nullptr);
/** writeSalesPivotToXlsx to "<Documents>/Продажи товаров.xlsx", opened once written; its path goes to savedPath. */
bool exportSalesPivotToXlsx(const RepSalesPivot &pivot, QString *errorText = nullptr, QString *savedPath = nullptr);

/**
 * Sales of goods over a period, summed by day, ISO week, month, quarter or year: one row per goods item,
 * one column per period, and the grand total. Optionally only some cash boxes, authors, one VAT rate
 * and some sales groups.
 *
 * The columns are the number, name, barcode and vendor code (40, 450, 120, 120 pixels), then one per
 * period (80 pixels, right-aligned, bold); the period columns change with each load, in its reset.
 */
class ModelReportSales : public ReportTableModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    explicit ModelReportSales(Dao *dao);
    ~ModelReportSales() override;

    /** The grand total with two decimals. */
    Q_INVOKABLE QString getTotalSum();
    /** The goods name of the row; empty outside the table. */
    Q_INVOKABLE QString getGoodsOfRow(int row);
    /** Both dates unset, every cash box, author and sales group, no grouping, any VAT rate. Does not reload. */
    void resetFilters() override;
    Q_INVOKABLE void setFilterKassaMap(QVariantMap mapValues);
    Q_INVOKABLE void setFilterUsersMap(QVariantMap mapValues);
    Q_INVOKABLE void setFilterSalesGroupMap(QVariantMap mapValues);
    /** value: "d", "w", "m", "q" or "y"; text: its name on the page. */
    Q_INVOKABLE void setFilterGroupByDays(QString value, QString text);
    /** value: the rate, -1 for any. */
    Q_INVOKABLE void setFilterVAT(double value, QString text);
    /** The list of VAT rates the filter offers (not owned; it outlives this model). */
    void setVatList(const ModelVAT *vatList) { m_vatList = vatList; }
    /**
     * The choices of the VAT filter as {fldText, fldValue}: "Любые НДС" (-1) first, then every rate
     * of the VAT list but its "no VAT" entry. Only the first without a VAT list.
     */
    Q_INVOKABLE QVariantList getVatChoices() const;
    const RepSalesPivot &pivot() const { return m_pivot; }

protected:
    int tableRowCount() const override;
    /** An end that is no date counts as before the start, which the report replaces by its default. */
    bool needsEndDate() const override { return false; }
    /** A zero sum is empty. */
    QString cellText(int row, int column) const override;
    /** The pivot to "<Documents>/Продажи товаров.xlsx", sums as numbers. */
    bool writeSpreadsheet(QString *reason, QString *path) override;
    /** Gray for a deleted goods item; red for a sum below 0, teal for other sums. */
    QVariant cellColor(int row, int column) const override;
    QStringList searchFields(int row) const override;
    bool buildReport() override;
    void takeBuiltRows() override;

private:
    RepSalesPivot m_pivot;
    /** The pivot of the running load, until takeBuiltRows shows it. */
    RepSalesPivot m_built;
    QStringList m_kassaIds;
    QStringList m_userIds;
    QStringList m_salesGroupIds;
    QString m_groupingCode;
    QString m_groupingText;
    double m_vatRate = -1.0;
    QString m_vatText;
    const ModelVAT *m_vatList = nullptr;
};
