/*
 * Gives the cash-issuing document its names and leaves all reading and writing to Document. It
 * answers the type name, its title and the "CashDocuments" collection, which it shares with
 * MoneyOrder.
 */
#include "IssuingCash.h"

#include "FieldSource.h"

namespace Vorel {

IssuingCash::IssuingCash()
    : IssuingCash(QJsonObject())
{
}

IssuingCash::IssuingCash(const QJsonObject &json)
    : IssuingCash(JsonObjectFields(json).self())
{
}

IssuingCash::IssuingCash(FieldSource &fields)
    : Document(fields)
{
}

IssuingCash::IssuingCash(const IssuingCash &other)
    : IssuingCash(other.toJson(false))
{
}

IssuingCash::~IssuingCash() = default;

QString IssuingCash::typeName() const
{
    return QStringLiteral("IssuingCash");
}

QString IssuingCash::collectionName() const
{
    return QStringLiteral("CashDocuments");
}

QString IssuingCash::documentTitle() const
{
    return QStringLiteral("Выдача");
}

} // namespace Vorel
