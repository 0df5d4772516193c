/*
 * Builds finds for a storage and turns their answers into records or errors. Each query starts as
 * a FindQuery of one record type. It gets either conditions with an order and a limit, or an
 * aggregation pipeline built as JSON values. It goes through run(), which asks the storage and
 * refuses any answer that failed or is not an array. Lists go through runList(), where
 * AnswerRecords lets the storage hand over rows as they are read and falls back to the JSON "Data"
 * array otherwise. Besides reading, the class saves records, keeps the connection alive on a
 * timer, and reports the storage's wait state.
 */
#include "Dao.h"

#include "AnswerRows.h"
#include "WsRequester.h"
#include "voreldebug.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <cmath>

namespace {
const QString kLogTag = QStringLiteral("Dao");

// Keep-alives go out once every 60000 ms, a minute. A keep-alive that the storage declines is
// retried after 1000 ms instead.
constexpr int kKeepAliveMs = 60000;
constexpr int kKeepAliveRetryMs = 1000;
// Caps on how many journal rows a find may return: 2000 for one day of cash documents, 500 for a
// period of warehouse documents, and 100 when no date bounds the find. The journal finds hand the
// cap back beside the list.
constexpr int kJournalDayLimit = 2000;
constexpr int kWhPeriodLimit = 500;
constexpr int kUndatedLimit = 100;

const QString kId = QStringLiteral("Id");
const QString kBarcode = QStringLiteral("Barcode");
const QString kDeleted = QStringLiteral("Deleted");
const QString kName = QStringLiteral("Name");
const QString kPosition = QStringLiteral("Position");
// The error text getDocumentById gives when the find succeeded but matched nothing.
const QString kNotFound = QStringLiteral("Документ не найден");

// Only the record type is set; conditions, order, limit and pipeline keep their defaults until the
// caller fills them.
FindQuery makeQuery(const QString &recordType)
{
    FindQuery query;
    query.recordType = recordType;
    return query;
}

// Matches records whose "Deleted" equals false. Most list finds start with this condition.
FindCondition notDeleted()
{
    return FindCondition(kDeleted, OpEq, false);
}

// A user's filter text is matched as it was typed, never read as a pattern.
FindCondition nameLike(const QString &field, const QString &filter, qint32 op = OpIRegex)
{
    // The escaped text is matched with no anchors added, so it may occur anywhere in the field.
    // The default op is OpIRegex.
    return FindCondition(field, op, escapeRegexLiteral(filter));
}

// Pipelines are built as JSON values, never as text with the values spliced in: an Id, a serial or a
// domain holding a quote or a backslash then reaches the server as it is instead of breaking the
// query or changing what it does.

QJsonObject stage(const QString &op, const QJsonValue &content)
{
    // An object with a single key, such as {"$match": {...}}, which is one step of a pipeline.
    return QJsonObject {{op, content}};
}

// Joins the records of the collection `from` whose "Id" equals the field `localField`, under the name `as`.
QJsonObject lookup(const QString &from, const QString &localField, const QString &as)
{
    // Callers pass from with the storage's domain already prefixed to the collection name.
    return stage(QStringLiteral("$lookup"),
        QJsonObject {{QStringLiteral("from"), from}, {QStringLiteral("localField"), localField},
            {QStringLiteral("foreignField"), kId}, {QStringLiteral("as"), as}});
}

QJsonObject unwind(const QString &path)
{
    // Rows that joined nothing are kept, with the field absent. Finds that need a joined record
    // therefore follow this with a "$match" on "$exists".
    return stage(QStringLiteral("$unwind"),
        QJsonObject {{QStringLiteral("path"), path}, {QStringLiteral("preserveNullAndEmptyArrays"), true}});
}

QString isoDate(const QDate &date)
{
    // Dates go to the server as ISO text, whose text order is the same as date order. That keeps
    // the "$gte", "$lt" and "$lte" bounds on Position correct.
    return date.toString(Qt::ISODate);
}

QString logDate(const QDate &date)
{
    // Only for log lines; queries use isoDate.
    return date.toString(Qt::TextDate);
}

QJsonObject inList(const QStringList &values)
{
    // {"$in": [values…]}. An empty list gives an empty "$in", which callers avoid by checking for
    // emptiness first.
    return QJsonObject {{QStringLiteral("$in"), QJsonArray::fromStringList(values)}};
}

// The storage filter as the debug lines show it: the key that the first match gets, or nothing.
QString storageClauseText(const QStringList &storageIds)
{
    // With ids "a" and "b" the result is ,"StorageId": {"$in":["a","b"]}, in compact JSON.
    if (storageIds.isEmpty())
        return QString();
    return QStringLiteral(",\"StorageId\": %1")
        .arg(QString::fromUtf8(QJsonDocument(inList(storageIds)).toJson(QJsonDocument::Compact)));
}

// Why an answer cannot be read as rows of name; nothing when it can. A failed answer gives the
// server's message as it stands, or the requester's words for a missing one when the server sent an
// empty text: an empty error would read as success.
QString arrayAnswerError(const QString &name, const StorageResult &result)
{
    // A failure is checked before the shape, so the data of a failed answer is never looked at.
    if (result.failed)
        return result.message.isEmpty() ? QStringLiteral("Текст ошибки отсутствует") : result.message;
    // An array passes, even an empty one.
    if (result.data.isArray())
        return QString();
    return QStringLiteral("Структура полученных данных %1 не является массивом").arg(name);
}

// The records of a query that keep passes, in their order, with the query's error.
template <typename T, typename Keep> DaoResult<QList<T>> kept(DaoResult<QList<T>> found, Keep keep)
{
    // The filtering happens after the answer has arrived, on the client. The error of the find
    // passes through unchanged.
    found.value.removeIf([&](const T &record) { return !keep(record); });
    return found;
}

// A text as a pattern that matches it in any letter case under a condition that heeds case ("$regex"): "ab-1" is
// "[aA][bB]-1".
QString anyCaseLiteral(const QString &text)
{
    // Reserves four characters per input character, since a letter grows into a class such as
    // "[aA]".
    QString pattern;
    pattern.reserve(text.size() * 4);
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Characters whose lower and upper forms are the same, like digits or "-", carry no case.
        // They are escaped so that "." or "+" match only themselves.
        if (lower != upper)
            pattern += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            pattern += escapeRegexLiteral(QString(c));
    }
    return pattern;
}

