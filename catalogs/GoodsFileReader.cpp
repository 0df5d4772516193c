#include "GoodsFileReader.h"

#include "Dao.h"
#include "FileTexts.h"
#include "GoodsCodeText.h"
#include "GoodsCodes.h"
#include "GoodsFileText.h"
#include "GoodsLogTag.h"
#include "TypedDates.h"
#include "WrittenBarcodes.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUrl>
#include <QUuid>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
const QString kNothingReady = QStringLiteral("Нет данных, готовых к загрузке");
const QString kRuleNew = QStringLiteral("New goods - add.");
const QString kRuleEmptyId = QStringLiteral("Empty ID in import => save old ID from DB");
const QString kRuleSameId = QStringLiteral("Same ID in DB and import => no duplicates");
const QString kRuleOtherId = QStringLiteral("Save ID in from import => possible duplicate");
const QString kShortName = QStringLiteral("Строка %1: не задано или слишком короткое наименование [%2]\r\n");
const QString kWrongPrice = QStringLiteral("Строка %1: неверно указана цена [%2]\r\n");
const QString kNotCodeValue
    = QStringLiteral("Строка %1: неверный штрихкод [%2]: штрихкод записывается текстом или числом\r\n");
const QString kLetteredCode
    = QStringLiteral("Строка %1: неверный штрихкод [%2]: в текстовом файле штрихкод пишется цифрами 0-9, без букв\r\n");
/** The namespace of the stable Ids of goods-file entries. */
const QUuid kStableIdSpace(QStringLiteral("{6b1f3c2e-8d4a-4f57-9a0e-2c7d5b9e41a3}"));
constexpr int kCsvFields = 17;

/** How one field of an entry turned out: taken, wrong (the entry is rejected with a message), or the entry is
 * dropped quietly; a heading is also passed over uncounted. */
enum class FieldOutcome
{
    Taken,
    Wrong,
    DropLine,
    Heading,
};

/** A signed decimal integer; no number, or one beyond 32 bits, counts as 0. */
int intOf(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

/** A number with "." as decimal point; no number counts as 0. Not finite ("nan", "inf") sets finite to false. */
double numberOf(const QString &text, bool *finite)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    *finite = !ok || qIsFinite(value);
    return ok && qIsFinite(value) ? value : 0;
}

QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

