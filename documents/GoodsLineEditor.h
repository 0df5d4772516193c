#pragma once

#include <QMetaType>
#include <QString>

class WhDocumentKind;

/**
 * One goods line of a warehouse document as its line form shows it: the texts of the price, quantity,
 * cost and mark-up fields, the line's initial price, and the rules between them. A typed price or
 * quantity gives the cost, a typed cost gives the price; the initial price comes from the line, the
 * income price or the line's own price; in set-price documents the mark-ups give the highest price the
 * line may take. A value: every change gives a new editor, which the form shows.
 *
 * Worked-out numbers are rounded by the records' rule (roundTo: 2.675 x 1 costs 2.68, 2.01 x 0.5 costs 1.00)
 * and written by Vorel::roundedText, as the document's table shows them; a worked-out value that is no
 * finite number leaves its field empty. Typed texts stay as typed.
 */
class GoodsLineEditor
{
    Q_GADGET
    Q_PROPERTY(QString priceText READ priceText)
    Q_PROPERTY(QString quantityText READ quantityText)
    Q_PROPERTY(QString costText READ costText)
    Q_PROPERTY(QString maxMarkupText READ maxMarkupText)
    Q_PROPERTY(QString supplierMarkupText READ supplierMarkupText)
    Q_PROPERTY(double initialPrice READ initialPrice)
    Q_PROPERTY(QString initialPriceText READ initialPriceText)
    Q_PROPERTY(bool incomePriceWanted READ incomePriceWanted)
    Q_PROPERTY(bool complete READ complete)
    Q_PROPERTY(QString refusal READ refusal)

public:
    /** An editor of two-decimal prices with quantity and cost, no mark-ups, initial prices kept. */
    GoodsLineEditor();
    /**
     * Empty fields. quantityEdited: the line has a quantity and a cost (not in set-price documents);
     * markupsShown: the mark-ups and the highest price count (set-price documents); initialPriceKept:
     * the document keeps initial prices (not in write-offs).
     */
    GoodsLineEditor(int pricePrecision, bool quantityEdited, bool markupsShown, bool initialPriceKept);
    /** Empty fields of a line of a document of that kind: its price decimals, quantity, mark-ups, initial prices. */
    explicit GoodsLineEditor(const WhDocumentKind &kind);

    /** The cost of a line: price x quantity to the kopeck; 0 while either is no number. */
    static double costOf(double price, double quantity);
    /** The price of a line of that cost: cost / quantity at the decimals; 0 while either is no number or the
     * quantity is 0. */
    static double priceOf(double cost, double quantity, int decimals);
    /**
     * The retail price of an initial price with mark-ups in percent: coefficient (100 + maximum) / (100 +
     * supplier's) to 4 decimals, the price cut to 3, then rounded to 2. 0 for a supplier's mark-up of -100 or
     * below, or a value that is no number.
     */
    static double retailPrice(double initialPrice, double maximumMarkup, double supplierMarkup);

    /** The fields' texts as they stand (a line being shown), nothing worked out. */
    GoodsLineEditor withNumbers(const QString &price, const QString &quantity, const QString &cost) const;
    /** A price typed: the cost follows where the line has one. */
    Q_INVOKABLE GoodsLineEditor withPrice(const QString &text) const;
    /** A quantity typed: the cost follows where the line has one. */
    Q_INVOKABLE GoodsLineEditor withQuantity(const QString &text) const;
    /** A cost typed: the price follows, at the price decimals. */
    Q_INVOKABLE GoodsLineEditor withCost(const QString &text) const;
    /** Goods chosen: their price (the line's "Price" text) at this form's decimals, the cost following. */
    Q_INVOKABLE GoodsLineEditor withGoodsPrice(const QString &linePrice) const;

