/*
 * Wraps the server's JSON protocol: the constructor reads the dump, timeout and size settings
 * once, connectToServer signs in through tokenAuth and makes one WsRequester per sign-in, and
 * save, find and auth requests go through that requester. Every action passes beginAction, which
 * asks WaitRules whether it may run given what already waits (a sign-in, another action,
 * background work, the keep-alive), and must end with endAction with the same Turn. exchange sends
 * the request only after any answer still pending, so the server sees one request at a time.
 * Answers become StorageResult through resultOf, and every logged or dumped text goes through
 * forLog to mask the session token.
 */
#include "Storage.h"

#include "PasswordDigest.h"
#include "SecretMask.h"
#include "WaitInputGuard.h"
#include "WsRequester.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopedValueRollback>

#include <limits>
#include <optional>

namespace {
const QString kLogTag = QStringLiteral("Storage");

// Pretty-printed JSON of a request, made only for dumps and debug logs.
QString indented(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// The "Data" of an answer as text for the logs and dumps, always read as the array that a query
// answers with: anything else shows as an empty array, and no data as no text.
QString dataText(const QJsonValue &data)
{
    // Null means the answer had no Data, since resultOf turns an absent one into null.
    if (data.isNull())
        return {};
    return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Indented));
}

// A positive number of the section, else the default: a limit that is zero, negative or not a
// number would leave a dead wait or an unbounded answer without an end.
double positiveSetting(const QJsonObject &settings, const QString &key, double defaultValue)
{
    const double value = settings.value(key).toDouble(defaultValue);
    return qIsFinite(value) && value > 0 ? value : defaultValue;
}

StorageResult resultOf(const QJsonObject &answer)
{
    StorageResult result;
    // Any status other than exactly "OK", an absent one included, counts as a failure.
    result.failed = answer.value(QLatin1String("Status")).toString() == QLatin1String("OK") ? 0 : 1;
    result.data = answer.value(QLatin1String("Data"));
    // An absent Data becomes null so that dataText logs no text for it instead of an empty array.
    if (result.data.isUndefined())
        result.data = QJsonValue::Null;
    result.message = answer.value(QLatin1String("Message")).toString();
    return result;
}

} // namespace

Storage::Storage(const QJsonObject &settings)
{
    dumpQueryOn = settings.value(QLatin1String("DumpQuery")).toBool(false);
    dumpRespOn = settings.value(QLatin1String("DumpResp")).toBool(false);
    dumpToFilesOn = settings.value(QLatin1String("DumpToFiles")).toBool(false);
    // Gzip is on unless the setting turns it off; connectToServer still uses it only when the
    // server reports support.
    gzipEnabled = settings.value(QLatin1String("GzipEnabled")).toBool(true);
    const double mebibyte = 1024.0 * 1024.0;
    const double timeoutSec = positiveSetting(settings, QStringLiteral("AnswerTimeoutSec"), defaultAnswerTimeoutSec);
    // Seconds become milliseconds clamped to int: 300 gives 300000, while a setting of 1e7
    // seconds, 1e10 ms, is cut to the largest int.
    answerTimeoutMs = int(qMin(timeoutSec * 1000.0, double(std::numeric_limits<int>::max())));
    const double exchangeSec
        = positiveSetting(settings, QStringLiteral("ExchangeTimeoutSec"), defaultExchangeTimeoutSec);
    exchangeTimeoutMs = int(qMin(exchangeSec * 1000.0, double(std::numeric_limits<int>::max())));
    // The default in MiB is 512 (defaultMaxAnswerBytes / mebibyte); 2.5 gives 2621440 bytes, and
    // the cap at 1e18 keeps the product inside qint64.
    const double maxMB = positiveSetting(settings, QStringLiteral("MaxAnswerSizeMB"), defaultMaxAnswerBytes / mebibyte);
    maxAnswerBytes = qint64(qMin(maxMB * mebibyte, 1e18));
    // The handshake is held to the same limits as the later actions.
    tokenAuth.answerTimeoutMs = answerTimeoutMs;
    tokenAuth.exchangeTimeoutMs = exchangeTimeoutMs;
    tokenAuth.maxAnswerBytes = maxAnswerBytes;

    // The digest key is a setting so that a server with its own key can be reached; without it the
    // built-in key applies, the one the servers use unless configured otherwise.
    setPasswordDigestKey(settings.value(QLatin1String("DigestKey")).toString());

    if (dumpQueryOn)
        logDebug(kLogTag, this, QStringLiteral("Dumping Query - activated"));
    if (dumpRespOn)
        logDebug(kLogTag, this, QStringLiteral("Dumping Resp - activated"));
    if (dumpToFilesOn) {
        dumpFolder
            = QDir::toNativeSeparators(QDir(Vorel::getDataFolder()).absoluteFilePath(QStringLiteral("QueryDumps")));
        // The dump folder is made up front; mkpath leaves an existing folder as it is.
        QDir().mkpath(dumpFolder);
        logDebug(kLogTag, this, QStringLiteral("Dumping to files  - activated ") + dumpFolder);
    }
}

