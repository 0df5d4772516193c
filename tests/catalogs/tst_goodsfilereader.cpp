// Goods files as other programs write them: every rejection message of a text line, the lines
// passed over quietly, encodings, and the rules by which an entry updates a known goods item.
#include "GoodsFileReader.h"

#include "Goods.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestGoodsFileReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void readCsv_line_data();
    void readCsv_line();
    void readCsv_summaries_data();
    void readCsv_summaries();
    void readCsv_knownGoodsItemIsUpdatedNotReplaced();
    void readCsv_byteOrderMarkAndCommentsAndLineNumbers();
    void readCsv_encodings_data();
    void readCsv_encodings();
    void readCsv_fullLineSetsEveryField();
    void readCsv_expiryDates_data();
    void readCsv_expiryDates();
    void readJson_rules_data();
    void readJson_rules();
    void readJson_badFiles_data();
    void readJson_badFiles();
    void readJson_numericBarcodes_data();
    void readJson_numericBarcodes();
    void readJson_vatRateAsInATextFile_data();
    void readJson_vatRateAsInATextFile();
    void read_choosesTheReaderAndRefusesHugeFiles();

private:
    QString write(const QByteArray &content, const QString &name = QStringLiteral("goods.csv"));
    static Vorel::Goods knownMilk();

    QTemporaryDir m_dir;
};

void TestGoodsFileReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Vorel::retailServerMode = true;
    // As the program sets it at start-up.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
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

void TestGoodsFileReader::readCsv_line_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("readCount");
    QTest::addColumn<int>("ready");

    QTest::newRow("a heading is passed over and not counted")
        << QByteArray("Штрихкод;Наименование;Цена") << "" << 0 << 0;
    QTest::newRow("a code of 99 is passed over") << QByteArray("99;Молоко;1.00") << "" << 0 << 0;
    QTest::newRow("a code with letters is passed over") << QByteArray("48A1;Молоко;1.00") << "" << 0 << 0;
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
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    // "Молоко новое имя" as a spreadsheet program on a Russian system saves it.
    const QByteArray windows1251("4810000000017;\xcc\xee\xeb\xee\xea\xee \xed\xee\xe2\xee\xe5 \xe8\xec\xff;2.55\r\n");
    QTest::newRow("windows-1251") << windows1251 << "Молоко новое имя"
                                  << "";
    QTest::newRow("UTF-8") << QByteArray("4810000000017;Молоко новое имя;2.55\n") << "Молоко новое имя"
                           << "";
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xef\xbb\xbf"
                                                       "4810000000017;Молоко новое имя;2.55\n")
                                         << "Молоко новое имя"
                                         << "";
    QTest::newRow("ASCII only") << QByteArray("4810000000017;Milk 1 l;2.55\n") << "Milk 1 l"
                                << "";
    QTest::newRow("marked UTF-8 that is not") << QByteArray("\xef\xbb\xbf") + windows1251 << ""
                                              << "не в кодировке UTF-8 и не в windows-1251; сохраните его в UTF-8";
    QTest::newRow("a byte windows-1251 does not have either")
        << QByteArray("4810000000017;\xcc\xee\x98\xeb;2.55\n") << ""
        << "не в кодировке UTF-8 и не в windows-1251; сохраните его в UTF-8";
}

