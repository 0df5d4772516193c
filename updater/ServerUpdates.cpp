#include "ServerUpdates.h"

#include "AddressTexts.h"
#include "LocalData.h"
#include "UpdaterConfig.h"
#include "voreldebug.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

const QString kLogTag = QStringLiteral("SERVER_UPD");
const QString kCancelled = QStringLiteral("Прервано пользователем");
// The program's words and the reason after them, the server's or the system's, apart as in every message here.
const QString kDownloadError = QStringLiteral("Ошибка загрузки файла\n\n");

// No redirect is followed: the answer and the installer come from the configured address or not at
// all. TLS errors are left to fail the reply: nothing here ever ignores them.
QNetworkRequest plainRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// The 3xx status of a reply, or 0.
int redirectStatus(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 ? status : 0;
}

} // namespace

ServerUpdates::ServerUpdates(UpdaterConfig *config, LocalData *localData)
    : m_config(config)
    , m_localData(localData)
    , m_serverAddr(config->m_serverAddr)
{
}

QString ServerUpdates::scrub(const QString &text) const
{
    return Vorel::maskCredentialsOf(text, m_serverAddr);
}

QString ServerUpdates::installerAddress() const
{
    return m_serverAddr + QString::fromLatin1(QUrl::toPercentEncoding(m_config->m_serverFileName));
}

QUrl ServerUpdates::installerUrl() const
{
    return QUrl(installerAddress(), QUrl::TolerantMode);
}

bool ServerUpdates::checkHost(const QString &address)
{
    // A '@', '#', '?' or '/' written bare in the user name or password makes the network library take a
    // part of them for the host: the request would go elsewhere, and its error would name that part.
    if (!Vorel::isReadAsWritten(address)) {
        m_error = QStringLiteral("Неверный адрес сервера обновлений: %1\n\n%2")
                      .arg(Vorel::misreadAddressReason(address), Vorel::displayAddress(address));
        return false;
    }
    // The network library sends the user name and password in Latin-1: a letter it has not (a Cyrillic one) would
    // reach the server as '?', and the server would refuse a password the operator wrote right.
    const QUrl url(address, QUrl::TolerantMode);
    const QString credentials = url.userName(QUrl::FullyDecoded) + url.password(QUrl::FullyDecoded);
    if (std::any_of(credentials.cbegin(), credentials.cend(), [](QChar c) { return c.unicode() > 0xff; })) {
        m_error = QStringLiteral("Неверный адрес сервера обновлений: в имени пользователя или пароле есть буквы или "
                                 "знаки вне кодировки Latin-1 (например, русские буквы), а они передаются серверу "
                                 "только в ней и дошли бы до него знаками «?». Задайте на сервере обновлений имя "
                                 "пользователя и пароль из латинских букв, цифр и знаков\n\n%1")
                      .arg(Vorel::displayAddress(address));
        return false;
    }
    return true;
}

ServerUpdates::Ending ServerUpdates::waitForReply(
    QNetworkReply *reply, int wholeLimitMs, const std::function<bool()> &onData)
{
    Ending ending = Ending::Finished;
    QEventLoop loop;
    // The silence limit alone lets an installer that keeps coming be waited for as long as it takes; a
    // request given a whole limit besides ends by it even while bytes keep dripping in.
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(m_silenceLimitMs);
    QTimer whole;
    whole.setSingleShot(true);
    whole.setInterval(qMax(1, wholeLimitMs));
    const auto stop = [&](Ending why) {
        if (ending != Ending::Finished || reply->isFinished())
            return;
        ending = why;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&]() { silence.start(); });
    connect(reply, &QNetworkReply::readyRead, &loop, [&]() {
        silence.start();
        if (ending == Ending::Finished && !m_cancelled && onData && !onData())
            stop(Ending::Stopped);
    });
    connect(&silence, &QTimer::timeout, &loop, [&]() { stop(Ending::Silent); });
    connect(&whole, &QTimer::timeout, &loop, [&]() { stop(Ending::TooLong); });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    m_activeReply = reply;
    if (!m_cancelled && !reply->isFinished()) {
        silence.start();
        if (wholeLimitMs > 0)
            whole.start();
        loop.exec();
    }
    m_activeReply.clear();
    silence.stop();
    whole.stop();
    reply->disconnect(&loop);
    if (!reply->isFinished())
        reply->abort();
    return m_cancelled ? Ending::Cancelled : ending;
}

