#pragma once

#include "ExchangeStop.h"
#include "ServerExchange.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonParseError>
#include <QObject>
#include <QString>

class AnswerRows;
class FastAnswerReader;
class QNetworkAccessManager;
class QNetworkRequest;

/** Posts one JSON action to "/tr" and turns the reply into {"Status", "Message", "Data"}. */
class WsRequester : public QObject
{
    Q_OBJECT

public:
    /** What one exchange brought, of which answerOf makes the answer. */
    struct Outcome
    {
        /** The failure the protocol names itself (silence, size, a closed connection, damage); empty when none. */
        QString failure;
        /** The network library's error (an HTTP error status among them) and its text. */
        bool networkFailed = false;
        QString networkErrorText;
        /** Why a whole answer could not be read (a number no double holds); empty when none. */
        QString unreadable;
        /** The answer as read, its "Message" text masked. */
        QJsonObject parsed;
    };

    explicit WsRequester(QObject *parent = nullptr);
    ~WsRequester() override;

    void setTokenContext(const QString &token, const QString &serverUrl);
    /**
     * Sends one action and waits for its answer; "Status" is always "OK" or "ERR". Given rows, the rows of
     * an answer's "Data" array go there as they are read, and "Data" holds an empty array, when the fast
     * reader or, after it, Qt's parser a batch of rows at a time can read the answer (rows->received());
     * else "Data" holds them as usual.
     */
    QJsonObject send(const QJsonObject &request, AnswerRows *rows = nullptr);
    /**
     * The answer {"Status": "OK" or "ERR", "Message", "Data"} an exchange gives: the first of a failure of
     * the protocol, of the network, an unreadable answer, and the answer's own status decides.
     */
    static QJsonObject answerOf(Outcome outcome);
    /** Replaces body with its gzip form; an empty body stays empty. */
    void compress(QByteArray &body);
    /**
     * The expanded form of gzip data (every member of it); anything that is not gzip comes back
     * unchanged. Damaged data, or data that expands beyond maxAnswerBytes, gives an empty result
     * and, when errorText is given, the reason for the operator.
     */
    QByteArray uncompress(const QByteArray &data, QString *errorText = nullptr);
    void ensureNetworkManager();
    /**
     * Waits, in an event loop of its own, until every request sent has its answer (or failed), though the
     * sending call has not returned yet; at once when none waits.
     */
    void waitForAnswers();
    /** Ends the wait for an answer under way at once: the action fails with ServerExchange::stoppedText. */
    void stopWaits() { m_exchangeStop.stopWaits(); }
    /**
     * Started when the answer of the last send to return came in: an action of the operator's that went between
     * may have run for a while above its wait before it returned. Invalid before any.
     */
    const QElapsedTimer &answered() const { return m_answered; }

    bool gzipEnabled = false;
    QString token;
    QString serverUrl;
    QNetworkAccessManager *networkManager = nullptr;
    /** A wait with no byte of the answer for this long ends in an error. */
    int answerTimeoutMs = defaultAnswerTimeoutSec * 1000;
    /** An exchange that goes on for this long, however steadily the answer comes, ends in an error. */
    int exchangeTimeoutMs = defaultExchangeTimeoutSec * 1000;
    /** An answer larger than this, received or expanded, ends in an error. */
    qint64 maxAnswerBytes = defaultMaxAnswerBytes;

private:
    /** The POST of an action to "/tr" of the server, with the token and the protocol's headers. */
    QNetworkRequest actionRequest() const;
    /** Sends the action and waits for its answer into received: the failures of the protocol and the network. */
    Outcome exchange(const QJsonObject &request, ServerExchange::Result *received);
    /**
     * The answer received, read (its rows into rows where they can go), the answer's text released; why it could
     * not be expanded goes to outcome's failure, why it could not be read to its unreadable.
     */
    QJsonObject readAnswer(
        ServerExchange::Result *received, AnswerRows *rows, const QStringList &secrets, Outcome *outcome);
    /**
     * The answer's text expanded, or as the fast reader (when given) expanded it before it declined (byFastReader
     * then); empty, with the reason in failure, when it cannot be, and null after an earlier failure.
     */
    QByteArray expandedAnswer(
        ServerExchange::Result *received, FastAnswerReader *fastReader, bool *byFastReader, QString *failure);
    /** The answer's beginning in the log, its secrets masked. */
    void logExcerpt(const QByteArray &expanded, const QStringList &secrets);
    /**
     * Parses the expanded answer into parsed, its rows a batch at a time into rows where they can go; expandedBy is
     * the fast reader that expanded it, which then gives back the memory of rows read.
     */
    QJsonParseError parseExpanded(QByteArray *expanded, const ServerExchange::Result *received,
        FastAnswerReader *expandedBy, AnswerRows *rows, QJsonObject *parsed);
    /** The answer's "Message" with its secrets masked, cut to what can be read. */
    void maskMessage(QJsonObject *parsed, const QStringList &secrets) const;

    ExchangeStop m_exchangeStop;
    QElapsedTimer m_answered;
};