// The pattern of every way a barcode's code may be written (Goods::codeSpellings), in any letter case. op is the
// condition's, OpIRegex or OpRegex. Each spelling goes in as a literal, never as a pattern.
QString codePattern(const QString &barcode, qint32 op = OpIRegex)
{
    // With OpIRegex the condition ignores case already, so escaping each spelling is enough. With
    // OpRegex every letter is spelled out as a class of both cases.
    QStringList spellings = Vorel::Goods::codeSpellings(barcode);
    for (QString &spelling : spellings)
        spelling = op == OpIRegex ? escapeRegexLiteral(spelling) : anyCaseLiteral(spelling);
    // Alternatives are joined with "|" and no anchors. Callers wrap the whole set in "^(?:…)$" so
    // that every alternative must match the whole field.
    return spellings.join(QLatin1Char('|'));
}

// Appends the goods of more that goods does not hold yet (by Id), in their order.
void appendUnlisted(QList<Vorel::Goods> *goods, QList<Vorel::Goods> more)
{
    // Records already in goods win, and their order is kept. Only records of more whose Id is not
    // yet listed are moved to the end.
    QSet<QString> listed;
    for (const Vorel::Goods &item : std::as_const(*goods))
        listed.insert(item.id());
    for (Vorel::Goods &item : more) {
        if (!listed.contains(item.id()))
            goods->append(std::move(item));
    }
}

} // namespace

Dao::Dao(Storage *storage)
    : m_storage(storage)
{
    // Logs each construction under the "Dao" tag.
    logDebug(kLogTag, this, QStringLiteral("Dao"));
}

Dao::~Dao() = default;

void Dao::startPing()
{
    // The timer is a child of this object, and stopPing deletes it. keepAlive checks the pointer
    // to learn whether pinging is still on.
    m_keepAliveTimer = new QTimer(this);
    connect(m_keepAliveTimer, &QTimer::timeout, this, &Dao::keepAlive);
    m_keepAliveTimer->start(kKeepAliveMs);
}

void Dao::keepAlive()
{
    // A keep-alive that has to wait for another action tries again soon rather than a whole period later;
    // the timer may have gone (stopPing) while it waited.
    if (!m_storage->keepAlive() && m_keepAliveTimer)
        QTimer::singleShot(kKeepAliveRetryMs, m_keepAliveTimer, [this] { keepAlive(); });
}

bool Dao::answerAwaited() const
{
    // With no storage nothing can be awaited.
    if (!m_storage)
        return false;
    const WaitRules::Waiting waiting = m_storage->waiting();
    // Waiting for nothing, or only for queued held keys, does not count as awaiting an answer.
    // Every other wait state does.
    return waiting != WaitRules::Waiting::Nothing && waiting != WaitRules::Waiting::HeldKeysQueued;
}

void Dao::turnLoopInAction()
{
    // Without a storage the Qt event loop is still run once, so a caller that waits in a loop
    // keeps handling events.
    if (m_storage)
        m_storage->turnLoopInAction();
    else
        QCoreApplication::processEvents();
}

Dao::Background::Background(Dao *dao)
    : m_storage(dao->m_storage)
{
    // dao and its storage must be present for the whole life of this object.
    ++m_storage->backgroundDepth;
}

Dao::Background::~Background()
{
    --m_storage->backgroundDepth;
}

void Dao::stopPing()
{
    // A call before startPing, or a second call, returns at once.
    if (!m_keepAliveTimer)
        return;
    m_keepAliveTimer->stop();
    delete m_keepAliveTimer;
    m_keepAliveTimer = nullptr;
}

void Dao::stopWaits()
{
    // Needs a storage; unlike the state queries, this call does not check for one.
    m_storage->stopWaits();
}

bool Dao::storageBusy() const
{
    // False without a storage.
    return m_storage && m_storage->busy;
}

bool Dao::backgroundWorkMayStart() const
{
    // Asks WaitRules whether background work arriving now would go ahead in the storage's present
    // wait state. False without a storage.
    return m_storage
        && WaitRules::decide(m_storage->waiting(), WaitRules::Arrival::BackgroundWork) == WaitRules::Outcome::Go;
}

QElapsedTimer Dao::lastAnswered() const
{
    // Gives an invalid QElapsedTimer when there is no storage or no requester, so callers can test
    // isValid() before reading it.
    return m_storage && m_storage->requester ? m_storage->requester->answered() : QElapsedTimer();
}

// An empty result means the parse succeeded. Otherwise the error reads "<reason> <offset> <name>",
// for example "unterminated string 42 Goods", and is also logged as critical.
QString Dao::checkJsonParseError(const QJsonParseError &parseError, const QString &name) const
{
    if (parseError.error == QJsonParseError::NoError)
        return QString();
    const QString error
        = QStringLiteral("%1 %2 %3").arg(parseError.errorString(), QString::number(parseError.offset), name);
    logCritical(kLogTag, this, error);
    return error;
}

