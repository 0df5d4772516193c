#include "FastAnswerReader.h"

#include "voreldebug.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>

#include <libdeflate.h>
#include <simdjson.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

namespace {
const QString kLogTag = QStringLiteral("FastReader");

// Well below the nesting Qt's parser accepts, so that text Qt refuses for its depth is never read here.
constexpr size_t kMaxDepth = 200;
// Texts that repeat from record to record (units, countries, makers, groups, price kinds, dates) are
// made once; past this many different ones a text is simply made again.
constexpr size_t kSharedTextsLimit = 100000;
constexpr qsizetype kFirstExpansionGuess = 64 * 1024;

using simdjson::dom::element;
using simdjson::dom::element_type;

enum class GoodsKey
{
    Unknown,
    Id,
    Deleted,
    Name,
    FractionFlag,
    Measure,
    FractionMeasure,
    Price,
    Barcode,
    Country,
    Manufacturer,
    ExpDate,
    SalesGroup,
    VendorCode,
    Sale,
    RatingFlag,
    MarkType,
    VATrate,
    Departament,
    Netto,
    Prices,
    MaximumMarkup,
    SupplierMarkup,
    Memo,
};

struct KeyName
{
    std::string_view text;
    GoodsKey key;
};

constexpr KeyName kGoodsKeys[] = {
    {"Id", GoodsKey::Id},
    {"Deleted", GoodsKey::Deleted},
    {"Name", GoodsKey::Name},
    {"FractionFlag", GoodsKey::FractionFlag},
    {"Measure", GoodsKey::Measure},
    {"FractionMeasure", GoodsKey::FractionMeasure},
    {"Price", GoodsKey::Price},
    {"Barcode", GoodsKey::Barcode},
    {"Country", GoodsKey::Country},
    {"Manufacturer", GoodsKey::Manufacturer},
    {"ExpDate", GoodsKey::ExpDate},
    {"SalesGroup", GoodsKey::SalesGroup},
    {"VendorCode", GoodsKey::VendorCode},
    {"Sale", GoodsKey::Sale},
    {"RatingFlag", GoodsKey::RatingFlag},
    {"MarkType", GoodsKey::MarkType},
    {"VATrate", GoodsKey::VATrate},
    {"Departament", GoodsKey::Departament},
    {"Netto", GoodsKey::Netto},
    {"Prices", GoodsKey::Prices},
    {"MaximumMarkup", GoodsKey::MaximumMarkup},
    {"SupplierMarkup", GoodsKey::SupplierMarkup},
    {"Memo", GoodsKey::Memo},
};

// Keys come in the same order from record to record: the key after the last one found is tried first.
GoodsKey goodsKey(std::string_view text, size_t *next)
{
    constexpr size_t kCount = sizeof(kGoodsKeys) / sizeof(kGoodsKeys[0]);
    for (size_t tried = 0; tried < kCount; ++tried) {
        const size_t at = (*next + tried) % kCount;
        if (kGoodsKeys[at].text == text) {
            *next = at + 1;
            return kGoodsKeys[at].key;
        }
    }
    return GoodsKey::Unknown;
}

QString qtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The conversions below give what QJsonValue gives for the value Qt's parser makes of the same text:
// an integer literal within 64 bits is an integer, every other number a double.

double numberOf(const element &value)
{
    switch (value.type()) {
    case element_type::INT64:
        return double(int64_t(value));
    case element_type::UINT64:
        return double(uint64_t(value));
    case element_type::DOUBLE:
        return double(value);
    default:
        return 0;
    }
}

// QJsonValue::toInt: an integer within int, or a double that is a whole number within int; else 0.
int intOf(const element &value)
{
    switch (value.type()) {
    case element_type::INT64: {
        const int64_t number = int64_t(value);
        return number >= INT_MIN && number <= INT_MAX ? int(number) : 0;
    }
    case element_type::DOUBLE: {
        const double number = double(value);
        if (!(number >= double(INT_MIN) && number < -double(INT_MIN)))
            return 0;
        const int whole = int(number);
        return double(whole) == number ? whole : 0;
    }
    default:
        return 0;
    }
}

bool isNull(const element &value)
{
    return value.type() == element_type::NULL_VALUE;
}

QJsonValue jsonValueOf(const element &value)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case element_type::BOOL:
        return QJsonValue(bool(value));
    case element_type::INT64:
        return QJsonValue(qint64(int64_t(value)));
    case element_type::UINT64:
        return QJsonValue(double(uint64_t(value)));
    case element_type::DOUBLE:
        return QJsonValue(double(value));
    case element_type::STRING:
        return QJsonValue(qtText(std::string_view(value)));
    case element_type::ARRAY: {
        QJsonArray array;
        for (const element child : simdjson::dom::array(value))
            array.append(jsonValueOf(child));
        return array;
    }
    case element_type::OBJECT: {
        QJsonObject object;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(value))
            object.insert(qtText(field.key), jsonValueOf(field.value));
        return object;
    }
    }
    return QJsonValue();
}

