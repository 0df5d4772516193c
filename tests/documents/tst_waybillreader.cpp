/*
 * Tests WaybillReader, which turns XML waybills from a file path or from bytes into a
 * WaybillReading: an ok flag, an error text, header fields, an item count, the accepted lines and
 * one warning per skipped line. The tests also cover cleanName, which strips codes from product
 * names, and localPath, which turns file URLs into paths. Helpers build a one-line waybill in
 * memory, flatten lines to pipe-joined text so that a mismatch prints readably, and gather every
 * text of a reading for searching. Each data-driven slot pairs with its _data function through
 * QFETCH, and init makes any Qt warning fail the running test.
 */
#include "WaybillReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// The directory comes from the compile-time macro VR_TEST_DATA_DIR joined to the literal; only the
// file name is appended at run time.
QString sample(const QString &fileName)
{
    return QStringLiteral(VR_TEST_DATA_DIR "/waybills/") + fileName;
}

QByteArray sampleBytes(const QString &fileName)
{
    QFile file(sample(fileName));
    // A file that cannot be opened yields an empty array instead of an error, so callers check
    // isEmpty to tell a missing sample from real content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** One line as text, so that a difference shows in the failure message. */
QString described(const WaybillLine &line)
{
    // The fields are always in the order gtin, vendorCode, name, measure, country, quantity, cost,
    // vatRate, marked. QString::number uses its default 'g' format with six significant digits, so
    // 12.345 prints as "12.345" and 25.0 as "25". The nine-argument arg fills all placeholders in
    // one pass, so a '%' inside a name such as "3,2%" is never taken for a placeholder.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(line.gtin, line.vendorCode, line.name, line.measure, line.country, QString::number(line.quantity),
            QString::number(line.cost), QString::number(line.vatRate), line.marked ? "marked" : "-");
}

// Lines are mapped in their original order, so comparing the lists also checks the order of the
// lines.
QStringList described(const QList<WaybillLine> &lines)
{
    QStringList result;
    for (const WaybillLine &line : lines)
        result << described(line);
    return result;
}

/** A waybill with a sound header and one PROD line made of these elements (name to text). */
QByteArray oneLineWaybill(const QList<QPair<QString, QString>> &elements)
{
    QString line;
    for (const auto &element : elements)
        line += QStringLiteral("<%1>%2</%1>").arg(element.first, element.second);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<BLRWBL><DeliveryNote><DeliveryNoteType>700</DeliveryNoteType>"
                          "<DeliveryNoteID>Т 1</DeliveryNoteID><DeliveryNoteDate>20240305</DeliveryNoteDate>"
                          "<Shipper><Name>ООО «Тест»</Name></Shipper><DespatchAdviceLogisticUnitLineItem>"
                          "<LineItem><LineItemNumber>1</LineItemNumber><LineItemSign>PROD</LineItemSign>"
                          "<LineItemID>4810000000017</LineItemID><LineItemName>Молоко</LineItemName>%1</LineItem>"
                          "</DespatchAdviceLogisticUnitLineItem></DeliveryNote></BLRWBL>")
        .arg(line)
        .toUtf8();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A short write counts as failure as well as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

/** Everything a reading holds as text, to look for text that must not be there. */
QString allTexts(const WaybillReading &reading)
{
    // The date, the item count and the ok flag are left out; numeric line fields take part only
    // through their described text.
    QStringList texts {reading.error, reading.number, reading.shipperName, reading.shipperAddress, reading.shipperUnp};
    texts << described(reading.lines) << reading.warnings;
    return texts.join('\n');
}

// The one message the tests expect for every refusal by the parser: non-XML input, the
// entity-expansion limit, the size cap and a rejected external entity or DTD.
const QString kLoadFailed = QStringLiteral("Не удалось загрузить XML");
// Text searched for in every text of a reading; the external-entity tests pass only if it never
// appears there.
const QString kSecret = QStringLiteral("SECRET-FROM-DISK");

} // namespace

