// Goods files as other programs write them: every rejection message of a text line, the lines
// passed over quietly, encodings, and the rules by which an entry updates a known goods item.
#include "GoodsFileReader.h"

#include "Goods.h"
#include "GoodsExporter.h"
#include "GoodsFileText.h"
#include "PriceLists.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <algorithm>

class TestGoodsFileReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void readCsv_line_data();
    void readCsv_line();
    void readCsv_summaries_data();
    void readCsv_summaries();
    void readCsv_knownGoodsItemIsUpdatedNotReplaced();
    void readCsv_byteOrderMarkAndCommentsAndLineNumbers();
    void readCsv_encodings_data();
    void readCsv_encodings();
    void readCsv_lineAmongWindows1251Lines_data();
    void readCsv_lineAmongWindows1251Lines();
    void decode_generatedTable_data();
    void decode_generatedTable();
    void read_invisibleCharacterInACodeRefusesItsLineOnly_data();
    void read_invisibleCharacterInACodeRefusesItsLineOnly();
    void read_regionListsReadWithoutAQuestion_data();
    void read_regionListsReadWithoutAQuestion();
    void readCsv_priceListsReadExactly_data();
    void readCsv_priceListsReadExactly();
    void readCsv_fullLineSetsEveryField();
    void readCsv_expiryDates_data();
    void readCsv_expiryDates();
    void readJson_rules_data();
    void readJson_rules();
    void readJson_badFiles_data();
    void readJson_badFiles();
    void readJson_barcodes_data();
    void readJson_barcodes();
    void read_fileInDoubtTakesTheReadingChosen_data();
    void read_fileInDoubtTakesTheReadingChosen();
    void readJson_exportReadsBackUnchanged();
    void read_barcodeTextsOneRuleForBothReaders_data();
    void read_barcodeTextsOneRuleForBothReaders();
    void read_everyCharacterOfACodeOneRuleForBothReaders();
    void readJson_numberJudgedByItsEntrysOwnText_data();
    void readJson_numberJudgedByItsEntrysOwnText();
    void readCsv_everyFieldQuoted_data();
    void readCsv_everyFieldQuoted();
    void readJson_manyNumericBarcodesAreEachRefusedOnce();
    void readJson_vatRateKeepsItsOwnRule_data();
    void readJson_vatRateKeepsItsOwnRule();
    void readJson_entriesCheckedAsTextLines_data();
    void readJson_entriesCheckedAsTextLines();
    void read_oneBarcodeIsOneGoodsItem_data();
    void read_oneBarcodeIsOneGoodsItem();
    void read_oneCodeHoweverItIsWritten_data();
    void read_oneCodeHoweverItIsWritten();
    void readJson_entriesWithoutIdOrBarcodeKeepTheirIdWhenReadAgain();
    void readJson_entryWithoutIdOrBarcodeUpdatesTheGoodsItemItAdded();
    void resolve_laysTheEntriesOverTheGoodsAsTheyAreNow();
    void read_choosesTheReaderAndRefusesHugeFiles();

private:
    QString write(const QByteArray &content, const QString &name = QStringLiteral("goods.csv"));
    static Vorel::Goods knownMilk();
    static Vorel::Goods knownKefir();
    /** A price list of four goods as a shop keeps it, each line ending in "\r\n". */
    static QString priceList();

    QTemporaryDir m_dir;
    /** Files of the generated encoding table read, and of them refused. */
    int m_tableFiles = 0;
    int m_tableRefused = 0;
};

namespace {
/** Whether bytes hold a well-formed UTF-8 pair: a windows-1251 capital before a sign or letter of the upper half. */
bool holdsUtf8Pair(const QByteArray &bytes)
{
    for (qsizetype at = 0; at + 1 < bytes.size(); ++at) {
        if (uchar(bytes.at(at)) >= 0xC2 && uchar(bytes.at(at)) <= 0xDF && (uchar(bytes.at(at + 1)) & 0xC0) == 0x80)
            return true;
    }
    return false;
}
} // namespace

void TestGoodsFileReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Vorel::retailServerMode = true;
    // As the program sets it at start-up.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestGoodsFileReader::cleanupTestCase()
{
    if (m_tableFiles > 0)
        qInfo("encoding table: %d of %d files refused", m_tableRefused, m_tableFiles);
}

void TestGoodsFileReader::init()
{
    QTest::failOnWarning(QRegularExpression(".*"));
}

QString TestGoodsFileReader::write(const QByteArray &content, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(content);
    return path;
}

Vorel::Goods TestGoodsFileReader::knownMilk()
{
    return Vorel::Goods(QJsonDocument::fromJson(R"({"Id": "milk-1", "Barcode": "4810000000017", "Name": "Молоко",
        "Price": 2.49, "Manufacturer": "Савушкин", "Sale": true, "VATrate": 0.1, "VendorCode": "A-001",
        "Prices": [{"PriceId": "retail", "Name": "Розничная", "SpecialPrice": true, "Price": 2.3}],
        "ShelfCode": "B-7"})")
                            .object());
}

Vorel::Goods TestGoodsFileReader::knownKefir()
{
    return Vorel::Goods(QJsonObject {{"Id", "kefir-1"}, {"Barcode", "4810000000024"}, {"Name", "Кефир 2,5% 1 л"},
        {"Price", 1.89}, {"VATrate", 0.1}});
}

QString TestGoodsFileReader::priceList()
{
    return QStringLiteral("# Прайс-лист ОДО «Ферма» на 14.12.2026\r\n"
                          "4810000000017;Молоко 3,2% 1 л;2.69;A-001\r\n"
                          "4810000000024;Кефир 2,5% 1 л;1.95;A-002\r\n"
                          "4810000000031;Сметана «Домашняя» 20% 0,4 кг;3.80;A-003\r\n"
                          "4810000000048;Творог «Я» 9% 0,5 кг;4.15;A-004\r\n");
}

void TestGoodsFileReader::readCsv_line_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("readCount");
    QTest::addColumn<int>("ready");

    QTest::newRow("a heading is passed over and not counted")
        << QByteArray("Штрихкод;Наименование;Цена") << "" << 0 << 0;
    QTest::newRow("a code of 99 is passed over") << QByteArray("99;Молоко;1.00") << "" << 0 << 0;
    // A lettered code beside a price is a goods line, first or not: a text file's code is a number.
    QTest::newRow("a code with letters first")
        << QByteArray("48A1;Молоко;1.00")
        << "Строка 1: неверный штрихкод [48A1]: в текстовом файле штрихкод пишется цифрами 0-9, без букв\r\n"
        << 1 << 0;
    QTest::newRow("a code with letters after a heading")
        << QByteArray("Штрихкод;Наименование;Цена\r\nSKU-100;Молоко;1.00")
        << "Строка 2: неверный штрихкод [SKU-100]: в текстовом файле штрихкод пишется цифрами 0-9, без букв\r\n"
        << 1 << 0;
    // A number that is no code is no heading either: the line is refused by its number.
    QTest::newRow("a negative code first")
        << QByteArray("-4810000000017;Молоко;1.00")
        << "Строка 1: неверный штрихкод [-4810000000017]: отрицательное или дробное число не бывает штрихкодом\r\n"
        << 1 << 0;
    QTest::newRow("a code with a fraction first")
        << QByteArray("4810000000017.0;Молоко;1.00")
        << "Строка 1: неверный штрихкод [4810000000017.0]: отрицательное или дробное число не бывает штрихкодом\r\n"
        << 1 << 0;
    QTest::newRow("fewer than three fields")
        << QByteArray("4810000000017;Молоко")
        << "Строка 1 строка не соответствует минимальному набору полей (штрихкод ; наименов ; цена)\r\n"
        << 1 << 0;
    QTest::newRow("a name of two letters")
        << QByteArray("4810000000017;\"Мо\";1") << "Строка 1: не задано или слишком короткое наименование [Мо]\r\n"
        << 1 << 0;
    QTest::newRow("a price with a comma")
        << QByteArray("4810000000017;Молоко;1,99") << "Строка 1: неверно указана цена [1,99]\r\n"
        << 1 << 0;
    QTest::newRow("a negative price") << QByteArray("4810000000017;Молоко;-1")
                                      << "Строка 1: неверно указана цена [-1]\r\n"
                                      << 1 << 0;
    QTest::newRow("a price nan") << QByteArray("4810000000017;Молоко;nan") << "Строка 1: неверно указана цена [nan]\r\n"
                                 << 1 << 0;
    QTest::newRow("a price inf") << QByteArray("4810000000017;Молоко;inf") << "Строка 1: неверно указана цена [inf]\r\n"
                                 << 1 << 0;
    QTest::newRow("a kind of goods beyond 3") << QByteArray("4810000000017;Молоко;1;A;1;4")
                                              << "Строка 1: товар с названием [Молоко] неверный тип товара: [4]\r\n"
                                              << 1 << 0;
    QTest::newRow("marking 2") << QByteArray("4810000000017;Молоко;1;A;1;0;шт;2")
                               << "Строка 1: товар с названием [Молоко] неверный признак маркировки: [2]\r\n"
                               << 1 << 0;
    QTest::newRow("a negative marking drops the line quietly")
        << QByteArray("4810000000017;Молоко;1;A;1;0;шт;-1") << "" << 1 << 0;
    QTest::newRow("a rating below -1") << QByteArray("4810000000017;Молоко;1;A;1;0;шт;0;BY;-2")
                                       << "Строка 1: товар с названием [Молоко] неверный рейтинг: [-2]\r\n"
                                       << 1 << 0;
    QTest::newRow("a rate of 18 %") << QByteArray("4810000000017;Молоко;1;A;1;0;шт;0;BY;0;0.18")
                                    << "Строка 1: товар с названием [Молоко] неверный НДС: [0.18]\r\n"
                                    << 1 << 0;
    QTest::newRow("a rate inf") << QByteArray("4810000000017;Молоко;1;A;1;0;шт;0;BY;0;inf")
                                << "Строка 1: товар с названием [Молоко] неверный НДС: [inf]\r\n"
                                << 1 << 0;
    QTest::newRow("a maximum mark-up above 99")
        << QByteArray("4810000000017;Молоко;1;A;1;0;шт;0;BY;0;0.2;;99.5")
        << "Строка 1: товар с названием [Молоко] неверное значение максимальной надбавки: [99.5]\r\n"
        << 1 << 0;
    QTest::newRow("a supplier mark-up nan")
        << QByteArray("4810000000017;Молоко;1;A;1;0;шт;0;BY;0;0.2;;10;nan")
        << "Строка 1: товар с названием [Молоко] неверное значение надбавки поставщика: [nan]\r\n"
        << 1 << 0;
    QTest::newRow("a net mass above 9999")
        << QByteArray("4810000000017;Молоко;1;A;1;0;шт;0;BY;0;0.2;;10;5;10000")
        << "Строка 1: товар с названием [Молоко] неверное значение массы нетто: [10000]\r\n"
        << 1 << 0;
    QTest::newRow("a department above 255")
        << QByteArray("4810000000017;Молоко;1;A;1;0;шт;0;BY;0;0.2;;10;5;1;256")
        << "Строка 1: товар с названием [Молоко] неверное значение номера отдела: [256]\r\n"
        << 1 << 0;
    QTest::newRow("an integer beyond 32 bits counts as 0")
        << QByteArray("4810000000017;Молоко;1;A;1;99999999999") << "" << 1 << 1;
}

void TestGoodsFileReader::readCsv_line()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, message);
    QFETCH(int, readCount);
    QFETCH(int, ready);
    const GoodsReading reading = GoodsFileReader::readCsv(write(line + "\n"), {});
    QCOMPARE(reading.readCount, readCount);
    QCOMPARE(reading.ready.size(), ready);
    // The summary that follows the line's own message is checked on its own.
    QVERIFY2(message.isEmpty() || reading.messages.startsWith(message), qPrintable(reading.messages));
    if (message.isEmpty() && ready == 1)
        QCOMPARE(reading.messages, QString());
}

void TestGoodsFileReader::readCsv_summaries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messages");

    QTest::newRow("only a heading") << QByteArray("Штрихкод;Наименование;Цена\n") << "Нет данных, готовых к загрузке";
    QTest::newRow("one of two lines dropped quietly")
        << QByteArray("4810000000017;Молоко;1\n4810000000024;Кефир;1;A;1;0;шт;-1\n")
        << "Прочитано 2 строк, из них готово к загрузке 1 строк";
    QTest::newRow("every line accepted") << QByteArray("4810000000017;Молоко;1\n4810000000024;Кефир;1\n") << "";
    // A heading stands before the goods; a code that is no code among them is a line lost, told by its number.
    QTest::newRow("a barcode a spreadsheet wrote in exponent form after a goods line")
        << QByteArray("Штрихкод;Наименование;Цена\n4810000000017;Молоко;1\n4,60700111003E+12;Сок;2\n"
                      "4810000000024;Кефир;1\n")
        << "Строка 3: штрихкод [4,60700111003E+12] записан в экспоненциальной форме, как длинное число показывает "
           "электронная таблица, и его цифры могли потеряться; запишите штрихкод всеми цифрами\r\nПрочитано 3 "
           "строк, из них готово к загрузке 2 строк";
    QTest::newRow("a code of 99 after a goods line refused for its price")
        << QByteArray("4810000000017;Молоко;x\n99;Сок;2\n4810000000024;Кефир;1\n")
        << "Строка 1: неверно указана цена [x]\r\nСтрока 2: неверный штрихкод [99]\r\nПрочитано 3 строк, из них "
           "готово к загрузке 1 строк";
}

void TestGoodsFileReader::readCsv_summaries()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, messages);
    QCOMPARE(GoodsFileReader::readCsv(write(content), {}).messages, messages);
}

