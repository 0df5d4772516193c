#include "Dao.h"

#include "voreldebug.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

namespace {
const QString kLogTag = QStringLiteral("Dao");

constexpr int kKeepAliveMs = 60000;
constexpr int kJournalDayLimit = 2000;
constexpr int kWhPeriodLimit = 500;
constexpr int kUndatedLimit = 100;

const QString kId = QStringLiteral("Id");
const QString kDeleted = QStringLiteral("Deleted");
const QString kName = QStringLiteral("Name");
const QString kPosition = QStringLiteral("Position");
const QString kNotFound = QStringLiteral("Документ не найден");

FindQuery makeQuery(const QString &recordType)
{
    FindQuery query;
    query.recordType = recordType;
    return query;
}

FindCondition notDeleted()
{
    return FindCondition(kDeleted, OpEq, false);
}

// A user's filter text is matched as it was typed, never read as a pattern.
FindCondition nameLike(const QString &field, const QString &filter, qint32 op = OpIRegex)
{
    return FindCondition(field, op, escapeRegexLiteral(filter));
}

} // namespace

Dao::Dao(Storage *storage)
    : storage(storage)
{
    logDebug(kLogTag, this, QStringLiteral("Dao"));
}

Dao::~Dao() = default;

void Dao::startPing()
{
    keepAliveTimer = new QTimer(this);
    connect(keepAliveTimer, &QTimer::timeout, &storage->tokenAuth, &TokenAuth::PeriodicalPing);
    keepAliveTimer->start(kKeepAliveMs);
}

void Dao::stopPing()
{
    if (!keepAliveTimer)
        return;
    keepAliveTimer->stop();
    delete keepAliveTimer;
    keepAliveTimer = nullptr;
}

bool Dao::checkArrayAnswer(const QString &name, const StorageResult &result)
{
    if (result.failed) {
        errorText = result.message;
        return true;
    }
    if (result.data.isArray())
        return false;
    errorText = QStringLiteral("Структура полученных данных %1 не является массивом").arg(name);
    return true;
}

bool Dao::checkJsonParseError(const QJsonParseError &parseError, const QString &name)
{
    if (parseError.error == QJsonParseError::NoError)
        return false;
    errorText = QStringLiteral("%1 %2 %3").arg(parseError.errorString(), QString::number(parseError.offset), name);
    logCritical(kLogTag, this, errorText);
    return true;
}

bool Dao::runFind(const FindQuery &query, QJsonArray *rows)
{
    const StorageResult result = storage->find(query, 0);
    if (checkArrayAnswer(query.recordType, result))
        return false;
    *rows = result.data.toArray();
    return true;
}

template <typename T> QList<T> Dao::findList(const FindQuery &query)
{
    QList<T> records;
    QJsonArray rows;
    if (!runFind(query, &rows))
        return records;
    records.reserve(rows.size());
    for (const QJsonValue &row : rows)
        records.append(T(row.toObject()));
    return records;
}

bool Dao::findFirst(const FindQuery &query, QJsonObject *first, bool *found)
{
    QJsonArray rows;
    *found = false;
    if (!runFind(query, &rows))
        return false;
    if (!rows.isEmpty()) {
        *first = rows.first().toObject();
        *found = true;
    }
    return true;
}

StorageResult Dao::save(const QString &collection, const QString &recordType, QJsonObject record)
{
    record.remove(QStringLiteral("_id"));
    if (collection == QLatin1String("WhDocuments"))
        record.insert(QStringLiteral("FrontInfo"),
            QJsonObject {
                {kName, QStringLiteral("VorelRetail")}, {QStringLiteral("Version"), QStringLiteral("2.0.109")}});
    return storage->saveInternal(collection, recordType, record);
}

bool Dao::saveFirmName(const QString &firmName)
{
    errorText.clear();
    const QJsonObject record {{kId, QStringLiteral("FirmAttribs")}, {QStringLiteral("FirmName"), firmName}};
    const StorageResult result = save(QStringLiteral("Settings"), QStringLiteral("Settings"), record);
    // The caller learns of a failed save, which used to show only in the log.
    if (result.failed) {
        errorText = result.message;
        logWarning(kLogTag, this, QStringLiteral("saveFirmName error:%1").arg(errorText));
        return false;
    }
    return true;
}