// The ordinary reader refuses a number too small for a double (nonzero digits that read as 0), where
// this parser reads 0. Such a number has a negative exponent of 200 or more, or 64 zeros in a row;
// each of those places is read as the ordinary reader reads a number, and an answer holding a
// refused one is left to the ordinary reader, so both readers give the same outcome.
bool isNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True for text written as one JSON number, so that a run such as "3e-4567-89" of an Id is not taken for one.
bool isJsonNumber(std::string_view s)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        return i > from;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    if (i < s.size() && s[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == s.size();
}

// Reads the run of number characters around at; true when it is a number the ordinary reader would
// refuse. end gets the run's end.
bool refusedNumberAround(std::string_view text, size_t at, size_t *end)
{
    size_t begin = at;
    while (begin > 0 && isNumberCharacter(text[begin - 1]))
        --begin;
    *end = at;
    while (*end < text.size() && isNumberCharacter(text[*end]))
        ++*end;
    // A number stands between the punctuation of JSON; a run joined to a letter or a quote is inside a text.
    const auto isBeforeNumber
        = [](char c) { return c == ':' || c == '[' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto isAfterNumber
        = [](char c) { return c == ']' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if ((begin > 0 && !isBeforeNumber(text[begin - 1])) || (*end < text.size() && !isAfterNumber(text[*end])))
        return false;
    const std::string_view run = text.substr(begin, *end - begin);
    if (!isJsonNumber(run))
        return false;
    bool ok = false;
    QByteArray::fromRawData(run.data(), qsizetype(run.size())).toDouble(&ok);
    return !ok;
}

bool holdsTinyNumber(std::string_view text)
{
    static const std::string_view kZeros("0000000000000000000000000000000000000000000000000000000000000000", 64);
    static const std::boyer_moore_horspool_searcher zerosSearcher(kZeros.begin(), kZeros.end());
    size_t end = 0;
    for (auto hit = std::search(text.begin(), text.end(), zerosSearcher); hit != text.end();
         hit = std::search(text.begin() + qMax(end, size_t(hit - text.begin()) + 1), text.end(), zerosSearcher)) {
        if (refusedNumberAround(text, size_t(hit - text.begin()), &end))
            return true;
    }
    for (size_t at = text.find('-'); at != std::string_view::npos; at = text.find('-', at + 1)) {
        if (at == 0 || (text[at - 1] != 'e' && text[at - 1] != 'E'))
            continue;
        size_t digit = at + 1;
        while (digit < text.size() && text[digit] == '0')
            ++digit;
        size_t digits = 0;
        while (digit + digits < text.size() && text[digit + digits] >= '0' && text[digit + digits] <= '9')
            ++digits;
        const bool large = digits > 3 || (digits == 3 && text[digit] >= '2');
        if (large && refusedNumberAround(text, at, &end))
            return true;
    }
    return false;
}

} // namespace

/** Makes the records of one parsed answer; its shared texts point into the parser's buffers. */
struct FastAnswerReader::Walker
{
    // Keyed by copies of the texts: the parser's buffers are reused batch after batch.
    QHash<QByteArray, QString> sharedTexts;
    QHash<QByteArray, QDateTime> sharedDates;
    size_t nextKey = 0;

    QString text(const element &value)
    {
        if (value.type() != element_type::STRING)
            return QString();
        return qtText(std::string_view(value));
    }

    // For values that repeat: one QString shared by every record that holds the same text.
    QString sharedText(const element &value)
    {
        if (value.type() != element_type::STRING)
            return QString();
        return shared(std::string_view(value));
    }

    QString shared(std::string_view view)
    {
        if (view.empty())
            return QString();
        const auto found = sharedTexts.constFind(QByteArray::fromRawData(view.data(), qsizetype(view.size())));
        if (found != sharedTexts.cend())
            return found.value();
        QString made = qtText(view);
        if (size_t(sharedTexts.size()) < kSharedTextsLimit)
            sharedTexts.insert(QByteArray(view.data(), qsizetype(view.size())), made);
        return made;
    }

    QDateTime dateTime(const element &value)
    {
        if (value.type() != element_type::STRING)
            return QDateTime();
        const std::string_view view(value);
        if (view.empty())
            return QDateTime();
        const auto found = sharedDates.constFind(QByteArray::fromRawData(view.data(), qsizetype(view.size())));
        if (found != sharedDates.cend())
            return found.value();
        const QDateTime made = Vorel::AbstractJsonObject::dateTimeFromText(qtText(view));
        if (size_t(sharedDates.size()) < kSharedTextsLimit)
            sharedDates.insert(QByteArray(view.data(), qsizetype(view.size())), made);
        return made;
    }

    bool lenientBool(const element &value)
    {
        if (value.type() == element_type::BOOL)
            return bool(value);
        if (value.type() == element_type::STRING)
            return qtText(std::string_view(value)).toLower() == QLatin1String("true");
        return false;
    }

    Vorel::PriceInGoodCls priceEntry(const element &value)
    {
        if (value.type() != element_type::OBJECT)
            return Vorel::PriceInGoodCls(QString(), QString(), false, 0, QJsonObject());
        QString priceId;
        QString name;
        bool special = false;
        double price = 0;
        QJsonObject kept;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(value)) {
            if (field.key == "PriceId")
                priceId = sharedText(field.value);
            else if (field.key == "Name")
                name = sharedText(field.value);
            else if (field.key == "SpecialPrice")
                special = field.value.type() == element_type::BOOL && bool(field.value);
            else if (field.key == "Price")
                price = numberOf(field.value);
            else
                kept.insert(qtText(field.key), jsonValueOf(field.value));
        }
        return Vorel::PriceInGoodCls(priceId, name, special, price, kept);
    }

    Vorel::Goods goods(const element &value)
    {
        if (value.type() != element_type::OBJECT)
            return Vorel::Goods(QString(), false, QString(), QJsonObject());
        QString id;
        bool deleted = false;
        QString name;
        QJsonObject kept;
        // Each field as the QJsonObject constructor reads it; a repeated key counts with its last value,
        // as in the object Qt's parser makes.
        int fractionFlag = 0;
        QString measure;
        QString fractionMeasure;
        double price = 0;
        QString barcode;
        QString country;
        QString manufacturer;
        QDateTime expDate;
        QString salesGroup;
        QString vendorCode;
        bool sale = false;
        int ratingFlag = 0;
        int markType = 0;
        double vatRate = -1;
        int departament = 0;
        double netto = 0;
        QList<Vorel::PriceInGoodCls> prices;
        bool pricesSeen = false;
        double maximumMarkup = 0;
        double supplierMarkup = 0;
        QString memo;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(value)) {
            const element &v = field.value;
            switch (goodsKey(field.key, &nextKey)) {
            case GoodsKey::Id:
                id = text(v);
                break;
            case GoodsKey::Deleted:
                deleted = lenientBool(v);
                break;
            case GoodsKey::Name:
                name = text(v);
                break;
            case GoodsKey::FractionFlag:
                fractionFlag = intOf(v);
                break;
            case GoodsKey::Measure:
                measure = sharedText(v);
                break;
            case GoodsKey::FractionMeasure:
                fractionMeasure = sharedText(v);
                break;
            case GoodsKey::Price:
                price = numberOf(v);
                break;
            case GoodsKey::Barcode:
                barcode = text(v);
                break;
            case GoodsKey::Country:
                country = sharedText(v);
                break;
            case GoodsKey::Manufacturer:
                manufacturer = sharedText(v);
                break;
            case GoodsKey::ExpDate:
                expDate = dateTime(v);
                break;
            case GoodsKey::SalesGroup:
                salesGroup = sharedText(v);
                break;
            case GoodsKey::VendorCode:
                vendorCode = text(v);
                break;
            case GoodsKey::Sale:
                sale = lenientBool(v);
                break;
            case GoodsKey::RatingFlag:
                ratingFlag = intOf(v);
                break;
            case GoodsKey::MarkType:
                markType = intOf(v);
                break;
            case GoodsKey::VATrate:
                // A null rate means "no VAT"; any other non-number counts as a zero rate.
                vatRate = isNull(v) ? -1 : numberOf(v);
                break;
            case GoodsKey::Departament:
                departament = intOf(v);
                break;
            case GoodsKey::Netto:
                netto = numberOf(v);
                break;
            case GoodsKey::Prices:
                // Outside a retail server the price list stays among the kept keys, as the server sent it.
                if (!Vorel::retailServerMode) {
                    kept.insert(QStringLiteral("Prices"), jsonValueOf(v));
                    break;
                }
                pricesSeen = true;
                prices.clear();
                if (v.type() == element_type::ARRAY) {
                    const simdjson::dom::array entries(v);
                    prices.reserve(qsizetype(entries.size()));
                    for (const element entry : entries)
                        prices.append(priceEntry(entry));
                }
                break;
            case GoodsKey::MaximumMarkup:
                maximumMarkup = numberOf(v);
                break;
            case GoodsKey::SupplierMarkup:
                supplierMarkup = numberOf(v);
                break;
            case GoodsKey::Memo:
                memo = text(v);
                break;
            case GoodsKey::Unknown:
                kept.insert(shared(field.key), jsonValueOf(v));
                break;
            }
        }
        Vorel::Goods record(id, deleted, name, kept);
        record.setFractionFlag(fractionFlag);
        record.setMeasure(measure);
        record.setFractionMeasure(fractionMeasure);
        record.setPrice(price);
        record.setBarcode(barcode);
        record.setCountry(country);
        record.setManufacturer(manufacturer);
        record.setExpDate(expDate);
        record.setSalesGroup(salesGroup);
        record.setVendorCode(vendorCode);
        record.setSale(sale);
        record.setRatingFlag(ratingFlag);
        record.setMarkType(markType);
        record.setVatRate(vatRate);
        record.setDepartament(departament);
        record.setNetto(netto);
        if (pricesSeen)
            record.setPrices(prices);
        record.setMaximumMarkup(maximumMarkup);
        record.setSupplierMarkup(supplierMarkup);
        record.setMemo(memo);
        return record;
    }
};