// QtTest runs the private slots in declaration order and calls init before each of them.
class TestWaybillReader : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readFile_samplesReadAlikeInAnyEncodingOrNamespace_data();
    void readFile_samplesReadAlikeInAnyEncodingOrNamespace();
    void readFile_consignmentNoteOfType270();
    void readFile_badLinesSkippedWithAWarningEach();
    void readData_quantityCostAndRateOfALine_data();
    void readData_quantityCostAndRateOfALine();
    void readData_unitCodes_data();
    void readData_unitCodes();
    void readData_vendorCodeFallsBackToTheSuppliersCode_data();
    void readData_vendorCodeFallsBackToTheSuppliersCode();
    void cleanName_removesCodesAsWholeWordsOnly_data();
    void cleanName_removesCodesAsWholeWordsOnly();
    void readFile_refusedFilesGiveTheirMessage_data();
    void readFile_refusedFilesGiveTheirMessage();
    void readFile_sizeCapRefusesUnparsed_data();
    void readFile_sizeCapRefusesUnparsed();
    void readData_externalEntitiesAreNeverFetched_data();
    void readData_externalEntitiesAreNeverFetched();
    void localPath_fileUrlsAndPlainPaths_data();
    void localPath_fileUrlsAndPlainPaths();
};

void TestWaybillReader::init()
{
    // The pattern ".*" matches every message, so any qWarning raised while reading fails the test.
    // Problems with a line must therefore arrive through reading.warnings.
    QTest::failOnWarning(QRegularExpression(".*"));
}

void TestWaybillReader::readFile_samplesReadAlikeInAnyEncodingOrNamespace_data()
{
    QTest::addColumn<QString>("fileName");

    // All four samples hold the same waybill, so one set of expectations in the test body checks
    // every row.
    QTest::newRow("UTF-8") << "waybill-utf8.xml";
    // The windows-1251 file reads correctly only if the encoding declared in the XML is honoured
    // instead of assuming UTF-8.
    QTest::newRow("windows-1251 as declared, not read as UTF-8") << "waybill-cp1251.xml";
    QTest::newRow("a default namespace on the root") << "waybill-default-namespace.xml";
    // The namespace rows require elements to be matched by local name, whether the namespace is a
    // default one or a prefix.
    QTest::newRow("every element with a namespace prefix") << "waybill-prefixed.xml";
}

void TestWaybillReader::readFile_samplesReadAlikeInAnyEncodingOrNamespace()
{
    QFETCH(QString, fileName);

    const WaybillReading reading = WaybillReader::readFile(sample(fileName));
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.ok);
    QCOMPARE(reading.date, QDate(2024, 3, 5));
    QCOMPARE(reading.number, "АБ 0012345");
    // The receiver's block has a Name too; the shipper's is taken.
    QCOMPARE(reading.shipperName, "ООО «Молочный край»");
    QCOMPARE(reading.shipperAddress, "г. Минск, ул. Молочная, 5");
    QCOMPARE(reading.shipperUnp, "190123456");
    // The four line elements all become lines, so itemCount equals lines.size() here and no
    // warnings arise.
    QCOMPARE(reading.itemCount, 4);
    QCOMPARE(reading.warnings, QStringList());
    QCOMPARE(described(reading.lines),
        QStringList({
            "4810000000017|A-001|Молоко питьевое 3,2% 1 л|шт.|Беларусь|24|59.76|0.1|-",
            // Grams stay: 12.345 kg, not 12.35.
            "2000000000015|МК-15|Сахар-песок весовой|кг|Беларусь|12.345|30.86|0.2|-",
            "4810000000901|A-101|Сигареты «Полесье» 20 шт|шт.|Россия|10|25|0.2|marked",
            "4810000000918|5|Молоко 2.5% 1л|шт.|Беларусь|3|10|0.1|-",
        }));
    // A line's number is kept as text, the third line giving "3".
    QCOMPARE(reading.lines.at(2).number, "3");
}

