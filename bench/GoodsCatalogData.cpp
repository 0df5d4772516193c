/*
 * Generates repeatable server answers for benchmarks. Each maker seeds a QRandomGenerator from the
 * caller's seed, using a different offset per kind of answer, and builds JSON rows shaped like the
 * server's. The rows are wrapped in the Status, Message and Data envelope and also compressed by
 * the program's own packer. Report rows take their goods from goodsFacts, which depends only on
 * the goods number and seed, so the sales, rest and movement answers of one seed name the same
 * goods. The catalog's shapes change key order, price count or text length. readGoodsAnswer tries
 * the fast reader and falls back to the QJsonObject reader.
 */
#include "GoodsCatalogData.h"

#include "AnswerRows.h"
#include "FastAnswerReader.h"
#include "WsRequester.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const QStringList kProducts {QStringLiteral("Молоко"), QStringLiteral("Кефир"), QStringLiteral("Сметана"),
    QStringLiteral("Творог"), QStringLiteral("Йогурт"), QStringLiteral("Сыр"), QStringLiteral("Масло сливочное"),
    QStringLiteral("Хлеб"), QStringLiteral("Батон"), QStringLiteral("Печенье"), QStringLiteral("Вафли"),
    QStringLiteral("Конфеты"), QStringLiteral("Шоколад"), QStringLiteral("Чай"), QStringLiteral("Кофе"),
    QStringLiteral("Сок"), QStringLiteral("Вода минеральная"), QStringLiteral("Лимонад"), QStringLiteral("Колбаса"),
    QStringLiteral("Сосиски"), QStringLiteral("Ветчина"), QStringLiteral("Пельмени"), QStringLiteral("Вареники"),
    QStringLiteral("Гречка"), QStringLiteral("Рис"), QStringLiteral("Макароны"), QStringLiteral("Мука"),
    QStringLiteral("Сахар"), QStringLiteral("Соль"), QStringLiteral("Масло подсолнечное"), QStringLiteral("Майонез"),
    QStringLiteral("Кетчуп"), QStringLiteral("Горошек зелёный"), QStringLiteral("Кукуруза"), QStringLiteral("Шампунь"),
    QStringLiteral("Мыло"), QStringLiteral("Зубная паста"), QStringLiteral("Порошок стиральный"),
    QStringLiteral("Салфетки"), QStringLiteral("Бумага туалетная"), QStringLiteral("Яблоки"), QStringLiteral("Бананы"),
    QStringLiteral("Картофель"), QStringLiteral("Морковь"), QStringLiteral("Лук репчатый"), QStringLiteral("Огурцы"),
    QStringLiteral("Помидоры"), QStringLiteral("Сельдь"), QStringLiteral("Скумбрия"), QStringLiteral("Филе куриное")};
const QStringList kKinds {QStringLiteral("классический"), QStringLiteral("деревенский"), QStringLiteral("отборный"),
    QStringLiteral("с ванилью"), QStringLiteral("клубничный"), QStringLiteral("шоколадный"), QStringLiteral("копчёный"),
    QStringLiteral("варёный"), QStringLiteral("детский"), QStringLiteral("лёгкий"), QStringLiteral("пряный"),
    QStringLiteral("«Домашний»"), QStringLiteral("«Особый»"), QStringLiteral("«Премиум»"), QStringLiteral("«Эконом»")};
const QStringList kSizes {QStringLiteral("1 л"), QStringLiteral("0,5 л"), QStringLiteral("0,9 л"),
    QStringLiteral("200 г"), QStringLiteral("400 г"), QStringLiteral("1 кг"), QStringLiteral("2,5% 1 л"),
    QStringLiteral("3,2% 0,9 л"), QStringLiteral("20 шт"), QStringLiteral("100 г"), QStringLiteral("1,5 л")};
const QStringList kCountries {QStringLiteral("Беларусь"), QStringLiteral("Россия"), QStringLiteral("Казахстан"),
    QStringLiteral("Польша"), QStringLiteral("Германия"), QStringLiteral("Турция"), QStringLiteral("Китай")};
