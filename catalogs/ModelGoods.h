#pragma once

#include "RecordModel.h"

#include "CheckLine.h"
#include "Goods.h"
#include "GoodsCodes.h"
#include "GoodsExporter.h"
#include "GoodsImport.h"
#include "GoodsPriceTags.h"
#include "LineSearch.h"
#include "PriceCls.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>

class GoodsAutoImport;

/**
 * The goods catalog: the goods of the last load under the screen's filters, the rows the operator
 * marked, the fields of a goods item by name, and the answers other models need about goods
 * (by barcode, by Id, the income price). Built for big catalogs: a cell reads its row in place,
 * lookups by Id and exact barcode use indexes made once per load. The import of goods files, the
 * price tags and the exports are actions of their own (GoodsImport, GoodsPriceTags, GoodsExporter),
 * which report through the catalog's last error and signals.
 */
class ModelGoods : public RecordModel<Vorel::Goods>
{
    Q_OBJECT

public:
    explicit ModelGoods(Dao *dao);
    ~ModelGoods() override;

    /** The column of the sales group's name, looked up in the sales groups. */
    static constexpr int kSalesGroupColumn = 4;

    /** Also empties the marks and every goods filter. */
    void resetFilters() override;
    /**
     * As loadData, except that with every filter empty the rows of the last answer for the whole
     * catalog serve again without asking the server: the goods tab and the goods pickers share one
     * load of a big catalog. Saved goods are in those rows already; loadData still reloads.
     */
    Q_INVOKABLE void loadDataOnce();
    Q_INVOKABLE void setFilterBarcode(QString barcode);
    /** Used when above 0. */
    Q_INVOKABLE void setFilterPrice(double price);
    /** Used when not 0. */
    Q_INVOKABLE void setFilterRating(int rating);
    /** The ids whose value is true, in key order; an empty result filters nothing. */
    Q_INVOKABLE void setFilterSalesGroupMap(QVariantMap mapValues);
    Q_INVOKABLE void setFilterPricesMap(QVariantMap mapValues);

    /** The loaded goods item with exactly this Id; an empty record when none. */
    Q_INVOKABLE Vorel::Goods getItemById(QString id);
    Q_INVOKABLE QList<Vorel::Goods> getAllItems();
    /** Fields by JSON key; "ExpDate" reads "dd.MM.yyyy", "Netto" 0 reads as the empty text. */
    Q_INVOKABLE QVariant getGoodsParam(Vorel::Goods item, QString param_name);
    /** "ExpDate" before 1970 clears the date; "RatingFlag" below -1 stores 0. */
    Q_INVOKABLE Vorel::Goods setGoodsParam(Vorel::Goods item, QString param_name, QVariant newvalue);
    /**
     * A new goods item to be filled from the form's fields of item: it starts with what those fields cannot
     * carry exactly, item's VAT rate (also one the list of rates lacks) and its expiry date as stored.
     */
    Q_INVOKABLE Vorel::Goods newCopyOf(Vorel::Goods item);
    /**
     * Attaches (scenarioAdd) or detaches a price kind to every marked goods item and saves each one
     * that changed; the number changed. Nothing changes outside a retail server. The marks go. The
     * first failed save stays in getLastError() ("" when none failed).
     */
    Q_INVOKABLE int addOrRemovePriceToGoods(bool scenarioAdd, Vorel::PriceCls newPrice);
    /** Marks each marked row deleted on the server, in mark order, stopping at the first failure; then reloads. */
    Q_INVOKABLE void deleteAllSelected();
    /** Marks or unmarks a loaded row; other indexes are ignored. */
    Q_INVOKABLE void doMarkUnmark(int idx);
    /** Marks every row, or clears the marks when every row is marked. */
    Q_INVOKABLE void doMarkUnmarkAll();
    Q_INVOKABLE int getSelectedCount();
    Q_INVOKABLE QString getLastError();
    /**
     * The income price of the line's goods at dtFrom (now when invalid); -1 when none is stored, and -1 with the
     * reason in getLastError() when it could not be read.
     */
    Q_INVOKABLE double getPeriodicElementPriceCl(Vorel::CheckLine cl, QDateTime dtFrom);
    /** The income price of the goods item now; -1 when none is stored. */
    Q_INVOKABLE double getPeriodicElementPrice(Vorel::Goods g);
    /**
     * Saves a goods item edited in the form over the item as it is now on the server: only the fields in which
     * edited differs from read (the item the form was filled from) are written, so a field saved since elsewhere
     * keeps its value unless the operator changed it too; the price list likewise entry by entry, by price kind. What
     * changed since waits in takeSaveNotice. A goods item deleted since is not saved.
     */
    Q_INVOKABLE bool saveEditedItem(Vorel::Goods read, Vorel::Goods edited);
    /**
     * What a form that was filled from read and showed it as shown (each field as its box writes it back) hands to
     * saveEditedItem once edited: read with the fields the operator changed.
     */
    Q_INVOKABLE Vorel::Goods operatorsChanges(Vorel::Goods read, Vorel::Goods shown, Vorel::Goods edited);
    /** What the last saveEditedItem has to tell the operator, taken out; "" when nothing. */
    Q_INVOKABLE QString takeSaveNotice() { return std::exchange(m_saveNotice, QString()); }

