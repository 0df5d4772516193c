/*
 * Binds the storage places to the generic name-and-note catalog: rows come from the data access
 * object's storage query, and Id lookups and field access go through the catalog's helpers.
 */
#include "ModelRsStorages.h"

#include "Dao.h"

ModelRsStorages::ModelRsStorages(Dao *dao)
    : NameMemoCatalog(dao,
        {QStringLiteral("Model_RsStor"), QStringLiteral("ModelRsStorage"), QStringLiteral("Storage"),
            QStringLiteral("Места хранения"), {}})
{
}

ModelRsStorages::~ModelRsStorages() = default;

DaoResult<QList<Vorel::RsStorage>> ModelRsStorages::query(const QString &filter)
{
    return dao()->getRsStorages(filter);
}

QString ModelRsStorages::getRsStorageNameById(QString id)
{
    // The Id is the fallback, so an unknown place still shows as its Id.
    return nameOfId(id, id);
}

QVariant ModelRsStorages::getRsStorageParam(Vorel::RsStorage item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::RsStorage ModelRsStorages::setRsStorageParam(Vorel::RsStorage item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}