QString Dao::getFirmName()
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("Settings"));
    query.conditions = {FindCondition(kId, OpEq, QStringLiteral("FirmAttribs"))};
    QJsonObject first;
    bool found = false;
    if (!findFirst(query, &first, &found) || !found)
        return QString();
    return first.value(QLatin1String("FirmName")).toString();
}

double Dao::getPeriodicElements(const QString &id, const QString &elementType, const QDateTime &moment)
{
    // Cleared like every other query: an older failure must not read as this call's.
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("PeriodicElements"));
    query.conditions = {FindCondition(kId, OpEq, id), FindCondition(QStringLiteral("Type"), OpEq, elementType)};
    if (moment.isValid())
        query.conditions.append(FindCondition(kPosition, OpLte, moment));
    query.orderBy = {QStringLiteral("-Modified")};
    query.limit = 1;
    QJsonObject first;
    bool found = false;
    if (!findFirst(query, &first, &found) || !found)
        return -1;
    return first.value(QLatin1String("Value")).toDouble(-1);
}

QJsonObject Dao::getDocumentById(const QString &id, const QString &recordType)
{
    errorText.clear();
    FindQuery query = makeQuery(recordType);
    query.conditions = {FindCondition(kId, OpEq, id)};
    QJsonObject first;
    bool found = false;
    if (!findFirst(query, &first, &found))
        return QJsonObject();
    if (!found) {
        errorText = kNotFound;
        return QJsonObject();
    }
    return first;
}

QJsonObject Dao::getCashDocumentById(const QString &id)
{
    return getDocumentById(id, QStringLiteral("CashDocuments"));
}

Vorel::User Dao::getUserById(const QString &id)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("User"));
    query.conditions = {FindCondition(kId, OpEq, id)};
    QJsonObject first;
    bool found = false;
    findFirst(query, &first, &found);
    return Vorel::User(first);
}

Vorel::Goods Dao::getGoodsById(const QString &id)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("Goods"));
    query.conditions = {FindCondition(kId, OpEq, id)};
    QJsonObject first;
    bool found = false;
    findFirst(query, &first, &found);
    return Vorel::Goods(first);
}

QList<Vorel::User> Dao::getUsers(const QString &nameFilter)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("User"));
    query.conditions = {notDeleted()};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    query.orderBy = {QStringLiteral("+Name")};
    return findList<Vorel::User>(query);
}

QList<Vorel::Goods> Dao::getGoods(const QString &nameFilter, const QString &barcodeFilter, double price, int rating,
    const QStringList &salesGroupIds, const QStringList &priceKindIds)
{
    errorText.clear();
    QElapsedTimer timer;
    timer.start();

    FindQuery query = makeQuery(QStringLiteral("Goods"));
    query.conditions = {notDeleted()};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    if (!barcodeFilter.isEmpty())
        query.conditions.append(nameLike(QStringLiteral("Barcode"), barcodeFilter, OpRegex));
    if (price > 0)
        query.conditions.append(FindCondition(QStringLiteral("Price"), OpEq, price));
    if (rating != 0)
        query.conditions.append(FindCondition(QStringLiteral("RatingFlag"), OpEq, rating));
    query.orderBy = {QStringLiteral("+Name")};

    QList<Vorel::Goods> goods;
    QJsonArray rows;
    if (!runFind(query, &rows))
        return goods;
    for (const QJsonValue &row : rows) {
        Vorel::Goods item(row.toObject());
        if (!salesGroupIds.isEmpty() && !salesGroupIds.contains(item.salesGroup()))
            continue;
        if (!priceKindIds.isEmpty() && !Vorel::pricesContainAnyOf(item.prices(), priceKindIds))
            continue;
        goods.append(item);
    }
    logDebug(kLogTag, this,
        QStringLiteral("getGoods done, list size is %1 duration %2 ms")
            .arg(QString::number(goods.size()), QString::number(timer.elapsed())));
    return goods;
}

QList<Vorel::SalesGroup> Dao::getSalesGroups(const QString &nameFilter)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("SalesGroup"));
    query.conditions = {notDeleted()};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    query.orderBy = {QStringLiteral("+Id")};
    return findList<Vorel::SalesGroup>(query);
}

QList<Vorel::Discount> Dao::getDiscounts(const QString &nameFilter)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("Discount"));
    query.conditions = {notDeleted()};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    return findList<Vorel::Discount>(query);
}