DaoResult<QJsonArray> Dao::run(const FindQuery &query, int mode, AnswerRows *fastRows)
{
    // The mode is passed to the storage unchanged. When fastRows took the rows, the answer's
    // "Data" is an empty array and the records sit in fastRows, so the caller must collect them
    // from there.
    const StorageResult result = m_storage->find(query, mode, fastRows);
    const QString error = arrayAnswerError(query.recordType, result);
    if (!error.isEmpty())
        return {{}, error};
    // The value is empty whenever the error is set.
    return {result.data.toArray(), QString()};
}

template <typename T> DaoResult<QList<T>> Dao::runList(const FindQuery &query, int mode)
{
    static_assert(AnswerRecords<T>::kReadsFields, "a list is read row by row, never held whole as JSON");
    AnswerRecords<T> records;
    // records.rows() offers the storage a RecordRows to fill while it reads. take() then uses
    // those rows if they came and decodes the JSON array otherwise.
    const DaoResult<QJsonArray> rows = run(query, mode, records.rows());
    if (!rows.ok())
        return {{}, rows.error};
    return {records.take(rows.value), QString()};
}

template <typename T> DaoResult<QList<T>> Dao::findList(const FindQuery &query)
{
    // Mode 0 is used for finds by conditions; pipelineList passes 1.
    return runList<T>(query, 0);
}

DaoResult<std::optional<QJsonObject>> Dao::findFirst(const FindQuery &query)
{
    // No rows holder is given, so the whole answer arrives as JSON.
    const DaoResult<QJsonArray> rows = run(query, 0);
    if (!rows.ok())
        return {std::nullopt, rows.error};
    // An empty array is a success with no value, so callers can tell "not found" apart from a
    // failed find.
    if (rows.value.isEmpty())
        return {std::nullopt, QString()};
    return {rows.value.first().toObject(), QString()};
}

StorageResult Dao::save(const QString &collection, const QString &recordType, QJsonObject record)
{
    // Any "_id" in the record is dropped before saving, so a record that was read back with one is
    // saved without it.
    record.remove(QStringLiteral("_id"));
    // Every warehouse document is stamped with a "FrontInfo" object holding the program's name and
    // version. This replaces any "FrontInfo" the record already had.
    if (collection == QLatin1String("WhDocuments"))
        record.insert(QStringLiteral("FrontInfo"),
            QJsonObject {
                {kName, QStringLiteral("VorelRetail")}, {QStringLiteral("Version"), QStringLiteral("2.0.109")}});
    const StorageResult result = m_storage->saveInternal(collection, recordType, record);
    // Counts every save that was attempted, failed or not.
    ++m_savesDone;
    return result;
}

StorageResult Dao::saveFirmName(const QString &firmName)
{
    // The firm's name lives in the "Settings" record whose Id is fixed as "FirmAttribs";
    // getFirmName reads the same record.
    const QJsonObject record {{kId, QStringLiteral("FirmAttribs")}, {QStringLiteral("FirmName"), firmName}};
    const StorageResult result = save(QStringLiteral("Settings"), QStringLiteral("Settings"), record);
    // The caller learns of a failed save: the settings form must not close as if the name were saved.
    if (result.failed)
        logWarning(kLogTag, this, QStringLiteral("saveFirmName error:%1").arg(result.message));
    return result;
}

DaoResult<QString> Dao::getFirmName()
{
    FindQuery query = makeQuery(QStringLiteral("Settings"));
    query.conditions = {FindCondition(kId, OpEq, QStringLiteral("FirmAttribs"))};
    const DaoResult<std::optional<QJsonObject>> first = findFirst(query);
    // A missing record, or one with no "FirmName", gives an empty name and no error.
    return {first.value ? first.value->value(QLatin1String("FirmName")).toString() : QString(), first.error};
}

DaoResult<double> Dao::getPeriodicElements(const QString &id, const QString &elementType, const QDateTime &moment)
{
    FindQuery query = makeQuery(QStringLiteral("PeriodicElements"));
    query.conditions = {FindCondition(kId, OpEq, id), FindCondition(QStringLiteral("Type"), OpEq, elementType)};
    if (moment.isValid())
        query.conditions.append(FindCondition(kPosition, OpLte, moment));
    // Newest "Modified" first, with a limit of 1, so the one latest element of that Id and type is
    // returned. An invalid moment leaves the Position bound out.
    query.orderBy = {QStringLiteral("-Modified")};
    query.limit = 1;
    const DaoResult<std::optional<QJsonObject>> first = findFirst(query);
    // Gives -1 when nothing matched or when "Value" is not a number.
    return {first.value ? first.value->value(QLatin1String("Value")).toDouble(-1) : -1, first.error};
}

DaoResult<QJsonObject> Dao::getDocumentById(const QString &id, const QString &recordType)
{
    FindQuery query = makeQuery(recordType);
    query.conditions = {FindCondition(kId, OpEq, id)};
    const DaoResult<std::optional<QJsonObject>> first = findFirst(query);
    // Unlike findFirst, a lookup that matched nothing becomes an error here, with kNotFound as the
    // message.
    if (first.ok() && !first.value)
        return {QJsonObject(), kNotFound};
    return {first.value.value_or(QJsonObject()), first.error};
}

DaoResult<QJsonObject> Dao::getCashDocumentById(const QString &id)
{
    return getDocumentById(id, QStringLiteral("CashDocuments"));
}

DaoResult<bool> Dao::recordExists(const QString &recordType, const QString &id)
{
    FindQuery query = makeQuery(recordType);
    query.conditions = {FindCondition(kId, OpEq, id)};
    query.limit = 1;
    const DaoResult<std::optional<QJsonObject>> first = findFirst(query);
    // True exactly when the find returned a row. The error tells a failed find apart from a
    // missing record.
    return {first.value.has_value(), first.error};
}

