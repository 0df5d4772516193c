#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>

/**
 * Stands in for the server: every request gets the next of the given answer bodies (the last one again
 * when they run out), finished at once with HTTP 200. Everything from the reply on is the program's own
 * path: the requester, its reading of the body, the Dao and the model.
 */
class CannedNetwork : public QNetworkAccessManager
{
public:
    explicit CannedNetwork(QList<QByteArray> answers, QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *outgoing) override;

private:
    QList<QByteArray> m_answers;
    qsizetype m_next = 0;
};
