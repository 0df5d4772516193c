#pragma once

#include <QString>

#include <memory>

/**
 * The one sheet of a new .xlsx workbook. Cells go in by 0-based row and column; on saving, each column
 * becomes as wide as its longest text plus one, at most 255. The first cell that fails stops all writing
 * and save() then leaves no file: a file silently lacking data would be worse than none.
 */
class XlsxSheet
{
public:
    /** General; "@" (a text cell someone edits keeps its leading zeros); a number shown with 1, 2 or 3 decimals. */
    enum class CellFormat
    {
        General,
        Text,
        Fixed1,
        Fixed2,
        Fixed3
    };
    /** The step that failed first. */
    enum class Failure
    {
        None,
        Workbook,
        Worksheet,
        Cell,
        Save
    };

    /** Nothing reaches the disk before save(); a failure to start shows in failure(). */
    explicit XlsxSheet(const QString &filePath);
    /** Frees a workbook that was not saved, leaving no file. */
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet &) = delete;
    XlsxSheet &operator=(const XlsxSheet &) = delete;

    /**
     * Always as a string: a text beginning with "=" or looking like a link stays that text. Characters
     * a workbook cannot hold (control characters but tab, line feed and return, U+FFFE, U+FFFF, half a
     * surrogate pair) are left out; the rest of the text stays. A text longer than a cell holds keeps
     * fittingText(text).
     */
    void writeText(int row, int col, const QString &text, CellFormat format = CellFormat::General);

    /** The most characters a cell holds, counted as the workbook stores them. */
    static constexpr qsizetype kMaxCellChars = 32767;
    /**
     * The longest start of text, cut at a whole character, that writeText can store in one cell: the
     * escapes it writes for text that looks like one count towards the limit.
     */
    static QString fittingText(const QString &text);
    /**
     * shownText is measured for the column width, and written in place of a NaN or an infinity, which
     * have no number form in a sheet.
     */
    void writeNumber(int row, int col, double value, const QString &shownText, CellFormat format = CellFormat::General);
    /** As above, shown as QString::number(value). */
    void writeNumber(int row, int col, double value, CellFormat format = CellFormat::General);

    /** Fits the columns and writes the file, replacing one there; false when anything failed, leaving no file. Once. */
    bool save();

    Failure failure() const;
    /** In English, for the log; empty when nothing failed. */
    QString failureReason() const;
    /** The cell that failed (0-based); -1 when no single cell did. */
    int failedRow() const;
    int failedColumn() const;

private:
    struct Book;
    std::unique_ptr<Book> m_book;
};
