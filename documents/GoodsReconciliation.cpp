#include "GoodsReconciliation.h"

#include "ModelCheckLines.h"
#include "ModelGoods.h"
#include "voreldebug.h"

#include <QVariant>

namespace {

const QString kLogTag = QStringLiteral("GoodsRecon");

// Report lines: %1 the barcode, %2 the waybill's name, both escaped.
const QString kAdded = QStringLiteral("+ [%1] [%2] -  новый, был добавлен в базу<br>");
const QString kUpdated = QStringLiteral(" [%1] %2] -- был обновлен (дополнен)<br>");
const QString kExisted = QStringLiteral(" [%1] %2] -- существовал<br>");
const QString kRenamed = QStringLiteral("* [%1] [%2] - переименован согласно накладной<br>");
const QString kNameFromCatalog = QStringLiteral("* [%1] [%2] - в накладной название приведено к справочнику<br>");
// %3 the barcode of the catalog's goods item, %4 its name, both escaped.
const QString kCodeZerosApart = QStringLiteral("  [%1] [%2] - другой код, не товар [%4] со штрихкодом [%3]: штрихкоды "
                                               "различаются только ведущими нулями<br>");
// %3 the code as the waybill writes it.
const QString kCodeWrittenOtherwise = QStringLiteral(
    "= [%1] [%2] - в накладной штрихкод [%3]: тот же код GTIN, записанный с другим числом ведущих нулей<br>");
const QString kQuestionCode = QStringLiteral("%1 (в накладной [%2]: тот же код GTIN с другим числом ведущих нулей)");

const QString kQuestionTitle
    = QStringLiteral("Конфликт названий товара из накладной и из справочника: %1<br>Какой вариант названия сохранить?");
const QString kWaybillEntry = QStringLiteral("Из накладной : [%1]");
const QString kCatalogEntry = QStringLiteral("Из справочника: [%1]");

// Errors: %1 the line's number, %2 its barcode, %3 its name.
const QString kSaveFailed = QStringLiteral("Строка %1: товар [%2] %3 не сохранен в справочнике товаров.\n%4");
const QString kLineChanged
    = QStringLiteral("Строка %1 документа изменилась до ответа на вопрос о названии товара [%2] %3.");
const QString kLoadFailed = QStringLiteral("Не удалось загрузить справочник товаров.\n");
// %1 the line's number, %2 why its goods item cannot be told.
const QString kUndecided = QStringLiteral("Строка %1: %2.");

} // namespace

GoodsReconciliation::GoodsReconciliation(ModelCheckLines *lines, ModelGoods *goods)
    : m_lines(lines)
    , m_goods(goods)
{
}

GoodsReconciliation::~GoodsReconciliation() = default;

int GoodsReconciliation::start()
{
    clear();
    logDebug(kLogTag, this, QStringLiteral("start rows:%1").arg(m_lines->getRowsCount()));
    m_goods->resetFilters();
    m_goods->loadData();
    // With the catalog missing every known goods item would look new and be added a second time.
    const QString loadError = m_goods->getLastError();
    if (!loadError.isEmpty())
        return fail("start", kLoadFailed + loadError);
    return walkFrom(0);
}

int GoodsReconciliation::startOnLoadedCatalog()
{
    clear();
    logDebug(kLogTag, this, QStringLiteral("startOnLoadedCatalog rows:%1").arg(m_lines->getRowsCount()));
    return walkFrom(0);
}

int GoodsReconciliation::chooseName(bool waybillName)
{
    if (m_questionRow < 0)
        return m_outcome;
    const int row = m_questionRow;
    const Vorel::Goods waybill = m_questionWaybill;
    const Vorel::Goods catalog = m_questionCatalog;
    dropQuestion();
    logDebug(kLogTag, this,
        QStringLiteral("chooseName row:%1 waybillName:%2")
            .arg(QString::number(row), QString::number(int(waybillName))));

    // The answer belongs to the line the question was about; if the lines were edited meanwhile
    // it must not land on another goods item.
    if (row >= m_lines->getRowsCount()
        || !Vorel::Goods::sameCode(m_lines->getGoodsByIdx(row).barcode(), waybill.barcode()))
        return fail("chooseName", kLineChanged.arg(QString::number(row + 1), waybill.barcode(), waybill.name()));

    const QString barcode = waybill.barcode().toHtmlEscaped();
    const QString name = waybill.name().toHtmlEscaped();
    if (waybillName) {
        Vorel::Goods renamed(catalog);
        renamed.setName(waybill.name());
        if (!saveGoods(renamed, row, waybill, "chooseName"))
            return Failed;
        m_report += kRenamed.arg(barcode, name);
    } else {
        m_lines->setGoodsNameByIdx(row, catalog.name());
        m_lines->refresh();
        m_report += kNameFromCatalog.arg(barcode, name);
    }
    return walkFrom(row + 1);
}

bool GoodsReconciliation::pending() const
{
    return m_questionRow >= 0;
}

QString GoodsReconciliation::questionTitle() const
{
    if (!pending())
        return {};
    const QString barcode = m_questionWaybill.barcode().toHtmlEscaped();
    return kQuestionTitle.arg(
        m_questionWritten.isEmpty() ? barcode : kQuestionCode.arg(barcode, m_questionWritten.toHtmlEscaped()));
}