template <typename T> DaoResult<T> Dao::findRecordById(const QString &recordType, const QString &id)
{
    FindQuery query = makeQuery(recordType);
    query.conditions = {FindCondition(kId, OpEq, id)};
    const DaoResult<std::optional<QJsonObject>> first = findFirst(query);
    // When nothing matched, T is built from an empty object and no error is set. The caller cannot
    // tell a missing record from the error alone.
    return {T(first.value.value_or(QJsonObject())), first.error};
}

DaoResult<Vorel::User> Dao::getUserById(const QString &id)
{
    return findRecordById<Vorel::User>(QStringLiteral("User"), id);
}

DaoResult<std::optional<QJsonObject>> Dao::getUserObjectById(const QString &id)
{
    FindQuery query = makeQuery(QStringLiteral("User"));
    query.conditions = {FindCondition(kId, OpEq, id)};
    return findFirst(query);
}

DaoResult<Vorel::Goods> Dao::getGoodsById(const QString &id)
{
    return findRecordById<Vorel::Goods>(QStringLiteral("Goods"), id);
}

DaoResult<QList<Vorel::Goods>> Dao::getGoodsByIds(const QStringList &ids)
{
    // An empty list returns a default result without asking the server.
    if (ids.isEmpty())
        return {};
    FindQuery query = makeQuery(QStringLiteral("Goods"));
    query.conditions = {FindCondition(kId, OpIn, ids)};
    return findList<Vorel::Goods>(query);
}

DaoResult<QList<Vorel::Goods>> Dao::getGoodsByBarcodes(const QStringList &barcodes)
{
    if (barcodes.isEmpty())
        return {};
    QStringList codes;
    codes.reserve(barcodes.size());
    for (const QString &barcode : barcodes)
        codes.append(codePattern(barcode));
    FindQuery query = makeQuery(QStringLiteral("Goods"));
    // All barcodes go into one anchored condition, "^(?:spellings of the first|spellings of the
    // second|…)$". One find then covers every code, and each spelling must match the whole
    // "Barcode" field. Deleted goods are left out.
    query.conditions = {
        notDeleted(), FindCondition(kBarcode, OpIRegex, QStringLiteral("^(?:%1)$").arg(codes.join(QLatin1Char('|'))))};
    return findList<Vorel::Goods>(query);
}

DaoResult<QList<Vorel::Goods>> Dao::getGoodsByIdsOrBarcodes(const QStringList &ids, const QStringList &barcodes)
{
    // Goods found by Id come first. Goods matched by barcode are added only when their Id is not
    // already listed. An error from either find is returned at once, and the second find is
    // skipped when the first fails.
    DaoResult<QList<Vorel::Goods>> goods = getGoodsByIds(ids);
    if (!goods.ok())
        return goods;
    DaoResult<QList<Vorel::Goods>> holders = getGoodsByBarcodes(barcodes);
    if (!holders.ok())
        return holders;
    appendUnlisted(&goods.value, std::move(holders.value));
    return goods;
}

DaoResult<QList<Vorel::User>> Dao::getUsers(const QString &nameFilter)
{
    FindQuery query = makeQuery(QStringLiteral("User"));
    query.conditions = {notDeleted()};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    query.orderBy = {QStringLiteral("+Name")};
    return findList<Vorel::User>(query);
}

DaoResult<QList<Vorel::Goods>> Dao::getGoods(const QString &nameFilter, const QString &barcodeFilter, double price,
    int rating, const QStringList &salesGroupIds, const QStringList &priceKindIds)
{
    QElapsedTimer timer;
    timer.start();

    FindQuery query = makeQuery(QStringLiteral("Goods"));
    query.conditions = {notDeleted()};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    if (!barcodeFilter.isEmpty()) {
        // A piece of a barcode as typed, or a whole barcode of the code the filter writes however it is written: a
        // scan of the GTIN-14 04607001110071 finds the 4607001110071 a goods file stored.
        query.conditions.append(FindCondition(kBarcode, OpRegex,
            escapeRegexLiteral(barcodeFilter) + QStringLiteral("|^(?:") + codePattern(barcodeFilter, OpRegex)
                + QStringLiteral(")$")));
    }
    // A price of 0 or less, and a rating of 0, mean no filter on that field. The price is compared
    // for exact equality.
    if (price > 0)
        query.conditions.append(FindCondition(QStringLiteral("Price"), OpEq, price));
    if (rating != 0)
        query.conditions.append(FindCondition(QStringLiteral("RatingFlag"), OpEq, rating));
    query.orderBy = {QStringLiteral("+Name")};

    DaoResult<QList<Vorel::Goods>> goods = findList<Vorel::Goods>(query);
    // Filtering by sales group and price kind is done here, after the find returns.
    dropUnlisted(&goods.value, salesGroupIds, priceKindIds);
    logDebug(kLogTag, this,
        QStringLiteral("getGoods done, list size is %1 duration %2 ms")
            .arg(QString::number(goods.value.size()), QString::number(timer.elapsed())));
    return goods;
}

void Dao::dropUnlisted(QList<Vorel::Goods> *goods, const QStringList &salesGroupIds, const QStringList &priceKindIds)
{
    // Both lists empty means nothing is filtered.
    if (salesGroupIds.isEmpty() && priceKindIds.isEmpty())
        return;
    // Each non-empty list must be satisfied. With groups {"g1"} and kinds {"k1"}, an item of group
    // "g1" is kept only if its prices also hold kind "k1".
    goods->removeIf([&](const Vorel::Goods &item) {
        return (!salesGroupIds.isEmpty() && !salesGroupIds.contains(item.salesGroup()))
            || (!priceKindIds.isEmpty() && !Vorel::pricesContainAnyOf(item.prices(), priceKindIds));
    });
}

