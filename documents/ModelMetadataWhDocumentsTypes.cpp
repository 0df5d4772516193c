/*
 * Holds the fixed list of warehouse document kinds as caption and server key pairs, handed to the
 * base model at construction; caption lookups find the key's row through the base's value search,
 * then read that row's text.
 */
#include "ModelMetadataWhDocumentsTypes.h"

namespace {
TextValuePairsModel::Pairs warehouseKinds()
{
    // In ascending key order, the order the list shows.
    return {
        {QStringLiteral("Поступление"), QStringLiteral("Income")},
        {QStringLiteral("Перемещение"), QStringLiteral("Move")},
        {QStringLiteral("Оприходование"), QStringLiteral("Posting")},
        {QStringLiteral("Установка цен"), QStringLiteral("Setprice")},
        {QStringLiteral("Списание"), QStringLiteral("Writeoff")},
    };
}
} // namespace

ModelMetadataWhDocumentsTypes::ModelMetadataWhDocumentsTypes()
    : TextValuePairsModel(warehouseKinds())
{
}

ModelMetadataWhDocumentsTypes::~ModelMetadataWhDocumentsTypes() = default;

QString ModelMetadataWhDocumentsTypes::getDescriptionByWhDocumentType(QString docType)
{
    // A key outside the list gives -1, so the caption is ""; for example "Move" finds row 1 and
    // returns "Перемещение", while "move" finds nothing.
    const int row = getIndexOf(docType);
    return row < 0 ? QString() : textAt(row).toString();
}

int ModelMetadataWhDocumentsTypes::getIndexOf(QString data)
{
    return rowOfValue(data);
}