const QStringList kMakers {QStringLiteral("ОАО «Савушкин продукт»"), QStringLiteral("ОАО «Молочный мир»"),
    QStringLiteral("СП «Санта Бремор» ООО"), QStringLiteral("ОАО «Коммунарка»"), QStringLiteral("ОАО «Спартак»"),
    QStringLiteral("ООО «Хлебная лавка»"), QStringLiteral("ЗАО «Минская кондитерская»"),
    QStringLiteral("ОАО «Гродно Азот»"), QStringLiteral("ИП Петров А. В."), QStringLiteral("ООО «Фрукты круглый год»")};
const QStringList kMemos {QStringLiteral("Хранить при температуре от +2 до +6 °C"), QStringLiteral("Акция недели"),
    QStringLiteral("Поставка по предзаказу"), QStringLiteral("Не продавать лицам до 18 лет")};

// Uses one draw of random per call, so the order of calls fixes everything that follows from the
// same generator.
QString pick(QRandomGenerator &random, const QStringList &list)
{
    return list.at(int(random.bounded(quint32(list.size()))));
}

// The sentences of the long names and memos some shops write: a card of the goods item rather than a label.
const QStringList kLongPhrases {QStringLiteral("изготовлено по традиционной рецептуре из отборного сырья"),
    QStringLiteral("без консервантов, красителей и усилителей вкуса"),
    QStringLiteral("упаковка защищает продукт от света и посторонних запахов"),
    QStringLiteral("после вскрытия хранить в холодильнике не более трёх суток"),
    QStringLiteral("поставляется коробами по двенадцать штук, кратность заказа — один короб"),
    QStringLiteral("цена согласована с поставщиком до конца квартала, скидки не суммируются"),
    QStringLiteral("товар участвует в программе лояльности, баллы начисляются по общим правилам"),
    QStringLiteral("выкладка на второй полке слева, ценник с жёлтой полосой"),
    QStringLiteral("при приёмке сверять срок годности и целостность упаковки каждой единицы"),
    QStringLiteral("возврат поставщику возможен в течение пяти рабочих дней по акту расхождений")};

/** Phrases drawn from random, joined until the text holds at least length characters. */
QString longText(QRandomGenerator &random, const QString &start, int length)
{
    // A start already at least length characters long is returned unchanged; otherwise "; " and a
    // phrase are added until the size reaches length, so the result can exceed length by up to one
    // phrase.
    QString text = start;
    while (text.size() < length)
        text += QStringLiteral("; ") + pick(random, kLongPhrases);
    return text;
}

QString hexText(QRandomGenerator &random, int digits)
{
    // Lowercase digits, one draw of 0–15 for each.
    static const char kHex[] = "0123456789abcdef";
    QString text;
    text.reserve(digits);
    for (int i = 0; i < digits; ++i)
        text += QLatin1Char(kHex[random.bounded(16)]);
    return text;
}

QString uuid(QRandomGenerator &random)
{
    // Groups of 8, 4, 4, 4 and 12 hex digits; the third group is a literal 4 followed by three
    // drawn digits.
    return QStringLiteral("%1-%2-4%3-%4-%5")
        .arg(hexText(random, 8), hexText(random, 4), hexText(random, 3), hexText(random, 4), hexText(random, 12));
}

// Twelve digits made unique by the running number, then the check digit of EAN-13.
QString ean13(int number, QRandomGenerator &random)
{
    // The fixed prefix, two drawn digits and the number padded to 7 digits give the 12 digits the
    // loop weighs, as long as number stays below 10000000.
    QString digits = QStringLiteral("481%1%2")
                         .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
                         .arg(number, 7, 10, QLatin1Char('0'));
    int sum = 0;
    // The weights are 1 on even positions and 3 on odd ones. A sum of 57 gives a check digit of
    // (10 − 7) % 10 = 3; a sum of 60 gives 0.
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i).unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    digits += QChar(u'0' + (10 - sum % 10) % 10);
    return digits;
}

