#include "TokenAuth.h"

#include "PasswordDigest.h"
#include "SecretMask.h"
#include "voreldebug.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace {
const QString kLogTag = QStringLiteral("TokenAuth");

constexpr int kPreTokenLength = 32;
// Positions shared with the server: which characters of the pre-token make the challenge and
// which characters of its keyed digest make the response.
constexpr int kChallengePositions[] = {0, 2, 5, 7, 11, 13, 17, 19, 23, 29, 31};
constexpr int kResponsePositions[] = {3, 10, 17, 24, 31, 38, 45, 52, 59, 66, 73, 80, 87, 94, 95};

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { delete reply; }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

int httpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

TokenAuth::TokenAuth()
    : networkManager(new QNetworkAccessManager)
{
}

TokenAuth::~TokenAuth()
{
    delete networkManager;
}

QString TokenAuth::normalizeAddress(const QString &address)
{
    QString url = address.trimmed();
    if (!url.endsWith(QLatin1Char('/')))
        url.append(QLatin1Char('/'));
    // A host that merely begins with the letters "http" still needs its scheme.
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        url.prepend(QLatin1String("http://"));
    return url;
}

QString TokenAuth::challengeResponse(const QString &preToken)
{
    QString challenge;
    for (const int position : kChallengePositions)
        challenge.append(preToken.at(position));
    const QString digest = keyedDigest(preToken, challenge);
    QString response;
    for (const int position : kResponsePositions)
        response.append(digest.at(position));
    return response;
}

QNetworkReply *TokenAuth::waitFor(QNetworkReply *reply)
{
    // The manager may be replaced (and its replies deleted) by a handshake that runs inside this
    // wait, so the loop also ends when the reply goes away.
    QPointer<QNetworkReply> guard(reply);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return guard.data();
}

void TokenAuth::authorize(const QString &address)
{
    serverVersion.clear();
    errorText.clear();
    gotPreToken = false;
    authFailed = false;
    gzipSupported = false;

    serverUrl = normalizeAddress(address);

    ReplyPtr getReply(waitFor(networkManager->get(QNetworkRequest(QUrl(serverUrl + QStringLiteral("auth"))))));
    if (!getReply) {
        errorText = QStringLiteral("Ошибка соединения с сервером:\n%1").arg(QStringLiteral("соединение прервано"));
        return;
    }
    if (getReply->error() != QNetworkReply::NoError) {
        const QString reason = getReply->errorString();
        logDebug(kLogTag, nullptr, QStringLiteral("GET auth error: ") + reason);
        errorText = QStringLiteral("Ошибка соединения с сервером:\n") + reason;
        getReply.reset();
        delete networkManager;
        networkManager = new QNetworkAccessManager;
        return;
    }

    serverVersion = QString::fromUtf8(getReply->rawHeader("Server-Application-Id"));
    logInfo(kLogTag, nullptr, QStringLiteral("Connected to server version: ") + serverVersion);
    const QByteArray features = getReply->rawHeader("Supported-Features");
    logInfo(kLogTag, nullptr, QStringLiteral("Server features is: ") + QString::fromLatin1(features));
    gzipSupported = features.contains("gzip");

    const QString preToken = QString::fromUtf8(getReply->readAll());
    getReply.reset();
    if (preToken.size() != kPreTokenLength) {
        logDebug(kLogTag, nullptr,
            QStringLiteral("GET auth answer length is %1 - process as old CashServer").arg(preToken.size()));
        return;
    }
    // The pre-token becomes the connection token, so it never goes into the log.
    logDebug(kLogTag, nullptr, QStringLiteral("GET pretoken is [***]"));
    gotPreToken = true;

    token = preToken;
    authUrl = serverUrl + QStringLiteral("auth/") + preToken + QLatin1Char('/') + challengeResponse(preToken);

    ReplyPtr putReply(putToken());
    if (!putReply || putReply->error() != QNetworkReply::NoError) {
        const int status = putReply ? httpStatus(putReply.get()) : 0;
        // Qt's error text names the address, and the address carries the token.
        const QString reason
            = putReply ? maskSecrets(putReply->errorString(), {token}) : QStringLiteral("соединение прервано");
        logWarning(kLogTag, nullptr, QStringLiteral("PUT auth error: %1 - %2").arg(QString::number(status), reason));
        errorText = QStringLiteral("Ошибка получения токена авторизации CashServer (%1)").arg(status);
        authFailed = true;
        return;
    }
    logDebug(kLogTag, nullptr, QStringLiteral("CashServer authorization success, token is ***"));
}

QNetworkReply *TokenAuth::putToken()
{
    return waitFor(networkManager->put(QNetworkRequest(QUrl(authUrl)), QByteArray()));
}

void TokenAuth::PeriodicalPing()
{
    // A tick that comes while the previous keep-alive still waits would only pile up requests.
    if (m_pingWaiting) {
        logDebug(kLogTag, nullptr, QStringLiteral("PeriodicalPing skipped, previous one is still waiting"));
        return;
    }
    m_pingWaiting = true;
    ReplyPtr reply(putToken());
    m_pingWaiting = false;

    if (!reply || reply->error() != QNetworkReply::NoError) {
        const int status = reply ? httpStatus(reply.get()) : 0;
        const QString reason
            = reply ? maskSecrets(reply->errorString(), {token}) : QStringLiteral("соединение прервано");
        logWarning(kLogTag, nullptr,
            QStringLiteral("PeriodicalPing PUT token error: %1 - %2").arg(QString::number(status), reason));
        return;
    }
    logDebug(kLogTag, nullptr, QStringLiteral("CashServer authorization success, token is ***"));
}