void TestWaybillReader::readFile_consignmentNoteOfType270()
{
    // A sample for a type 270 document goes through the same readFile and WaybillReading as the
    // type 700 samples.
    const WaybillReading reading = WaybillReader::readFile(sample("waybill-blrdln-270.xml"));
    QVERIFY2(reading.ok, qPrintable(reading.error));
    QCOMPARE(reading.date, QDate(2024, 2, 29));
    QCOMPARE(reading.number, "ВГ 0000777");
    QCOMPARE(reading.shipperName, "ЗАО «Северный склад»");
    QCOMPARE(described(reading.lines),
        QStringList({
            "4810000000062|A-006|Крупа гречневая ядрица 900 г|шт.|Беларусь|6|23.94|0.1|-",
            "4810000000925|СС-925|Масло подсолнечное рафинированное 1 л|л|Украина|5|24.5|0.2|-",
            "4810000000970|A-970|Пакет-майка 30х60 см|шт.|Беларусь|1500|44.99|0.2|-",
        }));
}

void TestWaybillReader::readFile_badLinesSkippedWithAWarningEach()
{
    const WaybillReading reading = WaybillReader::readFile(sample("waybill-bad-lines.xml"));
    QVERIFY2(reading.ok, qPrintable(reading.error));
    // Eight line elements; the comment and the stray text between them are no lines.
    QCOMPARE(reading.itemCount, 8);
    // Each warning reads "Line N", then the GTIN, then the failing field and its text, then "-
    // skip". An empty GTIN or empty field text leaves its blank, hence the double spaces. A CONT
    // line is reported by type alone, with no GTIN.
    QCOMPARE(reading.warnings,
        QStringList({
            "Line 1 is type of CONT - skip",
            "Line 2 gtin error  - skip",
            "Line 3 4810000000031 name error  - skip",
            "Line 4 4810000000048 quant error 0 - skip",
            "Line 5 4810000000055 quant error abc - skip",
            "Line 6 4810000000079 quant error inf - skip",
            "Line 7 4810000000086 cost error 0 - skip",
        }));
    // An unknown unit code gives no measure; no codes, no country and no rate give empty texts and 0.
    QCOMPARE(described(reading.lines), QStringList({"4810000000024||Кефир 2,5% 0,9 л|||2.001|4.3|0|-"}));
}

