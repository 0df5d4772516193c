#pragma once

#include "TextValuePairsModel.h"

#include <QString>

/**
 * The kinds of warehouse document: caption ("fldText") and the server's "Type" key ("fldValue"),
 * one row per key in ascending key order ("Income", "Move", "Posting", "Setprice", "Writeoff").
 * Fixed at construction; writes no log lines.
 */
class ModelMetadataWhDocumentsTypes : public TextValuePairsModel
{
    Q_OBJECT

public:
    ModelMetadataWhDocumentsTypes();
    ~ModelMetadataWhDocumentsTypes() override;

public slots:
    /** The caption of a kind key (exact, case-sensitive); "" for any other text. */
    QString getDescriptionByWhDocumentType(QString docType);

public:
    /** The row of a kind key (exact, case-sensitive), or -1. */
    Q_INVOKABLE int getIndexOf(QString data);
};
