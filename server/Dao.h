#pragma once

#include "DaoResult.h"
#include "JournalRows.h"
#include "RepIncomePricesRow.h"
#include "Storage.h"

#include "CashBox.h"
#include "CashServerSettings.h"
#include "Contractor.h"
#include "Discount.h"
#include "Goods.h"
#include "GoodsBalanceGroupedPlain.h"
#include "GoodsSaleOperationsGroupedPlain.h"
#include "JCashDocument.h"
#include "PredCheck.h"
#include "PriceCls.h"
#include "RepRestGoodsItemPlain.h"
#include "RepSalesItemPlain.h"
#include "RsStorage.h"
#include "SalesGroup.h"
#include "User.h"
#include "WhDocument.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AnswerRows;
class QTimer;

/**
 * The record queries and saves of the program: each builds a find, runs it through Storage and
 * turns the answer into Vorel records. A query gives its records together with its error (DaoResult),
 * so no failure waits in the Dao for a later caller to find.
 */
class Dao : public QObject
{
    Q_OBJECT

public:
    /** storage is not owned. */
    explicit Dao(Storage *storage);
    ~Dao() override;

    /**
     * Starts the 60 s keep-alive of the connection (a timer that is a child of the Dao); once, after login. A
     * keep-alive that WaitRules postpones tries again a second later.
     */
    void startPing();
    void stopPing();
    /** True while an action, the sign-in or a keep-alive waits (Storage::waiting). */
    bool answerAwaited() const;
    /**
     * Lets the event loop turn once inside an action of the operator's made of several requests (a report's
     * build showing its progress); see Storage::turnLoopInAction. Without a storage it only turns the loop.
     */
    void turnLoopInAction();
    /**
     * While it lives, the actions through the Dao are the program's own work in the background: their waits
     * let the operator's input through, and an action of the operator's that comes during one of them goes
     * before the next (see Storage::backgroundDepth). Nests.
     */
    class Background
    {
    public:
        explicit Background(Dao *dao);
        ~Background();
        Background(const Background &) = delete;
        Background &operator=(const Background &) = delete;

    private:
        Storage *m_storage;
    };
    /** Ends the wait for an answer under way at once (see Storage::stopWaits): the program stops. */
    void stopWaits();
    /** True while the connection waits for an answer; a query now would wait for it, or be refused. */
    bool storageBusy() const;
    /** True when the program's own work may start an action now (WaitRules): nothing else waits for the server. */
    bool backgroundWorkMayStart() const;
    /** How many saves went out through this Dao, answered or not: a change tells that something was written. */
    int savesDone() const { return m_savesDone; }
    /** When the answer of the last query or save to return came in (see WsRequester::answered); invalid before any. */
    QElapsedTimer lastAnswered() const;

    /** What parseError reports, with where and name, logged; the empty text when it reports no error. */
    QString checkJsonParseError(const QJsonParseError &parseError, const QString &name) const;

    /** Saves record without "_id"; warehouse documents also get "FrontInfo". */
    [[nodiscard]] StorageResult save(const QString &collection, const QString &recordType, QJsonObject record);
    /** The save's outcome as save() gives it; a failure is also logged. */
    [[nodiscard]] StorageResult saveFirmName(const QString &firmName);
    /** The firm name kept on the server; the empty text when none is kept. */
    DaoResult<QString> getFirmName();

    /** The latest value of that element type at or before moment (any moment when invalid); -1 when none. */
    DaoResult<double> getPeriodicElements(const QString &id, const QString &elementType, const QDateTime &moment);
    /** The record with that Id; an empty object when none (error "Документ не найден") or on failure. */
    DaoResult<QJsonObject> getDocumentById(const QString &id, const QString &recordType);
    DaoResult<QJsonObject> getCashDocumentById(const QString &id);
    /** Whether any record of recordType has that Id, deleted ones included. */
    DaoResult<bool> recordExists(const QString &recordType, const QString &id);
    /** A user made from an empty object when the server knows none with that Id, without error. */
    DaoResult<Vorel::User> getUserById(const QString &id);
    /** The user's record as the server wrote it, none when the server knows none with that Id. */
    DaoResult<std::optional<QJsonObject>> getUserObjectById(const QString &id);
    DaoResult<Vorel::Goods> getGoodsById(const QString &id);
    /** The goods with those Ids (deleted ones too), in the server's order; an empty list for no Ids. */
    DaoResult<QList<Vorel::Goods>> getGoodsByIds(const QStringList &ids);
    /**
     * The goods not deleted that hold the code of one of those barcodes however it is written: in any letter
     * case, and for a code of digits with a sign or leading zeros before it or without them. An empty list for
     * no barcodes.
     */
    DaoResult<QList<Vorel::Goods>> getGoodsByBarcodes(const QStringList &barcodes);
    /** The goods getGoodsByIds gives, then those getGoodsByBarcodes gives that are not among them. */
    DaoResult<QList<Vorel::Goods>> getGoodsByIdsOrBarcodes(const QStringList &ids, const QStringList &barcodes);

