#include "WaybillReader.h"

#include "DataObject.h"
#include "FileTexts.h"
#include "Goods.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QtMath>

#include <functional>

namespace {
const QString kLoadFailed = QStringLiteral("Не удалось загрузить XML");
const QString kWrongRoot = QStringLiteral("Корневой элемент XML не соответствует ТН/ТТН типам накладных");
const QString kNoDeliveryNote = QStringLiteral("Не найдены характеристики докуемнта");
const QString kWrongType = QStringLiteral("Документ не является ЭТН (тип не соответствует '700')");
const QString kWrongDate = QStringLiteral("Дата документа не является корректной");
const QString kWrongNumber = QStringLiteral("Номер документа не является корректным");
const QString kNoShipper = QStringLiteral("Информация о поставщике не является корректным");
const QString kNoShipperName = QStringLiteral("Не найдено название поставщика");
const QString kNoLineList = QStringLiteral("Не найден список товаров в накладной");
const QString kProductSign = QStringLiteral("PROD");

/** The tag without its namespace prefix: namespace processing is off, so "ns:BLRWBL" arrives as it is written. */
QString localName(const QDomElement &element)
{
    const QString tag = element.tagName();
    return tag.mid(tag.lastIndexOf(QLatin1Char(':')) + 1);
}

/** The first child element of that local name; a null element when there is none. */
QDomElement child(const QDomElement &parent, const QString &name)
{
    for (QDomElement element = parent.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        if (localName(element) == name)
            return element;
    }
    return {};
}

/** The text of the first child element of that name, without the blanks of pretty-printed files; "" when missing. */
QString text(const QDomElement &parent, const QString &name)
{
    return child(parent, name).text().trimmed();
}

/** A number with "." as decimal point; anything that is not a number reads as 0. May be infinite or NaN. */
double number(const QString &value)
{
    return value.toDouble();
}

/**
 * value rounded to the given decimals; 0 when it is not finite, before or after rounding. A number
 * near the top of the double range ("1e308") overflows once scaled and would come out infinite.
 */
double finiteRounded(double value, int decimals)
{
    const double rounded = qIsFinite(value) ? roundTo(value, decimals) : 0;
    return qIsFinite(rounded) ? rounded : 0;
}

QString measureOf(const QString &unitCode)
{
    if (unitCode == QLatin1String("H87"))
        return QStringLiteral("шт.");
    if (unitCode == QLatin1String("LTR"))
        return QStringLiteral("л");
    if (unitCode == QLatin1String("KGM"))
        return QStringLiteral("кг");
    return {};
}

/** Removes every word (a run between blanks or the ends of the text) that matches, with the blanks before it. */
void removeWords(QString &name, const std::function<bool(QStringView word)> &matches)
{
    // Whole words only: a code "5" must leave "2.5%" alone, a GTIN inside a longer number too.
    qsizetype at = 0;
    while (at < name.size()) {
        if (name.at(at).isSpace()) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < name.size() && !name.at(end).isSpace())
            ++end;
        if (!matches(QStringView(name).mid(at, end - at))) {
            at = end;
            continue;
        }
        qsizetype cut = at;
        while (cut > 0 && name.at(cut - 1).isSpace())
            --cut;
        name.remove(cut, end - cut);
        at = cut;
    }
}

WaybillReading refused(const QString &error, const QString &detail = QString())
{
    WaybillReading reading;
    reading.error = error;
    reading.detail = detail;
    return reading;
}

/** Reads one line element; false with the warning when the line is skipped. */
bool readLine(const QDomElement &element, WaybillLine *line, QString *warning)
{
    line->number = text(element, QStringLiteral("LineItemNumber"));
    const QString sign = text(element, QStringLiteral("LineItemSign"));
    if (sign != kProductSign) {
        *warning = QStringLiteral("Line %1 is type of %2 - skip").arg(line->number, sign);
        return false;
    }
    line->gtin = text(element, QStringLiteral("LineItemID"));
    if (line->gtin.isEmpty()) {
        *warning = QStringLiteral("Line %1 gtin error %2 - skip").arg(line->number, line->gtin);
        return false;
    }
    line->vendorCode = text(element, QStringLiteral("LineItemBuyerID"));
    if (line->vendorCode.isEmpty())
        line->vendorCode = text(element, QStringLiteral("LineItemSupplierID"));
    const QString name = text(element, QStringLiteral("LineItemName"));
    if (name.isEmpty()) {
        *warning = QStringLiteral("Line %1 %2 name error %3 - skip").arg(line->number, line->gtin, name);
        return false;
    }
    line->name = WaybillReader::cleanName(name, line->vendorCode, line->gtin);
    line->measure = measureOf(text(element, QStringLiteral("LineItemQuantityUOM")));
    line->country = text(element, QStringLiteral("CountryOfOrigin"));

    // "inf" and "nan" parse as numbers: whatever is not finite counts as 0, so the range check refuses it.
    const QString quantityText = text(element, QStringLiteral("QuantityDespatched"));
    line->quantity = finiteRounded(number(quantityText), 3);
    if (!(line->quantity > 0)) {
        *warning = QStringLiteral("Line %1 %2 quant error %3 - skip").arg(line->number, line->gtin, quantityText);
        return false;
    }
    const QString costText = text(element, QStringLiteral("LineItemAmount"));
    line->cost = finiteRounded(number(costText), 2);
    if (!(line->cost > 0)) {
        *warning = QStringLiteral("Line %1 %2 cost error %3 - skip").arg(line->number, line->gtin, costText);
        return false;
    }
    line->vatRate = finiteRounded(number(text(element, QStringLiteral("TaxRate"))) / 100, 2);
    line->marked
        = !child(child(element, QStringLiteral("LineItemIdentification")), QStringLiteral("FieldCodeMarkHeader"))
               .isNull();
    return true;
}
} // namespace