DaoResult<QList<Vorel::SalesGroup>> Dao::getSalesGroups(const QString &nameFilter)
{
    FindQuery query = makeQuery(QStringLiteral("SalesGroup"));
    query.conditions = {notDeleted()};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    // Ordered by Id, not by name.
    query.orderBy = {QStringLiteral("+Id")};
    return findList<Vorel::SalesGroup>(query);
}

DaoResult<QList<Vorel::Discount>> Dao::getDiscounts(const QString &nameFilter)
{
    FindQuery query = makeQuery(QStringLiteral("Discount"));
    query.conditions = {notDeleted()};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    return findList<Vorel::Discount>(query);
}

DaoResult<QList<Vorel::PredCheck>> Dao::getPredChecks(const QString &searchText)
{
    FindQuery query = makeQuery(QStringLiteral("PredCheck"));
    query.conditions = {notDeleted()};
    // The search runs after the find, using QString::contains with its default case-sensitive
    // comparison. An empty text keeps every check.
    return kept(findList<Vorel::PredCheck>(query), [&](const Vorel::PredCheck &check) {
        return searchText.isEmpty() || check.barcode().contains(searchText)
            || check.author().name().contains(searchText);
    });
}

DaoResult<QList<Vorel::Contractor>> Dao::getContractors(const QString &searchText)
{
    FindQuery query = makeQuery(QStringLiteral("Contractor"));
    query.conditions = {notDeleted()};
    query.orderBy = {QStringLiteral("+Name")};
    // A contractor is kept when the text occurs in its name, unp, address or memo. The match is
    // case-sensitive, as in the other searches.
    return kept(findList<Vorel::Contractor>(query), [&](const Vorel::Contractor &contractor) {
        return searchText.isEmpty() || contractor.name().contains(searchText) || contractor.unp().contains(searchText)
            || contractor.addr().contains(searchText) || contractor.memo().contains(searchText);
    });
}

DaoResult<QList<Vorel::RsStorage>> Dao::getRsStorages(const QString &searchText)
{
    FindQuery query = makeQuery(QStringLiteral("Storage"));
    query.conditions = {notDeleted()};
    query.orderBy = {QStringLiteral("+Name")};
    // A storage place is kept when the text occurs in its name or memo; an empty text keeps them
    // all.
    return kept(findList<Vorel::RsStorage>(query), [&](const Vorel::RsStorage &place) {
        return searchText.isEmpty() || place.name().contains(searchText) || place.memo().contains(searchText);
    });
}

DaoResult<QList<Vorel::PriceCls>> Dao::getPrices(const QString &nameFilter)
{
    FindQuery query = makeQuery(QStringLiteral("Prices"));
    // The condition here is "Deleted" not equal to true, where the other finds use "Deleted"
    // equals false.
    query.conditions = {FindCondition(kDeleted, OpNe, true)};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    query.orderBy = {QStringLiteral("+Name")};
    return findList<Vorel::PriceCls>(query);
}

DaoResult<QList<Vorel::CashServerSettings>> Dao::getCashServers()
{
    FindQuery query = makeQuery(QStringLiteral("CashServers"));
    query.conditions = {notDeleted()};
    return findList<Vorel::CashServerSettings>(query);
}

DaoResult<QList<Vorel::CashBox>> Dao::getCashBoxes()
{
    FindQuery query = makeQuery(QStringLiteral("CashBox"));
    // Only non-deleted records flagged as cash boxes are returned, ordered by serial.
    query.conditions = {notDeleted(), FindCondition(QStringLiteral("IsCashBox"), OpEq, true)};
    query.orderBy = {QStringLiteral("+Serial")};
    return findList<Vorel::CashBox>(query);
}

JournalRows<Vorel::JCashDocument> Dao::getJCashDocuments(const QDateTime &day, bool useDay)
{
    FindQuery query = makeQuery(QStringLiteral("CashDocuments.Journal"));
    query.conditions = {notDeleted()};
    // With a day given, Position must lie between that day and the next, both written as
    // "yyyy-MM-dd" text, and at most kJournalDayLimit rows come back. Without a day, the newest
    // kUndatedLimit documents are returned.
    if (useDay) {
        const QString format = QStringLiteral("yyyy-MM-dd");
        query.conditions.append(
            FindCondition(kPosition, OpBetween, day.toString(format), day.addDays(1).toString(format)));
        query.limit = kJournalDayLimit;
    } else {
        query.limit = kUndatedLimit;
    }
    query.orderBy = {QStringLiteral("-Position")};
    // The limit that was applied goes back with the list.
    return {findList<Vorel::JCashDocument>(query), query.limit};
}

JournalRows<Vorel::WhDocument> Dao::getWhDocuments(const QDateTime &start, const QDateTime &end, bool usePeriod)
{
    FindQuery query = makeQuery(QStringLiteral("WhDocuments"));
    query.conditions = {notDeleted()};
    if (usePeriod) {
        // When end comes before start, the period becomes the one day from start. For example, a
        // start of 10:00 with an earlier end gives until as 10:00 of the next day.
        const QDateTime until = end < start ? start.addDays(1) : end;
        query.conditions.append(FindCondition(kPosition, OpBetween, start, until));
        query.limit = kWhPeriodLimit;
    } else {
        query.limit = kUndatedLimit;
    }
    query.orderBy = {QStringLiteral("-Position")};
    return {findList<Vorel::WhDocument>(query), query.limit};
}

