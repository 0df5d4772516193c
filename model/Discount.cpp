/*
 * Reads and writes a discount: Catalog's Id, Deleted and Name plus a numeric Rate. The Rate is
 * written back unchanged in both the compact and the full form.
 */
#include "Discount.h"

#include "FieldSource.h"

namespace Vorel {

Discount::Discount()
    : Discount(QJsonObject())
{
}

Discount::Discount(const QJsonObject &json)
    : Discount(JsonObjectFields(json).self())
{
}

Discount::Discount(FieldSource &fields)
    : Catalog(fields)
{
    // Taken as fields.number gives it. Nothing is rounded here.
    m_rate = fields.number(kRate);
}

Discount::Discount(const Discount &other)
    : Discount(other.toJson(false))
{
}

Discount::~Discount() = default;

QJsonObject Discount::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    json.insert(kRate, m_rate);
    return json;
}

QString Discount::typeName() const
{
    return QStringLiteral("Discount");
}

QString Discount::collectionName() const
{
    return QStringLiteral("Discount");
}

} // namespace Vorel
