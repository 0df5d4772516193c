#include "ModelCheckLines.h"

#include "Dao.h"
#include "DataObject.h"
#include "Goods.h"
#include "WaybillReader.h"
#include "voreldebug.h"

#include <QJsonDocument>
#include <QLocale>
#include <QMetaMethod>
#include <QTime>

#include <cmath>

namespace {
const QString kLogTag = QStringLiteral("Model_CL");
const QString kGoodsSaveFailed = QStringLiteral("Ошибка сохранения товара ");
const int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const QString kWhDocuments = QStringLiteral("WhDocuments");
const QString kRecalcPricesFailed = QStringLiteral(
    "Ошибка автоматического рассчета цен. Проверьте процент надбавки (%) для расчета в следующих строках:\n\n");
const QString kNoInitialPrice
    = QStringLiteral("Ошибка автоматического рассчета цен: нет исходной цены в следующих строках:\n\n");

/** The columns of the lines; set-price mode shows the initial price in place of the sum and no quantity. */
QList<ColumnLook> lineColumns(bool setPrice)
{
    const QColor black(QStringLiteral("black"));
    QList<ColumnLook> columns {
        {QStringLiteral("№"), 40, false, black, kCentred},
        {QStringLiteral("Наименование"), 350, false, black, Qt::AlignLeft},
        {QStringLiteral("Штрихкод"), 120, false, black, Qt::AlignLeft},
        {setPrice ? QStringLiteral("Цена розн.") : QStringLiteral("Цена"), 100, true, emphasisColor(), Qt::AlignRight},
        {setPrice ? QStringLiteral("Цена исходн.") : QStringLiteral("Сумма"), 100, true, emphasisColor(),
            Qt::AlignRight},
    };
    if (!setPrice)
        columns.append({QStringLiteral("Колич."), 80, true, emphasisColor(), Qt::AlignRight});
    return columns;
}

/** A record for the log with every password and secret masked (a pre-check's author is a user record). */
QString forLog(const QJsonObject &json, QJsonDocument::JsonFormat format)
{
    return QString::fromUtf8(QJsonDocument(Vorel::maskedSecrets(json)).toJson(format));
}
} // namespace

ModelCheckLines::ModelCheckLines(Dao *dao)
    : TableModel({kLogTag, QString(), lineColumns(false)})
    , m_dao(dao)
{
    logDebug(kLogTag, this, QStringLiteral("ModelCheckLines"));
    qRegisterMetaType<GoodsLineEditor>("GoodsLineEditor");
    qRegisterMetaType<WhDocumentKind>("WhDocumentKind");
}

ModelCheckLines::~ModelCheckLines() = default;

