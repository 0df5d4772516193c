#pragma once

#include "CashKinds.h"
#include "DataObject.h"
#include "FieldSource.h"
#include "Payment.h"
#include "User.h"

#include <QList>

namespace Vorel {

/**
 * The journal's row of any cash document (check, refund, shift report, deposit, withdrawal,
 * issuing, cancellation). The operation kind and its caption are derived from "Type" and the
 * flags; the totals of outgoing operations are held negative so that sums over rows subtract them.
 */
class JCashDocument : public DataObject
{
public:
    static constexpr QLatin1String kAuthor {"Author"};
    static constexpr QLatin1String kNumber {"Number"};
    static constexpr QLatin1String kPosition {"Position"};
    static constexpr QLatin1String kCashPosition {"CashPosition"};
    static constexpr QLatin1String kSerialId {"SerialId"};
    static constexpr QLatin1String kStatusFlag {"StatusFlag"};
    static constexpr QLatin1String kTotalSum {"TotalSum"};
    static constexpr QLatin1String kIsDeposit {"IsDeposit"};
    static constexpr QLatin1String kRefund {"Refund"};
    static constexpr QLatin1String kType {"Type"};
    static constexpr QLatin1String kSrcType {"SrcType"};
    static constexpr QLatin1String kPayments {"Payments"};

    /** The record read from {}, with a fresh Id. */
    JCashDocument();
    explicit JCashDocument(const QJsonObject &json);
    explicit JCashDocument(FieldSource &fields);
    JCashDocument(const JCashDocument &other);
    JCashDocument(JCashDocument &&other) noexcept = default;
    JCashDocument &operator=(const JCashDocument &other) = default;
    JCashDocument &operator=(JCashDocument &&other) noexcept = default;

    /** "TotalSum" with the sign it was read with; "Type" only from the kept keys (full form). */
    QJsonObject toJson(bool compact) const override;
    ~JCashDocument() override;
    /** "<type name> <Number> <Position as yyyy-MM-dd hh:mm:ss>". */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** {"+Position"}. */
    QStringList defaultSort() const override;

    QString authorName() const { return m_author.name(); }
    /** Position as "dd.MM.yyyy hh:mm:ss"; empty when unset. */
    QString positionText() const;
    /** "НАЛ.", "Б/К.", "ИНЫЕ" for the payment kinds 1, 2, 3 present, in that order, blank-separated. */
    QString paymentKindsText() const;

    // Filters of the journal query; each lets every document through when its list is empty.
    bool matchesOperationCodes(const QStringList &codes) const;
    bool matchesSerials(const QStringList &serials) const;
    bool matchesAuthors(const QStringList &authorIds) const;
    /** A document without payments fails a non-empty list. */
    bool matchesPaymentTypes(const QList<int> &types) const;

    const User &author() const { return m_author; }
    const QString &number() const { return m_number; }
    const QDateTime &position() const { return m_position; }
    const QDateTime &cashPosition() const { return m_cashPosition; }
    const QString &serialId() const { return m_serialId; }
    int statusFlag() const { return m_statusFlag; }
    /** Negative for refunds, withdrawals, issuings and cancellations. */
    double totalSum() const { return m_totalSum; }
    bool isDeposit() const { return m_isDeposit; }
    bool refund() const { return m_refund; }
    /** The "Type" of the cash document: "Check", "CashShift", "MoneyOrder", ... */
    const QString &srcType() const { return m_srcType; }
    /** One of OperationKind. */
    int operationKind() const { return m_operationKind; }
    const QString &operationCaption() const { return m_operationCaption; }
    const QList<Payment> &payments() const { return m_payments; }

    /** Whether the journal shows documents of this operation kind with a negative total. */
    static bool isOutgoing(int operationKind);

private:
    int deriveOperationKind() const;

    User m_author;
    QString m_number;
    QDateTime m_position;
    QDateTime m_cashPosition;
    QString m_serialId;
    int m_statusFlag = 0;
    double m_totalSum = 0;
    bool m_isDeposit = false;
    bool m_refund = false;
    QString m_srcType;
    int m_operationKind = OperationUnknown;
    QString m_operationCaption;
    QList<Payment> m_payments;
};

} // namespace Vorel
