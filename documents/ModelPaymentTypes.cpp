#include "ModelPaymentTypes.h"

#include "CashKinds.h"
#include "voreldebug.h"

namespace {
const QString kLogTag = QStringLiteral("Model_PT");

TextValuePairsModel::Pairs paymentKinds()
{
    // Plain ints, as a payment's TypeFlag holds them, not values of the enum type.
    return {
        {QStringLiteral("Наличные"), int(Vorel::PaymentCash)},
        {QStringLiteral("Банковская карта"), int(Vorel::PaymentCard)},
        {QStringLiteral("Иные виды оплаты"), int(Vorel::PaymentCertificate)},
    };
}
} // namespace

ModelPaymentTypes::ModelPaymentTypes()
    : FixedTextValueListModel(kLogTag, paymentKinds())
{
    logDebug(kLogTag, this, QStringLiteral("ModelPaymentTypes"));
}

ModelPaymentTypes::~ModelPaymentTypes() = default;