void TestGoodsFileReader::readCsv_encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString path = write(bytes);
    const GoodsReading reading = GoodsFileReader::readCsv(path, {knownMilk()});
    if (message.isEmpty()) {
        QCOMPARE(reading.messages, QString());
        QCOMPARE(reading.ready.size(), 1);
        QCOMPARE(reading.ready.first().id(), QStringLiteral("milk-1"));
        QCOMPARE(reading.ready.first().name(), name);
    } else {
        // Never saved as replacement characters: nothing is ready, and the file is named.
        QCOMPARE(reading.ready.size(), 0);
        QCOMPARE(reading.messages, QStringLiteral("Ошибка: файл %1 %2").arg(path, message));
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
    QTest::newRow("a known barcode with another id")
        << QJsonObject {{"Barcode", "4810000000017"}, {"Name", "Молоко 1 л"}, {"Id", "milk-2"}}
        << "Save ID in from import => possible duplicate"
        << "milk-2"
        << ""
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
    QTest::newRow("windows-1251 text") << QByteArray(
        "[\n{\"Barcode\": \"4810000000017\", \"Name\": \"\xcc\xee\xeb\xee\xea\xee\"}]")
                                       << "Ошибка загрузки JSON: текст не в кодировке UTF-8 (строка 2, позиция 39)"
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

void TestGoodsFileReader::readJson_numericBarcodes_data()
{
    QTest::addColumn<QByteArray>("barcode");
    QTest::addColumn<QString>("read");

    QTest::newRow("EAN-13") << QByteArray("4810000000031") << "4810000000031";
    QTest::newRow("written with a zero fraction") << QByteArray("4810000000031.0") << "4810000000031";
    QTest::newRow("the largest exact one") << QByteArray("9007199254740991") << "9007199254740991";
    QTest::newRow("one a double cannot hold") << QByteArray("9007199254740993") << "";
    QTest::newRow("twenty digits") << QByteArray("12345678901234567890") << "";
    QTest::newRow("a fraction") << QByteArray("4810000000031.5") << "";
}

void TestGoodsFileReader::readJson_numericBarcodes()
{
    QFETCH(QByteArray, barcode);
    QFETCH(QString, read);
    const QByteArray file
        = "[{\"Barcode\": " + barcode + ", \"Name\": \"Сок\"}, {\"Barcode\": \"1234\", \"Name\": \"Чай\"}]";
    const GoodsReading reading = GoodsFileReader::readJson(write(file, "goods.json"), {knownMilk()});
    QCOMPARE(reading.readCount, 2);
    if (read.isEmpty()) {
        // The digits read back are not those written: the entry is refused, never saved distorted.
        QVERIFY2(reading.messages.startsWith(QStringLiteral("Строка 1: штрихкод записан числом [")),
            qPrintable(reading.messages));
        QVERIFY2(reading.messages.contains(QStringLiteral("запишите штрихкод в кавычках\r\n")),
            qPrintable(reading.messages));
        QCOMPARE(reading.ready.size(), 1);
        QCOMPARE(reading.ready.first().barcode(), QStringLiteral("1234"));
    } else {
        QCOMPARE(reading.messages, QString());
        QCOMPARE(reading.ready.first().barcode(), read);
    }
}

void TestGoodsFileReader::readJson_vatRateAsInATextFile_data()
{
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("message");

    QTest::newRow("none given: a new goods item has none, as a short text line") << QByteArray() << -1.0 << "";
    QTest::newRow("-1 is stored as 0 %") << QByteArray(", \"VATrate\": -1") << 0.0 << "";
    QTest::newRow("20 %") << QByteArray(", \"VATrate\": 0.2") << 0.2 << "";
    QTest::newRow("a rate the tills do not know")
        << QByteArray(", \"VATrate\": 0.18") << 0.0 << "Строка 1: товар с названием [Кефир] неверный НДС: [0.18]\r\n";
}

void TestGoodsFileReader::readJson_vatRateAsInATextFile()
{
    QFETCH(QByteArray, rate);
    QFETCH(double, stored);
    QFETCH(QString, message);
    const QByteArray file = "[{\"Barcode\": \"4810000000500\", \"Name\": \"Кефир\"" + rate + "}]";
    const GoodsReading reading = GoodsFileReader::readJson(write(file, "goods.json"), {});
    const GoodsReading csv = GoodsFileReader::readCsv(
        write("4810000000500;Кефир;1"
            + (rate.isEmpty() ? QByteArray() : ";;;0;;0;;0;" + rate.mid(rate.indexOf(':') + 2)) + "\n"),
        {});
    if (message.isEmpty()) {
        QCOMPARE(reading.messages, QString());
        QCOMPARE(reading.ready.first().vatRate(), stored);
        QCOMPARE(csv.ready.first().vatRate(), stored);
    } else {
        QCOMPARE(reading.messages, message);
        QCOMPARE(reading.ready.size(), 0);
        QVERIFY2(csv.messages.startsWith(message), qPrintable(csv.messages));
    }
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
