#include "FastAnswerReader.h"

#include "AnswerRows.h"
#include "DataObject.h"

#include "voreldebug.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QVarLengthArray>
#include <QtAlgorithms>

#include <libdeflate.h>
#include <simdjson.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// Every x86-64 processor has SSE2; elsewhere the blocks are classified a byte at a time.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define VR_CLASSIFY_WITH_SSE2
#include <emmintrin.h>
#endif

namespace {
const QString kLogTag = QStringLiteral("FastReader");

// Well below the nesting Qt's parser accepts, so that text Qt refuses for its depth is never read here.
constexpr size_t kMaxDepth = 200;
// Texts that repeat from record to record (units, countries, makers, groups, price kinds, dates) are
// made once; past this many different ones a text is simply made again (as the ordinary reading does).
constexpr size_t kSharedTextsLimit = size_t(Vorel::SharedTexts::kLimit);
constexpr qsizetype kFirstExpansionGuess = 64 * 1024;
constexpr qsizetype kBigAnswerBytes = qsizetype(1) << 20;

using simdjson::dom::element;
using simdjson::dom::element_type;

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
    case element_type::DOUBLE: {
        // Qt's parser keeps a whole number within 64 bits as an integer, however it is written ("1.0",
        // "-0.0", "1e18"): past 2^53 the two are written differently.
        const double number = double(value);
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 && std::trunc(number) == number)
            return QJsonValue(qint64(number));
        return QJsonValue(number);
    }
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

/** The hash of a key for the places of a shape of many keys, read a word at a time: keys are short. */
size_t keyHash(std::string_view key)
{
    constexpr quint64 kMix = 0xff51afd7ed558ccdULL;
    const auto word = [&](size_t at, size_t bytes) {
        quint64 value = 0;
        std::memcpy(&value, key.data() + at, bytes);
        return value;
    };
    const size_t size = key.size();
    quint64 hash = quint64(size) * 0x9e3779b97f4a7c15ULL;
    quint64 last = 0;
    if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8) {
            hash = (hash ^ word(at, 8)) * kMix;
            hash ^= hash >> 32;
        }
        last = word(size - 8, 8);
    } else if (size >= 4) {
        last = word(0, 4) << 32 | word(size - 4, 4);
    } else if (size > 0) {
        last = quint64(uchar(key[0])) << 16 | quint64(uchar(key[size / 2])) << 8 | uchar(key[size - 1]);
    }
    hash = (hash ^ last) * kMix;
    return size_t(hash ^ hash >> 32);
}

/**
 * The hash of a key for the places of a shape of a few keys: its length and three of its bytes. Keys alike
 * there only cost a few more steps through a small table.
 */
