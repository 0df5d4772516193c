/*
 * Keeps the one document's lines in m_lines and shows them as a table through cellValue; showLines
 * is the only place that replaces them, and it sets the shown document that decides whether
 * DiscountSum is a discount or an initial price. Line forms read copies out by index or by field
 * name, change them through setCheckLineParam, setGoods and the editor methods, and put them back
 * with setItemByIdx; every recalculation goes through recalcLine, which branches on the shown
 * document. Goods lookups and saves, contractor lookup and the catalog's markups are reached only
 * by emitting signals and using the value the connected slot returns. Each fallible operation
 * clears the last error first and sets it only on failure.
 */
#include "ModelCheckLines.h"

#include "DataObject.h"
#include "Goods.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMetaMethod>

namespace {
const QString kLogTag = QStringLiteral("Model_CL");
// Prefix of the error set by setNewGoods, joined through withReason with either the
// missing-catalog reason or the save's own failure text.
const QString kGoodsSaveFailed = QStringLiteral("Ошибка сохранения товара");

/** A record for the log with every password and secret masked (a pre-check's author is a user record). */
QString forLog(const QJsonObject &json, QJsonDocument::JsonFormat format)
{
    // Secrets are masked before the record is turned to text, so the text written to the log never
    // holds them.
    return QString::fromUtf8(QJsonDocument(Vorel::maskedSecrets(json)).toJson(format));
}
} // namespace

ModelCheckLines::ModelCheckLines(Dao *dao)
    : TableModel({kLogTag, QString(), PriceSetting::lineColumns(false)})
    , m_dao(dao)
{
    logDebug(kLogTag, this, QStringLiteral("ModelCheckLines"));
    // Registered by name so that GoodsLineEditor and WhDocumentKind values can pass through the
    // meta-object system, as the invokable methods taking and returning them need.
    qRegisterMetaType<GoodsLineEditor>("GoodsLineEditor");
    qRegisterMetaType<WhDocumentKind>("WhDocumentKind");
}

ModelCheckLines::~ModelCheckLines() = default;

QVariant ModelCheckLines::cellValue(int row, int column) const
{
    const Vorel::CheckLine &line = m_lines.at(row);
    switch (column) {
    case 0:
        // Numbered from 1 for the operator: row 0 shows 1.
        return row + 1;
    case 1:
        return line.goods().name();
    case 2:
        return line.goods().barcode();
    case 3:
        return priceText(line.price());
    case 4:
        // In set-price mode column 4 shows DiscountSum, which in a warehouse document is the
        // initial price.
        if (m_setPrice)
            return Vorel::roundedText(line.discountSum(), 2);
        // Price times quantity as the customer pays it, not the line's TotalSum.
        return Vorel::roundedText(line.amount(), 2);
    default:
        // Every column past 4 shows the quantity to 3 decimals.
        return Vorel::roundedText(line.quantity(), 3);
    }
}

void ModelCheckLines::refresh()
{
    beginResetModel();
    endResetModel();
}

void ModelCheckLines::takeFromPredCheck(Vorel::PredCheck src)
{
    // The waybill codes belong only to the last import's lines, so taking other lines drops them.
    m_waybillCodes.clear();
    showLines(src.lines(), ShownDocument::PreCheck);
}

void ModelCheckLines::takeFromWhDocument(Vorel::WhDocument src)
{
    m_waybillCodes.clear();
    // The Dao is handed on so that a "Setprice" document can read the document its ReferalId names
    // for the initial prices.
    showLines(PriceSetting::withReferencedInitialPrices(src, m_dao), ShownDocument::WhDocument);
}

void ModelCheckLines::cloneGoodsFromWhDocument(Vorel::WhDocument src)
{
    // Each cloned line is logged by index before the whole list replaces the lines in one reset.
    const QList<Vorel::CheckLine> lines = PriceSetting::clonedGoods(src);
    for (int i = 0; i < int(lines.size()); ++i) {
        logDebug(kLogTag, this,
            QStringLiteral("cloneGoodsFromWhDocument - appended line %1 goods [%2] price [%3]")
                .arg(QString::number(i), lines.at(i).goods().name(),
                    QString::number(lines.at(i).price(), 'g', QLocale::FloatingPointShortest)));
    }
    showLines(lines, ShownDocument::WhDocument);
}

