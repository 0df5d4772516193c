#include "ModelGoods.h"

#include "Dao.h"
#include "GoodsAutoImport.h"
#include "GoodsChanges.h"
#include "GoodsFileReader.h"
#include "GoodsLogTag.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QDesktopServices>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>

#include <QtMath>

namespace {
const QString kIncomePrice = QStringLiteral("Goods.IncPrice");
// The parts of the report of an import whose codes differ from goods items' only by leading zeros.
const QString kCodeNotesHeading
    = QStringLiteral("Штрихкоды, которые отличаются от штрихкода товара только ведущими нулями:\r\n");
const QString kKeptHeading = QStringLiteral("\r\nОставлены значения, сохранённые после чтения файла:\r\n");

QList<ColumnLook> columns()
{
    const QColor black("black");
    const int center = Qt::AlignHCenter;
    return {
        {QStringLiteral("Наименование"), 400, false, black, Qt::AlignLeft},
        {QStringLiteral("Штрихкод"), 130, false, QColor("gray"), center},
        {QStringLiteral("Цена"), 70, true, emphasisColor(), Qt::AlignRight},
        {QStringLiteral("Тип"), 60, false, black, center},
        {QStringLiteral("Группа"), 100, false, black, Qt::AlignLeft},
        {QStringLiteral("Отдел"), 60, false, black, center},
        {QStringLiteral("Рейтинг"), 60, false, black, center},
        {QStringLiteral("Распрод"), 60, false, black, center},
        {QStringLiteral("Артикул"), 150, false, black, Qt::AlignLeft},
        {QStringLiteral("Марк."), 60, false, black, center},
        {QStringLiteral("Ед.изм"), 60, false, black, center},
        {QStringLiteral("Масса нетто"), 90, false, black, center},
        {QStringLiteral("Примечание"), 130, false, black, Qt::AlignLeft},
    };
}

QString fractionText(int fractionFlag)
{
    switch (fractionFlag) {
    case Vorel::Goods::FractionWeighed:
        return QStringLiteral("ВЕСОВ.");
    case Vorel::Goods::FractionService:
        return QStringLiteral("Услуга");
    case Vorel::Goods::FractionAdvance:
        return QStringLiteral("Аванс");
    default:
        return {};
    }
}

QString markText(int markType)
{
    if (markType == 0)
        return {};
    // The second M is Latin, as the tills print it.
    return markType == 1 ? QStringLiteral("М1") : QStringLiteral("М1+M2");
}

/** A number field: written only from a finite number, so "nan" or "inf" never reach a record. */
FieldTable<Vorel::Goods>::Writer numberWriter(void (Vorel::Goods::*set)(double))
{
    return [set](Vorel::Goods &item, const QVariant &value) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && qIsFinite(number))
            (item.*set)(number);
    };
}

FieldTable<Vorel::Goods>::Reader numberReader(double (Vorel::Goods::*get)() const)
{
    return [get](const Vorel::Goods &item) { return QVariant((item.*get)()); };
}

FieldTable<Vorel::Goods>::Reader intReader(int (Vorel::Goods::*get)() const)
{
    return [get](const Vorel::Goods &item) { return QVariant((item.*get)()); };
}

FieldTable<Vorel::Goods>::Writer intWriter(void (Vorel::Goods::*set)(int))
{
    return [set](Vorel::Goods &item, const QVariant &value) { (item.*set)(value.toInt()); };
}

QVariant expDateText(const Vorel::Goods &item)
{
    return item.expDate().isValid() ? item.expDate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

/** A moment before 1970 (the screens' "no date") clears the expiry date; any other keeps its day. */
void writeExpDate(Vorel::Goods &item, const QVariant &value)
{
    const QDateTime moment = value.toDateTime();
    if (!moment.isValid() || moment.toSecsSinceEpoch() < 0) {
        item.setExpDate(QDateTime());
        return;
    }
    item.setExpDate(QDateTime(moment.date(), QTime(0, 0)));
}
} // namespace

