#pragma once

#include "RecordModel.h"

#include "SalesGroup.h"

/** The sales groups of goods: an Id chosen by the operator, a name and a till department. */
class ModelSalesGroup : public RecordModel<Vorel::SalesGroup>
{
    Q_OBJECT

public:
    explicit ModelSalesGroup(Dao *dao);
    ~ModelSalesGroup() override;

    /** "Id", "Name", "Departament" (the empty text for department 0). */
    Q_INVOKABLE QVariant getSalesGropParam(Vorel::SalesGroup item, QString param_name);
    Q_INVOKABLE Vorel::SalesGroup setSalesGropParam(Vorel::SalesGroup item, QString param_name, QVariant newvalue);

public slots:
    /** The name of the first loaded group with that Id; the Id itself when none is loaded. */
    QString getSalesGroupNameById(QString id);

protected:
    QVariant cellValue(int row, int column) const override;
    DaoResult<QList<Vorel::SalesGroup>> query(const QString &filter) override;
    const FieldTable<Vorel::SalesGroup> &fields() const override;
};
