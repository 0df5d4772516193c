/*
 * Reads and writes a sales group: Catalog's shared fields plus an integer Departament. The copy
 * constructor re-reads the other's full JSON through the FieldSource constructor.
 */
#include "SalesGroup.h"

#include "FieldSource.h"

namespace Vorel {

SalesGroup::SalesGroup()
    : SalesGroup(QJsonObject())
{
}

SalesGroup::SalesGroup(const QJsonObject &json)
    : SalesGroup(JsonObjectFields(json).self())
{
}

SalesGroup::SalesGroup(FieldSource &fields)
    : Catalog(fields)
{
    m_departament = fields.integer(kDepartament);
}

SalesGroup::SalesGroup(const SalesGroup &other)
    : SalesGroup(other.toJson(false))
{
}

SalesGroup::~SalesGroup() = default;

QJsonObject SalesGroup::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    // Written in every case, 0 included.
    json.insert(kDepartament, m_departament);
    return json;
}

QString SalesGroup::typeName() const
{
    return QStringLiteral("SalesGroup");
}

QString SalesGroup::collectionName() const
{
    return QStringLiteral("SalesGroup");
}

} // namespace Vorel
