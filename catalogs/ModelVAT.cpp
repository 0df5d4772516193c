/*
 * Offers a fixed list of VAT rates as text and value pairs, and maps a stored rate back to its
 * row.
 */
#include "ModelVAT.h"

#include "voreldebug.h"

#include <cmath>

namespace {
const QString kLogTag = QStringLiteral("Model_VAR");
constexpr double kRateTolerance = 1e-6;

TextValuePairsModel::Pairs vatRates()
{
    return {
        {QStringLiteral("нет"), -1.0},
        {QStringLiteral("НДС 0%"), 0.0},
        {QStringLiteral("НДС 10%"), 0.1},
        {QStringLiteral("НДС 20%"), 0.2},
        {QStringLiteral("НДС 25%"), 0.25},
    };
}
} // namespace

ModelVAT::ModelVAT()
    : FixedTextValueListModel(kLogTag, vatRates())
{
    logDebug(kLogTag, this, QStringLiteral("ModelVat"));
}

ModelVAT::~ModelVAT() = default;

int ModelVAT::rateToIndex(double rate)
{
    // Rows are tried in order: 0.2000000001 matches "НДС 20%" at row 3, and -1 matches "нет" at
    // row 0.
    for (int row = 0; row < count(); ++row) {
        if (std::fabs(valueAt(row).toDouble() - rate) < kRateTolerance)
            return row;
    }
    return -1;
}
