#include "PriceCls.h"

namespace Vorel {

PriceCls::PriceCls()
    : PriceCls(QJsonObject())
{
}

PriceCls::PriceCls(const QJsonObject &json)
    : Catalog(json)
{
    m_memo = takeString(kMemo);
}

PriceCls::PriceCls(const PriceCls &other)
    : PriceCls(other.toJson(false))
{
}

PriceCls::~PriceCls() = default;

QJsonObject PriceCls::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    json.insert(kMemo, m_memo);
    return json;
}

QString PriceCls::typeName() const
{
    return QStringLiteral("PriceCls");
}

QString PriceCls::collectionName() const
{
    return QStringLiteral("PriceCls");
}

} // namespace Vorel