    // The import of a goods file (GoodsImport).

    /**
     * Reads a goods file (a "file:" URL or a path) against the loaded goods into the list ready to
     * save; "" when every entry was accepted, else what was wrong.
     */
    Q_INVOKABLE QString loadImportFile(QString fileNameUrl);
    /**
     * As loadImportFile, taking for a file whose lines in doubt nothing settles the reading the operator chose:
     * "UTF-8" or "windows-1251".
     */
    Q_INVOKABLE QString loadImportFileAs(QString fileNameUrl, QString encoding);
    /**
     * The lines of the file last read that read as text both in UTF-8 and in windows-1251, when nothing in it
     * settled them: each a map of "line", "utf8" and "windows1251". Empty for any other file.
     */
    Q_INVOKABLE QVariantList importDoubtLines() const;
    /**
     * What the goods tab tells of the files the watched folder keeps aside until a reading is chosen for their
     * lines in doubt; "" while none waits.
     */
    Q_INVOKABLE QString autoImportWaiting() const;
    /** The watched folder as a "file:" URL, for the file dialog to open in; "" while it is not watched. */
    Q_INVOKABLE QString autoImportFolderUrl() const;
    /**
     * Before a file is read: the filters go and every goods item is read again, so that barcodes are
     * matched against the whole catalog. False when the goods could not be read, or while the import folder
     * imports (the error went out through sgnShowError): nothing is ready then, since against an empty or
     * partial catalog known goods would be saved again as new ones, or replaced by a file's few fields.
     */
    Q_INVOKABLE bool reloadForImport();
    Q_INVOKABLE int getCountReadyToImport() { return m_import.readyCount(); }
    Q_INVOKABLE int getCountImportReaded() { return m_import.readCount(); }
    /**
     * The question before what the last file gave is saved: how many goods items, and, where codes of the file
     * differ from those of goods items only by leading zeros (met as one GTIN, or kept apart as a shop's own
     * codes), how many and the first of them.
     */
    Q_INVOKABLE QString getImportQuestion() const;
    /**
     * Saves what the last file gave, in order, a batch at a time (GoodsImport::save): each batch's goods are
     * read again just before it is saved, so a goods item changed since the file was read (by the watched
     * folder, at another workplace) keeps what the file does not give. Stops at the first failure, or at a
     * batch whose goods now refuse an entry, saying why and how far it got. Refused while the watched folder
     * imports, as reloadForImport is. Nothing stays ready afterwards; nothing is reloaded. A field of a goods item
     * saved since the file was read keeps that value: the lines that say so are returned ("" when none), after
     * the lines whose codes differ from goods items' only by leading zeros, under a heading, where there are such.
     * Entries the goods refuse now are not shown as an error but wait in takeImportRefusal, each line named.
     */
    Q_INVOKABLE QString doImport();
    /** The title of the report doImport returned. */
    Q_INVOKABLE QString getImportReportTitle() const { return m_importReportTitle; }
    /**
     * Why the last doImport stopped at entries the goods refuse now, how far it got and every line refused, taken
     * out; "" when it did not. Its lines are as many as the file's, so it goes to a report window, not an error box.
     */
    Q_INVOKABLE QString takeImportRefusal() { return std::exchange(m_importRefusal, QString()); }

