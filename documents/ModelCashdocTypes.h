#pragma once

#include "TextValueListModel.h"

#include <QList>
#include <QPair>
#include <QString>

/**
 * The operation kinds the cash-document journal can be narrowed to: caption ("fldText") and code
 * ("fldValue", as the journal's operation-kind filter takes it). Cash issuing and the unknown kind
 * are not offered. Fixed at construction.
 */
class ModelCashdocTypes : public TextValueListModel
{
    Q_OBJECT

public:
    ModelCashdocTypes();
    ~ModelCashdocTypes() override;

public slots:
    /** Announces a reset; the rows never change. */
    void refresh();
    /** Nothing to reset: the list has no filters. */
    void resetFilters();

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

private:
    /** Caption and code of each offered kind. */
    QList<QPair<QString, QString>> m_rows;
};