QStringList GoodsReconciliation::questionEntries() const
{
    if (!pending())
        return {};
    return {kWaybillEntry.arg(m_questionWaybill.name()), kCatalogEntry.arg(m_questionCatalog.name())};
}

QString GoodsReconciliation::report() const
{
    return m_report;
}

QString GoodsReconciliation::getError() const
{
    return m_lastError;
}

void GoodsReconciliation::clear()
{
    m_report.clear();
    m_lastError.clear();
    m_outcome = Idle;
    dropQuestion();
}

int GoodsReconciliation::walkFrom(int row)
{
    // The count is read on every pass: nothing past the last line is ever asked for.
    for (; row < m_lines->getRowsCount(); ++row) {
        Vorel::Goods waybill = m_lines->getGoodsByIdx(row);
        // Goods saved since the import may leave it open which of several items of its code the line is.
        if (const QString why = m_goods->codeHoldersUndecided(waybill.barcode()); !why.isEmpty())
            return fail("walk", kUndecided.arg(QString::number(row + 1), why));
        Vorel::Goods catalog = m_goods->findGoodsByBarcode(waybill.barcode());
        const QString reportName = waybill.name().toHtmlEscaped();

        // The catalog's search also answers with an article whose barcode merely contains this
        // one; that is another article, and taking its Id (or renaming it) would mix the two up.
        if (catalog.name().isEmpty() || !Vorel::Goods::sameCode(catalog.barcode(), waybill.barcode())) {
            // A shop's own code that differs from a stored one only by leading zeros is another code: told.
            const Vorel::Goods apart = m_goods->findGoodsZerosApart(waybill.barcode());
            if (!saveGoods(waybill, row, waybill, "walk new"))
                return Failed;
            m_report += kAdded.arg(waybill.barcode().toHtmlEscaped(), reportName);
            if (!apart.barcode().isEmpty())
                m_report += kCodeZerosApart.arg(waybill.barcode().toHtmlEscaped(), reportName,
                    apart.barcode().toHtmlEscaped(), apart.name().toHtmlEscaped());
            continue;
        }

        // The same code written otherwise (the GTIN-14 of a stored EAN-13) is the stored item: the line and the
        // report name it by its barcode as the catalog has it, and the report says how the waybill wrote it
        // where the two meet only through leading zeros (the import already named the line by the catalog's).
        const QString written
            = waybill.barcode() != catalog.barcode() ? waybill.barcode() : m_lines->waybillCodeOf(catalog.id());
        const bool writtenOtherwise = Vorel::Goods::sameCodeOtherLeadingZeros(written, catalog.barcode());
        if (writtenOtherwise)
            m_report
                += kCodeWrittenOtherwise.arg(catalog.barcode().toHtmlEscaped(), reportName, written.toHtmlEscaped());
        if (waybill.barcode() != catalog.barcode()) {
            waybill.setBarcode(catalog.barcode());
            m_lines->setGoodsBarcodeByIdx(row, catalog.barcode());
            m_lines->refresh();
        }
        const QString reportBarcode = catalog.barcode().toHtmlEscaped();
        m_lines->setGoodsIdByIdx(row, catalog.id());
        const bool sameName = waybill.name() == catalog.name();
        if (waybill.vendorCode() != catalog.vendorCode() || waybill.markType() != catalog.markType()) {
            // The catalog's record is the one updated: its name, sales group, price entries, VAT
            // and the rest are the shop's own and stay as they are.
            Vorel::Goods updated(catalog);
            if (!waybill.vendorCode().isEmpty())
                updated.setVendorCode(waybill.vendorCode());
            if (waybill.markType() != 0)
                updated.setMarkType(waybill.markType());
            if (catalog.price() == 0)
                updated.setPrice(waybill.price());
            if (!saveGoods(updated, row, waybill, "walk update"))
                return Failed;
            catalog = updated;
            m_report += kUpdated.arg(reportBarcode, reportName);
            if (sameName)
                continue;
        } else if (sameName) {
            m_report += kExisted.arg(reportBarcode, reportName);
            continue;
        }

        m_questionRow = row;
        m_questionWaybill = waybill;
        m_questionCatalog = catalog;
        m_questionWritten = writtenOtherwise ? written : QString();
        m_outcome = Question;
        logDebug(kLogTag, this,
            QStringLiteral("walk question row:%1 barcode:%2").arg(QString::number(row), waybill.barcode()));
        return Question;
    }
    m_outcome = Done;
    logDebug(kLogTag, this, QStringLiteral("walk done rows:%1").arg(m_lines->getRowsCount()));
    return Done;
}

bool GoodsReconciliation::saveGoods(
    const Vorel::Goods &goods, int row, const Vorel::Goods &lineGoods, const char *operation)
{
    if (m_goods->saveItem(QVariant::fromValue(goods)))
        return true;
    fail(operation,
        kSaveFailed.arg(QString::number(row + 1), lineGoods.barcode(), lineGoods.name(), m_goods->getLastError()));
    return false;
}

int GoodsReconciliation::fail(const char *operation, const QString &message)
{
    m_lastError = message;
    m_outcome = Failed;
    dropQuestion();
    logWarning(kLogTag, this, QStringLiteral("%1 failed:%2").arg(QLatin1String(operation), message));
    return Failed;
}

void GoodsReconciliation::dropQuestion()
{
    m_questionRow = -1;
    m_questionWaybill = Vorel::Goods();
    m_questionCatalog = Vorel::Goods();
    m_questionWritten.clear();
}
