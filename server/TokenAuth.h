#pragma once

#include "ServerExchange.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

/** The token handshake with the server (GET and PUT of "auth") and its keep-alive. */
class TokenAuth : public QObject
{
    Q_OBJECT

public:
    TokenAuth();
    ~TokenAuth() override;

    /** Runs the whole handshake; the outcome is left in the fields below. */
    void authorize(const QString &address);
    /** PUTs authUrl and waits for the answer; the caller owns the finished reply. */
    QNetworkReply *putToken();
    /** True while a keep-alive waits for its answer. */
    bool pingWaiting() const { return m_pingWaiting; }
    /** Waits until the keep-alive's answer is in (see ServerExchange::waitForAnswers); at once when none waits. */
    void waitForAnswers();
    /** The address of the server in the form the handshake uses: trimmed, with a scheme and a final "/". */
    static QString normalizeAddress(const QString &address);
    /** The response to the pre-token's challenge, as the server recomputes it. */
    static QString challengeResponse(const QString &preToken);

public slots:
    /**
     * One keep-alive; skipped while the previous one still waits for its answer. Storage::keepAlive asks first
     * whether it may go now.
     */
    void PeriodicalPing();

public:
    QString serverUrl;
    bool gotPreToken = false;
    bool authFailed = false;
    QString token;
    QString authUrl;
    QString errorText;
    QString serverVersion;
    bool gzipSupported = false;
    QNetworkAccessManager *networkManager = nullptr;
    /** A step with no byte of its answer for this long fails. */
    int answerTimeoutMs = defaultAnswerTimeoutSec * 1000;
    /** A step that goes on for this long, however steadily its answer comes, fails. */
    int exchangeTimeoutMs = defaultExchangeTimeoutSec * 1000;
    /** A step whose answer is larger than this fails. */
    qint64 maxAnswerBytes = defaultMaxAnswerBytes;
    /**
     * Why the last PUT (of the handshake or of a keep-alive) failed in a way the protocol names
     * itself: silence, size, a closed connection, a redirect. Empty otherwise.
     */
    QString lastFailure;

private:
    /**
     * Sends one step (GET or PUT, each at most once) and waits for its answer, which goes to answer;
     * null when the reply went away.
     */
    QNetworkReply *exchange(const QByteArray &verb, const QUrl &url, QString *failure, QByteArray *answer = nullptr);

    bool m_pingWaiting = false;
};
