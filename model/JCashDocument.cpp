/*
 * Builds a journal row from any cash document and serves the journal's filters and captions. The
 * FieldSource constructor reads the author, the plain fields, the source "Type" and the payments.
 * Along the way it derives the operation kind from Type and the Refund and IsDeposit flags, looks
 * up the kind's caption and negates the total for outgoing kinds. toJson negates the total back
 * and writes the type under "SrcType".
 */
#include "JCashDocument.h"

#include "JsonLists.h"

#include <QJsonArray>

namespace Vorel {

JCashDocument::JCashDocument()
    : JCashDocument(QJsonObject())
{
}

JCashDocument::JCashDocument(const QJsonObject &json)
    : JCashDocument(JsonObjectFields(json).self())
{
}

JCashDocument::JCashDocument(FieldSource &fields)
    : DataObject(fields)
    // Made in place: a default author would draw a random Id only to be replaced.
    , m_author(fields.record<User>(kAuthor))
{
    m_number = fields.text(kNumber);
    m_position = fields.dateTime(kPosition);
    m_cashPosition = fields.dateTime(kCashPosition);
    m_serialId = fields.sharedText(kSerialId);
    m_statusFlag = fields.integer(kStatusFlag);
    m_totalSum = fields.number(kTotalSum);
    m_isDeposit = fields.flag(kIsDeposit);
    m_refund = fields.flag(kRefund);
    // "Type" stays among the kept keys: the full form carries it, so a copy derives the same kind.
    m_srcType = fields.sharedText(kType, FieldSource::Use::Peek);
    // Must follow the reads of Type, Refund and IsDeposit, which deriveOperationKind consults;
    // e.g. Type "MoneyOrder" with IsDeposit false gives OperationWithdrawal.
    m_operationKind = deriveOperationKind();
    m_operationCaption = OperationKindCaptions().value(m_operationKind);
    // Worked: a check with Refund true and TotalSum 150 becomes OperationRefund and is held as
    // -150; toJson writes 150 again.
    if (isOutgoing(m_operationKind))
        m_totalSum = -m_totalSum;
    m_payments = fields.records<Payment>(kPayments);
}

JCashDocument::JCashDocument(const JCashDocument &other)
    : JCashDocument(other.toJson(false))
{
}

JCashDocument::~JCashDocument() = default;

QJsonObject JCashDocument::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kAuthor, m_author.toJson(true));
    json.insert(kNumber, m_number);
    json.insert(kPosition, dateTimeToText(m_position));
    json.insert(kCashPosition, dateTimeToText(m_cashPosition));
    json.insert(kSerialId, m_serialId);
    json.insert(kStatusFlag, m_statusFlag);
    json.insert(kTotalSum, isOutgoing(m_operationKind) ? -m_totalSum : m_totalSum);
    json.insert(kIsDeposit, m_isDeposit);
    json.insert(kRefund, m_refund);
    json.insert(kSrcType, m_srcType);
    // An empty payment list leaves the key out rather than writing an empty array.
    if (!m_payments.isEmpty()) {
        json.insert(kPayments, listToJson(m_payments, compact));
    }
    return json;
}

QString JCashDocument::displayText() const
{
    // Replacing the ISO 'T' separator with a blank gives the date and time form the header
    // describes.
    const QString position = m_position.toString(Qt::ISODate).replace(QLatin1Char('T'), QLatin1Char(' '));
    return QStringLiteral("%1 %2 %3").arg(typeName(), m_number, position);
}

QString JCashDocument::typeName() const
{
    return QStringLiteral("JCashDocument");
}

QString JCashDocument::collectionName() const
{
    return QStringLiteral("JCashDocument");
}

QStringList JCashDocument::defaultSort() const
{
    static const QStringList sort {QStringLiteral("+Position")};
    return sort;
}

QString JCashDocument::positionText() const
{
    return m_position.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString JCashDocument::paymentKindsText() const
{
    bool cash = false;
    bool card = false;
    bool other = false;
    // The three flags are collected over all payments, so each label appears once however many
    // payments share a kind; any other kind adds nothing.
    for (const Payment &payment : m_payments) {
        cash = cash || payment.typeFlag() == PaymentCash;
        card = card || payment.typeFlag() == PaymentCard;
        other = other || payment.typeFlag() == PaymentCertificate;
    }
    QString text;
    if (cash)
        text += QStringLiteral("НАЛ. ");
    if (card)
        text += QStringLiteral("Б/К. ");
    if (other)
        text += QStringLiteral("ИНЫЕ ");
    // trimmed drops the trailing blank, so cash plus card gives "НАЛ. Б/К." and no matching
    // payment gives an empty string.
    return text.trimmed();
}

bool JCashDocument::matchesOperationCodes(const QStringList &codes) const
{
    // The list is compared against the code of the derived kind, not against the raw Type text.
    return codes.isEmpty() || codes.contains(OperationKindCodes().value(m_operationKind));
}

bool JCashDocument::matchesSerials(const QStringList &serials) const
{
    return serials.isEmpty() || serials.contains(m_serialId);
}

bool JCashDocument::matchesAuthors(const QStringList &authorIds) const
{
    return authorIds.isEmpty() || authorIds.contains(m_author.id());
}

bool JCashDocument::matchesPaymentTypes(const QList<int> &types) const
{
    if (types.isEmpty())
        return true;
    // Returns at the first payment whose kind is in the list.
    for (const Payment &payment : m_payments) {
        if (types.contains(payment.typeFlag()))
            return true;
    }
    return false;
}

bool JCashDocument::isOutgoing(int operationKind)
{
    return operationKind == OperationRefund || operationKind == OperationWithdrawal || operationKind == OperationIssuing
        || operationKind == OperationCancellation;
}

int JCashDocument::deriveOperationKind() const
{
    if (m_srcType == QLatin1String("CashShift"))
        return OperationShiftReport;
    if (m_srcType == QLatin1String("Cancellation"))
        return OperationCancellation;
    // Check and MoneyOrder each split into two kinds on a flag, so those flags must be read before
    // this is called.
    if (m_srcType == QLatin1String("Check"))
        return m_refund ? OperationRefund : OperationSale;
    if (m_srcType == QLatin1String("MoneyOrder"))
        return m_isDeposit ? OperationDeposit : OperationWithdrawal;
    if (m_srcType == QLatin1String("IssuingCash"))
        return OperationIssuing;
    // A missing or unrecognised Type lands here; that kind is not outgoing, so its total keeps the
    // sign it was read with.
    return OperationUnknown;
}

} // namespace Vorel