// The three numeric columns are compared only for rows without a warning; rows with a warning
// return before reaching them.
void TestWaybillReader::readData_quantityCostAndRateOfALine_data()
{
    QTest::addColumn<QString>("quantityText");
    QTest::addColumn<QString>("costText");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("cost");
    QTest::addColumn<double>("vatRate");

    // Warnings quote the field's text as written, not its parsed value, so "abc" and "inf" appear
    // verbatim.
    const QString quant = QStringLiteral("Line 1 4810000000017 quant error %1 - skip");
    const QString cost = QStringLiteral("Line 1 4810000000017 cost error %1 - skip");

    // The rate is a percentage divided by 100, so "20" gives 0.2.
    QTest::newRow("whole numbers") << "3"
                                   << "10"
                                   << "20"
                                   << "" << 3.0 << 10.0 << 0.2;
    // Quantities are rounded half up to three decimals (grams): 2.0005 becomes 2.001.
    QTest::newRow("half a gram rounds up: 2.0005 is 2.001, not 2") << "2.0005"
                                                                   << "10"
                                                                   << "20"
                                                                   << "" << 2.001 << 10.0 << 0.2;
    QTest::newRow("2.005 kg keeps its grams") << "2.005"
                                              << "10"
                                              << "20"
                                              << "" << 2.005 << 10.0 << 0.2;
    // Costs are rounded to two decimals by the decimal value written in the text, so 10.005 gives
    // 10.01.
    QTest::newRow("half a cent rounds up as the decimal it stands for") << "1"
                                                                        << "10.005"
                                                                        << "20"
                                                                        << "" << 1.0 << 10.01 << 0.2;
    // Blanks and line breaks around a number are ignored, so " 10 " is a rate of 0.1.
    QTest::newRow("blanks of a pretty-printed file") << " 3 "
                                                     << "\n10\n"
                                                     << " 10 "
                                                     << "" << 3.0 << 10.0 << 0.1;
    // The fraction is rounded to two decimals: 9.5 / 100 = 0.095, which gives 0.1.
    QTest::newRow("9.5 % is a rate of 0.1 to two decimals") << "1"
                                                            << "1"
                                                            << "9.5"
                                                            << "" << 1.0 << 1.0 << 0.1;
    // A missing, non-numeric or infinite rate gives 0 with no warning, and the line is still kept.
    QTest::newRow("no rate reads as 0") << "1"
                                        << "1"
                                        << ""
                                        << "" << 1.0 << 1.0 << 0.0;
    QTest::newRow("a rate that is no number reads as 0") << "1"
                                                         << "1"
                                                         << "abc"
                                                         << "" << 1.0 << 1.0 << 0.0;
    QTest::newRow("an infinite rate reads as 0") << "1"
                                                 << "1"
                                                 << "inf"
                                                 << "" << 1.0 << 1.0 << 0.0;

    // From here on every row expects its line to be skipped with a warning; the zeros in the
    // double columns are placeholders that are never read.
    QTest::newRow("quantity 0") << "0"
                                << "10"
                                << "20" << quant.arg("0") << 0.0 << 0.0 << 0.0;
    // 0.0004 rounds to 0.000 at three decimals, so it counts as zero; the warning still quotes
    // "0.0004".
    QTest::newRow("a quantity below half a gram is 0") << "0.0004"
                                                       << "10"
                                                       << "20" << quant.arg("0.0004") << 0.0 << 0.0 << 0.0;
    QTest::newRow("a negative quantity") << "-2"
                                         << "10"
                                         << "20" << quant.arg("-2") << 0.0 << 0.0 << 0.0;
    QTest::newRow("a quantity that is no number") << "abc"
                                                  << "10"
                                                  << "20" << quant.arg("abc") << 0.0 << 0.0 << 0.0;
    QTest::newRow("no quantity") << ""
                                 << "10"
                                 << "20" << quant.arg("") << 0.0 << 0.0 << 0.0;
    QTest::newRow("quantity inf") << "inf"
                                  << "10"
                                  << "20" << quant.arg("inf") << 0.0 << 0.0 << 0.0;
    QTest::newRow("quantity nan") << "nan"
                                  << "10"
                                  << "20" << quant.arg("nan") << 0.0 << 0.0 << 0.0;
    // 1e400 overflows a double when parsed, so it is refused like a non-number.
    QTest::newRow("a quantity too big for a double") << "1e400"
                                                     << "10"
                                                     << "20" << quant.arg("1e400") << 0.0 << 0.0 << 0.0;
    // Finite as read, but no longer once scaled for rounding.
    QTest::newRow("a quantity at the top of the double range") << "1e308"
                                                               << "10"
                                                               << "20" << quant.arg("1e308") << 0.0 << 0.0 << 0.0;
    QTest::newRow("cost 0") << "1"
                            << "0"
                            << "20" << cost.arg("0") << 0.0 << 0.0 << 0.0;
    // 0.004 rounds to 0.00 at two decimals, so it counts as a zero cost.
    QTest::newRow("a cost below half a cent is 0") << "1"
                                                   << "0.004"
                                                   << "20" << cost.arg("0.004") << 0.0 << 0.0 << 0.0;
    QTest::newRow("a negative cost") << "1"
                                     << "-5"
                                     << "20" << cost.arg("-5") << 0.0 << 0.0 << 0.0;
    QTest::newRow("cost nan") << "1"
                              << "nan"
                              << "20" << cost.arg("nan") << 0.0 << 0.0 << 0.0;
    QTest::newRow("cost inf") << "1"
                              << "inf"
                              << "20" << cost.arg("inf") << 0.0 << 0.0 << 0.0;
    QTest::newRow("cost -inf") << "1"
                               << "-inf"
                               << "20" << cost.arg("-inf") << 0.0 << 0.0 << 0.0;
    // Like the 1e308 quantity, this cost is finite as read but is refused as well.
    QTest::newRow("a cost at the top of the double range") << "1"
                                                           << "1.7e308"
                                                           << "20" << cost.arg("1.7e308") << 0.0 << 0.0 << 0.0;
}

