#pragma once

#include "RecordModel.h"

#include "Contractor.h"

/** Suppliers and other counterparties named by warehouse documents. */
class ModelContractors : public RecordModel<Vorel::Contractor>
{
    Q_OBJECT

public:
    explicit ModelContractors(Dao *dao);
    ~ModelContractors() override;

    /** "Id", "Name", "Unp", "Addr", "Memo", all texts. */
    Q_INVOKABLE QVariant getContractorParam(Vorel::Contractor item, QString param_name);
    Q_INVOKABLE Vorel::Contractor setContractorParam(Vorel::Contractor item, QString param_name, QVariant newvalue);

public slots:
    /**
     * The first loaded contractor with exactly that name (its stored address and payer number
     * kept); otherwise a new one, added to the rows and saved. A failed save is logged and left
     * in getError(); the new contractor is answered all the same.
     */
    Vorel::Contractor getOrCreateContractorByName(
        QString contractorName, QString contractorAddr, QString contractorUnp);

protected:
    QVariant cellValue(int row, int column) const override;
    DaoResult<QList<Vorel::Contractor>> query(const QString &filter) override;
    const FieldTable<Vorel::Contractor> &fields() const override;
};
