#include "Contractor.h"

namespace Vorel {

Contractor::Contractor()
    : Contractor(QJsonObject())
{
}

Contractor::Contractor(const QJsonObject &json)
    : Catalog(json)
{
    m_unp = takeString(kUnp);
    m_addr = takeString(kAddr);
    m_memo = takeString(kMemo);
}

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