double money(QRandomGenerator &random, double low, double high)
{
    // Rounded to cents: low 0.3, high 250 and a draw of 0.5 give 0.3 + 124.85 = 125.15.
    return std::round((low + random.generateDouble() * (high - low)) * 100) / 100;
}

QJsonObject priceEntry(const QString &id, const QString &name, double price, bool special)
{
    return QJsonObject {{QStringLiteral("PriceId"), id}, {QStringLiteral("Name"), name},
        {QStringLiteral("Price"), price}, {QStringLiteral("SpecialPrice"), special}};
}

// The goods item's draws come from random, those of the price entries beyond the three of a plain catalog
// from extra, so that every shape holds the same goods.
QJsonObject goods(int number, QRandomGenerator &random, GoodsShape shape, QRandomGenerator &extra)
{
    // Every field below takes its draws from random in a fixed order, so adding or moving a draw
    // changes every later goods item of the catalog.
    const bool weighed = random.bounded(10) == 0;
    const double price = money(random, 0.3, 250);
    // Every item has a retail and a wholesale price, the wholesale one drawn between 0.2 and the
    // retail price.
    QJsonArray prices {priceEntry(QStringLiteral("retail"), QStringLiteral("Розничная"), price, false),
        priceEntry(QStringLiteral("wholesale"), QStringLiteral("Оптовая"), money(random, 0.2, price), false)};
    // The coin is drawn in every shape; a Plain or LongTexts catalog gets an action price only
    // when it comes up 0, while NameFirst always gets one.
    if (random.bounded(2) == 0 || shape == GoodsShape::NameFirst)
        prices.append(
            priceEntry(QStringLiteral("action"), QStringLiteral("Акционная"), money(random, 0.2, price), true));
    // With three entries already present, shops 1 to 13 bring the list to 16. Their prices are
    // drawn from extra, up to 1.2 times the retail price.
    if (shape == GoodsShape::NameFirst) {
        // The price kinds of a chain of shops: one list per shop.
        for (int shop = 1; prices.size() < 16; ++shop)
            prices.append(priceEntry(QStringLiteral("shop-%1").arg(shop), QStringLiteral("Магазин №%1").arg(shop),
                money(extra, 0.2, price * 1.2), false));
    }
    const QString name
        = QStringLiteral("%1 %2 %3").arg(pick(random, kProducts), pick(random, kKinds), pick(random, kSizes));
    // A draw of 0 gives a null rate, 1–5 give 0.2 and 6–9 give 0.1.
    const int vat = int(random.bounded(10));
    // The elements of a braced list are evaluated left to right, so the draws happen in the order
    // the keys are listed. ExpDate is set for one item in 8 with a month of 1–9; VendorCode is
    // empty for one in 4; RatingFlag runs from −1 to 5.
    QJsonObject item {
        {QStringLiteral("_id"), hexText(random, 24)},
        {QStringLiteral("Id"), uuid(random)},
        {QStringLiteral("Deleted"), false},
        {QStringLiteral("Name"), name},
        {QStringLiteral("FractionFlag"), weighed ? 1 : 0},
        {QStringLiteral("Measure"), weighed ? QStringLiteral("кг") : QStringLiteral("шт")},
        {QStringLiteral("FractionMeasure"), weighed ? QStringLiteral("г") : QString()},
        {QStringLiteral("Price"), price},
        {QStringLiteral("Barcode"), ean13(number, random)},
        {QStringLiteral("Country"), pick(random, kCountries)},
        {QStringLiteral("Manufacturer"), pick(random, kMakers)},
        {QStringLiteral("ExpDate"),
            random.bounded(8) == 0 ? QStringLiteral("2027-0%1-15T00:00:00.000").arg(1 + random.bounded(9)) : QString()},
        {QStringLiteral("SalesGroup"), QString::number(1 + random.bounded(40))},
        {QStringLiteral("VendorCode"),
            random.bounded(4) == 0 ? QString() : QStringLiteral("A-%1").arg(number, 6, 10, QLatin1Char('0'))},
        {QStringLiteral("Sale"), random.bounded(20) == 0},
        {QStringLiteral("RatingFlag"), int(random.bounded(7)) - 1},
        {QStringLiteral("MarkType"), random.bounded(10) == 0 ? 1 : 0},
        {QStringLiteral("VATrate"), vat == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(vat < 6 ? 0.2 : 0.1)},
        {QStringLiteral("Departament"), int(random.bounded(4))},
        {QStringLiteral("Netto"), weighed ? 0 : money(random, 0.05, 2)},
        {QStringLiteral("Prices"), prices},
        {QStringLiteral("MaximumMarkup"), int(random.bounded(5)) * 10},
        {QStringLiteral("SupplierMarkup"), int(random.bounded(3)) * 5},
        {QStringLiteral("Memo"), random.bounded(10) == 0 ? pick(random, kMemos) : QString()},
    };
    // Both long texts draw only from extra, so random's stream is the same here as for a Plain
    // catalog of the same seed. The name grows to at least 160 characters and the memo to at least
    // 900.
    if (shape == GoodsShape::LongTexts) {
        item.insert(QStringLiteral("Name"), longText(extra, name, 160));
        item.insert(QStringLiteral("Memo"), longText(extra, pick(extra, kMemos), 900));
    }
    return item;
}

