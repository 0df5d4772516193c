#include "WaybillImport.h"

#include "Contractor.h"
#include "DataObject.h"
#include "Goods.h"
#include "ModelCheckLines.h"
#include "WaybillReader.h"
#include "voreldebug.h"

#include <QDateTime>
#include <QList>
#include <QTime>

WaybillImport::WaybillImport(ModelCheckLines &model)
    : m_model(model)
{
}

bool WaybillImport::importFile(Vorel::WhDocument item, const QString &fileNameUrl)
{
    m_model.setLastError(QString());
    const QString path = WaybillReader::localPath(fileNameUrl);
    logInfo(m_model.logTag(), &m_model, QStringLiteral("importEtn file:%1").arg(path));
    // The whole file is read and checked before anything is asked or changed: a refused file leaves the lines and
    // the imported document as they were and creates no supplier.
    const WaybillReading reading = WaybillReader::readFile(path);
    if (!reading.ok) {
        m_model.setLastError(reading.error);
        const QString cause
            = reading.detail.isEmpty() ? reading.error : QStringLiteral("%1 (%2)").arg(reading.error, reading.detail);
        logWarning(m_model.logTag(), &m_model, QStringLiteral("importEtn error:%1 file:%2").arg(cause, path));
        return false;
    }
    logInfo(m_model.logTag(), &m_model,
        QStringLiteral("Total %1 items in DespatchAdviceLogisticUnitLineItem list, now processing")
            .arg(reading.itemCount));
    for (const QString &warning : reading.warnings)
        logWarning(m_model.logTag(), &m_model, warning);

    const Vorel::Contractor contractor
        = emit m_model.sgnGetOrCreateContractorByName(reading.shipperName, reading.shipperAddress, reading.shipperUnp);
    QList<Vorel::CheckLine> lines;
    for (const WaybillLine &source : reading.lines)
        lines.append(importedLine(source));
    logInfo(m_model.logTag(), &m_model, QStringLiteral("processing done"));

    item.setPosition(QDateTime(reading.date, QTime(0, 0)));
    item.setNumber(reading.number);
    item.setContractor(contractor);
    item.setLines(lines);
    // Kept before the lines are shown, so that a view reset by them finds the document that goes with them.
    m_importedDocument = item;
    m_model.showLines(lines, ModelCheckLines::ShownDocument::WhDocument);
    return true;
}

Vorel::CheckLine WaybillImport::importedLine(const WaybillLine &source) const
{
    // The catalog may answer with an article whose barcode merely holds the GTIN: that is another
    // article, and taking it would put this line's code and prices on it.
    Vorel::Goods goods = emit m_model.sgnGetGoodsByBarcode(source.gtin);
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
    logInfo(m_model.logTag(), &m_model,
        QStringLiteral("Line %1) gtin:%2 name [%3]").arg(source.number, source.gtin, source.name));
    return line;
}
