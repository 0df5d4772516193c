/*
 * Reads and writes a user record and turns its RoleFlag bit set into role names. rolesText walks
 * the fixed kRoleBits table and asks roleName for each set bit, so the names come out in table
 * order. displayText combines the name with the long role text. The compact JSON carries only the
 * Catalog fields.
 */
#include "User.h"

namespace Vorel {

namespace {

// This order sets the order of names in rolesText. A bit missing from the table, such as 32, is
// never listed.
constexpr int kRoleBits[]
    = {User::RoleAdmin, User::RoleCashier, User::RoleSeniorCashier, User::RoleConsultant, User::RoleSeller};

} // namespace

User::User()
    : User(QJsonObject())
{
}

User::User(const QJsonObject &json)
    : User(JsonObjectFields(json).self())
{
}

User::User(FieldSource &fields)
    : Catalog(fields)
{
    m_password = fields.text(kPassword);
    m_roleFlag = fields.integer(kRoleFlag);
    m_cashierCodeFlag = fields.integer(kCashierCodeFlag);
}

User::User(const User &other)
    : User(other.toJson(false))
{
}

User::~User() = default;

QJsonObject User::toJson(bool compact) const
{
    QJsonObject json = Catalog::toJson(compact);
    // The compact form stops here, so the password and role fields never go into a compact
    // reference.
    if (compact)
        return json;
    json.insert(kRoleFlag, m_roleFlag);
    json.insert(kPassword, m_password);
    json.insert(kCashierCodeFlag, m_cashierCodeFlag);
    return json;
}

QString User::displayText() const
{
    return QStringLiteral("%1 (%2)").arg(name(), rolesText(false));
}

QString User::typeName() const
{
    return QStringLiteral("User");
}

QString User::collectionName() const
{
    return QStringLiteral("User");
}

QString User::rolesText(bool shortForm) const
{
    // A flag holding only bits outside the table, such as 32, gets past this check and yields an
    // empty text.
    if (m_roleFlag == 0)
        return roleName(0, shortForm);
    QStringList names;
    for (int bit : kRoleBits) {
        if (m_roleFlag & bit)
            names.append(roleName(bit, shortForm));
    }
    // RoleFlag 6 gives "Кассир,Старший кассир" in long form and "КАС,СТК" in short form.
    return names.join(QLatin1Char(','));
}

QString User::roleName(int bit, bool shortForm)
{
    // The administrator's short name starts with a Latin "A": the tills show the same short name.
    switch (bit) {
    case 0:
        return shortForm ? QStringLiteral("<НЕ ОПР>") : QStringLiteral("не определена");
    case RoleAdmin:
        return shortForm ? QStringLiteral("AДМ") : QStringLiteral("Администратор");
    case RoleCashier:
        return shortForm ? QStringLiteral("КАС") : QStringLiteral("Кассир");
    case RoleSeniorCashier:
        return shortForm ? QStringLiteral("СТК") : QStringLiteral("Старший кассир");
    case RoleConsultant:
        return shortForm ? QStringLiteral("КНС") : QStringLiteral("Консультант");
    case RoleSeller:
        return shortForm ? QStringLiteral("ПРД") : QStringLiteral("Продавец");
    default:
        return QString();
    }
}

} // namespace Vorel