/** A date read with format; a two-digit year counts from 2000 (Qt counts it from 1900). */
QDate dateIn(const QString &text, const QString &format, const QLocale &locale)
{
    const QDate date = locale.toDate(text, format);
    if (date.isValid() && !format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")))
        return date.addYears(100);
    return date;
}

/**
 * The dates of a goods file: "dd.MM.yyyy" or "dd.MM.yy" (read here without the locale's slow
 * parser), else the program's short date. Expiry dates lie ahead, so "31.12.25" is 2025, not 1925.
 */
QDate dateOf(const QString &text)
{
    const QDate date = Vorel::dottedDate(text);
    if (date.isValid())
        return date;
    const QLocale locale;
    return dateIn(text, locale.dateFormat(QLocale::ShortFormat), locale);
}

/** A VAT rate the tills know, as a text file stores it: -1, "no rate", is stored as 0 %. False for any other. */
bool listedVatRate(double rate, double *stored)
{
    if (qAbs(rate + 1) < 1e-9)
        rate = 0;
    for (double allowed : {0.0, 0.1, 0.2, 0.25}) {
        if (qAbs(rate - allowed) < 1e-9) {
            *stored = allowed;
            return true;
        }
    }
    return false;
}

/** A VAT rate as JSON keeps it: -1 ("no rate") or a fraction from 0 up to 1, kept as given. */
bool jsonVatRate(double rate)
{
    return qAbs(rate + 1) < 1e-9 || (rate >= 0 && rate < 1);
}

/** Whether a number of a field is taken; text: it is of a text file's line. */
using NumberRule = FieldOutcome (*)(double value, bool text);

/** Takes the numbers from kLowest to kHighest, ends included. */
template <int kLowest, int kHighest> FieldOutcome withinRange(double value, bool)
{
    return value >= kLowest && value <= kHighest ? FieldOutcome::Taken : FieldOutcome::Wrong;
}

/** Markings are 0, 1 and 3; a negative one drops the entry quietly. */
FieldOutcome markingRule(double value, bool)
{
    if (value < 0)
        return FieldOutcome::DropLine;
    return value == 0 || value == 1 || value == 3 ? FieldOutcome::Taken : FieldOutcome::Wrong;
}

/** A rate follows the rule of its file kind. */
FieldOutcome vatRateRule(double value, bool text)
{
    double stored = 0;
    return (text ? listedVatRate(value, &stored) : jsonVatRate(value)) ? FieldOutcome::Taken : FieldOutcome::Wrong;
}

/** A number field of a goods entry: its key, its message and the values it takes. */
struct NumberField
{
    QLatin1String key;
    /** With %1 the line, %2 the name and %3 the value read. */
    QString message;
    /** Integers only. */
    bool whole;
    NumberRule rule;
};

/** The number fields both file kinds check alike. */
const QList<NumberField> &numberFields()
{
    using G = Vorel::Goods;
    static const QList<NumberField> fields {
        {G::kFractionFlag, QStringLiteral("Строка %1: товар с названием [%2] неверный тип товара: [%3]\r\n"), true,
            withinRange<0, 3>},
        {G::kMarkType, QStringLiteral("Строка %1: товар с названием [%2] неверный признак маркировки: [%3]\r\n"), true,
            markingRule},
        {G::kRatingFlag, QStringLiteral("Строка %1: товар с названием [%2] неверный рейтинг: [%3]\r\n"), true,
            withinRange<-1, 10000000>},
        {G::kVATrate, QStringLiteral("Строка %1: товар с названием [%2] неверный НДС: [%3]\r\n"), false, vatRateRule},
        {G::kMaximumMarkup,
            QStringLiteral("Строка %1: товар с названием [%2] неверное значение максимальной надбавки: [%3]\r\n"),
            false, withinRange<0, 99>},
        {G::kSupplierMarkup,
            QStringLiteral("Строка %1: товар с названием [%2] неверное значение надбавки поставщика: [%3]\r\n"), false,
            withinRange<0, 99>},
        {G::kNetto, QStringLiteral("Строка %1: товар с названием [%2] неверное значение массы нетто: [%3]\r\n"), false,
            withinRange<0, 9999>},
        {G::kDepartament, QStringLiteral("Строка %1: товар с названием [%2] неверное значение номера отдела: [%3]\r\n"),
            true, withinRange<0, 255>},
    };
    return fields;
}

const NumberField &numberField(QLatin1String key)
{
    for (const NumberField &field : numberFields()) {
        if (field.key == key)
            return field;
    }
    Q_UNREACHABLE();
}

/** One optional column of a goods line: its number rule (none for free text) and where it goes. */
struct CsvColumn
{
    const NumberField *number = nullptr;
    std::function<void(Vorel::Goods &, const QString &)> apply;
};

CsvColumn textColumn(void (Vorel::Goods::*set)(const QString &))
{
    return {nullptr, [set](Vorel::Goods &goods, const QString &text) { (goods.*set)(text); }};
}

CsvColumn intColumn(QLatin1String key, void (Vorel::Goods::*set)(int))
{
    return {&numberField(key), [set](Vorel::Goods &goods, const QString &text) { (goods.*set)(intOf(text)); }};
}

CsvColumn numberColumn(QLatin1String key, void (Vorel::Goods::*set)(double))
{
    return {&numberField(key), [set](Vorel::Goods &goods, const QString &text) {
                bool finite = true;
                (goods.*set)(numberOf(text, &finite));
            }};
}

/** Columns 3 to 16 of a goods line, in file order. */
const QList<CsvColumn> &optionalColumns()
{
    using G = Vorel::Goods;
    static const QList<CsvColumn> columns {
        textColumn(&G::setVendorCode),
        textColumn(&G::setSalesGroup),
        intColumn(G::kFractionFlag, &G::setFractionFlag),
        textColumn(&G::setMeasure),
        intColumn(G::kMarkType, &G::setMarkType),
        textColumn(&G::setCountry),
        intColumn(G::kRatingFlag, &G::setRatingFlag),
        {&numberField(G::kVATrate),
            [](G &goods, const QString &text) {
                bool finite = true;
                double stored = 0;
                listedVatRate(numberOf(text, &finite), &stored);
                goods.setVatRate(stored);
            }},
        {nullptr,
            [](G &goods, const QString &text) {
                // A date that cannot be read leaves the goods item's expiry date as it was.
                const QDate date = dateOf(text);
                if (date.isValid())
                    goods.setExpDate(QDateTime(date, QTime(0, 0)));
            }},
        numberColumn(G::kMaximumMarkup, &G::setMaximumMarkup),
        numberColumn(G::kSupplierMarkup, &G::setSupplierMarkup),
        numberColumn(G::kNetto, &G::setNetto),
        intColumn(G::kDepartament, &G::setDepartament),
        textColumn(&G::setMemo),
    };
    return columns;
}

/** Checks a number column of a text line as it reads: integers as integers, a number that is not finite is wrong. */
FieldOutcome checkCsvNumber(const NumberField &field, const QString &text, QString *shown)
{
    if (field.whole) {
        const int value = intOf(text);
        *shown = QString::number(value);
        return field.rule(value, true);
    }
    bool finite = true;
    const double value = numberOf(text, &finite);
    *shown = finite ? shortest(value) : text;
    return finite ? field.rule(value, true) : FieldOutcome::Wrong;
}

/**
 * A new goods item's barcode as the file gives it, written as the program's scanner reads it, so that a
 * scan finds the item: without a sign, and a 14-digit code without its leading zero, as the scanner reads
 * the GTIN of a marking code.
 */
QString scannedForm(const QString &barcode)
{
    QString code = barcode;
    if (code.size() > 1 && code.startsWith(QLatin1Char('+')) && Vorel::Goods::digitsOnly(QStringView(code).mid(1)))
        code.remove(0, 1);
    if (code.size() == 14 && code.startsWith(QLatin1Char('0')) && Vorel::Goods::digitsOnly(code))
        code.remove(0, 1);
    return code;
}

/**
 * The known goods by code and by Id, made once per reading: a scan of the catalog per line froze the screen for
 * minutes with a big file against a big catalog.
 */
class KnownGoods
{
public:
    /** byId: also index the Ids (JSON entries may carry one). */
    KnownGoods(const QList<Vorel::Goods> &known, bool byId)
        : m_known(known)
    {
        m_codes.build(known);
        if (!byId)
            return;
        m_rowById.reserve(known.size());
        // From the last row back, so that each Id keeps its first row.
        for (int row = int(known.size()) - 1; row >= 0; --row) {
            if (!known.at(row).id().isEmpty())
                m_rowById.insert(known.at(row).id(), row);
        }
    }

    const Vorel::Goods &at(int row) const { return m_known.at(row); }
    /**
     * The known goods item the barcode is among those that hold its code however it is written (GoodsCodes::rowOf):
     * -1 when none, Vorel::Goods::kUndecided when it cannot be told. An empty barcode matches nothing.
     */
    int rowOfBarcode(const QString &barcode) const { return m_codes.rowOf(barcode); }
    /** The first known goods item that holds the code of barcode; -1 when none. */
    int firstHolderOf(const QString &barcode) const { return m_codes.holdersOf(barcode).value(0, -1); }
    /** Why the goods item of barcode cannot be told among the known goods that hold its code. */
    QString undecided(const QString &barcode) const
    {
        QList<Vorel::Goods> holders;
        for (const int row : m_codes.holdersOf(barcode))
            holders.append(m_known.at(row));
        return GoodsCodes::undecidedText(barcode, holders);
    }
    /** A known goods item whose code differs from barcode's only by leading zeros, none holding it; -1 when none. */
    int zerosApartOf(const QString &barcode) const { return m_codes.zerosApartOf(barcode); }
    /** The first known goods item with exactly that Id; -1 when none. */
    int rowOfId(const QString &id) const { return id.isEmpty() ? -1 : m_rowById.value(id, -1); }

private:
    const QList<Vorel::Goods> &m_known;
    GoodsCodes m_codes;
    QHash<QString, int> m_rowById;
};

/**
 * Lays accepted entries over the known goods, one after the other, into the goods ready to save. One
 * code is one goods item however it is written: an entry is refused when its code came earlier in the
 * file, when the goods item it updates came earlier, or when it would give an item a code another known
 * item holds.
 */
class EntryResolver
{
public:
    EntryResolver(const QList<Vorel::Goods> &known, bool text, GoodsReading *reading)
        : m_known(known, !text)
        , m_text(text)
        , m_reading(reading)
    {
    }

    void add(const GoodsEntry &entry)
    {
        QString rule;
        const int matched = m_text ? m_known.rowOfBarcode(entry.barcode) : matchJson(entry, &rule);
        if (matched == Vorel::Goods::kUndecided) {
            // Its target is the first goods item of its code: a saving that met another item is told so.
            m_reading->targets.append(m_known.at(m_known.firstHolderOf(entry.barcode)).id());
            m_reading->messages += QStringLiteral("Строка %1: %2\r\n")
                                       .arg(QString::number(entry.line), m_known.undecided(entry.barcode));
            return;
        }
        const QString target = matched >= 0 ? m_known.at(matched).id() : newItemId(entry);
        m_reading->targets.append(target);
        const QString code = Vorel::Goods::codeOfBarcode(entry.barcode);
        if (const int first = m_lineByCode.value(code, 0); first > 0) {
            m_reading->messages += QStringLiteral("Строка %1: штрихкод [%2] уже есть в строке %3\r\n")
                                       .arg(QString::number(entry.line), entry.barcode, QString::number(first));
            return;
        }
        if (const int first = target.isEmpty() ? 0 : m_lineById.value(target, 0); first > 0) {
            m_reading->messages
                += QStringLiteral("Строка %1: товар [%2] уже изменён строкой %3\r\n")
                       .arg(QString::number(entry.line), matched >= 0 ? m_known.at(matched).name() : entry.name,
                           QString::number(first));
            return;
        }
        if (!code.isEmpty() && (matched < 0 || Vorel::Goods::codeOfBarcode(m_known.at(matched).barcode()) != code)) {
            if (const int holder = m_known.firstHolderOf(entry.barcode); holder >= 0) {
                m_reading->messages
                    += QStringLiteral("Строка %1: штрихкод [%2] уже есть у товара [%3] с идентификатором [%4]; у "
                                      "одного штрихкода один товар\r\n")
                           .arg(QString::number(entry.line), entry.barcode, m_known.at(holder).name(),
                               m_known.at(holder).id());
                return;
            }
        }
        if (matched < 0 && !m_text && !entry.given.contains(Vorel::Catalog::kName)) {
            m_reading->messages += kShortName.arg(QString::number(entry.line), QString());
            return;
        }
        if (!code.isEmpty())
            m_lineByCode.insert(code, entry.line);
        if (!target.isEmpty())
            m_lineById.insert(target, entry.line);
        if (matched >= 0 && Vorel::Goods::sameCodeOtherLeadingZeros(entry.barcode, m_known.at(matched).barcode())) {
            m_reading->codeNotes
                += QStringLiteral("Строка %1: штрихкод [%2] — товар [%3] со штрихкодом [%4]: тот же код GTIN, "
                                  "записанный с другим числом ведущих нулей\r\n")
                       .arg(QString::number(entry.line), entry.barcode, m_known.at(matched).name(),
                           m_known.at(matched).barcode());
        } else if (const int apart = matched >= 0 ? -1 : m_known.zerosApartOf(entry.barcode); apart >= 0) {
            m_reading->codeNotes
                += QStringLiteral("Строка %1: штрихкод [%2] — новый товар, не товар [%3] со штрихкодом [%4]: "
                                  "штрихкоды различаются только ведущими нулями, но это разные коды\r\n")
                       .arg(QString::number(entry.line), entry.barcode, m_known.at(apart).name(),
                           m_known.at(apart).barcode());
        }
        if (m_text) {
            m_reading->ready.append(csvGoods(entry, matched));
            return;
        }
        // Ids of no known goods item may be of deleted ones, which are asked of the server afterwards.
        if (matched < 0 && !target.isEmpty())
            m_reading->unknownIds.append({entry.line, target, !entry.id.isEmpty()});
        m_reading->ready.append(jsonGoods(entry, matched, target, rule));
    }

    /** The name of the known goods item a JSON entry updates; empty when it adds one. */
    QString updatedName(const GoodsEntry &entry) const
    {
        QString rule;
        const int matched = matchJson(entry, &rule);
        return matched >= 0 ? m_known.at(matched).name() : QString();
    }

private:
    /**
     * The known row a JSON entry updates (its Id first, else its barcode when it carries no Id), with its rule.
     * An entry with neither is known by its stable Id: the goods item it added when the file was read before.
     */
    int matchJson(const GoodsEntry &entry, QString *rule) const
    {
        *rule = kRuleNew;
        int matched = m_known.rowOfId(ownId(entry));
        if (matched >= 0) {
            // The goods item of that Id is updated whatever barcode the entry brings.
            *rule = kRuleSameId;
        } else if (const int byBarcode = m_known.rowOfBarcode(entry.barcode);
                   byBarcode >= 0 || byBarcode == Vorel::Goods::kUndecided) {
            *rule = entry.id.isEmpty() ? kRuleEmptyId : kRuleOtherId;
            matched = entry.id.isEmpty() ? byBarcode : -1;
        }
        return matched;
    }

    /** The Id a JSON entry's goods item is known by: the one it carries, else its stable Id. */
    static QString ownId(const GoodsEntry &entry) { return entry.id.isEmpty() ? entry.stableId : entry.id; }

    /** The Id an entry that adds a goods item is known by in this file; empty when it takes a fresh one. */
    QString newItemId(const GoodsEntry &entry) const { return m_text ? QString() : ownId(entry); }

    Vorel::Goods csvGoods(const GoodsEntry &entry, int matched) const
    {
        // A known goods item is updated, not replaced: what the line does not give stays as it was.
        // Its code, however the line writes it, is the known item's: the item keeps it as the catalog has it.
        const QJsonObject asRead = matched >= 0 ? m_known.at(matched).toJson(false) : QJsonObject();
        m_reading->asRead.append(asRead);
        Vorel::Goods goods = matched >= 0 ? Vorel::Goods(asRead) : Vorel::Goods();
        if (matched < 0)
            goods.setBarcode(scannedForm(entry.barcode));
        goods.setName(entry.name);
        goods.setPrice(entry.fields.at(2).toDouble());
        const QList<CsvColumn> &columns = optionalColumns();
        for (int index = 3; index < qMin(int(entry.fields.size()), kCsvFields); ++index)
            columns.at(index - 3).apply(goods, entry.fields.at(index));
        return goods;
    }

    Vorel::Goods jsonGoods(const GoodsEntry &entry, int matched, const QString &target, const QString &rule) const
    {
        QJsonObject record = entry.given;
        m_reading->asRead.append(matched >= 0 ? m_known.at(matched).toJson(false) : QJsonObject());
        if (matched >= 0) {
            // The entry updates the known goods item: only the keys it gives change.
            const Vorel::Goods &known = m_known.at(matched);
            record = m_reading->asRead.constLast();
            for (auto it = entry.given.constBegin(); it != entry.given.constEnd(); ++it) {
                // The known item's code written otherwise stays as the catalog has it.
                if (it.key() == Vorel::Goods::kBarcode
                    && Vorel::Goods::sameCode(it.value().toString(), known.barcode()))
                    continue;
                record.insert(it.key(), it.value());
            }
        }
        if (!target.isEmpty())
            record.insert(Vorel::DataObject::kId, target);
        record.insert(GoodsFileReader::kUpdateRuleKey, rule);
        return Vorel::Goods(record);
    }

    KnownGoods m_known;
    bool m_text;
    GoodsReading *m_reading;
    /** The first line of each code and of each goods item's Id taken so far. */
    QHash<QString, int> m_lineByCode;
    QHash<QString, int> m_lineById;
};

/** A JSON value as the message about it shows it: text as it stands, anything else as JSON. */
QString shownJson(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return shortest(value.toDouble());
    const QByteArray json = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

/**
 * A barcode as a file gives it: text trimmed, a number as written (files made by scripts write numbers), or false
 * with the message that refuses line. written is how the file writes a number: a number is judged by its text as
 * a text is (GoodsCodeText), never by the double it reads as, which rounds a fraction away; it is taken only below
 * 2^53, where a double holds every whole number exactly and a script that wrote it lost no digit. An array, an
 * object or a flag is no code; null is none.
 */
bool barcodeOf(const QJsonValue &value, const QString &written, int line, QString *barcode, QString *message)
{
    const QString lineText = QString::number(line);
    if (value.isArray() || value.isObject() || value.isBool()) {
        *message = kNotCodeValue.arg(lineText, shownJson(value));
        return false;
    }
    const QString inexact = QStringLiteral("Строка %1: штрихкод записан числом [%2], которое нельзя прочитать "
                                           "точно; запишите штрихкод в кавычках\r\n");
    if (!value.isDouble()) {
        // Trimmed as a text line's fields are: " 4607001110042 " is the known item's code.
        *barcode = value.toString().trimmed();
        return GoodsCodeText::judge(*barcode, line, message) != GoodsCodeText::Kind::Refused;
    }
    constexpr double kExactLimit = 9007199254740992.0; // 2^53
    if (written.isEmpty()) {
        *message = inexact.arg(lineText, shortest(value.toDouble()));
        return false;
    }
    if (GoodsCodeText::judgeNumber(written, line, message) == GoodsCodeText::Kind::Refused)
        return false;
    if (value.toDouble() >= kExactLimit) {
        *message = inexact.arg(lineText, written);
        return false;
    }
    *barcode = written;
    return true;
}

/** A number of a JSON field: a number, or a text that is exactly a finite number. */
bool jsonNumber(const QJsonValue &value, double *number)
{
    if (value.isDouble()) {
        *number = value.toDouble();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    bool ok = false;
    *number = text.toDouble(&ok);
    return ok && qIsFinite(*number) && text == text.trimmed();
}

/**
 * The checks of a text line on the fields a JSON entry gives, with the same messages, which show name.
 * Numbers written as text are turned into numbers in entry.
 */
FieldOutcome checkJsonFields(QJsonObject *entry, int line, const QString &name, QString *message)
{
    const QString lineText = QString::number(line);
    if (entry->contains(Vorel::Catalog::kName) && name.trimmed().size() < 3) {
        *message = kShortName.arg(lineText, name);
        return FieldOutcome::Wrong;
    }
    if (const auto price = entry->constFind(Vorel::Goods::kPrice); price != entry->constEnd()) {
        double value = 0;
        if (!jsonNumber(*price, &value) || value < 0) {
            *message = kWrongPrice.arg(lineText, shownJson(*price));
            return FieldOutcome::Wrong;
        }
        entry->insert(Vorel::Goods::kPrice, value);
    }
    for (const NumberField &field : numberFields()) {
        const auto found = entry->constFind(field.key);
        if (found == entry->constEnd())
            continue;
        double value = 0;
        FieldOutcome outcome = FieldOutcome::Wrong;
        if (jsonNumber(*found, &value) && (!field.whole || std::floor(value) == value))
            outcome = field.rule(value, false);
        if (outcome == FieldOutcome::Wrong)
            *message = field.message.arg(lineText, name, shownJson(*found));
        if (outcome != FieldOutcome::Taken)
            return outcome;
        entry->insert(field.key, value);
    }
    return FieldOutcome::Taken;
}

/** Opens a goods file for reading, refusing one too big to read; the message on failure. */
QString openGoodsFile(QFile *file)
{
    if (!file->open(QIODevice::ReadOnly))
        return QStringLiteral("Ошибка открытия файла %1: %2").arg(file->fileName(), Vorel::fileErrorText(*file));
    if (file->size() > GoodsFileReader::kMaxFileBytes) {
        return QStringLiteral("Ошибка: файл %1 больше %2 МБ и не загружен")
            .arg(file->fileName(), QString::number(GoodsFileReader::kMaxFileBytes / (1024 * 1024)));
    }
    return {};
}

void appendSummary(GoodsReading *reading)
{
    if (reading->ready.isEmpty()) {
        reading->messages += kNothingReady;
    } else if (reading->readCount != reading->ready.size()) {
        reading->messages += QStringLiteral("Прочитано %1 строк, из них готово к загрузке %2 строк")
                                 .arg(QString::number(reading->readCount), QString::number(reading->ready.size()));
    }
}

/** A field as the quotes a spreadsheet writes around a text cell enclose it; any other field as it stands. */
QString enclosed(const QString &field)
{
    if (field.size() < 2 || !field.startsWith(QLatin1Char('"')) || !field.endsWith(QLatin1Char('"')))
        return field;
    QString text = field;
    dequote(text);
    return text;
}

/** True for a text holding a letter of any script: a heading's cells are words. */
bool holdsLetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

/**
 * Checks a line's required fields, then its optional ones in order, the first wrong one rejecting it; the
 * entry of an accepted line. Fields enclosed in quotes, as a spreadsheet quotes its text cells, give what the
 * quotes enclose. A line whose barcode is no code is a heading while no goods line came (goodsSeen false), when
 * the code is a word or a number of two digits, or a word the code rule refuses ("Код 1С") beside a price that is
 * no number; after a goods line, it is a goods line whose code was lost (a spreadsheet's 4,60700111003E+12). A code
 * the rule refuses, or a lettered one, beside a price is a goods line, refused.
 */
FieldOutcome csvEntry(const QStringList &fields, int line, bool goodsSeen, GoodsEntry *entry, QString *message)
{
    const QString barcode = enclosed(fields.at(0).trimmed());
    const QString priceText = enclosed(fields.at(2).trimmed());
    bool ok = false;
    const double price = priceText.toDouble(&ok);
    const bool priceIsNumber = ok && qIsFinite(price);
    const GoodsCodeText::Kind kind = GoodsCodeText::judge(barcode, line, message);
    if (kind == GoodsCodeText::Kind::Refused) {
        if (!goodsSeen && !priceIsNumber && holdsLetter(barcode)) {
            message->clear();
            return FieldOutcome::Heading;
        }
        return FieldOutcome::Wrong;
    }
    // A shop's lettered code beside a price is a goods line whatever came before it; a text file's code is a number.
    if (kind == GoodsCodeText::Kind::Lettered && priceIsNumber) {
        *message = kLetteredCode.arg(QString::number(line), barcode);
        return FieldOutcome::Wrong;
    }
    bool isNumber = false;
    const qulonglong code = barcode.toULongLong(&isNumber);
    if (kind != GoodsCodeText::Kind::Number || !isNumber || code <= 99) {
        if (!goodsSeen)
            return FieldOutcome::Heading;
        *message = QStringLiteral("Строка %1: неверный штрихкод [%2]\r\n").arg(QString::number(line), barcode);
        return FieldOutcome::Wrong;
    }
    QString name = fields.at(1).trimmed();
    dequote(name);
    if (name.size() < 3) {
        *message = kShortName.arg(QString::number(line), name);
        return FieldOutcome::Wrong;
    }
    if (!priceIsNumber || price < 0) {
        *message = kWrongPrice.arg(QString::number(line), priceText);
        return FieldOutcome::Wrong;
    }
    entry->line = line;
    entry->barcode = barcode;
    entry->name = name;
    entry->fields.reserve(qMin(int(fields.size()), kCsvFields));
    for (int index = 0; index < qMin(int(fields.size()), kCsvFields); ++index)
        entry->fields.append(index == 1 ? fields.at(index).trimmed() : enclosed(fields.at(index).trimmed()));
    const QList<CsvColumn> &columns = optionalColumns();
    for (int index = 3; index < entry->fields.size(); ++index) {
        const NumberField *number = columns.at(index - 3).number;
        if (!number)
            continue;
        QString shown;
        const FieldOutcome outcome = checkCsvNumber(*number, entry->fields.at(index), &shown);
        if (outcome == FieldOutcome::Wrong)
            *message = number->message.arg(QString::number(line), name, shown);
        if (outcome != FieldOutcome::Taken)
            return outcome;
    }
    return FieldOutcome::Taken;
}
} // namespace

const QString GoodsFileReader::kUpdateRuleKey = QStringLiteral("__updateAlgo");

QString GoodsFileReader::localPath(const QString &fileNameUrl)
{
    const QUrl url(fileNameUrl);
    if (url.isValid() && url.isLocalFile())
        return QDir::toNativeSeparators(url.toLocalFile());
    return fileNameUrl;
}

GoodsReading GoodsFileReader::read(
    const QString &fileNameUrl, const QList<Vorel::Goods> &known, GoodsFileText::Reading reading)
{
    const QString path = localPath(fileNameUrl);
    if (fileNameUrl.indexOf(QStringLiteral(".csv"), 1) > 0)
        return readCsv(path, known, reading);
    return readJson(path, known, reading);
}

GoodsReading GoodsFileReader::readCsv(
    const QString &path, const QList<Vorel::Goods> &known, GoodsFileText::Reading textReading)
{
    GoodsReading reading;
    reading.text = true;
    QFile file(path);
    reading.messages = openGoodsFile(&file);
    if (!reading.messages.isEmpty())
        return reading;

    QString text;
    if (!GoodsFileText::decode(file.readAll(), path, &text, &reading.messages, textReading, &reading.doubt))
        return reading;
    QTextStream stream(&text, QIODevice::ReadOnly);
    EntryResolver resolver(known, true, &reading);
    int lineNumber = 0;
    bool goodsSeen = false;
    while (!stream.atEnd()) {
        ++lineNumber;
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('/')))
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        ++reading.readCount;
        if (fields.size() < 3) {
            reading.messages += QStringLiteral(
                "Строка %1 строка не соответствует минимальному набору полей (штрихкод ; наименов ; цена)\r\n")
                                    .arg(lineNumber);
            continue;
        }
        GoodsEntry entry;
        QString message;
        const FieldOutcome outcome = csvEntry(fields, lineNumber, goodsSeen, &entry, &message);
        if (outcome == FieldOutcome::Heading)
            --reading.readCount;
        else
            goodsSeen = true;
        reading.messages += message;
        if (outcome != FieldOutcome::Taken)
            continue;
        resolver.add(entry);
        reading.entries.append(std::move(entry));
    }
    appendSummary(&reading);
    logDebug(kGoodsLogTag, nullptr,
        QStringLiteral("loadImportFileCSV readed %1 items, ready to import %2 items")
            .arg(QString::number(reading.readCount), QString::number(reading.ready.size())));
    return reading;
}

