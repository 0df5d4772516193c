#include "WsRequester.h"

#include "AddressTexts.h"
#include "DataObject.h"
#include "FastAnswerReader.h"
#include "PiecewiseAnswerReader.h"
#include "SecretMask.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include <zlib.h>

namespace {
const QString kLogTag = QStringLiteral("WS_REQ   ");

constexpr int kGzipWindowBits = 15 + 16; // deflate window of 32 KiB inside a gzip wrapper
constexpr int kChunk = 16384;
constexpr int kLoggedAnswerBytes = 100;
// The excerpt of an answer in the log is masked before it is cut, over this much more text, so that
// a secret that begins inside the excerpt is found whole.
constexpr int kMaskedExcerptMargin = 4096;
// A server's message goes to the operator and into log lines: one of megabytes is cut to what can be read.
constexpr qsizetype kMessageChars = 500;

// A find or a pipeline only reads (the program's pipelines never write), so it may go out again on a fresh
// connection when a kept-alive one closes unanswered: a server closes idle connections on its own timer,
// and a request sent at that moment would otherwise fail for nothing. Every other action reaches the
// server at most once.
ServerExchange::Resend resendOf(const QJsonObject &request)
{
    const QJsonValue action = request.value(QLatin1String("Action"));
    return action == QLatin1String("find") || action == QLatin1String("pipeline")
        ? ServerExchange::Resend::OnClosedConnection
        : ServerExchange::Resend::Never;
}

// The values of the conditions on secret keys of a request (the proof of "auth" on "Password"): a
// server that echoes the request must not bring them into the log.
QStringList secretsOf(const QJsonObject &request)
{
    QStringList secrets;
    for (const QJsonValue &condition : request.value(QLatin1String("Conditions")).toArray()) {
        const QString name = condition.toObject().value(QLatin1String("Name")).toString();
        const QJsonValue value = condition.toObject().value(QLatin1String("Value"));
        if (Vorel::isSecretKey(name) && value.isString() && !value.toString().isEmpty())
            secrets.append(value.toString());
    }
    return secrets;
}

} // namespace

WsRequester::WsRequester(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("sys"));
}

WsRequester::~WsRequester()
{
    delete networkManager;
}

void WsRequester::setTokenContext(const QString &newToken, const QString &newServerUrl)
{
    token = newToken;
    serverUrl = newServerUrl;
    logDebug(kLogTag, this, QStringLiteral("set token context ***"));
}

void WsRequester::ensureNetworkManager()
{
    if (networkManager && networkManager->thread() != QThread::currentThread()) {
        delete networkManager;
        networkManager = nullptr;
    }
    if (!networkManager)
        networkManager = new QNetworkAccessManager;
}

void WsRequester::waitForAnswers()
{
    ServerExchange::waitForAnswers(networkManager);
}

QNetworkRequest WsRequester::actionRequest() const
{
    QNetworkRequest httpRequest(QUrl(serverUrl).resolved(QUrl(QStringLiteral("/tr"))));
    // A null value would drop the header altogether; the server expects it even when empty.
    QByteArray tokenHeader = token.toLatin1();
    if (tokenHeader.isNull())
        tokenHeader = QByteArray("");
    httpRequest.setRawHeader("Client-Application-Id", tokenHeader);
    httpRequest.setRawHeader("Client-Application-Type", "retail");
    httpRequest.setRawHeader("Content-Type", "application/json");
    if (gzipEnabled)
        httpRequest.setRawHeader("Content-Encoding", "gzip");
    return httpRequest;
}

QJsonObject WsRequester::send(const QJsonObject &request, AnswerRows *rows)
{
    ensureNetworkManager();
    ServerExchange::Result received;
    Outcome outcome = exchange(request, &received);
    const QStringList secrets = QStringList {token} + secretsOf(request);
    outcome.parsed = readAnswer(&received, rows, secrets, &outcome);
    maskMessage(&outcome.parsed, secrets);
    return answerOf(std::move(outcome));
}