void TestGoodsFileReader::readCsv_knownGoodsItemIsUpdatedNotReplaced()
{
    const GoodsReading reading
        = GoodsFileReader::readCsv(write("4810000000017;\"Молоко \"\"Отборное\"\"\";2.59;A-009\n"), {knownMilk()});
    QCOMPARE(reading.ready.size(), 1);
    const Vorel::Goods &milk = reading.ready.first();
    QCOMPARE(milk.id(), QStringLiteral("milk-1"));
    QCOMPARE(milk.name(), QStringLiteral("Молоко \"Отборное\""));
    QCOMPARE(milk.price(), 2.59);
    QCOMPARE(milk.vendorCode(), QStringLiteral("A-009"));
    // What the line does not give stays as the server had it.
    QCOMPARE(milk.manufacturer(), QStringLiteral("Савушкин"));
    QCOMPARE(milk.sale(), true);
    QCOMPARE(milk.vatRate(), 0.1);
    QCOMPARE(milk.prices().size(), 1);
    QCOMPARE(milk.toJson(false).value("ShelfCode").toString(), QStringLiteral("B-7"));

    // A new goods item starts empty: the rate stays -1 with three fields, an eleventh field of -1 gives 0.
    const GoodsReading fresh = GoodsFileReader::readCsv(
        write("4810000000500;Кефир;1\n4810000000501;Ряженка;1;;;0;шт;0;BY;0;-1\n"), {knownMilk()});
    QCOMPARE(fresh.ready.size(), 2);
    QVERIFY(fresh.ready.at(0).id() != QStringLiteral("milk-1"));
    QCOMPARE(fresh.ready.at(0).vatRate(), -1.0);
    QCOMPARE(fresh.ready.at(0).manufacturer(), QString());
    QCOMPARE(fresh.ready.at(1).vatRate(), 0.0);

    // Barcodes are compared without regard to case.
    Vorel::Goods lettered = knownMilk();
    lettered.setBarcode(QStringLiteral("4810000000017"));
    QCOMPARE(GoodsFileReader::readCsv(write("4810000000017;Молоко;1\n"), {lettered}).ready.first().id(),
        QStringLiteral("milk-1"));
}

void TestGoodsFileReader::readCsv_byteOrderMarkAndCommentsAndLineNumbers()
{
    // A UTF-16 file with its byte-order mark, a comment, a blank line and a bad price on line 4.
    const QString text
        = QStringLiteral("# прайс\r\n\r\n4810000000017;Молоко;1\r\n4810000000024;Кефир;x\r\n/ конец\r\n");
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const GoodsReading reading = GoodsFileReader::readCsv(write(bytes), {});
    QCOMPARE(reading.ready.size(), 1);
    QCOMPARE(reading.ready.first().name(), QStringLiteral("Молоко"));
    QCOMPARE(reading.messages,
        QStringLiteral("Строка 4: неверно указана цена [x]\r\nПрочитано 2 строк, из них готово к загрузке 1 строк"));
}

void TestGoodsFileReader::readCsv_encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTextCodec *windows1251 = QTextCodec::codecForName("Windows-1251");
    QVERIFY(windows1251);
    const QByteArray utf8 = priceList().toUtf8();
    // "«Домашняя»" and "«Я»" hold byte pairs that happen to be UTF-8 ("я»" is FF BB, "Я»" DF BB).
    const QByteArray ansi = windows1251->fromUnicode(priceList());
    QVERIFY(holdsUtf8Pair(ansi));

    QTest::newRow("UTF-8") << utf8 << "";
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xef\xbb\xbf") + utf8 << "";
    QTest::newRow("windows-1251, with pairs that look like UTF-8") << ansi << "";
    // A UTF-8 line with a stray byte is not UTF-8, and its Russian letters read in windows-1251 as "РљРµ": the
    // advice is to mend the line named.
    const QString neither = QStringLiteral("не прочитан: строка %1 ни в UTF-8, ни в windows-1251 не читается как "
                                           "названия товаров; исправьте эту строку в файле");
    QTest::newRow("UTF-8 with a stray byte after a name")
        << QByteArray(utf8).replace("Кефир 2,5% 1 л", "Кефир 2,5% 1 л\xff") << neither.arg(3);
    QTest::newRow("UTF-8 cut short inside its last letter")
        << utf8.left(utf8.indexOf("0,5 кг") + 5) + "\xd0" << neither.arg(5);
    QTest::newRow("a byte windows-1251 does not have either")
        << QByteArray(ansi).replace("4810000000031;", "4810000000031;\x98") << neither.arg(4);

    // The mark says UTF-8: whoever saved the file saved UTF-8, and its damage is told as without the mark.
    QTest::newRow("marked UTF-8 with a stray byte after a name")
        << QByteArray("\xef\xbb\xbf") + QByteArray(utf8).replace("Кефир 2,5% 1 л", "Кефир 2,5% 1 л\xff")
        << "в кодировке UTF-8 повреждён в строке 3; исправьте эту строку в файле";
    // Each line at fault is named.
    QTest::newRow("marked UTF-8 that is windows-1251") << QByteArray("\xef\xbb\xbf")
            + ansi << "в кодировке UTF-8 повреждён в строках 1, 2, 3, 4 и 5; исправьте эти строки в файле";

    // Marked UTF-16 and UTF-32: a character cut short or a code unit that is no character.
    const QString list = priceList();
    const QString lastLetterCut = list.left(list.indexOf(QStringLiteral("0,5 кг")) + 5);
    QTest::newRow("UTF-16 cut short inside its last letter")
        << PriceLists::wide(lastLetterCut, QStringConverter::Utf16LE) + "\x33"
        << "в кодировке UTF-16 повреждён в строке 5; исправьте файл или сохраните его в UTF-8 заново";
    QTest::newRow("UTF-16 with a lone surrogate inside a barcode")
        << PriceLists::wide(QString(list).replace(QStringLiteral("4810000000031"),
                                QStringLiteral("481000") + QChar(0xD800) + QStringLiteral("0000031")),
               QStringConverter::Utf16BE)
        << "в кодировке UTF-16 повреждён в строке 4; исправьте файл или сохраните его в UTF-8 заново";
    QTest::newRow("UTF-16 with the second half of a pair alone")
        << PriceLists::wide(QString(list).replace(QStringLiteral("Молоко"), QChar(0xDC00) + QStringLiteral("Молоко")),
               QStringConverter::Utf16LE)
        << "в кодировке UTF-16 повреждён в строке 2; исправьте файл или сохраните его в UTF-8 заново";
    QTest::newRow("UTF-32 cut short inside its last letter")
        << PriceLists::wide(lastLetterCut, QStringConverter::Utf32BE) + QByteArray(2, '\0')
        << "в кодировке UTF-32 повреждён в строке 5; исправьте файл или сохраните его в UTF-8 заново";
    QTest::newRow("UTF-32 with a value past the last character")
        << PriceLists::wide(
               QString(list).replace(QStringLiteral("Кефир"), QStringLiteral("Кефир\u0001")), QStringConverter::Utf32LE)
               .replace(QByteArray("\x01\0\0\0", 4), QByteArray("\0\0\x11\0", 4))
        << "в кодировке UTF-32 повреждён в строке 3; исправьте файл или сохраните его в UTF-8 заново";
    // Whole characters beyond the first plane are no damage.
    const QString withPair = QStringLiteral("# Ферма \U0001F404\r\n") + list;
    QTest::newRow("UTF-16 big-endian with a pair of surrogates")
        << PriceLists::wide(withPair, QStringConverter::Utf16BE) << "";
    QTest::newRow("UTF-32 with its mark") << PriceLists::wide(withPair, QStringConverter::Utf32LE) << "";
}

void TestGoodsFileReader::readCsv_encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = write(bytes);
    const GoodsReading reading = GoodsFileReader::readCsv(path, {knownMilk(), knownKefir()});
    if (message.isEmpty()) {
        QCOMPARE(reading.messages, QString());
        QCOMPARE(reading.ready.size(), 4);
        QCOMPARE(reading.ready.first().id(), QStringLiteral("milk-1"));
        QCOMPARE(reading.ready.at(0).name(), QStringLiteral("Молоко 3,2% 1 л"));
        QCOMPARE(reading.ready.at(2).name(), QStringLiteral("Сметана «Домашняя» 20% 0,4 кг"));
        QCOMPARE(reading.ready.at(3).name(), QStringLiteral("Творог «Я» 9% 0,5 кг"));
    } else {
        // Never saved as wrong letters: nothing is ready, and the file and the line are named; a UTF-8 or
        // windows-1251 line is shown as it reads in each.
        QCOMPARE(reading.ready.size(), 0);
        QStringList told = reading.messages.split(QStringLiteral("\r\n"));
        QCOMPARE(told.takeFirst(), QStringLiteral("Ошибка: файл %1 %2").arg(path, message));
        for (const QString &line : told)
            QVERIFY2(
                line.contains(QStringLiteral(": в UTF-8 [")) && line.contains(QStringLiteral("], в windows-1251 [")),
                qPrintable(line));
        const QRegularExpressionMatch named
            = QRegularExpression(QStringLiteral("^(?:в кодировке (?:UTF-8|windows-1251) повреждён в строк(?:е|ах)|не "
                                                "прочитан: (?:в )?строк(?:а|ах)) ([0-9, и]+)"))
                  .match(message);
        const QString numbers = named.captured(1);
        QCOMPARE(told.size(), int(std::count_if(numbers.cbegin(), numbers.cend(), [](QChar c) {
            return c == QLatin1Char(',');
        })) + (numbers.contains(QStringLiteral(" и ")) ? 2 : int(named.hasMatch())));
    }
}

void TestGoodsFileReader::readCsv_lineAmongWindows1251Lines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("encoding");
    // The list the line is pasted into as its line 152; none: the line follows a heading alone.
    QTest::addColumn<QString>("list");

    // In windows-1251 a capital before –, —, №, Ё, ®, ° or a no-break space makes a well-formed UTF-8 pair,
    // and these lines hold no other Cyrillic: no stray byte tells them from UTF-8.
    const QString noBreak(QChar(0xA0));
    const QStringList clean {QStringLiteral("Vitamin С–1000 tabs"), QStringLiteral("Honey МЁД") + noBreak + "500g",
        QStringLiteral("Towel ЛЁН® 50x70"), QStringLiteral("T-shirt Х–L cotton"),
        QStringLiteral("Pepsi 0,5Л") + noBreak, QStringLiteral("Ice cream -18С°"), QStringLiteral("Box Н№5"),
        QStringLiteral("Vitamin Е–400 caps"), QStringLiteral("Coffee 250Г") + noBreak + "Arabica"};
    for (const QString &name : clean) {
        for (const QString &list :
            {QString(), QStringLiteral("dairy-1251.csv"), QStringLiteral("household-1251.csv")}) {
            const QString where = list.isEmpty() ? QStringLiteral("after a heading") : QStringLiteral("in ") + list;
            QTest::addRow("windows-1251 \"%s\" %s", qPrintable(name), qPrintable(where))
                << name << QByteArray("Windows-1251") << list;
        }
    }
    // Pasted from a UTF-8 file: a Russian letter, a run of them, a sign of three bytes, a Latin-1 sign or a letter
    // inside a Latin word.
    const QStringList pasted {QStringLiteral("Coffee 250 г"), QStringLiteral("Juice Rich 1 л"),
        QStringLiteral("Towel 50х70"), QStringLiteral("Milk 1 кг"), QStringLiteral("Crème brûlée 100g"),
        QStringLiteral("Ice cream -18°C"), QStringLiteral("Łaciate 2% 1l"), QStringLiteral("Juice «Rich» 1l"),
        QStringLiteral("Vitamin С–1000 tabs"), QStringLiteral("Honey МЁД") + noBreak + "500g",
        QStringLiteral("Pepsi 0,5Л") + noBreak, QStringLiteral("Box Н№5"), QStringLiteral("\"Coca-Cola\" 0,5 л"),
        QStringLiteral("Fanta \"Orange\" 2 л"), QStringLiteral("Šakotis 300 g"), QStringLiteral("ÖKO Tee"),
        QStringLiteral("NIVEA® SOFT"), QStringLiteral("Tom С Jerry cookies")};
    for (const QString &name : pasted) {
        for (const QString &list : {QStringLiteral("dairy-1251.csv"), QStringLiteral("household-1251.csv")}) {
            QTest::addRow("UTF-8 \"%s\" in %s", qPrintable(name), qPrintable(list))
                << name << QByteArray("UTF-8") << list;
        }
    }
}

void TestGoodsFileReader::readCsv_lineAmongWindows1251Lines()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, list);
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    QTextCodec *windows1251 = QTextCodec::codecForName("Windows-1251");
    QVERIFY(codec && windows1251);
    const QByteArray line = codec->fromUnicode(QStringLiteral("4810000000999;%1;1.00").arg(name));
    const QByteArray bytes = list.isEmpty()
        ? windows1251->fromUnicode(QStringLiteral("Штрихкод;Наименование;Цена\r\n")) + line + "\r\n"
        : PriceLists::withLine(PriceLists::read(list), 152, line);
    QVERIFY(!bytes.isEmpty());
    const int number = list.isEmpty() ? 2 : 152;

    // Read in its writer's letters, or asked with both readings; never saved in the other encoding's letters.
    const QString path = write(bytes);
    GoodsReading reading = GoodsFileReader::readCsv(path, {});
    // One reading is taken for all the lines in doubt: a UTF-8 line asked among the list's own lines in doubt is
    // read in its letters, theirs then in UTF-8 as well.
    bool othersAsked = false;
    if (!reading.messages.isEmpty()) {
        QCOMPARE(reading.ready.size(), 0);
        const auto asked = std::find_if(reading.doubt.cbegin(), reading.doubt.cend(),
            [&](const GoodsFileText::DoubtLine &doubt) { return doubt.line == number; });
        // The line is asked, or is certain and the list's own lines are (read as the list is written).
        QVERIFY2(asked != reading.doubt.cend() || !reading.doubt.isEmpty(), qPrintable(reading.messages));
        const bool nameAsked = asked != reading.doubt.cend();
        if (nameAsked) {
            QCOMPARE(asked->utf8, QString::fromUtf8(line));
            QCOMPARE(asked->windows1251, windows1251->toUnicode(line));
        }
        othersAsked = encoding == "UTF-8" && nameAsked && reading.doubt.size() > 1;
        // The operator's choice is for the lines in doubt only: a line certain in one encoding keeps it.
        reading = GoodsFileReader::readCsv(path, {},
            encoding == "UTF-8" && nameAsked ? GoodsFileText::Reading::Utf8 : GoodsFileText::Reading::Windows1251);
    }
    QCOMPARE(reading.messages, QString());
    QCOMPARE(reading.ready.size(), list.isEmpty() ? 1 : 301);
    const auto read = std::find_if(reading.ready.cbegin(), reading.ready.cend(),
        [](const Vorel::Goods &goods) { return goods.barcode() == QStringLiteral("4810000000999"); });
    QVERIFY(read != reading.ready.cend());
    QCOMPARE(read->name(), name.trimmed());
    // The rest of the list reads in its own letters: its line 2 is its first goods line.
    if (!list.isEmpty() && !othersAsked) {
        const QString second = windows1251->toUnicode(PriceLists::read(list)).section(QLatin1Char('\n'), 1, 1);
        QCOMPARE(reading.ready.first().name(), second.section(QLatin1Char(';'), 1, 1).trimmed());
    }
}