/**
 * The answer's text with simdjson's padding behind it. A large text goes into memory of huge pages where
 * the system gives them: faulting in a hundred megabytes of fresh small pages costs several times the
 * expansion that fills them (and Qt's own reading pays that price for its copy of the text).
 */
class FastAnswerReader::Text
{
public:
    Text() = default;
    ~Text() { release(); }
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;

    /** Room for size bytes and the padding; the bytes are undefined. False when there is no memory. */
    bool allocate(qsizetype size)
    {
        release();
        const size_t bytes = size_t(size) + simdjson::SIMDJSON_PADDING;
#ifdef Q_OS_LINUX
        if (bytes >= kHugeTextBytes) {
            const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            void *mapped
                = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) {
                m_map = mapped;
                m_mapBytes = rounded + kHugePage;
                const auto address = reinterpret_cast<quintptr>(mapped);
                m_data = reinterpret_cast<char *>((address + kHugePage - 1) / kHugePage * kHugePage);
                // Only a hint: without it the pages are small and everything works the same.
                madvise(m_data, rounded, MADV_HUGEPAGE);
            }
        }
#endif
        if (!m_data)
            m_data = static_cast<char *>(std::malloc(bytes));
        if (!m_data)
            return false;
        m_size = size;
        return true;
    }
    void release()
    {
#ifdef Q_OS_LINUX
        if (m_map) {
            munmap(m_map, m_mapBytes);
            m_map = nullptr;
            m_data = nullptr;
        }
#endif
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
    }
    /** Sets the length of the text (within the room allocated) and zeroes the padding behind it. */
    void setSize(qsizetype size)
    {
        m_size = size;
        std::memset(m_data + size, 0, simdjson::SIMDJSON_PADDING);
    }
    char *data()
    {
        return m_data;
    }
    const char *constData() const
    {
        return m_data;
    }
    qsizetype size() const
    {
        return m_size;
    }
    /** The text for reading, without a copy; valid while the text is. */
    QByteArray view() const
    {
        return QByteArray::fromRawData(m_data, m_size);
    }

