#pragma once

#include "Document.h"

#include <QMetaType>

namespace Vorel {

/** The cancellation (annulment) of an earlier sale document. */
class Cancellation : public Document
{
public:
    static constexpr QLatin1String kCanceledDocNumber {"CanceledDocNumber"};

    /** The record read from {}, with a fresh Id. */
    Cancellation();
    explicit Cancellation(const QJsonObject &json);
    explicit Cancellation(FieldSource &fields);
    Cancellation(const Cancellation &other);
    Cancellation(Cancellation &&other) noexcept = default;
    Cancellation &operator=(const Cancellation &other) = default;
    Cancellation &operator=(Cancellation &&other) noexcept = default;

    QJsonObject toJson(bool compact) const override;
    ~Cancellation() override;
    QString typeName() const override;
    QString collectionName() const override;
    /** "Аннулирование документа №<CanceledDocNumber>". */
    QString documentTitle() const override;

    /** The number of the cancelled document, as the till gave it (leading zeros kept). */
    const QString &canceledDocNumber() const { return m_canceledDocNumber; }

private:
    QString m_canceledDocNumber;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::Cancellation)