void TestWaybillReader::readData_quantityCostAndRateOfALine()
{
    QFETCH(QString, quantityText);
    QFETCH(QString, costText);
    QFETCH(QString, rateText);
    QFETCH(QString, warning);
    QFETCH(double, quantity);
    QFETCH(double, cost);
    QFETCH(double, vatRate);

    // TaxRate carries the rate text; the three elements follow the fixed GTIN and name of the
    // template line.
    const WaybillReading reading = WaybillReader::readData(
        oneLineWaybill({{"QuantityDespatched", quantityText}, {"LineItemAmount", costText}, {"TaxRate", rateText}}));
    QVERIFY2(reading.ok, qPrintable(reading.error));
    QCOMPARE(reading.itemCount, 1);
    // A skipped line is still counted in itemCount, which is checked above for both outcomes.
    if (!warning.isEmpty()) {
        QCOMPARE(reading.warnings, QStringList({warning}));
        QVERIFY(reading.lines.isEmpty());
        return;
    }
    QCOMPARE(reading.warnings, QStringList());
    QCOMPARE(reading.lines.size(), 1);
    // QCOMPARE on doubles uses QTest's fuzzy comparison, so the rounded 2.001 matches the literal
    // 2.001.
    QCOMPARE(reading.lines.at(0).quantity, quantity);
    QCOMPARE(reading.lines.at(0).cost, cost);
    QCOMPARE(reading.lines.at(0).vatRate, vatRate);
}

void TestWaybillReader::readData_unitCodes_data()
{
    QTest::addColumn<QString>("unitCode");
    QTest::addColumn<QString>("measure");

    // Only H87, LTR and KGM map to a measure; every other code gives an empty measure.
    QTest::newRow("pieces") << "H87"
                            << "шт.";
    QTest::newRow("litres") << "LTR"
                            << "л";
    QTest::newRow("kilograms") << "KGM"
                               << "кг";
    QTest::newRow("another code leaves the goods item's own") << "PCE"
                                                              << "";
    // Codes are matched case-sensitively, so lower-case "kgm" is unknown.
    QTest::newRow("codes are matched in their case") << "kgm"
                                                     << "";
    QTest::newRow("no code") << ""
                             << "";
}

void TestWaybillReader::readData_unitCodes()
{
    QFETCH(QString, unitCode);
    QFETCH(QString, measure);

    // Quantity and amount are set to 1 so that the line passes validation and its measure can be
    // read.
    const WaybillReading reading = WaybillReader::readData(
        oneLineWaybill({{"LineItemQuantityUOM", unitCode}, {"QuantityDespatched", "1"}, {"LineItemAmount", "1"}}));
    QCOMPARE(reading.lines.size(), 1);
    QCOMPARE(reading.lines.at(0).measure, measure);
}

void TestWaybillReader::readData_vendorCodeFallsBackToTheSuppliersCode_data()
{
    QTest::addColumn<QString>("buyerCode");
    QTest::addColumn<QString>("supplierCode");
    QTest::addColumn<QString>("vendorCode");

    // The buyer's code comes from LineItemBuyerID and the supplier's from LineItemSupplierID.
    QTest::newRow("the buyer's code first") << "A-001"
                                            << "S-17"
                                            << "A-001";
    // An empty buyer's code counts as absent, so the supplier's code is used instead.
    QTest::newRow("an empty buyer's code gives the supplier's") << ""
                                                                << "S-17"
                                                                << "S-17";
    QTest::newRow("both empty give an empty code") << ""
                                                   << ""
                                                   << "";
}

void TestWaybillReader::readData_vendorCodeFallsBackToTheSuppliersCode()
{
    QFETCH(QString, buyerCode);
    QFETCH(QString, supplierCode);
    QFETCH(QString, vendorCode);

    const WaybillReading reading = WaybillReader::readData(oneLineWaybill({{"LineItemBuyerID", buyerCode},
        {"LineItemSupplierID", supplierCode}, {"QuantityDespatched", "1"}, {"LineItemAmount", "1"}}));
    QCOMPARE(reading.lines.size(), 1);
    QCOMPARE(reading.lines.at(0).vendorCode, vendorCode);
}

