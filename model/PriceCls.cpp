/*
 * Reads and writes a price kind: Catalog handles the shared fields and this class adds only Memo.
 * The default and copy constructors both go through the FieldSource constructor, the copy by
 * re-reading the other's full JSON.
 */
#include "PriceCls.h"

#include "FieldSource.h"

namespace Vorel {

PriceCls::PriceCls()
    : PriceCls(QJsonObject())
{
}

PriceCls::PriceCls(const QJsonObject &json)
    : PriceCls(JsonObjectFields(json).self())
{
}

PriceCls::PriceCls(FieldSource &fields)
    : Catalog(fields)
{
    m_memo = fields.text(kMemo);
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