template <typename T> DaoResult<QList<T>> Dao::pipelineList(const QString &recordType, const QJsonArray &pipeline)
{
    FindQuery query = makeQuery(recordType);
    query.pipeline = pipeline;
    // Mode 1 marks a find by pipeline.
    return runList<T>(query, 1);
}

DaoResult<QList<Vorel::RepSalesItemPlain>> Dao::getRepSales(
    const QDate &start, const QDate &end, const QStringList &serials, const QStringList &authorIds, double vatRate)
{
    logDebug(kLogTag, this, QStringLiteral("getRepSales %1 %2").arg(logDate(start), logDate(end)));
    // A rate that is no finite number is refused: written as text it would make the request unparsable,
    // and as a JSON value it would turn into null and quietly select the goods without a rate.
    if (!std::isfinite(vatRate)) {
        const QString error = QStringLiteral("Недопустимая ставка НДС: %1").arg(vatRate);
        logWarning(kLogTag, this, QStringLiteral("getRepSales error:%1").arg(error));
        return {{}, error};
    }

    // Joined collections are named by the storage's domain followed by the collection name.
    const QString domain = m_storage->domain;
    QJsonObject filters;
    if (!serials.isEmpty())
        filters.insert(QStringLiteral("c.SerialId"), inList(serials));
    if (!authorIds.isEmpty())
        filters.insert(QStringLiteral("c.Author.Id"), inList(authorIds));
    // A negative rate adds no filter, so goods of any rate are counted.
    if (vatRate >= 0)
        filters.insert(QStringLiteral("g.VATrate"), vatRate);

    // The steps are: keep rows with Position in [start, end); add SaleDate as the "%Y-%m-%d" day
    // of Position; join the goods on GoodsId as g and the cash document on the row's Id as c;
    // apply the filters; sum TotalSum per goods and day; flatten the group key back into fields
    // with the goods Id as "_id"; and sort by goods name, then day.
    const QJsonArray pipeline {
        stage(QStringLiteral("$match"),
            QJsonObject {{kPosition,
                QJsonObject {{QStringLiteral("$gte"), isoDate(start)}, {QStringLiteral("$lt"), isoDate(end)}}}}),
        stage(QStringLiteral("$addFields"),
            QJsonObject {{QStringLiteral("SaleDate"),
                QJsonObject {{QStringLiteral("$dateToString"),
                    QJsonObject {{QStringLiteral("format"), QStringLiteral("%Y-%m-%d")},
                        {QStringLiteral("date"),
                            QJsonObject {{QStringLiteral("$toDate"), QStringLiteral("$Position")}}}}}}}}),
        lookup(domain + QStringLiteral("Goods"), QStringLiteral("GoodsId"), QStringLiteral("g")),
        unwind(QStringLiteral("$g")),
        lookup(domain + QStringLiteral("CashDocuments"), kId, QStringLiteral("c")),
        unwind(QStringLiteral("$c")),
        stage(QStringLiteral("$match"), filters),
        stage(QStringLiteral("$project"),
            QJsonObject {{QStringLiteral("CashOpId"), QStringLiteral("$Id")},
                {QStringLiteral("Author"), QStringLiteral("$c.Author")},
                {QStringLiteral("SerialId"), QStringLiteral("$c.SerialId")},
                {QStringLiteral("CashOpLineNumber"), QStringLiteral("$LineNumber")},
                {QStringLiteral("GoodsId"), QStringLiteral("$GoodsId")},
                {QStringLiteral("Goods"), QStringLiteral("$g.Name")},
                {QStringLiteral("Deleted"), QStringLiteral("$g.Deleted")},
                {QStringLiteral("Barcode"), QStringLiteral("$g.Barcode")},
                {QStringLiteral("SaleDate"), QStringLiteral("$SaleDate")},
                {QStringLiteral("SalesGroup"), QStringLiteral("$g.SalesGroup")},
                {QStringLiteral("TotalSum"), QStringLiteral("$SellingSum")},
                {QStringLiteral("VendorCode"), QStringLiteral("$g.VendorCode")},
                {QStringLiteral("StorageId"), QStringLiteral("$StorageId")}}),
        stage(QStringLiteral("$group"),
            QJsonObject {{QStringLiteral("Sum"), QJsonObject {{QStringLiteral("$sum"), QStringLiteral("$TotalSum")}}},
                {QStringLiteral("_id"),
                    QJsonObject {{QStringLiteral("GoodsId"), QStringLiteral("$GoodsId")},
                        {QStringLiteral("Goods"), QStringLiteral("$Goods")},
                        {QStringLiteral("Deleted"), QStringLiteral("$Deleted")},
                        {QStringLiteral("Barcode"), QStringLiteral("$Barcode")},
                        {QStringLiteral("SaleDate"), QStringLiteral("$SaleDate")},
                        {QStringLiteral("VendorCode"), QStringLiteral("$VendorCode")},
                        {QStringLiteral("SalesGroup"), QStringLiteral("$SalesGroup")}}}}),
        stage(QStringLiteral("$project"),
            QJsonObject {{QStringLiteral("Barcode"), QStringLiteral("$_id.Barcode")},
                {QStringLiteral("Goods"), QStringLiteral("$_id.Goods")},
                {QStringLiteral("Deleted"), QStringLiteral("$_id.Deleted")},
                {QStringLiteral("SaleDate"), QStringLiteral("$_id.SaleDate")},
                {QStringLiteral("SalesGroup"), QStringLiteral("$_id.SalesGroup")},
                {QStringLiteral("Sum"), QStringLiteral("$Sum")},
                {QStringLiteral("VendorCode"), QStringLiteral("$_id.VendorCode")},
                {QStringLiteral("_id"), QStringLiteral("$_id.GoodsId")}}),
        stage(QStringLiteral("$sort"), QJsonObject {{QStringLiteral("Goods"), 1}, {QStringLiteral("SaleDate"), 1}}),
    };
    return pipelineList<Vorel::RepSalesItemPlain>(QStringLiteral("GoodsBalance"), pipeline);
}