QString ServerUpdates::failureOf(Ending ending, QNetworkReply *reply) const
{
    if (ending == Ending::Cancelled)
        return kCancelled;
    if (ending == Ending::Silent)
        return QStringLiteral("Сервер не передал ни байта за %1 с, запрос прерван")
            .arg(QString::number(m_silenceLimitMs / 1000.0, 'g', 6));
    if (ending == Ending::TooLong)
        return QStringLiteral("Сервер не ответил целиком за %1 с, запрос прерван")
            .arg(QString::number(m_checkLimitMs / 1000.0, 'g', 6));
    if (const int status = redirectStatus(reply)) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QStringLiteral("Сервер ответил перенаправлением (HTTP %1), а перенаправления не выполняются: "
                              "проверьте адрес сервера обновлений")
            .arg(phrase.isEmpty() ? QString::number(status) : QString::number(status) + QLatin1Char(' ') + phrase);
    }
    if (reply->error() != QNetworkReply::NoError)
        return scrub(reply->errorString());
    return QString();
}

bool ServerUpdates::startRequest()
{
    m_error.clear();
    // Once the operator cancelled, no further request goes out.
    if (m_cancelled) {
        m_error = kCancelled;
        return false;
    }
    return true;
}

bool ServerUpdates::getServerVersion()
{
    if (!startRequest())
        return false;
    const QString address = m_serverAddr + QStringLiteral("version");
    // First what the address reads as: a password with a bare sign makes it unreadable too.
    if (!checkHost(address))
        return false;
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid()) {
        m_error = QStringLiteral("Неверный адрес информации о версии\n\n%1").arg(Vorel::displayAddress(address));
        return false;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request = plainRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    // The answer is a few fields: anything much longer is not the update server speaking, and is not
    // held in memory while it keeps coming.
    QByteArray answer;
    bool tooLarge = false;
    const auto take = [&]() {
        answer += reply->readAll();
        if (answer.size() <= kMaxVersionAnswer)
            return true;
        tooLarge = true;
        answer.clear();
        return false;
    };
    const Ending ending = waitForReply(reply.get(), m_checkLimitMs, take);
    if (ending == Ending::Cancelled) {
        m_error = kCancelled;
        return false;
    }
    if (ending == Ending::Finished)
        take();
    const QString failure = tooLarge
        ? QStringLiteral("Ответ сервера больше %1 КБ, он не принят").arg(kMaxVersionAnswer / 1024)
        : failureOf(ending, reply.get());
    if (!failure.isEmpty()) {
        m_error = QStringLiteral("Ошибка получения версии с сервера\n\n%1").arg(failure);
        return false;
    }
    m_versionAnswer = QString::fromUtf8(answer);
    return true;
}