void appendJsonText(QByteArray &out, const QString &text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (uchar(c) < 0x20) {
            out += "\\u00";
            out += QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    out += '"';
}

/** value as compact JSON, each object's keys in the order shape gives them (order draws a shuffled one). */
void appendJson(QByteArray &out, const QJsonValue &value, GoodsShape shape, QRandomGenerator &order)
{
    switch (value.type()) {
    // Undefined is written as null too, so every value produces valid JSON.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 1e15 are written without a fraction (3.0 becomes "3"); any other
        // number uses the shortest form that reads back the same, such as "125.15".
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            out += QByteArray::number(qint64(number));
        else
            out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        return;
    }
    case QJsonValue::String:
        appendJsonText(out, value.toString());
        return;
    case QJsonValue::Array: {
        out += '[';
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            appendJson(out, array.at(i), shape, order);
        }
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // Apart from "Name", which moves to the front, keys stay in the sorted order that keys()
        // returns. This applies to the nested price entries too, since they also have a Name.
        if (shape == GoodsShape::NameFirst && keys.removeOne(QStringLiteral("Name"))) {
            keys.prepend(QStringLiteral("Name"));
        } else if (shape == GoodsShape::ShuffledKeys) {
            // Fisher-Yates by hand: std::shuffle differs between standard libraries.
            for (qsizetype i = keys.size() - 1; i > 0; --i)
                keys.swapItemsAt(i, qsizetype(order.bounded(quint32(i + 1))));
        }
        // For ShuffledKeys, every object, nested ones included, takes its shuffle draws from order
        // in document order.
        out += '{';
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i > 0)
                out += ',';
            appendJsonText(out, keys.at(i));
            out += ':';
            appendJson(out, object.value(keys.at(i)), shape, order);
        }
        out += '}';
        return;
    }
    }
}

const QStringList kCashiers {QStringLiteral("Сидоров Игорь Павлович"), QStringLiteral("Петрова Анна Сергеевна"),
    QStringLiteral("Ковалёва Мария Ивановна"), QStringLiteral("Жуков Олег Николаевич")};

// count is the number of rows in Data, not the size of the text.
BenchAnswer answerOf(const QJsonArray &data)
{
    const QJsonObject answer {{QStringLiteral("Status"), QStringLiteral("OK")}, {QStringLiteral("Message"), QString()},
        {QStringLiteral("Data"), data}};
    BenchAnswer made;
    made.json = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    made.gzip = gzipBytes(made.json);
    made.count = int(data.size());
    return made;
}