DaoResult<QList<RepIncomePricesRow>> Dao::getRepIncomePrices(
    const QDate &start, const QDate &end, const QString &docNumber)
{
    logDebug(kLogTag, this, QStringLiteral("getRepIncomePrices"));

    const QString domain = m_storage->domain;
    // Price elements in [start, end) are joined to goods by their own Id and to warehouse
    // documents by DocId. They are projected with the document's number and sorted by goods name.
    // The server returns no more than kIncomePricesLimit rows.
    const QJsonArray pipeline {
        stage(QStringLiteral("$match"),
            QJsonObject {{kPosition,
                QJsonObject {{QStringLiteral("$gte"), isoDate(start)}, {QStringLiteral("$lt"), isoDate(end)}}}}),
        lookup(domain + QStringLiteral("Goods"), kId, QStringLiteral("g")),
        unwind(QStringLiteral("$g")),
        lookup(domain + QStringLiteral("WhDocuments"), QStringLiteral("DocId"), QStringLiteral("d")),
        unwind(QStringLiteral("$d")),
        stage(QStringLiteral("$project"),
            QJsonObject {{QStringLiteral("GoodsId"), QStringLiteral("$g.Id")},
                {QStringLiteral("Goods"), QStringLiteral("$g.Name")},
                {QStringLiteral("Barcode"), QStringLiteral("$g.Barcode")},
                {QStringLiteral("VendorCode"), QStringLiteral("$g.VendorCode")},
                {QStringLiteral("Position"), QStringLiteral("$Position")},
                {QStringLiteral("DocNum"), QStringLiteral("$d.Number")},
                {QStringLiteral("Price"), QStringLiteral("$Value")}}),
        stage(QStringLiteral("$sort"), QJsonObject {{QStringLiteral("Goods"), 1}}),
        stage(QStringLiteral("$limit"), kIncomePricesLimit),
    };

    DaoResult<QList<RepIncomePricesRow>> result
        = pipelineList<RepIncomePricesRow>(QStringLiteral("PeriodicElements"), pipeline);
    // The document-number filter runs on the client, on the rows the server returned after its
    // "$limit". Only rows whose DocNum equals docNumber exactly are kept.
    if (!docNumber.isEmpty())
        result.value.removeIf([&docNumber](const RepIncomePricesRow &row) { return row.DocNum != docNumber; });
    return result;
}

DaoResult<QList<Vorel::RepRestGoodsItemPlain>> Dao::getRepRestGoodsPlain(
    const QDate &date, bool withDeleted, bool isCost)
{
    logDebug(kLogTag, this,
        QStringLiteral("getRepRestGoodsPlain on date %1 isCost %2")
            .arg(logDate(date), isCost ? QStringLiteral("1") : QStringLiteral("0")));
    QElapsedTimer timer;
    timer.start();

    // Rows up to the date are sorted newest Position first. "$first" in the group then takes each
    // goods' latest Quantity and Position.
    const QString first = QStringLiteral("$first");
    QJsonObject sort {{kPosition, -1}};
    QJsonObject groupKey {{QStringLiteral("GoodsId"), QStringLiteral("$GoodsId")}};
    QJsonObject group {{QStringLiteral("Quantity"), QJsonObject {{first, QStringLiteral("$Quantity")}}},
        {kPosition, QJsonObject {{first, QStringLiteral("$Position")}}}};
    QJsonObject project {{kPosition, QStringLiteral("$Position")},
        {QStringLiteral("Quantity"), QStringLiteral("$Quantity")}, {kName, QStringLiteral("$g.Name")},
        {QStringLiteral("Barcode"), QStringLiteral("$g.Barcode")},
        {QStringLiteral("VendorCode"), QStringLiteral("$g.VendorCode")},
        {QStringLiteral("Memo"), QStringLiteral("$g.Memo")}, {QStringLiteral("Price"), QStringLiteral("$g.Price")},
        {QStringLiteral("SalesGroup"), QStringLiteral("$g.SalesGroup")}, {kDeleted, QStringLiteral("$g.Deleted")}};
    // The cost report groups by goods alone and also carries the latest CostSum. The quantity
    // report sorts by GoodsId as well and groups by goods and storage, giving one row per goods
    // per storage.
    if (isCost) {
        group.insert(QStringLiteral("CostSum"), QJsonObject {{first, QStringLiteral("$CostSum")}});
        project.insert(QStringLiteral("CostSum"), QStringLiteral("$CostSum"));
    } else {
        sort.insert(QStringLiteral("GoodsId"), 1);
        groupKey.insert(QStringLiteral("StorageId"), QStringLiteral("$StorageId"));
    }
    group.insert(QStringLiteral("_id"), groupKey);
    // With withDeleted, both deleted and live goods pass the later match; otherwise only goods
    // whose "Deleted" is false pass.
    const QJsonArray deletedFlags = withDeleted ? QJsonArray {true, false} : QJsonArray {false};

    const QJsonArray pipeline {
        stage(
            QStringLiteral("$match"), QJsonObject {{kPosition, QJsonObject {{QStringLiteral("$lte"), isoDate(date)}}}}),
        stage(QStringLiteral("$sort"), sort),
        stage(QStringLiteral("$group"), group),
        lookup(m_storage->domain + QStringLiteral("Goods"), QStringLiteral("_id.GoodsId"), QStringLiteral("g")),
        unwind(QStringLiteral("$g")),
        stage(QStringLiteral("$match"),
            QJsonObject {{QStringLiteral("g"), QJsonObject {{QStringLiteral("$exists"), true}}},
                {QStringLiteral("g.Deleted"), QJsonObject {{QStringLiteral("$in"), deletedFlags}}}}),
        stage(QStringLiteral("$project"), project),
    };

    // The record type the storage is asked for follows the report: one type for cost, another for
    // totals.
    const QString recordType = isCost ? QStringLiteral("GoodsBalanceCost") : QStringLiteral("GoodsBalanceTotal");
    DaoResult<QList<Vorel::RepRestGoodsItemPlain>> result
        = pipelineList<Vorel::RepRestGoodsItemPlain>(recordType, pipeline);
    // A failed find returns without logging the done line.
    if (!result.ok())
        return result;
    logDebug(kLogTag, this,
        QStringLiteral("getRepRestGoodsPlain %1 done, list size is %2 duration %3 ms")
            .arg(logDate(date), QString::number(result.value.size()), QString::number(timer.elapsed())));
    return result;
}