size_t smallKeyHash(std::string_view key)
{
    const size_t size = key.size();
    if (size == 0)
        return 0;
    const quint32 bytes = uchar(key[0]) | quint32(uchar(key[size / 2])) << 8 | quint32(uchar(key[size - 1])) << 16
        | quint32(size) << 24;
    return (bytes * 0x9e3779b1u) >> 16;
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

/**
 * What the rows of one answer share: texts and date-times that repeat from record to record, made once,
 * and the shapes of their objects. The texts are keyed by copies: the parser's buffers are reused batch
 * after batch. The shapes hold the parsed keys themselves (a copy per shape costs more than the rest of
 * a row whose keys come in an order of its own) and are forgotten before the next parse.
 */
struct FastAnswerReader::Shared
{
    /** The keys of one kind of object in their order, as rows of one answer repeat them. */
    struct Shape
    {
        std::vector<std::string_view> keys;
        bool repeatsKey = false;
        /**
         * Where each key stands (its last place when it repeats), hashed: a table of places, -1 where empty, at
         * least twice as long as the keys. Finds a key the readings do not, as in rows whose keys come in an
         * order of their own, where every row makes a shape of its own.
         */
        std::vector<int> places;
        /** The keys the record's constructor read, in its order, with where each stood: its next reading. */
        std::vector<std::pair<const char *, qsizetype>> readings;
        /** Which shape holds the slot: a new one takes the place of the oldest while rows are read. */
        quint64 generation = 0;
    };

    QHash<QByteArray, QString> texts;
    QHash<QByteArray, QDateTime> dates;
    std::array<Shape, 4> shapes;
    size_t nextShape = 0;
    quint64 generations = 0;

    QString text(std::string_view view) { return madeOnce(texts, view, [](const QString &text) { return text; }); }

    QDateTime dateTime(std::string_view view)
    {
        return madeOnce(dates, view, &Vorel::AbstractJsonObject::dateTimeFromText);
    }

    /** make of the text of view, made the first time that text comes; empty for an empty text. */
    template <typename Value, typename Make>
    static Value madeOnce(QHash<QByteArray, Value> &made, std::string_view view, const Make &make)
    {
        if (view.empty())
            return Value();
        const auto found = made.constFind(QByteArray::fromRawData(view.data(), qsizetype(view.size())));
        if (found != made.cend())
            return found.value();
        Value value = make(qtText(view));
        if (size_t(made.size()) < kSharedTextsLimit)
            made.insert(QByteArray(view.data(), qsizetype(view.size())), value);
        return value;
    }

    /** Before the rows of another parse are read: the shapes' keys lie in the last one's buffers. */
    void forgetShapes()
    {
        for (Shape &shape : shapes) {
            shape.keys.clear();
            shape.places.clear();
            shape.readings.clear();
            shape.repeatsKey = false;
            shape.generation = ++generations;
        }
        nextShape = 0;
    }

    /** The shape of an object with these keys: one seen before, or a new one in place of the oldest. */
    template <typename Fields> Shape &shapeOf(const Fields &fields)
    {
        for (Shape &shape : shapes) {
            if (shape.keys.size() == size_t(fields.size())
                && std::equal(fields.begin(), fields.end(), shape.keys.begin(),
                    [](const auto &field, std::string_view key) { return field.key == key; }))
                return shape;
        }
        Shape &shape = shapes[nextShape];
        nextShape = (nextShape + 1) % shapes.size();
        shape.readings.clear();
        shape.repeatsKey = false;
        shape.generation = ++generations;
        shape.keys.clear();
        for (const auto &field : fields)
            shape.keys.push_back(field.key);
        // A few keys are looked through faster than hashed.
        if (fields.size() <= kScannedKeys) {
            shape.places.clear();
            for (qsizetype at = 1; at < fields.size() && !shape.repeatsKey; ++at) {
                for (qsizetype before = 0; before < at; ++before)
                    shape.repeatsKey = shape.repeatsKey || fields[before].key == fields[at].key;
            }
            return shape;
        }
        size_t tableSize = 8;
        while (tableSize < 2 * size_t(fields.size()))
            tableSize *= 2;
        shape.places.assign(tableSize, -1);
        for (qsizetype at = 0; at < fields.size(); ++at) {
            const std::string_view key = fields[at].key;
            int &place = shape.places[slotOf(shape, key, [&](int other) { return fields[other].key == key; })];
            if (place >= 0)
                shape.repeatsKey = true;
            place = int(at);
        }
        return shape;
    }

    /** An object of this many keys or fewer has no places: its keys are looked through. */
    static constexpr qsizetype kScannedKeys = 8;
    /** Places of a shape this short take the small hash. */
    static constexpr size_t kSmallPlaces = 64;

    /**
     * The slot of shape's places that holds key, or the empty one where it would go; isKey tells whether the
     * key at a place is key.
     */
    template <typename IsKey> static size_t slotOf(const Shape &shape, std::string_view key, const IsKey &isKey)
    {
        const size_t mask = shape.places.size() - 1;
        const size_t hash = mask < kSmallPlaces ? smallKeyHash(key) : keyHash(key);
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const int place = shape.places[slot];
            if (place < 0 || isKey(place))
                return slot;
        }
    }
};

namespace {

/**
 * The fields of one object of the parsed answer. Each key is found where the same reading found it in the
 * object before (rows repeat their keys in one order); the keys left unread become JSON values only at the
 * end, in the record's kept object.
 */
class ElementFields final : public Vorel::FieldSource
{
public:
    /** The fields of value; none when it is missing (null) or no object. */
    ElementFields(const element *value, FastAnswerReader::Shared &shared)
        : m_shared(shared)
    {
        if (value && value->type() == element_type::OBJECT) {
            for (const simdjson::dom::key_value_pair field : simdjson::dom::object(*value))
                m_fields.append(Field {field.key, field.value, false});
        }
        m_shape = &m_shared.shapeOf(m_fields);
        // Kept apart: the shape's place may go to another one while nested objects are read.
        m_generation = m_shape->generation;
        m_repeatsKey = m_shape->repeatsKey;
    }

