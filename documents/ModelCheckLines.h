#pragma once

#include "CheckLine.h"
#include "Contractor.h"
#include "Goods.h"
#include "GoodsLineEditor.h"
#include "PredCheck.h"
#include "PriceSetting.h"
#include "TableModel.h"
#include "WaybillImport.h"
#include "WhDocument.h"
#include "WhDocumentKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class Dao;

/**
 * The lines of the one document being edited (a pre-check or a warehouse document): shown in the
 * editing form's table, read and changed one line at a time by the line forms, and written back
 * into the document. One instance serves every form for the whole run.
 *
 * In a warehouse document a line's DiscountSum holds its initial price ("PrePrice"), not a
 * discount: there it never reduces the line's TotalSum. Which of the two the lines belong to is kept
 * as the shown document, which changes only together with the lines. The waybill import
 * (WaybillImport) and the set-price rules (PriceSetting) take values and give values back; only this model
 * touches its lines, its error and its signals.
 */
class ModelCheckLines : public TableModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    explicit ModelCheckLines(Dao *dao);
    ~ModelCheckLines() override;

signals:
    /** The first loaded goods item whose barcode holds id; unanswered or none, an empty item. */
    Vorel::Goods sgnGetGoodsByBarcode(QString id);
    /** Why the goods item of that code cannot be told among several that hold it; "" when it can. */
    QString sgnGoodsCodeUndecided(QString barcode);
    /** The contractor of that name, created when missing. */
    Vorel::Contractor sgnGetOrCreateContractorByName(
        QString contractorName, QString contractorAddr, QString contractorUnp);
    /** The loaded copy of the goods item with g's Id, or g itself when it is not loaded. */
    Vorel::Goods sgnRefreshItemFromDb(Vorel::Goods g);
    /** Saves a goods item made in a line form: "" when saved, else why not. Must be answered. */
    QString sgnSaveGoods(Vorel::Goods goods);

public slots:
    /** Resets the model so that views reload every cell. */
    void refresh();

