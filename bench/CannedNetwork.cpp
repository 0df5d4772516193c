/*
 * Answers every request locally. createRequest takes the next canned body and wraps it in a
 * CannedReply that is already open, finished and carries status 200, so the caller reads the body
 * straight from memory.
 */
#include "CannedNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstring>

namespace {

/** A reply finished before anyone waits for it, its body read from shared bytes. */
class CannedReply : public QNetworkReply
{
public:
    CannedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, const QByteArray &body,
        QObject *parent)
        : QNetworkReply(parent)
        , m_body(body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
        // Unbuffered: readData serves the bytes directly from m_body, and bytesAvailable adds
        // whatever the base class still holds.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // isFinished() is true as soon as the reply exists; no finished signal is emitted here.
        setFinished(true);
    }

    void abort() override { }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_at + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size() - m_at));
        // Returns -1 once the body is used up, which marks the end of this sequential device.
        if (count <= 0)
            return -1;
        std::memcpy(data, m_body.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_at = 0;
};

} // namespace

CannedNetwork::CannedNetwork(QList<QByteArray> answers, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_answers(std::move(answers))
{
}

QNetworkReply *CannedNetwork::createRequest(Operation operation, const QNetworkRequest &request, QIODevice *outgoing)
{
    // Any upload body is read out and discarded.
    if (outgoing)
        outgoing->readAll();
    // With answers {A, B}, the requests get A, B, B, B and so on; with no answers, each gets an
    // empty body. m_next keeps counting, and qMin holds the index at the last answer.
    const QByteArray body = m_answers.isEmpty() ? QByteArray() : m_answers.at(qMin(m_next, m_answers.size() - 1));
    ++m_next;
    return new CannedReply(operation, request, body, this);
}