void TestWaybillReader::cleanName_removesCodesAsWholeWordsOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vendorCode");
    QTest::addColumn<QString>("gtin");
    QTest::addColumn<QString>("cleaned");

    // The GTIN, the vendor code and a trailing "N шт/кор" pieces-per-box count are removed,
    // leaving only the product name.
    QTest::newRow("name, GTIN, buyer's code and pieces per box give the name alone")
        << "Сметана 20% 400 г 4810000000963 СМ-20 12 шт/кор"
        << "СМ-20"
        << "4810000000963"
        << "Сметана 20% 400 г";
    // Only whole words are removed: the "5" inside "2.5%" is not a word of its own, but the final
    // " 5" is.
    QTest::newRow("a code 5 leaves the 5 of 2.5% alone") << "Молоко 2.5% 1л 5"
                                                         << "5"
                                                         << "4810000000918"
                                                         << "Молоко 2.5% 1л";
    QTest::newRow("a code 2 leaves the 2 of 2,5% alone") << "Кефир 2,5% 0,9 л"
                                                         << "2"
                                                         << "4810000000024"
                                                         << "Кефир 2,5% 0,9 л";
    // Digits that are part of a longer number do not match the GTIN.
    QTest::newRow("a GTIN inside a longer number stays") << "Набор 148100000000171"
                                                         << ""
                                                         << "4810000000017"
                                                         << "Набор 148100000000171";
    QTest::newRow("a code in front") << "A-001 Молоко"
                                     << "A-001"
                                     << "4810000000017"
                                     << "Молоко";
    // Removing a word from the middle leaves a single blank between its neighbours.
    QTest::newRow("a code in the middle leaves one blank") << "Сок A-009 1 л"
                                                           << "A-009"
                                                           << "4810000000086"
                                                           << "Сок 1 л";
    // Every occurrence of the code is removed, at the start, in the middle and at the end.
    QTest::newRow("every occurrence") << "A-1 Чай A-1 100 г A-1"
                                      << "A-1"
                                      << "4810000000017"
                                      << "Чай 100 г";
    // The vendor code is matched case-sensitively, so "a-001" stays.
    QTest::newRow("the code is matched in its own case") << "Молоко a-001"
                                                         << "A-001"
                                                         << "4810000000017"
                                                         << "Молоко a-001";
    // The count and "шт/кор" may be written without a blank between them.
    QTest::newRow("pieces per box written together") << "Сигареты 10шт/кор"
                                                     << ""
                                                     << "4810000000901"
                                                     << "Сигареты";
    // A pieces-per-box count not at the end of the name is kept.
    QTest::newRow("pieces per box only at the end") << "Коробка 12 шт/кор большая"
                                                    << ""
                                                    << "4810000000017"
                                                    << "Коробка 12 шт/кор большая";
    // The 14-digit GTIN with a leading zero and its 13-digit form count as the same code,
    // whichever one the line gives.
    QTest::newRow("a GTIN-14 line whose name writes the EAN-13") << "Молоко 3,2% 1 л 4810000000017"
                                                                 << ""
                                                                 << "04810000000017"
                                                                 << "Молоко 3,2% 1 л";
    // A leading zero or a '+' before the 13 digits also matches the line's EAN-13 code.
    QTest::newRow("an EAN-13 line whose name writes the GTIN-14 or a sign")
        << "Молоко 04810000000017 3,2% +4810000000017 1 л"
        << ""
        << "4810000000017"
        << "Молоко 3,2% 1 л";
    // 48100000000170 has different digits, a trailing zero rather than a leading one, so it stays.
    QTest::newRow("another code of the same digits stays") << "Набор 4810000000017 48100000000170"
                                                           << ""
                                                           << "04810000000017"
                                                           << "Набор 48100000000170";
    // When removing the codes would leave nothing, the name is returned unchanged.
    QTest::newRow("a name of codes alone stays a name") << "4810000000017 A-001"
                                                        << "A-001"
                                                        << "4810000000017"
                                                        << "4810000000017 A-001";
}

