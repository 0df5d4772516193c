#include "GoodsFileReader.h"

#include "Dao.h"
#include "FileTexts.h"
#include "TypedDates.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringDecoder>
#include <QTextCodec>
#include <QTextStream>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
const QString kLogTag = QStringLiteral("Model_Goods");
const QString kLineEnd = QStringLiteral("\r\n");
const QString kNothingReady = QStringLiteral("Нет данных, готовых к загрузке");
const QString kRuleNew = QStringLiteral("New goods - add.");
const QString kRuleEmptyId = QStringLiteral("Empty ID in import => save old ID from DB");
const QString kRuleSameId = QStringLiteral("Same ID in DB and import => no duplicates");
const QString kRuleOtherId = QStringLiteral("Save ID in from import => possible duplicate");
constexpr int kCsvFields = 17;

/** How one field of a line turned out: taken, wrong (the line is rejected with a message), or the line is dropped
 * quietly. */
enum class FieldOutcome
{
    Taken,
    Wrong,
    DropLine,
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

const QString kWrongVatRate = QStringLiteral("Строка %1: товар с названием [%2] неверный НДС: [%3]\r\n");

/** A VAT rate the tills know, as it is stored: -1, "no rate", is stored as 0 %. False for any other rate. */
bool acceptedVatRate(double rate, double *stored)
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

/** One optional column of a goods line: where it goes and what it accepts. */
struct CsvColumn
{
    /** The message for a wrong value, with %1 the line, %2 the name and %3 the value read; empty for free text. */
    QString message;
    std::function<FieldOutcome(Vorel::Goods &, const QString &, QString *)> apply;
};

std::function<FieldOutcome(Vorel::Goods &, const QString &, QString *)> textColumn(
    void (Vorel::Goods::*set)(const QString &))
{
    return [set](Vorel::Goods &goods, const QString &text, QString *) {
        (goods.*set)(text);
        return FieldOutcome::Taken;
    };
}

std::function<FieldOutcome(Vorel::Goods &, const QString &, QString *)> intColumn(
    void (Vorel::Goods::*set)(int), int lowest, int highest)
{
    return [set, lowest, highest](Vorel::Goods &goods, const QString &text, QString *shown) {
        const int value = intOf(text);
        *shown = QString::number(value);
        if (value < lowest || value > highest)
            return FieldOutcome::Wrong;
        (goods.*set)(value);
        return FieldOutcome::Taken;
    };
}

std::function<FieldOutcome(Vorel::Goods &, const QString &, QString *)> numberColumn(
    void (Vorel::Goods::*set)(double), double lowest, double highest)
{
    return [set, lowest, highest](Vorel::Goods &goods, const QString &text, QString *shown) {
        bool finite = true;
        const double value = numberOf(text, &finite);
        *shown = finite ? shortest(value) : text;
        if (!finite || value < lowest || value > highest)
            return FieldOutcome::Wrong;
        (goods.*set)(value);
        return FieldOutcome::Taken;
    };
}

/** Columns 3 to 16 of a goods line, in file order. */
const QList<CsvColumn> &optionalColumns()
{
    using G = Vorel::Goods;
    static const QList<CsvColumn> columns {
        {QString(), textColumn(&G::setVendorCode)},
        {QString(), textColumn(&G::setSalesGroup)},
        {QStringLiteral("Строка %1: товар с названием [%2] неверный тип товара: [%3]\r\n"),
            intColumn(&G::setFractionFlag, 0, 3)},
        {QString(), textColumn(&G::setMeasure)},
        {QStringLiteral("Строка %1: товар с названием [%2] неверный признак маркировки: [%3]\r\n"),
            [](G &goods, const QString &text, QString *shown) {
                const int value = intOf(text);
                *shown = QString::number(value);
                if (value < 0)
                    return FieldOutcome::DropLine;
                if (value != 0 && value != 1 && value != 3)
                    return FieldOutcome::Wrong;
                goods.setMarkType(value);
                return FieldOutcome::Taken;
            }},
        {QString(), textColumn(&G::setCountry)},
        {QStringLiteral("Строка %1: товар с названием [%2] неверный рейтинг: [%3]\r\n"),
            intColumn(&G::setRatingFlag, -1, 10000000)},
        {kWrongVatRate,
            [](G &goods, const QString &text, QString *shown) {
                bool finite = true;
                const double rate = numberOf(text, &finite);
                *shown = finite ? shortest(rate) : text;
                double accepted = 0;
                if (!finite || !acceptedVatRate(rate, &accepted))
                    return FieldOutcome::Wrong;
                goods.setVatRate(accepted);
                return FieldOutcome::Taken;
            }},
        {QString(),
            [](G &goods, const QString &text, QString *) {
                // A date that cannot be read leaves the goods item without expiry date.
                const QDate date = dateOf(text);
                if (date.isValid())
                    goods.setExpDate(QDateTime(date, QTime(0, 0)));
                return FieldOutcome::Taken;
            }},
        {QStringLiteral("Строка %1: товар с названием [%2] неверное значение максимальной надбавки: [%3]\r\n"),
            numberColumn(&G::setMaximumMarkup, 0, 99)},
        {QStringLiteral("Строка %1: товар с названием [%2] неверное значение надбавки поставщика: [%3]\r\n"),
            numberColumn(&G::setSupplierMarkup, 0, 99)},
        {QStringLiteral("Строка %1: товар с названием [%2] неверное значение массы нетто: [%3]\r\n"),
            numberColumn(&G::setNetto, 0, 9999)},
        {QStringLiteral("Строка %1: товар с названием [%2] неверное значение номера отдела: [%3]\r\n"),
            intColumn(&G::setDepartament, 0, 255)},
        {QString(), textColumn(&G::setMemo)},
    };
    return columns;
}

/**
 * The known goods by barcode (any case) and by Id, made once per reading: a scan of the catalog per
 * line froze the screen for minutes with a big file against a big catalog.
 */
class KnownGoods
{
public:
    /** byId: also index the Ids (JSON entries may carry one). */
    KnownGoods(const QList<Vorel::Goods> &known, bool byId)
        : m_known(known)
    {
        m_rowByBarcode.reserve(known.size());
        if (byId)
            m_rowById.reserve(known.size());
        // From the last row back, so that each key keeps its first row.
        for (int row = int(known.size()) - 1; row >= 0; --row) {
            const Vorel::Goods &goods = known.at(row);
            if (!goods.barcode().isEmpty())
                m_rowByBarcode.insert(folded(goods.barcode()), row);
            if (byId && !goods.id().isEmpty())
                m_rowById.insert(goods.id(), row);
        }
    }

