#pragma once

#include "TextValueListModel.h"

#include <QMap>
#include <QString>

/**
 * The kinds of warehouse document: caption ("fldText") and the server's "Type" key ("fldValue"),
 * one row per key in ascending key order ("Income", "Move", "Posting", "Setprice", "Writeoff").
 * Fixed at construction; writes no log lines.
 */
class ModelMetadataWhDocumentsTypes : public TextValueListModel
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

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

private:
    /** The key of a row within the list. */
    QString keyAt(int row) const;

    QMap<QString, QString> m_kinds;
};