bool Storage::connectToServer(const QString &address)
{
    // A sign-in while an action waits would run inside that wait, so it is refused and errorText
    // says why.
    if (!signInMayStart(QStringLiteral("connectToServer")))
        return false;
    // m_signingIn stays true for the rest of this call and is restored on every return, so
    // waiting() reports the sign-in meanwhile.
    const QScopedValueRollback<bool> signingIn(m_signingIn, true);
    tokenAuth.authorize(address);
    // The server kind is set before the error check, so it reflects this attempt even when the
    // sign-in then fails.
    serverKind = serverKindFromVersion(tokenAuth.serverVersion);
    serverKindText = ::serverKindText(serverKind);

    errorText = tokenAuth.errorText;
    if (!errorText.isEmpty())
        return false;
    // A server that gave no pre-token is refused as outdated even when the handshake reported no
    // error.
    if (!tokenAuth.gotPreToken) {
        errorText = QStringLiteral("Попытка подключения к устаревшему серверу (нет токена)");
        return false;
    }

    delete requester; // a second sign-in replaces the connection of the first
    requester = new WsRequester(this);
    requester->setTokenContext(tokenAuth.token, tokenAuth.serverUrl);
    // Gzip needs both the setting and the support the server reported at the handshake.
    requester->gzipEnabled = gzipEnabled && tokenAuth.gzipSupported;
    requester->answerTimeoutMs = answerTimeoutMs;
    requester->exchangeTimeoutMs = exchangeTimeoutMs;
    requester->maxAnswerBytes = maxAnswerBytes;
    return true;
}

QJsonObject Storage::makeRequestHead(const QString &collection, const QString &action) const
{
    return QJsonObject {{QStringLiteral("Type"), collection}, {QStringLiteral("Action"), action}};
}

QString Storage::authProof(const QString &password, const QString &token)
{
    return md5Hex(passwordDigest(password) + token);
}

QString Storage::forLog(const QString &text) const
{
    // Only the current session token is passed as the extra secret to mask.
    return maskSecrets(text, {tokenAuth.token});
}

WaitRules::Waiting Storage::waiting() const
{
    WaitRules::Facts facts = WaitInputGuard::facts();
    facts.signingIn = m_signingIn;
    facts.actionWaits = busy;
    facts.actionIsBackground = m_backgroundWaits;
    facts.actionTurnsLoop = m_actionTurns > 0;
    facts.keepAliveWaits = tokenAuth.pingWaiting();
    // The result is what an operator action arriving now would face; callers then judge it for
    // their own kind of arrival.
    return WaitRules::waitingOf(facts, WaitRules::Arrival::OperatorAction);
}

bool Storage::signInMayStart(const QString &action)
{
    // Only Go lets a sign-in start; unlike an action, a sign-in may not go in between (GoBetween).
    if (WaitRules::decide(waiting(), WaitRules::Arrival::SignIn) == WaitRules::Outcome::Go)
        return true;
    errorText = QStringLiteral("Вход на сервер невозможен: программа ещё ждёт ответа сервера на предыдущий "
                               "запрос. Повторите вход, когда он завершится.");
    logWarning(kLogTag, this, QStringLiteral("%1 refused: an action waits for the server").arg(action));
    return false;
}

bool Storage::keepAlive()
{
    // The ping runs only when nothing else waits; false means it was postponed.
    if (WaitRules::decide(waiting(), WaitRules::Arrival::BackgroundWork) != WaitRules::Outcome::Go) {
        logDebug(kLogTag, this, QStringLiteral("keepAlive postponed: an action waits for the server"));
        return false;
    }
    tokenAuth.PeriodicalPing();
    return true;
}