    QString text(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value && value->type() == element_type::STRING ? qtText(std::string_view(*value)) : QString();
    }
    QString sharedText(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value && value->type() == element_type::STRING ? m_shared.text(std::string_view(*value)) : QString();
    }
    int integer(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value ? intOf(*value) : 0;
    }
    double number(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value ? numberOf(*value) : 0;
    }
    bool flag(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value && value->type() == element_type::BOOL && bool(*value);
    }
    bool lenientFlag(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value && Vorel::AbstractJsonObject::lenientBool(jsonValueOf(*value));
    }
    QDateTime dateTime(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value && value->type() == element_type::STRING ? m_shared.dateTime(std::string_view(*value))
                                                              : QDateTime();
    }
    QDate date(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value && value->type() == element_type::STRING
            ? Vorel::AbstractJsonObject::dateFromText(qtText(std::string_view(*value)))
            : QDate();
    }
    QJsonValue value(QLatin1String key, Use use) override
    {
        const element *value = read(key, use);
        return value ? jsonValueOf(*value) : QJsonValue(QJsonValue::Undefined);
    }
    qsizetype arraySize(QLatin1String key) override
    {
        const element *value = read(key, Use::Peek);
        return value && value->type() == element_type::ARRAY ? qsizetype(simdjson::dom::array(*value).size()) : 0;
    }
    void readObject(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read) override
    {
        ElementFields fields(this->read(key, use), m_shared);
        read(fields);
    }
    void readArray(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read) override
    {
        const element *value = this->read(key, use);
        if (!value || value->type() != element_type::ARRAY)
            return;
        for (const element entry : simdjson::dom::array(*value)) {
            ElementFields fields(&entry, m_shared);
            read(fields);
        }
    }
    void keepIn(QJsonObject *kept) override { m_kept = kept; }
    void finish() override
    {
        if (!m_kept)
            return;
        // A repeated key that was taken is taken in all its places; the keys taken are the few a record knows.
        std::vector<std::string_view> taken;
        if (m_repeatsKey) {
            for (const Field &field : std::as_const(m_fields)) {
                if (field.taken)
                    taken.push_back(field.key);
            }
        }
        QJsonObject kept;
        for (const Field &field : std::as_const(m_fields)) {
            if (!field.taken && std::find(taken.begin(), taken.end(), field.key) == taken.end())
                kept.insert(m_shared.text(field.key), jsonValueOf(field.value));
        }
        *m_kept = kept;
        m_kept = nullptr;
    }

    struct Field
    {
        std::string_view key;
        element value;
        bool taken;
    };

private:
    // The value at key (a repeated key counts with its last value, as in the object Qt's parser makes), or
    // none; a taken key is marked so.
    const element *read(QLatin1String key, Use use)
    {
        const qsizetype at = find(key);
        if (at < 0)
            return nullptr;
        if (use == Use::Take)
            m_fields[at].taken = true;
        return &m_fields[at].value;
    }

    qsizetype find(QLatin1String key)
    {
        const std::string_view name(key.data(), size_t(key.size()));
        const size_t reading = m_readings++;
        // The slot is this object's shape only while no other shape took it over, which a nested object
        // read in between may have done: then its readings belong to other keys and other positions.
        auto *readings = m_shape->generation == m_generation ? &m_shape->readings : nullptr;
        if (readings && reading < readings->size() && (*readings)[reading].first == key.data() && !m_repeatsKey) {
            const qsizetype at = (*readings)[reading].second;
            if (at >= 0 && at < m_fields.size() && m_fields[at].key == name)
                return at;
        }
        // The object holds the shape's keys in the shape's order: the shape's places are its own.
        const qsizetype found = readings && !m_shape->places.empty() ? m_shape->places[FastAnswerReader::Shared::slotOf(
                                    *m_shape, name, [&](int place) { return m_fields[place].key == name; })]
                                                                     : scan(name);
        if (!readings)
            return found;
        // Only where a key stands is remembered: a missing key is looked for again.
        if (found >= 0 && reading < readings->size())
            (*readings)[reading] = {key.data(), found};
        else if (found >= 0 && reading == readings->size())
            readings->emplace_back(key.data(), found);
        else if (reading == readings->size())
            readings->emplace_back(nullptr, -1);
        return found;
    }

    /** Where name stands (its last place when keys repeat), looked for through the fields; -1 when nowhere. */
    qsizetype scan(std::string_view name) const
    {
        qsizetype found = -1;
        for (qsizetype at = 0; at < m_fields.size(); ++at) {
            if (m_fields[at].key == name) {
                found = at;
                if (!m_repeatsKey)
                    break;
            }
        }
        return found;
    }

