#pragma once

#include "CheckLine.h"
#include "Goods.h"
#include "TableModel.h"
#include "WhDocument.h"

#include <QList>
#include <QString>

#include <functional>

class Dao;

/**
 * What a set-price document does with its lines, on values: the set-price columns, each line's retail price
 * from its initial price (the line's DiscountSum) and its goods item's markups, and the initial prices taken
 * from the document a set-price document is made from. The lines' model shows and keeps what comes out.
 */
class PriceSetting
{
public:
    /** The lines priced, and why some were not ("" when every one was). */
    struct Repricing
    {
        QList<Vorel::CheckLine> lines;
        QString error;
        /** The rows (from 1) not priced. */
        QStringList failedRows;
    };

    /** The columns of the lines; set-price mode shows the initial price in place of the sum and no quantity. */
    static QList<ColumnLook> lineColumns(bool setPrice);
    /**
     * Each line's retail price by the line form's rule, from its initial price and the markups of its goods item
     * as goodsOf gives it; recalcLine then works out the priced line's total. A line without an initial price or
     * usable markups keeps its price and is named in the error.
     */
    static Repricing recalcPrices(QList<Vorel::CheckLine> lines,
        const std::function<Vorel::Goods(const Vorel::Goods &)> &goodsOf,
        const std::function<void(Vorel::CheckLine &)> &recalcLine);
    /** src's goods as new lines at its prices to the cent, their initial prices those prices. */
    static QList<Vorel::CheckLine> clonedGoods(const Vorel::WhDocument &src);
    /**
     * The document's lines, those of a "Setprice" document with their initial prices from the document its
     * ReferalId names (asked of dao); as they are when that fails, silently.
     */
    static QList<Vorel::CheckLine> withReferencedInitialPrices(const Vorel::WhDocument &document, Dao *dao);

private:
    /**
     * Each line's initial price from the same position of sourceLines, when both hold the same goods and the source's
     * price is not 0; nothing when the counts differ.
     */
    static void takeInitialPrices(QList<Vorel::CheckLine> &lines, const QList<Vorel::CheckLine> &sourceLines);
};