namespace {

/** Where the character or pair under test stands in its goods name: the text before and after it. */
struct Place
{
    const char *name;
    QString before;
    QString after;
};

const QList<Place> &places()
{
    static const QList<Place> all {{"after a blank", "Vitamin ", "400 caps"}, {"glued to a digit", "Relay 220", "10 A"},
        {"glued to Latin letters", "Type", "max"},
        {"before a no-break space and a word", "Vitamin ", QStringLiteral("\u00A0complex")},
        {"at the line's end", "Cable 3m ", ""}, {"as a one-letter word", "Tom ", " Jerry"}};
    return all;
}

/** How a file of the table was taken. */
enum class Outcome
{
    Exact,
    /** Refused with the line in doubt in both readings; the writer's reading taken for it reads exactly. */
    Asked,
    /** Refused with the line named in both readings. */
    Refused,
    /** Read, the line under test in the other encoding's letters, every other line in its own. */
    ReadOtherwise,
    /** Anything else: other lines in wrong letters, a refusal that names no reading, a choice that reads wrong. */
    Wrong,
};

/** A line of a goods file of the table and the encoding it is written in. */
struct Written
{
    QByteArray bytes;
    QTextCodec *codec;
};

/** The text lines of a goods file around its names: a heading and a line for each, or a JSON array. */
QList<QByteArray> goodsLines(const QList<QByteArray> &names, bool json)
{
    QList<QByteArray> lines {json ? QByteArray("[") : QByteArray("Barcode;Name;Price\r")};
    for (qsizetype index = 0; index < names.size(); ++index) {
        lines.append(json ? "{\"Barcode\": \"48100000009" + QByteArray::number(10 + index) + "\", \"Name\": \""
                    + names.at(index) + "\"}" + (index + 1 < names.size() ? "," : "")
                          : "48100000009" + QByteArray::number(10 + index) + ";" + names.at(index) + ";1.00\r");
    }
    if (json)
        lines.append("]");
    return lines;
}

/** The bytes of a goods file around the names, with a mark or without, and their text as each was written. */
QByteArray goodsFile(const QList<Written> &names, bool json, bool marked, QString *truth)
{
    QList<QByteArray> written;
    for (const Written &name : names)
        written.append(name.bytes);
    const QList<QByteArray> lines = goodsLines(written, json);
    QByteArray bytes = marked ? QByteArray("\xef\xbb\xbf") : QByteArray();
    truth->clear();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        bytes += lines.at(index) + '\n';
        const qsizetype named = index - 1;
        *truth += (named >= 0 && named < names.size() ? names.at(named).codec->toUnicode(lines.at(index))
                                                      : QString::fromLatin1(lines.at(index)))
            + QLatin1Char('\n');
    }
    return bytes;
}

/** Whether every character of text is a letter, mark, number, sign or space as Unicode tells them. */
bool unicodeText(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_NotAssigned
            || category == QChar::Other_PrivateUse || category == QChar::Other_Surrogate
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
            return false;
    }
    return true;
}

/** How decode took bytes whose line `line` holds the name under test written in `writer`; truth is the text. */
Outcome outcomeOf(const QByteArray &bytes, const QString &truth, int line, QTextCodec *writer, QTextCodec *other)
{
    QString text;
    QString message;
    QList<GoodsFileText::DoubtLine> doubt;
    const QByteArray body = bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
    const QList<QByteArray> lines = body.split('\n');
    if (GoodsFileText::decode(
            bytes, QStringLiteral("goods.csv"), &text, &message, GoodsFileText::Reading::Judged, &doubt)) {
        if (text == truth)
            return Outcome::Exact;
        QStringList expected = truth.split(QLatin1Char('\n'));
        expected[line - 1] = other->toUnicode(lines.at(line - 1));
        return text == expected.join(QLatin1Char('\n')) ? Outcome::ReadOtherwise : Outcome::Wrong;
    }
    const QByteArray written = lines.at(line - 1).trimmed();
    const QString utf8 = QString::fromUtf8(written);
    const QString windows1251 = QTextCodec::codecForName("Windows-1251")->toUnicode(written);
    if (!doubt.isEmpty()) {
        if (doubt.size() != 1 || doubt.first().line != line || doubt.first().utf8 != utf8
            || doubt.first().windows1251 != windows1251) {
            return Outcome::Wrong;
        }
        const bool chosen = GoodsFileText::decode(bytes, QStringLiteral("goods.csv"), &text, &message,
            writer->name() == "UTF-8" ? GoodsFileText::Reading::Utf8 : GoodsFileText::Reading::Windows1251);
        return chosen && text == truth ? Outcome::Asked : Outcome::Wrong;
    }
    return message.contains(QStringLiteral("\r\nСтрока %1: в UTF-8 [%2], в windows-1251 [%3]")
                                .arg(QString::number(line), utf8, windows1251))
        ? Outcome::Refused
        : Outcome::Wrong;
}

} // namespace

void TestGoodsFileReader::decode_generatedTable_data()
{
    // Each row a family of files, one per name: the name under test is the last line of the file, written in
    // `writer`; the list around it ("Latin": none, "own": Russian lines in the writer's encoding, "other": in the
    // other encoding, as where the line was pasted in) and the mark.
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QByteArray>("writer");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("json");

    // Every byte 80-FF of windows-1251 after every capital and small letter, in every place; 98 is none of its
    // characters (readCsv_encodings refuses it).
    QList<QByteArray> windows1251Names;
    for (int letter = 0xC0; letter <= 0xFF; ++letter) {
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            if (byte == 0x98)
                continue;
            for (const Place &place : places())
                windows1251Names.append(place.before.toLatin1() + char(letter) + char(byte) + place.after.toLatin1());
        }
    }
    // Every character of U+0080-07FF, and of every later block of 256 code points the first Unicode assigns (but
    // for private use), and emoji sequences with their joiners, in UTF-8, in every place.
    QList<QString> characters;
    for (char32_t c = 0x80; c <= 0x7FF; ++c)
        characters.append(QString::fromUcs4(&c, 1));
    for (char32_t block = 0x800; block < 0x110000; block += 0x100) {
        for (char32_t c = block; c < block + 0x100; ++c) {
            const QChar::Category category = QChar::category(c);
            if (category != QChar::Other_NotAssigned && category != QChar::Other_PrivateUse && !QChar::isSurrogate(c)) {
                characters.append(QString::fromUcs4(&c, 1));
                break;
            }
        }
    }
    characters += {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), QStringLiteral("\u2764\uFE0F"),
        QStringLiteral("\U0001F1F7\U0001F1FA"), QStringLiteral("1\uFE0F\u20E3")};
    QList<QByteArray> utf8Names;
    for (const QString &c : std::as_const(characters)) {
        for (const Place &place : places())
            utf8Names.append((place.before + c + place.after).toUtf8());
    }
    // Every letter of the Cyrillic block inside a word, opening one and as a one-letter word among Cyrillic words.
    QList<QByteArray> utf8Words;
    for (char32_t c = 0x400; c <= 0x52F; ++c) {
        const QString letter = QString::fromUcs4(&c, 1);
        for (const QString &form : {QStringLiteral("Сок я%1блычны 1 л"), QStringLiteral("%1ант 1 кг"),
                 QStringLiteral("Малако %1 пляшцы 1 л")}) {
            utf8Words.append(form.arg(letter).toUtf8());
        }
    }
    const QByteArray windows1251("Windows-1251");
    const QByteArray utf8("UTF-8");
    for (const bool json : {false, true}) {
        const char *kind = json ? "JSON" : "text";
        QTest::addRow("%s: windows-1251 pairs in a Latin list", kind)
            << windows1251Names << windows1251 << "Latin" << false << json;
        QTest::addRow("%s: windows-1251 pairs in a windows-1251 Russian list", kind)
            << windows1251Names << windows1251 << "own" << false << json;
        for (const bool marked : {false, true}) {
            const char *mark = marked ? "with" : "without";
            QTest::addRow("%s: windows-1251 pairs pasted into a UTF-8 Russian list %s a mark", kind, mark)
                << windows1251Names << windows1251 << "other" << marked << json;
            QTest::addRow("%s: UTF-8 characters in a Latin list %s a mark", kind, mark)
                << utf8Names << utf8 << "Latin" << marked << json;
            QTest::addRow("%s: UTF-8 characters in a UTF-8 Russian list %s a mark", kind, mark)
                << utf8Names << utf8 << "own" << marked << json;
        }
        QTest::addRow("%s: UTF-8 characters pasted into a windows-1251 Russian list", kind)
            << utf8Names << utf8 << "other" << false << json;
        QTest::addRow("%s: UTF-8 Cyrillic words pasted into a windows-1251 Russian list", kind)
            << utf8Words << utf8 << "words" << false << json;
    }
}

void TestGoodsFileReader::decode_generatedTable()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QByteArray, writer);
    QFETCH(QString, list);
    QFETCH(bool, marked);
    QFETCH(bool, json);
    QTextCodec *writerCodec = QTextCodec::codecForName(writer);
    QTextCodec *otherCodec = QTextCodec::codecForName(writer == "UTF-8" ? "Windows-1251" : "UTF-8");
    QVERIFY(writerCodec && otherCodec);
    const bool words = list == QStringLiteral("words");
    if (words)
        list = QStringLiteral("other");
    QList<Written> around;
    for (const QString &russian : {QStringLiteral("Молоко «Домашнее» 3,2% 1 л"), QStringLiteral("Кефир 2,5% 0,9 л")}) {
        if (list == QStringLiteral("own"))
            around.append({writerCodec->fromUnicode(russian), writerCodec});
        else if (list == QStringLiteral("other"))
            around.append({otherCodec->fromUnicode(russian), otherCodec});
    }
    // The line of the name: after the heading (or the "[" of a JSON file) and the list's lines.
    const int line = 2 + int(around.size());

    static QtMessageHandler forward = nullptr;
    forward = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type != QtDebugMsg)
            forward(type, context, text);
    });
    const auto restore = qScopeGuard([] { qInstallMessageHandler(forward); });
    QHash<Outcome, int> counts;
    int limits = 0;
    QStringList wrong;
    for (const QByteArray &name : names) {
        QString truth;
        const QByteArray bytes = goodsFile(around + QList<Written> {{name, writerCodec}}, json, marked, &truth);
        const Outcome outcome = outcomeOf(bytes, truth, line, writerCodec, otherCodec);
        ++counts[outcome];
        // A name is read exactly, asked or refused with both readings; it is never saved in the other encoding's
        // letters, but for the limits README.md states: a windows-1251 name whose bytes are well-formed UTF-8 of
        // text may read as that UTF-8 (always in a UTF-8 list), and a UTF-8 name holding a character that is no
        // text (a control, an unassigned code point) is read as the windows-1251 text its bytes are.
        const QString asUtf8 = QString::fromUtf8(name);
        const bool utf8Text = asUtf8.toUtf8() == name && unicodeText(asUtf8);
        const bool limit = outcome == Outcome::ReadOtherwise
            && (writer == "UTF-8" ? !unicodeText(writerCodec->toUnicode(name)) : utf8Text);
        limits += int(limit);
        // Lines certain UTF-8 decide a UTF-8 name of text, and a mark makes a file UTF-8.
        const bool decided = writer == "UTF-8" && unicodeText(asUtf8) && (list == QStringLiteral("own") || marked);
        const bool expected = outcome == Outcome::Exact
            || ((outcome == Outcome::Asked || outcome == Outcome::Refused) && !decided && !words) || limit;
        if (!expected)
            wrong.append(QStringLiteral("[%1] %2 %3")
                             .arg(writerCodec->toUnicode(name), QString::number(int(outcome)),
                                 QString::fromLatin1(name.toHex(' '))));
    }
    QVERIFY2(wrong.isEmpty(),
        qPrintable(QString::number(wrong.size()) + " wrong:\n" + wrong.mid(0, 40).join(QLatin1Char('\n'))));
    qInfo("%s: %d read exactly, %d asked, %d refused with both readings, %d read in the other encoding's letters "
          "(limits README.md states) of %lld",
        QTest::currentDataTag(), counts.value(Outcome::Exact), counts.value(Outcome::Asked),
        counts.value(Outcome::Refused), limits, qlonglong(names.size()));
    m_tableFiles += int(names.size());
    m_tableRefused += counts.value(Outcome::Refused) + counts.value(Outcome::Asked);
}

void TestGoodsFileReader::read_invisibleCharacterInACodeRefusesItsLineOnly_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<char32_t>("invisible");

    for (const QString &fileName : {QStringLiteral("goods.csv"), QStringLiteral("goods.json")}) {
        for (const QByteArray &encoding : {QByteArray("UTF-8"), QByteArray("Windows-1251")}) {
            // Every format character Unicode has below U+10000: none shows, none is text a scanner types.
            for (char32_t c = 0x80; c < 0x10000; ++c) {
                if (QChar::category(c) == QChar::Other_Format && c != 0x200C && c != 0x200D) {
                    QTest::addRow("%s, %s list: U+%04X", qPrintable(fileName), encoding.constData(), uint(c))
                        << fileName << encoding << c;
                }
            }
        }
    }
}

void TestGoodsFileReader::read_invisibleCharacterInACodeRefusesItsLineOnly()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, encoding);
    QFETCH(char32_t, invisible);
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    QVERIFY(codec);
    // The other line in the list's encoding, the code in UTF-8 as pasted from a web page on a line of Latin letters.
    const QByteArray code = "4810000" + QString(QChar(char16_t(invisible))).toUtf8() + "000017";
    const bool json = fileName.endsWith(QStringLiteral(".json"));
    const QList<QByteArray> lines
        = goodsLines({QByteArray("Milk 3,2% 1 l"), codec->fromUnicode(QStringLiteral("Кефир 2,5% 1 л"))}, json);
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    bytes.replace("4810000000910", code);
    const GoodsReading reading = GoodsFileReader::read(write(bytes, fileName), {});
    const QString point = QStringLiteral("U+%1").arg(uint(invisible), 4, 16, QLatin1Char('0')).toUpper();
    QVERIFY2(reading.messages.startsWith(QStringLiteral("Строка %1: неверный штрихкод [").arg(json ? 1 : 2)),
        qPrintable(reading.messages));
    QVERIFY2(reading.messages.contains(QStringLiteral("знак %1 в штрихкоде недопустим").arg(point)),
        qPrintable(reading.messages));
    QCOMPARE(reading.ready.size(), 1);
    QCOMPARE(reading.ready.first().name(), QStringLiteral("Кефир 2,5% 1 л"));
}