    FastAnswerReader::Shared &m_shared;
    QVarLengthArray<Field, 32> m_fields;
    FastAnswerReader::Shared::Shape *m_shape = nullptr;
    quint64 m_generation = 0;
    bool m_repeatsKey = false;
    size_t m_readings = 0;
    QJsonObject *m_kept = nullptr;
};

} // namespace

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

    /**
     * Takes bytes as the text, padded in place: a buffer of its own with room behind its end costs no copy.
     * False when there is no memory for the padding.
     */
    bool adopt(QByteArray &&bytes)
    {
        release();
        const qsizetype size = bytes.size();
        const qsizetype padded = size + qsizetype(simdjson::SIMDJSON_PADDING);
        try {
            bytes.reserve(padded);
            bytes.resize(padded);
        } catch (const std::bad_alloc &) {
            return false;
        }
        m_owned = std::move(bytes);
        m_data = m_owned.data();
        setSize(size);
        return true;
    }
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
        if (!m_owned.isNull()) {
            m_owned = QByteArray();
            m_data = nullptr;
            m_size = 0;
            return;
        }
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
    QByteArray m_owned;
    void *m_map = nullptr;
    size_t m_mapBytes = 0;
};

FastAnswerReader::FastAnswerReader()
    : m_text(std::make_unique<Text>())
{
}

FastAnswerReader::~FastAnswerReader() = default;

QByteArray FastAnswerReader::expandedText() const
{
    return m_expanded ? m_text->view() : QByteArray();
}

bool FastAnswerReader::read(const QByteArray &body, QJsonObject *head, qint64 maxBytes, AnswerRows *rows)
{
    QByteArray copy = body;
    return read(&copy, head, maxBytes, rows);
}

bool FastAnswerReader::decline(const QString &why)
{
    m_declined = why;
    logDebug(kLogTag, this, QStringLiteral("read left to the ordinary reading: %1").arg(why));
    return false;
}

bool FastAnswerReader::expand(const QByteArray &body, qint64 maxBytes)
{
    Text *text = m_text.get();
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
            m_tooLarge = true;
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

bool FastAnswerReader::read(QByteArray *taken, QJsonObject *head, qint64 maxBytes, AnswerRows *rows)
{
    m_declined.clear();
    m_expanded = false;
    m_tooLarge = false;
    m_text->release();
    rows->clear();
    rows->setReceived(false);
    *head = QJsonObject();
    const QByteArray &body = *taken;
    if (body.isEmpty())
        return decline(QStringLiteral("empty body"));

    const qsizetype bodySize = body.size();
    const bool isGzip = body.size() >= 10 && quint8(body.at(0)) == 0x1f && quint8(body.at(1)) == 0x8b;
    if (isGzip) {
        if (!expand(body, maxBytes))
            return false;
    } else {
        // The body itself becomes the text, padded for the parser and open to the batch marks: a copy would
        // hold the answer twice.
        if (!m_text->adopt(std::move(*taken)))
            return decline(QStringLiteral("no memory for %1 bytes of text").arg(bodySize));
        *taken = QByteArray();
    }
    m_expanded = true;
    if (m_text->view().startsWith("\xEF\xBB\xBF"))
        return decline(QStringLiteral("byte order mark"));
    if (holdsTinyNumber(std::string_view(m_text->constData(), size_t(m_text->size()))))
        return decline(QStringLiteral("a number too small for a double"));

    Shared shared;
    m_rowCount = 0;
    QString how = QStringLiteral("in batches");
    if (!readInBatches(shared, head, rows)) {
        rows->clear();
        m_rowCount = 0;
        *head = QJsonObject();
        // A parse of a big text whole holds its tape and texts besides the text and the records; when the
        // batches cannot take it (a value simdjson refuses, mostly), Qt's reading in pieces holds less.
        if (m_text->size() > kBigAnswerBytes)
            return decline(QStringLiteral("a big answer the batches cannot read"));
        how = QStringLiteral("in one piece");
        if (!readWhole(shared, head, rows)) {
            rows->clear();
            *head = QJsonObject();
            return false;
        }
    }
    logDebug(kLogTag, this, QStringLiteral("read %1 bytes, %2 rows %3").arg(bodySize).arg(m_rowCount).arg(how));
    m_expanded = false;
    m_text->release();
    return true;
}

bool FastAnswerReader::readWhole(Shared &shared, QJsonObject *head, AnswerRows *rows)
{
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(m_text->size()), kMaxDepth) != simdjson::SUCCESS)
        return decline(QStringLiteral("no memory for %1 bytes of text").arg(m_text->size()));
    element root;
    const simdjson::error_code parsed
        = parser.parse(reinterpret_cast<const uint8_t *>(m_text->constData()), size_t(m_text->size()), false)
              .get(root);
    if (parsed != simdjson::SUCCESS)
        return decline(QString::fromLatin1(simdjson::error_message(parsed)));
    if (root.type() != element_type::OBJECT)
        return decline(QStringLiteral("the answer is no JSON object"));
    // Batches read before may have left shapes in their parser's buffers.
    shared.forgetShapes();
    // The parsed document holds every text it needs: the text goes before the records are made.
    m_expanded = false;
    m_text->release();

    bool received = false;
    for (const simdjson::dom::key_value_pair field : simdjson::dom::object(root)) {
        if (field.key == "Status" || field.key == "Message") {
            head->insert(qtText(field.key), jsonValueOf(field.value));
        } else if (field.key == "Data") {
            // A repeated "Data" counts with its last value, as in the object Qt's parser makes.
            rows->clear();
            m_rowCount = 0;
            received = false;
            if (field.value.type() != element_type::ARRAY) {
                head->insert(QStringLiteral("Data"), jsonValueOf(field.value));
                continue;
            }
            const simdjson::dom::array data(field.value);
            rows->reserve(qsizetype(data.size()));
            for (const element row : data) {
                ElementFields fields(&row, shared);
                rows->read(fields);
                ++m_rowCount;
            }
            received = true;
            head->insert(QStringLiteral("Data"), QJsonArray());
        }
    }
    rows->setReceived(received);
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