GoodsReading GoodsFileReader::readJson(
    const QString &path, const QList<Vorel::Goods> &known, GoodsFileText::Reading textReading)
{
    GoodsReading reading;
    QFile file(path);
    reading.messages = openGoodsFile(&file);
    if (!reading.messages.isEmpty())
        return reading;

    const QByteArray fileBytes = file.readAll();
    // Its names are judged as a text file's lines: a windows-1251 name whose bytes happen to be UTF-8 ("Е–400")
    // would otherwise be saved as other letters ("Ŗ400"), one that is not would refuse the whole file.
    QString text;
    bool asWritten = false;
    if (!GoodsFileText::decode(fileBytes, path, &text, &reading.messages, textReading, &reading.doubt, &asWritten)) {
        return reading;
    }
    const QByteArray bytes = asWritten ? fileBytes : text.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        reading.messages = QStringLiteral("Ошибка загрузки JSON: ") + Vorel::jsonErrorText(bytes, error);
        return reading;
    }
    if (!document.isArray()) {
        reading.messages = QStringLiteral("Ошибка формата JSON, не является массивом");
        return reading;
    }
    // The file as written: the same file read again gives its entries the same Ids.
    const QByteArray fileKey = QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex();
    const QJsonArray entries = document.array();
    EntryResolver resolver(known, false, &reading);
    WrittenBarcodes written(bytes);
    for (int position = 0; position < entries.size(); ++position) {
        ++reading.readCount;
        const int line = position + 1;
        if (!entries.at(position).isObject()) {
            reading.messages += QStringLiteral("Строка %1: неверный формат\r\n").arg(line);
            continue;
        }
        QJsonObject given = entries.at(position).toObject();
        // Keys the server keeps for itself never travel from a file into a save; an import adds and
        // updates goods, it never deletes or brings back one.
        given.remove(QStringLiteral("_id"));
        given.remove(QStringLiteral("Modified"));
        given.remove(Vorel::DataObject::kDeleted);
        given.remove(kUpdateRuleKey);
        GoodsEntry entry;
        entry.line = line;
        entry.id = given.value(Vorel::DataObject::kId).toString();
        entry.name = given.value(Vorel::Catalog::kName).toString();
        const QJsonValue barcode = given.value(Vorel::Goods::kBarcode);
        QString refusal;
        if (!barcodeOf(
                barcode, barcode.isDouble() ? written.at(position) : QString(), line, &entry.barcode, &refusal)) {
            reading.messages += refusal;
            continue;
        }
        if (given.contains(Vorel::Goods::kBarcode))
            given.insert(Vorel::Goods::kBarcode, scannedForm(entry.barcode));
        if (entry.id.isEmpty() && entry.barcode.isEmpty()) {
            // An empty barcode is no barcode: laid over the goods item this entry added, it would clear the
            // barcode the item was given since.
            given.remove(Vorel::Goods::kBarcode);
            entry.stableId = QUuid::createUuidV5(kStableIdSpace, fileKey + ':' + QByteArray::number(position))
                                 .toString(QUuid::WithoutBraces);
        }
        // An entry that gives no name is named in its messages as the known goods item it updates.
        const QString name = given.contains(Vorel::Catalog::kName) ? entry.name : resolver.updatedName(entry);
        QString message;
        const FieldOutcome outcome = checkJsonFields(&given, line, name, &message);
        reading.messages += message;
        if (outcome != FieldOutcome::Taken)
            continue;
        entry.given = std::move(given);
        resolver.add(entry);
        reading.entries.append(std::move(entry));
    }
    if (reading.messages.isEmpty()) {
        appendSummary(&reading);
        logDebug(kGoodsLogTag, nullptr,
            QStringLiteral("loadImportFileJSON readed %1 items, ready to import %2 items")
                .arg(QString::number(reading.readCount), QString::number(reading.ready.size())));
    }
    return reading;
}