QString goodsName(QRandomGenerator &random)
{
    return QStringLiteral("%1 %2 %3").arg(pick(random, kProducts), pick(random, kKinds), pick(random, kSizes));
}

/** What the reports repeat of a goods item: made once per goods number from its own seed. */
struct GoodsFacts
{
    QString id;
    QString name;
    QString barcode;
    QString vendorCode;
    QString salesGroup;
    double price = 0;
};

// Mixing the number into the seed gives each goods item its own stream, so goods i has the same
// facts however many goods are made, in whatever order, and whichever report asks for them.
GoodsFacts goodsFacts(int number, quint32 seed)
{
    QRandomGenerator random(seed ^ quint32(number * 2654435761u));
    GoodsFacts facts;
    facts.id = uuid(random);
    facts.name = goodsName(random);
    facts.barcode = ean13(number, random);
    facts.vendorCode = random.bounded(4) == 0 ? QString() : QStringLiteral("A-%1").arg(number, 6, 10, QLatin1Char('0'));
    facts.salesGroup = QString::number(1 + random.bounded(40));
    facts.price = money(random, 0.3, 250);
    return facts;
}

} // namespace

BenchAnswer makeJournalDay(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QJsonArray data;
    // Rows are spread evenly over 14 hours from this start: with a count of 100, row 50 lies 50 ×
    // 14 × 3600 / 100 = 25200 s, or 7 hours, after it.
    const QDateTime dayStart(QDate(2026, 12, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        // Draws 0–91 make a Check, 92–96 a MoneyOrder and 97–99 a Cancellation.
        const int kind = int(random.bounded(100));
        const QString type = kind < 92 ? QStringLiteral("Check")
            : kind < 97                ? QStringLiteral("MoneyOrder")
                                       : QStringLiteral("Cancellation");
        const double sum = money(random, 0.5, 300);
        const int cashier = int(random.bounded(quint32(kCashiers.size())));
        const QString position = dayStart.addSecs(qint64(i) * 14 * 3600 / qMax(1, count))
                                     .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        QJsonArray payments;
        const int payKind = 1 + int(random.bounded(3));
        // One row in 10 splits its payment: a sum of 10.01 gives round(500.5) / 100 = 5.01 with
        // TypeFlag 1 and the remaining 5.00 with TypeFlag 2.
        if (random.bounded(10) == 0) {
            const double part = std::round(sum * 50) / 100;
            payments.append(QJsonObject {{QStringLiteral("TypeFlag"), 1}, {QStringLiteral("Sum"), part},
                {QStringLiteral("Description"), QString()}});
            payments.append(QJsonObject {{QStringLiteral("TypeFlag"), 2}, {QStringLiteral("Sum"), sum - part},
                {QStringLiteral("Description"), QStringLiteral("Банковская карта")}});
        } else {
            payments.append(QJsonObject {{QStringLiteral("TypeFlag"), payKind}, {QStringLiteral("Sum"), sum},
                {QStringLiteral("Description"), payKind == 2 ? QStringLiteral("Банковская карта") : QString()}});
        }
        // SerialId uses cashier % 3, so cashiers 0 and 3 share the first cash box.
        QJsonObject row {{QStringLiteral("Id"), uuid(random)}, {QStringLiteral("Deleted"), false},
            {QStringLiteral("Type"), type}, {QStringLiteral("Number"), QString::number(1000 + i)},
            {QStringLiteral("Position"), position}, {QStringLiteral("CashPosition"), position},
            {QStringLiteral("SerialId"), QStringLiteral("KB-000%1").arg(1 + cashier % 3)},
            {QStringLiteral("StatusFlag"), 2}, {QStringLiteral("TotalSum"), sum},
            {QStringLiteral("Author"),
                QJsonObject {{QStringLiteral("Id"), QStringLiteral("cashier%1").arg(cashier)},
                    {QStringLiteral("Name"), kCashiers.at(cashier)}}},
            {QStringLiteral("Payments"), payments}};
        // Only checks carry Refund, true for one in 12; only money orders carry IsDeposit.
        if (type == QLatin1String("Check"))
            row.insert(QStringLiteral("Refund"), random.bounded(12) == 0);
        else if (type == QLatin1String("MoneyOrder"))
            row.insert(QStringLiteral("IsDeposit"), random.bounded(2) == 0);
        data.append(row);
    }
    // The journal asks for the latest first.
    QJsonArray latestFirst;
    // Rows are made earliest first and then reversed.
    for (qsizetype i = data.size() - 1; i >= 0; --i)
        latestFirst.append(data.at(i));
    return answerOf(latestFirst);
}

BenchAnswer makeSalesRows(int rows, int goodsCount, quint32 seed)
{
    QRandomGenerator random(seed);
    // days is rows / goodsCount, at least 1. With 1000 rows and 300 goods, each goods item gets 3
    // days and 900 rows come out; with 100 rows and 300 goods, only the first 100 goods by name
    // get one day each.
    const int days = qMax(1, rows / qMax(1, goodsCount));
    QList<GoodsFacts> goods;
    goods.reserve(goodsCount);
    // Facts come from the seed alone; random here draws only the Sum multipliers of 1 to 12. The
    // stable sort keeps goods with equal names in number order.
    for (int i = 0; i < goodsCount; ++i)
        goods.append(goodsFacts(i, seed));
    // The server sorts by name, then day.
    std::stable_sort(
        goods.begin(), goods.end(), [](const GoodsFacts &a, const GoodsFacts &b) { return a.name < b.name; });
    QJsonArray data;
    for (int i = 0; i < goodsCount && data.size() < rows; ++i) {
        const GoodsFacts &facts = goods.at(i);
        for (int day = 0; day < days && data.size() < rows; ++day) {
            data.append(QJsonObject {{QStringLiteral("_id"), facts.id}, {QStringLiteral("Barcode"), facts.barcode},
                {QStringLiteral("Goods"), facts.name}, {QStringLiteral("Deleted"), false},
                {QStringLiteral("SaleDate"), QDate(2026, 11, 1).addDays(day).toString(Qt::ISODate)},
                {QStringLiteral("SalesGroup"), facts.salesGroup},
                {QStringLiteral("Sum"), std::round(facts.price * (1 + random.bounded(12)) * 100) / 100},
                {QStringLiteral("VendorCode"), facts.vendorCode}});
        }
    }
    return answerOf(data);
}

namespace {

QJsonObject restRow(const GoodsFacts &facts, QRandomGenerator &random)
{
    // Quantity is 0–499, divided by 1000 for one row in 5 so that some quantities have a fraction.
    return QJsonObject {
        {QStringLiteral("Position"), QDate(2026, 11, 1).addDays(int(random.bounded(30))).toString(Qt::ISODate)},
        {QStringLiteral("Quantity"), double(random.bounded(500)) / (random.bounded(5) == 0 ? 1000.0 : 1.0)},
        {QStringLiteral("Name"), facts.name}, {QStringLiteral("Barcode"), facts.barcode},
        {QStringLiteral("VendorCode"), facts.vendorCode}, {QStringLiteral("Memo"), QString()},
        {QStringLiteral("Price"), facts.price}, {QStringLiteral("SalesGroup"), facts.salesGroup},
        {QStringLiteral("Deleted"), false}};
}

} // namespace

BenchAnswer makeRestCostRows(int goodsCount, quint32 seed, int firstGoods)
{
    // seed + 1 keeps these row draws apart from the goods facts. firstGoods lets batches continue
    // the numbering: firstGoods 100 with count 50 covers goods 100–149, with the same facts as in
    // the other reports of this seed.
    QRandomGenerator random(seed + 1);
    QJsonArray data;
    for (int i = firstGoods; i < firstGoods + goodsCount; ++i) {
        const GoodsFacts facts = goodsFacts(i, seed);
        QJsonObject row = restRow(facts, random);
        row.insert(QStringLiteral("_id"), QJsonObject {{QStringLiteral("GoodsId"), facts.id}});
        row.insert(QStringLiteral("CostSum"), money(random, 1, 5000));
        data.append(row);
    }
    return answerOf(data);
}

BenchAnswer makeRestPlaceRows(int goodsCount, int places, quint32 seed, int firstGoods)
{
    QRandomGenerator random(seed + 2);
    QStringList placeIds;
    // The storage ids are drawn before any row, so each of the goodsCount × places rows, grouped
    // by goods, refers to one of this fixed set.
    for (int place = 0; place < places; ++place)
        placeIds.append(uuid(random));
    QJsonArray data;
    for (int i = firstGoods; i < firstGoods + goodsCount; ++i) {
        const GoodsFacts facts = goodsFacts(i, seed);
        for (const QString &place : std::as_const(placeIds)) {
            QJsonObject row = restRow(facts, random);
            row.insert(QStringLiteral("_id"),
                QJsonObject {{QStringLiteral("GoodsId"), facts.id}, {QStringLiteral("StorageId"), place}});
            data.append(row);
        }
    }
    return answerOf(data);
}

BenchAnswer makeMovementRows(int goodsCount, quint32 seed, int firstGoods)
{
    QRandomGenerator random(seed + 3);
    QJsonArray data;
    for (int i = firstGoods; i < firstGoods + goodsCount; ++i) {
        const QString id = goodsFacts(i, seed).id;
        // Three rows per goods item: Income with a positive quantity, Check and Writeoff with
        // negative ones, each of magnitude 1 to 50.
        for (const char *type : {"Income", "Check", "Writeoff"}) {
            const double sign = qstrcmp(type, "Income") == 0 ? 1 : -1;
            data.append(QJsonObject {
                {QStringLiteral("_id"),
                    QJsonObject {{QStringLiteral("GoodsId"), id}, {QStringLiteral("Type"), QLatin1String(type)}}},
                {QStringLiteral("Quantity"), sign * double(1 + random.bounded(50))}});
        }
    }
    return answerOf(data);
}

GoodsCatalogData makeGoodsCatalog(int count, quint32 seed, GoodsShape shape)
{
    QRandomGenerator random(seed);
    // Draws that only some shapes make come from extra, which is seeded apart from random.
    QRandomGenerator extra(seed ^ 0x5bd1e995u);
    QList<QJsonObject> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.append(goods(i, random, shape, extra));
    // The server answers sorted by name.
    std::stable_sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QLatin1String("Name")).toString() < b.value(QLatin1String("Name")).toString();
    });
    GoodsCatalogData catalog;
    // These shapes are written by QJsonDocument, with sorted keys; records is cleared once copied,
    // so the objects and the array are not both kept through the compression.
    if (shape == GoodsShape::Plain || shape == GoodsShape::LongTexts) {
        QJsonArray data;
        for (const QJsonObject &record : std::as_const(records))
            data.append(record);
        records.clear();
        const QJsonObject answer {{QStringLiteral("Status"), QStringLiteral("OK")},
            {QStringLiteral("Message"), QString()}, {QStringLiteral("Data"), data}};
        catalog.json = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    } else {
        // Written by hand: QJsonDocument writes every object's keys sorted.
        QRandomGenerator order(seed ^ 0x9e3779b9u);
        QByteArray &json = catalog.json;
        // The envelope written by hand keeps the sorted key order that QJsonDocument gives the
        // other shapes, so only the goods objects differ between shapes.
        json = "{\"Data\":[";
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i > 0)
                json += ',';
            appendJson(json, records.at(i), shape, order);
        }
        json += "],\"Message\":\"\",\"Status\":\"OK\"}";
        records.clear();
    }
    catalog.gzip = gzipBytes(catalog.json);
    catalog.count = count;
    return catalog;
}

