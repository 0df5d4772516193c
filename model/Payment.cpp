#include "Payment.h"

namespace Vorel {

Payment::Payment()
    : Payment(QJsonObject())
{
}

Payment::Payment(const QJsonObject &json)
    : Payment(JsonObjectFields(json).self())
{
}

Payment::Payment(FieldSource &fields)
    : AbstractJsonObject(fields)
{
    m_typeFlag = fields.integer(kTypeFlag);
    m_sum = fields.number(kSum);
    m_description = fields.sharedText(kDescription);
}

Payment::Payment(int typeFlag, double sum, const QString &description)
    : m_typeFlag(typeFlag)
    , m_sum(sum)
    , m_description(description)
{
}

Payment::Payment(const Payment &other)
    : Payment(other.toJson(false))
{
}

Payment::~Payment() = default;

QJsonObject Payment::toJson(bool compact) const
{
    Q_UNUSED(compact)
    // The servers take a payment with its own keys only; whatever else came with it is dropped.
    QJsonObject json;
    json.insert(kTypeFlag, m_typeFlag);
    json.insert(kSum, m_sum);
    if (!m_description.isEmpty())
        json.insert(kDescription, m_description);
    return json;
}

} // namespace Vorel