ModelGoods::ModelGoods(Dao *dao)
    : RecordModel(
        dao, {kGoodsLogTag, QStringLiteral("ModelGoods"), QStringLiteral("Goods"), QStringLiteral("Товары"), columns()})
{
}

// Out of line: the watched folder's class is complete only here.
ModelGoods::~ModelGoods() = default;

QVariant ModelGoods::cellValue(int row, int column) const
{
    const Vorel::Goods &goods = m_rows.at(row);
    switch (column) {
    case 0:
        return goods.name();
    case 1:
        return goods.barcode();
    case 2:
        return QString::number(goods.price(), 'f', 2);
    case 3:
        return fractionText(goods.fractionFlag());
    case kSalesGroupColumn:
        // The group's name comes from the sales-group catalog, which Qt reaches through a non-const signal.
        return goods.salesGroup().isEmpty()
            ? QString()
            : emit const_cast<ModelGoods *>(this)->sgnGetSalesGroupNameById(goods.salesGroup());
    case 5:
        return goods.departament() == 0 ? QString() : QString::number(goods.departament());
    case 6:
        return QString::number(goods.ratingFlag());
    case 7:
        return goods.sale() ? QStringLiteral("ДА") : QString();
    case 8:
        return goods.vendorCode();
    case 9:
        return markText(goods.markType());
    case 10:
        return goods.measure();
    case 11:
        return goods.netto() > 0 ? QString::number(goods.netto(), 'f', 3) : QString();
    default:
        return goods.memo();
    }
}

QVariant ModelGoods::cellColor(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    if (isMarked(row))
        return QColor("red");
    if (m_rows.at(row).ratingFlag() < 0)
        return QColor("gray");
    return RecordModel::cellColor(row, column);
}

bool ModelGoods::cellBold(int row, int column) const
{
    return isMarked(row) || RecordModel::cellBold(row, column);
}

bool ModelGoods::noFilter(const QString &nameFilter) const
{
    return nameFilter.isEmpty() && m_filterBarcode.isEmpty() && !(m_filterPrice > 0) && m_filterRating == 0
        && m_filterSalesGroups.isEmpty() && m_filterPrices.isEmpty();
}

void ModelGoods::loadDataOnce()
{
    if (m_holdsWhole && noFilter(filterName())) {
        logDebug(logTag(), this, QStringLiteral("loadDataOnce the loaded catalog serves cnt:%1").arg(m_rows.size()));
        return;
    }
    loadData();
}

QString ModelGoods::fetchRows(const QString &filter)
{
    const QString error = RecordModel::fetchRows(filter);
    // A failed load leaves no rows, which are no catalog to serve again.
    m_fetchedWhole = noFilter(filter) && error.isEmpty();
    return error;
}

DaoResult<QList<Vorel::Goods>> ModelGoods::query(const QString &filter)
{
    return dao()->getGoods(filter, m_filterBarcode, m_filterPrice, m_filterRating, m_filterSalesGroups, m_filterPrices);
}

void ModelGoods::takeFetchedRows()
{
    RecordModel::takeFetchedRows();
    dropSearchText();
    m_marks.clear();
    m_markSet.clear();
    m_rowByBarcode.clear();
    m_rowsByCode.clear();
    m_rowByBarcode.reserve(m_rows.size());
    for (int row = int(m_rows.size()) - 1; row >= 0; --row)
        m_rowByBarcode.insert(m_rows.at(row).barcode(), row);
    m_holdsWhole = m_fetchedWhole;
}