BenchAnswer makeUsers(int count, quint32 seed)
{
    // seed + 4 separates these draws from the other answers. The index in parentheses makes every
    // name unique; RoleFlag is a single bit from 1 to 16, and Password is 32 drawn hex digits.
    static const QStringList surnames {QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидоров"),
        QStringLiteral("Ковалёв"), QStringLiteral("Лебедев"), QStringLiteral("Орлов"), QStringLiteral("Жуков"),
        QStringLiteral("Новиков"), QStringLiteral("Морозов"), QStringLiteral("Волков")};
    static const QStringList names {QStringLiteral("Игорь"), QStringLiteral("Олег"), QStringLiteral("Денис"),
        QStringLiteral("Андрей"), QStringLiteral("Сергей"), QStringLiteral("Павел")};
    static const QStringList patronymics {QStringLiteral("Павлович"), QStringLiteral("Сергеевич"),
        QStringLiteral("Николаевич"), QStringLiteral("Андреевич"), QStringLiteral("Викторович")};
    QRandomGenerator random(seed + 4);
    QList<QJsonObject> users;
    users.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1 %2 %3 (%4)")
                                 .arg(pick(random, surnames), pick(random, names), pick(random, patronymics))
                                 .arg(i);
        users.append(
            QJsonObject {{QStringLiteral("Id"), QStringLiteral("user%1").arg(i)}, {QStringLiteral("Deleted"), false},
                {QStringLiteral("Name"), name}, {QStringLiteral("Password"), hexText(random, 32)},
                {QStringLiteral("RoleFlag"), 1 << int(random.bounded(5))},
                {QStringLiteral("CashierCodeFlag"), int(random.bounded(2))}});
    }
    std::stable_sort(users.begin(), users.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QLatin1String("Name")).toString() < b.value(QLatin1String("Name")).toString();
    });
    QJsonArray data;
    for (const QJsonObject &user : std::as_const(users))
        data.append(user);
    return answerOf(data);
}

