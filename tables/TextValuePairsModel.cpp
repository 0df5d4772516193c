/*
 * Keeps the list's rows as (text, value) pairs and answers the base class's hooks straight from
 * them. replacePairs swaps the whole list inside a model reset, and rowOfValue searches the values
 * from the first row on.
 */
#include "TextValuePairsModel.h"

#include <utility>

TextValuePairsModel::TextValuePairsModel(Pairs pairs)
    : TextValueListModel(nullptr)
    , m_pairs(std::move(pairs))
{
}

TextValuePairsModel::~TextValuePairsModel() = default;

int TextValuePairsModel::count() const
{
    return int(m_pairs.size());
}

QVariant TextValuePairsModel::textAt(int row) const
{
    return m_pairs.at(row).first;
}

QVariant TextValuePairsModel::valueAt(int row) const
{
    return m_pairs.at(row).second;
}

void TextValuePairsModel::replacePairs(Pairs pairs)
{
    beginResetModel();
    // The swap sits between begin and end, so views never read the old rows against the new count.
    m_pairs.swap(pairs);
    endResetModel();
}

int TextValuePairsModel::rowOfValue(const QVariant &value) const
{
    for (int row = 0; row < m_pairs.size(); ++row) {
        if (m_pairs.at(row).second == value)
            return row;
    }
    return -1;
}