    /** Filters are matched as literal texts, without regard to case. */
    DaoResult<QList<Vorel::User>> getUsers(const QString &nameFilter);
    /** price is used when above 0, rating when not 0, each list when not empty. */
    DaoResult<QList<Vorel::Goods>> getGoods(const QString &nameFilter, const QString &barcodeFilter, double price,
        int rating, const QStringList &salesGroupIds, const QStringList &priceKindIds);
    /**
     * Removes the goods outside the sales groups (when that list is given) or without an entry of the price kinds
     * (likewise).
     */
    static void dropUnlisted(
        QList<Vorel::Goods> *goods, const QStringList &salesGroupIds, const QStringList &priceKindIds);
    DaoResult<QList<Vorel::SalesGroup>> getSalesGroups(const QString &nameFilter);
    DaoResult<QList<Vorel::Discount>> getDiscounts(const QString &nameFilter);
    /** searchText is looked for in the barcode and the author's name, case-sensitive. */
    DaoResult<QList<Vorel::PredCheck>> getPredChecks(const QString &searchText);
    /** searchText is looked for in the name, payer number, address and memo, case-sensitive. */
    DaoResult<QList<Vorel::Contractor>> getContractors(const QString &searchText);
    /** searchText is looked for in the name and memo, case-sensitive. */
    DaoResult<QList<Vorel::RsStorage>> getRsStorages(const QString &searchText);
    DaoResult<QList<Vorel::PriceCls>> getPrices(const QString &nameFilter);
    DaoResult<QList<Vorel::CashServerSettings>> getCashServers();
    /** The devices marked as cash boxes, not deleted, ordered by serial. */
    DaoResult<QList<Vorel::CashBox>> getCashBoxes();
    /**
     * The cash journal of one day, or the latest documents when useDay is false; the journal filters its
     * rows itself. The result's limit is the row limit used (2000 for one day, else 100), whatever the outcome.
     */
    JournalRows<Vorel::JCashDocument> getJCashDocuments(const QDateTime &day, bool useDay);
    /**
     * The warehouse documents of [start, end] (one day from start when end is before it), or the latest ones
     * when usePeriod is false; the journal filters its rows itself. The result's limit is the row limit used
     * (500 for a period, else 100), whatever the outcome.
     */
    JournalRows<Vorel::WhDocument> getWhDocuments(const QDateTime &start, const QDateTime &end, bool usePeriod);

    // Report queries: each sends an aggregation pipeline as the "pipeline" action. The domain of the
    // login goes in front of the names of the joined collections.

    /**
     * Sales per goods item and day in [start, end); empty lists mean every cash box or author, a negative
     * vatRate any rate. A rate that is not a finite number fails without a request.
     */
    DaoResult<QList<Vorel::RepSalesItemPlain>> getRepSales(
        const QDate &start, const QDate &end, const QStringList &serials, const QStringList &authorIds, double vatRate);
    /** The most income prices getRepIncomePrices asks the server for; an answer this long may be cut. */
    static constexpr int kIncomePricesLimit = 20000;
    /** Income prices set in [start, end), sorted by goods name; an empty docNumber means every document. */
    DaoResult<QList<RepIncomePricesRow>> getRepIncomePrices(
        const QDate &start, const QDate &end, const QString &docNumber);
    /**
     * The latest balance entry at the end of date: per goods item with its cost when isCost, else per goods
     * item and storage place. Goods marked deleted only when withDeleted.
     */
    DaoResult<QList<Vorel::RepRestGoodsItemPlain>> getRepRestGoodsPlain(
        const QDate &date, bool withDeleted, bool isCost);
    /** Quantities summed per movement type and goods item from start to end, both days in full. */
    DaoResult<QList<Vorel::GoodsBalanceGroupedPlain>> getGoodsBalanceGrouped_Plain(
        const QDate &start, const QDate &end, const QStringList &storageIds);
    /** Checks, refunds and cancellations summed per existing goods item from start to end, both days in full. */
    DaoResult<QList<Vorel::GoodsSaleOperationsGroupedPlain>> getSaleOperations_Plain(
        const QDate &start, const QDate &end, const QStringList &storageIds);

private:
    /** One keep-alive by WaitRules; postponed, it tries again a second later. */
    void keepAlive();
    /**
     * Runs query as a "find" (mode 0) or a "pipeline" action (mode 1) and gives the answer's array, or the
     * reason there is none; fastRows may take the rows instead as they are read (see Storage::find).
     */
    DaoResult<QJsonArray> run(const FindQuery &query, int mode, AnswerRows *fastRows = nullptr);
    /** The records of T that query gives, run as run() runs it. */
    template <typename T> DaoResult<QList<T>> runList(const FindQuery &query, int mode);
    /** The first element of a single-record query; nothing when the answer holds none or the query failed. */
    DaoResult<std::optional<QJsonObject>> findFirst(const FindQuery &query);

    template <typename T> DaoResult<QList<T>> findList(const FindQuery &query);
    /** The record of type T with that Id, made from an empty object when there is none. */
    template <typename T> DaoResult<T> findRecordById(const QString &recordType, const QString &id);
    /** Runs pipeline as a "pipeline" action on recordType, as findList runs a "find". */
    template <typename T> DaoResult<QList<T>> pipelineList(const QString &recordType, const QJsonArray &pipeline);

    Storage *m_storage = nullptr;
    QTimer *m_keepAliveTimer = nullptr;
    int m_savesDone = 0;
};
