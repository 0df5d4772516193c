#include "FixedTextValueListModel.h"

#include "voreldebug.h"

#include <utility>

FixedTextValueListModel::FixedTextValueListModel(const QString &logTag, Pairs pairs)
    : TextValuePairsModel(std::move(pairs))
    , m_logTag(logTag)
{
}

FixedTextValueListModel::~FixedTextValueListModel() = default;

void FixedTextValueListModel::refresh()
{
    logDebug(m_logTag, this, QStringLiteral("refresh"));
    // Screens refresh every model alike; an empty reset keeps that call harmless here.
    beginResetModel();
    endResetModel();
}

void FixedTextValueListModel::resetFilters() { }
