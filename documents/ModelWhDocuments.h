#pragma once

#include "RecordModel.h"

#include "Contractor.h"
#include "RsStorage.h"
#include "User.h"
#include "WhDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

/**
 * The journal of warehouse documents: one day (at most 500 documents) or the latest 100, narrowed
 * by kind, author, storage place, contractor and number. Saves and deletes documents, offers the
 * field setters of the document form and the retail-price register of a set-price document.
 */
class ModelWhDocuments : public RecordModel<Vorel::WhDocument>
{
    Q_OBJECT

public:
    explicit ModelWhDocuments(Dao *dao);
    ~ModelWhDocuments() override;

signals:
    /** After every load: the row-limit notice when the server's answer was cut at the limit, else "". */
    void sgnShowLimitInfo(QString errorText);
    /** The caption of a document kind; unanswered, the kind column stays empty. */
    QString sgnGetDescriptionByDocType(QString lictype);
    /** The user who is logged in; unanswered, a user read from {}. */
    Vorel::User sgnGetCurrentUser();

public:
    /** No date, every kind, storage place, user and contractor, any number. Does not reload. */
    Q_INVOKABLE void resetFilters() override;
    /**
     * The day to load (the time of day is dropped). 31 Dec 1899 (what an empty date field gives),
     * any earlier day or a date-time that could not be read means no date: the latest documents.
     */
    Q_INVOKABLE void setFilterDateFrom(QDateTime dtfrom);
    /** Keys: document kinds ("Income" ...); the ticked ones (value true) filter. */
    Q_INVOKABLE void setFilterOperationKindMap(QVariantMap mapValues);
    /** Keys: storage place ids; a move passes through its source or its destination. */
    Q_INVOKABLE void setFilterStoragesMap(QVariantMap mapValues);
    /** Keys: author ids. */
    Q_INVOKABLE void setFilterUsersMap(QVariantMap mapValues);
    /** Keys: contractor ids; documents without a contractor never pass. */
    Q_INVOKABLE void setFilterContractorsMap(QVariantMap mapValues);
    /** The exact number (case-sensitive); "" for any. */
    Q_INVOKABLE void setFilterDocNum(QString docNum);
    /** The sum of the loaded rows' TotalSum, negative ones included. */
    Q_INVOKABLE double getRowsSum();
    /**
     * Saves the document with the current user as its author; income and posting documents also
     * record each line's price as the goods item's income price. False with the reason in getError().
     */
    Q_INVOKABLE bool saveItem(Vorel::WhDocument item);
    /** Saves a copy of row idx marked deleted, dropping its income prices; false outside the rows. */
    Q_INVOKABLE bool deleteItem(int idx);
    /**
     * "Id", "Storage", "StorageSrc", "Contractor" (their ids), "DocType", "Number", "ReferalId",
     * "PositionText" (texts), "Position" (QDateTime), "TotalSum" (double); anything else an invalid QVariant.
     */
    Q_INVOKABLE QVariant getWhDocumentParam(Vorel::WhDocument item, QString param_name);
    // The setters change the form's record and hand it back; the rows stay as loaded.
    Q_INVOKABLE Vorel::WhDocument setDocType(Vorel::WhDocument item, QString value);
    Q_INVOKABLE Vorel::WhDocument setRsStorage(Vorel::WhDocument item, Vorel::RsStorage value);
    Q_INVOKABLE Vorel::WhDocument setRsStorageSrc(Vorel::WhDocument item, Vorel::RsStorage value);
    Q_INVOKABLE Vorel::WhDocument setContractor(Vorel::WhDocument item, Vorel::Contractor value);
    Q_INVOKABLE Vorel::WhDocument setPosition(Vorel::WhDocument item, QDateTime value);
    Q_INVOKABLE Vorel::WhDocument setNumber(Vorel::WhDocument item, QString value);
    Q_INVOKABLE Vorel::WhDocument setReferalId(Vorel::WhDocument item, QString value);
    /** TotalSum = the lines' totals, rounded to 2 decimals. */
    Q_INVOKABLE Vorel::WhDocument recalcTotalSum(Vorel::WhDocument item);
    Q_INVOKABLE void dumpContent(Vorel::WhDocument item);
    /** A new document of that kind: no lines, a fresh Id. */
    Q_INVOKABLE Vorel::WhDocument getEmpty(QString newDocType);
    /**
     * Writes "<Documents>/Реестр розничных цен.xlsx" for the set-price document docId made from the
     * income document referalId and opens it; a failure is shown through sgnShowError and leaves no file.
     */
    Q_INVOKABLE void generateReportSalesExcel(QString docId, QString referalId);
    /**
     * Why the retail-price register cannot be made from the document: it is not a set-price document,
     * or it was not made from an income document. Empty when it can.
     */
    Q_INVOKABLE QString getRegisterRefusal(Vorel::WhDocument item);
    /** The goods Id of every line, in line order, repeats kept. */
    Q_INVOKABLE QStringList getLinesGoodsIds(Vorel::WhDocument item);

protected:
    QVariant cellValue(int row, int column) const override;
    /** The goods name, barcode and vendor code of each of the document's lines (not its own number or author). */
    QStringList searchTexts(int row) const override;
    /** Asks the server for the whole day (or the latest documents) and keeps those that pass the filters. */
    DaoResult<QList<Vorel::WhDocument>> query(const QString &filter) override;
    void takeFetchedRows() override;
    const FieldTable<Vorel::WhDocument> &fields() const override;
    /** The document as saved: the current user as author, income prices rebuilt from the lines. */
    QJsonObject jsonToSave(const Vorel::WhDocument &record) const override;

private:
    /** What the server sent for the last load, before the filters: its row limit and its row count. */
    struct Fetch
    {
        int limit = 0;
        int count = 0;
    };

    QString kindCaption(const QString &type) const;

    Fetch m_fetch;
    double m_rowsSum = 0;
    QDateTime m_filterDate;
    QStringList m_filterTypes;
    QStringList m_filterStorages;
    QStringList m_filterUsers;
    QStringList m_filterContractors;
    QString m_filterNumber;
};