Vorel::PredCheck ModelCheckLines::setToPredCheck(Vorel::PredCheck item)
{
    // Logged before the lines are set, so the log shows the pre-check as it came in;
    // setToWhDocument instead logs the finished document.
    logDebug(kLogTag, this, QStringLiteral("setToPredCheck %1").arg(forLog(item.toJson(true), QJsonDocument::Compact)));
    item.setLines(m_lines);
    item.recalcTotals();
    return item;
}

Vorel::WhDocument ModelCheckLines::setToWhDocument(Vorel::WhDocument item)
{
    item.setLines(m_lines);
    item.recalcTotalSum();
    logDebug(
        kLogTag, this, QStringLiteral("setToWhDocument %1").arg(forLog(item.toJson(false), QJsonDocument::Compact)));
    return item;
}

Vorel::CheckLine ModelCheckLines::getItemByIdx(int idx)
{
    // A row outside the lines is logged under the operation name by isLoadedRow and answered with
    // a default line.
    return isLoadedRow(idx, "getItemByIdx") ? Vorel::CheckLine(m_lines.at(idx).toJson(false)) : Vorel::CheckLine();
}

Vorel::Goods ModelCheckLines::getGoodsByIdx(int idx)
{
    return isLoadedRow(idx, "getGoodsByIdx") ? Vorel::Goods(m_lines.at(idx).goods().toJson(false)) : Vorel::Goods();
}

void ModelCheckLines::setItemByIdx(int idx, Vorel::CheckLine item)
{
    // The stored line is rebuilt from the item's JSON rather than taken as passed.
    const Vorel::CheckLine copy(item.toJson(false));
    // Any negative index appends: with 3 lines the new one is inserted as row 3.
    if (idx < 0) {
        const int row = int(m_lines.size());
        beginInsertRows(QModelIndex(), row, row);
        m_lines.append(copy);
        endInsertRows();
        return;
    }
    if (!isLoadedRow(idx, "setItemByIdx"))
        return;
    m_lines[idx] = copy;
    // The whole row is reported changed, since a replaced line can differ in every column.
    emit dataChanged(index(idx, 0), index(idx, columnCount() - 1));
}

void ModelCheckLines::deleteItem(int idx)
{
    if (!isLoadedRow(idx, "deleteItem"))
        return;
    beginRemoveRows(QModelIndex(), idx, idx);
    m_lines.removeAt(idx);
    endRemoveRows();
}

QVariant ModelCheckLines::getCheckLineParam(Vorel::CheckLine item, QString param_name)
{
    // A name matching none of the field constants answers an invalid QVariant.
    if (param_name == Vorel::Catalog::kName)
        return item.goods().name();
    if (param_name == Vorel::Goods::kBarcode)
        return item.goods().barcode();
    if (param_name == Vorel::CheckLine::kPrice)
        return priceText(item.price());
    if (param_name == Vorel::CheckLine::kQuantity)
        return item.quantity();
    if (param_name == Vorel::CheckLine::kTotalSum)
        return Vorel::roundedText(item.totalSum(), 2);
    if (param_name == Vorel::CheckLine::kDiscountSum)
        return item.discountSum();
    return {};
}

Vorel::CheckLine ModelCheckLines::setCheckLineParam(Vorel::CheckLine item, QString param_name, QVariant newvalue)
{
    // Name and barcode edits keep the line's TotalSum through replaceGoodsKeepingSums; price and
    // quantity edits recalculate it.
    if (param_name == Vorel::Catalog::kName) {
        Vorel::Goods goods = item.goods();
        goods.setName(newvalue.toString());
        replaceGoodsKeepingSums(item, goods);
    } else if (param_name == Vorel::Goods::kBarcode) {
        Vorel::Goods goods = item.goods();
        goods.setBarcode(newvalue.toString());
        replaceGoodsKeepingSums(item, goods);
    } else if (param_name == Vorel::CheckLine::kPrice) {
        item.setPrice(newvalue.toDouble());
        recalcLine(item);
    } else if (param_name == Vorel::CheckLine::kQuantity) {
        item.setQuantity(newvalue.toDouble());
        recalcLine(item);
    } else if (param_name == Vorel::CheckLine::kTotalSum) {
        // A typed total is stored without recalculation, so it can differ from price times
        // quantity.
        item.setTotalSum(newvalue.toDouble());
    } else if (param_name == Vorel::CheckLine::kDiscountSum) {
        // A discount is money and lowers the total whenever it is typed; an initial price is a
        // price and leaves the cost as typed.
        if (m_shownDocument == ShownDocument::WhDocument) {
            // An initial price keeps 4 decimals and does not recalculate, while a discount is
            // rounded to 2 and recalculated.
            item.setDiscountSum(roundTo(newvalue.toDouble(), 4));
        } else {
            item.setDiscountSum(roundTo(newvalue.toDouble(), 2));
            recalcLine(item);
        }
    }
    return item;
}

