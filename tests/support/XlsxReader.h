#pragma once

#include <QMap>
#include <QString>

// Reading written .xlsx files back: the entries come out through `unzip -p`, then Qt's DOM.
namespace XlsxReader {

/** A cell as the sheet stores it. */
struct Cell
{
    /** "s" shared string, "n" number (or blank), "f" formula. */
    QString type;
    /** The text of a shared string, the formula, or the stored number as written. */
    QString value;
    /** The format code of the cell's style: "General" unless the style says otherwise ("@" for text). */
    QString numberFormat;
};

/** The first worksheet. */
struct Sheet
{
    /** By cell name ("A1"). */
    QMap<QString, Cell> cells;
    /** 1-based column -> stored width. */
    QMap<int, double> widths;
    bool hasHyperlinks = false;
    int rowCount = 0;
};

/** The first worksheet of file; empty when the file or its sheet cannot be read. */
Sheet readSheet(const QString &file);

/** The width libxlsxwriter stores for a width in characters of the default font (7 px digits, 5 px padding). */
double storedWidth(int characters);

} // namespace XlsxReader
