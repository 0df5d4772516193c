#pragma once

#include "RecordModel.h"

#include "CashServerSettings.h"
#include "RsStorage.h"

#include <QStringList>

/** The settings of the cash servers: storage place, price kind, users, sales point and default cashiers. */
class ModelCashServers : public RecordModel<Vorel::CashServerSettings>
{
    Q_OBJECT

public:
    explicit ModelCashServers(Dao *dao);
    ~ModelCashServers() override;

    /** The columns of names looked up in other catalogs: the storage place's and the price kind's. */
    static constexpr int kStorageColumn = 0;
    static constexpr int kPriceColumn = 5;

    /** "Id", "Storage", "Address", "RetailName", "PriceId"; "WorkingHours" one a line, "DefaultCashiers"
     * blank-separated. */
    Q_INVOKABLE QVariant getCashServerParam(Vorel::CashServerSettings item, QString param_name);
    Q_INVOKABLE QStringList getUsersList(Vorel::CashServerSettings item);
    /** Storage becomes the Id of the place. */
    Q_INVOKABLE Vorel::CashServerSettings setStorage(Vorel::CashServerSettings item, Vorel::RsStorage value);
    Q_INVOKABLE Vorel::CashServerSettings setUsersList(Vorel::CashServerSettings item, QStringList newUsers);
    /** "Address", "RetailName", "PriceId"; "WorkingHours" split at line feeds, "DefaultCashiers" at blanks. */
    Q_INVOKABLE Vorel::CashServerSettings setCashServerParam(
        Vorel::CashServerSettings item, QString param_name, QVariant newvalue);

    /**
     * Why a default-cashier text cannot be saved: a piece that is not a "serial=login" pair, which
     * the record would drop on its way to the server. "" when every piece is a pair.
     */
    Q_INVOKABLE QString defaultCashiersError(QString text);

signals:
    QString sgnGetRsStorageNameById(QString id);
    QString sgnGetPriceNameById(QString id);

protected:
    QVariant cellValue(int row, int column) const override;
    DaoResult<QList<Vorel::CashServerSettings>> query(const QString &filter) override;
    const FieldTable<Vorel::CashServerSettings> &fields() const override;
};
