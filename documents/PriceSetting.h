#pragma once

#include "CheckLine.h"
#include "TableModel.h"
#include "WhDocument.h"

#include <QList>

class Dao;
class ModelCheckLines;

/**
 * The set-price mode of a ModelCheckLines and what a set-price document does with its lines: the set-price columns,
 * each line's retail price from its initial price (the line's DiscountSum) and its goods item's markups, and the
 * initial prices taken from the document a set-price document is made from. Asks the goods catalog through the
 * model's sgnRefreshItemFromDb, reports through the model's getError() and logs as the model.
 */
class PriceSetting
{
public:
    /** model and dao are not owned; model outlives the price setting. */
    PriceSetting(ModelCheckLines &model, Dao *dao);

    /** The columns of the lines; set-price mode shows the initial price in place of the sum and no quantity. */
    static QList<ColumnLook> lineColumns(bool setPrice);

    /** The set-price columns are shown; the last column is not. */
    bool isOn() const { return m_on; }
    /** Switches the model's columns in one reset (see ModelCheckLines::setupForSetPrice). */
    void setupForSetPrice(bool value);
    /** Prices the model's lines (see ModelCheckLines::recalcPrices). */
    bool recalcPrices();
    /** The model's lines become src's goods at prices to the cent (see ModelCheckLines::cloneGoodsFromWhDocument). */
    void cloneGoodsFromWhDocument(const Vorel::WhDocument &src);
    /**
     * The document's lines, those of a "Setprice" document with their initial prices from the document its
     * ReferalId names; as they are when that fails, silently.
     */
    QList<Vorel::CheckLine> withReferencedInitialPrices(const Vorel::WhDocument &document) const;

private:
    /**
     * Each line's initial price from the same position of sourceLines, when both hold the same goods and the source's
     * price is not 0; nothing when the counts differ.
     */
    static void takeInitialPrices(QList<Vorel::CheckLine> &lines, const QList<Vorel::CheckLine> &sourceLines);

    ModelCheckLines &m_model;
    Dao *m_dao = nullptr;
    bool m_on = false;
};