void TestWaybillReader::cleanName_removesCodesAsWholeWordsOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, vendorCode);
    QFETCH(QString, gtin);
    QFETCH(QString, cleaned);

    // cleanName is static and depends only on its three arguments.
    QCOMPARE(WaybillReader::cleanName(name, vendorCode, gtin), cleaned);
}

void TestWaybillReader::readFile_refusedFilesGiveTheirMessage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    // Nested entity expansion is stopped and reported as a load failure, not a partial reading.
    QTest::newRow("billion laughs stop at the expansion limit") << sample("billion-laughs.xml") << kLoadFailed;
    QTest::newRow("not XML") << sample("not-xml.xml") << kLoadFailed;
    QTest::newRow("another root element")
        << sample("wrong-root.xml") << "Корневой элемент XML не соответствует ТН/ТТН типам накладных";
    // The message includes the path exactly as it was passed in.
    QTest::newRow("a missing file")
        << sample("no-such-waybill.xml")
        << QStringLiteral("Ошибка открытия файла %1: файл не найден").arg(sample("no-such-waybill.xml"));
    // The row is added only where the device exists; reading must stop at the size cap, since this
    // input never ends.
    if (QFile::exists("/dev/zero"))
        QTest::newRow("a device without end is read no further than the cap") << "/dev/zero" << kLoadFailed;
}

void TestWaybillReader::readFile_refusedFilesGiveTheirMessage()
{
    QFETCH(QString, path);
    QFETCH(QString, error);

    const WaybillReading reading = WaybillReader::readFile(path);
    // A refused reading carries no partial data: no lines and no shipper name.
    QVERIFY(!reading.ok);
    QCOMPARE(reading.error, error);
    QVERIFY(reading.lines.isEmpty());
    QVERIFY(reading.shipperName.isEmpty());
}

void TestWaybillReader::readFile_sizeCapRefusesUnparsed_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("ok");

    // The sound sample padded with blanks after its root: still a valid waybill, so only the cap refuses it.
    QTest::newRow("at the cap it is read") << WaybillReader::kMaxFileBytes << true;
    // The cap is inclusive: exactly kMaxFileBytes is read, one byte more is refused.
    QTest::newRow("one byte past the cap it is refused") << WaybillReader::kMaxFileBytes + 1 << false;
}

void TestWaybillReader::readFile_sizeCapRefusesUnparsed()
{
    QFETCH(qint64, size);
    QFETCH(bool, ok);

    // The temporary directory and big.xml are removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray data = sampleBytes("waybill-utf8.xml");
    QVERIFY(!data.isEmpty());
    // Pads with blanks to exactly size bytes, which requires the sample to be no larger than size.
    data.append(QByteArray(size - data.size(), ' '));
    const QString path = dir.filePath("big.xml");
    QVERIFY(writeFile(path, data));

    const WaybillReading reading = WaybillReader::readFile(path);
    QCOMPARE(reading.ok, ok);
    QCOMPARE(reading.error, ok ? QString() : kLoadFailed);
    // An accepted padded file yields the same four lines as the unpadded UTF-8 sample.
    QCOMPARE(reading.lines.size(), ok ? 4 : 0);
}

