#pragma once

#include "Storage.h"

#include "CashServerSettings.h"
#include "Contractor.h"
#include "Discount.h"
#include "Goods.h"
#include "JCashDocument.h"
#include "PredCheck.h"
#include "PriceCls.h"
#include "RsStorage.h"
#include "SalesGroup.h"
#include "User.h"
#include "WhDocument.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

/**
 * The record queries and saves of the program: each builds a find, runs it through Storage and
 * turns the answer into Vorel records. A failure leaves its message in errorText, which every
 * query clears first.
 */
class Dao : public QObject
{
    Q_OBJECT

public:
    /** storage is not owned. */
    explicit Dao(Storage *storage);
    ~Dao() override;

    /** Starts the 60 s keep-alive of the connection; once, after login. */
    void startPing();
    void stopPing();

    /** True when the answer failed or its data is not an array; errorText then says why. */
    bool checkArrayAnswer(const QString &name, const StorageResult &result);
    /** True when parseError reports an error; errorText then says which and where. */
    bool checkJsonParseError(const QJsonParseError &parseError, const QString &name);

    /** Saves record without "_id"; warehouse documents also get "FrontInfo". Leaves errorText alone. */
    StorageResult save(const QString &collection, const QString &recordType, QJsonObject record);
    /** False with the server's message in errorText when the save fails. */
    bool saveFirmName(const QString &firmName);
    /** The firm name kept on the server, or the empty text. */
    QString getFirmName();

    /** The latest value of that element type at or before moment (any moment when invalid); -1 when none. */
    double getPeriodicElements(const QString &id, const QString &elementType, const QDateTime &moment);
    /** The record with that Id; an empty object when none ("Документ не найден") or on failure. */
    QJsonObject getDocumentById(const QString &id, const QString &recordType);
    QJsonObject getCashDocumentById(const QString &id);
    /** A user made from an empty object when the server knows none with that Id. */
    Vorel::User getUserById(const QString &id);
    Vorel::Goods getGoodsById(const QString &id);

    /** Filters are matched as literal texts, without regard to case. */
    QList<Vorel::User> getUsers(const QString &nameFilter);
    /** price is used when above 0, rating when not 0, each list when not empty. */
    QList<Vorel::Goods> getGoods(const QString &nameFilter, const QString &barcodeFilter, double price, int rating,
        const QStringList &salesGroupIds, const QStringList &priceKindIds);
    QList<Vorel::SalesGroup> getSalesGroups(const QString &nameFilter);
    QList<Vorel::Discount> getDiscounts(const QString &nameFilter);
    /** searchText is looked for in the barcode and the author's name, case-sensitive. */
    QList<Vorel::PredCheck> getPredChecks(const QString &searchText);
    /** searchText is looked for in the name, payer number, address and memo, case-sensitive. */
    QList<Vorel::Contractor> getContractors(const QString &searchText);
    /** searchText is looked for in the name and memo, case-sensitive. */
    QList<Vorel::RsStorage> getRsStorages(const QString &searchText);
    QList<Vorel::PriceCls> getPrices(const QString &nameFilter);
    QList<Vorel::CashServerSettings> getCashServers();
    /** limitOut receives the row limit used (2000 for one day, else 100), whatever the outcome. */
    QList<Vorel::JCashDocument> getJCashDocuments(const QDateTime &day, bool useDay, int *limitOut,
        const QStringList &operationCodes, const QStringList &serials, const QStringList &authorIds,
        const QList<int> &paymentKinds);
    /** limitOut receives the row limit used (500 for a period, else 100), whatever the outcome. */
    QList<Vorel::WhDocument> getWhDocuments(const QDateTime &start, const QDateTime &end, bool usePeriod, int *limitOut,
        const QStringList &types, const QStringList &storageIds, const QStringList &authorIds,
        const QStringList &contractorIds, const QString &number);

    Storage *storage = nullptr;
    QString errorText;
    QTimer *keepAliveTimer = nullptr;

private:
    /** Runs query as a "find" and gives the answer's array, or nothing with errorText set. */
    bool runFind(const FindQuery &query, QJsonArray *rows);
    /** The first element of a single-record query; false when the query failed. */
    bool findFirst(const FindQuery &query, QJsonObject *first, bool *found);

    template <typename T> QList<T> findList(const FindQuery &query);
};
