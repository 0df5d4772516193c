#pragma once

#include "NameMemoCatalog.h"

#include "PriceCls.h"

/** The price kinds: named price lists to which goods are attached with their special prices. */
class ModelPrices : public NameMemoCatalog<Vorel::PriceCls>
{
    Q_OBJECT

public:
    explicit ModelPrices(Dao *dao);
    ~ModelPrices() override;

    /** "Id", "Name", "Memo". */
    Q_INVOKABLE QVariant getPriceParam(Vorel::PriceCls item, QString param_name);
    Q_INVOKABLE Vorel::PriceCls setPriceParam(Vorel::PriceCls item, QString param_name, QVariant newvalue);

public slots:
    /** The name of the first loaded price kind with that Id; "" when none is loaded. */
    QString getPriceNameById(QString id);

protected:
    /** The filter is looked for in the name by the server, without regard to case. */
    DaoResult<QList<Vorel::PriceCls>> query(const QString &filter) override;
};