void TestGoodsFileReader::read_regionListsReadWithoutAQuestion_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("encoding");

    // Lists as shops of the region write them, with Latin brands, accents, units and signs.
    const QString nbsp(QChar(0xA0));
    const QStringList russian {QStringLiteral("Молоко «Простоквашино» 3,2% 0,93 л"), QStringLiteral("Coca-Cola 0,5 л"),
        QStringLiteral("Кофе Jacobs Monarch 95 г"), QStringLiteral("Сыр «Российский» 50% ~1 кг"),
        QStringLiteral("Шоколад Milka 90г №1"), QStringLiteral("Вода «Бонаква» 1,5") + nbsp + QStringLiteral("л"),
        QStringLiteral("Пельмени –18°C 800 г")};
    const QStringList belarusian {QStringLiteral("Малако «Савушкін» 3,2% 1 л"), QStringLiteral("Хлеб жытні 0,5 кг"),
        QStringLiteral("Сок яблычны Rich 1 л"), QStringLiteral("Цукар белы 1 кг"), QStringLiteral("Кава Lavazza 250 г"),
        QStringLiteral("Масла сметанковае 82,5% 180 г")};
    const QStringList ukrainian {QStringLiteral("Молоко «Галичина» 2,5% 0,9 л"), QStringLiteral("Хліб житній 0,7 кг"),
        QStringLiteral("Олія соняшникова 1 л"), QStringLiteral("Ґрунт для розсади 10 л"),
        QStringLiteral("Їжак іграшка Є 5"), QStringLiteral("Пиво Львівське 0,5 л")};
    const QStringList kazakh {QStringLiteral("Қант 1 кг"), QStringLiteral("Сүт «Food Master» 2,5% 1 л"),
        QStringLiteral("Ұн жоғары сорт 2 кг"), QStringLiteral("Нан бидай 0,5 кг"), QStringLiteral("Шай Piala 100 г"),
        QStringLiteral("Өрік кептірілген 200 г")};
    const QStringList azerbaijani {QStringLiteral("Şəkər tozu 1 kq"), QStringLiteral("Çörək ağ 0,5 kq"),
        QStringLiteral("Süd «Atena» 3,2% 1 l"), QStringLiteral("Qırmızı çay Azərçay 100 q"),
        QStringLiteral("Pendir ağ 400 q"), QStringLiteral("Coca-Cola 1 l")};
    const QStringList romanian {QStringLiteral("Înghețată vanilie 500 ml"), QStringLiteral("PÂINE ȘI CAȘCAVAL"),
        QStringLiteral("Brânză telemea 250 g"), QStringLiteral("Lapte «Zuzu» 3,5% 1 l"),
        QStringLiteral("Cafea Jacobs Krönung 250 g"), QStringLiteral("Apă minerală 0,5 l")};
    const QStringList uzbek {QStringLiteral("Oʻrik quritilgan 500 g"), QStringLiteral("Goʻsht mol 1 kg"),
        QStringLiteral("Non 0,5 kg"), QStringLiteral("Sut «Musaffo» 2,5% 1 l"), QStringLiteral("Choy koʻk 100 g"),
        QStringLiteral("Coca-Cola 1,5 l")};
    const QStringList armenian {QStringLiteral("Коньяк «Արարատ» 5* 0,5 л"), QStringLiteral("Հաց լավաշ 300 գ"),
        QStringLiteral("Կաթ 3,2% 1 լ"), QStringLiteral("Jermuk 0,5 l"), QStringLiteral("Պանիր Լոռի 400 գ")};
    const QStringList abkhaz {QStringLiteral("Аԥсуа чаи 100 г"), QStringLiteral("Ацқьа 1 кг"),
        QStringLiteral("Аҩы «Лыхны» 0,75 л"), QStringLiteral("Мандарин Abkhazia 1 кг"), QStringLiteral("Ашәҭ 200 г")};
    const QStringList signs {QStringLiteral("Салфетки Zewa 3-сл. 10×10 см"), QStringLiteral("Чай Ahmad Tea ™ 25 пак."),
        QStringLiteral("NIVEA® SOFT 100 мл"), QStringLiteral("Кабель 3×1,5 мм² 10 м"),
        QStringLiteral("Сок «Rich» — апельсин 1 л"), QStringLiteral("Подарок 🎁 набор"),
        QStringLiteral("Семья 👨‍👩‍👧 набор")};
    const QByteArray utf8("UTF-8");
    const QByteArray windows1251("Windows-1251");
    QTest::newRow("Russian in UTF-8") << russian << utf8;
    QTest::newRow("Russian in windows-1251") << russian << windows1251;
    QTest::newRow("Belarusian in UTF-8") << belarusian << utf8;
    QTest::newRow("Belarusian in windows-1251") << belarusian << windows1251;
    QTest::newRow("Ukrainian in UTF-8") << ukrainian << utf8;
    QTest::newRow("Ukrainian in windows-1251") << ukrainian << windows1251;
    QTest::newRow("Kazakh in UTF-8") << kazakh << utf8;
    QTest::newRow("Azerbaijani in UTF-8") << azerbaijani << utf8;
    QTest::newRow("Romanian in UTF-8") << romanian << utf8;
    QTest::newRow("Uzbek Latin in UTF-8") << uzbek << utf8;
    QTest::newRow("Armenian in UTF-8") << armenian << utf8;
    QTest::newRow("Abkhaz in UTF-8") << abkhaz << utf8;
    QTest::newRow("Russian with signs and emoji in UTF-8") << signs << utf8;
}

void TestGoodsFileReader::read_regionListsReadWithoutAQuestion()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, encoding);
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    QVERIFY(codec);
    for (const bool json : {false, true}) {
        for (const bool marked : {false, true}) {
            if (marked && encoding != "UTF-8")
                continue;
            QList<QByteArray> written;
            for (const QString &name : names) {
                QVERIFY2(codec->canEncode(name), qPrintable(name));
                written.append(codec->fromUnicode(name));
            }
            QByteArray bytes = marked ? QByteArray("\xef\xbb\xbf") : QByteArray();
            for (const QByteArray &line : goodsLines(written, json))
                bytes += line + '\n';
            const GoodsReading reading = GoodsFileReader::read(
                write(bytes, json ? QStringLiteral("goods.json") : QStringLiteral("goods.csv")), {});
            QCOMPARE(reading.messages, QString());
            QCOMPARE(reading.ready.size(), names.size());
            for (qsizetype index = 0; index < names.size(); ++index)
                QCOMPARE(reading.ready.at(index).name(), names.at(index));
        }
    }
}

void TestGoodsFileReader::readCsv_priceListsReadExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("encoding");

    // Among the strays of their lines, "Я»" (DF BB), "СЁ" (D1 A8) and the like happen to be UTF-8.
    QTest::newRow("a dairy's windows-1251 list with «», №, – and ё") << "dairy-1251.csv" << QByteArray("Windows-1251");
    QTest::newRow("a grocery's windows-1251 list of capital names") << "grocery-1251.csv" << QByteArray("Windows-1251");
    QTest::newRow("a UTF-8 list of Latin names with a Russian unit here and there")
        << "coffee-utf8.csv" << QByteArray("UTF-8");
    // Most of its lines have no stray byte: their only Cyrillic is capitals before signs, which make pairs; asked.
    QTest::newRow("an importer's windows-1251 list of Latin names with Cyrillic capitals before signs")
        << "household-1251.csv" << QByteArray("Windows-1251");
    QTest::newRow("the importer's list in UTF-8") << "household-utf8.csv" << QByteArray("UTF-8");
}

void TestGoodsFileReader::readCsv_priceListsReadExactly()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, encoding);
    const QByteArray bytes = PriceLists::read(name);
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    QVERIFY(!bytes.isEmpty() && codec);
    QVERIFY(holdsUtf8Pair(bytes));

    const QString path = write(bytes);
    GoodsReading reading = GoodsFileReader::readCsv(path, {});
    // A windows-1251 list of Latin names whose only Cyrillic is a capital before a sign reads as text both ways,
    // and no line of it can only be UTF-8: its lines in doubt are asked, and the windows-1251 reading taken.
    if (name == QStringLiteral("household-1251.csv")) {
        QVERIFY(!reading.doubt.isEmpty());
        QCOMPARE(reading.ready.size(), 0);
        reading = GoodsFileReader::readCsv(path, {}, GoodsFileText::Reading::Windows1251);
    }
    QCOMPARE(reading.messages, QString());
    QStringList codes;
    QStringList names;
    for (const QString &line : codec->toUnicode(bytes).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.size() > 2 && fields.first().toULongLong() > 99) {
            codes.append(fields.at(0));
            // Fields are read trimmed; a no-break space after a name is a blank too.
            names.append(fields.at(1).trimmed());
        }
    }
    QCOMPARE(names.size(), 300);
    QCOMPARE(reading.ready.size(), 300);
    for (int index = 0; index < names.size(); ++index) {
        QCOMPARE(reading.ready.at(index).name(), names.at(index));
        // Codes of 8, 12, 13 and 14 digits and short ones of the shop's own are all kept as their codes.
        QCOMPARE(Vorel::Goods::codeOfBarcode(reading.ready.at(index).barcode()),
            Vorel::Goods::codeOfBarcode(codes.at(index)));
    }
}

void TestGoodsFileReader::readCsv_fullLineSetsEveryField()
{
    const GoodsReading reading = GoodsFileReader::readCsv(write(" 4810000000017 ; Молоко ; 2.49 ; A-1 ; 3 ; 1 ; кг ; 3 "
                                                                "; BY ; -1 ; 0.25 ; 31.12.2027 ; 30 ; 10.5 ; 0.9 ; 7 ; "
                                                                "свежее ; лишнее\n"),
        {});
    QCOMPARE(reading.messages, QString());
    const Vorel::Goods &goods = reading.ready.first();
    QCOMPARE(goods.barcode(), QStringLiteral("4810000000017"));
    QCOMPARE(goods.vendorCode(), QStringLiteral("A-1"));
    QCOMPARE(goods.salesGroup(), QStringLiteral("3"));
    QCOMPARE(goods.fractionFlag(), 1);
    QCOMPARE(goods.measure(), QStringLiteral("кг"));
    QCOMPARE(goods.markType(), 3);
    QCOMPARE(goods.country(), QStringLiteral("BY"));
    QCOMPARE(goods.ratingFlag(), -1);
    QCOMPARE(goods.vatRate(), 0.25);
    QCOMPARE(goods.expDate(), QDateTime(QDate(2027, 12, 31), QTime(0, 0)));
    QCOMPARE(goods.maximumMarkup(), 30.0);
    QCOMPARE(goods.supplierMarkup(), 10.5);
    QCOMPARE(goods.netto(), 0.9);
    QCOMPARE(goods.departament(), 7);
    QCOMPARE(goods.memo(), QStringLiteral("свежее"));

    // A date that cannot be read leaves the goods item without one, without a message.
    const GoodsReading noDate = GoodsFileReader::readCsv(write("4810000000017;Молоко;1;;;0;;0;;0;0;31.02.2027\n"), {});
    QCOMPARE(noDate.messages, QString());
    QVERIFY(!noDate.ready.first().expDate().isValid());
}

void TestGoodsFileReader::readCsv_expiryDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    QTest::newRow("four-digit year") << "31.12.2027" << QDate(2027, 12, 31);
    QTest::newRow("two-digit year counts from 2000") << "31.12.25" << QDate(2025, 12, 31);
    QTest::newRow("two-digit year of a past century's look") << "01.02.99" << QDate(2099, 2, 1);
    QTest::newRow("an American date is no date") << "1/2/25" << QDate();
    QTest::newRow("no day of the calendar") << "31.02.2027" << QDate();
    QTest::newRow("one-digit day and month") << "1.2.2027" << QDate(2027, 2, 1);
    QTest::newRow("a three-digit year") << "01.02.202" << QDate();
    QTest::newRow("a fourth part") << "01.02.2027.1" << QDate();
    QTest::newRow("letters") << "01.фев.2027" << QDate();
}

void TestGoodsFileReader::readCsv_expiryDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const GoodsReading reading = GoodsFileReader::readCsv(
        write(QStringLiteral("4810000000017;Молоко;1;;;0;;0;;0;0;%1\n").arg(text).toUtf8()), {});
    QCOMPARE(reading.messages, QString());
    QCOMPARE(reading.ready.first().expDate().date(), date);
}

void TestGoodsFileReader::readJson_rules_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("barcode");

    QTest::newRow("a new barcode") << QJsonObject {{"Barcode", "4810000000999"}, {"Name", "Новый"}, {"Id", "n-1"}}
                                   << "New goods - add."
                                   << "n-1"
                                   << ""
                                   << "4810000000999";
    QTest::newRow("a known barcode without an id takes the known id and fields")
        << QJsonObject {{"Barcode", "4810000000017"}, {"Name", "Молоко 1 л"}}
        << "Empty ID in import => save old ID from DB"
        << "milk-1"
        << "Савушкин"
        << "4810000000017";
    QTest::newRow("a known barcode with the same id")
        << QJsonObject {{"Barcode", "4810000000017"}, {"Name", "Молоко 1 л"}, {"Id", "milk-1"}}
        << "Same ID in DB and import => no duplicates"
        << "milk-1"
        << "Савушкин"
        << "4810000000017";
    QTest::newRow("a known id under another barcode updates that goods item")
        << QJsonObject {{"Barcode", "4810000000994"}, {"Name", "Молоко 1 л"}, {"Id", "milk-1"}}
        << "Same ID in DB and import => no duplicates"
        << "milk-1"
        << "Савушкин"
        << "4810000000994";
    QTest::newRow("a barcode written as a number is read as its digits")
        << QJsonObject {{"Barcode", 4810000099999.0}, {"Name", "Сок яблочный"}, {"Price", 3.1}} << "New goods - add."
        << ""
        << ""
        << "4810000099999";
    QTest::newRow("no barcode never takes the goods item without one")
        << QJsonObject {{"Name", "Доставка на дом"}} << "New goods - add."
        << ""
        << ""
        << "";
    QTest::newRow("an empty barcode never takes the goods item without one")
        << QJsonObject {{"Barcode", ""}, {"Name", "Доставка на дом"}} << "New goods - add."
        << ""
        << ""
        << "";
    QTest::newRow("Deleted is dropped: an import deletes nothing")
        << QJsonObject {{"Barcode", "4810000000017"}, {"Name", "Молоко 1 л"}, {"Deleted", true}}
        << "Empty ID in import => save old ID from DB"
        << "milk-1"
        << "Савушкин"
        << "4810000000017";
    QTest::newRow("Deleted is dropped from a new goods item too")
        << QJsonObject {{"Barcode", "4810000000995"}, {"Name", "Йогурт"}, {"Id", "y-1"}, {"Deleted", true}}
        << "New goods - add."
        << "y-1"
        << ""
        << "4810000000995";
}