    // Exports of the marked goods, or of every loaded goods item when none is marked, in table order (GoodsExporter).
    // Each takes a "file:" URL or a path; a failure goes out through sgnShowError, the written file's name
    // and folder (after the summary, where there is one) through sgnShowInfo.

    /** The goods spreadsheet, opened when written; the marks go. */
    Q_INVOKABLE void exportExcel(QString fileName)
    {
        writeExport(&GoodsExporter::exportToXlsx, fileName, false, true, true);
    }
    /** A JSON array; an existing file is never replaced. */
    Q_INVOKABLE void exportToJson(QString fileName)
    {
        writeExport(&GoodsExporter::exportToJson, fileName, false, false, false);
    }
    /** The upload file of the label scales, with a summary; the marks go. */
    Q_INVOKABLE void exportToMassaK(QString fileName)
    {
        writeExport(&GoodsExporter::exportToMassaK, fileName, true, false, true);
    }
    /** The upload spreadsheet of the label scales, opened when written, with a summary. */
    Q_INVOKABLE void exportMassaKExcel(QString fileName)
    {
        writeExport(&GoodsExporter::exportToMassaKXlsx, fileName, true, true, true);
    }

    // Price tags (GoodsPriceTags).

    /** The price-tag templates: the built-in one first ("_STANDARD_"), then the template files. */
    Q_INVOKABLE QVariantList getPriceTagsTemplatesList() { return GoodsPriceTags::templatesList(); }
    /**
     * Writes "Ценники.html" with repeats tags of each marked goods item, in mark order; its path, or "" with
     * getLastError().
     */
    Q_INVOKABLE QString printPriceTagsOfSelected(QString templateFileName, int repeats);
    /**
     * Writes "Ценники.html" with one tag of each goods item whose Id is in lst, fetched from the server in
     * the order of lst (the table's rows, filters and marks stay as they are); its path, or "" with the
     * reason in getLastError.
     */
    Q_INVOKABLE QString printPriceTagsOfSelectedIds(QStringList lst, QString templateFileName);