void Storage::turnLoopInAction()
{
    // Under background work (backgroundDepth above 0) the turn is judged as background work,
    // otherwise as an operator action.
    const WaitRules::Arrival arrival
        = backgroundDepth > 0 ? WaitRules::Arrival::BackgroundWork : WaitRules::Arrival::OperatorAction;
    const WaitRules::Outcome outcome = WaitRules::decide(waiting(), arrival);
    // Inside a wait that the action may not go in, a turn would run its events in the middle of that wait.
    if (outcome != WaitRules::Outcome::Go && outcome != WaitRules::Outcome::GoBetween) {
        logDebug(kLogTag, this, QStringLiteral("turnLoopInAction skipped: an action waits for the server"));
        return;
    }
    // m_actionTurns counts nested turns so that waiting() sees an action turning the loop while
    // processEvents runs; the rollback restores the count as each turn returns.
    const QScopedValueRollback<int> turning(m_actionTurns, m_actionTurns + 1);
    QCoreApplication::processEvents();
}

// Decides how an action may use the storage and returns the Turn that exchange and endAction must
// then receive. Free: nothing waits. AfterKeepAlive: only the keep-alive waits, so the action
// takes busy and sends after it. Between: an action of the background work waits below, so busy
// stays set and this one slips in. Refused fills *refused, which must not be null.
Storage::Turn Storage::beginAction(const QString &busyText, const QString &action, StorageResult *refused)
{
    const WaitRules::Arrival arrival
        = backgroundDepth > 0 ? WaitRules::Arrival::BackgroundWork : WaitRules::Arrival::OperatorAction;
    const WaitRules::Outcome outcome = WaitRules::decide(waiting(), arrival);
    if (outcome != WaitRules::Outcome::Go && outcome != WaitRules::Outcome::GoBetween) {
        errorText = busyText;
        refused->failed = 1;
        refused->message = errorText;
        return Turn::Refused;
    }
    // A busy refusal comes first; only an action allowed to go reports a missing connection.
    if (!requester) {
        *refused = notConnected(action);
        errorText = refused->message;
        return Turn::Refused;
    }
    if (outcome == WaitRules::Outcome::Go) {
        busy = true;
        return Turn::Free;
    }
    if (!busy) {
        // What waits is the keep-alive, which holds no storage of its own.
        busy = true;
        return Turn::AfterKeepAlive;
    }
    logDebug(kLogTag, this, QStringLiteral("%1 goes between two actions of the background work").arg(action));
    // While this action runs, waiting() no longer counts the background work as waiting; endAction
    // sets the flag back.
    m_backgroundWaits = false;
    return Turn::Between;
}

// Must run once for every Turn other than Refused; skipped, it would leave busy set and every
// later action would be refused.
void Storage::endAction(Turn turn)
{
    // Between two actions of the background work, the storage stays its: its action still waits below.
    if (turn == Turn::Between)
        m_backgroundWaits = true;
    else
        busy = false;
}

QJsonObject Storage::exchange(Turn turn, const QJsonObject &request, AnswerRows *rows)
{
    std::optional<WaitInputGuard> inputGuard;
    // The input guard is held for the exchange only when no background work runs it.
    if (backgroundDepth == 0)
        inputGuard.emplace();
    // The request goes once the background work's answer is in, so that the server sees one request at a
    // time, in the order they were made; the work goes on when this action has returned.
    if (turn == Turn::Between)
        requester->waitForAnswers();
    else if (turn == Turn::AfterKeepAlive)
        tokenAuth.waitForAnswers();
    // What the wait lets run is the operator's, even while the background work waits here.
    const QScopedValueRollback<bool> backgroundWaits(m_backgroundWaits, backgroundDepth > 0);
    // backgroundDepth is zeroed for the send so that an action started from the wait's event loop
    // counts as the operator's; both rollbacks restore their values on return.
    const QScopedValueRollback<int> foreground(backgroundDepth, 0);
    // rows, when given, takes the answer's rows; find passes null whenever a dump must show the
    // data.
    return requester->send(request, rows);
}

StorageResult Storage::notConnected(const QString &action)
{
    StorageResult result;
    result.failed = 1;
    result.message = QStringLiteral("Нет соединения с сервером");
    logWarning(kLogTag, this, QStringLiteral("%1 before any connection to a server").arg(action));
    return result;
}

