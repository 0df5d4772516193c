#include "ModelMetadataWhDocumentsTypes.h"

#include <iterator>

ModelMetadataWhDocumentsTypes::ModelMetadataWhDocumentsTypes()
    : TextValueListModel(nullptr)
{
    m_kinds = {
        {QStringLiteral("Income"), QStringLiteral("Поступление")},
        {QStringLiteral("Posting"), QStringLiteral("Оприходование")},
        {QStringLiteral("Move"), QStringLiteral("Перемещение")},
        {QStringLiteral("Writeoff"), QStringLiteral("Списание")},
        {QStringLiteral("Setprice"), QStringLiteral("Установка цен")},
    };
}

ModelMetadataWhDocumentsTypes::~ModelMetadataWhDocumentsTypes() = default;

QString ModelMetadataWhDocumentsTypes::getDescriptionByWhDocumentType(QString docType)
{
    // value(), not operator[]: an unknown key must not become a new row.
    return m_kinds.value(docType);
}

int ModelMetadataWhDocumentsTypes::getIndexOf(QString data)
{
    const auto found = m_kinds.constFind(data);
    return found == m_kinds.cend() ? -1 : int(std::distance(m_kinds.cbegin(), found));
}

int ModelMetadataWhDocumentsTypes::count() const
{
    return int(m_kinds.size());
}

QVariant ModelMetadataWhDocumentsTypes::textAt(int row) const
{
    return m_kinds.value(keyAt(row));
}

QVariant ModelMetadataWhDocumentsTypes::valueAt(int row) const
{
    return keyAt(row);
}

QString ModelMetadataWhDocumentsTypes::keyAt(int row) const
{
    return std::next(m_kinds.cbegin(), row).key();
}