private:
    static constexpr size_t kHugeTextBytes = size_t(4) << 20;
    static constexpr size_t kHugePage = size_t(2) << 20;

    char *m_data = nullptr;
    qsizetype m_size = 0;
    void *m_map = nullptr;
    size_t m_mapBytes = 0;
};

FastAnswerReader::FastAnswerReader() = default;

FastAnswerReader::~FastAnswerReader() = default;

QList<Vorel::Goods> FastAnswerReader::takeGoods()
{
    QList<Vorel::Goods> goods;
    goods.swap(m_goods);
    return goods;
}

bool FastAnswerReader::decline(const QString &why)
{
    m_declined = why;
    m_goods.clear();
    m_hasGoods = false;
    logDebug(kLogTag, this, QStringLiteral("read left to the ordinary reading: %1").arg(why));
    return false;
}

bool FastAnswerReader::expand(const QByteArray &body, qint64 maxBytes, Text *text)
{
    // The gzip trailer gives the expanded size (modulo 4 GiB): usually one pass is enough.
    const auto *tail = reinterpret_cast<const uchar *>(body.constData() + body.size() - 4);
    const qint64 stated = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
    qint64 room = qMin(maxBytes, qMax(stated, kFirstExpansionGuess));

    libdeflate_decompressor *inflater = libdeflate_alloc_decompressor();
    if (!inflater)
        return decline(QStringLiteral("no memory for the decompressor"));
    while (true) {
        if (!text->allocate(qsizetype(room))) {
            libdeflate_free_decompressor(inflater);
            return decline(QStringLiteral("no memory for %1 bytes of text").arg(room));
        }
        size_t usedIn = 0;
        size_t madeOut = 0;
        const libdeflate_result result = libdeflate_gzip_decompress_ex(
            inflater, body.constData(), size_t(body.size()), text->data(), size_t(room), &usedIn, &madeOut);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE && room < maxBytes) {
            room = qMin(maxBytes, room * 2);
            continue;
        }
        libdeflate_free_decompressor(inflater);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
            text->release();
            return decline(QStringLiteral("expands beyond %1 bytes").arg(maxBytes));
        }
        if (result != LIBDEFLATE_SUCCESS) {
            text->release();
            return decline(QStringLiteral("damaged gzip (%1)").arg(int(result)));
        }
        // Further members or padding after the first: the ordinary reading knows how to take them.
        if (qsizetype(usedIn) != body.size()) {
            text->release();
            return decline(QStringLiteral("more than one gzip member"));
        }
        text->setSize(qsizetype(madeOut));
        return true;
    }
}