QList<Vorel::PredCheck> Dao::getPredChecks(const QString &searchText)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("PredCheck"));
    query.conditions = {notDeleted()};
    QList<Vorel::PredCheck> result;
    for (const Vorel::PredCheck &check : findList<Vorel::PredCheck>(query)) {
        if (searchText.isEmpty() || check.barcode().contains(searchText) || check.author().name().contains(searchText))
            result.append(check);
    }
    return result;
}

QList<Vorel::Contractor> Dao::getContractors(const QString &searchText)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("Contractor"));
    query.conditions = {notDeleted()};
    query.orderBy = {QStringLiteral("+Name")};
    QList<Vorel::Contractor> result;
    for (const Vorel::Contractor &contractor : findList<Vorel::Contractor>(query)) {
        if (searchText.isEmpty() || contractor.name().contains(searchText) || contractor.unp().contains(searchText)
            || contractor.addr().contains(searchText) || contractor.memo().contains(searchText))
            result.append(contractor);
    }
    return result;
}

QList<Vorel::RsStorage> Dao::getRsStorages(const QString &searchText)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("Storage"));
    query.conditions = {notDeleted()};
    query.orderBy = {QStringLiteral("+Name")};
    QList<Vorel::RsStorage> result;
    for (const Vorel::RsStorage &place : findList<Vorel::RsStorage>(query)) {
        if (searchText.isEmpty() || place.name().contains(searchText) || place.memo().contains(searchText))
            result.append(place);
    }
    return result;
}

QList<Vorel::PriceCls> Dao::getPrices(const QString &nameFilter)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("Prices"));
    query.conditions = {FindCondition(kDeleted, OpNe, true)};
    if (!nameFilter.isEmpty())
        query.conditions.append(nameLike(kName, nameFilter));
    query.orderBy = {QStringLiteral("+Name")};
    return findList<Vorel::PriceCls>(query);
}

QList<Vorel::CashServerSettings> Dao::getCashServers()
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("CashServers"));
    query.conditions = {notDeleted()};
    return findList<Vorel::CashServerSettings>(query);
}

QList<Vorel::JCashDocument> Dao::getJCashDocuments(const QDateTime &day, bool useDay, int *limitOut,
    const QStringList &operationCodes, const QStringList &serials, const QStringList &authorIds,
    const QList<int> &paymentKinds)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("CashDocuments.Journal"));
    query.conditions = {notDeleted()};
    if (useDay) {
        const QString format = QStringLiteral("yyyy-MM-dd");
        query.conditions.append(
            FindCondition(kPosition, OpBetween, day.toString(format), day.addDays(1).toString(format)));
        query.limit = kJournalDayLimit;
    } else {
        query.limit = kUndatedLimit;
    }
    query.orderBy = {QStringLiteral("-Position")};
    if (limitOut)
        *limitOut = query.limit;

    QList<Vorel::JCashDocument> result;
    for (const Vorel::JCashDocument &document : findList<Vorel::JCashDocument>(query)) {
        if (document.matchesOperationCodes(operationCodes) && document.matchesSerials(serials)
            && document.matchesAuthors(authorIds) && document.matchesPaymentTypes(paymentKinds))
            result.append(document);
    }
    return result;
}

QList<Vorel::WhDocument> Dao::getWhDocuments(const QDateTime &start, const QDateTime &end, bool usePeriod,
    int *limitOut, const QStringList &types, const QStringList &storageIds, const QStringList &authorIds,
    const QStringList &contractorIds, const QString &number)
{
    errorText.clear();
    FindQuery query = makeQuery(QStringLiteral("WhDocuments"));
    query.conditions = {notDeleted()};
    if (usePeriod) {
        const QDateTime until = end < start ? start.addDays(1) : end;
        query.conditions.append(FindCondition(kPosition, OpBetween, start, until));
        query.limit = kWhPeriodLimit;
    } else {
        query.limit = kUndatedLimit;
    }
    query.orderBy = {QStringLiteral("-Position")};
    if (limitOut)
        *limitOut = query.limit;

    QList<Vorel::WhDocument> result;
    for (const Vorel::WhDocument &document : findList<Vorel::WhDocument>(query)) {
        if (document.matchesTypes(types) && document.matchesAuthors(authorIds) && document.matchesStorages(storageIds)
            && document.matchesContractors(contractorIds) && (number.isEmpty() || document.number() == number))
            result.append(document);
    }
    return result;
}
