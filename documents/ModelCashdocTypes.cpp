#include "ModelCashdocTypes.h"

#include "CashKinds.h"
#include "voreldebug.h"

namespace {
const QString kLogTag = QStringLiteral("Model_CDT");
} // namespace

ModelCashdocTypes::ModelCashdocTypes()
    : TextValueListModel(nullptr)
{
    logDebug(kLogTag, this, QStringLiteral("ModelCashdocTypes"));
    // Cash issuing is left out on purpose: the tills offer no filter by it.
    for (const int kind : {Vorel::OperationShiftReport, Vorel::OperationSale, Vorel::OperationRefund,
             Vorel::OperationDeposit, Vorel::OperationWithdrawal, Vorel::OperationCancellation})
        m_rows.append({OperationKindCaptions().value(kind), OperationKindCodes().value(kind)});
}

ModelCashdocTypes::~ModelCashdocTypes() = default;

void ModelCashdocTypes::refresh()
{
    logDebug(kLogTag, this, QStringLiteral("refresh"));
    beginResetModel();
    endResetModel();
}

void ModelCashdocTypes::resetFilters() { }

int ModelCashdocTypes::count() const
{
    return int(m_rows.size());
}

QVariant ModelCashdocTypes::textAt(int row) const
{
    return m_rows.at(row).first;
}

QVariant ModelCashdocTypes::valueAt(int row) const
{
    return m_rows.at(row).second;
}
