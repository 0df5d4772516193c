#pragma once

#include "StorageTypes.h"
#include "TokenAuth.h"
#include "WaitRules.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class AnswerRows;
class WsRequester;

/** The program's one connection to the server: handshake, "auth", "save", "find" and "pipeline". */
class Storage : public QObject
{
    Q_OBJECT

public:
    /** Takes the configuration section "Storage". */
    explicit Storage(const QJsonObject &settings);

    /**
     * Handshake with the server at address; false with the reason in errorText. Refused while anything waits
     * for the server: the new connection would replace the one that wait still uses.
     */
    bool connectToServer(const QString &address);
    /** Signs a user in; the password goes only as a proof made with the token. Refused as the handshake is. */
    StorageResult auth(const QString &login, const QString &password);
    StorageResult saveInternal(const QString &collection, const QString &recordType, const QJsonObject &record);
    /** mode 0 sends "find", 1 sends "pipeline". */
    /**
     * Given rows, the rows of the answer may go there instead of into the result's data (rows->received());
     * never while a dump of answers is on, which shows the data.
     */
    StorageResult find(const FindQuery &query, int mode = 0, AnswerRows *rows = nullptr);
    QJsonObject makeRequestHead(const QString &collection, const QString &action) const;
    /**
     * Ends the wait for an action's answer under way at once, as a limit would: the action fails. For a program
     * that stops; later actions wait as usual.
     */
    void stopWaits();
    /** What waits now for an action, as WaitRules works it out from the storage's facts and the input guard's. */
    WaitRules::Waiting waiting() const;
    /**
     * One keep-alive of the connection, the program's own work: it goes only when nothing else waits, and
     * while it waits for its answer an action of the operator's goes after that answer. False when postponed.
     */
    bool keepAlive();
    /**
     * Lets the event loop turn once (a progress shown) inside an action of the operator's made of several
     * requests, a report's build: meanwhile that action waits, as WaitRules says. The caller holds the operator's
     * input for the whole action (WaitInputGuard). Skipped when the action could not go now.
     */
    void turnLoopInAction();
    /** Writes text into a query dump file when dumping to files is on. */
    void dumpQuery(const QString &name, const QString &text);

    /** The proof of the "auth" action for a password under a connection token. */
    static QString authProof(const QString &password, const QString &token);

signals:
    void connected();
    void disconnected();
    void appClose();

public:
    WsRequester *requester = nullptr;
    TokenAuth tokenAuth;
    ServerKind serverKind = ServerKindUnknown;
    QString serverKindText;
    QString domain;
    QString errorText;
    bool dumpQueryOn = false;
    bool dumpRespOn = false;
    bool dumpToFilesOn = false;
    /** True while an action waits for its answer; see beginAction for who may still go. */
    bool busy = false;
    /**
     * Above 0 while the program works on its own (the goods import folder, through Dao::Background): its
     * waits leave the operator's keys and clicks alone, which a wait the operator started holds back, and an
     * action of the operator's that comes during one of them goes as soon as its answer is in, before
     * the work's next action. What runs inside such a wait is the operator's: the count is 0 there.
     */
    int backgroundDepth = 0;
    bool gzipEnabled = true;
    QString dumpFolder;
    /** Key "AnswerTimeoutSec" (seconds, default 300): a wait with no byte of the answer for this long fails. */
    int answerTimeoutMs = defaultAnswerTimeoutSec * 1000;
    /** Key "ExchangeTimeoutSec" (seconds, default 1800): one exchange that goes on for this long fails. */
    int exchangeTimeoutMs = defaultExchangeTimeoutSec * 1000;
    /** Key "MaxAnswerSizeMB" (mebibytes, default 512): the largest answer taken, counted after expansion. */
    qint64 maxAnswerBytes = defaultMaxAnswerBytes;

private:
    /** How an action got the storage. */
    enum class Turn
    {
        Refused,
        /** Nothing else waited: the storage is busy with this action alone. */
        Free,
        /** Between two actions of the background work, whose last answer came meanwhile. */
        Between,
        /** Once the answer of the keep-alive that waits below has come. */
        AfterKeepAlive,
    };
    /**
     * Takes the storage for an action as WaitRules says for what waits now: refuses it (a second action of the
     * operator's, the background work's during another wait, any before a connection), lets it go between two
     * of the background work's actions (see exchange), or marks the storage busy with it.
     */
    Turn beginAction(const QString &busyText, const QString &action, StorageResult *refused);
    void endAction(Turn turn);
    /**
     * Sends request and waits for its answer; an action between two of the background work's first waits for
     * the answer of the work's last one.
     */
    QJsonObject exchange(Turn turn, const QJsonObject &request, AnswerRows *rows = nullptr);
    StorageResult notConnected(const QString &action);
    /** Asks WaitRules whether a sign-in may start now; false with the reason in errorText. */
    bool signInMayStart(const QString &action);
    QString forLog(const QString &text) const;

    /** True while the action that holds the storage is the background work's, waiting for its answer. */
    bool m_backgroundWaits = false;
    /** True during the handshake and "auth". */
    bool m_signingIn = false;
    /** Above 0 while an action of the operator's turns the event loop between its requests. */
    int m_actionTurns = 0;
};