    const Vorel::Goods &at(int row) const { return m_known.at(row); }
    /** The first known goods item with that barcode, any case; -1 when none. An empty barcode matches nothing. */
    int rowOfBarcode(const QString &barcode) const
    {
        return barcode.isEmpty() ? -1 : m_rowByBarcode.value(folded(barcode), -1);
    }
    /** The first known goods item with exactly that Id; -1 when none. */
    int rowOfId(const QString &id) const { return id.isEmpty() ? -1 : m_rowById.value(id, -1); }

private:
    /** The key of a barcode, any case; most barcodes are digits only and stay as they are, uncopied. */
    static QString folded(const QString &barcode)
    {
        for (const QChar c : barcode) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return barcode.toCaseFolded();
        }
        return barcode;
    }

    const QList<Vorel::Goods> &m_known;
    QHash<QString, int> m_rowByBarcode;
    QHash<QString, int> m_rowById;
};

/**
 * A barcode as a file gives it: text as it stands, a number as its digits (files made by scripts write
 * numbers). A number is taken only when it is whole and below 2^53, where a double holds every whole
 * number exactly: past that the digits read back are not those written (12345678901234567890 comes back
 * as 12345678901234567000). False for such a number, with its shortest form in barcode.
 */
bool barcodeOf(const QJsonValue &value, QString *barcode)
{
    if (!value.isDouble()) {
        *barcode = value.toString();
        return true;
    }
    constexpr double kExactLimit = 9007199254740992.0; // 2^53
    const double number = value.toDouble();
    if (std::floor(number) == number && std::fabs(number) < kExactLimit) {
        *barcode = QString::number(qint64(number));
        return true;
    }
    *barcode = QString::number(number, 'g', QLocale::FloatingPointShortest);
    return false;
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

/**
 * The text of a goods list. Spreadsheet programs on Russian systems save CSV in windows-1251 unless
 * told otherwise, so bytes that are not UTF-8 are read as windows-1251 rather than turned into
 * replacement characters that would rename goods. A byte-order mark decides for itself; a file
 * marked UTF-8 that is not, or bytes windows-1251 does not have either, are refused.
 */
bool decodeGoodsText(const QByteArray &bytes, QString *text, QString *message, const QString &path)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        // UTF-16 or UTF-32 with its mark; the mark itself is dropped.
        *text = QStringDecoder(*marked, QStringConverter::Flag::Default)(bytes);
        return true;
    }
    // The decoder drops a leading byte-order mark itself.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (!utf8.hasError()) {
        *text = std::move(decoded);
        return true;
    }
    QTextCodec *windows1251 = QTextCodec::codecForName("Windows-1251");
    if (!marked && windows1251) {
        decoded = windows1251->toUnicode(bytes);
        // The one byte windows-1251 leaves undefined (0x98) comes out as a control character or a replacement.
        const bool undefined = std::any_of(decoded.cbegin(), decoded.cend(),
            [](QChar c) { return c == QChar::ReplacementCharacter || (c.unicode() >= 0x80 && c.unicode() <= 0x9F); });
        if (!undefined) {
            logDebug(kLogTag, nullptr, QStringLiteral("goods file read as windows-1251: ") + path);
            *text = std::move(decoded);
            return true;
        }
    }
    *message
        = QStringLiteral("Ошибка: файл %1 не в кодировке UTF-8 и не в windows-1251; сохраните его в UTF-8").arg(path);
    return false;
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