const FieldTable<Vorel::Goods> &ModelGoods::fields() const
{
    using G = Vorel::Goods;
    static const FieldTable<G> table
        = FieldTable<G>()
              .text(QStringLiteral("Id"), &G::id, &G::setId)
              .text(QStringLiteral("Name"), &G::name, &G::setName)
              .text(QStringLiteral("Barcode"), &G::barcode, &G::setBarcode)
              .text(QStringLiteral("Country"), &G::country, &G::setCountry)
              .text(QStringLiteral("Manufacturer"), &G::manufacturer, &G::setManufacturer)
              .text(QStringLiteral("VendorCode"), &G::vendorCode, &G::setVendorCode)
              .text(QStringLiteral("SalesGroup"), &G::salesGroup, &G::setSalesGroup)
              .text(QStringLiteral("Measure"), &G::measure, &G::setMeasure)
              .text(QStringLiteral("Memo"), &G::memo, &G::setMemo)
              .field(QStringLiteral("Price"), numberReader(&G::price), numberWriter(&G::setPrice))
              .field(QStringLiteral("VATrate"), numberReader(&G::vatRate), numberWriter(&G::setVatRate))
              .field(
                  QStringLiteral("MaximumMarkup"), numberReader(&G::maximumMarkup), numberWriter(&G::setMaximumMarkup))
              .field(QStringLiteral("SupplierMarkup"), numberReader(&G::supplierMarkup),
                  numberWriter(&G::setSupplierMarkup))
              .field(
                  QStringLiteral("Netto"),
                  [](const G &item) { return item.netto() > 0 ? QVariant(item.netto()) : QVariant(QString()); },
                  numberWriter(&G::setNetto))
              .field(QStringLiteral("RatingFlag"), intReader(&G::ratingFlag),
                  [](G &item, const QVariant &value) {
                      const int rating = value.toInt();
                      item.setRatingFlag(rating < -1 ? 0 : rating);
                  })
              .field(QStringLiteral("Departament"), intReader(&G::departament), intWriter(&G::setDepartament))
              .field(QStringLiteral("FractionFlag"), intReader(&G::fractionFlag), intWriter(&G::setFractionFlag))
              .field(QStringLiteral("MarkType"), intReader(&G::markType), intWriter(&G::setMarkType))
              .field(
                  QStringLiteral("Sale"), [](const G &item) { return QVariant(item.sale()); },
                  [](G &item, const QVariant &value) { item.setSale(value.toBool()); })
              .field(QStringLiteral("ExpDate"), expDateText, writeExpDate);
    return table;
}

void ModelGoods::resetFilters()
{
    RecordModel::resetFilters();
    m_filterBarcode.clear();
    m_filterPrice = 0;
    m_filterRating = 0;
    m_filterSalesGroups.clear();
    m_filterPrices.clear();
    m_marks.clear();
    m_markSet.clear();
}

void ModelGoods::setFilterBarcode(QString barcode)
{
    m_filterBarcode = barcode;
}

void ModelGoods::setFilterPrice(double price)
{
    m_filterPrice = qIsFinite(price) ? price : 0;
}

void ModelGoods::setFilterRating(int rating)
{
    m_filterRating = rating;
}

void ModelGoods::setFilterSalesGroupMap(QVariantMap mapValues)
{
    m_filterSalesGroups = tickedIds(mapValues, "setFilterSalesGroupMap");
}

void ModelGoods::setFilterPricesMap(QVariantMap mapValues)
{
    m_filterPrices = tickedIds(mapValues, "setFilterPricesMap");
}

Vorel::Goods ModelGoods::getItemById(QString id)
{
    const int row = id.isEmpty() ? -1 : findRow(id);
    return row < 0 ? Vorel::Goods() : m_rows.at(row);
}

QList<Vorel::Goods> ModelGoods::getAllItems()
{
    return m_rows;
}

Vorel::Goods ModelGoods::findGoodsByBarcode(QString barcode)
{
    if (barcode.isEmpty())
        return {};
    // The code a file gave as "04607001110071" is stored as 4607001110071: a scan of either finds it. A code of
    // several goods items that leaves it open which of them it is finds none (codeHoldersUndecided says why).
    if (!m_rowsByCode.isBuilt())
        m_rowsByCode.build(m_rows);
    const int sameCode = m_rowsByCode.rowOf(barcode);
    if (sameCode == Vorel::Goods::kUndecided)
        return {};
    // An exact match first: a scanned code must never pick an article whose code merely contains it.
    if (const int exact = m_rowByBarcode.value(barcode, -1); exact >= 0)
        return m_rows.at(exact);
    if (sameCode >= 0)
        return m_rows.at(sameCode);
    for (const Vorel::Goods &goods : qAsConst(m_rows)) {
        if (goods.barcode().contains(barcode))
            return goods;
    }
    return {};
}