QVariant ModelCheckLines::cellValue(int row, int column) const
{
    const Vorel::CheckLine &line = m_lines.at(row);
    switch (column) {
    case 0:
        return row + 1;
    case 1:
        return line.goods().name();
    case 2:
        return line.goods().barcode();
    case 3:
        return priceText(line.price());
    case 4:
        if (m_setPrice)
            return Vorel::roundedText(line.discountSum(), 2);
        // Price times quantity as the customer pays it, not the line's TotalSum.
        return Vorel::roundedText(line.amount(), 2);
    default:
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
    beginResetModel();
    m_lines = src.lines();
    m_discountIsInitialPrice = false;
    endResetModel();
}

void ModelCheckLines::takeFromWhDocument(Vorel::WhDocument src)
{
    beginResetModel();
    m_lines = src.lines();
    m_discountIsInitialPrice = true;
    takeReferencedInitialPrices(src);
    endResetModel();
}

void ModelCheckLines::cloneGoodsFromWhDocument(Vorel::WhDocument src)
{
    beginResetModel();
    m_lines.clear();
    m_discountIsInitialPrice = true;
    const QList<Vorel::CheckLine> &sourceLines = src.lines();
    for (int i = 0; i < int(sourceLines.size()); ++i) {
        const Vorel::CheckLine &source = sourceLines.at(i);
        const double price = roundTo(source.price(), 2);
        Vorel::CheckLine line(Vorel::Goods(source.goods().toJson(false)), 0);
        line.setPrice(price);
        m_lines.append(line);
        logDebug(kLogTag, this,
            QStringLiteral("cloneGoodsFromWhDocument - appended line %1 goods [%2] price [%3]")
                .arg(QString::number(i), line.goods().name(),
                    QString::number(price, 'g', QLocale::FloatingPointShortest)));
    }
    // The source is the document the copy will reference: its prices are the initial prices that
    // opening the saved copy would take, so the prices can be worked out before it is ever saved.
    takeInitialPrices(sourceLines);
    endResetModel();
}

Vorel::PredCheck ModelCheckLines::setToPredCheck(Vorel::PredCheck item)
{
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
    return isLoadedRow(idx, "getItemByIdx") ? Vorel::CheckLine(m_lines.at(idx).toJson(false)) : Vorel::CheckLine();
}

Vorel::Goods ModelCheckLines::getGoodsByIdx(int idx)
{
    return isLoadedRow(idx, "getGoodsByIdx") ? Vorel::Goods(m_lines.at(idx).goods().toJson(false)) : Vorel::Goods();
}

void ModelCheckLines::setItemByIdx(int idx, Vorel::CheckLine item)
{
    const Vorel::CheckLine copy(item.toJson(false));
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
        item.setTotalSum(newvalue.toDouble());
    } else if (param_name == Vorel::CheckLine::kDiscountSum) {
        // A discount is money and lowers the total whenever it is typed; an initial price is a
        // price and leaves the cost as typed.
        if (m_discountIsInitialPrice) {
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

Vorel::CheckLine ModelCheckLines::setNewGoods(Vorel::CheckLine item, Vorel::Goods goods)
{
    setLastError(QString());
    // Unanswered, the signal would give "" and pass an unsaved goods item for a saved one.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ModelCheckLines::sgnSaveGoods))) {
        setLastError(kGoodsSaveFailed + QStringLiteral("(каталог товаров недоступен)"));
        logWarning(kLogTag, this, QStringLiteral("setNewGoods error:no goods catalog"));
        return item;
    }
    const QString failure = emit sgnSaveGoods(goods);
    if (!failure.isEmpty()) {
        setLastError(kGoodsSaveFailed + failure);
        logWarning(kLogTag, this, QStringLiteral("setNewGoods error:%1").arg(failure));
        return item;
    }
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
    if (!isLoadedRow(idx, "setGoodsIdByIdx"))
        return;
    Vorel::Goods goods(m_lines.at(idx).goods().toJson(false));
    goods.setId(newId);
    replaceGoodsKeepingSums(m_lines[idx], goods);
}

void ModelCheckLines::setGoodsNameByIdx(int idx, QString newName)
{
    if (!isLoadedRow(idx, "setGoodsNameByIdx"))
        return;
    Vorel::Goods goods(m_lines.at(idx).goods().toJson(false));
    goods.setName(newName);
    replaceGoodsKeepingSums(m_lines[idx], goods);
}

bool ModelCheckLines::importEtn(Vorel::WhDocument item, QString fileNameUrl)
{
    setLastError(QString());
    const QString path = WaybillReader::localPath(fileNameUrl);
    logInfo(kLogTag, this, QStringLiteral("importEtn file:%1").arg(path));
    // The whole file is read and checked before anything is asked or changed: a refused file leaves the lines and
    // the internal document as they were and creates no supplier.
    const WaybillReading reading = WaybillReader::readFile(path);
    if (!reading.ok) {
        setLastError(reading.error);
        const QString cause
            = reading.detail.isEmpty() ? reading.error : QStringLiteral("%1 (%2)").arg(reading.error, reading.detail);
        logWarning(kLogTag, this, QStringLiteral("importEtn error:%1 file:%2").arg(cause, path));
        return false;
    }
    logInfo(kLogTag, this,
        QStringLiteral("Total %1 items in DespatchAdviceLogisticUnitLineItem list, now processing")
            .arg(reading.itemCount));
    for (const QString &warning : reading.warnings)
        logWarning(kLogTag, this, warning);

    const Vorel::Contractor contractor
        = emit sgnGetOrCreateContractorByName(reading.shipperName, reading.shipperAddress, reading.shipperUnp);
    QList<Vorel::CheckLine> lines;
    for (const WaybillLine &source : reading.lines)
        lines.append(importedLine(source));
    logInfo(kLogTag, this, QStringLiteral("processing done"));

    item.setPosition(QDateTime(reading.date, QTime(0, 0)));
    item.setNumber(reading.number);
    item.setContractor(contractor);
    item.setLines(lines);
    beginResetModel();
    m_lines = lines;
    m_discountIsInitialPrice = true;
    m_internalDocument = item;
    endResetModel();
    return true;
}

Vorel::WhDocument ModelCheckLines::getInstanceStaticInternal()
{
    return m_internalDocument;
}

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
    setColumns(lineColumns(value));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    endResetModel();
}

bool ModelCheckLines::recalcPrices()
{
    setLastError(QString());
    beginResetModel();
    QStringList failed;
    QStringList noInitialPrice;
    QStringList badMarkup;
    for (int row = 0; row < int(m_lines.size()); ++row) {
        Vorel::CheckLine &line = m_lines[row];
        const Vorel::Goods goods = emit sgnRefreshItemFromDb(Vorel::Goods(line.goods().toJson(false)));
        // The formula of the line form, so that every price set here is one the form would accept.
        const double price = calcPricesProcent(line.discountSum(), goods.maximumMarkup(), goods.supplierMarkup());
        if (price > 0 && goods.maximumMarkup() > 0) {
            line.setPrice(price);
            // The line's own recalculation would take the initial price off its total.
            recalcLine(line);
            continue;
        }
        failed << QString::number(row + 1);
        // Without an initial price no markup helps: the operator is sent after the price, not the markups.
        if (!(line.discountSum() > 0))
            noInitialPrice << QString::number(row + 1);
        else
            badMarkup << QString::number(row + 1);
    }
    QStringList parts;
    if (!noInitialPrice.isEmpty())
        parts << kNoInitialPrice + noInitialPrice.join(QStringLiteral(", "));
    if (!badMarkup.isEmpty())
        parts << kRecalcPricesFailed + badMarkup.join(QStringLiteral(", "));
    setLastError(parts.join(QStringLiteral("\n\n")));
    endResetModel();
    if (!lastError().isEmpty())
        logWarning(kLogTag, this, QStringLiteral("recalcPrices error:lines %1").arg(failed.join(',')));
    return lastError().isEmpty();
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
    const bool edited = editor.quantityEdited();
    if (edited && !qIsNaN(editor.quantity()))
        item = setCheckLineParam(item, Vorel::CheckLine::kQuantity, editor.quantity());
    item = setCheckLineParam(item, Vorel::CheckLine::kPrice, editor.price());
    // The cost goes after the price, which works out a cost of its own: the typed one stands.
    if (edited && !qIsNaN(editor.cost()))
        item = setCheckLineParam(item, Vorel::CheckLine::kTotalSum, editor.cost());
    if (editor.initialPrice() > 0)
        item = setCheckLineParam(item, Vorel::CheckLine::kDiscountSum, editor.initialPrice());
    return item;
}

GoodsLineEditor ModelCheckLines::loadLineMarkups(GoodsLineEditor editor, Vorel::CheckLine item)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ModelCheckLines::sgnRefreshItemFromDb)))
        return editor;
    const Vorel::Goods goods = emit sgnRefreshItemFromDb(Vorel::Goods(item.goods().toJson(false)));
    return editor.withLoadedMarkups(goods.maximumMarkup(), goods.supplierMarkup(), goods.id());
}