void TestGoodsFileReader::readJson_rules()
{
    QFETCH(QJsonObject, entry);
    QFETCH(QString, rule);
    QFETCH(QString, id);
    QFETCH(QString, manufacturer);
    QFETCH(QString, barcode);
    entry.insert("_id", "server-key");
    entry.insert("Modified", "2024-01-01T00:00:00");
    // A service item without barcode, which an entry without one must never take over.
    const Vorel::Goods delivery(QJsonObject {{"Id", "service-1"}, {"Name", "Доставка"}, {"Barcode", ""},
        {"FractionFlag", 2}, {"Price", 5}, {"Manufacturer", "Своя служба"}});
    const QByteArray file = QJsonDocument(QJsonArray {entry}).toJson();
    const GoodsReading reading = GoodsFileReader::readJson(write(file, "goods.json"), {delivery, knownMilk()});
    QCOMPARE(reading.messages, QString());
    QCOMPARE(reading.ready.size(), 1);
    const QJsonObject record = reading.ready.first().toJson(false);
    QCOMPARE(record.value(GoodsFileReader::kUpdateRuleKey).toString(), rule);
    if (id.isEmpty()) {
        // A fresh Id of its own.
        QVERIFY(!record.value("Id").toString().isEmpty());
        QVERIFY(record.value("Id").toString() != QLatin1String("service-1"));
        QVERIFY(record.value("Id").toString() != QLatin1String("milk-1"));
    } else {
        QCOMPARE(record.value("Id").toString(), id);
    }
    QCOMPARE(record.value("Name").toString(), entry.value("Name").toString());
    QCOMPARE(record.value("Manufacturer").toString(), manufacturer);
    QCOMPARE(record.value("Barcode").toString(), barcode);
    QCOMPARE(record.value("Deleted").toBool(), false);
    QVERIFY(!record.contains("_id"));
    QVERIFY(!record.contains("Modified"));
    if (id == QLatin1String("milk-1")) {
        // What the entry does not give stays as the server had it: price entries, rate, unknown keys.
        QCOMPARE(record.value("Prices").toArray().size(), 1);
        QCOMPARE(record.value("VATrate").toDouble(), 0.1);
        QCOMPARE(record.value("ShelfCode").toString(), QStringLiteral("B-7"));
    }
}

void TestGoodsFileReader::readJson_badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<int>("ready");

    QTest::newRow("a number among the entries") << QByteArray("[5]") << "Строка 1: неверный формат\r\n" << 0;
    QTest::newRow("an object at the top") << QByteArray("{}") << "Ошибка формата JSON, не является массивом" << 0;
    QTest::newRow("an empty array") << QByteArray("[]") << "Нет данных, готовых к загрузке" << 0;
    QTest::newRow("broken text") << QByteArray("[{\"Name\": \"Сок")
                                 << "Ошибка загрузки JSON: текст в кавычках не закрыт (строка 1, позиция 15)" << 0;
    // Its text is judged as a text file's: windows-1251 is read (see decode_generatedTable), a byte neither
    // encoding has is refused by its line.
    QTest::newRow("a byte neither UTF-8 nor windows-1251 has")
        << QByteArray("[\n{\"Barcode\": \"4810000000017\", \"Name\": \"\xcc\xee\xeb\x98\xea\xee\"}]") << "Ошибка: файл "
        << 0;
}

void TestGoodsFileReader::readJson_badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, messages);
    QFETCH(int, ready);
    const GoodsReading reading = GoodsFileReader::readJson(write(content, "goods.json"), {});
    QVERIFY2(reading.messages.startsWith(messages), qPrintable(reading.messages));
    QCOMPARE(reading.ready.size(), ready);
}

void TestGoodsFileReader::readJson_barcodes_data()
{
    // The barcode's JSON value as the file writes it.
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("read");
    // What refuses the entry, after "Строка 1: "; empty when it is read.
    QTest::addColumn<QString>("refusal");

    const QString inexact = QStringLiteral(
        "штрихкод записан числом [%1], которое нельзя прочитать точно; запишите штрихкод в кавычках\r\n");
    const QString noCode
        = QStringLiteral("неверный штрихкод [%1]: отрицательное или дробное число не бывает штрихкодом\r\n");
    const QString exponent = QStringLiteral(
        "штрихкод [%1] записан в экспоненциальной форме, как длинное число показывает электронная таблица, и его "
        "цифры могли потеряться; запишите штрихкод всеми цифрами\r\n");
    QTest::newRow("an EAN-13 written as a number") << QByteArray("4810000000031") << "4810000000031"
                                                   << "";
    // A number is judged as written, never by the double it reads as: as a text line refuses "4810000000031.0".
    QTest::newRow("a number with a zero fraction")
        << QByteArray("4810000000031.0") << "" << noCode.arg("4810000000031.0");
    QTest::newRow("a fraction a double rounds to the next whole code")
        << QByteArray("4810000000017.9999999") << "" << noCode.arg("4810000000017.9999999");
    QTest::newRow("a fraction a double rounds to a known code")
        << QByteArray("4810000000016.9999999") << "" << noCode.arg("4810000000016.9999999");
    QTest::newRow("the largest number a double holds exactly") << QByteArray("9007199254740991") << "9007199254740991"
                                                               << "";
    QTest::newRow("a number a double cannot hold")
        << QByteArray("9007199254740993") << "" << inexact.arg("9007199254740993");
    QTest::newRow("twenty digits") << QByteArray("12345678901234567890") << "" << inexact.arg("12345678901234567890");
    // A CSV line refuses each of these as no code; from JSON they would be new goods items.
    QTest::newRow("a fraction") << QByteArray("4810000000031.5") << "" << noCode.arg("4810000000031.5");
    QTest::newRow("a negative number") << QByteArray("-4607001110110") << "" << noCode.arg("-4607001110110");
    QTest::newRow("a spreadsheet's exponent kept as a number")
        << QByteArray("4.60700111003E+12") << "" << exponent.arg("4.60700111003E+12");
    QTest::newRow("a whole code written with an exponent")
        << QByteArray("4.607001110071e12") << "" << exponent.arg("4.607001110071e12");
    QTest::newRow("a spreadsheet's exponent kept as its text")
        << QByteArray("\"4,60700111003E+12\"") << "" << exponent.arg("4,60700111003E+12");
    QTest::newRow("a spreadsheet's exponent text with a point")
        << QByteArray("\" 4.60700111003E+12 \"") << "" << exponent.arg("4.60700111003E+12");
    // The codes the program stores and exports itself.
    QTest::newRow("a code of letters") << QByteArray("\"A-17\"") << "A-17"
                                       << "";
    QTest::newRow("a short code as text") << QByteArray("\"17\"") << "17"
                                          << "";
    QTest::newRow("a short code as a number") << QByteArray("17") << "17"
                                              << "";
    QTest::newRow("a code of the shop's own with an E") << QByteArray("\"12E5\"") << "12E5"
                                                        << "";
    // A text refused by a text line is refused here alike.
    QTest::newRow("a negative number as text")
        << QByteArray("\"-4607001110233\"") << "" << noCode.arg("-4607001110233");
    QTest::newRow("a number with a zero fraction as text")
        << QByteArray("\"4607001110240.0\"") << "" << noCode.arg("4607001110240.0");
    // No code at all: the entry is refused, never made a goods item without a code.
    const QString noValue = QStringLiteral("неверный штрихкод [%1]: штрихкод записывается текстом или числом\r\n");
    QTest::newRow("an array") << QByteArray("[\"4810000000031\"]") << "" << noValue.arg("[\"4810000000031\"]");
    QTest::newRow("an empty array") << QByteArray("[]") << "" << noValue.arg("[]");
    QTest::newRow("an object") << QByteArray("{\"code\": \"4810000000031\"}") << ""
                               << noValue.arg("{\"code\":\"4810000000031\"}");
    QTest::newRow("true") << QByteArray("true") << "" << noValue.arg("true");
    QTest::newRow("false") << QByteArray("false") << "" << noValue.arg("false");
}

void TestGoodsFileReader::readJson_barcodes()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, read);
    QFETCH(QString, refusal);
    const QByteArray file
        = "[{\"Barcode\": " + written + ", \"Name\": \"Сок\"}, {\"Barcode\": \"1234\", \"Name\": \"Чай\"}]";
    const GoodsReading reading = GoodsFileReader::readJson(write(file, "goods.json"), {knownMilk()});
    QCOMPARE(reading.readCount, 2);
    if (refusal.isEmpty()) {
        QCOMPARE(reading.messages, QString());
        QCOMPARE(reading.ready.first().barcode(), read);
        return;
    }
    // Refused by its entry, never saved as another code; the next entry is read.
    QCOMPARE(reading.messages, QStringLiteral("Строка 1: ") + refusal);
    QCOMPARE(reading.ready.size(), 1);
    QCOMPARE(reading.ready.first().barcode(), QStringLiteral("1234"));
}

void TestGoodsFileReader::read_barcodeTextsOneRuleForBothReaders_data()
{
    QTest::addColumn<QString>("written");
    // Every way a number may be written in a barcode's field: a sign, leading zeros, a fraction with a point or a
    // comma, a spreadsheet's exponent, blanks around. Only a whole number without a minus is a code.
    const QString code = QStringLiteral("4607001110233");
    const QStringList bodies {code, code + ".0", code + ",0", code + ".", code + ".5", code + ".00",
        QStringLiteral("4.607001110233E+12"), QStringLiteral("4,607001110233E+12"),
        QStringLiteral("4.60700111023e+12")};
    for (const QString &blank : {QString(), QStringLiteral(" ")}) {
        for (const QString &sign : {QString(), QStringLiteral("+"), QStringLiteral("-")}) {
            for (const QString &zeros : {QString(), QStringLiteral("0"), QStringLiteral("00")}) {
                for (const QString &body : bodies) {
                    const QString written = blank + sign + zeros + body + blank;
                    QTest::newRow(qPrintable(QStringLiteral("[%1]").arg(written))) << written;
                }
            }
        }
    }
}

void TestGoodsFileReader::read_barcodeTextsOneRuleForBothReaders()
{
    QFETCH(QString, written);
    const QString trimmed = written.trimmed();
    static const QRegularExpression wholeNumber(QStringLiteral("^\\+?[0-9]+$"));
    const bool isCode = wholeNumber.match(trimmed).hasMatch();

    // The same entry second in a text file and in a JSON file.
    const QByteArray csv = "4810000000017;Молоко;2.69\n" + written.toUtf8() + ";Сок яблочный;1.5\n";
    QJsonObject juice {{"Barcode", written}, {"Name", QStringLiteral("Сок яблочный")}, {"Price", 1.5}};
    const QByteArray json
        = QJsonDocument(QJsonArray {QJsonObject {{"Barcode", "4810000000017"}, {"Name", "Молоко"}}, juice}).toJson();
    const GoodsReading text = GoodsFileReader::readCsv(write(csv, "rule.csv"), {});
    const GoodsReading fromJson = GoodsFileReader::readJson(write(json, "rule.json"), {});
    QCOMPARE(text.readCount, 2);
    QCOMPARE(fromJson.readCount, 2);
    if (isCode) {
        QCOMPARE(fromJson.messages, QString());
        QCOMPARE(text.ready.size(), 2);
        QCOMPARE(fromJson.ready.size(), 2);
        // A GTIN is one code in 13 and 14 digits; with more zeros before it, it is no GTIN but a code of its own.
        const QString digits = trimmed.startsWith(QLatin1Char('+')) ? trimmed.mid(1) : trimmed;
        QCOMPARE(Vorel::Goods::codeOfBarcode(text.ready.at(1).barcode()),
            digits.size() <= 14 ? QStringLiteral("4607001110233") : digits);
        QCOMPARE(fromJson.ready.at(1).barcode(), text.ready.at(1).barcode());
        return;
    }
    // Refused by its line, with the same message from either reader.
    QCOMPARE(text.ready.size(), 1);
    QCOMPARE(fromJson.ready.size(), 1);
    const QString refusal = fromJson.messages.section(QStringLiteral("\r\n"), 0, 0);
    QVERIFY2(refusal.startsWith(QStringLiteral("Строка 2: ")) && refusal.contains(trimmed), qPrintable(refusal));
    QCOMPARE(text.messages.section(QStringLiteral("\r\n"), 0, 0), refusal);
}

