#include "FastAnswerReader.h"

#include "AnswerNumbers.h"
#include "AnswerRows.h"
#include "ArrayScanner.h"
#include "ElementFields.h"
#include "ElementValues.h"
#include "SharedRowParts.h"

#include "voreldebug.h"

#include <QJsonArray>
#include <QJsonValue>

#include <libdeflate.h>
#include <simdjson.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace {
const QString kLogTag = QStringLiteral("FastReader");

// Well below the nesting Qt's parser accepts, so that text Qt refuses for its depth is never read here.
constexpr size_t kMaxDepth = 200;
constexpr qsizetype kFirstExpansionGuess = 64 * 1024;
constexpr qsizetype kBigAnswerBytes = qsizetype(1) << 20;

using ElementValues::jsonValueOf;
using ElementValues::qtText;
using simdjson::dom::element;
using simdjson::dom::element_type;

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
    /**
     * Gives the whole huge pages between from and to back to the system, in a text of memory of its own: the
     * rows read there are records now, and the text and the records together were most of the peak. Those
     * bytes read as zeros afterwards (see discarded()).
     */
    void discard(qsizetype from, qsizetype to)
    {
#ifdef Q_OS_LINUX
        if (!m_map || to <= from)
            return;
        const auto address = reinterpret_cast<quintptr>(m_data);
        const quintptr first = (address + quintptr(from) + kHugePage - 1) / kHugePage * kHugePage;
        const quintptr last = (address + quintptr(to)) / kHugePage * kHugePage;
        if (first < last && madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED) == 0)
            m_discarded = true;
#else
        Q_UNUSED(from);
        Q_UNUSED(to);
#endif
    }
    /** True when part of the text was given back: it must be expanded again to be read. */
    bool discarded() const
    {
        return m_discarded;
    }
    void release()
    {
        m_discarded = false;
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
    bool m_discarded = false;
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

bool FastAnswerReader::discardRead(qsizetype from, qsizetype to)
{
    if (m_expanded)
        m_text->discard(from, to);
    return m_expanded && m_text->discarded();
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
    if (AnswerNumbers::holdsTinyNumber(std::string_view(m_text->constData(), size_t(m_text->size()))))
        return decline(QStringLiteral("a number too small for a double"));

    SharedRowParts shared;
    m_rowCount = 0;
    QString how = QStringLiteral("in batches");
    if (!readInBatches(shared, head, rows)) {
        rows->clear();
        m_rowCount = 0;
        *head = QJsonObject();
        // The batches read gave their pages back; whoever reads the text next gets it whole.
        if (m_text->discarded() && !expand(body, maxBytes)) {
            m_expanded = false;
            return false;
        }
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

bool FastAnswerReader::readWhole(SharedRowParts &shared, QJsonObject *head, AnswerRows *rows)
{
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(m_text->size()), kMaxDepth) != simdjson::SUCCESS)
        return decline(QStringLiteral("no memory for %1 bytes of text").arg(m_text->size()));
    element root;
    const simdjson::error_code parsed
        = parser.parse(reinterpret_cast<const uint8_t *>(m_text->constData()), size_t(m_text->size()), false).get(root);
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

// The '[' of the "Data" array of the root: everything before it, closed with an empty array, parses as an object
// whose last key it is. -1 when none of the first few "Data" keys is that one.
qsizetype dataArrayOpen(const QByteArray &text, simdjson::dom::parser &parser)
{
    constexpr int kTries = 16;
    const qsizetype size = text.size();
    qsizetype searchFrom = 0;
    for (int tries = 0; tries < kTries; ++tries) {
        const qsizetype key = text.indexOf("\"Data\"", searchFrom);
        if (key < 0)
            return -1;
        searchFrom = key + 1;
        qsizetype at = skipSpace(text, key + 6);
        if (at >= size || text.at(at) != ':')
            continue;
        at = skipSpace(text, at + 1);
        if (at >= size || text.at(at) != '[')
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
            return at;
    }
    return -1;
}

// Makes room for the rows once the first batch is parsed: about as many as the answer needs, judged by the
// bytes per row of that batch, rather than growing the list step by step.
void reserveRows(AnswerRows *rows, size_t batchRows, bool whole, qsizetype batchBytes, qsizetype bytesLeft)
{
    if (whole) {
        rows->reserve(qsizetype(batchRows));
        return;
    }
    const double bytesPerRow = double(batchBytes) / double(qMax<size_t>(1, batchRows));
    rows->reserve(qsizetype(batchRows) + qsizetype(double(bytesLeft) / bytesPerRow * 1.05) + 16);
}

// The answer's head ("Status", "Message" and an empty "Data") from what lies around its "Data" array, from open
// to close: with an empty array in its place, it must be an answer with one "Data". False when it is not.
bool readAnswerHead(
    const QByteArray &text, qsizetype open, qsizetype close, simdjson::dom::parser &parser, QJsonObject *head)
{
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
    return true;
}

} // namespace

// A parse of the whole text makes the parser's tape and texts as large as the answer again, and memory
// freshly touched costs more than the parse itself. The rows are parsed instead a megabyte at a time,
// into the same buffers: each batch runs from one element separator of the "Data" array to another,
// marked for the parse as the brackets of a smaller array. The separators are found by following the
// strings and the nesting from the array's bracket on, so rows of any key order and nesting are cut
// alike; each batch must still parse as an array, and what lies around the array is checked by parsing
// it with an empty array in its place. Anything else is read in one piece.
bool FastAnswerReader::readInBatches(SharedRowParts &shared, QJsonObject *head, AnswerRows *rows)
{
    Text &buffer = *m_text;
    constexpr qsizetype kBatchBytes = qsizetype(1) << 20;
    // Searched through a view; the batch marks are written through raw.
    const QByteArray text = buffer.view();
    const qsizetype size = text.size();
    char *raw = buffer.data();
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(qMin(size, 2 * kBatchBytes)), kMaxDepth) != simdjson::SUCCESS)
        return false;
    const qsizetype open = dataArrayOpen(text, parser);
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
        if (begin == open)
            reserveRows(rows, batchRows.size(), last, end - begin, size - end);
        for (const element row : batchRows) {
            ElementFields fields(&row, shared);
            rows->read(fields);
            ++m_rowCount;
        }
        // The rows up to this separator are read; the text around the array is still to be checked.
        buffer.discard(open + 1, end);
        begin = end;
        if (last)
            close = end;
    }
    if (!readAnswerHead(text, open, close, parser, head))
        return false;
    rows->setReceived(true);
    return true;
}
