#include "ModelCashdocTypes.h"

#include "CashKinds.h"
#include "voreldebug.h"

namespace {
const QString kLogTag = QStringLiteral("Model_CDT");

/** Caption and code of each offered kind. */
TextValuePairsModel::Pairs offeredKinds()
{
    TextValuePairsModel::Pairs kinds;
    // Cash issuing is left out on purpose: the tills offer no filter by it.
    for (const int kind : {Vorel::OperationShiftReport, Vorel::OperationSale, Vorel::OperationRefund,
             Vorel::OperationDeposit, Vorel::OperationWithdrawal, Vorel::OperationCancellation})
        kinds.append({OperationKindCaptions().value(kind), OperationKindCodes().value(kind)});
    return kinds;
}
} // namespace

ModelCashdocTypes::ModelCashdocTypes()
    : FixedTextValueListModel(kLogTag, offeredKinds())
{
    logDebug(kLogTag, this, QStringLiteral("ModelCashdocTypes"));
}

ModelCashdocTypes::~ModelCashdocTypes() = default;
