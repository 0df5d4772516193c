#pragma once

#include "JCashDocument.h"
#include "TableModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Dao;

/**
 * The journal of cash documents: one day (at most 2000 documents) or the latest 100, narrowed by
 * operation kind, cash box, author and payment kind, with totals per operation kind and the HTML
 * page of any listed document. Read-only; rows and totals change only in loadData().
 *
 * Sums are signed: refunds, withdrawals, issuings and cancellations count negative.
 */
class ModelJCashDocuments : public TableModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    explicit ModelJCashDocuments(Dao *dao);
    ~ModelJCashDocuments() override;

    /** The column of the cash box's name, looked up in the cash boxes. */
    static constexpr int kCashBoxColumn = 5;

signals:
    /** Asks for the name of the cash box with that serial; unanswered, the cash-box column stays empty. */
    QString sgnFindDescriptionBySerial(QString serial);
    /** After every load: the row-limit notice when the server's answer was cut at the limit, else "". */
    void sgnShowLimitInfo(QString errorText);

public slots:
    /** Redraws the rows as loaded; asks nothing of the server. */
    void refresh();

public:
    /**
     * Asks the server for the documents of the chosen day (or the latest ones) and keeps those that
     * pass the filters. Does nothing while the chosen date cannot be read.
     */
    Q_INVOKABLE void loadData();
    /** No date, every operation kind, cash box and user; the payment-kind filter stays. Does not reload. */
    Q_INVOKABLE void resetFilters();
    /**
     * The day to load (the time of day is dropped). 31 Dec 1899 (what an empty date field gives) or
     * any earlier day means no date; an invalid date-time is a date that could not be read.
     */
    Q_INVOKABLE void setFilterDateFrom(QDateTime dtfrom);
    /** Keys: operation-kind codes ("OPR_SALE" ...); the ticked ones (value true) filter. */
    Q_INVOKABLE void setFilterOperationKindMap(QVariantMap mapValues);
    /** Keys: payment kinds as decimal texts ("1" cash, "2" bank card, "3" other). */
    Q_INVOKABLE void setFilterPaymType(QVariantMap mapValues);
    /** Keys: cash-box serials. */
    Q_INVOKABLE void setFilterKassaMap(QVariantMap mapValues);
    /** Keys: user ids. */
    Q_INVOKABLE void setFilterUsersMap(QVariantMap mapValues);
    /** The printable page of the document in row idx, fetched in full; "" (after sgnShowError) when none. */
    Q_INVOKABLE QString getHtmlOfDocument(int idx);
    /** Caption of the row's operation kind followed by its number; "" outside the rows. */
    Q_INVOKABLE QString getTitleOfDocument(int idx);
    Q_INVOKABLE double getRowsSum();
    Q_INVOKABLE double getSaleSum();
    Q_INVOKABLE int getSaleCount();
    Q_INVOKABLE double getReturnSum();
    Q_INVOKABLE int getReturnCount();
    Q_INVOKABLE double getDepositSum();
    Q_INVOKABLE int getDepositCount();
    Q_INVOKABLE double getWithdrawSum();
    Q_INVOKABLE int getWithdrawCount();
    Q_INVOKABLE double getIssuingCashSum();
    Q_INVOKABLE int getIssuingCashCount();
    Q_INVOKABLE double getCancellSum();
    Q_INVOKABLE int getCancellCount();
    /** Sales, returns and cancellations together. */
    Q_INVOKABLE double getTotalSum();
    Q_INVOKABLE int getTotalCount();
    /**
     * Writes the table to "<Documents>/Кассовые документы.xlsx", opens it and tells its name and folder
     * through sgnShowInfo; false, with the reason in getError() and through sgnShowError, when nothing was written.
     */
    Q_INVOKABLE bool exportExcel();

protected:
    int tableRowCount() const override { return int(m_rows.size()); }
    QVariant cellValue(int row, int column) const override;
    /** For the sum column "red" on a negative row and nothing outside the rows. */
    QVariant cellColor(int row, int column) const override;
    void loadRows() override;

private:
    /** A sum in kopecks, so that totals over many rows agree with the shown amounts to the kopeck. */
    struct KindTotal
    {
        double kopecks = 0;
        int count = 0;

        void add(double amount)
        {
            kopecks += amount;
            ++count;
        }
        double sum() const { return kopecks / 100.0; }
    };

    void calcTotals();
    QString cashBoxName(const QString &serial) const;

    KindTotal m_rowsTotal;
    KindTotal m_kindsTotal;
    KindTotal m_sales;
    KindTotal m_returns;
    KindTotal m_deposits;
    KindTotal m_withdrawals;
    KindTotal m_issuings;
    KindTotal m_cancellations;
    QDateTime m_filterDate;
    QStringList m_filterOperationCodes;
    QStringList m_filterSerials;
    QStringList m_filterUsers;
    QList<int> m_filterPaymentKinds;
    QList<Vorel::JCashDocument> m_rows;
    Dao *m_dao = nullptr;

    static constexpr int kColumnCount = 7;
};