GoodsReading GoodsFileReader::resolve(const GoodsReading &earlier, const QList<Vorel::Goods> &known)
{
    GoodsReading reading;
    reading.text = earlier.text;
    reading.readCount = earlier.readCount;
    reading.entries = earlier.entries;
    EntryResolver resolver(known, earlier.text, &reading);
    for (const GoodsEntry &entry : earlier.entries)
        resolver.add(entry);
    return reading;
}

QString GoodsFileReader::refuseDeleted(GoodsReading *reading, Dao *dao)
{
    if (reading->unknownIds.isEmpty() || reading->ready.isEmpty())
        return QString();
    QStringList ids;
    ids.reserve(reading->unknownIds.size());
    for (const UnknownId &entry : std::as_const(reading->unknownIds))
        ids.append(entry.id);
    ids.removeDuplicates();
    const DaoResult<QList<Vorel::Goods>> found = dao->getGoodsByIds(ids);
    if (!found.ok()) {
        reading->ready.clear();
        reading->messages += QStringLiteral("Ошибка проверки удалённых товаров: ") + found.error;
        return found.error;
    }
    refuseDeleted(reading, found.value);
    return QString();
}

void GoodsFileReader::refuseDeleted(GoodsReading *reading, const QList<Vorel::Goods> &found)
{
    if (reading->unknownIds.isEmpty() || reading->ready.isEmpty())
        return;
    QHash<QString, QString> deletedNames;
    for (const Vorel::Goods &goods : found) {
        if (goods.deleted())
            deletedNames.insert(goods.id(), goods.name());
    }
    if (deletedNames.isEmpty())
        return;
    const bool summarize = reading->messages.isEmpty();
    QSet<QString> refused;
    for (const UnknownId &entry : std::as_const(reading->unknownIds)) {
        const auto deleted = deletedNames.constFind(entry.id);
        if (deleted == deletedNames.constEnd())
            continue;
        refused.insert(entry.id);
        // An entry without an Id of its own names, by its stable Id, the goods item it added before: deleted
        // since, it stays deleted, or every reading of the file would add one more.
        const QString message = entry.carried
            ? QStringLiteral("Строка %1: товар [%2] с идентификатором [%3] удалён; импорт не восстанавливает удалённые "
                             "товары\r\n")
            : QStringLiteral("Строка %1: товар [%2] с идентификатором [%3], добавленный этим файлом раньше, удалён; "
                             "импорт не восстанавливает удалённые товары\r\n");
        reading->messages += message.arg(QString::number(entry.line), deleted.value(), entry.id);
    }
    reading->ready.removeIf([&](const Vorel::Goods &goods) { return refused.contains(goods.id()); });
    if (summarize && !refused.isEmpty())
        appendSummary(reading);
}
