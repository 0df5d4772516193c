#pragma once

#include "TableModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class Dao;

/** What sets one report model apart from another, besides its rows, requests and cells. */
struct ReportSetup
{
    /** Tag of the model's log lines. */
    QString logTag;
    /** The spreadsheet's title and file name. */
    QString exportTitle;
    QList<ColumnLook> columns;
    /**
     * For a report that keeps its rows when a load fails: said before the error, while rows are shown, so
     * that they are not taken for the rows asked for. Empty for a report whose failed load shows what its
     * build left: no rows.
     */
    QString keptRowsNotice;
};

/**
 * What every report table model shares beyond the table: the period, the filter description of
 * the last load, the load itself (the report's own steps build the rows aside, then one short model
 * reset shows them; progress; the step check after each server request) and the search over the
 * rows. A report adds its rows, its requests and its cells. A cell outside the rows has no look.
 */
class ReportTableModel : public TableModel
{
    Q_OBJECT

public:
    ~ReportTableModel() override;

signals:
    /** Progress of a load, 0.0 to 1.0. */
    void sgnSetProgress(double value);
    /** Caption of the current load step. */
    void sgnSetProgressCaption(QString text);

public slots:
    void refresh();

public:
    /**
     * Runs the report; asked again while it runs (from an event handled during the load), it runs once
     * more afterwards. getError() then holds the error of the load's failed server request, empty after
     * a successful load. A date of the period that is no date (an unreadable field) runs nothing: the rows stay and the
     * operator is asked to choose the dates (kChooseDates, through sgnShowError and getError()).
     */
    Q_INVOKABLE void loadData();
    /** Start date unset; the rest per report. Does not reload. */
    Q_INVOKABLE virtual void resetFilters();
    /** 31 Dec 1899 (an empty date field) means the report's default; an invalid date is kept as it is. */
    Q_INVOKABLE void setFilterDateFrom(QDate dtfrom);
    Q_INVOKABLE void setFilterDateTo(QDate dtto);
    /** The filters of the last load in words; empty before the first load and in reports that keep none. */
    Q_INVOKABLE QString getFilterTextDescription();
    /**
     * Writes the table to "<Documents>/<report title>.xlsx", with the filter description under the
     * title, opens it and tells its name and folder through sgnShowInfo; false, with the reason in getError()
     * and sgnShowError, when nothing was written.
     */
    Q_INVOKABLE bool exportExcel();

    /** What a run with no usable period tells the operator. */
    static const QString kChooseDates;
    /** What an empty date field of a page hands over: 31 Dec 1899. */
    static QDate unsetDate();
    /** " по местам хранения:" and the names sorted and joined with ", "; "" for no names. */
    static QString storagePlacesClause(QStringList names);
    /** An unset start becomes today, an unset end the start; an end before the start stays as asked. */
    static void fillUnsetPeriod(QDate *from, QDate *to);
    /** "За период с dd.MM.yyyy по dd.MM.yyyy". */
    static QString periodText(const QDate &from, const QDate &to);

protected:
    /** dao is not owned. */
    ReportTableModel(Dao *dao, const ReportSetup &setup);

    /**
     * Whether an end date that is no date leaves the report without a period; false for a report of
     * one day and for one whose rules put its default end in place of such a date.
     */
    virtual bool needsEndDate() const { return true; }
    /** The text of a cell; row and column are within the table. */
    virtual QString cellText(int row, int column) const = 0;
    QVariant cellValue(int row, int column) const override { return cellText(row, column); }
    bool looksNeedRow() const override { return true; }
    void loadRows() override;
    QString exportSubtitle() const override { return m_filterDescription; }
    /** The goods name, barcode and vendor code of a row, which findNext looks in. */
    virtual QStringList searchFields(int row) const = 0;
    QStringList searchTexts(int row) const override;
    /**
     * The report's own steps: they build the rows aside and leave the shown ones alone, since a page
     * repaints while the server is asked. Answers false when a step failed; loadData then shows no
     * final progress.
     */
    virtual bool buildReport() = 0;
    /**
     * Makes the rows built aside the shown ones; runs inside the model reset that ends a load. Not
     * called after a failed build of a report that keeps its rows (keptRowsNotice).
     */
    virtual void takeBuiltRows() = 0;

    /**
     * Takes the error of the server request of stepName (empty when it succeeded with count rows) as the
     * model's. True when the request failed: the error is logged and shown once the reset is closed (after
     * the kept-rows notice while rows are kept); the report then stops.
     */
    bool checkLoadStep(const QString &stepName, const QString &error, int count);
    /** Emits the value and the caption, then lets the page repaint. */
    void setProgress(double value, const QString &caption);
    /** What the builders report progress through: sgnSetProgress, then the pending events. */
    std::function<void(double)> progressCallback();
    /** Lets the page repaint inside the build, as the build's own wait (Dao::turnLoopInAction). */
    void turnLoop();
    /** Shown through sgnShowError once the running load has closed its reset. */
    void showAfterLoad(const QString &text);
    /** The columns from the reset that ends the running load on, for a report whose columns follow a load. */
    void setBuiltColumns(const QList<ColumnLook> &columns) { m_builtColumns = columns; }

    Dao *dao() const { return m_dao; }
    /** The filter description from the reset that ends the running load on. */
    void setFilterDescription(const QString &text) { m_builtDescription = text; }

    QDate m_dateFrom;
    QDate m_dateTo;

private:
    Dao *m_dao = nullptr;
    QString m_filterDescription;
    QString m_keptRowsNotice;
    QString m_pendingMessage;
    std::optional<QList<ColumnLook>> m_builtColumns;
    std::optional<QString> m_builtDescription;
};