QString ModelGoods::codeHoldersUndecided(QString barcode)
{
    if (!m_rowsByCode.isBuilt())
        m_rowsByCode.build(m_rows);
    if (m_rowsByCode.rowOf(barcode) != Vorel::Goods::kUndecided)
        return {};
    QList<Vorel::Goods> holders;
    for (const int row : m_rowsByCode.holdersOf(barcode))
        holders.append(m_rows.at(row));
    return GoodsCodes::undecidedText(barcode, holders);
}

Vorel::Goods ModelGoods::findGoodsZerosApart(QString barcode)
{
    if (!m_rowsByCode.isBuilt())
        m_rowsByCode.build(m_rows);
    const int row = m_rowsByCode.zerosApartOf(barcode);
    return row >= 0 ? m_rows.at(row) : Vorel::Goods();
}

Vorel::Goods ModelGoods::refreshItemFromDb(Vorel::Goods g)
{
    if (g.id().isEmpty())
        return g;
    // As the server has it now: the tab's rows are as old as their load, and a line's mark-ups saved over them
    // would undo what another workplace or an import saved since.
    const DaoResult<Vorel::Goods> read = dao()->getGoodsById(g.id());
    if (read.ok())
        return read.value.id() == g.id() && !read.value.deleted() ? read.value : g;
    // Unread, the item is answered as last loaded; a save of it meets the same server and says why it failed.
    logWarning(logTag(), this, QStringLiteral("refreshItemFromDb not read:%1").arg(read.error));
    const int row = findRow(g.id());
    return row < 0 ? g : m_rows.at(row);
}

int ModelGoods::findFrom(int firstRow, const QString &upperText)
{
    // One search through the lines of all rows in place of a line made and upper-cased per row: a search
    // over a hundred thousand goods stays within milliseconds.
    buildSearchText();
    return m_search.findFrom(firstRow, upperText);
}

void ModelGoods::buildSearchText()
{
    if (!m_search.isEmpty())
        return;
    // Each line is what a row shows the search: "<Name> <Barcode> <VendorCode>", upper-cased.
    LineSearch lines;
    lines.begin(m_rows.size());
    for (const Vorel::Goods &goods : std::as_const(m_rows)) {
        lines.addRow(goods.name());
        lines.appendPart(u" ");
        lines.appendPart(goods.barcode());
        lines.appendPart(u" ");
        lines.appendPart(goods.vendorCode());
    }
    lines.end();
    const QString upper = lines.text().toUpper();
    if (upper.size() == lines.text().size()) {
        lines.replaceText(upper);
    } else {
        // Upper-casing lengthened a letter (ß gives SS): each line is upper-cased on its own.
        LineSearch perRow;
        perRow.begin(lines.rowCount());
        for (qsizetype row = 0; row < lines.rowCount(); ++row)
            perRow.addRow(lines.row(row).toString().toUpper());
        perRow.end();
        lines = perRow;
    }
    m_search = std::move(lines);
}

void ModelGoods::dropSearchText()
{
    m_search.clear();
}

QVariant ModelGoods::getGoodsParam(Vorel::Goods item, QString param_name)
{
    return readField(item, param_name);
}

Vorel::Goods ModelGoods::setGoodsParam(Vorel::Goods item, QString param_name, QVariant newvalue)
{
    return writeField(item, param_name, newvalue);
}

Vorel::Goods ModelGoods::newCopyOf(Vorel::Goods item)
{
    Vorel::Goods copy;
    copy.setVatRate(item.vatRate());
    copy.setExpDate(item.expDate());
    return copy;
}