/** Where the 64 bytes of a block hold the characters that shape JSON, one bit per byte. */
struct BlockMasks
{
    quint64 quote = 0;
    quint64 backslash = 0;
    /** Brackets and braces, opening or closing. */
    quint64 bracket = 0;
    /** Only when asked for. */
    quint64 comma = 0;
};

BlockMasks masksOf(const char *block, bool commas)
{
    BlockMasks masks;
#ifdef VR_CLASSIFY_WITH_SSE2
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i comma = _mm_set1_epi8(',');
    // "[" and "{", "]" and "}" differ only in the bit 0x20.
    const __m128i lowerCase = _mm_set1_epi8(0x20);
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const auto bits
        = [](__m128i equal, int chunk) { return quint64(quint32(_mm_movemask_epi8(equal))) << (16 * chunk); };
    for (int chunk = 0; chunk < 4; ++chunk) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * chunk));
        const __m128i folded = _mm_or_si128(bytes, lowerCase);
        masks.quote |= bits(_mm_cmpeq_epi8(bytes, quote), chunk);
        masks.backslash |= bits(_mm_cmpeq_epi8(bytes, backslash), chunk);
        masks.bracket |= bits(_mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)), chunk);
        if (commas)
            masks.comma |= bits(_mm_cmpeq_epi8(bytes, comma), chunk);
    }
#else
    for (int at = 0; at < 64; ++at) {
        const char c = block[at];
        const quint64 bit = quint64(1) << at;
        masks.quote |= c == '"' ? bit : 0;
        masks.backslash |= c == '\\' ? bit : 0;
        masks.bracket |= c == '{' || c == '[' || c == '}' || c == ']' ? bit : 0;
        masks.comma |= commas && c == ',' ? bit : 0;
    }
#endif
    return masks;
}

/**
 * The characters of the block that a backslash escapes; escapedNext carries a backslash that ends the
 * block into the next one. A run of backslashes escapes every other one and, when its length is odd, the
 * character after it.
 */
quint64 escapedOf(quint64 backslash, quint64 &escapedNext)
{
    constexpr quint64 kEvenBits = 0x5555555555555555ULL;
    backslash &= ~escapedNext;
    const quint64 followsEscape = backslash << 1 | escapedNext;
    const quint64 oddStarts = backslash & ~kEvenBits & ~followsEscape;
    const quint64 evenRuns = oddStarts + backslash;
    escapedNext = evenRuns < oddStarts ? 1 : 0;
    return (kEvenBits ^ evenRuns << 1) & followsEscape;
}

