#include "TokenAuth.h"

#include "AddressTexts.h"
#include "PasswordDigest.h"
#include "SecretMask.h"
#include "ServerExchange.h"
#include "voreldebug.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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

using ServerExchange::httpStatus;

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

QNetworkReply *TokenAuth::exchange(const QByteArray &verb, const QUrl &url, QString *failure, QByteArray *answer)
{
    // Both steps carry an empty body that can be read once, so that neither reaches the server twice.
    ServerExchange::Result result;
    QNetworkReply *reply = ServerExchange::send(networkManager, QNetworkRequest(url), verb, QByteArray(),
        ServerExchange::Resend::Never, {answerTimeoutMs, exchangeTimeoutMs, maxAnswerBytes}, &result, failure);
    if (answer)
        *answer = result.body;
    return reply;
}

void TokenAuth::authorize(const QString &address)
{
    serverVersion.clear();
    errorText.clear();
    gotPreToken = false;
    authFailed = false;
    gzipSupported = false;

    serverUrl = normalizeAddress(address);
    // A '@', '#', '?' or '/' written bare in the user name or password makes the network library take a
    // part of them for the host: the handshake would go elsewhere, and its error would name that part.
    if (!Vorel::isReadAsWritten(serverUrl)) {
        const QString shown = Vorel::displayAddress(serverUrl);
        logWarning(kLogTag, nullptr, QStringLiteral("authorize refused, the address is read otherwise: ") + shown);
        errorText
            = QStringLiteral("Неверный адрес сервера: %1\n\n%2").arg(Vorel::misreadAddressReason(serverUrl), shown);
        return;
    }

    QString failure;
    QByteArray answer;
    ReplyPtr getReply(exchange("GET", QUrl(serverUrl + QStringLiteral("auth")), &failure, &answer));
    if (!getReply) {
        errorText = QStringLiteral("Ошибка соединения с сервером:\n%1").arg(QStringLiteral("соединение прервано"));
        return;
    }
    if (!failure.isEmpty() || getReply->error() != QNetworkReply::NoError) {
        const QString reason
            = failure.isEmpty() ? maskSecrets(Vorel::maskCredentialsOf(getReply->errorString(), serverUrl)) : failure;
        logDebug(kLogTag, nullptr, QStringLiteral("GET auth error: ") + reason);
        errorText = QStringLiteral("Ошибка соединения с сервером:\n") + reason;
        getReply.reset();
        delete networkManager;
        networkManager = new QNetworkAccessManager;
        return;
    }

    serverVersion = QString::fromUtf8(getReply->rawHeader("Server-Application-Id"));
    logInfo(kLogTag, nullptr, QStringLiteral("Connected to server version: ") + maskSecrets(serverVersion));
    const QByteArray features = getReply->rawHeader("Supported-Features");
    logInfo(kLogTag, nullptr, QStringLiteral("Server features is: ") + maskSecrets(QString::fromLatin1(features)));
    gzipSupported = features.contains("gzip");

    const QString preToken = QString::fromUtf8(answer);
    getReply.reset();
    if (preToken.size() != kPreTokenLength) {
        logDebug(kLogTag, nullptr,
            QStringLiteral("GET auth answer length is %1 - process as old CashServer").arg(preToken.size()));
        return;
    }
    // The pre-token becomes the connection token, so it never goes into the log.
    logDebug(kLogTag, nullptr, QStringLiteral("GET pretoken is [***]"));
    gotPreToken = true;
    // From here on the pre-token is a secret of this process: every later log line masks it, also
    // once a later handshake has replaced it.
    rememberSecret(preToken);

    token = preToken;
    authUrl = serverUrl + QStringLiteral("auth/") + preToken + QLatin1Char('/') + challengeResponse(preToken);

    ReplyPtr putReply(putToken());
    if (!putReply || !lastFailure.isEmpty() || putReply->error() != QNetworkReply::NoError) {
        const int status = putReply ? httpStatus(putReply.get()) : 0;
        // Qt's error text names the address, and the address carries the token.
        const QString reason = !lastFailure.isEmpty() ? lastFailure
            : putReply ? maskSecrets(Vorel::maskCredentialsOf(putReply->errorString(), serverUrl), {token})
                       : QStringLiteral("соединение прервано");
        logWarning(kLogTag, nullptr, QStringLiteral("PUT auth error: %1 - %2").arg(QString::number(status), reason));
        errorText = QStringLiteral("Ошибка получения токена авторизации CashServer (%1)").arg(status);
        if (!lastFailure.isEmpty())
            errorText += QLatin1Char('\n') + lastFailure;
        authFailed = true;
        return;
    }
    logDebug(kLogTag, nullptr, QStringLiteral("CashServer authorization success, token is ***"));
}

QNetworkReply *TokenAuth::putToken()
{
    return exchange("PUT", QUrl(authUrl), &lastFailure);
}

void TokenAuth::waitForAnswers()
{
    ServerExchange::waitForAnswers(networkManager);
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

    if (!reply || !lastFailure.isEmpty() || reply->error() != QNetworkReply::NoError) {
        const int status = reply ? httpStatus(reply.get()) : 0;
        const QString reason = !lastFailure.isEmpty() ? lastFailure
            : reply ? maskSecrets(Vorel::maskCredentialsOf(reply->errorString(), serverUrl), {token})
                    : QStringLiteral("соединение прервано");
        logWarning(kLogTag, nullptr,
            QStringLiteral("PeriodicalPing PUT token error: %1 - %2").arg(QString::number(status), reason));
        return;
    }
    logDebug(kLogTag, nullptr, QStringLiteral("CashServer authorization success, token is ***"));
}
