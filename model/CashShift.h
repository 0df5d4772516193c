/*
 * Declares the shift report's JSON key names, its constructors, its JSON writer and one getter per
 * counter or sum. There is no setter, so values change only by building a new object from JSON or
 * a FieldSource. Copying goes through JSON too. Counts are int and sums are double, each 0 until
 * read.
 */
#pragma once

#include "Document.h"

#include <QMetaType>

namespace Vorel {

/**
 * The report of a closed cash shift with its counters and sums. The counters come either from the
 * top level of the document or, with newer tills, from the first element of "CurrCounters".
 * Read-only in this program: it is only printed.
 */
class CashShift : public Document
{
public:
    // These four keys are read from the top level only, never from "CurrCounters".
    static constexpr QLatin1String kShiftOpening {"ShiftOpening"};
    static constexpr QLatin1String kFirstSaleNumber {"FirstSaleNumber"};
    static constexpr QLatin1String kLastSaleNumber {"LastSaleNumber"};
    static constexpr QLatin1String kShiftOpenDate {"ShiftOpenDate"};
    // From here to kSaleOtherSum the keys are read from the chosen counter source and written flat
    // by toJson.
    static constexpr QLatin1String kSaleCount {"SaleCount"};
    static constexpr QLatin1String kDepositCount {"DepositCount"};
    static constexpr QLatin1String kDepositSum {"DepositSum"};
    static constexpr QLatin1String kWithdrawCount {"WithdrawCount"};
    static constexpr QLatin1String kWithdrawSum {"WithdrawSum"};
    static constexpr QLatin1String kIssuingCashCount {"IssuingCashCount"};
    static constexpr QLatin1String kIssuingCashSum {"IssuingCashSum"};
    static constexpr QLatin1String kMoneyBackCount {"MoneyBackCount"};
    static constexpr QLatin1String kMoneyBackSum {"MoneyBackSum"};
    static constexpr QLatin1String kRollbackCount {"RollbackCount"};
    static constexpr QLatin1String kRollbackSum {"RollbackSum"};
    static constexpr QLatin1String kCancelCount {"CancelCount"};
    static constexpr QLatin1String kCancelSum {"CancelSum"};
    static constexpr QLatin1String kCorrectionCount {"CorrectionCount"};
    static constexpr QLatin1String kCorrectionSum {"CorrectionSum"};
    static constexpr QLatin1String kMarkSISaleCount {"MarkSISaleCount"};
    static constexpr QLatin1String kMarkSISaleSum {"MarkSISaleSum"};
    static constexpr QLatin1String kMarkUKZSaleCount {"MarkUKZSaleCount"};
    static constexpr QLatin1String kMarkUKZSaleSum {"MarkUKZSaleSum"};
    static constexpr QLatin1String kMarkSIMoneyBackCount {"MarkSIMoneyBackCount"};
    static constexpr QLatin1String kMarkUKZMoneyBackCount {"MarkUKZMoneyBackCount"};
    static constexpr QLatin1String kMarkSIRollbackCount {"MarkSIRollbackCount"};
    static constexpr QLatin1String kMarkUKZRollbackCount {"MarkUKZRollbackCount"};
    static constexpr QLatin1String kDiscountSum {"DiscountSum"};
    static constexpr QLatin1String kAdvanceSum {"AdvanceSum"};
    static constexpr QLatin1String kSaleSum {"SaleSum"};
    static constexpr QLatin1String kSaleCashlessSum {"SaleCashlessSum"};
    static constexpr QLatin1String kSaleCashSum {"SaleCashSum"};
    static constexpr QLatin1String kSaleOtherSum {"SaleOtherSum"};
    /** Older tills spell the cashless sum with a capital L; read when the usual key is missing. */
    static constexpr QLatin1String kSaleCashLessSumOld {"SaleCashLessSum"};
    // Only an array value selects its first element as the counter source; any other value is
    // ignored.
    static constexpr QLatin1String kCurrCounters {"CurrCounters"};
    // Read only when Document left the signature empty.
    static constexpr QLatin1String kUid {"UID"};
    // Read as text only when Position is earlier than ShiftOpenDate.
    static constexpr QLatin1String kDate {"Date"};