WsRequester::Outcome WsRequester::exchange(const QJsonObject &request, ServerExchange::Result *received)
{
    QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    if (gzipEnabled)
        compress(body);

    // The transport's own failures (silence, size, a closed connection, a redirect) are named as such.
    Outcome outcome;
    QPointer<QNetworkReply> reply
        = ServerExchange::send(networkManager, actionRequest(), "POST", body, resendOf(request),
            {answerTimeoutMs, exchangeTimeoutMs, maxAnswerBytes, &m_exchangeStop}, received, &outcome.failure);
    m_answered = received->answered;

    outcome.networkFailed = true;
    outcome.networkErrorText = QStringLiteral("Operation canceled");
    if (reply) {
        outcome.networkFailed = reply->error() != QNetworkReply::NoError;
        // The network library names the whole address, with any password written into it.
        outcome.networkErrorText = Vorel::maskCredentialsOf(reply->errorString(), serverUrl);
        delete reply.data();
    }
    return outcome;
}

QJsonObject WsRequester::readAnswer(
    ServerExchange::Result *received, AnswerRows *rows, const QStringList &secrets, Outcome *outcome)
{
    QJsonObject parsed;
    std::optional<FastAnswerReader> fastReader;
    if (outcome->failure.isEmpty() && rows)
        fastReader.emplace();
    // The reader takes a plain body over rather than copying it.
    const bool rawRead = fastReader && fastReader->read(&received->body, &parsed, maxAnswerBytes, rows);
    bool expandedByFastReader = false;
    QByteArray expanded = rawRead
        ? QByteArray()
        : expandedAnswer(received, fastReader ? &*fastReader : nullptr, &expandedByFastReader, &outcome->failure);
    logExcerpt(expanded, secrets);

    QJsonParseError parseError {};
    if (!rawRead)
        parseError = parseExpanded(
            &expanded, received, fastReader && expandedByFastReader ? &*fastReader : nullptr, rows, &parsed);
    // A server may well send a number no double holds (1e400, 1e-400): the answer is whole and well formed,
    // so the operator learns what stopped its reading and where, not that it lacks a status.
    if (parseError.error == QJsonParseError::IllegalNumber)
        outcome->unreadable = maskSecrets(ServerExchange::unreadableNumberText(expanded, parseError), secrets);
    if (!outcome->unreadable.isEmpty())
        logWarning(
            kLogTag, this, QStringLiteral("Answer unreadable: %1").arg(outcome->unreadable.section(u'\n', 0, 0)));
    // The answer is held once, as parsed: its text goes before the caller makes records of it.
    expanded = QByteArray();
    received->body = QByteArray();
    return parsed;
}

QByteArray WsRequester::expandedAnswer(
    ServerExchange::Result *received, FastAnswerReader *fastReader, bool *byFastReader, QString *failure)
{
    // A text the fast reader expanded (or took) before it declined is not expanded again.
    QByteArray expanded = fastReader ? fastReader->expandedText() : QByteArray();
    *byFastReader = !expanded.isNull();
    QString expandError;
    if (fastReader && fastReader->tooLarge()) {
        logWarning(kLogTag, this,
            QStringLiteral("UnZip stopped: %1 bytes expand beyond %2 bytes")
                .arg(received->body.size())
                .arg(maxAnswerBytes));
        expandError = ServerExchange::tooLargeText(maxAnswerBytes);
    } else if (failure->isEmpty() && expanded.isNull())
        expanded = uncompress(received->body, &expandError);
    if (failure->isEmpty())
        *failure = expandError;
    // The expanded text is all that is read from here on, but for the fast reader's, whose rows may give their
    // memory back as they are read (see parseExpanded).
    if (!expanded.isNull() && !*byFastReader)
        received->body = QByteArray();
    return expanded;
}

void WsRequester::logExcerpt(const QByteArray &expanded, const QStringList &secrets)
{
    // Masked before it is cut: a secret cut in two would no longer be recognised.
    // Both cuts keep whole characters: half a letter would be logged as a replacement mark.
    const QString excerpt
        = maskSecrets(QString::fromUtf8(leftWholeUtf8(expanded, kLoggedAnswerBytes + kMaskedExcerptMargin)), secrets);
    logDebug(kLogTag, this,
        QStringLiteral("Received answer: ") + QString::fromUtf8(leftWholeUtf8(excerpt.toUtf8(), kLoggedAnswerBytes)));
}

