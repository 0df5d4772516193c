/*
 * Holds three lookup tables keyed by the payment and operation kind constants: Russian names of
 * the payment kinds, the captions the tills print for operations, and fixed eight-character codes
 * for the same operations. Each table is a function-local static, built once on the first call and
 * returned by reference, so every caller shares one map.
 */
#include "CashKinds.h"

namespace Vorel {

const QMap<int, QString> &PaymentKindNames()
{
    static const QMap<int, QString> names {
        {PaymentCash, QStringLiteral("НАЛИЧНЫЕ")},
        {PaymentCard, QStringLiteral("КАРТА")},
        {PaymentCertificate, QStringLiteral("СЕРТИФИКАТ")},
        {PaymentCredit, QStringLiteral("КРЕДИТ")},
        {PaymentOther, QStringLiteral("ПРОЧИЕ")},
    };
    return names;
}

const QMap<int, QString> &OperationKindCaptions()
{
    // The trailing blanks of "Изъятие " and "Аннулир " are part of the captions the tills print.
    static const QMap<int, QString> captions {
        {OperationUnknown, QStringLiteral("?")},
        {OperationShiftReport, QStringLiteral("Z-отчет")},
        {OperationSale, QStringLiteral("Продажа")},
        {OperationRefund, QStringLiteral("Возврат")},
        {OperationDeposit, QStringLiteral("Внесение")},
        {OperationWithdrawal, QStringLiteral("Изъятие ")},
        {OperationIssuing, QStringLiteral("Выдача")},
        {OperationCancellation, QStringLiteral("Аннулир ")},
    };
    return captions;
}

// The codes have the same eight operation keys as the captions, so a kind with a caption also has
// a code.
const QMap<int, QString> &OperationKindCodes()
{
    static const QMap<int, QString> codes {
        {OperationUnknown, QStringLiteral("OPR_UNKN")},
        {OperationShiftReport, QStringLiteral("OPR_ZREP")},
        {OperationSale, QStringLiteral("OPR_SALE")},
        {OperationRefund, QStringLiteral("OPR_RTRN")},
        {OperationDeposit, QStringLiteral("OPR_DEPT")},
        {OperationWithdrawal, QStringLiteral("OPR_WTDR")},
        {OperationIssuing, QStringLiteral("OPR_ISNG")},
        {OperationCancellation, QStringLiteral("OPR_CNCL")},
    };
    return codes;
}

} // namespace Vorel