void TestWaybillReader::readData_externalEntitiesAreNeverFetched_data()
{
    QTest::addColumn<QByteArray>("data");

    // A QVERIFY in a _data function aborts the test when the file the entities point at is
    // missing.
    const QString secretFile = sample("external-entity-secret.txt");
    QVERIFY(QFile::exists(secretFile));
    const QString secretUrl = QUrl::fromLocalFile(secretFile).toString();
    // The body references &secret; in the shipper's address and in the line's name but declares
    // nothing; each row below prepends its own DOCTYPE.
    const QString body = QStringLiteral(
        "<BLRWBL><DeliveryNote><DeliveryNoteType>700</DeliveryNoteType><DeliveryNoteID>Т 1</DeliveryNoteID>"
        "<DeliveryNoteDate>20240305</DeliveryNoteDate><Shipper><Name>ООО «Тест»</Name><Address>&secret;</Address>"
        "</Shipper><DespatchAdviceLogisticUnitLineItem><LineItem><LineItemSign>PROD</LineItemSign>"
        "<LineItemID>4810000000956</LineItemID><LineItemName>Чай &secret;</LineItemName>"
        "<QuantityDespatched>1</QuantityDespatched><LineItemAmount>1</LineItemAmount></LineItem>"
        "</DespatchAdviceLogisticUnitLineItem></DeliveryNote></BLRWBL>");

    QTest::newRow("the sample: a SYSTEM entity beside the file") << sampleBytes("external-entity.xml");
    QTest::newRow("a SYSTEM entity with a file URL")
        << QStringLiteral("<!DOCTYPE BLRWBL [<!ENTITY secret SYSTEM \"%1\">]>%2").arg(secretUrl, body).toUtf8();
    QTest::newRow("a SYSTEM entity with an absolute path")
        << QStringLiteral("<!DOCTYPE BLRWBL [<!ENTITY secret SYSTEM \"%1\">]>%2").arg(secretFile, body).toUtf8();
    QTest::newRow("an external DTD")
        << QStringLiteral("<!DOCTYPE BLRWBL SYSTEM \"%1\">%2").arg(secretUrl, body).toUtf8();
    // "% ext" has a blank after the percent sign, so arg leaves it alone and replaces only %1 and
    // %2.
    QTest::newRow("an external parameter entity")
        << QStringLiteral("<!DOCTYPE BLRWBL [<!ENTITY % ext SYSTEM \"%1\"> %ext;]>%2").arg(secretUrl, body).toUtf8();
}

void TestWaybillReader::readData_externalEntitiesAreNeverFetched()
{
    QFETCH(QByteArray, data);

    // Either the entity stays unexpanded or the file is refused as XML; its content never arrives.
    const WaybillReading reading = WaybillReader::readData(data);
    // A refusal must give the generic load message, not some other error.
    if (!reading.ok)
        QCOMPARE(reading.error, kLoadFailed);
    // On failure the message prints every text of the reading, showing where the searched text
    // turned up.
    QVERIFY2(!allTexts(reading).contains(kSecret), qPrintable(allTexts(reading)));
    // An accepted reading keeps its single line, and the name still starts with "Чай" with the
    // entity left unexpanded.
    if (reading.ok) {
        QCOMPARE(reading.lines.size(), 1);
        QVERIFY(reading.lines.at(0).name.startsWith("Чай"));
    }
}

void TestWaybillReader::localPath_fileUrlsAndPlainPaths_data()
{
    QTest::addColumn<QString>("fileNameUrl");
    QTest::addColumn<QString>("path");

    // A file URL is turned into the local path it names.
    QTest::newRow("a file URL from a file dialog") << "file:///tmp/%D0%AD%D0%A2%D0%9D%201.xml"
                                                   << "/tmp/ЭТН 1.xml";
    QTest::newRow("a plain path stays") << "/tmp/ЭТН 1.xml"
                                        << "/tmp/ЭТН 1.xml";
    QTest::newRow("a relative path stays") << "waybills/a.xml"
                                           << "waybills/a.xml";
    // Only file URLs are converted; any other scheme is returned as typed.
    QTest::newRow("a URL of another scheme stays as typed") << "http://example.org/a.xml"
                                                            << "http://example.org/a.xml";
}

void TestWaybillReader::localPath_fileUrlsAndPlainPaths()
{
    QFETCH(QString, fileNameUrl);
    QFETCH(QString, path);

    // The expected path passes through toNativeSeparators, so on Windows it is compared with
    // backslashes.
    QCOMPARE(WaybillReader::localPath(fileNameUrl), QDir::toNativeSeparators(path));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so no GUI is needed to run these tests.
QTEST_GUILESS_MAIN(TestWaybillReader)

#include "tst_waybillreader.moc"