QJsonParseError WsRequester::parseExpanded(QByteArray *expanded, const ServerExchange::Result *received,
    FastAnswerReader *expandedBy, AnswerRows *rows, QJsonObject *parsed)
{
    QJsonParseError parseError {};
    // Rows the fast reader left are read by Qt's parser a batch at a time: a whole document of a big answer
    // holds several times its text. Rows that are records no longer hold their text in memory where the fast
    // reader expanded it, as on its own path.
    bool rowsDiscarded = false;
    std::function<void(qsizetype, qsizetype)> rowsRead;
    if (expandedBy) {
        rowsRead = [expandedBy, &rowsDiscarded](qsizetype from, qsizetype to) {
            rowsDiscarded = expandedBy->discardRead(from, to) || rowsDiscarded;
        };
    }
    const PiecewiseAnswerReader::Outcome piecewise = rows && !expanded->isEmpty()
        ? PiecewiseAnswerReader::read(*expanded, parsed, rows, &parseError, rowsRead)
        : PiecewiseAnswerReader::Outcome::NotSplit;
    if (piecewise == PiecewiseAnswerReader::Outcome::Read)
        logDebug(kLogTag, this, QStringLiteral("Answer rows read in pieces"));
    else if (piecewise == PiecewiseAnswerReader::Outcome::NotSplit) {
        // Pieces that turned out not to match the whole gave their text back: it is expanded again.
        if (rowsDiscarded)
            *expanded = uncompress(received->body);
        *parsed = QJsonDocument::fromJson(*expanded, &parseError).object();
    }
    return parseError;
}

void WsRequester::maskMessage(QJsonObject *parsed, const QStringList &secrets) const
{
    // A server's message may echo what it was sent, the token or the proof among it; it goes on to the operator and
    // into log lines everywhere, so the secrets are masked once, here.
    // Masked before it is cut to what can be read, as the excerpt is. A value taken out of the answer refers to the
    // answer's data: none lives on as the answer changes, which would copy the whole answer, its "Data" too.
    if (!parsed->value(QLatin1String("Message")).isString())
        return;
    const QString message = parsed->value(QLatin1String("Message")).toString();
    const qsizetype masked = kMessageChars + kMaskedExcerptMargin;
    parsed->insert(QStringLiteral("Message"),
        readableText(maskSecrets(leftWholeUtf16(message, masked), secrets), kMessageChars,
            message.size() > masked ? message.size() : -1));
}

QJsonObject WsRequester::answerOf(Outcome outcome)
{
    const auto error = [](const QString &message) {
        return QJsonObject {{QStringLiteral("Status"), QStringLiteral("ERR")}, {QStringLiteral("Message"), message}};
    };
    // A value taken out of the answer refers to the answer's data, so none is kept: the answer is made of the one
    // read, not copied (its "Data" may be hundreds of megabytes), and a value that lived on would make the change
    // copy it all.
    const auto textOf = [&outcome](QLatin1String key, const QString &otherwise) {
        const QJsonValue value = outcome.parsed.value(key);
        return value.isString() ? value.toString() : otherwise;
    };
    if (!outcome.failure.isEmpty())
        return error(outcome.failure);
    if (outcome.networkFailed)
        return error(textOf(QLatin1String("Message"), outcome.networkErrorText));
    if (!outcome.unreadable.isEmpty())
        return error(outcome.unreadable);
    if (!outcome.parsed.value(QLatin1String("Status")).isString())
        return error(QStringLiteral("Ответ сервера не содержит статуса") + errorAdviceText);
    const QString statusText = textOf(QLatin1String("Status"), QString()).toUpper();
    if (statusText == QLatin1String("ERR"))
        return error(textOf(QLatin1String("Message"), QStringLiteral("Текст ошибки отсутствует")));
    if (statusText != QLatin1String("OK"))
        return error(QStringLiteral("Неизвестный статус ответа сервера") + errorAdviceText);
    QJsonObject answer = std::move(outcome.parsed);
    const QStringList keys = answer.keys();
    for (const QString &key : keys) {
        if (key != QLatin1String("Message") && key != QLatin1String("Data"))
            answer.remove(key);
    }
    answer.insert(QStringLiteral("Status"), QStringLiteral("OK"));
    if (!answer.contains(QLatin1String("Data")))
        answer.insert(QStringLiteral("Data"), QJsonValue::Null);
    return answer;
}

