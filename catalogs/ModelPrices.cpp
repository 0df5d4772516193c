/*
 * Binds the price kinds to the generic name-and-note catalog: rows come from the data access
 * object's price query, and Id lookups and field reads and writes go through the catalog's
 * helpers.
 */
#include "ModelPrices.h"

#include "Dao.h"

ModelPrices::ModelPrices(Dao *dao)
    : NameMemoCatalog(dao,
        {QStringLiteral("Model_Prices"), QStringLiteral("ModelPrices"), QStringLiteral("Prices"),
            QStringLiteral("Прайсы"), {}})
{
}

ModelPrices::~ModelPrices() = default;

DaoResult<QList<Vorel::PriceCls>> ModelPrices::query(const QString &filter)
{
    return dao()->getPrices(filter);
}

QString ModelPrices::getPriceNameById(QString id)
{
    // The fallback is empty, unlike storage places and sales groups, which fall back to the Id.
    return nameOfId(id, QString());
}

QVariant ModelPrices::getPriceParam(Vorel::PriceCls item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::PriceCls ModelPrices::setPriceParam(Vorel::PriceCls item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}