void ModelGoods::recordSaved(const QVariant &item)
{
    const Vorel::Goods saved = item.value<Vorel::Goods>();
    dropSearchText();
    m_rowsByCode.clear();
    const int row = findRow(saved.id());
    if (row < 0) {
        appendRow(saved);
        // The index keeps the first row of a barcode, as a load makes it: an added twin takes no scans over.
        if (!m_rowByBarcode.contains(saved.barcode()))
            m_rowByBarcode.insert(saved.barcode(), int(m_rows.size()) - 1);
        return;
    }
    const bool barcodeChanged = m_rows.at(row).barcode() != saved.barcode();
    replaceRow(row, saved);
    if (barcodeChanged) {
        m_rowByBarcode.clear();
        for (int r = int(m_rows.size()) - 1; r >= 0; --r)
            m_rowByBarcode.insert(m_rows.at(r).barcode(), r);
    }
}

QList<int> ModelGoods::markedRows() const
{
    QList<int> rows;
    rows.reserve(m_marks.size());
    for (int row : m_marks) {
        if (row >= 0 && row < m_rows.size())
            rows << row;
    }
    return rows;
}

void ModelGoods::setMarks(const QList<int> &marks)
{
    beginResetModel();
    m_marks = marks;
    m_markSet = QSet<int>(marks.cbegin(), marks.cend());
    endResetModel();
}

QString ModelGoods::loadImportFile(QString fileNameUrl)
{
    return loadImportFileAs(fileNameUrl, QString());
}

QString ModelGoods::loadImportFileAs(QString fileNameUrl, QString encoding)
{
    const GoodsFileText::Reading reading = encoding == QStringLiteral("UTF-8") ? GoodsFileText::Reading::Utf8
        : encoding == QStringLiteral("windows-1251")                           ? GoodsFileText::Reading::Windows1251
                                                                               : GoodsFileText::Reading::Judged;
    if (reading != GoodsFileText::Reading::Judged)
        logInfo(logTag(), this,
            QStringLiteral("goods file read as %1, the operator's choice: %2").arg(encoding, fileNameUrl));
    m_import.setRunning(true);
    const QString messages = m_import.loadFile(fileNameUrl, m_rows, dao(), reading);
    m_import.setRunning(false);
    return messages;
}

QVariantList ModelGoods::importDoubtLines() const
{
    QVariantList lines;
    for (const GoodsFileText::DoubtLine &line : m_import.doubt()) {
        lines.append(QVariantMap {{QStringLiteral("line"), line.line}, {QStringLiteral("utf8"), line.utf8},
            {QStringLiteral("windows1251"), line.windows1251}});
    }
    return lines;
}

QString ModelGoods::autoImportWaiting() const
{
    const QStringList waiting = m_autoImport ? m_autoImport->waitingForChoice() : QStringList();
    if (waiting.isEmpty())
        return QString();
    return QStringLiteral("В папке автоимпорта ждёт выбора кодировки: %1. Загрузите его кнопкой импорта, выберите "
                          "прочтение строк, которые не понять, и затем удалите файл из папки")
        .arg(waiting.join(QStringLiteral(", ")));
}

QString ModelGoods::autoImportFolderUrl() const
{
    return m_autoImport && !m_autoImport->folder().isEmpty() ? QUrl::fromLocalFile(m_autoImport->folder()).toString()
                                                             : QString();
}

bool ModelGoods::refuseWhileFolderImports(const QString &logText)
{
    // The folder's import and a file's would each add the same new goods item: the file waits its turn,
    // as the folder's import waits while a file is read or saved here.
    const QString folderImport = m_autoImport ? m_autoImport->progressText() : QString();
    if (folderImport.isEmpty())
        return false;
    m_import.take();
    setLastError(folderImport + QStringLiteral("\nИмпорт из файла можно выполнить после его завершения."));
    logWarning(logTag(), this, logText + folderImport);
    emit sgnShowError(getError());
    return true;
}

bool ModelGoods::reloadForImport()
{
    if (refuseWhileFolderImports(QStringLiteral("import not read, the folder imports: ")))
        return false;
    resetFilters();
    refresh();
    if (getError().isEmpty())
        return true;
    m_import.take();
    logWarning(logTag(), this, QStringLiteral("import not read, goods not loaded: ") + getError());
    return false;
}