bool ModelCheckLines::saveLineMarkups(Vorel::CheckLine item, GoodsLineEditor editor)
{
    setLastError(QString());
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
    const QString failure = emit sgnSaveGoods(goods);
    if (failure.isEmpty())
        return true;
    setLastError(failure);
    logWarning(kLogTag, this, QStringLiteral("saveLineMarkups error:%1").arg(failure));
    return false;
}

void ModelCheckLines::recalcLine(Vorel::CheckLine &line) const
{
    // The line's own recalculation subtracts DiscountSum; in a warehouse document that is the
    // initial price, so the cost there is the plain price times quantity.
    if (m_discountIsInitialPrice)
        line.setTotalSum(GoodsLineEditor::costOf(line.price(), line.quantity()));
    else
        line.recalc();
}

void ModelCheckLines::replaceGoodsKeepingSums(Vorel::CheckLine &line, const Vorel::Goods &goods)
{
    const double totalSum = line.totalSum();
    line.setGoods(goods);
    line.setTotalSum(totalSum);
}

QString ModelCheckLines::priceText(double price) const
{
    return Vorel::roundedText(price, m_pricePrecision);
}

void ModelCheckLines::takeReferencedInitialPrices(const Vorel::WhDocument &document)
{
    if (!WhDocumentKind::of(document.type()).setPrice() || document.referalId().isEmpty() || !m_dao)
        return;
    // Not found or not loaded: the prices stay as they were saved.
    const DaoResult<QJsonObject> json = m_dao->getDocumentById(document.referalId(), kWhDocuments);
    if (json.value.isEmpty())
        return;
    takeInitialPrices(Vorel::WhDocument(json.value).lines());
}

void ModelCheckLines::takeInitialPrices(const QList<Vorel::CheckLine> &sourceLines)
{
    if (sourceLines.size() != m_lines.size())
        return;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Vorel::CheckLine &source = sourceLines.at(i);
        if (source.goods().id() == m_lines.at(i).goods().id() && source.price() != 0)
            m_lines[i].setDiscountSum(source.price());
    }
}

Vorel::CheckLine ModelCheckLines::importedLine(const WaybillLine &source)
{
    // The catalog may answer with an article whose barcode merely holds the GTIN: that is another
    // article, and taking it would put this line's code and prices on it.
    Vorel::Goods goods = emit sgnGetGoodsByBarcode(source.gtin);
    if (goods.barcode() != source.gtin) {
        // A new goods item with an Id of its own, whatever the answer carried.
        goods = Vorel::Goods();
        goods.setBarcode(source.gtin);
    }
    goods.setVendorCode(source.vendorCode);
    goods.setName(source.name);
    if (!source.measure.isEmpty())
        goods.setMeasure(source.measure);
    goods.setCountry(source.country);
    goods.setPrice(roundTo(source.cost / source.quantity, 4));
    goods.setVatRate(source.vatRate);
    if (source.marked)
        goods.setMarkType(1);

    Vorel::CheckLine line(goods, source.quantity);
    // The waybill's cost stands as written, not as price times quantity.
    line.setTotalSum(source.cost);
    logInfo(kLogTag, this, QStringLiteral("Line %1) gtin:%2 name [%3]").arg(source.number, source.gtin, source.name));
    return line;
}