Vorel::Goods ModelCheckLines::getGoods(Vorel::CheckLine item)
{
    return Vorel::Goods(item.goods().toJson(false));
}

Vorel::CheckLine ModelCheckLines::setGoods(Vorel::CheckLine item, Vorel::Goods goods)
{
    // The discount goes before the recalculation, so the total holds no discount of the old goods.
    item.setDiscountSum(0);
    item.setGoods(Vorel::Goods(goods.toJson(false)));
    recalcLine(item);
    return item;
}

Vorel::CheckLine ModelCheckLines::clearGoods(Vorel::CheckLine item)
{
    // Goes through setGoods, so the discount is zeroed and the total recalculated just as for real
    // goods.
    return setGoods(item, Vorel::Goods(QJsonObject()));
}

Vorel::CheckLine ModelCheckLines::setNewGoods(Vorel::CheckLine item, Vorel::Goods goods)
{
    setLastError(QString());
    // Unanswered, the signal would give "" and pass an unsaved goods item for a saved one.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ModelCheckLines::sgnSaveGoods))) {
        setLastError(withReason(kGoodsSaveFailed, QStringLiteral("каталог товаров недоступен")));
        logWarning(kLogTag, this, QStringLiteral("setNewGoods error:no goods catalog"));
        return item;
    }
    // The emit answers the connected slot's return value; an empty string means the goods item was
    // saved.
    const QString failure = emit sgnSaveGoods(goods);
    if (!failure.isEmpty()) {
        setLastError(withReason(kGoodsSaveFailed, failure));
        logWarning(kLogTag, this, QStringLiteral("setNewGoods error:%1").arg(failure));
        return item;
    }
    // The line takes the goods only after a successful save, so a failure leaves the caller's line
    // as it was.
    return setGoods(item, goods);
}

Vorel::CheckLine ModelCheckLines::getEmpty()
{
    return Vorel::CheckLine(QJsonObject());
}

void ModelCheckLines::setPricePrecision(int value)
{
    m_pricePrecision = value;
}

QString ModelCheckLines::getGoodsId(Vorel::CheckLine item)
{
    return item.goods().id();
}

void ModelCheckLines::setGoodsIdByIdx(int idx, QString newId)
{
    // Capturing by reference holds because changeGoodsByIdx calls the change before it returns.
    changeGoodsByIdx(idx, "setGoodsIdByIdx", [&newId](Vorel::Goods &goods) { goods.setId(newId); });
}

void ModelCheckLines::setGoodsNameByIdx(int idx, QString newName)
{
    changeGoodsByIdx(idx, "setGoodsNameByIdx", [&newName](Vorel::Goods &goods) { goods.setName(newName); });
}

void ModelCheckLines::setGoodsBarcodeByIdx(int idx, const QString &barcode)
{
    changeGoodsByIdx(idx, "setGoodsBarcodeByIdx", [&barcode](Vorel::Goods &goods) { goods.setBarcode(barcode); });
}

void ModelCheckLines::changeGoodsByIdx(
    int idx, const char *operation, const std::function<void(Vorel::Goods &)> &change)
{
    if (!isLoadedRow(idx, operation))
        return;
    // The change is made on a copy rebuilt from JSON, then put back so that the line's total
    // stays.
    Vorel::Goods goods(m_lines.at(idx).goods().toJson(false));
    change(goods);
    replaceGoodsKeepingSums(m_lines[idx], goods);
}

