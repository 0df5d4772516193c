#pragma once

#include "DataObject.h"
#include "FieldSource.h"

#include <QMetaType>

namespace Vorel {

/** A user of the installation: back-office operator or till worker, with roles and a stored password. */
class User : public Catalog
{
public:
    static constexpr QLatin1String kPassword {"Password"};
    static constexpr QLatin1String kRoleFlag {"RoleFlag"};
    static constexpr QLatin1String kCashierCodeFlag {"CashierCodeFlag"};

    /** Role bits of RoleFlag, in the order the role text lists them. */
    enum Role
    {
        RoleAdmin = 1,
        RoleCashier = 2,
        RoleSeniorCashier = 4,
        RoleConsultant = 8,
        RoleSeller = 16,
    };

    /** The record read from {}, with a fresh Id. */
    User();
    explicit User(const QJsonObject &json);
    explicit User(FieldSource &fields);
    User(const User &other);
    User(User &&other) noexcept = default;
    User &operator=(const User &other) = default;
    User &operator=(User &&other) noexcept = default;

    /** The compact form is exactly {"Id", "Name"}: what documents carry as their author. */
    QJsonObject toJson(bool compact) const override;
    ~User() override;
    /** "<Name> (<long role text>)". */
    QString displayText() const override;
    QString typeName() const override;
    QString collectionName() const override;
    /** Names of the set role bits joined by ","; the no-role name when RoleFlag is 0. */
    virtual QString rolesText(bool shortForm) const;

    /** The name of one role bit value; 0 gives the no-role name, anything else not a single role the empty text. */
    static QString roleName(int bit, bool shortForm);

    /** The password in its stored (digested) form; empty when none is known. */
    const QString &password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    int roleFlag() const { return m_roleFlag; }
    void setRoleFlag(int roleFlag) { m_roleFlag = roleFlag; }
    int cashierCodeFlag() const { return m_cashierCodeFlag; }
    void setCashierCodeFlag(int cashierCodeFlag) { m_cashierCodeFlag = cashierCodeFlag; }
    bool isAdmin() const { return (m_roleFlag & RoleAdmin) != 0; }

private:
    QString m_password;
    int m_roleFlag = 0;
    int m_cashierCodeFlag = 0;
};

} // namespace Vorel

Q_DECLARE_METATYPE(Vorel::User)
