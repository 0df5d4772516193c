#pragma once

#include "TableModel.h"
#include "vorelutils.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

class Dao;

/** What sets one table of server records apart from another, besides its records and fields. */
struct RecordTableSetup
{
    /** Tag of the model's log lines. */
    QString logTag;
    /** The debug line written when the model is created. */
    QString constructorText;
    /** The server collection, which is also the record type of saves. */
    QString collection;
    /** The spreadsheet's title and file name. */
    QString exportTitle;
    QList<ColumnLook> columns;
};

/**
 * A table of one server collection's records, as every catalog and document table is. It adds to the
 * table the name filter, loading through the Dao with one reset around the swap of rows, saving and
 * deleting one record and the lookup of a row by Id. The records themselves live in RecordModel<T>; this class reaches
 * them through a few virtual hooks.
 *
 * Records cross to QML as QVariants holding the record value.
 */
class RecordTableModel : public TableModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    RecordTableModel(Dao *dao, const RecordTableSetup &setup);
    ~RecordTableModel() override;

public slots:
    void refresh();

public:
    /** Loads the rows under the filter; a failure is left in getError() and shown through sgnShowError. */
    Q_INVOKABLE void loadData();
    /** Empties the filters; does not reload. */
    Q_INVOKABLE virtual void resetFilters();
    Q_INVOKABLE void setFilterName(QString name);
    /** A copy of the loaded record at idx; an empty record (fresh Id) outside the rows. */
    Q_INVOKABLE QVariant getItemByIdx(int idx);
    /** The row of the first loaded record with exactly that Id; -1 when none. */
    Q_INVOKABLE int getIndexOf(QString id);
    /** Saves the record in full; false with the reason in getError(). */
    Q_INVOKABLE bool saveItem(QVariant item);
    /**
     * Saves a record made new by the operator; refused when the server already holds a record with
     * its Id (filtered out or deleted ones too), so that a typed Id never overwrites another record.
     */
    Q_INVOKABLE bool saveNewItem(QVariant item);
    /** Saves a copy of row idx marked "Deleted"; the row stays until the next load. */
    Q_INVOKABLE bool deleteItem(int idx);
    /** A new record: every field empty and a fresh Id. */
    Q_INVOKABLE QVariant getEmpty();
    /**
     * Writes the table to "<Documents>/<export title>.xlsx", opens it and tells its name and folder through
     * sgnShowInfo; false, with the reason in getError() and through sgnShowError, when nothing was written.
     */
    Q_INVOKABLE bool exportExcel();

    /** The row of the first loaded record with that Id, or -1. */
    virtual int findRow(const QString &id) const = 0;
    /** The Id of a loaded row. */
    virtual QString rowId(int row) const = 0;
    /** The name of a loaded row (a record without a name gives its display text). */
    virtual QString rowName(int row) const = 0;
    /** The name of the first loaded record with that Id, or whenMissing; asks nothing of the server. */
    QString nameOfId(const QString &id, const QString &whenMissing) const;
    const QString &filterName() const { return m_filterName; }

protected:
    void loadRows() override;
    /** Called after a record was saved, with the record as handed in. */
    virtual void recordSaved(const QVariant &) { }
    /** Runs the list query with the filter and keeps its rows aside; gives the query's error, empty on success. */
    virtual QString fetchRows(const QString &filter) = 0;
    /** Makes the rows kept aside by fetchRows the loaded rows. */
    virtual void takeFetchedRows() = 0;
    /** The full JSON form of a loaded row. */
    virtual QJsonObject rowJson(int row) const = 0;
    virtual QVariant rowVariant(int row) const = 0;
    virtual QVariant emptyVariant() const = 0;
    /**
     * The full JSON form of a record handed in by QML, in json. Answers why it may not be saved (a
     * value that holds no record of this model), or "" when it may.
     */
    virtual QString recordToSave(const QVariant &item, QJsonObject *json) const = 0;

    /** Saves a full JSON record into this model's collection; false with the reason in the last error. */
    bool saveJson(const QJsonObject &json);

    Dao *dao() const { return m_dao; }

    /** The words of a failed save and of a failed deletion, which the reason follows on a line of its own. */
    static inline const QString kSaveFailed = QStringLiteral("Ошибка сохранения данных");
    static inline const QString kDeleteFailed = QStringLiteral("Ошибка удаления данных");
    static QString saveFailure(const QString &reason) { return withReason(kSaveFailed, reason); }
    static QString deleteFailure(const QString &reason) { return withReason(kDeleteFailed, reason); }

    /** Dao::save into the collection; on failure the last error is failureWords with the server's message. */
    bool store(const QJsonObject &json, const QString &failureWords, const char *operation);

private:
    Dao *m_dao = nullptr;
    QString m_filterName;
    QString m_collection;
};