bool ModelCheckLines::importEtn(Vorel::WhDocument item, QString fileNameUrl)
{
    setLastError(QString());
    // The import gets each lookup as a callback that emits the matching signal, so it never
    // touches this model's signals itself.
    const WaybillImport::Result imported = WaybillImport::importFile(
        item, fileNameUrl, [this](const QString &gtin) { return emit sgnGetGoodsByBarcode(gtin); },
        [this](const QString &name, const QString &address, const QString &unp) {
            return emit sgnGetOrCreateContractorByName(name, address, unp);
        },
        kLogTag, [this](const QString &gtin) { return emit sgnGoodsCodeUndecided(gtin); });
    if (!imported.ok) {
        // The lines and the imported document stay as they were.
        setLastError(imported.error);
        return false;
    }
    // Kept before the lines are shown, so that a view reset by them finds the document that goes with them.
    m_importedDocument = imported.document;
    // Keyed by goods Id; waybillCodeOf reads it back with an empty answer for unknown Ids.
    m_waybillCodes = imported.codesWrittenOtherwise;
    showLines(m_importedDocument.lines(), ShownDocument::WhDocument);
    return true;
}

Vorel::WhDocument ModelCheckLines::getInstanceStaticInternal()
{
    return m_importedDocument;
}

// A single search text made by Goods::searchText from name, barcode and vendor code.
QStringList ModelCheckLines::searchTexts(int row) const
{
    const Vorel::Goods &goods = m_lines.at(row).goods();
    return {Vorel::Goods::searchText(goods.name(), goods.barcode(), goods.vendorCode())};
}

void ModelCheckLines::dumpToLog(Vorel::CheckLine item)
{
    logDebug(kLogTag, this,
        QStringLiteral("Item g.name=%1 %2")
            .arg(item.goods().name(), forLog(item.toJson(true), QJsonDocument::Indented)));
}

void ModelCheckLines::setupForSetPrice(bool value)
{
    // The flag changes inside the reset: a view told that the reset begins still sees the old columns.
    beginResetModel();
    m_setPrice = value;
    setColumns(PriceSetting::lineColumns(value));
    // The header change is announced inside the reset so that views reloading after it read the
    // new column captions.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    endResetModel();
}

bool ModelCheckLines::recalcPrices()
{
    // The line's own recalculation, which would take the initial price off its total in a pre-check.
    const PriceSetting::Repricing repricing = PriceSetting::recalcPrices(
        m_lines, [this](const Vorel::Goods &goods) { return emit sgnRefreshItemFromDb(goods); },
        [this](Vorel::CheckLine &line) { recalcLine(line); });
    setLastError(repricing.error);
    // The lines stay those of the same document; only their prices changed.
    showLines(repricing.lines, m_shownDocument);
    if (!repricing.error.isEmpty())
        logWarning(kLogTag, this, QStringLiteral("recalcPrices error:lines %1").arg(repricing.failedRows.join(',')));
    return repricing.error.isEmpty();
}

double ModelCheckLines::calcPricesProcent(double originalPrice, double maximumMarkup, double supplierMarkup)
{
    return GoodsLineEditor::retailPrice(originalPrice, maximumMarkup, supplierMarkup);
}

WhDocumentKind ModelCheckLines::getDocumentKind(QString docType)
{
    return WhDocumentKind::of(docType);
}

void ModelCheckLines::setupForKind(WhDocumentKind kind)
{
    setupForSetPrice(kind.setPrice());
    setPricePrecision(kind.pricePrecision());
}

GoodsLineEditor ModelCheckLines::getLineEditor(WhDocumentKind kind)
{
    return GoodsLineEditor(kind);
}

GoodsLineEditor ModelCheckLines::setLineToEditor(GoodsLineEditor editor, Vorel::CheckLine item)
{
    return editor.withNumbers(
        priceText(item.price()), Vorel::roundedText(item.quantity(), 3), Vorel::roundedText(item.totalSum(), 2));
}

