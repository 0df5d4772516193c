#pragma once

#include <QMap>
#include <QString>

namespace Vorel {

/** Kinds of cash operation that the journal of cash documents tells apart. */
enum OperationKind
{
    OperationUnknown = 0,
    OperationShiftReport = 1,
    OperationSale = 2,
    OperationRefund = 3,
    OperationDeposit = 4,
    OperationWithdrawal = 5,
    OperationIssuing = 6,
    OperationCancellation = 7,
};

/** Kinds of payment, the TypeFlag of a Payment. */
enum PaymentKind
{
    PaymentCash = 1,
    PaymentCard = 2,
    PaymentCertificate = 3,
    PaymentCredit = 4,
    PaymentOther = 5,
};

// The tables are built on first use, so they may be read from any other constant's initialiser.
// A key not in a table reads as the empty text (QMap::value).

/** Payment kind 1 to 5 -> its name ("НАЛИЧНЫЕ", "КАРТА", ...). */
const QMap<int, QString> &PaymentKindNames();
/** Operation kind 0 to 7 -> its caption in the journal ("?", "Z-отчет", "Продажа", ...). */
const QMap<int, QString> &OperationKindCaptions();
/** Operation kind 0 to 7 -> its code in filters ("OPR_UNKN", "OPR_ZREP", "OPR_SALE", ...). */
const QMap<int, QString> &OperationKindCodes();

} // namespace Vorel

using Vorel::OperationKindCaptions;
using Vorel::OperationKindCodes;
using Vorel::PaymentKindNames;
