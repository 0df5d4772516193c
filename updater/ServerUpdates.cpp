#include "ServerUpdates.h"

#include "LocalData.h"
#include "UpdaterConfig.h"
#include "voreldebug.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

const QString kLogTag = QStringLiteral("SERVER_UPD");

// Waits for one reply in a local event loop. TLS errors are left to fail the reply: nothing here
// ever ignores them.
void waitForReply(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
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
    const QUrl address(m_serverAddr, QUrl::TolerantMode);
    QString result = text;
    if (address.userInfo().isEmpty())
        return result;
    const QString user = address.userName(QUrl::FullyDecoded);
    const QString password = address.password(QUrl::FullyDecoded);
    const QStringList forms {address.userInfo(QUrl::PrettyDecoded), address.userInfo(QUrl::FullyEncoded),
        password.isEmpty() ? user : user + QLatin1Char(':') + password};
    for (const QString &form : forms)
        result.replace(form + QLatin1Char('@'), QString());
    if (!password.isEmpty()) {
        result.replace(password, QStringLiteral("***"));
        result.replace(address.password(QUrl::FullyEncoded), QStringLiteral("***"));
    }
    return result;
}

QUrl ServerUpdates::installerUrl() const
{
    const QString encodedName = QString::fromLatin1(QUrl::toPercentEncoding(m_config->m_serverFileName));
    return QUrl(m_serverAddr + encodedName, QUrl::TolerantMode);
}

bool ServerUpdates::getServerVersion()
{
    m_error.clear();
    const QUrl url(m_serverAddr + QStringLiteral("version"), QUrl::TolerantMode);
    if (!url.isValid()) {
        m_error = QStringLiteral("Неверный адрес информации о версии\n\n%1")
                      .arg(UpdaterConfig::displayAddress(m_serverAddr + QStringLiteral("version")));
        return false;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    waitForReply(reply.get());
    if (reply->error() != QNetworkReply::NoError) {
        m_error = QStringLiteral("Ошибка получения версии с сервера\n\n%1").arg(scrub(reply->errorString()));
        return false;
    }
    m_versionAnswer = QString::fromUtf8(reply->readAll());
    return true;
}

bool ServerUpdates::getServerContentSize()
{
    m_error.clear();
    const QUrl url = installerUrl();
    if (!url.isValid()) {
        m_error
            = QStringLiteral("Неверный адрес инсталятора сервера\n\n%1").arg(scrub(url.toString(QUrl::RemoveUserInfo)));
        return false;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    // The size alone: the installer itself (up to 200 MB) is fetched only when an update is needed.
    std::unique_ptr<QNetworkReply> reply(manager.head(request));
    waitForReply(reply.get());
    if (reply->error() != QNetworkReply::NoError) {
        m_error
            = QStringLiteral("Ошибка получения объема инсталятора с сервера\n\n%1").arg(scrub(reply->errorString()));
        return false;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid()) {
        m_error = QStringLiteral("Сервер не содержит информации об объеме инсталятора\n%1")
                      .arg(url.toString(QUrl::RemoveUserInfo));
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
    m_error.clear();
    if (m_cancelled) {
        m_error = QStringLiteral("Прервано пользователем");
        return false;
    }

    const QString target = m_localData->installerPath();
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("Невозможно создать файл ") + file.errorString();
        return false;
    }

    const QUrl url = installerUrl();
    logInfo(kLogTag, nullptr,
        QStringLiteral("Start downloading file %1 from [%2]").arg(target, url.toString(QUrl::RemoveUserInfo)));

    // The manager and the reply die with this scope, so a cancelled request is dropped and nothing
    // that still arrives is written.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    QNetworkReply *reply = manager->get(request);

    QEventLoop loop;
    m_downloadLoop = &loop;
    const qint64 total = m_config->m_serverFileSize;
    // Only the handlers below decide the outcome; a loop left for any other reason is no success.
    enum class Outcome
    {
        Waiting,
        Success,
        Failure
    };
    Outcome outcome = Outcome::Waiting;

    const auto writeAll = [&](const QByteArray &data) {
        if (file.write(data) != data.size()) {
            m_error = QStringLiteral("Ошибка записи данных в файл ") + file.errorString();
            return false;
        }
        file.flush();
        return true;
    };

    connect(reply, &QNetworkReply::readyRead, &loop, [&]() {
        while (!m_cancelled && outcome == Outcome::Waiting && reply->bytesAvailable() >= kChunkSize) {
            if (!writeAll(reply->read(kChunkSize))) {
                outcome = Outcome::Failure;
                file.close();
                loop.quit();
                return;
            }
            reportProgress(file.size(), total);
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, [&]() {
        if (m_cancelled || outcome != Outcome::Waiting)
            return;
        const bool written = writeAll(reply->readAll());
        file.close();
        if (!written) {
            outcome = Outcome::Failure;
        } else if (reply->error() != QNetworkReply::NoError) {
            m_error = QStringLiteral("Ошибка загрузки файла ") + scrub(reply->errorString());
            outcome = Outcome::Failure;
        } else {
            reportProgress(QFileInfo(target).size(), total);
            logInfo(kLogTag, nullptr, QStringLiteral("Complete downloaded"));
            outcome = Outcome::Success;
        }
        loop.quit();
    });

    if (!m_cancelled)
        loop.exec();
    m_downloadLoop.clear();
    reply->disconnect(&loop);
    delete reply;
    manager.reset();
    if (file.isOpen())
        file.close();
    if (m_cancelled) {
        m_error = QStringLiteral("Прервано пользователем");
        return false;
    }
    if (outcome == Outcome::Waiting && m_error.isEmpty())
        m_error = QStringLiteral("Ошибка загрузки файла ") + QStringLiteral("загрузка прервана");
    return outcome == Outcome::Success;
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
    logWarning(kLogTag, nullptr, QStringLiteral("Interrupt from UI"));
    m_error = QStringLiteral("Прервано пользователем");
    m_cancelled = true;
    if (m_downloadLoop)
        m_downloadLoop->quit();
}
