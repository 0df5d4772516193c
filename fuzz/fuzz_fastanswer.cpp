// The fast reader of goods answers against the ordinary reading: the same body, gzip or not, read by
// FastAnswerReader and by QJsonDocument with the Goods(QJsonObject) constructor, in both server modes.
// An input beginning with '[' is a list of goods placed a megabyte into the "Data" array, so that the
// reading in batches cuts through it.
//
// Properties: a declined read says why; a read that succeeds is one the ordinary reading also
// succeeds on, with the same "Status", "Message" and "Data" and goods equal field by field, kept keys
// and price entries included; a plain body and its gzip form read alike. The rows of a plain body read
// as records of other kinds (journal documents, rest and sales rows, checks, shifts and warehouse
// documents with their nested records, cash server settings) give the records of the ordinary reading too.
// The piecewise reading (Qt's parser a batch of rows at a time) of a plain body reads what Qt reads of it
// whole: the same head and goods, and a refusal only where Qt refuses the text.

#include "AnswerRows.h"
#include "CashServerSettings.h"
#include "CashShift.h"
#include "Check.h"
#include "FastAnswerReader.h"
#include "FuzzSupport.h"
#include "Goods.h"
#include "GoodsDifference.h"
#include "JCashDocument.h"
#include "PiecewiseAnswerReader.h"
#include "RecordDifference.h"
#include "RepRestGoodsItemPlain.h"
#include "RepSalesItemPlain.h"
#include "WhDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