/** Checks the three required fields of a line and starts its goods item; false with the line's message, if any. */
bool startCsvGoods(const QStringList &fields, int lineNumber, const KnownGoods &known, Vorel::Goods *goods,
    QString *message, bool *counted)
{
    const QString barcode = fields.at(0).trimmed();
    bool isNumber = false;
    const qulonglong code = barcode.toULongLong(&isNumber);
    if (!isNumber || code <= 99) {
        // A heading or a line without a code: passed over quietly and not counted.
        *counted = false;
        return false;
    }
    QString name = fields.at(1).trimmed();
    dequote(name);
    if (name.size() < 3) {
        *message = QStringLiteral("Строка %1: не задано или слишком короткое наименование [%2]\r\n")
                       .arg(QString::number(lineNumber), name);
        return false;
    }
    const QString priceText = fields.at(2).trimmed();
    bool ok = false;
    const double price = priceText.toDouble(&ok);
    if (!ok || !qIsFinite(price) || price < 0) {
        *message
            = QStringLiteral("Строка %1: неверно указана цена [%2]\r\n").arg(QString::number(lineNumber), priceText);
        return false;
    }
    // A known goods item is updated, not replaced: what the line does not give stays as it was.
    const int knownRow = known.rowOfBarcode(barcode);
    *goods = knownRow >= 0 ? known.at(knownRow) : Vorel::Goods();
    goods->setBarcode(barcode);
    goods->setName(name);
    goods->setPrice(price);
    return true;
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

GoodsReading GoodsFileReader::read(const QString &fileNameUrl, const QList<Vorel::Goods> &known)
{
    const QString path = localPath(fileNameUrl);
    if (fileNameUrl.indexOf(QStringLiteral(".csv"), 1) > 0)
        return readCsv(path, known);
    return readJson(path, known);
}

GoodsReading GoodsFileReader::readCsv(const QString &path, const QList<Vorel::Goods> &known)
{
    GoodsReading reading;
    QFile file(path);
    reading.messages = openGoodsFile(&file);
    if (!reading.messages.isEmpty())
        return reading;

    QString text;
    if (!decodeGoodsText(file.readAll(), &text, &reading.messages, path))
        return reading;
    QTextStream stream(&text, QIODevice::ReadOnly);
    const QList<CsvColumn> &columns = optionalColumns();
    const KnownGoods knownGoods(known, false);
    int lineNumber = 0;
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
        Vorel::Goods goods;
        QString message;
        bool counted = true;
        if (!startCsvGoods(fields, lineNumber, knownGoods, &goods, &message, &counted)) {
            if (!counted)
                --reading.readCount;
            reading.messages += message;
            continue;
        }
        FieldOutcome outcome = FieldOutcome::Taken;
        for (int index = 3; index < qMin(int(fields.size()), kCsvFields) && outcome == FieldOutcome::Taken; ++index) {
            const CsvColumn &column = columns.at(index - 3);
            QString shown;
            outcome = column.apply(goods, fields.at(index).trimmed(), &shown);
            if (outcome == FieldOutcome::Wrong)
                reading.messages += column.message.arg(QString::number(lineNumber), goods.name(), shown);
        }
        if (outcome == FieldOutcome::Taken)
            reading.ready.append(std::move(goods));
    }
    appendSummary(&reading);
    logDebug(kLogTag, nullptr,
        QStringLiteral("loadImportFileCSV readed %1 items, ready to import %2 items")
            .arg(QString::number(reading.readCount), QString::number(reading.ready.size())));
    return reading;
}