Vorel::CheckLine ModelCheckLines::setEditorToLine(Vorel::CheckLine item, GoodsLineEditor editor)
{
    // One flag gates both quantity and cost. Example in a warehouse document: quantity 2 and price
    // 1.5 give a total of 3.00 through recalcLine, then a typed cost of 3.10 replaces it.
    const bool edited = editor.quantityEdited();
    if (edited && !qIsNaN(editor.quantity()))
        item = setCheckLineParam(item, Vorel::CheckLine::kQuantity, editor.quantity());
    item = setCheckLineParam(item, Vorel::CheckLine::kPrice, editor.price());
    // The cost goes after the price, which works out a cost of its own: the typed one stands.
    if (edited && !qIsNaN(editor.cost()))
        item = setCheckLineParam(item, Vorel::CheckLine::kTotalSum, editor.cost());
    // An initial price of 0 or below leaves the line's DiscountSum as it was.
    if (editor.initialPrice() > 0)
        item = setCheckLineParam(item, Vorel::CheckLine::kDiscountSum, editor.initialPrice());
    return item;
}

GoodsLineEditor ModelCheckLines::loadLineMarkups(GoodsLineEditor editor, Vorel::CheckLine item)
{
    // Without a connected catalog the editor's mark-ups stay as they were.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ModelCheckLines::sgnRefreshItemFromDb)))
        return editor;
    const Vorel::Goods goods = emit sgnRefreshItemFromDb(Vorel::Goods(item.goods().toJson(false)));
    // The goods Id is kept with the mark-ups so that saveLineMarkups can tell whether the line
    // still holds the same item.
    return editor.withLoadedMarkups(goods.maximumMarkup(), goods.supplierMarkup(), goods.id());
}

bool ModelCheckLines::saveLineMarkups(Vorel::CheckLine item, GoodsLineEditor editor)
{
    setLastError(QString());
    // Unchanged mark-ups or no catalog count as success, with nothing saved.
    if (!editor.markupsChanged() || !isSignalConnected(QMetaMethod::fromSignal(&ModelCheckLines::sgnSaveGoods)))
        return true;
    Vorel::Goods goods = emit sgnRefreshItemFromDb(Vorel::Goods(item.goods().toJson(false)));
    // Other goods by now: the mark-ups belong to the item they were loaded from, not to these.
    if (goods.id() != editor.markupGoodsId())
        return true;
    // A saveable line has mark-ups that are numbers; a record never takes "nan".
    if (qIsFinite(editor.maximumMarkup()))
        goods.setMaximumMarkup(editor.maximumMarkup());
    if (qIsFinite(editor.supplierMarkup()))
        goods.setSupplierMarkup(editor.supplierMarkup());
    // The save answers an empty string on success, as in setNewGoods.
    const QString failure = emit sgnSaveGoods(goods);
    if (failure.isEmpty())
        return true;
    setLastError(failure);
    logWarning(kLogTag, this, QStringLiteral("saveLineMarkups error:%1").arg(failure));
    return false;
}

void ModelCheckLines::showLines(const QList<Vorel::CheckLine> &lines, ShownDocument document)
{
    // Lines and shown document change within one reset, so no view sees lines paired with the
    // other document's meaning of DiscountSum.
    beginResetModel();
    m_lines = lines;
    m_shownDocument = document;
    endResetModel();
}

void ModelCheckLines::recalcLine(Vorel::CheckLine &line) const
{
    // The line's own recalculation subtracts DiscountSum; in a warehouse document that is the
    // initial price, so the cost there is the plain price times quantity.
    if (m_shownDocument == ShownDocument::WhDocument)
        line.setTotalSum(GoodsLineEditor::costOf(line.price(), line.quantity()));
    else
        line.recalc();
}

void ModelCheckLines::replaceGoodsKeepingSums(Vorel::CheckLine &line, const Vorel::Goods &goods)
{
    // The total is read before setGoods and written back after it, so the line ends with the total
    // it had whatever setGoods does to it.
    const double totalSum = line.totalSum();
    line.setGoods(goods);
    line.setTotalSum(totalSum);
}

QString ModelCheckLines::priceText(double price) const
{
    // Every price text uses the current precision, which setPricePrecision changes without telling
    // views.
    return Vorel::roundedText(price, m_pricePrecision);
}