QString WaybillReader::localPath(const QString &fileNameUrl)
{
    const QUrl url(fileNameUrl);
    if (url.isValid() && url.isLocalFile())
        return QDir::toNativeSeparators(url.toLocalFile());
    return fileNameUrl;
}

WaybillReading WaybillReader::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("Ошибка открытия файла %1: %2").arg(path, Vorel::fileErrorText(file)));
    // At most one byte past the cap is read, so a device that reports no size cannot fill the memory either.
    const QString tooBig = QStringLiteral("file larger than %1 bytes").arg(kMaxFileBytes);
    if (file.size() > kMaxFileBytes)
        return refused(kLoadFailed, tooBig);
    const QByteArray data = file.read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes)
        return refused(kLoadFailed, tooBig);
    file.close();
    return readData(data);
}

WaybillReading WaybillReader::readData(const QByteArray &data)
{
    // Raw bytes, so that the parser takes the encoding from the XML declaration (windows-1251 is common).
    // QDomDocument fetches no external entity and stops a runaway entity expansion with a parse error.
    QDomDocument document;
    QString parseError;
    int errorLine = 0;
    int errorColumn = 0;
    if (!document.setContent(data, &parseError, &errorLine, &errorColumn)) {
        return refused(kLoadFailed,
            QStringLiteral("%1 at %2:%3").arg(parseError, QString::number(errorLine), QString::number(errorColumn)));
    }

    const QDomElement root = document.documentElement();
    const QString rootName = localName(root);
    if (rootName != QLatin1String("BLRWBL") && rootName != QLatin1String("BLRDLN"))
        return refused(kWrongRoot);
    const QDomElement note = child(root, QStringLiteral("DeliveryNote"));
    if (note.isNull())
        return refused(kNoDeliveryNote);
    const QString type = text(note, QStringLiteral("DeliveryNoteType"));
    if (type != QLatin1String("700") && type != QLatin1String("270"))
        return refused(kWrongType);

    WaybillReading reading;
    reading.date = QDate::fromString(text(note, QStringLiteral("DeliveryNoteDate")), QStringLiteral("yyyyMMdd"));
    if (!reading.date.isValid())
        return refused(kWrongDate);
    reading.number = text(note, QStringLiteral("DeliveryNoteID"));
    if (reading.number.isEmpty())
        return refused(kWrongNumber);
    const QDomElement shipper = child(note, QStringLiteral("Shipper"));
    if (shipper.isNull())
        return refused(kNoShipper);
    reading.shipperName = text(shipper, QStringLiteral("Name"));
    if (reading.shipperName.isEmpty())
        return refused(kNoShipperName);
    reading.shipperAddress = text(shipper, QStringLiteral("Address"));
    reading.shipperUnp = text(shipper, QStringLiteral("VATRegistrationNumber"));
    const QDomElement list = child(note, QStringLiteral("DespatchAdviceLogisticUnitLineItem"));
    if (list.isNull())
        return refused(kNoLineList);

    // Lines are the child elements only: comments and stray text between them are no lines.
    for (QDomElement element = list.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        ++reading.itemCount;
        WaybillLine line;
        QString warning;
        if (readLine(element, &line, &warning))
            reading.lines.append(line);
        else
            reading.warnings.append(warning);
    }
    reading.ok = true;
    return reading;
}

QString WaybillReader::cleanName(const QString &name, const QString &vendorCode, const QString &gtin)
{
    static const QRegularExpression piecesPerBox(QStringLiteral("\\d+\\s?шт/кор$"));
    QString cleaned = name;
    cleaned.remove(piecesPerBox);
    if (!vendorCode.isEmpty())
        removeWords(cleaned, [&vendorCode](QStringView word) { return word == vendorCode; });
    // The GTIN however the name writes it: 4810000000017 in the name of a line of 04810000000017.
    if (!gtin.isEmpty())
        removeWords(cleaned, [&gtin](QStringView word) { return Vorel::Goods::sameCode(word.toString(), gtin); });
    cleaned = cleaned.trimmed();
    // A name made of the codes alone still names the goods better than nothing.
    return cleaned.isEmpty() ? name.trimmed() : cleaned;
}
