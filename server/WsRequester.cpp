#include "WsRequester.h"

#include "SecretMask.h"
#include "voreldebug.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <zlib.h>

const QString errorAdviceText = QStringLiteral("\n\nРекомендуемые действия:\n"
                                               "1. Перезагрузите приложение\n"
                                               "2. Проверьте качество соединения с интернетом\n"
                                               "3. Обратитесь в тех. поддержку\n");

namespace {
const QString kLogTag = QStringLiteral("WS_REQ   ");

constexpr int kGzipWindowBits = 15 + 16; // deflate window of 32 KiB inside a gzip wrapper
constexpr int kChunk = 16384;
constexpr int kLoggedAnswerBytes = 100;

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

QJsonObject WsRequester::send(const QJsonObject &request)
{
    QJsonObject answer {{QStringLiteral("Status"), QStringLiteral("InProgress")}};

    const QUrl target = QUrl(serverUrl).resolved(QUrl(QStringLiteral("/tr")));
    QNetworkRequest httpRequest(target);
    // A null value would drop the header altogether; the server expects it even when empty.
    QByteArray tokenHeader = token.toLatin1();
    if (tokenHeader.isNull())
        tokenHeader = QByteArray("");
    httpRequest.setRawHeader("Client-Application-Id", tokenHeader);
    httpRequest.setRawHeader("Client-Application-Type", "retail");
    httpRequest.setRawHeader("Content-Type", "application/json");
    if (gzipEnabled)
        httpRequest.setRawHeader("Content-Encoding", "gzip");

    ensureNetworkManager();

    QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
    if (gzipEnabled)
        compress(body);

    // The wait ends with this very reply, so a reply of anything else cannot end it early.
    QPointer<QNetworkReply> reply = networkManager->post(httpRequest, body);
    {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
    }

    QNetworkReply::NetworkError networkError = QNetworkReply::OperationCanceledError;
    QString networkErrorText = QStringLiteral("Operation canceled");
    QByteArray raw;
    if (reply) {
        networkError = reply->error();
        networkErrorText = reply->errorString();
        raw = reply->readAll();
        delete reply.data();
    }

    const QByteArray expanded = uncompress(raw);
    logDebug(kLogTag, this,
        QStringLiteral("Received answer: ")
            + maskSecrets(QString::fromUtf8(expanded.left(kLoggedAnswerBytes)), {token}));

    const QJsonObject parsed = QJsonDocument::fromJson(expanded).object();
    const QJsonValue status = parsed.value(QLatin1String("Status"));
    const QJsonValue message = parsed.value(QLatin1String("Message"));

    answer = QJsonObject();
    if (networkError != QNetworkReply::NoError) {
        answer.insert(QStringLiteral("Status"), QStringLiteral("ERR"));
        answer.insert(QStringLiteral("Message"), message.isString() ? message.toString() : networkErrorText);
    } else if (!status.isString()) {
        answer.insert(QStringLiteral("Status"), QStringLiteral("ERR"));
        answer.insert(QStringLiteral("Message"), QStringLiteral("Ответ сервера не содержит статуса") + errorAdviceText);
    } else if (status.toString().toUpper() == QLatin1String("ERR")) {
        answer.insert(QStringLiteral("Status"), QStringLiteral("ERR"));
        answer.insert(QStringLiteral("Message"),
            message.isString() ? message.toString() : QStringLiteral("Текст ошибки отсутствует"));
    } else if (status.toString().toUpper() == QLatin1String("OK")) {
        answer.insert(QStringLiteral("Status"), QStringLiteral("OK"));
        if (parsed.contains(QLatin1String("Message")))
            answer.insert(QStringLiteral("Message"), message);
        answer.insert(QStringLiteral("Data"),
            parsed.value(QLatin1String("Data")).isUndefined() ? QJsonValue(QJsonValue::Null)
                                                              : parsed.value(QLatin1String("Data")));
    } else {
        answer.insert(QStringLiteral("Status"), QStringLiteral("ERR"));
        answer.insert(QStringLiteral("Message"), QStringLiteral("Неизвестный статус ответа сервера") + errorAdviceText);
    }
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

QByteArray WsRequester::uncompress(const QByteArray &data)
{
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
    QByteArray chunk(kChunk, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        expanded.append(chunk.constData(), chunk.size() - qsizetype(stream.avail_out));
        // A stream that ends without its trailer makes no more progress.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        // A damaged answer is not passed on half-expanded: it then reads as an answer without a status.
        logWarning(kLogTag, this, QStringLiteral("UnZip error %1 on %2 bytes").arg(result).arg(data.size()));
        return QByteArray();
    }
    logDebug(kLogTag, this, QStringLiteral("UnZip %1 bytes to %2 bytes").arg(data.size()).arg(expanded.size()));
    return expanded;
}
