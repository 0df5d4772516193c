/*
 * Reads a shift report from JSON into fixed counters and sums and writes them back. The main
 * constructor lets Document read its keys first, then looks up the shift keys without taking them
 * and picks one source for all counters. Last, it fills Number, Signature, TotalSum and Position
 * from the shift's own data where Document left them empty, zero or earlier than the shift's
 * opening. A copy is a round trip through toJson, so it goes through the same fallbacks.
 */
#include "CashShift.h"

#include "FieldSource.h"

namespace Vorel {

namespace {

// An invalid date-time counts as earlier than any valid one; two invalid ones are equal.
bool isEarlier(const QDateTime &left, const QDateTime &right)
{
    if (!left.isValid())
        return right.isValid();
    // With left valid, an invalid right gives false.
    return right.isValid() && left < right;
}

} // namespace

CashShift::CashShift()
    : CashShift(QJsonObject())
{
}

CashShift::CashShift(const QJsonObject &json)
    : CashShift(JsonObjectFields(json).self())
{
}

CashShift::CashShift(FieldSource &fields)
    : Document(fields)
{
    // The shift keys are looked up, not taken: the writer puts every one of them back anyway.
    constexpr FieldSource::Use peek = FieldSource::Use::Peek;
    m_shiftOpening = fields.flag(kShiftOpening, peek);
    m_firstSaleNumber = fields.integer(kFirstSaleNumber, peek);
    m_lastSaleNumber = fields.integer(kLastSaleNumber, peek);
    m_shiftOpenDate = fields.dateTime(kShiftOpenDate, peek);

    // The counters stand in the first element of "CurrCounters" where a server sends that array, else
    // beside the shift's own keys.
    const QJsonValue counters = fields.value(kCurrCounters, peek);
    // A value that is not an array reads as an empty array here, and then only the other branch of
    // source is used.
    const QJsonArray counterList = counters.toArray();
    // An empty "CurrCounters" array still selects it as the source, so every counter then reads as
    // 0, even when counters stand at the top level.
    const QJsonObject firstCounters = counterList.isEmpty() ? QJsonObject() : counterList.first().toObject();
    // Example: {"CurrCounters":[{"SaleCount":3}],"SaleCount":5} gives a sale count of 3; without
    // "CurrCounters" it gives 5.
    const auto source
        = [&](QLatin1String key) { return counters.isArray() ? firstCounters.value(key) : fields.value(key, peek); };

    m_saleCount = source(kSaleCount).toInt(0);
    m_saleSum = source(kSaleSum).toDouble(0);
    m_saleCashSum = source(kSaleCashSum).toDouble(0);
    const QJsonValue cashless = source(kSaleCashlessSum);
    // A present 0 is a double and wins; only a missing or non-numeric SaleCashlessSum falls back
    // to the old spelling.
    m_saleCashlessSum = cashless.isDouble() ? cashless.toDouble() : source(kSaleCashLessSumOld).toDouble(0);
    m_saleOtherSum = source(kSaleOtherSum).toDouble(0);
    m_moneyBackCount = source(kMoneyBackCount).toInt(0);
    m_moneyBackSum = source(kMoneyBackSum).toDouble(0);
    m_rollbackCount = source(kRollbackCount).toInt(0);
    m_rollbackSum = source(kRollbackSum).toDouble(0);
    m_depositCount = source(kDepositCount).toInt(0);
    m_depositSum = source(kDepositSum).toDouble(0);
    m_withdrawCount = source(kWithdrawCount).toInt(0);
    m_withdrawSum = source(kWithdrawSum).toDouble(0);
    m_issuingCashCount = source(kIssuingCashCount).toInt(0);
    m_issuingCashSum = source(kIssuingCashSum).toDouble(0);
    m_cancelCount = source(kCancelCount).toInt(0);
    m_cancelSum = source(kCancelSum).toDouble(0);
    m_correctionCount = source(kCorrectionCount).toInt(0);
    m_correctionSum = source(kCorrectionSum).toDouble(0);
    m_markSISaleCount = source(kMarkSISaleCount).toInt(0);
    m_markSISaleSum = source(kMarkSISaleSum).toDouble(0);
    m_markUKZSaleCount = source(kMarkUKZSaleCount).toInt(0);
    m_markUKZSaleSum = source(kMarkUKZSaleSum).toDouble(0);
    m_markSIMoneyBackCount = source(kMarkSIMoneyBackCount).toInt(0);
    m_markUKZMoneyBackCount = source(kMarkUKZMoneyBackCount).toInt(0);
    m_markSIRollbackCount = source(kMarkSIRollbackCount).toInt(0);
    m_markUKZRollbackCount = source(kMarkUKZRollbackCount).toInt(0);
    m_discountSum = source(kDiscountSum).toDouble(0);
    m_advanceSum = source(kAdvanceSum).toDouble(0);

    // An empty Number becomes the integer "Number" of the same source, or "0" when that is
    // missing.
    if (number().isEmpty())
        setNumber(QString::number(source(kNumber).toInt(0)));
    if (signature().isEmpty())
        setSignature(source(kUid).toString());
    // Only a zero TotalSum takes SaleSum; a nonzero one stays, even if it differs.
    if (totalSum() == 0 && m_saleSum != 0)
        setTotalSum(m_saleSum);
    // Also replaces an invalid Position when the open date is valid; with both invalid, nothing
    // changes.
    if (isEarlier(position(), m_shiftOpenDate))
        setPosition(dateTimeFromText(source(kDate).toString()));
}

CashShift::CashShift(const CashShift &other)
    : CashShift(other.toJson(false))
{
}

CashShift::~CashShift() = default;

// The counters go to the top level; SaleCashLessSum is never written here, so its value comes back
// under SaleCashlessSum.
QJsonObject CashShift::toJson(bool compact) const
{
    QJsonObject json = Document::toJson(compact);
    json.insert(kShiftOpening, m_shiftOpening);
    json.insert(kFirstSaleNumber, m_firstSaleNumber);
    json.insert(kLastSaleNumber, m_lastSaleNumber);
    json.insert(kShiftOpenDate, dateTimeToText(m_shiftOpenDate));
    json.insert(kSaleCount, m_saleCount);
    json.insert(kDepositCount, m_depositCount);
    json.insert(kDepositSum, m_depositSum);
    json.insert(kWithdrawCount, m_withdrawCount);
    json.insert(kWithdrawSum, m_withdrawSum);
    json.insert(kIssuingCashCount, m_issuingCashCount);
    json.insert(kIssuingCashSum, m_issuingCashSum);
    json.insert(kMoneyBackCount, m_moneyBackCount);
    json.insert(kMoneyBackSum, m_moneyBackSum);
    json.insert(kRollbackCount, m_rollbackCount);
    json.insert(kRollbackSum, m_rollbackSum);
    json.insert(kCancelCount, m_cancelCount);
    json.insert(kCancelSum, m_cancelSum);
    json.insert(kCorrectionCount, m_correctionCount);
    json.insert(kCorrectionSum, m_correctionSum);
    json.insert(kMarkSISaleCount, m_markSISaleCount);
    json.insert(kMarkSISaleSum, m_markSISaleSum);
    json.insert(kMarkUKZSaleCount, m_markUKZSaleCount);
    json.insert(kMarkUKZSaleSum, m_markUKZSaleSum);
    json.insert(kMarkSIMoneyBackCount, m_markSIMoneyBackCount);
    json.insert(kMarkUKZMoneyBackCount, m_markUKZMoneyBackCount);
    json.insert(kMarkSIRollbackCount, m_markSIRollbackCount);
    json.insert(kMarkUKZRollbackCount, m_markUKZRollbackCount);
    json.insert(kDiscountSum, m_discountSum);
    json.insert(kAdvanceSum, m_advanceSum);
    json.insert(kSaleSum, m_saleSum);
    json.insert(kSaleCashlessSum, m_saleCashlessSum);
    json.insert(kSaleCashSum, m_saleCashSum);
    json.insert(kSaleOtherSum, m_saleOtherSum);
    return json;
}

QString CashShift::typeName() const
{
    return QStringLiteral("CashShift");
}

QString CashShift::collectionName() const
{
    // Shared with Check: shift reports and checks live in one collection.
    return QStringLiteral("CashDocuments");
}

QString CashShift::documentTitle() const
{
    return QStringLiteral("смена %1").arg(number());
}

} // namespace Vorel
