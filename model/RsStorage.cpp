/*
 * Reads and writes a storage place: Catalog handles the shared fields and Memo is the only one
 * added. Default and copy construction both go through the FieldSource constructor, the copy by
 * re-reading the other's uncompacted JSON.
 */
#include "RsStorage.h"

#include "FieldSource.h"

namespace Vorel {

RsStorage::RsStorage()
    : RsStorage(QJsonObject())
{
}

RsStorage::RsStorage(const QJsonObject &json)
    : RsStorage(JsonObjectFields(json).self())
{
}

RsStorage::RsStorage(FieldSource &fields)
    : Catalog(fields)
{
    m_memo = fields.text(kMemo);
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