QString ModelGoods::getImportQuestion() const
{
    const QString question = QStringLiteral("Произвести импорт %1 новых позиций товаров?").arg(m_import.readyCount());
    const QStringList notes = m_import.codeNotes().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (notes.isEmpty())
        return question;
    return question
        + QStringLiteral("\n\nСтрок, чей штрихкод отличается от штрихкода товара только ведущими нулями: %1, "
                         "например:\n%2\nВсе они будут в отчёте после импорта.")
              .arg(QString::number(notes.size()), notes.first());
}

QString ModelGoods::doImport()
{
    m_importRefusal.clear();
    m_importReportTitle = QStringLiteral("Импорт товаров: оставлены значения, сохранённые после чтения файла");
    if (m_import.readyCount() == 0
        || refuseWhileFolderImports(QStringLiteral("import not saved, the folder imports: ")))
        return QString();
    m_import.setRunning(true);
    const auto done = qScopeGuard([this] { m_import.setRunning(false); });
    const GoodsImport::Offer offer = m_import.take();
    // The goods are not read again here: each batch reads its own just before it is saved.
    const GoodsImport::Saving saving
        = saveImported(offer, [this](int saved, int total) { emit sgnSetProgress(double(saved) / total); });
    QString failure;
    switch (saving.end) {
    case GoodsImport::End::NotRead:
        failure = QStringLiteral("не удалось прочитать товары с сервера: ") + saving.reason;
        break;
    case GoodsImport::End::Changed:
        failure = QStringLiteral("товары изменились после чтения файла\r\n") + saving.reason;
        break;
    case GoodsImport::End::Saved:
        if (!saving.kept.isEmpty())
            logInfo(
                logTag(), this, QStringLiteral("doImport - values saved since the file was read kept: ") + saving.kept);
        if (offer.reading.codeNotes.isEmpty())
            return saving.kept;
        logInfo(logTag(), this,
            QStringLiteral("doImport - codes that differ from goods items' only by leading zeros: ")
                + offer.reading.codeNotes);
        m_importReportTitle = QStringLiteral("Импорт товаров выполнен");
        return kCodeNotesHeading + offer.reading.codeNotes
            + (saving.kept.isEmpty() ? QString() : kKeptHeading + saving.kept);
    default:
        return QString();
    }
    // Part of the file may be saved already: the operator learns how far the import got.
    const QString head = saving.saved == 0 ? QStringLiteral("Импорт не выполнен: ")
                                           : QStringLiteral("Импорт прерван, сохранено %1 из %2 позиций: ")
                                                 .arg(QString::number(saving.saved), QString::number(saving.total));
    setLastError(head + failure);
    logWarning(logTag(), this,
        QStringLiteral("doImport - stopped after %1 items: %2").arg(QString::number(saving.saved), failure));
    // A line for each entry refused: the error box would cut them off.
    if (saving.end == GoodsImport::End::Changed)
        m_importRefusal = getError();
    else
        emit sgnShowError(getError());
    return QString();
}

GoodsImport::Saving ModelGoods::saveImported(
    const GoodsImport::Offer &offer, const GoodsImport::Progress &progress, const std::function<bool()> &stopRequested)
{
    setLastError(QString());
    const GoodsImport::Saving saving = GoodsImport::save(
        offer, dao(), [this](const QJsonObject &record) { return store(record, kSaveFailed, "doImport"); }, progress,
        stopRequested);
    if (saving.end == GoodsImport::End::NotSaved) {
        logWarning(logTag(), this, QStringLiteral("Import error: ") + getError());
        emit sgnShowError(getError());
    } else if (saving.end == GoodsImport::End::Stopped) {
        // A save whose wait was cut short by the stop is no failure to show.
        setLastError(QString());
    }
    return saving;
}

