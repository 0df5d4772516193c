#pragma once

#include "RecordModel.h"

#include "User.h"

#include <QStringList>
#include <QVariantMap>

/** The users of the installation: login, name, roles and the digest of the password. */
class ModelUsers : public RecordModel<Vorel::User>
{
    Q_OBJECT

public:
    explicit ModelUsers(Dao *dao);
    ~ModelUsers() override;

    /** The name of the first loaded user with that login; "" when none is loaded. */
    Q_INVOKABLE QString getNameOfId(QString id);
    /** One entry per distinct id: the id and its name from getNameOfId. */
    Q_INVOKABLE QVariantMap getUsersMapWithNames(QStringList idlst);
    /** "Id", "Name", "RoleFlag"; "Password" is never read back. */
    Q_INVOKABLE QVariant getUserParam(Vorel::User item, QString param_name);
    /** "Password" stores the digest of the text given, never the text. */
    Q_INVOKABLE Vorel::User setUserParam(Vorel::User item, QString param_name, QVariant newvalue);

protected:
    QVariant cellValue(int row, int column) const override;
    DaoResult<QList<Vorel::User>> query(const QString &filter) override;
    const FieldTable<Vorel::User> &fields() const override;
};