public:
    /** The lines become the pre-check's lines; DiscountSum is a discount from now on. */
    Q_INVOKABLE void takeFromPredCheck(Vorel::PredCheck src);
    /**
     * The lines become the document's lines; DiscountSum is an initial price from now on. A "Setprice"
     * document takes its initial prices from the Price of the document named by its ReferalId, position by
     * position, when that document has as many lines and the same goods there; otherwise they stay.
     */
    Q_INVOKABLE void takeFromWhDocument(Vorel::WhDocument src);
    /**
     * The lines become copies of src's goods at src's prices to the cent, quantity 0; each line's initial
     * price is src's unrounded price, as opening a saved "Setprice" document that references src gives it.
     */
    Q_INVOKABLE void cloneGoodsFromWhDocument(Vorel::WhDocument src);
    /** The pre-check with these lines and its total recalculated. */
    Q_INVOKABLE Vorel::PredCheck setToPredCheck(Vorel::PredCheck item);
    /** The warehouse document with these lines and its total recalculated. */
    Q_INVOKABLE Vorel::WhDocument setToWhDocument(Vorel::WhDocument item);
    /** A copy of line idx; an empty line outside the lines. */
    Q_INVOKABLE Vorel::CheckLine getItemByIdx(int idx);
    /** A copy of the goods item of line idx; an empty item outside the lines. */
    Q_INVOKABLE Vorel::Goods getGoodsByIdx(int idx);
    /** idx below 0 appends a copy of item, a line's index replaces that line; any other index is ignored. */
    Q_INVOKABLE void setItemByIdx(int idx, Vorel::CheckLine item);
    /** Removes line idx; any other index is ignored. */
    Q_INVOKABLE void deleteItem(int idx);
    /** "Name", "Barcode" (texts), "Price" (text, price precision), "Quantity" (double), "TotalSum" (text, 2 decimals),
     * "DiscountSum" (double). */
    Q_INVOKABLE QVariant getCheckLineParam(Vorel::CheckLine item, QString param_name);
    /**
     * The line with one field changed: "Price" (4 decimals), "Quantity" (3 decimals) and
     * "DiscountSum" recalculate the line's TotalSum; "TotalSum" (2 decimals) is stored as typed;
     * "Name" and "Barcode" change the goods item only. Any other name changes nothing.
     */
    Q_INVOKABLE Vorel::CheckLine setCheckLineParam(Vorel::CheckLine item, QString param_name, QVariant newvalue);
    Q_INVOKABLE Vorel::Goods getGoods(Vorel::CheckLine item);
    /** The line with goods in it at the goods item's price, no discount, TotalSum recalculated. */
    Q_INVOKABLE Vorel::CheckLine setGoods(Vorel::CheckLine item, Vorel::Goods goods);
    /** The line without goods (a code that finds none): no name, barcode, price or discount; its quantity stays. */
    Q_INVOKABLE Vorel::CheckLine clearGoods(Vorel::CheckLine item);
    /**
     * A goods item just made in a line form: saved through sgnSaveGoods, and only when that
     * succeeded put into the line as setGoods does. On failure the line comes back unchanged and
     * getError() says why.
     */
    Q_INVOKABLE Vorel::CheckLine setNewGoods(Vorel::CheckLine item, Vorel::Goods goods);
    /** A line read from {}: an empty goods item with a fresh Id, every number 0. */
    Q_INVOKABLE Vorel::CheckLine getEmpty();
    /** Decimals of the price column and of the "Price" text; views are not told. */
    Q_INVOKABLE void setPricePrecision(int value);
    Q_INVOKABLE QString getGoodsId(Vorel::CheckLine item);
    /** Line idx's goods item gets that Id; the line's numbers stay. Other indexes are ignored. */
    Q_INVOKABLE void setGoodsIdByIdx(int idx, QString newId);
    /** Line idx's goods item gets that name; the line's numbers stay. Other indexes are ignored. */
    Q_INVOKABLE void setGoodsNameByIdx(int idx, QString newName);
    /** Line idx's goods item gets that barcode; the line's numbers stay. Other indexes are ignored. */
    void setGoodsBarcodeByIdx(int idx, const QString &barcode);
    /**
     * Fills the lines and the internal document from an electronic waybill (a path or a "file:" URL): item with
     * the waybill's date, number, shipper (found or created through sgnGetOrCreateContractorByName) and lines,
     * each goods item matched by its GTIN through sgnGetGoodsByBarcode. Lines that fail a check are skipped with
     * a warning in the log; a line whose goods item cannot be told among several of its code (sgnGoodsCodeUndecided)
     * refuses the file. False when the file is refused: getError() says why, and the lines and the internal
     * document stay as they were. Nothing is saved here but a new supplier.
     */
    Q_INVOKABLE bool importEtn(Vorel::WhDocument item, QString fileNameUrl);
    /** The document the last successful import filled; until then a document read from {}. */
    Q_INVOKABLE Vorel::WhDocument getInstanceStaticInternal();
    /**
     * The GTIN the last waybill import read for that known goods item where it wrote the item's code with other
     * leading zeros; empty otherwise, and once lines of a document are taken.
     */
    QString waybillCodeOf(const QString &goodsId) const { return m_waybillCodes.value(goodsId); }
    Q_INVOKABLE void dumpToLog(Vorel::CheckLine item);
    /** Set-price mode: five columns, "Цена розн." and "Цена исходн." (the initial price) and no quantity. */
    Q_INVOKABLE void setupForSetPrice(bool value);
    /**
     * Every line's price from its initial price and its goods item's markups as the goods catalog holds
     * them (sgnRefreshItemFromDb). False when a line got no price: it keeps the old one and getError()
     * names it, apart from the markups when the line has no initial price ("нет исходной цены").
     */
    Q_INVOKABLE bool recalcPrices();
    /**
     * The retail price for markups in percent, also the highest one a line form accepts: coefficient to 4
     * decimals, price cut to 3, then rounded to 2. 0 for a supplier's markup of -100 or below, or a value
     * that is not a number.
     */
    Q_INVOKABLE double calcPricesProcent(double originalPrice, double maximumMarkup, double supplierMarkup);
    /** What a kind of warehouse document has and lets its lines change (WhDocumentKind::of). */
    Q_INVOKABLE WhDocumentKind getDocumentKind(QString docType);
    /** The table as the kind shows its lines: the set-price columns or not, and its price decimals. */
    Q_INVOKABLE void setupForKind(WhDocumentKind kind);
    /** An editor of a new line of a document of that kind, for the line form, its fields empty (see GoodsLineEditor).
     */
    Q_INVOKABLE GoodsLineEditor getLineEditor(WhDocumentKind kind);
    /** The editor with the line's numbers as the line form shows them: "Price", the quantity to 3 decimals,
     * "TotalSum". */
    Q_INVOKABLE GoodsLineEditor setLineToEditor(GoodsLineEditor editor, Vorel::CheckLine item);
    /**
     * The line with the editor's numbers: the quantity and cost where the line has them and they are numbers,
     * the price, and the initial price when there is one.
     */
    Q_INVOKABLE Vorel::CheckLine setEditorToLine(Vorel::CheckLine item, GoodsLineEditor editor);
    /** The editor with the mark-ups of the line's goods item as the goods catalog holds it
     * (sgnRefreshItemFromDb); unchanged without a catalog. */
    Q_INVOKABLE GoodsLineEditor loadLineMarkups(GoodsLineEditor editor, Vorel::CheckLine item);
    /**
     * Changed mark-ups of the editor written to the goods item they were loaded from and saved
     * (sgnSaveGoods). Nothing is saved when they did not change, the line holds other goods by now, or there
     * is no catalog. False when the save failed: getError() says why.
     */
    Q_INVOKABLE bool saveLineMarkups(Vorel::CheckLine item, GoodsLineEditor editor);

