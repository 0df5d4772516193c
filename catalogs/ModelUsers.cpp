/*
 * Shows users as a table of login, name and roles, and edits them field by field by name. query
 * loads the rows through the data access object, cellValue builds each row's cells, and fields
 * holds the named readers and writers that getUserParam and setUserParam use. Names are looked up
 * by login among the loaded rows only.
 */
#include "ModelUsers.h"

#include "Dao.h"
#include "PasswordDigest.h"

namespace {
const QString kLogTag = QStringLiteral("Model_USER");

QList<ColumnLook> columns()
{
    return {
        {QStringLiteral("Логин"), 200, true, QColor("black"), Qt::AlignLeft},
        {QStringLiteral("Имя пользователя"), 200, false, QColor("black"), Qt::AlignLeft},
        {QStringLiteral("Роли"), 200, false, emphasisColor(), Qt::AlignHCenter | Qt::AlignVCenter},
    };
}
} // namespace

ModelUsers::ModelUsers(Dao *dao)
    : RecordModel(dao,
        {kLogTag, QStringLiteral("ModelUsers"), QStringLiteral("User"), QStringLiteral("Справочник пользователей"),
            columns()})
{
}

ModelUsers::~ModelUsers() = default;

QVariant ModelUsers::cellValue(int row, int column) const
{
    const Vorel::User &user = m_rows.at(row);
    switch (column) {
    case 0:
        return user.id();
    case 1:
        return user.name();
    default:
        // Every column past 1 shows the roles as text.
        return user.rolesText(true);
    }
}

DaoResult<QList<Vorel::User>> ModelUsers::query(const QString &filter)
{
    return dao()->getUsers(filter);
}

const FieldTable<Vorel::User> &ModelUsers::fields() const
{
    // Built on the first call and shared by every instance; "RoleFlag" goes through toInt, so a
    // value that is no number writes 0.
    static const FieldTable<Vorel::User> table
        = FieldTable<Vorel::User>()
              .text(QStringLiteral("Id"), &Vorel::User::id, &Vorel::User::setId)
              .text(QStringLiteral("Name"), &Vorel::User::name, &Vorel::User::setName)
              .field(
                  QStringLiteral("RoleFlag"), [](const Vorel::User &user) { return QVariant(user.roleFlag()); },
                  [](Vorel::User &user, const QVariant &value) { user.setRoleFlag(value.toInt()); })
              .field(QStringLiteral("Password"), nullptr,
                  [](Vorel::User &user, const QVariant &value) { user.setPassword(passwordDigest(value.toString())); });
    return table;
}

QString ModelUsers::getNameOfId(QString id)
{
    // The fallback is empty, unlike the sales groups, which fall back to the Id.
    return nameOfId(id, QString());
}

QVariantMap ModelUsers::getUsersMapWithNames(QStringList idlst)
{
    QVariantMap map;
    // A login with no loaded user maps to the empty text, not to the login.
    for (const QString &id : idlst)
        map.insert(id, getNameOfId(id));
    return map;
}

QVariant ModelUsers::getUserParam(Vorel::User item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::User ModelUsers::setUserParam(Vorel::User item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}
