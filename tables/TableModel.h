#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

/** How one column of a table looks: title, width in pixels, bold, text colour, Qt alignment flags. */
struct ColumnLook
{
    QString title;
    int width = 100;
    bool bold = false;
    QColor color;
    int align = Qt::AlignLeft;
};

/** What sets one table apart from another, besides its rows and cells. */
struct TableSetup
{
    /** Tag of the model's log lines. */
    QString logTag;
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
 * What every table of the screens answers its page: the columns and their looks, the cells with
 * every index checked, the header, the last error, the row count and the search for the next row.
 * It also holds the one way a table loads (a load asked for during a load runs once more after it)
 * and the one way it reports a spreadsheet export. A family of tables adds its rows through a few
 * virtual hooks.
 *
 * Every getter answers for any row and column: outside the columns it gives an empty value (or false),
 * since a page may ask while a load runs. The look of a cell outside the rows is the column's look,
 * unless the table's looks follow its rows (looksNeedRow()).
 */
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    ~TableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /** The columns of the setup, or those setColumns set since. */
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    /** The cell of the index's column for any role; kPastLastColumn past the last column, nothing outside the rows. */
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /** The column title for the display role, whatever the orientation; nothing outside the columns. */
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void sgnShowError(QString errorText);
    /** What the operator is told after the model wrote a file: its name and folder, or an export's summary. */
    void sgnShowInfo(QString text);

public:
    Q_INVOKABLE QString getError();
    /** Width in pixels; 0 outside the columns. */
    Q_INVOKABLE int getColWidth(int columnId);
    /** Text colour of a cell (a QColor); nothing outside the columns. */
    Q_INVOKABLE QVariant getColorOfColumn(int columnId, int rowId);
    /** False outside the columns. */
    Q_INVOKABLE bool getBoldOfColumn(int columnId, int rowId);
    /** Qt alignment flags as an int; nothing outside the columns. */
    Q_INVOKABLE QVariant getAlignOfColumn(int columnId);
    Q_INVOKABLE int getRowsCount();
    /**
     * The first row after fromRowIdx one of whose search texts holds text, without regard to case; -1
     * when none. Does not wrap around; an empty text is held by every row.
     */
    Q_INVOKABLE int findNext(QString text, int fromRowIdx);

    /** What data() gives for a column past the last one. */
    static const QString kPastLastColumn;

    const QString &logTag() const { return m_logTag; }

    /**
     * Tells the views that every cell of column changed: the list its names are looked up in was loaded or
     * changed. Nothing for a table without rows or a column outside the table.
     */
    void refreshColumn(int column);

protected:
    explicit TableModel(const TableSetup &setup);

    virtual int tableRowCount() const = 0;
    /** The cell text (or number) of a row; row and column are within the table. */
    virtual QVariant cellValue(int row, int column) const = 0;
    /**
     * The text colour of a cell of a column, by default the column's colour. The row may be outside
     * the rows unless looksNeedRow().
     */
    virtual QVariant cellColor(int row, int column) const;
    /** Whether a cell of a column is bold, by default the column's flag; the row as for cellColor. */
    virtual bool cellBold(int row, int column) const;
    /** True when a cell outside the rows has no look: nothing, not bold. */
    virtual bool looksNeedRow() const { return false; }
    /** The texts findNext finds a row by; none by default. */
    virtual QStringList searchTexts(int) const { return {}; }
    /** The first row from firstRow (a row of the table) on whose search texts hold upperText; -1 when none. */
    virtual int findFrom(int firstRow, const QString &upperText);

    /**
     * Runs loadRows(); asked again while that runs (from an event handled during the wait for the
     * server), it runs loadRows() once more afterwards, with the filters then in force, so that
     * model resets never nest and the server never sees two requests at once.
     */
    void runLoad();
    /** One load of the rows; runLoad() decides when. */
    virtual void loadRows() { }

    /**
     * Writes the spreadsheet, opens it and tells its name and folder through sgnShowInfo; false, with
     * the reason in getError() and through sgnShowError, when nothing was written.
     */
    bool exportSpreadsheet();
    /**
     * Writes the spreadsheet into the documents folder; false with the reason. By default the table
     * as shown, under the export title and exportSubtitle().
     */
    virtual bool writeSpreadsheet(QString *reason, QString *path);
    /** The line under the spreadsheet's title; none by default. */
    virtual QString exportSubtitle() const { return {}; }

    bool isColumn(int column) const { return column >= 0 && column < columnCount(); }
    bool isRow(int row) const { return row >= 0 && row < tableRowCount(); }
    bool isCell(int row, int column) const { return isColumn(column) && isRow(row); }
    /** True for a row of the table; otherwise logs a warning naming the operation. */
    bool isLoadedRow(int row, const char *operation) const;
    /** The columns of the setup; a change is for the caller to announce. */
    void setColumns(const QList<ColumnLook> &columns) { m_columns = columns; }
    /** tickedKeys, with the setter's debug line "<setterName>>: [<keys joined by ;>]" under logTag(). */
    QStringList tickedIds(const QVariantMap &mapValues, const char *setterName);

    const QString &lastError() const { return m_lastError; }
    void setLastError(const QString &text) { m_lastError = text; }

private:
    bool isListedColumn(int column) const { return isColumn(column) && column < m_columns.size(); }
    bool hasLook(int row, int column) const { return isColumn(column) && (isRow(row) || !looksNeedRow()); }

    QString m_lastError;
    QList<ColumnLook> m_columns;
    QString m_logTag;
    QString m_exportTitle;
    bool m_loading = false;
    bool m_reloadWanted = false;
};