void TestGoodsFileReader::read_everyCharacterOfACodeOneRuleForBothReaders()
{
    // Every character a code's text may hold, generated from Unicode itself: every ASCII character, every space,
    // line and paragraph separator, format and control character, every decimal digit of every script (full width
    // among them) and every dash, at the start, in the middle and at the end of a known code. Line ends and the
    // field separator are the text file's own, and a '#' or '/' starting a line makes it a comment: those are left
    // to the file's form.
    QList<char32_t> alphabet;
    for (char32_t c = 0; c < 0x80; ++c)
        alphabet.append(c);
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        switch (QChar::category(c)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Format:
        case QChar::Other_Control:
        case QChar::Number_DecimalDigit:
        case QChar::Punctuation_Dash:
            alphabet.append(c);
            break;
        default:
            break;
        }
    }
    QVERIFY(alphabet.size() > 800);
    // Each line a code of its own: one code given twice is refused as such.
    QStringList written;
    QList<char32_t> signs;
    const auto add = [&](char32_t sign, const QString &text) {
        written.append(text);
        signs.append(sign);
    };
    for (const char32_t c : std::as_const(alphabet)) {
        const QString sign = QString::fromUcs4(&c, 1);
        if (c == '\n' || c == '\r' || c == ';')
            continue;
        const auto code = [&] { return QStringLiteral("481%1").arg(written.size(), 10, 10, QLatin1Char('0')); };
        if (c != '#' && c != '/')
            add(c, sign + code());
        const QString middle = code();
        add(c, middle.left(6) + sign + middle.mid(6));
        add(c, code() + sign);
    }
    // Each a line of its own after a goods line, in a text file of UTF-16 (whose mark settles its encoding) and
    // as entries of a JSON file whose every character past ASCII is written as an escape, so that the file's
    // encoding is not in question and only the code's rule judges what its text holds.
    QString csv = QStringLiteral("4810000000017;Молоко;2.69\n");
    QJsonArray json {QJsonObject {{"Barcode", "4810000000017"}, {"Name", QStringLiteral("Молоко")}}};
    for (const QString &text : std::as_const(written)) {
        csv += text + QStringLiteral(";Сметана;3.80\n");
        json.append(QJsonObject {{"Barcode", text}, {"Name", QStringLiteral("Сметана")}, {"Price", 3.8}});
    }
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(csv.utf16()), csv.size() * 2);
    const GoodsReading text = GoodsFileReader::readCsv(write(utf16, "alphabet.csv"), {});
    QByteArray escaped;
    for (const QChar c : QString::fromUtf8(QJsonDocument(json).toJson())) {
        if (c.unicode() < 0x80)
            escaped.append(char(c.unicode()));
        else
            escaped.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1());
    }
    const GoodsReading fromJson = GoodsFileReader::readJson(write(escaped, "alphabet.json"), {});
    QCOMPARE(text.readCount, int(written.size()) + 1);
    QCOMPARE(fromJson.readCount, int(written.size()) + 1);

    QHash<int, QString> textRefusals;
    QHash<int, QString> jsonRefusals;
    for (const auto &[reading, refusals] : {std::pair {&text, &textRefusals}, std::pair {&fromJson, &jsonRefusals}}) {
        for (const QString &message : reading->messages.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            static const QRegularExpression line(QStringLiteral("^Строка (\\d+): "));
            const QRegularExpressionMatch match = line.match(message);
            if (match.hasMatch())
                refusals->insert(match.captured(1).toInt(), message);
        }
    }
    QHash<int, QString> textCodes;
    QHash<int, QString> jsonCodes;
    for (const GoodsEntry &entry : text.entries)
        textCodes.insert(entry.line, entry.barcode);
    for (const GoodsEntry &entry : fromJson.entries)
        jsonCodes.insert(entry.line, entry.barcode);
    for (int index = 0; index < written.size(); ++index) {
        const int line = index + 2;
        const QString &shown = written.at(index);
        const QString trimmed = shown.trimmed();
        const QString row = QStringLiteral("[%1] U+%2").arg(shown, QString::number(uint(signs.at(index)), 16));
        static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
        static const QRegularExpression lettered(QStringLiteral("^[0-9]*[A-Za-z][0-9]*$"));
        if (digits.match(trimmed).hasMatch()) {
            // Blanks around a code are no part of it; the code is read as written, nothing in it dropped or changed.
            QVERIFY2(!textRefusals.contains(line) && !jsonRefusals.contains(line), qPrintable(row));
            QCOMPARE(textCodes.value(line), trimmed);
            QCOMPARE(jsonCodes.value(line), trimmed);
        } else if (lettered.match(trimmed).hasMatch()) {
            // A code with a letter is a shop's own: JSON takes it as written; a text line takes numbers only.
            QCOMPARE(jsonCodes.value(line), trimmed);
            QVERIFY2(textRefusals.value(line).contains(QStringLiteral("неверный штрихкод")), qPrintable(row));
        } else {
            // Refused by its line by both readers alike, the cause naming the sign by its code point where it is
            // not a visible ASCII sign.
            QVERIFY2(!textCodes.contains(line) && !jsonCodes.contains(line), qPrintable(row));
            QVERIFY2(!jsonRefusals.value(line).isEmpty(), qPrintable(row));
            QCOMPARE(textRefusals.value(line), jsonRefusals.value(line));
            for (const char32_t c : trimmed.toUcs4()) {
                if (c > 0x7E || c < 0x21)
                    QVERIFY2(jsonRefusals.value(line).contains(QStringLiteral("U+%1").arg(
                                 QString::number(uint(c), 16).toUpper(), 4, QLatin1Char('0'))),
                        qPrintable(row + QLatin1Char(' ') + jsonRefusals.value(line)));
            }
        }
    }
}

void TestGoodsFileReader::read_fileInDoubtTakesTheReadingChosen_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("marked");
    // The name as it reads in UTF-8 and in windows-1251; both are text, and nothing else in the file settles it.
    QTest::addColumn<QString>("utf8");
    QTest::addColumn<QString>("windows1251");

    const QString noBreak(QChar(0xA0));
    for (const QString &fileName : {QStringLiteral("goods.csv"), QStringLiteral("goods.json")}) {
        for (const bool marked : {false, true}) {
            const QString tag = fileName + (marked ? " with a mark" : "");
            QTest::addRow("%s: Vitamin Е–400 caps", qPrintable(tag)) << QByteArray(
                "Vitamin \xc5\x96"
                "400 caps 60") << fileName << marked << QStringLiteral("Vitamin Ŗ400 caps 60")
                                                                     << QStringLiteral("Vitamin Е–400 caps 60");
            QTest::addRow("%s: Vitamin В and a no-break space", qPrintable(tag))
                << QByteArray("Vitamin \xc2\xa0"
                              "complex 60 caps")
                << fileName << marked << QStringLiteral("Vitamin %1complex 60 caps").arg(noBreak)
                << QStringLiteral("Vitamin В%1complex 60 caps").arg(noBreak);
            QTest::addRow("%s: ŠKODA mats", qPrintable(tag))
                << QByteArray("\xc5\xa0KODA mats") << fileName << marked << QStringLiteral("ŠKODA mats")
                << QStringLiteral("Е%1KODA mats").arg(noBreak);
        }
    }
}

void TestGoodsFileReader::readJson_numberJudgedByItsEntrysOwnText_data()
{
    QTest::addColumn<QByteArray>("file");
    // The codes ready, in order.
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("messages");

    const QString fraction = QStringLiteral("Строка %1: неверный штрихкод [%2]: отрицательное или дробное число не "
                                            "бывает штрихкодом\r\n");
    // One value of a double, written two ways: each entry is judged by what it writes.
    QTest::newRow("a whole code, then a fraction a double rounds to it")
        << QByteArray(
               R"([{"Barcode": 4810000000018, "Name": "Сок"}, {"Barcode": 4810000000017.9999999, "Name": "Чай"}])")
        << QStringList {"4810000000018"} << fraction.arg("2", "4810000000017.9999999");
    QTest::newRow("a fraction, then the whole code a double rounds it to")
        << QByteArray(
               R"([{"Barcode": 4810000000017.9999999, "Name": "Чай"}, {"Barcode": 4810000000018, "Name": "Сок"}])")
        << QStringList {"4810000000018"} << fraction.arg("1", "4810000000017.9999999");
    // A "Barcode" of a nested object is no entry's barcode.
    QTest::newRow("a nested object's whole code before the entry's fraction")
        << QByteArray(R"([{"Box": {"Barcode": 4810000000018}, "Barcode": 4810000000017.9999999, "Name": "Чай"}, 5])")
        << QStringList()
        << fraction.arg("1", "4810000000017.9999999") + QStringLiteral("Строка 2: неверный формат\r\n");
    QTest::newRow("an entry's key written with an escape")
        << QByteArray(R"([{"\u0042arcode": 4810000000017.9999999, "Name": "Чай"}])") << QStringList()
        << fraction.arg("1", "4810000000017.9999999");
}

void TestGoodsFileReader::readJson_numberJudgedByItsEntrysOwnText()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, codes);
    QFETCH(QString, messages);
    const GoodsReading reading = GoodsFileReader::readJson(write(file, "numbers.json"), {});
    QCOMPARE(reading.messages, messages);
    QStringList ready;
    for (const Vorel::Goods &goods : reading.ready)
        ready.append(goods.barcode());
    QCOMPARE(ready, codes);
}

void TestGoodsFileReader::readCsv_everyFieldQuoted_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messages");
    // The codes ready, in order.
    QTest::addColumn<QStringList>("codes");

    // A spreadsheet that quotes its text cells, the barcodes kept as text.
    QTest::newRow("every field quoted, under a quoted heading") << QByteArray(
        "\"Штрихкод\";\"Наименование\";\"Цена\";\"Артикул\"\n"
        "\"4810000000017\";\"Молоко 3,2%\";\"2.69\";\"A-17\"\n"
        "\"0123\";\"Рогалик\";\"0.90\";\"\"\n") << QString() << QStringList {"4810000000017", "0123"};
    QTest::newRow("only the codes and names quoted")
        << QByteArray("\"4810000000017\";\"Молоко\";2.69\n\"4810000000024\";\"Кефир\";1.99\n") << QString()
        << QStringList {"4810000000017", "4810000000024"};
    // What the quotes enclose is judged as a code: refused by its line with its cause, never taken for a heading.
    QTest::newRow("a quoted code with a blank inside")
        << QByteArray("\"4810000 000017\";\"Молоко\";\"2.69\"\n\"4810000000024\";\"Кефир\";\"1.99\"\n")
        << QStringLiteral("Строка 1: неверный штрихкод [4810000 000017]: знак U+0020 в штрихкоде недопустим; штрихкод "
                          "пишется цифрами 0-9 и латинскими буквами, без пробелов\r\nПрочитано 2 строк, из них готово "
                          "к загрузке 1 строк")
        << QStringList {"4810000000024"};
    QTest::newRow("a quoted price that is no number")
        << QByteArray("\"4810000000017\";\"Молоко\";\"2,69\"\n")
        << QStringLiteral("Строка 1: неверно указана цена [2,69]\r\nНет данных, готовых к загрузке") << QStringList();
}

void TestGoodsFileReader::readCsv_everyFieldQuoted()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, messages);
    QFETCH(QStringList, codes);
    const GoodsReading reading = GoodsFileReader::readCsv(write(content, "quoted.csv"), {});
    QCOMPARE(reading.messages, messages);
    QStringList ready;
    for (const Vorel::Goods &goods : reading.ready)
        ready.append(goods.barcode());
    QCOMPARE(ready, codes);
    if (!codes.isEmpty()) {
        QCOMPARE(reading.ready.first().name().startsWith(QLatin1Char('"')), false);
        QCOMPARE(reading.ready.first().price() > 0, true);
    }
    if (content.contains("A-17"))
        QCOMPARE(reading.ready.first().vendorCode(), QStringLiteral("A-17"));
}

void TestGoodsFileReader::read_fileInDoubtTakesTheReadingChosen()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, fileName);
    QFETCH(bool, marked);
    QFETCH(QString, utf8);
    QFETCH(QString, windows1251);
    const bool json = fileName.endsWith(QStringLiteral(".json"));
    const QByteArray bytes = (marked ? QByteArray("\xef\xbb\xbf") : QByteArray())
        + (json ? "[\n{\"Barcode\": \"4600000000017\", \"Name\": \"Soap Dove 100g\"},\n{\"Barcode\": "
                  "\"4810000000999\", \"Name\": \""
                    + name + "\"}\n]\n"
                : "Barcode;Name;Price\r\n4600000000017;Soap Dove 100g;1.20\r\n4810000000999;" + name + ";1.00\r\n");
    const QString path = write(bytes, fileName);

    // A mark makes the file UTF-8.
    if (marked) {
        const GoodsReading read = GoodsFileReader::read(path, {});
        QCOMPARE(read.messages, QString());
        QCOMPARE(read.ready.size(), 2);
        QCOMPARE(read.ready.at(1).name(), utf8.trimmed());
        return;
    }
    // Never read by default: refused with the line in both readings, which the reading keeps for the choice.
    const GoodsReading judged = GoodsFileReader::read(path, {});
    QVERIFY(judged.ready.isEmpty());
    QCOMPARE(judged.messages,
        QStringLiteral("Ошибка: файл %1 не прочитан: по нему не понять, сохранён он в UTF-8 или в windows-1251, а в "
                       "строке 3 эти кодировки дают разный текст, и оба прочтения похожи на названия; загрузите файл "
                       "на вкладке «Товары» и выберите прочтение, в котором названия написаны верно\r\nСтрока 3: в "
                       "UTF-8 [%2], в windows-1251 [%3]")
            .arg(path, QString::fromUtf8(bytes.split('\n').at(2).trimmed()),
                QTextCodec::codecForName("Windows-1251")->toUnicode(bytes.split('\n').at(2).trimmed())));
    QCOMPARE(judged.doubt.size(), 1);
    QCOMPARE(judged.doubt.first().line, 3);
    QVERIFY(judged.doubt.first().utf8.contains(utf8));
    QVERIFY(judged.doubt.first().windows1251.contains(windows1251));

    // The reading the operator took is the whole file's.
    for (const auto &[reading, expected] : {std::pair {GoodsFileText::Reading::Utf8, utf8},
             std::pair {GoodsFileText::Reading::Windows1251, windows1251}}) {
        const GoodsReading taken = GoodsFileReader::read(path, {}, reading);
        QCOMPARE(taken.messages, QString());
        QVERIFY(taken.doubt.isEmpty());
        QCOMPARE(taken.ready.size(), 2);
        QCOMPARE(taken.ready.at(0).name(), QStringLiteral("Soap Dove 100g"));
        QCOMPARE(taken.ready.at(1).name(), expected.trimmed());
    }

    // A file its lines settle is read by them, whatever reading is asked: a Russian line in UTF-8 makes it UTF-8.
    const QByteArray settled = json ? QByteArray(bytes).replace("Soap Dove 100g", "Мыло детское 100 г")
                                    : QByteArray(bytes).replace("Soap Dove 100g", "Мыло детское 100 г");
    const QString settledPath = write(settled, fileName);
    for (const GoodsFileText::Reading reading : {GoodsFileText::Reading::Judged, GoodsFileText::Reading::Windows1251}) {
        const GoodsReading read = GoodsFileReader::read(settledPath, {}, reading);
        QCOMPARE(read.messages, QString());
        QCOMPARE(read.ready.size(), 2);
        QCOMPARE(read.ready.at(1).name(), utf8.trimmed());
    }
}

