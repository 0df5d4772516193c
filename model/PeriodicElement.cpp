/*
 * Reads and writes a dated goods value. The FieldSource constructor takes Type, Id, Value and
 * Position. toJson starts from startJson and writes the same four keys, passing Position through
 * dateTimeToText.
 */
#include "PeriodicElement.h"

#include "FieldSource.h"

namespace Vorel {

PeriodicElement::PeriodicElement()
    : PeriodicElement(QJsonObject())
{
}

PeriodicElement::PeriodicElement(const QJsonObject &json)
    : PeriodicElement(JsonObjectFields(json).self())
{
}

PeriodicElement::PeriodicElement(FieldSource &fields)
    : AbstractJsonObject(fields)
{
    m_type = fields.text(kType);
    m_id = fields.text(kId);
    m_value = fields.number(kValue);
    m_position = fields.dateTime(kPosition);
}

// Reads no fields, so the AbstractJsonObject base is default-constructed and Position stays an
// invalid QDateTime until setPosition is called.
PeriodicElement::PeriodicElement(const CheckLine &line, const QString &type, double value)
    : m_type(type)
    , m_id(line.goods().id())
    , m_value(value)
{
}

PeriodicElement::PeriodicElement(const PeriodicElement &other)
    : PeriodicElement(other.toJson(false))
{
}

PeriodicElement::~PeriodicElement() = default;

QJsonObject PeriodicElement::toJson(bool compact) const
{
    QJsonObject json = startJson(compact);
    json.insert(kId, m_id);
    json.insert(kType, m_type);
    json.insert(kValue, m_value);
    json.insert(kPosition, dateTimeToText(m_position));
    return json;
}

} // namespace Vorel
