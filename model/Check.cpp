/*
 * Keeps a check's lines, discounts, payments and pre-checks, and the rules for changing them. Each
 * mutator that checks the status from Document returns silently when the status does not allow the
 * edit. Line changes then call recalcTotals so TotalSum and DiscountSum follow the lines, while
 * discount changes leave the totals as they are. Reading goes through FieldSource after Document's
 * own keys, and a copy is a round trip through toJson.
 */
#include "Check.h"

#include "FieldSource.h"

#include "JsonLists.h"

namespace Vorel {

Check::Check()
    : Check(QJsonObject())
{
}

Check::Check(const QJsonObject &json)
    : Check(JsonObjectFields(json).self())
{
}

Check::Check(FieldSource &fields)
    : Document(fields)
{
    m_refund = fields.flag(kRefund);
    m_discountSum = fields.number(kDiscountSum);
    m_createdAt = fields.dateTime(kCreatedAt);
    m_lines = fields.records<CheckLine>(kLines);
    m_discounts = fields.records<Discount>(kDiscounts);
    m_payments = fields.records<Payment>(kPayments);
    m_predChecks = fields.records<PredCheck>(kPredChecks);
}

Check::Check(const Check &other)
    : Check(other.toJson(false))
{
}

Check::~Check() = default;

QJsonObject Check::toJson(bool compact) const
{
    QJsonObject json = Document::toJson(compact);
    json.insert(kRefund, m_refund);
    json.insert(kDiscountSum, m_discountSum);
    json.insert(kCreatedAt, dateTimeToText(m_createdAt));
    // An empty list writes no key at all.
    if (!m_lines.isEmpty())
        json.insert(kLines, CheckLine::listToJson(m_lines, compact));
    if (!m_discounts.isEmpty())
        json.insert(kDiscounts, listToJson(m_discounts, compact));
    if (!m_payments.isEmpty())
        json.insert(kPayments, listToJson(m_payments, compact));
    if (!m_predChecks.isEmpty())
        json.insert(kPredChecks, listToJson(m_predChecks, compact));
    return json;
}

QString Check::typeName() const
{
    return QStringLiteral("Check");
}

QString Check::collectionName() const
{
    return QStringLiteral("CashDocuments");
}

QString Check::documentTitle() const
{
    return QStringLiteral("Кассовый чек%1").arg(m_refund ? QStringLiteral(" (возврат)") : QString());
}

void Check::initNew()
{
    // Reset before Document::initNew, which runs last.
    m_refund = false;
    // A date already set, for example one read from JSON, is kept.
    if (!m_createdAt.isValid())
        m_createdAt = QDateTime::currentDateTime();
    Document::initNew();
}

bool Check::reopen()
{
    // The payments go only with a reopen that takes place: a refused one changes nothing.
    if (!Document::reopen())
        return false;
    m_payments.clear();
    return true;
}

void Check::addGoods(const Goods &goods, double quantity)
{
    if (statusFlag() != StatusEditable)
        return;
    // Example: addGoods(g, 0) and addGoods(g, -2) both add one unit.
    if (quantity <= 0)
        quantity = 1;
    m_lines.append(CheckLine(goods, quantity));
    recalcTotals();
}

void Check::addOrMergeGoods(const Goods &goods, double quantity)
{
    if (statusFlag() != StatusEditable)
        return;
    if (quantity <= 0)
        quantity = 1;
    int merged = -1;
    // Only the first line with the same goods Id is merged; later duplicates stay.
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).goods().id() == goods.id()) {
            merged = i;
            // Example: a line of 2 and a call with 3 leave one line of 5, now at the end of the
            // list.
            quantity += m_lines.at(i).quantity();
            break;
        }
    }
    // The new line is built before the old one goes: the goods item may be that line's own.
    CheckLine line(goods, quantity);
    if (merged >= 0)
        m_lines.removeAt(merged);
    m_lines.append(std::move(line));
    recalcTotals();
}

void Check::clearLines()
{
    if (statusFlag() != StatusEditable)
        return;
    m_lines.clear();
    recalcTotals();
}

void Check::addDiscount(const Discount &discount)
{
    if (statusFlag() != StatusEditable)
        return;
    // Matching is by Id only: a discount with the same Id but other values is not added.
    for (const Discount &present : std::as_const(m_discounts)) {
        if (present.id() == discount.id())
            return;
    }
    m_discounts.append(discount);
}

void Check::removeDiscount(const Discount &discount)
{
    if (statusFlag() != StatusEditable)
        return;
    // Removes the first discount with that Id only.
    for (int i = 0; i < m_discounts.size(); ++i) {
        if (m_discounts.at(i).id() == discount.id()) {
            m_discounts.removeAt(i);
            return;
        }
    }
}

void Check::clearDiscounts()
{
    if (statusFlag() != StatusEditable)
        return;
    m_discounts.clear();
}

void Check::clearPayments()
{
    // No status check, unlike the other list edits.
    m_payments.clear();
}

void Check::addPayment(const Payment &payment)
{
    if (statusFlag() != StatusClosing)
        return;
    m_payments.append(payment);
}

bool Check::addPredCheck(const PredCheck &predCheck)
{
    // Compared by Id only; the pre-check already in is kept.
    for (const PredCheck &present : std::as_const(m_predChecks)) {
        if (present.id() == predCheck.id())
            return false;
    }
    m_predChecks.append(predCheck);
    return true;
}

void Check::recalcTotals()
{
    // Example: lines with totals 100 and 50.5 and discounts 5 and 0 give TotalSum 150.5 and
    // DiscountSum 5; the discounts list plays no part.
    double discountSum = 0;
    double total = 0;
    for (const CheckLine &line : std::as_const(m_lines)) {
        discountSum += line.discountSum();
        total += line.totalSum();
    }
    setTotalSum(roundTo(total, 2));
    m_discountSum = roundTo(discountSum, 2);
}

CheckLine Check::getLineByIdx(int index) const
{
    // A default-constructed line, not an error.
    if (!isValidLineIdx(index))
        return {};
    return m_lines.at(index);
}

void Check::removeLine(int index)
{
    // An out-of-range index is ignored in every status.
    if (!isValidLineIdx(index) || statusFlag() != StatusEditable)
        return;
    m_lines.removeAt(index);
    recalcTotals();
}

} // namespace Vorel
