#include "ServerExchange.h"

#include "ExchangeStop.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>

const QString errorAdviceText = QStringLiteral("\n\nРекомендуемые действия:\n"
                                               "1. Перезагрузите приложение\n"
                                               "2. Проверьте качество соединения с интернетом\n"
                                               "3. Обратитесь в тех. поддержку\n");

namespace {

constexpr qint64 kReadBufferBytes = qint64(1) << 20;

/**
 * A request body for the network layer. Qt sends a request again by itself when the connection closes
 * before any answer (a kept-alive connection the server closed just as the request went out); with
 * Resend::Never the body cannot be read again, so that attempt fails (QNetworkReply::ContentReSendError)
 * instead of reaching the server twice.
 */
class RequestBody : public QIODevice
{
public:
    RequestBody(const QByteArray &data, ServerExchange::Resend resend)
        : m_data(data)
        , m_rewindable(resend == ServerExchange::Resend::OnClosedConnection)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_data.size(); }
    // Rewinding is what the network layer does to send the request again; refused unless the request
    // may reach the server twice.
    bool reset() override
    {
        if (!m_rewindable || !QIODevice::reset())
            return false;
        if (m_read)
            ++m_resends;
        m_read = false;
        return true;
    }
    /** How many times the body, once read, was rewound to go out again. */
    int resends() const { return m_resends; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_data.size()) - pos());
        if (count <= 0)
            return 0;
        std::memcpy(data, m_data.constData() + pos(), size_t(count));
        m_read = true;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_data;
    const bool m_rewindable;
    bool m_read = false;
    int m_resends = 0;
};

} // namespace

namespace ServerExchange {

namespace {

// Turns off what would send the request a second time or elsewhere: redirects and HTTP/2's own retries.
void prepare(QNetworkRequest &request)
{
    // A redirect would turn a POST into a GET whose answer passes for the action's result, or carry
    // the token and the body to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The single sending rests on the HTTP/1.1 path, where a body that cannot be read again stops
    // the network layer from repeating the request.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

/**
 * The body of an answer as it comes, into result: read straight into one buffer that grows in place (a copy of
 * each piece, or of the body as it grows, would hold the answer twice for a moment), within the size limit. An
 * answer beyond it is aborted and marked TooLarge.
 */
class AnswerBody
{
public:
    AnswerBody(QNetworkReply *reply, qint64 maxBytes, Result *result)
        : m_reply(reply)
        , m_maxBytes(maxBytes)
        , m_result(result)
    {
    }

    /** Takes what has arrived so far. */
    void take()
    {
        if (!m_reply || m_result->outcome != Outcome::Finished)
            return;
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        QByteArray &body = m_result->body;
        const qsizetype had = body.size();
        if (had + available > m_maxBytes)
            return tooLarge();
        if (had + available > body.capacity())
            body.reserve(qMax(had + available, had + had / 2) + kBodyPadding);
        body.resize(had + available);
        const qint64 read = m_reply->read(body.data() + had, available);
        body.resize(had + qMax<qint64>(0, read));
    }

    /** An answer that announces its size is refused before any of it is read, or gets its room at once. */
    void sizeKnown()
    {
        if (!m_reply || m_result->outcome != Outcome::Finished)
            return;
        bool known = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (!known || length <= 0)
            return;
        if (length > m_maxBytes)
            return tooLarge();
        if (m_result->body.isEmpty())
            m_result->body.reserve(qsizetype(length) + kBodyPadding);
    }

private:
    void tooLarge()
    {
        m_result->outcome = Outcome::TooLarge;
        m_result->body = QByteArray();
        m_reply->abort();
    }

    QPointer<QNetworkReply> m_reply;
    qint64 m_maxBytes;
    Result *m_result;
};

// Waits for reply, reading its body as it comes; aborts it after the silence limit without any traffic,
// after the limit of the whole exchange or beyond the size limit. The wait ends with this very reply, so a
// reply of anything else cannot end it early.
Result wait(QNetworkReply *reply, const Limits &limits)
{
    // The manager may be replaced (and its replies deleted) by a handshake that runs inside this
    // wait, so the loop also ends when the reply goes away.
    QPointer<QNetworkReply> guard(reply);
    Result result;
    AnswerBody body(reply, limits.maxBytes, &result);
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(qMax(1, limits.silenceMs));
    // A server that sends a byte now and then, just within the silence limit, would otherwise keep the
    // program waiting for days.
    QTimer whole;
    whole.setSingleShot(true);
    whole.setInterval(qMax(1, limits.exchangeMs));

    // The silence limit restarts with every sign of life: a long report that keeps coming is waited
    // for up to the limit of the whole exchange.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        silence.start();
        body.take();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&] { silence.start(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        silence.start();
        body.sizeKnown();
    });
    // A limit ends the wait with its outcome; an answer already in stays, as it does past the limits.
    const auto endAs = [&](Outcome outcome) {
        if (!guard || guard->isFinished() || result.outcome != Outcome::Finished)
            return;
        result.outcome = outcome;
        result.body.clear();
        guard->abort();
    };
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] { endAs(Outcome::TimedOut); });
    QObject::connect(&whole, &QTimer::timeout, &loop, [&] { endAs(Outcome::TooLong); });
    if (limits.stop)
        QObject::connect(limits.stop, &ExchangeStop::sgnStopWaits, &loop, [&] { endAs(Outcome::Stopped); });
    // The limits end with the answer: an action of the operator's may run above this wait before it returns
    // (Storage::beginAction), and a limit that ran out then would fail an answer already in.
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        result.answered.start();
        silence.stop();
        whole.stop();
        loop.quit();
    });
    QObject::connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        silence.start();
        whole.start();
        loop.exec();
    }
    if (!result.answered.isValid())
        result.answered.start();
    silence.stop();
    whole.stop();
    if (!guard) {
        if (result.outcome == Outcome::Finished)
            result.outcome = Outcome::Gone;
        result.body.clear();
        return result;
    }
    body.take();
    return result;
}

} // namespace