GoodsReading GoodsFileReader::readJson(const QString &path, const QList<Vorel::Goods> &known)
{
    GoodsReading reading;
    QFile file(path);
    reading.messages = openGoodsFile(&file);
    if (!reading.messages.isEmpty())
        return reading;

    QJsonParseError error;
    const QByteArray bytes = file.readAll();
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        reading.messages = QStringLiteral("Ошибка загрузки JSON: ") + Vorel::jsonErrorText(bytes, error);
        return reading;
    }
    if (!document.isArray()) {
        reading.messages = QStringLiteral("Ошибка формата JSON, не является массивом");
        return reading;
    }
    const QJsonArray entries = document.array();
    const KnownGoods knownGoods(known, true);
    for (int position = 0; position < entries.size(); ++position) {
        ++reading.readCount;
        if (!entries.at(position).isObject()) {
            reading.messages += QStringLiteral("Строка %1: неверный формат\r\n").arg(position + 1);
            continue;
        }
        QJsonObject entry = entries.at(position).toObject();
        // Keys the server keeps for itself never travel from a file into a save; an import adds and
        // updates goods, it never deletes or brings back one.
        entry.remove(QStringLiteral("_id"));
        entry.remove(QStringLiteral("Modified"));
        entry.remove(Vorel::DataObject::kDeleted);
        entry.remove(kUpdateRuleKey);
        const QString entryId = entry.value(Vorel::DataObject::kId).toString();
        QString barcode;
        if (!barcodeOf(entry.value(Vorel::Goods::kBarcode), &barcode)) {
            reading.messages
                += QStringLiteral("Строка %1: штрихкод записан числом [%2], которое нельзя прочитать точно; "
                                  "запишите штрихкод в кавычках\r\n")
                       .arg(QString::number(position + 1), barcode);
            continue;
        }
        if (entry.contains(Vorel::Goods::kBarcode))
            entry.insert(Vorel::Goods::kBarcode, barcode);
        // The rate is checked as in a text file: -1 is stored as 0 %, other rates than the tills know are refused.
        if (const QJsonValue rate = entry.value(Vorel::Goods::kVATrate); rate.isDouble()) {
            double accepted = 0;
            if (!acceptedVatRate(rate.toDouble(), &accepted)) {
                reading.messages += kWrongVatRate.arg(QString::number(position + 1),
                    entry.value(Vorel::Catalog::kName).toString(), shortest(rate.toDouble()));
                continue;
            }
            entry.insert(Vorel::Goods::kVATrate, accepted);
        }

        QString rule = kRuleNew;
        int matched = knownGoods.rowOfId(entryId);
        if (matched >= 0) {
            // The goods item of that Id is updated whatever barcode the entry brings.
            rule = kRuleSameId;
        } else if (const int byBarcode = knownGoods.rowOfBarcode(barcode); byBarcode >= 0) {
            rule = entryId.isEmpty() ? kRuleEmptyId : kRuleOtherId;
            matched = entryId.isEmpty() ? byBarcode : -1;
        }
        if (matched < 0 && !entryId.isEmpty())
            reading.unknownIds.append({position + 1, entryId});
        QJsonObject record = entry;
        if (matched >= 0) {
            // The entry updates the known goods item: only the keys it gives change.
            record = knownGoods.at(matched).toJson(false);
            for (auto it = entry.constBegin(); it != entry.constEnd(); ++it)
                record.insert(it.key(), it.value());
            record.insert(Vorel::DataObject::kId, knownGoods.at(matched).id());
        }
        record.insert(kUpdateRuleKey, rule);
        reading.ready.append(Vorel::Goods(record));
    }
    if (reading.messages.isEmpty()) {
        appendSummary(&reading);
        logDebug(kLogTag, nullptr,
            QStringLiteral("loadImportFileJSON readed %1 items, ready to import %2 items")
                .arg(QString::number(reading.readCount), QString::number(reading.ready.size())));
    }
    return reading;
}

QString GoodsFileReader::refuseDeleted(GoodsReading *reading, Dao *dao)
{
    if (reading->unknownIds.isEmpty() || reading->ready.isEmpty())
        return QString();
    QStringList ids;
    ids.reserve(reading->unknownIds.size());
    for (const auto &entry : std::as_const(reading->unknownIds))
        ids.append(entry.second);
    ids.removeDuplicates();
    const DaoResult<QList<Vorel::Goods>> found = dao->getGoodsByIds(ids);
    if (!found.ok()) {
        reading->ready.clear();
        reading->messages += QStringLiteral("Ошибка проверки удалённых товаров: ") + found.error;
        return found.error;
    }
    QHash<QString, QString> deletedNames;
    for (const Vorel::Goods &goods : found.value) {
        if (goods.deleted())
            deletedNames.insert(goods.id(), goods.name());
    }
    if (deletedNames.isEmpty())
        return QString();
    const bool summarize = reading->messages.isEmpty();
    for (const auto &[number, id] : std::as_const(reading->unknownIds)) {
        const auto deleted = deletedNames.constFind(id);
        if (deleted != deletedNames.constEnd()) {
            reading->messages += QStringLiteral("Строка %1: товар [%2] с идентификатором [%3] удалён; импорт не "
                                                "восстанавливает удалённые товары\r\n")
                                     .arg(QString::number(number), deleted.value(), id);
        }
    }
    reading->ready.removeIf([&](const Vorel::Goods &goods) { return deletedNames.contains(goods.id()); });
    if (summarize)
        appendSummary(reading);
    return QString();
}