DaoResult<QList<Vorel::GoodsBalanceGroupedPlain>> Dao::getGoodsBalanceGrouped_Plain(
    const QDate &start, const QDate &end, const QStringList &storageIds)
{
    logDebug(kLogTag, this,
        QStringLiteral("getGoodsBalanceGrouped_Plain from %1 to %2 %3")
            .arg(logDate(start), logDate(end), storageClauseText(storageIds)));

    // The upper bound is the day after end, written as text. Entries on end's own day that carry a
    // time still compare below it, so the whole of that day is included.
    QJsonObject match {{kPosition,
        QJsonObject {{QStringLiteral("$gte"), isoDate(start)}, {QStringLiteral("$lte"), isoDate(end.addDays(1))}}}};
    // With no storage ids, rows of every storage are counted.
    if (!storageIds.isEmpty())
        match.insert(QStringLiteral("StorageId"), inList(storageIds));
    // Sums Quantity for each pair of operation Type and goods; no goods are joined.
    const QJsonArray pipeline {
        stage(QStringLiteral("$match"), match),
        stage(QStringLiteral("$group"),
            QJsonObject {{QStringLiteral("_id"),
                             QJsonObject {{QStringLiteral("Type"), QStringLiteral("$Type")},
                                 {QStringLiteral("GoodsId"), QStringLiteral("$GoodsId")}}},
                {QStringLiteral("Quantity"), QJsonObject {{QStringLiteral("$sum"), QStringLiteral("$Quantity")}}}}),
    };
    return pipelineList<Vorel::GoodsBalanceGroupedPlain>(QStringLiteral("GoodsBalance"), pipeline);
}

DaoResult<QList<Vorel::GoodsSaleOperationsGroupedPlain>> Dao::getSaleOperations_Plain(
    const QDate &start, const QDate &end, const QStringList &storageIds)
{
    logDebug(kLogTag, this,
        QStringLiteral("getSaleOperations_Plain from %1 to %2 %3")
            .arg(logDate(start), logDate(end), storageClauseText(storageIds)));

    // Only operations of the types "Check", "Refund" and "Cancellation" within the period are
    // counted.
    QJsonObject match {
        {kPosition,
            QJsonObject {{QStringLiteral("$gte"), isoDate(start)}, {QStringLiteral("$lte"), isoDate(end.addDays(1))}}},
        {QStringLiteral("Type"),
            inList({QStringLiteral("Check"), QStringLiteral("Refund"), QStringLiteral("Cancellation")})}};
    if (!storageIds.isEmpty())
        match.insert(QStringLiteral("StorageId"), inList(storageIds));
    const QString sum = QStringLiteral("$sum");
    // Quantity, CostSum and SellingSum are summed per goods, then joined to the goods record. Sums
    // for goods that no longer exist are dropped before projecting the goods' own fields.
    const QJsonArray pipeline {
        stage(QStringLiteral("$match"), match),
        stage(QStringLiteral("$group"),
            QJsonObject {{QStringLiteral("_id"), QStringLiteral("$GoodsId")},
                {QStringLiteral("Quantity"), QJsonObject {{sum, QStringLiteral("$Quantity")}}},
                {QStringLiteral("CostSum"), QJsonObject {{sum, QStringLiteral("$CostSum")}}},
                {QStringLiteral("SellingSum"), QJsonObject {{sum, QStringLiteral("$SellingSum")}}}}),
        lookup(m_storage->domain + QStringLiteral("Goods"), QStringLiteral("_id"), QStringLiteral("g")),
        unwind(QStringLiteral("$g")),
        stage(QStringLiteral("$match"),
            QJsonObject {{QStringLiteral("g"), QJsonObject {{QStringLiteral("$exists"), true}}}}),
        stage(QStringLiteral("$project"),
            QJsonObject {{QStringLiteral("CostSum"), QStringLiteral("$CostSum")},
                {QStringLiteral("Quantity"), QStringLiteral("$Quantity")},
                {QStringLiteral("SellingSum"), QStringLiteral("$SellingSum")},
                {QStringLiteral("Barcode"), QStringLiteral("$g.Barcode")},
                {QStringLiteral("GoodsName"), QStringLiteral("$g.Name")},
                {QStringLiteral("Price"), QStringLiteral("$g.Price")},
                {QStringLiteral("SalesGroup"), QStringLiteral("$g.SalesGroup")},
                {QStringLiteral("VendorCode"), QStringLiteral("$g.VendorCode")},
                {kDeleted, QStringLiteral("$g.Deleted")}}),
    };
    return pipelineList<Vorel::GoodsSaleOperationsGroupedPlain>(QStringLiteral("GoodsBalance"), pipeline);
}
