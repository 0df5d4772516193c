// The server's answer as it arrives: the body, gzip or not, goes through WsRequester::send exactly
// as a network reply would bring it, so the expansion and the reading of {"Status", "Message",
// "Data"} are the program's own. The network is replaced by a manager whose replies hold the input.
//
// Properties: send() always answers with "Status" "OK" or "ERR"; an "ERR" answer has a text
// "Message"; given rows to read into, the answer is the same, except that rows it took leave an empty
// array in "Data", and the goods it took equal those made of the rows of the answer read without rows;
// compress() followed by uncompress() gives the input back.

#include "AnswerRows.h"
#include "CannedNetwork.h"
#include "FuzzSupport.h"
#include "Goods.h"
#include "GoodsDifference.h"
#include "WsRequester.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

namespace {

/**
 * How many bytes the gzip members at the start of body expand to, as far as zlib gets; 0 for a body that
 * is no gzip.
 */
qint64 expandedSize(const QByteArray &body)
{
    qint64 total = 0;
    qsizetype at = 0;
    z_stream stream {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return total;
    while (body.size() - at >= 2 && quint8(body.at(at)) == 0x1f && quint8(body.at(at + 1)) == 0x8b) {
        inflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData() + at));
        stream.avail_in = uInt(body.size() - at);
        int result = Z_OK;
        while (result == Z_OK) {
            char chunk[16384];
            stream.next_out = reinterpret_cast<Bytef *>(chunk);
            stream.avail_out = sizeof chunk;
            result = inflate(&stream, Z_NO_FLUSH);
            total += qint64(sizeof chunk - stream.avail_out);
        }
        if (result != Z_STREAM_END)
            break;
        at = body.size() - qsizetype(stream.avail_in);
    }
    inflateEnd(&stream);
    return total;
}

/**
 * The answer limit for body: out of its reach, as the program's gigabyte is out of reach of any input, yet
 * small. uncompress() makes room for the size a gzip trailer states, up to the limit; a fuzzed trailer states
 * up to 4 GB, and AddressSanitizer takes seconds to map, poison and unmap a gigabyte. The margin covers the
 * fast reader's inflater, which takes a few missing bytes at the end for zeros before it gives up.
 */
qint64 answerLimit(const QByteArray &body)
{
    return qMax(qint64(body.size()), expandedSize(body)) + 64 * 1024;
}

void checkAnswer(const QJsonObject &answer, const char *when)
{
    const QString status = answer.value(QLatin1String("Status")).toString();
    if (status != QLatin1String("OK") && status != QLatin1String("ERR"))
        VrFuzz::fail(when, QStringLiteral("status [%1]").arg(status));
    if (status == QLatin1String("ERR") && !answer.value(QLatin1String("Message")).isString())
        VrFuzz::fail(when, QStringLiteral("ERR without a text message"));
}

// The answer of body read with rows: the same as without, but for the rows taken.
void checkWithRows(WsRequester *requester, const QJsonObject &request, const QJsonObject &plain)
{
    RecordRows<Vorel::Goods> rows;
    QJsonObject answer = requester->send(request, &rows);
    checkAnswer(answer, "answer read with rows");
    // An answer that is no success carries no "Data", whatever rows were read.
    if (rows.received() && answer.value(QLatin1String("Status")).toString() == QLatin1String("OK")) {
        if (answer.value(QLatin1String("Data")) != QJsonValue(QJsonArray()))
            VrFuzz::fail("rows taken, but \"Data\" holds more than an empty array", QString());
        const QList<Vorel::Goods> goods = rows.take();
        const QJsonArray plainRows = plain.value(QLatin1String("Data")).toArray();
        if (goods.size() != plainRows.size())
            VrFuzz::fail("another number of rows taken than the answer holds", QString());
        for (qsizetype i = 0; i < goods.size(); ++i) {
            const QString why = GoodsDifference::difference(goods.at(i), Vorel::Goods(plainRows.at(i).toObject()));
            if (!why.isEmpty())
                VrFuzz::fail("a row taken differs from the answer's", QStringLiteral("row %1: %2").arg(i).arg(why));
        }
        answer.insert(QStringLiteral("Data"), plain.value(QLatin1String("Data")));
    }
    if (answer != plain)
        VrFuzz::fail("the answer read with rows differs",
            QString::fromUtf8(QJsonDocument(answer).toJson()) + QString::fromUtf8(QJsonDocument(plain).toJson()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VrFuzz::init();
    static CannedNetwork *network = new CannedNetwork;
    static WsRequester *requester = [] {
        auto *created = new WsRequester;
        created->networkManager = network;
        created->setTokenContext(QStringLiteral("fuzz-token"), QStringLiteral("http://127.0.0.1:9/"));
        return created;
    }();

    const QByteArray input = VrFuzz::bytes(data, size);
    const QJsonObject request {{QStringLiteral("Action"), QStringLiteral("Ping")}};

    requester->maxAnswerBytes = answerLimit(input);
    network->setAnswers({input});
    network->setError(QNetworkReply::NoError);
    const QJsonObject plain = requester->send(request);
    checkAnswer(plain, "answer of a reply without a network error");
    checkWithRows(requester, request, plain);

    network->setError(QNetworkReply::InternalServerError);
    checkAnswer(requester->send(request), "answer of a reply with a network error");

    // The same body as a well-formed gzip stream: the JSON reading behind the expansion.
    QByteArray packed = input;
    requester->compress(packed);
    if (requester->uncompress(packed) != input)
        VrFuzz::fail("compress and uncompress do not give the body back", QString::fromLatin1(input.toHex()));
    requester->maxAnswerBytes = answerLimit(packed);
    network->setAnswers({packed});
    network->setError(QNetworkReply::NoError);
    const QJsonObject unpacked = requester->send(request);
    checkAnswer(unpacked, "answer of a gzip reply");
    checkWithRows(requester, request, unpacked);
    return 0;
}
