#pragma once

#include "RepIncomePricesRow.h"
#include "ReportTableModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dao;

/**
 * The income prices recorded for goods items in a period, with the moment each was set and the
 * number of the warehouse document that set it, optionally of one document only; in the server's
 * order (by goods name). The server sends at most Dao::kIncomePricesLimit prices; reaching that
 * many is shown as an incomplete list. Keeps no filter description.
 */
class ModelReportIncomePrices : public ReportTableModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    explicit ModelReportIncomePrices(Dao *dao);
    ~ModelReportIncomePrices() override;

    /** Both dates unset, every document. Does not reload. */
    void resetFilters() override;
    /** Only the prices of the document with exactly that number (case-sensitive); empty for every document. */
    Q_INVOKABLE void setFilterDocNum(QString docNum);

protected:
    int tableRowCount() const override;
    /** An end that is no date counts as before the start, which the report replaces by its default. */
    bool needsEndDate() const override { return false; }
    QString cellText(int row, int column) const override;
    QStringList searchFields(int row) const override;
    bool buildReport() override;
    void takeBuiltRows() override;

private:
    QString m_docNum;
    QList<RepIncomePricesRow> m_rows;
    /** The rows of the running load, until takeBuiltRows shows them. */
    QList<RepIncomePricesRow> m_built;
};
