/*
 * Reads and writes a contractor. Every constructor ends in the FieldSource one, where Catalog
 * first takes Id, Deleted and Name, and then Unp, Addr and Memo are read as text. toJson adds
 * these three to Catalog's form in both the compact and the full form.
 */
#include "Contractor.h"

#include "FieldSource.h"

namespace Vorel {

Contractor::Contractor()
    : Contractor(QJsonObject())
{
}

Contractor::Contractor(const QJsonObject &json)
    : Contractor(JsonObjectFields(json).self())
{
}

Contractor::Contractor(FieldSource &fields)
    : Catalog(fields)
{
    m_unp = fields.text(kUnp);
    m_addr = fields.text(kAddr);
    m_memo = fields.text(kMemo);
}

// Rebuilt from the full form, so the copy keeps the source's Id and its kept keys.
Contractor::Contractor(const Contractor &other)
    : Contractor(other.toJson(false))
{
}

Contractor::~Contractor() = default;

QJsonObject Contractor::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    json.insert(kUnp, m_unp);
    json.insert(kAddr, m_addr);
    json.insert(kMemo, m_memo);
    return json;
}

QString Contractor::typeName() const
{
    return QStringLiteral("Contractor");
}

QString Contractor::collectionName() const
{
    return QStringLiteral("Contractor");
}

} // namespace Vorel
