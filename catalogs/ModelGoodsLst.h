#pragma once

#include "TextValueListModel.h"

#include "Goods.h"

#include <QList>

class ModelGoods;

/**
 * The goods picker of the line forms: the goods catalog's loaded rows, narrowed by a free text,
 * as "barcode/vendor code name" and Id pairs. It never asks the server.
 */
class ModelGoodsLst : public TextValueListModel
{
    Q_OBJECT

public:
    /** catalog is not owned. */
    explicit ModelGoodsLst(ModelGoods *catalog);
    ~ModelGoodsLst() override;

public slots:
    /** Tells the views to read the rows again; the rows stay as they are. */
    void refresh();
    /** Takes the catalog's rows again: those whose name holds the filter in any case, or whose barcode or vendor code holds it as typed. */
    void loadData();
    /** Used by the next loadData. */
    void setFilter(QString filter);
    int getRowsCount();
    /** A copy of row idx; an empty record outside the rows. */
    Vorel::Goods getItemByIdx(int idx);
    /** The row whose barcode is exactly this text, so a scanned code is taken even when longer barcodes hold it; -1
     * when none. */
    int indexOfBarcode(QString barcode);

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

private:
    QList<Vorel::Goods> m_rows;
    ModelGoods *m_catalog = nullptr;
    QString m_filter;
};
