#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Dao;

/** How one column of a catalog table looks: title, width in pixels, bold, text colour, Qt alignment flags. */
struct ColumnLook
{
    QString title;
    int width = 100;
    bool bold = false;
    QColor color;
    int align = Qt::AlignLeft;
};

/** What sets one catalog model apart from another, besides its records and fields. */
struct CatalogSetup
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

/** The teal of emphasised columns. */
QColor emphasisColor();
/** A note of several lines as one table line: every line feed becomes a blank. */
QString oneLine(const QString &text);
/** The keys of a multi-choice box's map whose value converts to true, in the map's key order. */
QStringList tickedKeys(const QVariantMap &mapValues);

/**
 * What every catalog and document table model shares: the columns and their looks, the name
 * filter, the last error, loading through the Dao with one reset around the swap of rows, saving
 * and deleting one record, the lookup of a row by Id and the spreadsheet export. The records
 * themselves live in CatalogModel<T>; this class reaches them through a few virtual hooks.
 *
 * Records cross to QML as QVariants holding the record value.
 */
class CatalogTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /** dao is not owned. */
    CatalogTableModel(Dao *dao, const CatalogSetup &setup);
    ~CatalogTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    /** The cell of the index's column for any role; "--?--" past the last column, nothing past the last row. */
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /** The column title for the display role; the orientation is not looked at. */
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void sgnShowError(QString errorText);
    /** What the operator is told after the model wrote a file: its name and folder, or an export's summary. */
    void sgnShowInfo(QString text);

public slots:
    void refresh();

public:
    Q_INVOKABLE QString getError();
    Q_INVOKABLE void loadData();
    Q_INVOKABLE int getColWidth(int columnId);
    Q_INVOKABLE QVariant getColorOfColumn(int columnId, int rowId);
    Q_INVOKABLE bool getBoldOfColumn(int columnId, int rowId);
    Q_INVOKABLE QVariant getAlignOfColumn(int columnId);
    /** Empties the filters; does not reload. */
    Q_INVOKABLE virtual void resetFilters();
    Q_INVOKABLE void setFilterName(QString name);
    Q_INVOKABLE int getRowsCount();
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
     * sgnShowInfo; false with the reason in getError().
     */
    Q_INVOKABLE bool exportExcel();

    const QString &logTag() const { return m_logTag; }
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
    virtual int loadedCount() const = 0;
    /** The cell text (or number) of a loaded row; column is within the columns. */
    virtual QVariant cellValue(int row, int column) const = 0;
    /** The text colour of a cell; by default the column's colour whatever the row. */
    virtual QVariant cellColor(int row, int column) const;
    /** Whether a cell is bold; by default the column's flag whatever the row. */
    virtual bool cellBold(int row, int column) const;
    /** Called after a record was saved, with the record as handed in. */
    virtual void recordSaved(const QVariant &) {}
    /** Runs the list query with the filter and keeps its rows aside; the Dao's error text tells the outcome. */
    virtual void fetchRows(const QString &filter) = 0;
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

    /** True for a loaded row; otherwise logs a warning naming the operation. */
    bool isLoadedRow(int row, const char *operation) const;
    /** Saves a full JSON record into this model's collection; false with the reason in the last error. */
    bool saveJson(const QJsonObject &json);

    Dao *dao() const { return m_dao; }
    void setLastError(const QString &text) { m_lastError = text; }

    /** Dao::save into the collection; on failure the last error is failureText and the server's message. */
    bool store(const QJsonObject &json, const QString &failureText, const char *operation);

private:
    bool isColumn(int column) const { return column >= 0 && column < m_columns.size(); }

    QString m_lastError;
    Dao *m_dao = nullptr;
    QString m_filterName;
    QList<ColumnLook> m_columns;
    QString m_logTag;
    QString m_collection;
    QString m_exportTitle;
    bool m_loading = false;
    bool m_reloadWanted = false;
};