bool ServerUpdates::getServerContentSize()
{
    if (!startRequest())
        return false;
    if (!checkHost(installerAddress()))
        return false;
    const QUrl url = installerUrl();
    if (!url.isValid()) {
        m_error
            = QStringLiteral("Неверный адрес инсталятора сервера\n\n%1").arg(Vorel::displayAddress(installerAddress()));
        return false;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request = plainRequest(url);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    // The size alone: the installer itself (up to 200 MB) is fetched only when an update is needed.
    std::unique_ptr<QNetworkReply> reply(manager.head(request));
    const Ending ending = waitForReply(reply.get(), m_checkLimitMs);
    if (ending == Ending::Cancelled) {
        m_error = kCancelled;
        return false;
    }
    const QString failure = failureOf(ending, reply.get());
    if (!failure.isEmpty()) {
        m_error = QStringLiteral("Ошибка получения объема инсталятора с сервера\n\n%1").arg(failure);
        return false;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid()) {
        m_error = QStringLiteral("Сервер не содержит информации об объеме инсталятора\n%1")
                      .arg(scrub(url.toString(QUrl::RemoveUserInfo)));
        return false;
    }
    m_serverContentSize = length.toLongLong();
    logInfo(kLogTag, nullptr, QStringLiteral("Server content size is [%1]").arg(m_serverContentSize));
    return true;
}

bool ServerUpdates::checkServer()
{
    m_error.clear();
    if (!getServerVersion())
        return false;
    if (!m_config->parseServerAnswer(m_versionAnswer)) {
        m_error = m_config->m_error;
        return false;
    }
    if (!getServerContentSize())
        return false;
    if (!m_localData->prepareStorage()) {
        m_error = m_localData->getError();
        return false;
    }
    return true;
}

bool ServerUpdates::downloadInstaller()
{
    if (!startRequest() || !checkHost(installerAddress()))
        return false;

    const QString target = m_localData->installerPath();
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("Невозможно создать файл\n\n") + file.errorString();
        return false;
    }

    const QUrl url = installerUrl();
    logInfo(kLogTag, nullptr,
        QStringLiteral("Start downloading file %1 from [%2]").arg(target, scrub(url.toString(QUrl::RemoveUserInfo))));

    QNetworkAccessManager manager;
    QNetworkRequest request = plainRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    const qint64 total = m_config->m_serverFileSize;
    bool writeFailed = false;
    bool overflow = false;
    const auto writeAll = [&](const QByteArray &data) {
        if (file.write(data) != data.size()) {
            m_error = QStringLiteral("Ошибка записи данных в файл\n\n") + file.errorString();
            writeFailed = true;
            return false;
        }
        file.flush();
        return true;
    };
    // A body longer than the announced size is no installer of that answer: it is stopped at the
    // first byte too many instead of filling the disk.
    const auto passesTotal = [&]() { return total > 0 && file.size() + reply->bytesAvailable() > total; };
    const auto takeChunks = [&]() {
        if (passesTotal()) {
            overflow = true;
            return false;
        }
        while (reply->bytesAvailable() >= kChunkSize) {
            if (!writeAll(reply->read(kChunkSize)))
                return false;
            reportProgress(file.size(), total);
        }
        return true;
    };

    const Ending ending = waitForReply(reply.get(), 0, takeChunks);
    if (ending == Ending::Finished && !redirectStatus(reply.get())) {
        if (passesTotal())
            overflow = true;
        else
            writeAll(reply->readAll());
    }
    file.close();
    // A partly written file stays: the check of the next start removes it before downloading again.
    if (ending == Ending::Cancelled) {
        m_error = kCancelled;
        return false;
    }
    if (overflow) {
        file.remove();
        m_error = kDownloadError
            + QStringLiteral("Сервер передает больше заявленного объема инсталлятора (%1 байт): загрузка "
                             "остановлена, файл удален")
                  .arg(total);
        logWarning(kLogTag, nullptr, QStringLiteral("Download passed the announced size %1, stopped").arg(total));
        return false;
    }
    if (writeFailed)
        return false;
    const QString failure = failureOf(ending, reply.get());
    if (!failure.isEmpty()) {
        m_error = kDownloadError + failure;
        return false;
    }
    reportProgress(QFileInfo(target).size(), total);
    logInfo(kLogTag, nullptr, QStringLiteral("Complete downloaded"));
    return true;
}

void ServerUpdates::reportProgress(qint64 bytesWritten, qint64 totalBytes)
{
    const int percent = totalBytes > 0 ? qBound(0, int(double(bytesWritten) / double(totalBytes) * 100.0), 100) : 0;
    logInfo(
        kLogTag, nullptr, QStringLiteral("Downloaded %1 of %2 (%3 %)").arg(bytesWritten).arg(totalBytes).arg(percent));
    emit sgnSetProgress(percent);
}

void ServerUpdates::sltCancelledFromUI()
{
    // One cancel, one line: a progress dialog that closes reports itself as cancelled as well.
    if (m_cancelled)
        return;
    logWarning(kLogTag, nullptr, QStringLiteral("Interrupt from UI"));
    m_error = kCancelled;
    m_cancelled = true;
    if (m_activeReply)
        m_activeReply->abort();
}