void TestGoodsFileReader::readJson_exportReadsBackUnchanged()
{
    // The codes the program stores: letters, short codes of the shop's own, leading zeros kept as entered.
    QList<Vorel::Goods> goods;
    for (const QString &barcode : {QStringLiteral("4810000000017"), QStringLiteral("A-17"), QStringLiteral("17"),
             QStringLiteral("012345678905"), QStringLiteral("04810000000505"), QStringLiteral("46001234"), QString()}) {
        Vorel::Goods item;
        item.setBarcode(barcode);
        item.setName(QStringLiteral("Товар «%1»").arg(barcode));
        item.setPrice(1.25);
        goods.append(item);
    }
    const QString path = m_dir.filePath(QStringLiteral("export.json"));
    QFile::remove(path);
    QVERIFY(GoodsExporter::exportToJson(goods, path).ok);

    const GoodsReading reading = GoodsFileReader::readJson(path, goods);
    QCOMPARE(reading.messages, QString());
    QCOMPARE(reading.ready.size(), goods.size());
    for (int index = 0; index < goods.size(); ++index) {
        QJsonObject read = reading.ready.at(index).toJson(false);
        read.remove(GoodsFileReader::kUpdateRuleKey);
        QCOMPARE(read, goods.at(index).toJson(false));
    }
}

void TestGoodsFileReader::readJson_manyNumericBarcodesAreEachRefusedOnce()
{
    // Each refusal used to search the whole file for the digits as written; the benchmark times 8,000 of them.
    constexpr int kCount = 8000;
    QByteArray file = "[";
    QString expected;
    const QString inexact = QStringLiteral(
        "Строка %1: штрихкод записан числом [%2], которое нельзя прочитать точно; запишите штрихкод в кавычках\r\n");
    for (int entry = 0; entry < kCount; ++entry) {
        const QByteArray digits = "1234567890123456" + QByteArray::number(1000 + entry);
        file += (entry ? ",\n" : "") + QByteArray("{\"Barcode\": ") + digits + ", \"Name\": \"Сок\"}";
        expected += inexact.arg(entry + 1).arg(QString::fromLatin1(digits));
    }
    const GoodsReading reading = GoodsFileReader::readJson(write(file + "]", "numbers.json"), {knownMilk()});
    QCOMPARE(reading.readCount, kCount);
    QCOMPARE(reading.ready.size(), 0);
    QCOMPARE(reading.messages.count(QStringLiteral("\r\n")), kCount);
    QCOMPARE(reading.messages, expected);
}

void TestGoodsFileReader::readJson_vatRateKeepsItsOwnRule_data()
{
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<double>("json");
    QTest::addColumn<double>("csv");
    QTest::addColumn<QString>("jsonMessage");

    // A text line keeps its own rule: -1 is stored as 0 %, only the rates the tills know are taken, and a
    // text that is no number counts as 0.
    QTest::newRow("none given: a new goods item has none") << QByteArray() << -1.0 << -1.0 << "";
    QTest::newRow("no rate stays no rate in JSON") << QByteArray("-1") << -1.0 << 0.0 << "";
    QTest::newRow("20 %") << QByteArray("0.2") << 0.2 << 0.2 << "";
    QTest::newRow("a fraction the list lacks is kept in JSON") << QByteArray("0.18") << 0.18 << -2.0 << "";
    // A text line reads the number its quotes enclose, as a spreadsheet quotes its cells.
    QTest::newRow("a number written as text") << QByteArray("\"0.2\"") << 0.2 << 0.2 << "";
    QTest::newRow("a whole percentage is no fraction")
        << QByteArray("20") << -2.0 << -2.0 << "Строка 1: товар с названием [Кефир] неверный НДС: [20]\r\n";
    QTest::newRow("one is no fraction") << QByteArray("1") << -2.0 << -2.0
                                        << "Строка 1: товар с названием [Кефир] неверный НДС: [1]\r\n";
    QTest::newRow("below zero") << QByteArray("-0.2") << -2.0 << -2.0
                                << "Строка 1: товар с названием [Кефир] неверный НДС: [-0.2]\r\n";
    QTest::newRow("a text that is no number")
        << QByteArray("\"20%\"") << -2.0 << 0.0 << "Строка 1: товар с названием [Кефир] неверный НДС: [20%]\r\n";
    QTest::newRow("null") << QByteArray("null") << -2.0 << 0.0
                          << "Строка 1: товар с названием [Кефир] неверный НДС: [null]\r\n";
}

void TestGoodsFileReader::readJson_vatRateKeepsItsOwnRule()
{
    QFETCH(QByteArray, rate);
    QFETCH(double, json);
    QFETCH(double, csv);
    QFETCH(QString, jsonMessage);
    const QByteArray file = "[{\"Barcode\": \"4810000000500\", \"Name\": \"Кефир\""
        + (rate.isEmpty() ? QByteArray() : ", \"VATrate\": " + rate) + "}]";
    const GoodsReading reading = GoodsFileReader::readJson(write(file, "goods.json"), {});
    if (jsonMessage.isEmpty()) {
        QCOMPARE(reading.messages, QString());
        QCOMPARE(reading.ready.first().vatRate(), json);
        // Exported and read back, the rate stays what it was.
        QCOMPARE(reading.ready.first().toJson(false).value("VATrate").toDouble(), json);
    } else {
        QCOMPARE(reading.messages, jsonMessage);
        QCOMPARE(reading.ready.size(), 0);
    }

    const GoodsReading line = GoodsFileReader::readCsv(
        write("4810000000500;Кефир;1" + (rate.isEmpty() ? QByteArray() : ";;;0;;0;;0;" + rate) + "\n"), {});
    if (csv > -2) {
        QCOMPARE(line.messages, QString());
        QCOMPARE(line.ready.first().vatRate(), csv);
    } else {
        QVERIFY2(line.messages.startsWith(QStringLiteral("Строка 1: товар с названием [Кефир] неверный НДС: [")),
            qPrintable(line.messages));
    }
}

void TestGoodsFileReader::readJson_entriesCheckedAsTextLines_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("message");

    QTest::newRow("an empty name for a known goods item") << QByteArray(
        R"({"Id": "milk-1", "Name": ""})") << "Строка 1: не задано или слишком короткое наименование []\r\n";
    QTest::newRow("a new goods item without a name") << QByteArray(R"({"Barcode": "4810000000500", "Price": 1})")
                                                     << "Строка 1: не задано или слишком короткое наименование []\r\n";
    QTest::newRow("a negative price for a known goods item")
        << QByteArray(R"({"Barcode": "4810000000017", "Price": -5})") << "Строка 1: неверно указана цена [-5]\r\n";
    QTest::newRow("a price with a comma") << QByteArray(R"({"Barcode": "4810000000017", "Price": "1,99"})")
                                          << "Строка 1: неверно указана цена [1,99]\r\n";
    QTest::newRow("a price written as text is read as its number")
        << QByteArray(R"({"Barcode": "4810000000017", "Price": "2.79"})") << "";
    QTest::newRow("a kind of goods beyond 3")
        << QByteArray(R"({"Barcode": "4810000000017", "Name": "Молоко", "FractionFlag": 4})")
        << "Строка 1: товар с названием [Молоко] неверный тип товара: [4]\r\n";
    QTest::newRow("a kind of goods that is no whole number")
        << QByteArray(R"({"Barcode": "4810000000017", "Name": "Молоко", "FractionFlag": 1.5})")
        << "Строка 1: товар с названием [Молоко] неверный тип товара: [1.5]\r\n";
    QTest::newRow("marking 2") << QByteArray(R"({"Barcode": "4810000000017", "Name": "Молоко", "MarkType": 2})")
                               << "Строка 1: товар с названием [Молоко] неверный признак маркировки: [2]\r\n";
    QTest::newRow("a department above 255")
        << QByteArray(R"({"Barcode": "4810000000017", "Name": "Молоко", "Departament": 256})")
        << "Строка 1: товар с названием [Молоко] неверное значение номера отдела: [256]\r\n";
    QTest::newRow("a net mass that is true")
        << QByteArray(R"({"Barcode": "4810000000017", "Name": "Молоко", "Netto": true})")
        << "Строка 1: товар с названием [Молоко] неверное значение массы нетто: [true]\r\n";
    QTest::newRow("an entry that updates by barcode names the known goods item")
        << QByteArray(R"({"Barcode": "4810000000017", "FractionFlag": 4})")
        << "Строка 1: товар с названием [Молоко] неверный тип товара: [4]\r\n";
    QTest::newRow("an entry that updates by Id names the known goods item")
        << QByteArray(R"({"Id": "milk-1", "Price": 2.79, "Departament": 256})")
        << "Строка 1: товар с названием [Молоко] неверное значение номера отдела: [256]\r\n";
    QTest::newRow("a negative marking drops the entry quietly")
        << QByteArray(R"({"Barcode": "4810000000017", "Name": "Молоко", "MarkType": -1})")
        << "Нет данных, готовых к загрузке";
}

void TestGoodsFileReader::readJson_entriesCheckedAsTextLines()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, message);
    const GoodsReading reading = GoodsFileReader::readJson(write("[" + entry + "]", "goods.json"), {knownMilk()});
    if (message.isEmpty()) {
        QCOMPARE(reading.messages, QString());
        QCOMPARE(reading.ready.first().price(), 2.79);
        QCOMPARE(reading.ready.first().toJson(false).value("Price").type(), QJsonValue::Double);
    } else {
        QVERIFY2(reading.messages.startsWith(message), qPrintable(reading.messages));
        QCOMPARE(reading.ready.size(), 0);
    }
}

void TestGoodsFileReader::read_oneBarcodeIsOneGoodsItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QTest::newRow("a new barcode on two text lines")
        << "goods.csv" << QByteArray("4810000000500;Ряженка 4%;1.79\n# ещё\n4810000000500;Ряженка 2,5%;1.69\n")
        << "Строка 3: штрихкод [4810000000500] уже есть в строке 1\r\n";
    QTest::newRow("a known barcode on two text lines")
        << "goods.csv" << QByteArray("4810000000017;Молоко 1 л;2.69\n4810000000017;Молоко 1 л;2.79\n")
        << "Строка 2: штрихкод [4810000000017] уже есть в строке 1\r\n";
    QTest::newRow("a new barcode twice in JSON")
        << "goods.json"
        << QByteArray(
               R"([{"Barcode": "4810000000500", "Name": "Ряженка"}, {"Barcode": "4810000000500", "Name": "Ряженка 2"}])")
        << "Строка 2: штрихкод [4810000000500] уже есть в строке 1\r\n";
    QTest::newRow("the same goods item twice in JSON, by Id and by barcode")
        << "goods.json"
        << QByteArray(R"([{"Id": "milk-1", "Price": 2.69}, {"Barcode": "4810000000017", "Price": 2.79}])")
        << "Строка 2: товар [Молоко] уже изменён строкой 1\r\n";
    QTest::newRow("one new Id twice in JSON")
        << "goods.json" << QByteArray(R"([{"Id": "n-1", "Name": "Доставка"}, {"Id": "n-1", "Name": "Доставка 2"}])")
        << "Строка 2: товар [Доставка 2] уже изменён строкой 1\r\n";
    QTest::newRow("the milk's Id with the kefir's barcode")
        << "goods.json" << QByteArray(R"([{"Id": "milk-1", "Barcode": "4810000000024", "Name": "Молоко"}])")
        << "Строка 1: штрихкод [4810000000024] уже есть у товара [Кефир 2,5% 1 л] с идентификатором [kefir-1]; у "
           "одного штрихкода один товар\r\n";
    QTest::newRow("an unknown Id with a known barcode")
        << "goods.json" << QByteArray(R"([{"Id": "milk-2", "Barcode": "4810000000017", "Name": "Молоко"}])")
        << "Строка 1: штрихкод [4810000000017] уже есть у товара [Молоко] с идентификатором [milk-1]; у одного "
           "штрихкода один товар\r\n";
}

void TestGoodsFileReader::read_oneBarcodeIsOneGoodsItem()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const GoodsReading reading = GoodsFileReader::read(write(content, name), {knownMilk(), knownKefir()});
    QVERIFY2(reading.messages.startsWith(message), qPrintable(reading.messages));
    // Whatever else is ready, no two ready goods share a barcode, and none takes another's.
    QSet<QString> barcodes;
    for (const Vorel::Goods &goods : reading.ready) {
        QVERIFY(!barcodes.contains(goods.barcode()) || goods.barcode().isEmpty());
        barcodes.insert(goods.barcode());
        if (goods.barcode() == QLatin1String("4810000000024"))
            QCOMPARE(goods.id(), QStringLiteral("kefir-1"));
        if (goods.barcode() == QLatin1String("4810000000017"))
            QCOMPARE(goods.id(), QStringLiteral("milk-1"));
    }
}