void WsRequester::compress(QByteArray &body)
{
    if (body.isEmpty())
        return;

    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        logWarning(kLogTag, this, QStringLiteral("GZip init error, body sent as it is"));
        return;
    }
    QByteArray packed;
    packed.resize(int(deflateBound(&stream, uLong(body.size()))) + 32);
    stream.next_in = reinterpret_cast<Bytef *>(body.data());
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype packedSize = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        logWarning(kLogTag, this, QStringLiteral("GZip error %1, body sent as it is").arg(result));
        return;
    }
    packed.resize(packedSize);
    logDebug(kLogTag, this, QStringLiteral("GZip %1 bytes to %2 bytes").arg(body.size()).arg(packed.size()));
    body = packed;
}

QByteArray WsRequester::uncompress(const QByteArray &data, QString *errorText)
{
    if (errorText)
        errorText->clear();
    if (data.isEmpty())
        return data;

    const bool isGzip = data.size() >= 10 && quint8(data.at(0)) == 0x1f && quint8(data.at(1)) == 0x8b;
    if (!isGzip) {
        logDebug(kLogTag, this, QStringLiteral("UnZip %1 bytes to %2 bytes").arg(data.size()).arg(data.size()));
        return data;
    }

    z_stream stream {};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
        logWarning(kLogTag, this, QStringLiteral("UnZip init error"));
        return data;
    }
    QByteArray expanded;
    // The gzip trailer states the size (of the last member, modulo 4 GiB): room made at once spares the
    // copies of a text that grows step by step. Memory not written is not taken on Linux, but Windows
    // commits it, so a damaged trailer is believed only as far as deflate can expand (1032 to 1).
    const auto *tail = reinterpret_cast<const uchar *>(data.constData() + data.size() - 4);
    const qint64 stated = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
    constexpr qint64 kDeflateMaxRatio = 1032;
    expanded.reserve(qsizetype(std::min({maxAnswerBytes, stated, qint64(data.size()) * kDeflateMaxRatio}))
        + ServerExchange::kBodyPadding);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    const auto *input = reinterpret_cast<const Bytef *>(data.constData());
    qsizetype consumed = 0;
    bool tooLarge = false;
    int result = Z_OK;
    // A gzip stream may be several members one after another; each is expanded in turn.
    while (true) {
        const qsizetype left = data.size() - consumed;
        stream.next_in = const_cast<Bytef *>(input + consumed);
        stream.avail_in = uInt(qMin<qsizetype>(left, std::numeric_limits<uInt>::max()));
        const uInt offered = stream.avail_in;
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        consumed += qsizetype(offered - stream.avail_in);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const qsizetype produced = chunk.size() - qsizetype(stream.avail_out);
        // Checked while expanding: a small answer can expand to far more than memory holds.
        if (expanded.size() + produced > maxAnswerBytes) {
            tooLarge = true;
            break;
        }
        expanded.append(chunk.constData(), produced);
        if (result == Z_STREAM_END) {
            // Looked at in place: an answer of many tiny members must not copy its rest for each one.
            const QByteArrayView rest = QByteArrayView(data).sliced(consumed);
            if (rest.size() >= 2 && quint8(rest.at(0)) == 0x1f && quint8(rest.at(1)) == 0x8b) {
                inflateReset(&stream);
                continue;
            }
            // Zero bytes after the last member are padding; anything else means damage.
            if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; }))
                result = Z_DATA_ERROR;
            break;
        }
        // A stream that ends without its trailer makes no more progress.
        if (consumed == data.size() && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    if (tooLarge) {
        logWarning(kLogTag, this,
            QStringLiteral("UnZip stopped: %1 bytes expand beyond %2 bytes").arg(data.size()).arg(maxAnswerBytes));
        if (errorText)
            *errorText = ServerExchange::tooLargeText(maxAnswerBytes);
        return QByteArray();
    }
    if (result != Z_STREAM_END) {
        // A damaged answer is not passed on half-expanded.
        logWarning(kLogTag, this, QStringLiteral("UnZip error %1 on %2 bytes").arg(result).arg(data.size()));
        if (errorText)
            *errorText = ServerExchange::damagedText();
        return QByteArray();
    }
    logDebug(kLogTag, this, QStringLiteral("UnZip %1 bytes to %2 bytes").arg(data.size()).arg(expanded.size()));
    return expanded;
}
