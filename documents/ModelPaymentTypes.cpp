#include "ModelPaymentTypes.h"

#include "CashKinds.h"
#include "voreldebug.h"

namespace {
const QString kLogTag = QStringLiteral("Model_PT");
} // namespace

ModelPaymentTypes::ModelPaymentTypes()
    : TextValueListModel(nullptr)
{
    logDebug(kLogTag, this, QStringLiteral("ModelPaymentTypes"));
    m_rows = {
        {QStringLiteral("Наличные"), Vorel::PaymentCash},
        {QStringLiteral("Банковская карта"), Vorel::PaymentCard},
        {QStringLiteral("Иные виды оплаты"), Vorel::PaymentCertificate},
    };
}

ModelPaymentTypes::~ModelPaymentTypes() = default;

void ModelPaymentTypes::refresh()
{
    logDebug(kLogTag, this, QStringLiteral("refresh"));
    beginResetModel();
    endResetModel();
}

void ModelPaymentTypes::resetFilters() { }

int ModelPaymentTypes::count() const
{
    return int(m_rows.size());
}

QVariant ModelPaymentTypes::textAt(int row) const
{
    return m_rows.at(row).first;
}

QVariant ModelPaymentTypes::valueAt(int row) const
{
    return m_rows.at(row).second;
}