BenchAnswer withTextOnlyQtReads(const BenchAnswer &answer)
{
    // count and the rest of the answer are copied unchanged; only the text and its compressed form
    // change.
    BenchAnswer changed = answer;
    // QJsonDocument writes the top keys sorted: "Data" ends before "Message".
    const qsizetype dataEnd = changed.json.lastIndexOf("],\"Message\"");
    // The last `":"` before the end of Data opens the last string value written in the usual
    // key-and-value form; the escape is inserted just after that value's opening quote. An answer
    // without these markers gives an empty BenchAnswer.
    const qsizetype text = dataEnd < 0 ? -1 : changed.json.lastIndexOf("\":\"", dataEnd);
    if (text < 0)
        return {};
    changed.json.insert(text + 3, "\\ud83d");
    changed.gzip = gzipBytes(changed.json);
    return changed;
}

QByteArray gzipBytes(const QByteArray &data)
{
    // Packed as the program packs its requests.
    QByteArray packed = data;
    // compress works in place on its argument, so a copy is packed and the input stays unchanged.
    WsRequester().compress(packed);
    return packed;
}

QList<Vorel::Goods> readGoodsAnswer(const QByteArray &answer)
{
    FastAnswerReader reader;
    QJsonObject head;
    RecordRows<Vorel::Goods> rows;
    // The fast reader's rows are used only when it reads the answer within defaultMaxAnswerBytes
    // and actually received rows; otherwise its reason goes to stderr and the QJsonObject path
    // reads the whole answer again.
    if (reader.read(answer, &head, defaultMaxAnswerBytes, &rows) && rows.received())
        return rows.take();
    std::fprintf(stderr, "the fast reader declined (%s); the ordinary reader reads the catalog\n",
        qPrintable(reader.declined()));
    return readGoodsAnswerByJsonObjects(answer);
}

QList<Vorel::Goods> readGoodsAnswerByJsonObjects(const QByteArray &answer)
{
    WsRequester requester;
    // An answer that does not parse gives an empty object, so an empty Data array is handed on.
    const QJsonObject parsed = QJsonDocument::fromJson(requester.uncompress(answer)).object();
    return AnswerRecords<Vorel::Goods>().take(parsed.value(QLatin1String("Data")).toArray());
}
