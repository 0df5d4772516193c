/*
 * Adds the deposit or withdrawal flag to a Document. The FieldSource constructor reads IsDeposit
 * after Document's own fields, toJson appends it to Document's form, and documentTitle picks the
 * title word from it.
 */
#include "MoneyOrder.h"

#include "FieldSource.h"

namespace Vorel {

MoneyOrder::MoneyOrder()
    : MoneyOrder(QJsonObject())
{
}

MoneyOrder::MoneyOrder(const QJsonObject &json)
    : MoneyOrder(JsonObjectFields(json).self())
{
}

MoneyOrder::MoneyOrder(FieldSource &fields)
    : Document(fields)
{
    m_isDeposit = fields.flag(kIsDeposit);
}

// The copy is rebuilt from the full JSON form, so IsDeposit travels with it.
MoneyOrder::MoneyOrder(const MoneyOrder &other)
    : MoneyOrder(other.toJson(false))
{
}

MoneyOrder::~MoneyOrder() = default;

QJsonObject MoneyOrder::toJson(bool compact) const
{
    QJsonObject json = Document::toJson(compact);
    json.insert(kIsDeposit, m_isDeposit);
    return json;
}

QString MoneyOrder::typeName() const
{
    return QStringLiteral("MoneyOrder");
}

QString MoneyOrder::collectionName() const
{
    return QStringLiteral("CashDocuments");
}

QString MoneyOrder::documentTitle() const
{
    return QStringLiteral("%1 денег").arg(m_isDeposit ? QStringLiteral("Внесение") : QStringLiteral("Изъятие"));
}

} // namespace Vorel
