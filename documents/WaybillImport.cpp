#include "WaybillImport.h"

#include "DataObject.h"
#include "WaybillReader.h"
#include "voreldebug.h"

#include <QDateTime>
#include <QList>
#include <QTime>

WaybillImport::Result WaybillImport::importFile(Vorel::WhDocument item, const QString &fileNameUrl,
    const GoodsByBarcode &goodsByBarcode, const ContractorByName &contractorByName, const QString &logTag,
    const CodeUndecided &codeUndecided)
{
    Result result;
    const QString path = WaybillReader::localPath(fileNameUrl);
    logInfo(logTag, nullptr, QStringLiteral("importEtn file:%1").arg(path));
    // The whole file is read and checked before anything is asked or changed: a refused file creates no supplier.
    const WaybillReading reading = WaybillReader::readFile(path);
    if (!reading.ok) {
        result.error = reading.error;
        const QString cause
            = reading.detail.isEmpty() ? reading.error : QStringLiteral("%1 (%2)").arg(reading.error, reading.detail);
        logWarning(logTag, nullptr, QStringLiteral("importEtn error:%1 file:%2").arg(cause, path));
        return result;
    }
    logInfo(logTag, nullptr,
        QStringLiteral("Total %1 items in DespatchAdviceLogisticUnitLineItem list, now processing")
            .arg(reading.itemCount));
    for (const QString &warning : reading.warnings)
        logWarning(logTag, nullptr, warning);
    // A line is never taken for a goods item that may not be its own, nor for a new one beside it.
    QString undecided;
    for (const WaybillLine &source : reading.lines) {
        if (const QString why = codeUndecided ? codeUndecided(source.gtin) : QString(); !why.isEmpty())
            undecided += QStringLiteral("\nСтрока %1: %2").arg(source.number, why);
    }
    if (!undecided.isEmpty()) {
        result.error = QStringLiteral("Накладная не загружена: товар строки не определить.") + undecided;
        logWarning(logTag, nullptr, QStringLiteral("importEtn error:%1 file:%2").arg(result.error, path));
        return result;
    }

    const Vorel::Contractor contractor
        = contractorByName(reading.shipperName, reading.shipperAddress, reading.shipperUnp);
    QList<Vorel::CheckLine> lines;
    for (const WaybillLine &source : reading.lines)
        lines.append(importedLine(source, goodsByBarcode, logTag, &result.codesWrittenOtherwise));
    logInfo(logTag, nullptr, QStringLiteral("processing done"));

    item.setPosition(QDateTime(reading.date, QTime(0, 0)));
    item.setNumber(reading.number);
    item.setContractor(contractor);
    item.setLines(lines);
    result.ok = true;
    result.document = item;
    return result;
}

Vorel::CheckLine WaybillImport::importedLine(const WaybillLine &source, const GoodsByBarcode &goodsByBarcode,
    const QString &logTag, QHash<QString, QString> *codesWrittenOtherwise)
{
    // The catalog may answer with an article whose barcode merely holds the GTIN: that is another
    // article, and taking it would put this line's code and prices on it. The item that holds the same
    // code written otherwise (the GTIN-14 04810000000017 of a stored 4810000000017) is this one, and keeps
    // its barcode as the catalog has it.
    Vorel::Goods goods = goodsByBarcode(source.gtin);
    if (goods.barcode().isEmpty() || !Vorel::Goods::sameCode(goods.barcode(), source.gtin)) {
        // A new goods item with an Id of its own, whatever the answer carried.
        goods = Vorel::Goods();
        goods.setBarcode(source.gtin);
    } else if (Vorel::Goods::sameCodeOtherLeadingZeros(source.gtin, goods.barcode())) {
        codesWrittenOtherwise->insert(goods.id(), source.gtin);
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
    logInfo(logTag, nullptr, QStringLiteral("Line %1) gtin:%2 name [%3]").arg(source.number, source.gtin, source.name));
    return line;
}