protected:
    int tableRowCount() const override { return int(m_lines.size()); }
    /** Column 0 the row number as an int, the others texts. */
    QVariant cellValue(int row, int column) const override;
    /** The line's goods name, barcode and vendor code. */
    QStringList searchTexts(int row) const override;

private:
    /** The kind of document whose lines are shown; it decides what a line's DiscountSum is. */
    enum class ShownDocument
    {
        /** A discount: it lowers the line's TotalSum. */
        PreCheck,
        /** The line's initial price: the TotalSum is the price times the quantity. */
        WhDocument,
    };

    /** The lines of that document in one reset: the one place the shown document changes. */
    void showLines(const QList<Vorel::CheckLine> &lines, ShownDocument document);
    /** The line's TotalSum after its price, quantity or discount changed, by the shown document. */
    void recalcLine(Vorel::CheckLine &line) const;
    /** Puts a changed copy of the line's own goods item back, keeping every number of the line. */
    static void replaceGoodsKeepingSums(Vorel::CheckLine &line, const Vorel::Goods &goods);
    /** Line idx's goods item changed by change, the line's numbers kept; other indexes are ignored. */
    void changeGoodsByIdx(int idx, const char *operation, const std::function<void(Vorel::Goods &)> &change);
    QString priceText(double price) const;

    int m_pricePrecision = 2;
    QList<Vorel::CheckLine> m_lines;
    ShownDocument m_shownDocument = ShownDocument::PreCheck;
    Dao *m_dao = nullptr;
    /** The set-price columns are shown. */
    bool m_setPrice = false;
    /** The document the last successful waybill import filled; until then a document read from {}. */
    Vorel::WhDocument m_importedDocument {QJsonObject()};
    /** The last waybill import's codes met only through leading zeros (WaybillImport::Result); lines taken drop them.
     */
    QHash<QString, QString> m_waybillCodes;
};
