#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstring>
#include <utility>

// Header only: the benchmarks and the fuzz targets share it without the test-support library.

/** A reply finished before anyone waits for it: HTTP 200 with the given body, or the given network error. */
class CannedReply : public QNetworkReply
{
public:
    CannedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, const QByteArray &body,
        QNetworkReply::NetworkError error, QObject *parent)
        : QNetworkReply(parent)
        , m_body(body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (error != QNetworkReply::NoError)
            setError(error, QStringLiteral("Connection refused"));
        setFinished(true);
    }

    void abort() override { }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_at + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size() - m_at));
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

/**
 * Stands in for the server: every request gets the next of the given answer bodies (the last one again
 * when they run out), finished at once. Everything from the reply on is the program's own path: the
 * requester, its reading of the body, the Dao and the model.
 */
class CannedNetwork : public QNetworkAccessManager
{
public:
    explicit CannedNetwork(QList<QByteArray> answers = {}, QObject *parent = nullptr)
        : QNetworkAccessManager(parent)
        , m_answers(std::move(answers))
    {
    }

    /** The bodies of the requests from now on, from the first. */
    void setAnswers(QList<QByteArray> answers)
    {
        m_answers = std::move(answers);
        m_next = 0;
    }
    /** The network error of the replies from now on; NoError for none. */
    void setError(QNetworkReply::NetworkError error) { m_error = error; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *outgoing) override
    {
        if (outgoing)
            outgoing->readAll();
        const QByteArray body = m_answers.isEmpty() ? QByteArray() : m_answers.at(qMin(m_next, m_answers.size() - 1));
        ++m_next;
        return new CannedReply(operation, request, body, m_error, this);
    }

private:
    QList<QByteArray> m_answers;
    qsizetype m_next = 0;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
};