    /** Loaded rows marked by the operator, in mark order, leaving out any no longer loaded. */
    QList<int> markedRows() const;
    /**
     * Saves what a reading offers (GoodsImport::save). A save the server refused is shown and left in the
     * last error; a stop, or goods that could not be read again or now refuse entries, are the caller's to
     * tell.
     */
    GoodsImport::Saving saveImported(const GoodsImport::Offer &offer, const GoodsImport::Progress &progress,
        const std::function<bool()> &stopRequested = {});
    /**
     * Starts the watched import folder "AutoImportGoods" of the data folder. Once; later calls change
     * nothing. The import reads the catalog from the server itself, so nothing is loaded here.
     */
    void initAutoImport();
    GoodsAutoImport *autoImport() const { return m_autoImport.get(); }

signals:
    QString sgnGetSalesGroupNameById(QString id);
    /** The price kind's name, to name a price entry stored without one; "" when unknown. */
    QString sgnGetPriceNameById(QString priceId);
    void sgnSetProgress(double value);

public slots:
    /**
     * The loaded goods item with exactly this barcode, else the first with the same code written otherwise (a sign,
     * leading zeros, letters in another case: as the goods files take a code), else the first whose barcode holds
     * it; else an empty record.
     */
    Vorel::Goods findGoodsByBarcode(QString barcode);
    /**
     * Why no loaded goods item is the one of that code (GoodsCodes::undecidedText) where several hold it and it
     * cannot be told which; "" otherwise.
     */
    QString codeHoldersUndecided(QString barcode);
    /**
     * A loaded goods item whose code is not that barcode's but differs from it only by leading zeros (a shop's "123"
     * for "0123"), where none holds its code; else an empty record.
     */
    Vorel::Goods findGoodsZerosApart(QString barcode);
    /**
     * The goods item with g's Id as the server has it now; g itself when it has none or only a deleted one. When
     * the server cannot be read, the loaded row with that Id, else g.
     */
    Vorel::Goods refreshItemFromDb(Vorel::Goods g);

protected:
    QVariant cellValue(int row, int column) const override;
    /** Marked rows red, stop-listed goods gray. */
    QVariant cellColor(int row, int column) const override;
    /** Marked rows bold. */
    bool cellBold(int row, int column) const override;
    /** Through the name, barcode and vendor code of every row at once. */
    int findFrom(int firstRow, const QString &upperText) override;
    DaoResult<QList<Vorel::Goods>> query(const QString &filter) override;
    /** Notes whether the load got the whole catalog, whatever query() a subclass gives. */
    QString fetchRows(const QString &filter) override;
    const FieldTable<Vorel::Goods> &fields() const override;
    void takeFetchedRows() override;
    /** A saved goods item takes its place among the loaded rows, or is added after them. */
    void recordSaved(const QVariant &item) override;

private:
    bool isMarked(int row) const { return m_markSet.contains(row); }
    /**
     * While the watched folder imports, drops what the last file gave and shows that a file waits for the folder,
     * logging logText first; false (nothing done) otherwise.
     */
    bool refuseWhileFolderImports(const QString &logText);
    /** Whether a load with this name filter and the goods filters set asks for the whole catalog. */
    bool noFilter(const QString &nameFilter) const;
    /** Makes the text findNext looks in, once per load: every row's line upper-cased, each followed by a zero. */
    void buildSearchText();
    void dropSearchText();
    void setMarks(const QList<int> &marks);
    /**
     * Writes the chosen goods with write, then reports its failure, or where the file went (after its
     * summary when asked), and opens the written file and drops the marks when asked.
     */
    void writeExport(
        GoodsExporter::Export write, const QString &fileName, bool showSummary, bool openFile, bool dropMarks);
    /** Writes the price-tag page of the goods; its path, or "" with the reason in the last error. */
    QString writePriceTags(const QList<Vorel::Goods> &goods, const QString &templateFileName);

    QList<int> m_marks;
    QSet<int> m_markSet;
    /** First row of each barcode, made at every load. */
    QHash<QString, int> m_rowByBarcode;
    /** First row of each code, made by the first lookup an exact barcode does not answer after a load or a save. */
    GoodsCodes m_rowsByCode;
    QString m_filterBarcode;
    double m_filterPrice = 0;
    int m_filterRating = 0;
    QStringList m_filterSalesGroups;
    QStringList m_filterPrices;
    GoodsImport m_import;
    QString m_importReportTitle;
    std::unique_ptr<GoodsAutoImport> m_autoImport;
    /** The rows are the whole catalog as the server last sent it, no filter applied. */
    bool m_holdsWhole = false;
    /** The rows kept aside by the last fetch are the whole catalog, read without error. */
    bool m_fetchedWhole = false;
    /** findNext's line of every row, upper-cased; made by the first search after a load or a save. */
    LineSearch m_search;
    /** What changed on the server since the form was read, told after its save. */
    QString m_saveNotice;
    QString m_importRefusal;
};
