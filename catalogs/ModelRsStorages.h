#pragma once

#include "NameMemoCatalog.h"

#include "RsStorage.h"

/** The places where goods are kept: named by warehouse documents, cash servers and report filters. */
class ModelRsStorages : public NameMemoCatalog<Vorel::RsStorage>
{
    Q_OBJECT

public:
    explicit ModelRsStorages(Dao *dao);
    ~ModelRsStorages() override;

    /** "Id", "Name", "Memo". */
    Q_INVOKABLE QVariant getRsStorageParam(Vorel::RsStorage item, QString param_name);
    Q_INVOKABLE Vorel::RsStorage setRsStorageParam(Vorel::RsStorage item, QString param_name, QVariant newvalue);

public slots:
    /** The name of the first loaded place with that Id; the Id itself when none is loaded. */
    QString getRsStorageNameById(QString id);

protected:
    /** The filter is looked for, case-sensitive, in the name and the note. */
    DaoResult<QList<Vorel::RsStorage>> query(const QString &filter) override;
};