bool FastAnswerReader::read(const QByteArray &body, QJsonObject *head, qint64 maxBytes)
{
    m_goods.clear();
    m_hasGoods = false;
    m_declined.clear();
    *head = QJsonObject();
    if (body.isEmpty())
        return decline(QStringLiteral("empty body"));

    const bool isGzip = body.size() >= 10 && quint8(body.at(0)) == 0x1f && quint8(body.at(1)) == 0x8b;
    Text text;
    if (isGzip) {
        if (!expand(body, maxBytes, &text))
            return false;
    } else {
        // A text of our own, padded for the parser and open to the batch marks.
        if (!text.allocate(body.size()))
            return decline(QStringLiteral("no memory for %1 bytes of text").arg(body.size()));
        std::memcpy(text.data(), body.constData(), size_t(body.size()));
        text.setSize(body.size());
    }
    if (text.view().startsWith("\xEF\xBB\xBF"))
        return decline(QStringLiteral("byte order mark"));
    if (holdsTinyNumber(std::string_view(text.constData(), size_t(text.size()))))
        return decline(QStringLiteral("a number too small for a double"));

    Walker walker;
    if (readInBatches(text, walker, head)) {
        logDebug(kLogTag, this,
            QStringLiteral("read %1 bytes, %2 goods")
                .arg(QString::number(body.size()), QString::number(m_goods.size())));
        return true;
    }
    m_goods.clear();
    m_hasGoods = false;
    *head = QJsonObject();
    return readWhole(text, walker, head) ? true : false;
}

