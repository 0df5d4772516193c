/*
 * Builds a cancellation from a JSON object or a FieldSource and writes it back to JSON as
 * Document's fields plus the cancelled document's number. Every constructor ends in the
 * FieldSource one.
 */
#include "Cancellation.h"

#include "FieldSource.h"

namespace Vorel {

Cancellation::Cancellation()
    : Cancellation(QJsonObject())
{
}

Cancellation::Cancellation(const QJsonObject &json)
    : Cancellation(JsonObjectFields(json).self())
{
}

Cancellation::Cancellation(FieldSource &fields)
    : Document(fields)
{
    m_canceledDocNumber = fields.text(kCanceledDocNumber);
}

// A copy is the other written with toJson(false) and read back, so it keeps only what that JSON
// carries.
Cancellation::Cancellation(const Cancellation &other)
    : Cancellation(other.toJson(false))
{
}

Cancellation::~Cancellation() = default;

QJsonObject Cancellation::toJson(bool compact) const
{
    QJsonObject json = Document::toJson(compact);
    json.insert(kCanceledDocNumber, m_canceledDocNumber);
    return json;
}

QString Cancellation::typeName() const
{
    return QStringLiteral("Cancellation");
}

QString Cancellation::collectionName() const
{
    return QStringLiteral("CashDocuments");
}

QString Cancellation::documentTitle() const
{
    return QStringLiteral("Аннулирование документа №%1").arg(m_canceledDocNumber);
}

} // namespace Vorel
