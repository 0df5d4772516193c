#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonParseError>
#include <QString>

class ExchangeStop;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

/** The text added to the answers whose status is missing or unknown. */
extern const QString errorAdviceText;

/** How long a wait may go on without a byte of the answer arriving, unless configured otherwise. */
constexpr int defaultAnswerTimeoutSec = 300;
/** How long one whole exchange (request out, answer in) may take, unless configured otherwise. */
constexpr int defaultExchangeTimeoutSec = 1800;
/**
 * The largest answer taken, counted after expansion, unless configured otherwise. Read whole, an answer takes about
 * twice its size while it is read; the largest the program meets (a catalog of 100,000 goods, some 70 MiB, or 260
 * MiB with long Cyrillic names and memos) stay well under it.
 */
constexpr qint64 defaultMaxAnswerBytes = qint64(512) * 1024 * 1024;

/**
 * One HTTP exchange of the protocol, shared by the handshake and the actions: the request is sent
 * once (never again by the network layer, never to a redirect's address), and the wait for the
 * answer ends when the server stays silent too long, the whole exchange takes too long or the answer
 * grows too large. Only a request
 * that reads and changes nothing may go out again, when its connection closes before any answer.
 */
namespace ServerExchange {

/** Room behind the answer for the fast reader's parser, which then pads the body in place. */
constexpr qsizetype kBodyPadding = 64;

enum class Resend
{
    Never, ///< the request reaches the server at most once
    OnClosedConnection, ///< a read that changes nothing: sent again when the connection closes unanswered
};

enum class Outcome
{
    Finished, ///< the reply finished; its error and status tell how
    Gone, ///< the reply was deleted during the wait
    TimedOut, ///< nothing arrived for the whole silence limit
    TooLong, ///< the whole exchange went on beyond its limit, however steadily the answer came
    TooLarge, ///< the answer grew beyond its limit
    Stopped, ///< the wait was ended at once (Limits::stop): the program stops
};

/** What one exchange may take. */
struct Limits
{
    /** Milliseconds without a byte of the answer. */
    int silenceMs = defaultAnswerTimeoutSec * 1000;
    /** Milliseconds for the whole exchange. */
    int exchangeMs = defaultExchangeTimeoutSec * 1000;
    /** Bytes of the answer as received (and, for the caller, as expanded). */
    qint64 maxBytes = defaultMaxAnswerBytes;
    /** When given, ends the wait at once when told to; not owned. */
    const ExchangeStop *stop = nullptr;
};

struct Result
{
    Outcome outcome = Outcome::Finished;
    QByteArray body;
    /** How many times the request went out again on a fresh connection. */
    int resends = 0;
    /** What the request was: a read says so in its failure, whatever became of it. */
    Resend resend = Resend::Never;
    /** Started when the answer was in, or the wait ended without it; what ran above the wait since is not in it. */
    QElapsedTimer answered;
};

/**
 * Sends request with verb and body (never to a redirect's address, and again only as resend allows: a read
 * closed unanswered goes out once more, on a fresh connection) and waits for the answer into result, the
 * failure the protocol names in failure (see failureText). The reply, or null when it went away during the
 * wait; the caller deletes it.
 */
QNetworkReply *send(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &verb,
    const QByteArray &body, Resend resend, const Limits &limits, Result *result, QString *failure);
/**
 * Waits, in an event loop of its own, until every request manager sent has its answer (or failed), though the
 * sending call has not returned yet; at once when none waits, or when manager is null.
 */
void waitForAnswers(QNetworkAccessManager *manager);
/** The HTTP status of a finished reply; 0 when there is none. */
int httpStatus(QNetworkReply *reply);
/** True for a 3xx status, which the protocol never follows. */
bool isRedirect(int status);
/**
 * The operator's text for a failure the protocol names itself (silence, size, a closed connection,
 * a redirect); empty when the reply's own outcome stands.
 */
QString failureText(const Result &result, QNetworkReply *reply, const Limits &limits);

// The texts of a request that may have changed something on the server tell the operator to check before
// repeating it; those of a read (Resend::OnClosedConnection) say it only reads.
QString timeoutText(int timeoutMs, Resend resend = Resend::Never);
QString exchangeTimeoutText(int exchangeMs, Resend resend = Resend::Never);
QString tooLargeText(qint64 maxBytes);
/** The connection closed before the whole answer came, and the request did not go out again. */
QString closedText(Resend resend = Resend::Never);
/** A read that went out again on a fresh connection, which the server closed unanswered as well. */
QString resentClosedText();
/** The wait for the answer was ended because the program stops. */
QString stoppedText(Resend resend = Resend::Never);
/** A gzip answer that cannot be expanded: cut short or damaged. */
QString damagedText();
/**
 * An answer Qt's parser refused (error) for a number it cannot read, beyond the range of a double: the
 * parser's error, the number and where it begins in text (counted from 1). Empty where no digit stands
 * there: Qt gives that error for any value it cannot make out.
 */
QString unreadableNumberText(const QByteArray &text, const QJsonParseError &error);
QString redirectText(int status);

} // namespace ServerExchange
