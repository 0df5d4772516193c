#pragma once

#include "TextValuePairsModel.h"

#include <QString>

class Dao;

/**
 * The cash boxes known to the server (its "CashBox" devices marked as cash boxes), as name and
 * serial pairs for the cash-box filters. Empty until the first loadData().
 */
class ModelCashboxesLst : public TextValuePairsModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    explicit ModelCashboxesLst(Dao *dao);
    ~ModelCashboxesLst() override;

public slots:
    /** Replaces the rows by the server's cash boxes, ordered by serial; a failed query keeps the rows. */
    void loadData();
    void refresh();
    /** The name of the cash box with that serial, as the list shows it; "" when the last load has none. */
    QString getNameBySerial(QString serial);

private:
    Dao *m_dao = nullptr;
};