namespace {

constexpr qint64 kMaxBytes = qint64(16) << 20;

/**
 * The gzip form of text, one member, or nothing for no text (as WsRequester::compress() gives). Packed in
 * pieces: compress() copies the text and makes room for as much again, which costs a long answer a tenth of
 * its run under the sanitizers.
 */
QByteArray gzip(const QByteArray &text)
{
    if (text.isEmpty())
        return text;
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        VrFuzz::fail("zlib cannot start packing", QString());
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    stream.avail_in = uInt(text.size());
    QByteArray packed;
    int result = Z_OK;
    while (result == Z_OK) {
        char chunk[65536];
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = deflate(&stream, Z_FINISH);
        packed.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        VrFuzz::fail("zlib cannot pack the body", QString::number(result));
    return packed;
}

/** The text of one gzip member; false when zlib cannot expand the body as exactly one member. */
bool gunzip(const QByteArray &body, QByteArray *text)
{
    z_stream stream {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    QByteArray out;
    int result = Z_OK;
    while (result == Z_OK && out.size() <= kMaxBytes) {
        char chunk[65536];
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    *text = out;
    return whole;
}

using GoodsDifference::difference;

/** Qt's reading of one text, made at the first check that needs it and shared by the others. */
class QtReading
{
public:
    explicit QtReading(const QByteArray &text)
        : m_text(text)
    {
    }
    const QJsonDocument &document()
    {
        parse();
        return m_document;
    }
    const QJsonParseError &error()
    {
        parse();
        return m_error;
    }

private:
    void parse()
    {
        if (m_parsed)
            return;
        m_document = QJsonDocument::fromJson(m_text, &m_error);
        m_parsed = true;
    }

    const QByteArray &m_text;
    bool m_parsed = false;
    QJsonDocument m_document;
    QJsonParseError m_error {};
};

struct Reading
{
    bool ok = false;
    QJsonObject head;
    bool hasGoods = false;
    QList<Vorel::Goods> goods;
};

Reading fastRead(const QByteArray &body)
{
    FastAnswerReader reader;
    RecordRows<Vorel::Goods> rows;
    Reading reading;
    reading.ok = reader.read(body, &reading.head, kMaxBytes, &rows);
    if (!reading.ok && reader.declined().isEmpty())
        VrFuzz::fail("a declined read without a reason", QString());
    if (reading.ok && !reader.declined().isEmpty())
        VrFuzz::fail("a read that succeeded gives a reason to decline", reader.declined());
    reading.hasGoods = rows.received();
    reading.goods = rows.take();
    return reading;
}

void compare(const Reading &fast, QtReading &qt, const char *form)
{
    const QJsonParseError &error = qt.error();
    const QJsonDocument &document = qt.document();
    if (error.error != QJsonParseError::NoError || !document.isObject())
        VrFuzz::fail("the fast reader took an answer the ordinary reading refuses",
            QString::fromLatin1(form) + QLatin1Char(' ') + error.errorString());
    const QJsonObject parsed = document.object();
    for (const QLatin1String key : {QLatin1String("Status"), QLatin1String("Message")}) {
        if (fast.head.value(key) != parsed.value(key) || fast.head.contains(key) != parsed.contains(key))
            VrFuzz::fail(
                "a top key differs from the ordinary reading", QString::fromLatin1(form) + QLatin1Char(' ') + key);
    }
    const QJsonValue data = parsed.value(QLatin1String("Data"));
    if (fast.hasGoods != data.isArray())
        VrFuzz::fail("goods taken from a \"Data\" that is no array, or missed in one", QString::fromLatin1(form));
    if (!fast.hasGoods) {
        if (fast.head.value(QLatin1String("Data")) != data)
            VrFuzz::fail("\"Data\" differs from the ordinary reading", QString::fromLatin1(form));
        return;
    }
    const QJsonArray rows = data.toArray();
    if (fast.goods.size() != rows.size())
        VrFuzz::fail("another number of goods than the ordinary reading",
            QStringLiteral("%1: %2 against %3").arg(QLatin1String(form)).arg(fast.goods.size()).arg(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString why = difference(fast.goods.at(i), Vorel::Goods(rows.at(i).toObject()));
        if (!why.isEmpty())
            VrFuzz::fail("a goods item differs from the ordinary reading",
                QStringLiteral("%1, row %2 (retail %3): %4")
                    .arg(QLatin1String(form))
                    .arg(i)
                    .arg(Vorel::retailServerMode)
                    .arg(why));
    }
}

void checkSame(const Reading &a, const Reading &b)
{
    if (a.ok != b.ok || a.head != b.head || a.hasGoods != b.hasGoods || a.goods.size() != b.goods.size())
        VrFuzz::fail("a plain body and its gzip form read differently", QString());
    for (qsizetype i = 0; i < a.goods.size(); ++i) {
        const QString why = difference(a.goods.at(i), b.goods.at(i));
        if (!why.isEmpty())
            VrFuzz::fail("a plain body and its gzip form give other goods", why);
    }
}

/** The rows of a body the fast reader took, read as records of another kind by both readers. */
template <typename R> void compareAs(const QByteArray &body, const QJsonArray &rows, const char *kind)
{
    FastAnswerReader reader;
    RecordRows<R> fastRows;
    QJsonObject head;
    if (!reader.read(body, &head, kMaxBytes, &fastRows) || !fastRows.received())
        VrFuzz::fail("rows read as goods are declined as another kind", QLatin1String(kind));
    const QList<R> records = fastRows.take();
    if (records.size() != rows.size())
        VrFuzz::fail("another number of records than the ordinary reading", QLatin1String(kind));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString why = RecordDifference::difference(records.at(i), R(rows.at(i).toObject()), rows.at(i));
        if (!why.isEmpty())
            VrFuzz::fail("a record differs from the ordinary reading",
                QStringLiteral("%1, row %2: %3").arg(QLatin1String(kind)).arg(i).arg(why));
    }
}

/** The piecewise reading of a plain body against Qt's reading of it whole. */
void comparePiecewise(const QByteArray &text, QtReading &qt)
{
    RecordRows<Vorel::Goods> rows;
    QJsonObject answer;
    const PiecewiseAnswerReader::Outcome outcome = PiecewiseAnswerReader::read(text, &answer, &rows);
    const bool received = rows.received();
    const QList<Vorel::Goods> goods = rows.take();
    if (outcome != PiecewiseAnswerReader::Outcome::Read) {
        if (!answer.isEmpty() || received || !goods.isEmpty())
            VrFuzz::fail("the piecewise reading left rows or a head behind", QString());
    }
    if (outcome == PiecewiseAnswerReader::Outcome::NotSplit)
        return;
    const QJsonParseError &error = qt.error();
    const QJsonObject whole = qt.document().object();
    if (outcome == PiecewiseAnswerReader::Outcome::Refused) {
        if (error.error == QJsonParseError::NoError)
            VrFuzz::fail("the piecewise reading refuses an answer Qt reads", QString());
        return;
    }
    if (error.error != QJsonParseError::NoError)
        VrFuzz::fail("the piecewise reading took an answer Qt refuses", error.errorString());
    QJsonObject head = whole;
    head.insert(QStringLiteral("Data"), QJsonArray());
    if (answer != head || !received)
        VrFuzz::fail("the piecewise reading gives another head than Qt", QString());
    const QJsonArray qtRows = whole.value(QLatin1String("Data")).toArray();
    if (goods.size() != qtRows.size())
        VrFuzz::fail("the piecewise reading gives another number of goods than Qt",
            QStringLiteral("%1 against %2").arg(goods.size()).arg(qtRows.size()));
    for (qsizetype i = 0; i < goods.size(); ++i) {
        const QString why = difference(goods.at(i), Vorel::Goods(qtRows.at(i).toObject()));
        if (!why.isEmpty())
            VrFuzz::fail("a goods item read piecewise differs from Qt's", QStringLiteral("row %1: %2").arg(i).arg(why));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    QByteArray body = VrFuzz::bytes(data, size);
    const bool big = body.startsWith('[');
    if (big) {
        // Spaces, not a long text: they cost the ordinary reading nothing, so the run stays quick.
        static const QByteArray lead
            = "{\"Status\":\"OK\",\"Message\":\"\",\"Data\":[{\"Id\":\"lead\"}," + QByteArray(1100000, ' ');
        QByteArray framed;
        framed.reserve(lead.size() + body.size() + 1);
        framed.append(lead).append(QByteArrayView(body).sliced(1)).append('}');
        body = framed;
    }
    const bool isGzip = body.size() >= 10 && quint8(body.at(0)) == 0x1f && quint8(body.at(1)) == 0x8b;

    // What does not depend on the server mode is made once for both: the expanded or packed form and Qt's reading.
    QByteArray text;
    const bool expanded = isGzip && gunzip(body, &text);
    const QByteArray packed = isGzip ? QByteArray() : gzip(body);
    QtReading qt(isGzip ? text : body);

    const QList<bool> modes = big ? QList<bool> {bool(size % 2)} : QList<bool> {false, true};
    for (const bool retail : modes) {
        Vorel::retailServerMode = retail;
        const Reading fast = fastRead(body);
        if (isGzip) {
            if (fast.ok) {
                if (!expanded)
                    VrFuzz::fail("the fast reader took a gzip body zlib cannot expand", QString());
                compare(fast, qt, "gzip");
            }
            continue;
        }
        if (fast.ok)
            compare(fast, qt, "plain");
        comparePiecewise(body, qt);
        checkSame(fast, fastRead(packed));
        if (fast.ok && fast.hasGoods && !retail) {
            const QJsonArray rows = qt.document().object().value(QLatin1String("Data")).toArray();
            compareAs<Vorel::JCashDocument>(body, rows, "journal");
            compareAs<Vorel::RepRestGoodsItemPlain>(body, rows, "rests");
            compareAs<Vorel::RepSalesItemPlain>(body, rows, "sales");
            compareAs<Vorel::Check>(body, rows, "checks");
            compareAs<Vorel::CashShift>(body, rows, "shifts");
            compareAs<Vorel::WhDocument>(body, rows, "warehouse");
            compareAs<Vorel::CashServerSettings>(body, rows, "cash servers");
        }
    }
    Vorel::retailServerMode = false;
    return 0;
}
