#include "ModelVAT.h"

#include "voreldebug.h"

#include <QList>

#include <cmath>

namespace {
const QString kLogTag = QStringLiteral("Model_VAR");
constexpr double kRateTolerance = 1e-6;

struct VatRow
{
    const char *text;
    double value;
};

const QList<VatRow> &vatRows()
{
    static const QList<VatRow> rows {
        {"нет", -1.0},
        {"НДС 0%", 0.0},
        {"НДС 10%", 0.1},
        {"НДС 20%", 0.2},
        {"НДС 25%", 0.25},
    };
    return rows;
}
} // namespace

ModelVAT::ModelVAT()
    : TextValueListModel(nullptr)
{
    logDebug(kLogTag, this, QStringLiteral("ModelVat"));
}

ModelVAT::~ModelVAT() = default;

void ModelVAT::refresh()
{
    logDebug(kLogTag, this, QStringLiteral("refresh"));
    beginResetModel();
    endResetModel();
}

void ModelVAT::resetFilters() { }

int ModelVAT::rateToIndex(double rate)
{
    const QList<VatRow> &rows = vatRows();
    for (int row = 0; row < rows.size(); ++row) {
        if (std::fabs(rows.at(row).value - rate) < kRateTolerance)
            return row;
    }
    return -1;
}

int ModelVAT::count() const
{
    return int(vatRows().size());
}

QVariant ModelVAT::textAt(int row) const
{
    return QString::fromUtf8(vatRows().at(row).text);
}

QVariant ModelVAT::valueAt(int row) const
{
    return vatRows().at(row).value;
}