    /**
     * The initial price of the line: its own (ownInitial above 0), else, until an income price says
     * otherwise, its price (the line's "Price" text). Mark-ups are cleared. incomePriceWanted tells whether
     * the income price is to be asked for.
     */
    Q_INVOKABLE GoodsLineEditor withInitialPrice(double ownInitial, const QString &linePrice) const;
    /** The income price of the goods at the document's date: above 0 it is the initial price and the price,
     * the cost following when the price changed. */
    Q_INVOKABLE GoodsLineEditor withIncomePrice(double incomePrice) const;
    /**
     * The income price was asked for and could not be read (a server error, not "none"): the price is left to
     * the operator. A price that came with the goods goes, with the cost worked out from it; no initial price.
     */
    Q_INVOKABLE GoodsLineEditor withIncomePriceUnread() const;
    /**
     * Goods gone from the line: no initial price, no mark-ups, and no price where it came with them (their
     * price or their income price); a price the operator typed stays.
     */
    Q_INVOKABLE GoodsLineEditor withoutGoods() const;

    /** The mark-ups of the goods item goodsId as loaded, shown in their shortest form ("25", "12.5"). */
    GoodsLineEditor withLoadedMarkups(double maximumMarkup, double supplierMarkup, const QString &goodsId) const;
    /** The mark-up fields' texts as typed. */
    Q_INVOKABLE GoodsLineEditor withMarkups(const QString &maximumMarkup, const QString &supplierMarkup) const;
    /** The highest price the mark-ups allow, put as the price; unchanged when they give none. */
    Q_INVOKABLE GoodsLineEditor withMaximumPrice() const;

    QString priceText() const { return m_priceText; }
    QString quantityText() const { return m_quantityText; }
    QString costText() const { return m_costText; }
    QString maxMarkupText() const { return m_maxMarkupText; }
    QString supplierMarkupText() const { return m_supplierMarkupText; }
    /** The typed numbers as typed; NaN while a field holds no number. */
    double price() const;
    double quantity() const;
    double cost() const;
    /** The mark-ups rounded to one decimal, an empty field 0; NaN while a field holds no number. */
    double maximumMarkup() const;
    double supplierMarkup() const;
    /** 0 when there is none. */
    double initialPrice() const { return m_initialPrice; }
    /** Rounded to two decimals; empty when there is none. */
    QString initialPriceText() const;
    bool incomePriceWanted() const { return m_incomePriceWanted; }
    /** The highest price the mark-ups allow with the initial price; 0 when they give none. */
    double maximumPrice() const;
    /** Every number the line needs is there and not 0 (the goods are the form's own check). */
    bool complete() const;
    /** Why the price may not be taken ("Введенная цена ... превышает ...", the highest price to two decimals);
     * empty when it may. */
    QString refusal() const;
    /** A mark-up was changed from what its goods item holds: it is to be saved to that item. */
    bool markupsChanged() const;
    /** The goods item the mark-ups were loaded from; empty when none. */
    QString markupGoodsId() const { return m_markupGoodsId; }
    bool quantityEdited() const { return m_quantityEdited; }

private:
    /** The cost field after the price or the quantity changed. */
    void workOutCost();
    QString priceTextOf(double price) const;
    /** No initial price and no mark-ups; the price as it is. */
    GoodsLineEditor withoutGoodsFigures() const;

    int m_pricePrecision = 2;
    bool m_quantityEdited = true;
    bool m_markupsShown = false;
    bool m_initialPriceKept = true;
    QString m_priceText;
    /** The price is the goods' own or their income price, not one the operator typed. */
    bool m_priceFromGoods = false;
    QString m_quantityText;
    QString m_costText;
    double m_initialPrice = 0;
    bool m_incomePriceWanted = false;
    QString m_maxMarkupText;
    QString m_supplierMarkupText;
    QString m_loadedMaxMarkup;
    QString m_loadedSupplierMarkup;
    QString m_markupGoodsId;
};

Q_DECLARE_METATYPE(GoodsLineEditor)