bool FastAnswerReader::readWhole(Text &text, Walker &walker, QJsonObject *head)
{
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(text.size()), kMaxDepth) != simdjson::SUCCESS)
        return decline(QStringLiteral("no memory for %1 bytes of text").arg(text.size()));
    element root;
    const simdjson::error_code parsed
        = parser.parse(reinterpret_cast<const uint8_t *>(text.constData()), size_t(text.size()), false).get(root);
    // The parsed document holds every text it needs: the text goes before the records are made.
    text.release();
    if (parsed != simdjson::SUCCESS)
        return decline(QString::fromLatin1(simdjson::error_message(parsed)));
    if (root.type() != element_type::OBJECT)
        return decline(QStringLiteral("the answer is no JSON object"));

    for (const simdjson::dom::key_value_pair field : simdjson::dom::object(root)) {
        if (field.key == "Status" || field.key == "Message") {
            head->insert(qtText(field.key), jsonValueOf(field.value));
        } else if (field.key == "Data") {
            m_goods.clear();
            m_hasGoods = false;
            if (field.value.type() != element_type::ARRAY) {
                head->insert(QStringLiteral("Data"), jsonValueOf(field.value));
                continue;
            }
            const simdjson::dom::array rows(field.value);
            m_goods.reserve(qsizetype(rows.size()));
            for (const element row : rows)
                m_goods.append(walker.goods(row));
            m_hasGoods = true;
            head->insert(QStringLiteral("Data"), QJsonArray());
        }
    }
    logDebug(kLogTag, this, QStringLiteral("read %1 goods in one piece").arg(m_goods.size()));
    return true;
}

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

qsizetype skipSpace(const QByteArray &text, qsizetype at)
{
    while (at < text.size() && isSpace(text.at(at)))
        ++at;
    return at;
}

/** Puts a byte into the text for one parse and the old one back afterwards. */
class ByteMark
{
public:
    ByteMark(char *at, char mark)
        : m_at(at)
        , m_saved(*at)
    {
        *at = mark;
    }
    ~ByteMark() { *m_at = m_saved; }
    ByteMark(const ByteMark &) = delete;
    ByteMark &operator=(const ByteMark &) = delete;

private:
    char *m_at;
    char m_saved;
};

} // namespace

