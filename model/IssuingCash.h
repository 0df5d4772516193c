#pragma once

#include "Document.h"

#include <QMetaType>

namespace Vorel {

/** An issuing of cash to a bank-card holder. */
class IssuingCash : public Document
{
public:
    /** The record read from {}, with a fresh Id. */
    IssuingCash();
    explicit IssuingCash(const QJsonObject &json);
    explicit IssuingCash(FieldSource &fields);
    IssuingCash(const IssuingCash &other);
    IssuingCash(IssuingCash &&other) noexcept = default;
    IssuingCash &operator=(const IssuingCash &other) = default;
    IssuingCash &operator=(IssuingCash &&other) noexcept = default;

    ~IssuingCash() override;
    QString typeName() const override;
    QString collectionName() const override;
    /** "Выдача". */
    QString documentTitle() const override;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::IssuingCash)