/** Each bit set from a set bit of bits on to the next one (included) clear: the insides of the quotes. */
quint64 prefixXor(quint64 bits)
{
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

/**
 * Walks the elements of an array in blocks of 64 bytes, telling strings and nesting apart, so that a
 * batch is cut only at a separator of the array itself whatever its elements hold.
 */
class ArrayScanner
{
public:
    /** Scans the size bytes of text from just inside the array's opening bracket at open. */
    ArrayScanner(const char *text, qsizetype size, qsizetype open)
        : m_text(text)
        , m_size(size)
        , m_at(open + 1)
    {
    }

    /**
     * The first separator of the array at or after from, or the array's closing bracket when that comes
     * first; -1 when the text ends inside the array or closes it with a brace.
     */
    qsizetype next(qsizetype from)
    {
        // Each scan starts just past the opening bracket or a separator: inside the array, outside a string.
        int depth = 1;
        quint64 inString = 0;
        quint64 escapedNext = 0;
        for (qsizetype at = m_at; at < m_size; at += 64) {
            char tail[64];
            const char *block = m_text + at;
            if (m_size - at < 64) {
                std::memset(tail, 0, sizeof tail);
                std::memcpy(tail, block, size_t(m_size - at));
                block = tail;
            }
            // Separators count only from the place asked for on.
            const BlockMasks masks = masksOf(block, at + 64 > from);
            quint64 quotes = masks.quote;
            if (masks.backslash | escapedNext)
                quotes &= ~escapedOf(masks.backslash, escapedNext);
            const quint64 strings = prefixXor(quotes) ^ inString;
            inString = quint64(qint64(strings) >> 63);
            quint64 marks = (masks.bracket | masks.comma) & ~strings;
            while (marks) {
                const qsizetype mark = at + qCountTrailingZeroBits(marks);
                marks &= marks - 1;
                const char c = m_text[mark];
                if (c == ',') {
                    if (depth == 1 && mark >= from) {
                        m_at = mark + 1;
                        return mark;
                    }
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (--depth == 0) {
                    m_at = m_size;
                    return c == ']' ? mark : -1;
                }
            }
        }
        m_at = m_size;
        return -1;
    }

private:
    const char *m_text;
    qsizetype m_size;
    qsizetype m_at;
};

} // namespace

// A parse of the whole text makes the parser's tape and texts as large as the answer again, and memory
// freshly touched costs more than the parse itself. The rows are parsed instead a megabyte at a time,
// into the same buffers: each batch runs from one element separator of the "Data" array to another,
// marked for the parse as the brackets of a smaller array. The separators are found by following the
// strings and the nesting from the array's bracket on, so rows of any key order and nesting are cut
// alike; each batch must still parse as an array, and what lies around the array is checked by parsing
// it with an empty array in its place. Anything else is read in one piece.
bool FastAnswerReader::readInBatches(Shared &shared, QJsonObject *head, AnswerRows *rows)
{
    Text &buffer = *m_text;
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

    ArrayScanner scanner(raw, size, open);
    qsizetype begin = open;
    qsizetype close = -1;
    while (close < 0) {
        const qsizetype end = scanner.next(begin + kBatchBytes);
        if (end < 0)
            return false;
        const bool last = raw[end] == ']';
        element batch;
        simdjson::error_code error;
        shared.forgetShapes();
        {
            const ByteMark openMark(raw + begin, '[');
            const ByteMark closeMark(raw + end, ']');
            error = parser.parse(reinterpret_cast<const uint8_t *>(raw + begin), size_t(end - begin + 1), false)
                        .get(batch);
        }
        if (error != simdjson::SUCCESS || batch.type() != element_type::ARRAY)
            return false;
        const simdjson::dom::array batchRows(batch);
        // A batch by a separator holds an element: "[1,]" or "[,1]" is no array.
        if (batchRows.size() == 0 && (begin != open || !last))
            return false;
        // The list is made about as long as the answer needs after the first batch, not grown step by step.
        if (begin == open && last) {
            rows->reserve(qsizetype(batchRows.size()));
        } else if (begin == open) {
            const double bytesPerRow = double(end - begin) / double(qMax<size_t>(1, batchRows.size()));
            rows->reserve(qsizetype(batchRows.size()) + qsizetype(double(size - end) / bytesPerRow * 1.05) + 16);
        }
        for (const element row : batchRows) {
            ElementFields fields(&row, shared);
            rows->read(fields);
            ++m_rowCount;
        }
        begin = end;
        if (last)
            close = end;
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
    rows->setReceived(true);
    return true;
}
