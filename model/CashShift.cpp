#include "CashShift.h"

namespace Vorel {

namespace {

// An invalid date-time counts as earlier than any valid one; two invalid ones are equal.
bool isEarlier(const QDateTime &left, const QDateTime &right)
{
    if (!left.isValid())
        return right.isValid();
    return right.isValid() && left < right;
}

} // namespace

CashShift::CashShift()
    : CashShift(QJsonObject())
{
}

CashShift::CashShift(const QJsonObject &json)
    : Document(json)
{
    // The shift keys are looked up, not taken: the writer puts every one of them back anyway.
    m_shiftOpening = json.value(kShiftOpening).toBool(false);
    m_firstSaleNumber = json.value(kFirstSaleNumber).toInt(0);
    m_lastSaleNumber = json.value(kLastSaleNumber).toInt(0);
    m_shiftOpenDate = dateTimeFromText(json.value(kShiftOpenDate).toString());

    QJsonObject source = json;
    const QJsonValue counters = json.value(kCurrCounters);
    if (counters.isArray()) {
        const QJsonArray list = counters.toArray();
        source = list.isEmpty() ? QJsonObject() : list.first().toObject();
    }

    m_saleCount = source.value(kSaleCount).toInt(0);
    m_saleSum = source.value(kSaleSum).toDouble(0);
    m_saleCashSum = source.value(kSaleCashSum).toDouble(0);
    const QJsonValue cashless = source.value(kSaleCashlessSum);
    m_saleCashlessSum = cashless.isDouble() ? cashless.toDouble() : source.value(kSaleCashLessSumOld).toDouble(0);
    m_saleOtherSum = source.value(kSaleOtherSum).toDouble(0);
    m_moneyBackCount = source.value(kMoneyBackCount).toInt(0);
    m_moneyBackSum = source.value(kMoneyBackSum).toDouble(0);
    m_rollbackCount = source.value(kRollbackCount).toInt(0);
    m_rollbackSum = source.value(kRollbackSum).toDouble(0);
    m_depositCount = source.value(kDepositCount).toInt(0);
    m_depositSum = source.value(kDepositSum).toDouble(0);
    m_withdrawCount = source.value(kWithdrawCount).toInt(0);
    m_withdrawSum = source.value(kWithdrawSum).toDouble(0);
    m_issuingCashCount = source.value(kIssuingCashCount).toInt(0);
    m_issuingCashSum = source.value(kIssuingCashSum).toDouble(0);
    m_cancelCount = source.value(kCancelCount).toInt(0);
    m_cancelSum = source.value(kCancelSum).toDouble(0);
    m_correctionCount = source.value(kCorrectionCount).toInt(0);
    m_correctionSum = source.value(kCorrectionSum).toDouble(0);
    m_markSISaleCount = source.value(kMarkSISaleCount).toInt(0);
    m_markSISaleSum = source.value(kMarkSISaleSum).toDouble(0);
    m_markUKZSaleCount = source.value(kMarkUKZSaleCount).toInt(0);
    m_markUKZSaleSum = source.value(kMarkUKZSaleSum).toDouble(0);
    m_markSIMoneyBackCount = source.value(kMarkSIMoneyBackCount).toInt(0);
    m_markUKZMoneyBackCount = source.value(kMarkUKZMoneyBackCount).toInt(0);
    m_markSIRollbackCount = source.value(kMarkSIRollbackCount).toInt(0);
    m_markUKZRollbackCount = source.value(kMarkUKZRollbackCount).toInt(0);
    m_discountSum = source.value(kDiscountSum).toDouble(0);
    m_advanceSum = source.value(kAdvanceSum).toDouble(0);

    if (number().isEmpty())
        setNumber(QString::number(source.value(kNumber).toInt(0)));
    if (signature().isEmpty())
        setSignature(source.value(kUid).toString());
    if (totalSum() == 0 && m_saleSum != 0)
        setTotalSum(m_saleSum);
    if (isEarlier(position(), m_shiftOpenDate))
        setPosition(dateTimeFromText(source.value(kDate).toString()));
}

CashShift::CashShift(const CashShift &other)
    : CashShift(other.toJson(false))
{
}

CashShift::~CashShift() = default;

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
    return QStringLiteral("CashDocuments");
}

QString CashShift::documentTitle() const
{
    return QStringLiteral("смена %1").arg(number());
}

} // namespace Vorel
