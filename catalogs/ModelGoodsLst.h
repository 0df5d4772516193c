#pragma once

#include "TextValueListModel.h"

#include "Goods.h"
#include "GoodsCodes.h"
#include "LineSearch.h"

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
    /**
     * Takes the catalog's rows again: those whose name holds the filter in any case, whose barcode or vendor code
     * holds it as typed, or whose barcode has the code the filter writes (04607001110071 finds 4607001110071).
     */
    void loadData();
    /** Used by the next loadData. */
    void setFilter(QString filter);
    int getRowsCount();
    /** A copy of row idx; an empty record outside the rows. */
    Vorel::Goods getItemByIdx(int idx);
    /**
     * The shown row whose barcode is exactly this text, else the first shown with the same code written otherwise (as
     * the goods files take a code), so a scanned code is taken even when longer barcodes hold it; -1 when none.
     */
    int indexOfBarcode(QString barcode);

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

private:
    const Vorel::Goods &rowAt(int row) const { return m_filtered ? m_rows.at(m_shown.at(row)) : m_rows.at(row); }

    /** The catalog's rows as the last loadData found them (shared with the catalog until either changes). */
    QList<Vorel::Goods> m_rows;
    ModelGoods *m_catalog = nullptr;
    QString m_filter;
    /** The rows of m_rows that the filter lets through, in order; used only while m_filtered. */
    QList<int> m_shown;
    bool m_filtered = false;
    /** The rows the search texts below were made from (shared, so they stay the same rows). */
    QList<Vorel::Goods> m_indexedRows;
    /** Names case-folded, barcodes and vendor codes, one text per row; names empty when folding changed a length. */
    LineSearch m_foldedNames;
    LineSearch m_barcodes;
    LineSearch m_vendorCodes;
    /** The first row of each barcode's code. */
    GoodsCodes m_codes;
    void indexRows();
    bool isIndexOf(const QList<Vorel::Goods> &rows) const;
    void dropIndex();
};