    /** The record read from {}, with a fresh Id. */
    CashShift();
    explicit CashShift(const QJsonObject &json);
    // The one constructor that reads: the others build a FieldSource and delegate to it.
    explicit CashShift(FieldSource &fields);
    // A round trip through toJson(false), not a member-wise copy.
    CashShift(const CashShift &other);
    CashShift(CashShift &&other) noexcept = default;
    CashShift &operator=(const CashShift &other) = default;
    CashShift &operator=(CashShift &&other) noexcept = default;

    // Adds every counter and sum at the top level on top of Document's keys; it never writes
    // "SaleCashLessSum" itself.
    QJsonObject toJson(bool compact) const override;
    ~CashShift() override;
    QString typeName() const override;
    QString collectionName() const override;
    /** "смена <Number>". */
    QString documentTitle() const override;

    bool shiftOpening() const { return m_shiftOpening; }
    int firstSaleNumber() const { return m_firstSaleNumber; }
    int lastSaleNumber() const { return m_lastSaleNumber; }
    // Compared with Position in the constructor to decide whether "Date" replaces it.
    const QDateTime &shiftOpenDate() const { return m_shiftOpenDate; }
    int saleCount() const { return m_saleCount; }
    int depositCount() const { return m_depositCount; }
    double depositSum() const { return m_depositSum; }
    int withdrawCount() const { return m_withdrawCount; }
    double withdrawSum() const { return m_withdrawSum; }
    int issuingCashCount() const { return m_issuingCashCount; }
    double issuingCashSum() const { return m_issuingCashSum; }
    int moneyBackCount() const { return m_moneyBackCount; }
    double moneyBackSum() const { return m_moneyBackSum; }
    int rollbackCount() const { return m_rollbackCount; }
    double rollbackSum() const { return m_rollbackSum; }
    int cancelCount() const { return m_cancelCount; }
    double cancelSum() const { return m_cancelSum; }
    int correctionCount() const { return m_correctionCount; }
    double correctionSum() const { return m_correctionSum; }
    // The Mark counters come from the same source as the other counters; sales have a count and a
    // sum, money-backs and rollbacks only a count.
    int markSISaleCount() const { return m_markSISaleCount; }
    double markSISaleSum() const { return m_markSISaleSum; }
    int markUKZSaleCount() const { return m_markUKZSaleCount; }
    double markUKZSaleSum() const { return m_markUKZSaleSum; }
    int markSIMoneyBackCount() const { return m_markSIMoneyBackCount; }
    int markUKZMoneyBackCount() const { return m_markUKZMoneyBackCount; }
    int markSIRollbackCount() const { return m_markSIRollbackCount; }
    int markUKZRollbackCount() const { return m_markUKZRollbackCount; }
    double discountSum() const { return m_discountSum; }
    double advanceSum() const { return m_advanceSum; }
    // Also becomes TotalSum when Document read a TotalSum of 0.
    double saleSum() const { return m_saleSum; }
    // From SaleCashlessSum when it is a number, else from SaleCashLessSum, else 0.
    double saleCashlessSum() const { return m_saleCashlessSum; }
    double saleCashSum() const { return m_saleCashSum; }
    double saleOtherSum() const { return m_saleOtherSum; }

private:
    // Every member below is set once by the constructor and never changed afterwards.
    bool m_shiftOpening = false;
    int m_firstSaleNumber = 0;
    int m_lastSaleNumber = 0;
    QDateTime m_shiftOpenDate;
    int m_saleCount = 0;
    int m_depositCount = 0;
    double m_depositSum = 0;
    int m_withdrawCount = 0;
    double m_withdrawSum = 0;
    int m_issuingCashCount = 0;
    double m_issuingCashSum = 0;
    int m_moneyBackCount = 0;
    double m_moneyBackSum = 0;
    int m_rollbackCount = 0;
    double m_rollbackSum = 0;
    int m_cancelCount = 0;
    double m_cancelSum = 0;
    int m_correctionCount = 0;
    double m_correctionSum = 0;
    int m_markSISaleCount = 0;
    double m_markSISaleSum = 0;
    int m_markUKZSaleCount = 0;
    double m_markUKZSaleSum = 0;
    int m_markSIMoneyBackCount = 0;
    int m_markUKZMoneyBackCount = 0;
    int m_markSIRollbackCount = 0;
    int m_markUKZRollbackCount = 0;
    double m_discountSum = 0;
    double m_advanceSum = 0;
    double m_saleSum = 0;
    double m_saleCashlessSum = 0;
    double m_saleCashSum = 0;
    double m_saleOtherSum = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::CashShift)
