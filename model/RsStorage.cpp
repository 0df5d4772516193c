#include "RsStorage.h"

namespace Vorel {

RsStorage::RsStorage()
    : RsStorage(QJsonObject())
{
}

RsStorage::RsStorage(const QJsonObject &json)
    : Catalog(json)
{
    m_memo = takeString(kMemo);
}

RsStorage::RsStorage(const RsStorage &other)
    : RsStorage(other.toJson(false))
{
}

RsStorage::~RsStorage() = default;

QJsonObject RsStorage::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    json.insert(kMemo, m_memo);
    return json;
}

QString RsStorage::typeName() const
{
    return QStringLiteral("RsStorage");
}

QString RsStorage::collectionName() const
{
    return QStringLiteral("RsStorage");
}

} // namespace Vorel