StorageResult Storage::auth(const QString &login, const QString &password)
{
    // auth needs the requester made by connectToServer, and unlike the other actions checks it
    // before the wait rules.
    if (!requester)
        return notConnected(QStringLiteral("auth"));
    if (!signInMayStart(QStringLiteral("auth"))) {
        StorageResult refused;
        refused.failed = 1;
        refused.message = errorText;
        return refused;
    }
    const QScopedValueRollback<bool> signingIn(m_signingIn, true);

    // The secret sent is authProof: md5Hex of the password's digest with the current session token
    // appended, so it holds only for that token.
    const QJsonArray conditions {
        QJsonObject {{QStringLiteral("Name"), QStringLiteral("Id")}, {QStringLiteral("Type"), findOperatorText(OpEq)},
            {QStringLiteral("Value"), login}},
        QJsonObject {{QStringLiteral("Name"), QStringLiteral("Secret")},
            {QStringLiteral("Type"), findOperatorText(OpEq)},
            {QStringLiteral("Value"), authProof(password, tokenAuth.token)}},
    };
    const QJsonObject request {
        {QStringLiteral("Action"), QStringLiteral("auth")}, {QStringLiteral("Conditions"), conditions}};

    // auth goes round beginAction and exchange: it takes no busy flag and no input guard, and only
    // signInMayStart stands before it.
    const StorageResult result = resultOf(requester->send(request));
    // The server's message may echo what it was sent, the token among it.
    logDebug(kLogTag, this, QStringLiteral("Answer %1 %2").arg(QString::number(result.failed), forLog(result.message)));
    return result;
}

StorageResult Storage::saveInternal(const QString &collection, const QString &recordType, const QJsonObject &record)
{
    StorageResult refused;
    const Turn turn
        = beginAction(QStringLiteral("Internal save error: Busy"), QStringLiteral("saveInternal"), &refused);
    if (turn == Turn::Refused)
        return refused;

    QJsonObject data = record;
    // A record whose type differs from its collection carries that type in its Data, for example
    // recordType "X" in collection "Y" adds "Type": "X".
    if (recordType != collection)
        data.insert(QStringLiteral("Type"), recordType);
    QJsonObject request = makeRequestHead(collection, QStringLiteral("save"));
    request.insert(QStringLiteral("Data"), data);

    // Dumps show the record with its secrets masked; the request itself goes out unchanged.
    // The texts of the dumps are made only when a dump is on: for a big catalog they cost seconds.
    const QString queryText = dumpQueryOn || dumpToFilesOn ? forLog(indented(request)) : QString();
    if (dumpQueryOn)
        logDebug(kLogTag, this, QStringLiteral("Save query %1").arg(queryText));
    if (dumpToFilesOn)
        dumpToFileDt(dumpFolder, QStringLiteral("_quer_") + recordType, queryText);

    const QJsonObject answer = exchange(turn, request);
    const QString status = answer.value(QLatin1String("Status")).toString();
    const StorageResult result = resultOf(answer);
    // errorText takes the server's message whatever the status, and a non-empty message is what
    // the branch below logs as an error.
    errorText = result.message;

    if (!errorText.isEmpty()) {
        logCritical(kLogTag, this,
            QStringLiteral("saveInternal result ERROR, status: %1 [%2]").arg(status, forLog(result.message)));
    } else {
        const QString answerText = dumpRespOn || dumpToFilesOn ? forLog(dataText(result.data)) : QString();
        if (dumpRespOn)
            logDebug(kLogTag, this,
                QStringLiteral("saveInternal, status: %1 [%2] Dump:\n [%3]")
                    .arg(status, forLog(result.message), answerText));
        else
            logDebug(
                kLogTag, this, QStringLiteral("saveInternal, status: %1 [%2]").arg(status, forLog(result.message)));
        if (dumpToFilesOn)
            dumpToFileDt(dumpFolder, QStringLiteral("_resp_") + recordType, answerText);
    }

    endAction(turn);
    return result;
}