void ModelGoods::writeExport(
    GoodsExporter::Export write, const QString &fileName, bool showSummary, bool openFile, bool dropMarks)
{
    const QString path = GoodsFileReader::localPath(fileName);
    const GoodsExportResult result = write(GoodsExporter::chosenGoods(m_rows, markedRows()), path);
    // A failed export keeps the marks, so that it can be tried again with the same goods.
    if (!result.ok) {
        setLastError(result.errorText);
        emit sgnShowError(result.errorText);
        return;
    }
    if (dropMarks)
        setMarks({});
    // The operator learns where the file went, with the summary where the export has one.
    const QString place = savedFileText(path);
    emit sgnShowInfo(showSummary ? result.summaryText + QStringLiteral("\n\n") + place : place);
    if (openFile)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString ModelGoods::printPriceTagsOfSelected(QString templateFileName, int repeats)
{
    logDebug(logTag(), this, QStringLiteral("printPriceTagsOfSelected"));
    QList<Vorel::Goods> goods;
    for (int row : markedRows()) {
        for (int copy = 0; copy < repeats; ++copy)
            goods.append(m_rows.at(row));
    }
    return writePriceTags(goods, templateFileName);
}

QString ModelGoods::printPriceTagsOfSelectedIds(QStringList lst, QString templateFileName)
{
    logDebug(logTag(), this, QStringLiteral("printPriceTagsOfSelectedIds cnt:%1").arg(lst.size()));
    setLastError(QString());
    // The goods are fetched by their ids: the table's rows are whatever the goods tab's filters left, and
    // reloading them would undo the operator's filters and marks there.
    QList<Vorel::Goods> goods;
    QString error;
    if (!GoodsPriceTags::goodsOfIds(dao(), lst, &goods, &error)) {
        setLastError(error);
        logWarning(logTag(), this, QStringLiteral("printPriceTagsOfSelectedIds error:%1").arg(error));
        return {};
    }
    return writePriceTags(goods, templateFileName);
}

QString ModelGoods::writePriceTags(const QList<Vorel::Goods> &goods, const QString &templateFileName)
{
    const GoodsPriceTags::Page page = GoodsPriceTags::writePage(dao(), goods, templateFileName);
    setLastError(page.error);
    if (!page.error.isEmpty())
        logWarning(logTag(), this, QStringLiteral("makePriceTagsHtml error:%1").arg(page.error));
    return page.path;
}

void ModelGoods::doMarkUnmark(int idx)
{
    if (idx < 0 || idx >= m_rows.size())
        return;
    QList<int> marks = m_marks;
    if (m_markSet.contains(idx))
        marks.removeAll(idx);
    else
        marks.append(idx);
    setMarks(marks);
}

void ModelGoods::doMarkUnmarkAll()
{
    if (m_rows.isEmpty())
        return;
    QList<int> marks;
    if (m_markSet.size() < m_rows.size()) {
        marks.reserve(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row)
            marks << row;
    }
    setMarks(marks);
}

int ModelGoods::getSelectedCount()
{
    return int(m_marks.size());
}

QString ModelGoods::getLastError()
{
    return getError();
}

int ModelGoods::addOrRemovePriceToGoods(bool scenarioAdd, Vorel::PriceCls newPrice)
{
    int changed = 0;
    // The first failure is what the operator is shown, even when later saves succeed.
    QString firstFailure;
    // The goods whose save failed stay marked, so that the same operation can be tried again on them.
    QList<int> failedRows;
    // Every save is done before the views are told, so no reset spans a wait for the server.
    for (int row : markedRows()) {
        Vorel::Goods goods = m_rows.at(row);
        const bool differs = scenarioAdd ? goods.addPrice(newPrice) : goods.removePrice(newPrice);
        if (!differs)
            continue;
        if (!saveJson(goods.toJson(false))) {
            logWarning(kGoodsLogTag, this, QStringLiteral("addOrRemovePriceToGoods save failed:%1").arg(getError()));
            if (firstFailure.isEmpty())
                firstFailure = getError();
            failedRows.append(row);
            continue;
        }
        m_rows[row] = std::move(goods);
        ++changed;
    }
    setLastError(firstFailure);
    setMarks(failedRows);
    logDebug(kGoodsLogTag, this, QStringLiteral("addOrRemovePriceToGoods changed:%1").arg(changed));
    return changed;
}

void ModelGoods::deleteAllSelected()
{
    logDebug(kGoodsLogTag, this, QStringLiteral("deleteAllSelected"));
    setLastError(QString());
    for (int row : markedRows()) {
        QJsonObject json = m_rows.at(row).toJson(false);
        json.insert(Vorel::DataObject::kDeleted, true);
        if (!store(json, QStringLiteral("Ошибка удаления товара"), "deleteAllSelected")) {
            emit sgnShowError(getError());
            break;
        }
        m_rows[row].setDeleted(true);
    }
    refresh();
}

double ModelGoods::getPeriodicElementPrice(Vorel::Goods g)
{
    // A price that cannot be read shows as none (-1): no income price is offered then.
    return dao()->getPeriodicElements(g.id(), kIncomePrice, QDateTime::currentDateTime()).value;
}

bool ModelGoods::saveEditedItem(Vorel::Goods read, Vorel::Goods edited)
{
    m_saveNotice.clear();
    // The item as it is now: an import or another workplace may have saved it while the form was open.
    const DaoResult<Vorel::Goods> now = dao()->getGoodsById(edited.id());
    if (!now.ok()) {
        setLastError(saveFailure(now.error));
        logWarning(logTag(), this, QStringLiteral("saveItem error:%1").arg(now.error));
        return false;
    }
    // Not on the server (any more): nothing newer to keep.
    if (now.value.id() != edited.id())
        return saveItem(QVariant::fromValue(edited));
    if (now.value.deleted()) {
        // Saved, it would come back into the catalog.
        setLastError(saveFailure(QStringLiteral("товар [%1] удалён после открытия формы").arg(now.value.name())));
        logWarning(logTag(), this, QStringLiteral("saveItem refused, deleted since:%1").arg(edited.id()));
        return false;
    }
    const GoodsChanges::Laid laid = GoodsChanges::layEdited(read.toJson(false), edited.toJson(false),
        now.value.toJson(false), [this](const QString &priceId) { return emit sgnGetPriceNameById(priceId); });
    const Vorel::Goods saved(laid.record);
    if (!saveItem(QVariant::fromValue(saved)))
        return false;
    if (!laid.lines.isEmpty()) {
        m_saveNotice = QStringLiteral("Товар [%1] сохранён. После открытия формы он был изменён:\n").arg(saved.name())
            + laid.lines.join(QLatin1Char('\n'));
        logInfo(logTag(), this,
            QStringLiteral("saveItem over changes made since the form was read: ")
                + laid.lines.join(QStringLiteral("; ")));
    }
    return true;
}

Vorel::Goods ModelGoods::operatorsChanges(Vorel::Goods read, Vorel::Goods shown, Vorel::Goods edited)
{
    return Vorel::Goods(GoodsChanges::operatorsChanges(read.toJson(false), shown.toJson(false), edited.toJson(false)));
}

double ModelGoods::getPeriodicElementPriceCl(Vorel::CheckLine cl, QDateTime dtFrom)
{
    setLastError(QString());
    const QDateTime moment = dtFrom.isValid() ? dtFrom : QDateTime::currentDateTime();
    const DaoResult<double> price = dao()->getPeriodicElements(cl.goods().id(), kIncomePrice, moment);
    // A failure is no "none": the line would take its sale price for the income price without a word.
    if (!price.ok()) {
        setLastError(QStringLiteral("Не удалось получить приходную цену товара:\n%1").arg(price.error));
        logWarning(logTag(), this, QStringLiteral("getPeriodicElementPriceCl error:%1").arg(price.error));
    }
    return price.value;
}

void ModelGoods::initAutoImport()
{
    if (m_autoImport)
        return;
    m_autoImport = std::make_unique<GoodsAutoImport>(
        dao(),
        [this](const GoodsImport::Offer &offer, const std::function<bool()> &stopRequested,
            const GoodsImport::Progress &progress) { return saveImported(offer, progress, stopRequested); },
        [this] { return m_import.isRunning(); });
    m_autoImport->start(Vorel::getDataFolder() + QStringLiteral("AutoImportGoods"));
}