void TestGoodsFileReader::read_oneCodeHoweverItIsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // The Id of the goods item ready; empty for a fresh one.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("barcode");

    // The known item keeps its code as the catalog has it; a new one takes it as the scanner reads it.
    QTest::newRow("JSON, spaces around") << "goods.json"
                                         << QByteArray(R"([{"Barcode": " 4810000000017 ", "Price": 2.69}])") << ""
                                         << "milk-1"
                                         << "4810000000017";
    QTest::newRow("JSON, a sign") << "goods.json" << QByteArray(R"([{"Barcode": "+4810000000017", "Price": 2.69}])")
                                  << ""
                                  << "milk-1"
                                  << "4810000000017";
    QTest::newRow("text, a sign") << "goods.csv" << QByteArray("+4810000000017;Молоко 1 л;2.69\n") << ""
                                  << "milk-1"
                                  << "4810000000017";
    QTest::newRow("JSON, the GTIN-14 of an EAN-13")
        << "goods.json" << QByteArray(R"([{"Barcode": "04810000000017", "Price": 2.69}])") << ""
        << "milk-1"
        << "4810000000017";
    QTest::newRow("text, the GTIN-14 of an EAN-13")
        << "goods.csv" << QByteArray("04810000000017;Молоко 1 л;2.69\n") << ""
        << "milk-1"
        << "4810000000017";
    QTest::newRow("JSON, the milk's Id with its code as a GTIN-14")
        << "goods.json" << QByteArray(R"([{"Id": "milk-1", "Barcode": "04810000000017", "Price": 2.69}])") << ""
        << "milk-1"
        << "4810000000017";
    QTest::newRow("text, the EAN-13 of a goods item kept as a GTIN-14")
        << "goods.csv" << QByteArray("4810000000031;Сметана 20%;3.80\n") << ""
        << "sour-1"
        << "04810000000031";
    // A GTIN is one product in each of its lengths, 8, 12, 13 and 14 digits.
    QTest::newRow("text, the UPC-12 of a code stored in 13 digits")
        << "goods.csv" << QByteArray("012345678905;Соль 1 кг;0.69\n") << ""
        << "salt-1"
        << "0012345678905";
    QTest::newRow("JSON, the GTIN-14 of a code stored in 13 digits")
        << "goods.json" << QByteArray(R"([{"Barcode": "00012345678905", "Price": 0.69}])") << ""
        << "salt-1"
        << "0012345678905";
    QTest::newRow("text, the EAN-8 of a code stored as a GTIN-14")
        << "goods.csv" << QByteArray("46001234;Жвачка;0.5\n") << ""
        << "gum-1"
        << "00000046001234";
    // A spreadsheet drops a number's leading zeros: the UPC-12 012345678905 it writes as 12345678905.
    QTest::newRow("text, a UPC-12 whose leading zero a spreadsheet dropped")
        << "goods.csv" << QByteArray("12345678905;Соль 1 кг;0.69\n") << ""
        << "salt-1"
        << "0012345678905";
    // Any other code is itself, its leading zeros included: a shop's own short codes differ by them.
    QTest::newRow("text, a short code with a leading zero is not the stored one without")
        << "goods.csv" << QByteArray("0123;Рогалик;0.9\n") << ""
        << ""
        << "0123";
    QTest::newRow("JSON, a short code with a leading zero is not the stored one without")
        << "goods.json" << QByteArray(R"([{"Barcode": "0123", "Name": "Рогалик", "Price": 0.9}])") << ""
        << ""
        << "0123";
    QTest::newRow("text, a short code without the stored one's leading zero")
        << "goods.csv" << QByteArray("12345;Пряник;1.1\n") << ""
        << ""
        << "12345";
    QTest::newRow("JSON, a short number without the stored code's leading zero")
        << "goods.json" << QByteArray(R"([{"Barcode": 150, "Name": "Сушка", "Price": 0.3}])") << ""
        << ""
        << "150";
    QTest::newRow("text, a short code with a sign is the stored one")
        << "goods.csv" << QByteArray("+123;Булка;0.95\n") << ""
        << "bun-1"
        << "123";
    QTest::newRow("a new code with a sign")
        << "goods.json" << QByteArray(R"([{"Barcode": "+4810000000500", "Name": "Ряженка"}])") << ""
        << ""
        << "4810000000500";
    QTest::newRow("a new GTIN-14 of an EAN-13") << "goods.csv" << QByteArray("04810000000500;Ряженка;1.79\n") << ""
                                                << ""
                                                << "4810000000500";
    QTest::newRow("a GTIN-14 of a box is another code")
        << "goods.csv" << QByteArray("14810000000017;Молоко, коробка 12 шт;30\n") << ""
        << ""
        << "14810000000017";
    QTest::newRow("one new code written two ways")
        << "goods.csv" << QByteArray("4810000000500;Ряженка;1.79\n04810000000500;Ряженка 2,5%;1.69\n")
        << "Строка 2: штрихкод [04810000000500] уже есть в строке 1\r\n"
        << ""
        << "4810000000500";
    QTest::newRow("the kefir's code written otherwise under the milk's Id")
        << "goods.json" << QByteArray(R"([{"Id": "milk-1", "Barcode": "+4810000000024", "Name": "Молоко"}])")
        << "Строка 1: штрихкод [+4810000000024] уже есть у товара [Кефир 2,5% 1 л] с идентификатором [kefir-1]; у "
           "одного штрихкода один товар\r\n"
        << ""
        << "";
}

void TestGoodsFileReader::read_oneCodeHoweverItIsWritten()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QString, id);
    QFETCH(QString, barcode);
    const Vorel::Goods sour(QJsonObject {{"Id", "sour-1"}, {"Barcode", "04810000000031"}, {"Name", "Сметана"}});
    const Vorel::Goods salt(QJsonObject {{"Id", "salt-1"}, {"Barcode", "0012345678905"}, {"Name", "Соль"}});
    const Vorel::Goods gum(QJsonObject {{"Id", "gum-1"}, {"Barcode", "00000046001234"}, {"Name", "Жвачка"}});
    const QList<Vorel::Goods> known {knownMilk(), knownKefir(), sour, salt, gum,
        Vorel::Goods(QJsonObject {{"Id", "bun-1"}, {"Barcode", "123"}, {"Name", "Булка"}}),
        Vorel::Goods(QJsonObject {{"Id", "gingerbread-1"}, {"Barcode", "012345"}, {"Name", "Пряник мятный"}}),
        Vorel::Goods(QJsonObject {{"Id", "drying-1"}, {"Barcode", "0150"}, {"Name", "Сушка ванильная"}})};
    const GoodsReading reading = GoodsFileReader::read(write(content, name), known);
    QVERIFY2(message.isEmpty() ? reading.messages.isEmpty() : reading.messages.startsWith(message),
        qPrintable(reading.messages));
    if (barcode.isEmpty()) {
        QCOMPARE(reading.ready.size(), 0);
        return;
    }
    QCOMPARE(reading.ready.size(), 1);
    const Vorel::Goods &goods = reading.ready.first();
    if (id.isEmpty()) {
        for (const Vorel::Goods &item : known)
            QVERIFY(goods.id() != item.id());
    } else {
        QCOMPARE(goods.id(), id);
    }
    QCOMPARE(goods.barcode(), barcode);
    // A code that meets a known one only through leading zeros is told, naming both as written; so is a new one
    // that differs from a known one only by leading zeros.
    const QString written = reading.entries.first().barcode;
    const auto withoutZeros = [](QString code) {
        code.remove(QLatin1Char('+'));
        while (code.size() > 1 && code.startsWith(QLatin1Char('0')))
            code.remove(0, 1);
        return code;
    };
    QString neighbour = id.isEmpty() || QString(written).remove(QLatin1Char('+')) == barcode ? QString() : barcode;
    for (const Vorel::Goods &item : known) {
        if (id.isEmpty() && withoutZeros(item.barcode()) == withoutZeros(written))
            neighbour = item.barcode();
    }
    QCOMPARE(reading.codeNotes.isEmpty(), neighbour.isEmpty());
    if (!neighbour.isEmpty()) {
        QVERIFY2(reading.codeNotes.contains(QStringLiteral("штрихкод [%1]").arg(written))
                && reading.codeNotes.contains(QStringLiteral("со штрихкодом [%1]").arg(neighbour)),
            qPrintable(reading.codeNotes));
    }
    if (id == QLatin1String("milk-1")) {
        // Updated, not replaced.
        QCOMPARE(goods.vendorCode(), QStringLiteral("A-001"));
        QCOMPARE(goods.price(), 2.69);
    }
}

void TestGoodsFileReader::readJson_entriesWithoutIdOrBarcodeKeepTheirIdWhenReadAgain()
{
    const QByteArray file = R"([{"Name": "Доставка", "Price": 5}, {"Name": "Доставка", "Price": 5},
        {"Barcode": "4810000000500", "Name": "Ряженка"}, {"Id": "n-1", "Name": "Упаковка"}])";
    const GoodsReading first = GoodsFileReader::readJson(write(file, "goods.json"), {});
    const GoodsReading again = GoodsFileReader::readJson(write(file, "goods.json.importing-1"), {});
    QCOMPARE(first.messages, QString());
    QCOMPARE(again.ready.size(), 4);
    // The same entry of the same file is the same goods item; two entries alike are two items.
    QCOMPARE(again.ready.at(0).id(), first.ready.at(0).id());
    QCOMPARE(again.ready.at(1).id(), first.ready.at(1).id());
    QVERIFY(first.ready.at(0).id() != first.ready.at(1).id());
    QCOMPARE(again.ready.at(3).id(), QStringLiteral("n-1"));
    QCOMPARE(first.unknownIds.size(), 3);
    QCOMPARE(first.unknownIds.at(0).carried, false);
    QCOMPARE(first.unknownIds.at(2).carried, true);

    // Another file gives its entries Ids of their own.
    const GoodsReading other = GoodsFileReader::readJson(
        write(QByteArray(file).replace("\"Price\": 5}, {", "\"Price\": 6}, {"), "other.json"), {});
    QVERIFY(other.ready.at(0).id() != first.ready.at(0).id());
}

void TestGoodsFileReader::readJson_entryWithoutIdOrBarcodeUpdatesTheGoodsItemItAdded()
{
    const QString path = write(R"([{"Name": "Доставка по городу", "Price": 5},
        {"Barcode": "", "Name": "Подъём на этаж", "Price": 2}])",
        "services.json");
    const GoodsReading first = GoodsFileReader::readJson(path, {knownMilk()});
    QCOMPARE(first.messages, QString());
    QCOMPARE(first.ready.size(), 2);

    // Saved since in the goods form: the delivery got a vendor code, a sales group and a price of its
    // own, the lift a barcode.
    QJsonObject delivery = first.ready.at(0).toJson(false);
    delivery.remove(GoodsFileReader::kUpdateRuleKey);
    delivery.insert("VendorCode", "У-17");
    delivery.insert("SalesGroup", "group-5");
    delivery.insert("Price", 6);
    QJsonObject lift = first.ready.at(1).toJson(false);
    lift.remove(GoodsFileReader::kUpdateRuleKey);
    lift.insert("Barcode", "2000000000015");
    const QList<Vorel::Goods> known {knownMilk(), Vorel::Goods(delivery), Vorel::Goods(lift)};

    // Read again (dropped again, cut short and read again) and laid again when the tab saves: the file's
    // fields over the live items, what it does not give kept.
    const GoodsReading again = GoodsFileReader::readJson(path, known);
    const GoodsReading laidAgain = GoodsFileReader::resolve(first, known);
    for (const GoodsReading *reading : {&again, &laidAgain}) {
        QCOMPARE(reading->messages, QString());
        QCOMPARE(reading->ready.size(), 2);
        // Both known: no Id to ask the server about.
        QCOMPARE(reading->unknownIds.size(), 0);
        const QJsonObject saved = reading->ready.at(0).toJson(false);
        QCOMPARE(saved.value("Id"), delivery.value("Id"));
        QCOMPARE(saved.value(GoodsFileReader::kUpdateRuleKey).toString(),
            QStringLiteral("Same ID in DB and import => no duplicates"));
        QCOMPARE(saved.value("VendorCode").toString(), QStringLiteral("У-17"));
        QCOMPARE(saved.value("SalesGroup").toString(), QStringLiteral("group-5"));
        QCOMPARE(saved.value("Price").toDouble(), 5.0);
        QCOMPARE(reading->ready.at(1).id(), lift.value("Id").toString());
        // An empty barcode is no barcode: it never clears the one the item was given since.
        QCOMPARE(reading->ready.at(1).barcode(), QStringLiteral("2000000000015"));
    }
}

void TestGoodsFileReader::resolve_laysTheEntriesOverTheGoodsAsTheyAreNow()
{
    const GoodsReading read = GoodsFileReader::readCsv(write("4810000000017;Молоко 3,2% 1 л;2.79\n"), {knownMilk()});
    QCOMPARE(read.ready.size(), 1);

    // Saved meanwhile by another import: a new vendor code and manufacturer, and the kefir's new barcode.
    Vorel::Goods milk = knownMilk();
    milk.setVendorCode(QStringLiteral("A-009"));
    milk.setManufacturer(QStringLiteral("Ферма"));
    GoodsReading now = GoodsFileReader::resolve(read, {milk, knownKefir()});
    QCOMPARE(now.messages, QString());
    QCOMPARE(now.ready.size(), 1);
    QCOMPARE(now.ready.first().id(), QStringLiteral("milk-1"));
    QCOMPARE(now.ready.first().price(), 2.79);
    QCOMPARE(now.ready.first().name(), QStringLiteral("Молоко 3,2% 1 л"));
    QCOMPARE(now.ready.first().vendorCode(), QStringLiteral("A-009"));
    QCOMPARE(now.ready.first().manufacturer(), QStringLiteral("Ферма"));

    // An entry that a goods item known now refuses is refused when laid again.
    const GoodsReading json = GoodsFileReader::readJson(
        write(R"([{"Id": "kefir-1", "Barcode": "4810000000999", "Name": "Кефир"}])", "goods.json"), {knownKefir()});
    QCOMPARE(json.messages, QString());
    Vorel::Goods other = knownMilk();
    other.setBarcode(QStringLiteral("4810000000999"));
    now = GoodsFileReader::resolve(json, {knownKefir(), other});
    QCOMPARE(now.ready.size(), 0);
    QVERIFY2(now.messages.startsWith(QStringLiteral("Строка 1: штрихкод [4810000000999] уже есть у товара [Молоко]")),
        qPrintable(now.messages));
}

void TestGoodsFileReader::read_choosesTheReaderAndRefusesHugeFiles()
{
    const QString csv = write("4810000000017;Молоко;1\n", "list.csv");
    QCOMPARE(GoodsFileReader::read(QUrl::fromLocalFile(csv).toString(), {}).ready.size(), 1);
    const QString json = write(R"([{"Barcode": "1234", "Name": "Молоко"}])", "list.json");
    QCOMPARE(GoodsFileReader::read(QUrl::fromLocalFile(json).toString(), {}).ready.size(), 1);
    QCOMPARE(GoodsFileReader::read(m_dir.filePath("missing.csv"), {}).messages,
        QStringLiteral("Ошибка открытия файла %1: файл не найден").arg(m_dir.filePath("missing.csv")));

    QFile huge(m_dir.filePath("huge.json"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(GoodsFileReader::kMaxFileBytes + 1));
    huge.close();
    const GoodsReading reading = GoodsFileReader::readJson(huge.fileName(), {});
    QVERIFY2(reading.messages.contains(QStringLiteral("больше 50 МБ")), qPrintable(reading.messages));
    QCOMPARE(reading.readCount, 0);
}

QTEST_GUILESS_MAIN(TestGoodsFileReader)
#include "tst_goodsfilereader.moc"