StorageResult Storage::find(const FindQuery &query, int mode, AnswerRows *rows)
{
    StorageResult refused;
    const Turn turn = beginAction(QStringLiteral("Internal find error: Busy"), QStringLiteral("find"), &refused);
    if (turn == Turn::Refused)
        return refused;
    errorText.clear();
    logDebug(kLogTag, this, QStringLiteral("Find begin, DataKind: %1").arg(query.collection));

    // An empty collection falls back to the record type, so a query naming only a type still names
    // a collection.
    const QString collection = query.collection.isEmpty() ? query.recordType : query.collection;
    // Mode 1 asks for a pipeline action; every other mode is a plain find.
    QJsonObject request = makeRequestHead(collection, mode == 1 ? QStringLiteral("pipeline") : QStringLiteral("find"));

    // A Type condition is added only when a record type is given and differs from the collection.
    const bool typeCondition = !query.recordType.isEmpty() && query.recordType != collection;
    // Conditions go out when there are any or when the record type differs from the collection;
    // with an empty recordType and a named collection the array goes out empty.
    if (!query.conditions.isEmpty() || query.recordType != collection) {
        QJsonArray conditions;
        if (typeCondition)
            conditions.append(QJsonObject {{QStringLiteral("Name"), QStringLiteral("Type")},
                {QStringLiteral("Type"), findOperatorText(OpEq)}, {QStringLiteral("Value"), query.recordType}});
        for (const FindCondition &condition : query.conditions) {
            QJsonObject object {{QStringLiteral("Name"), condition.name},
                {QStringLiteral("Type"), findOperatorText(condition.type)},
                {QStringLiteral("Value"), QJsonValue::fromVariant(condition.value)}};
            // Value2 goes out only for a condition that carries a second value.
            if (!condition.value2.isNull())
                object.insert(QStringLiteral("Value2"), QJsonValue::fromVariant(condition.value2));
            conditions.append(object);
        }
        request.insert(QStringLiteral("Conditions"), conditions);
    }
    // A pipeline goes out only as a non-empty array.
    if (query.pipeline.isArray() && !query.pipeline.toArray().isEmpty())
        request.insert(QStringLiteral("Pipeline"), query.pipeline);
    if (!query.orderBy.isEmpty())
        request.insert(QStringLiteral("OrderBy"), QJsonArray::fromStringList(query.orderBy));
    // A Limit or Skip of 0 means none and is left out of the request.
    if (query.limit != 0)
        request.insert(QStringLiteral("Limit"), query.limit);
    if (query.skip != 0)
        request.insert(QStringLiteral("Skip"), query.skip);

    const QString queryText = dumpQueryOn || dumpToFilesOn ? forLog(indented(request)) : QString();
    if (dumpQueryOn)
        logDebug(kLogTag, this, QStringLiteral("Action query: ") + queryText);
    else
        logDebug(kLogTag, this, QStringLiteral("Action query. "));
    if (dumpToFilesOn)
        dumpToFileDt(dumpFolder, QStringLiteral("_quer_") + query.recordType, queryText);

    // A dump shows the answer's data, so the rows then stay in it.
    const bool dumpsAnswer = dumpRespOn || dumpToFilesOn;
    const QJsonObject answer = exchange(turn, request, dumpsAnswer ? nullptr : rows);
    const QString status = answer.value(QLatin1String("Status")).toString();
    const StorageResult result = resultOf(answer);
    errorText = result.message;

    const QString answerText = dumpsAnswer ? forLog(dataText(result.data)) : QString();
    // As in saveInternal, the error branch follows a non-empty message, whatever the status.
    if (!errorText.isEmpty()) {
        logCritical(
            kLogTag, this, QStringLiteral("Find result ERROR, status: %1 [%2]").arg(status, forLog(result.message)));
    } else {
        if (dumpRespOn)
            logDebug(kLogTag, this,
                QStringLiteral("Response, status: %1 [%2] Dump:\n [%3]")
                    .arg(status, forLog(result.message), answerText));
        else
            logDebug(kLogTag, this, QStringLiteral("Response, status: %1 [%2]").arg(status, forLog(result.message)));
        if (dumpToFilesOn)
            dumpToFileDt(dumpFolder, QStringLiteral("_resp_") + query.recordType, answerText);
    }

    endAction(turn);
    return result;
}

void Storage::stopWaits()
{
    // Before any sign-in there is no requester and nothing to stop.
    if (requester)
        requester->stopWaits();
}

void Storage::dumpQuery(const QString &name, const QString &text)
{
    // Writes a query made elsewhere to a dump file with the token masked; only the file dump
    // applies here, not the debug log.
    if (dumpToFilesOn)
        dumpToFileDt(dumpFolder, QStringLiteral("_quer_") + name, forLog(text));
}