// A parse of the whole text makes the parser's tape and texts as large as the answer again, and memory
// freshly touched costs more than the parse itself. The goods are parsed instead a megabyte at a time,
// into the same buffers: each batch runs from one element separator of the "Data" array to another,
// marked for the parse as the brackets of a smaller array. The cuts are found by where elements begin;
// a batch is taken only when it parses as an array, which it does only when both cuts are separators
// of the "Data" array itself, and what lies around the array is checked by parsing it with an empty
// array in its place. Anything else is read in one piece.
bool FastAnswerReader::readInBatches(Text &buffer, Walker &walker, QJsonObject *head)
{
    constexpr qsizetype kBatchBytes = qsizetype(1) << 20;
    constexpr int kTries = 16;
    // Searched through a view; the batch marks are written through raw.
    const QByteArray text = buffer.view();
    const qsizetype size = text.size();
    char *raw = buffer.data();
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(qMin(size, 2 * kBatchBytes)), kMaxDepth) != simdjson::SUCCESS)
        return false;

    // The "Data" key of the root: everything before it, closed with an empty array, parses as an object
    // whose last key it is.
    qsizetype open = -1;
    qsizetype searchFrom = 0;
    for (int tries = 0; tries < kTries && open < 0; ++tries) {
        const qsizetype key = text.indexOf("\"Data\"", searchFrom);
        if (key < 0)
            return false;
        searchFrom = key + 1;
        qsizetype at = skipSpace(text, key + 6);
        if (at >= size || raw[at] != ':')
            continue;
        at = skipSpace(text, at + 1);
        if (at >= size || raw[at] != '[')
            continue;
        const QByteArray probe = text.left(at) + "[]}";
        element probeRoot;
        if (parser.parse(probe.constData(), size_t(probe.size()), true).get(probeRoot) != simdjson::SUCCESS
            || probeRoot.type() != element_type::OBJECT)
            continue;
        std::string_view lastKey;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(probeRoot))
            lastKey = field.key;
        if (lastKey == "Data")
            open = at;
    }
    if (open < 0)
        return false;

    qsizetype close = -1;
    const qsizetype first = skipSpace(text, open + 1);
    if (first >= size)
        return false;
    if (raw[first] == ']')
        close = first;
    // Elements are found by how the first one begins ({"Id": for goods); other arrays go in one batch.
    QByteArray opener;
    if (raw[first] == '{') {
        const qsizetype colon = text.indexOf(':', first);
        if (colon > first && colon - first < 64)
            opener = text.mid(first, colon - first + 1);
    }
    qsizetype begin = open;
    qsizetype lastBracket = size;
    while (close < 0) {
        qsizetype from = begin + kBatchBytes;
        bool taken = false;
        for (int tries = 0; !taken; ++tries) {
            if (tries >= kTries)
                return false;
            const qsizetype hit = !opener.isEmpty() && from < size ? text.indexOf(opener, from) : -1;
            qsizetype end = -1;
            bool last = false;
            if (hit >= 0) {
                qsizetype before = hit - 1;
                while (before > begin && isSpace(raw[before]))
                    --before;
                from = hit + 1;
                if (before <= begin || raw[before] != ',')
                    continue;
                end = before;
            } else {
                // The last batch ends at the array's own bracket: the last one of the text that gives an array.
                last = true;
                lastBracket = QByteArrayView(raw, lastBracket).lastIndexOf(']');
                if (lastBracket <= begin)
                    return false;
                end = lastBracket;
            }
            element batch;
            simdjson::error_code error;
            {
                const ByteMark openMark(raw + begin, '[');
                const ByteMark closeMark(raw + end, ']');
                error = parser.parse(reinterpret_cast<const uint8_t *>(raw + begin), size_t(end - begin + 1), false)
                            .get(batch);
            }
            if (error != simdjson::SUCCESS || batch.type() != element_type::ARRAY)
                continue;
            const simdjson::dom::array rows(batch);
            // The list is made about as long as the answer needs after the first batch, not grown step by step.
            if (begin == open && !last) {
                const double bytesPerRow = double(end - begin) / double(qMax<size_t>(1, rows.size()));
                m_goods.reserve(qsizetype(rows.size()) + qsizetype(double(size - end) / bytesPerRow * 1.05) + 16);
            }
            for (const element row : rows)
                m_goods.append(walker.goods(row));
            taken = true;
            begin = end;
            if (last)
                close = end;
        }
    }

    // What lies around the array, with an empty array in its place, must be an answer with one "Data".
    const QByteArray outside = text.left(open) + "[]" + text.mid(close + 1);
    element root;
    if (parser.parse(outside.constData(), size_t(outside.size()), true).get(root) != simdjson::SUCCESS
        || root.type() != element_type::OBJECT)
        return false;
    int dataKeys = 0;
    QJsonObject top;
    for (const simdjson::dom::key_value_pair field : simdjson::dom::object(root)) {
        if (field.key == "Status" || field.key == "Message")
            top.insert(qtText(field.key), jsonValueOf(field.value));
        else if (field.key == "Data")
            ++dataKeys;
    }
    if (dataKeys != 1)
        return false;
    top.insert(QStringLiteral("Data"), QJsonArray());
    *head = top;
    m_hasGoods = true;
    return true;
}