namespace {

// One sending of the request and the wait for its answer; the reply, or null when it went away.
QNetworkReply *sendOnce(QNetworkAccessManager *manager, const QNetworkRequest &request, const QByteArray &verb,
    const QByteArray &body, Resend resend, const Limits &limits, Result *result)
{
    auto *bodyDevice = new RequestBody(body, resend);
    QPointer<RequestBody> sentBody = bodyDevice;
    QNetworkReply *sent
        = verb == "POST" ? manager->post(request, bodyDevice) : manager->sendCustomRequest(request, verb, bodyDevice);
    bodyDevice->setParent(sent);
    // The network layer stops reading from the connection while this much waits to be taken: without
    // a bound it may buffer a fast server's whole answer once more before the body takes it.
    sent->setReadBufferSize(kReadBufferBytes);
    QPointer<QNetworkReply> reply = sent;
    *result = wait(sent, limits);
    result->resends = sentBody ? sentBody->resends() : 0;
    return reply.data();
}

// The connection closed before a byte of the answer, not even its status, came.
bool closedUnanswered(const Result &result, QNetworkReply *reply)
{
    return reply && result.outcome == Outcome::Finished && result.body.isEmpty()
        && reply->error() == QNetworkReply::RemoteHostClosedError && httpStatus(reply) == 0;
}

} // namespace

QNetworkReply *send(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &verb,
    const QByteArray &body, Resend resend, const Limits &limits, Result *result, QString *failure)
{
    prepare(request);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    QNetworkReply *reply = sendOnce(manager, request, verb, body, resend, limits, result);
    // The network layer sends a request again by itself only while its connection's count of attempts
    // lasts, which earlier failed requests use up and nothing renews until an answer comes: every read
    // closed unanswered goes out once more, whatever came before it.
    if (resend == Resend::OnClosedConnection && result->resends == 0 && closedUnanswered(*result, reply)) {
        delete reply;
        reply = sendOnce(manager, request, verb, body, resend, limits, result);
        ++result->resends;
    }
    result->resend = resend;
    *failure = failureText(*result, reply, limits);
    return reply;
}

void waitForAnswers(QNetworkAccessManager *manager)
{
    // A reply is the manager's child until the sender deletes it; one that finished has its answer.
    const auto answerAwaited = [manager] {
        if (!manager)
            return false;
        const QList<QNetworkReply *> replies
            = manager->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(
            replies.cbegin(), replies.cend(), [](const QNetworkReply *reply) { return !reply->isFinished(); });
    };
    QPointer<QNetworkAccessManager> guard(manager);
    while (guard && answerAwaited()) {
        QEventLoop loop;
        QObject::connect(manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
        QObject::connect(manager, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int httpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

namespace {

// What the operator may do about a request whose answer did not come whole.
QString afterLostAnswer(Resend resend)
{
    return resend == Resend::OnClosedConnection
        ? QStringLiteral("Запрос только читает данные, его можно повторить.")
        : QStringLiteral("Действие могло быть выполнено сервером: проверьте результат, прежде чем повторять.");
}

} // namespace

QString timeoutText(int timeoutMs, Resend resend)
{
    return QStringLiteral("Сервер не отвечает: за %1 с не пришло ни байта ответа, ожидание прервано. %2")
        .arg(QString::number(qMax(1, timeoutMs) / 1000.0, 'g', 6), afterLostAnswer(resend));
}

QString exchangeTimeoutText(int exchangeMs, Resend resend)
{
    return QStringLiteral("Обмен с сервером длится дольше %1 с: ответ приходит слишком медленно, ожидание прервано. %2")
        .arg(QString::number(qMax(1, exchangeMs) / 1000.0, 'g', 6), afterLostAnswer(resend));
}

QString tooLargeText(qint64 maxBytes)
{
    return QStringLiteral("Ответ сервера больше допустимого размера (%1 МБ), он не принят.")
        .arg(QString::number(double(maxBytes) / (1024.0 * 1024.0), 'g', 6));
}

QString closedText(Resend resend)
{
    if (resend == Resend::OnClosedConnection)
        return QStringLiteral("Сервер закрыл соединение, не передав ответ полностью. ") + afterLostAnswer(resend);
    return QStringLiteral("Сервер закрыл соединение, не передав ответ полностью. Запрос не повторялся: "
                          "действие могло быть выполнено сервером, проверьте результат, прежде чем повторять.");
}

QString resentClosedText()
{
    return QStringLiteral("Сервер закрыл соединение, не передав ответ. Запрос только читает данные, поэтому он был "
                          "отправлен повторно по новому соединению, но сервер снова не ответил. Проверьте соединение "
                          "с сервером и повторите позже.");
}

QString stoppedText(Resend resend)
{
    return QStringLiteral("Ожидание ответа сервера прервано: программа завершает работу. ") + afterLostAnswer(resend);
}

QString unreadableNumberText(const QByteArray &text, const QJsonParseError &error)
{
    // Qt's parser stops just past the number it cannot read.
    const auto isNumberCharacter
        = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; };
    const qsizetype end = qBound(qsizetype(0), qsizetype(error.offset), text.size());
    qsizetype begin = end;
    while (begin > 0 && isNumberCharacter(text.at(begin - 1)))
        --begin;
    // Qt calls any value it cannot make out a number too ("q", a stray byte): that is no number out of range.
    const QByteArrayView written(text.constData() + begin, end - begin);
    if (std::none_of(written.begin(), written.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return QString();
    // A number written out in hundreds of digits is named by its beginning.
    constexpr qsizetype kShownCharacters = 40;
    QString number = QString::fromLatin1(text.mid(begin, qMin(end - begin, kShownCharacters)));
    if (end - begin > kShownCharacters)
        number += QStringLiteral("…");
    return QStringLiteral("Ответ сервера не прочитан: %1 — число %2 с позиции %3 ответа вне пределов чисел, "
                          "которые может прочитать программа.")
               .arg(error.errorString(), number, QString::number(begin + 1))
        + errorAdviceText;
}

QString damagedText()
{
    return QStringLiteral("Ответ сервера повреждён: его сжатые данные обрезаны или искажены, ответ не принят.")
        + errorAdviceText;
}

QString redirectText(int status)
{
    return QStringLiteral("Сервер ответил перенаправлением (HTTP %1), а перенаправления не выполняются: "
                          "проверьте адрес сервера.")
        .arg(status);
}

QString failureText(const Result &result, QNetworkReply *reply, const Limits &limits)
{
    switch (result.outcome) {
    case Outcome::TimedOut:
        return timeoutText(limits.silenceMs, result.resend);
    case Outcome::TooLong:
        return exchangeTimeoutText(limits.exchangeMs, result.resend);
    case Outcome::TooLarge:
        return tooLargeText(limits.maxBytes);
    case Outcome::Gone:
        return closedText(result.resend);
    case Outcome::Stopped:
        return stoppedText(result.resend);
    case Outcome::Finished:
        break;
    }
    if (!reply)
        return closedText(result.resend);
    // Checked first: for a 307 or 308 the network layer also tries to rewind the body for a resend,
    // which the body that can be read once refuses, so such a reply carries an error as well.
    const int status = httpStatus(reply);
    if (isRedirect(status))
        return redirectText(status);
    switch (reply->error()) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return result.resends > 0 ? resentClosedText() : closedText(result.resend);
    default:
        break;
    }
    return QString();
}

} // namespace ServerExchange
