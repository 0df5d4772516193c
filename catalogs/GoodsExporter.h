#pragma once

#include "Goods.h"

#include <QList>
#include <QString>

class ModelGoods;

/** What an export of goods did. The counts and the summary are filled by the two scale exports only. */
struct GoodsExportResult
{
    bool ok = false;
    /** For the operator, in Russian; empty when ok. */
    QString errorText;
    /** Weighed goods written to the file. */
    int exportedCount = 0;
    /** Weighed goods left out (expired, unusable vendor code); each has a numbered line in the summary. */
    int rejectedCount = 0;
    /** The counts, then one numbered line per goods item left out. */
    QString summaryText;
};

/**
 * Writes goods to files for other programs and the scales. The static exports take goods already
 * chosen, in table order; each writes to an absolute path, opens nothing and reports what it did.
 *
 * An exporter of the goods catalog chooses them: the marked goods, or every loaded goods item when none
 * is marked, in table order. It takes a "file:" URL or a path; a failure stays in the catalog's last error
 * and goes out through its sgnShowError, the written file's name and folder (after the summary, where
 * there is one) through its sgnShowInfo.
 */
class GoodsExporter
{
public:
    /** goods is not owned; it owns the exporter. */
    explicit GoodsExporter(ModelGoods &goods);

    /** The goods spreadsheet, opened when written; the marks go. */
    void writeXlsx(const QString &fileName);
    /** A JSON array; an existing file is never replaced. */
    void writeJson(const QString &fileName);
    /** The upload file of the label scales, with a summary; the marks go. */
    void writeMassaK(const QString &fileName);
    /** The upload spreadsheet of the label scales, opened when written, with a summary; the marks go. */
    void writeMassaKXlsx(const QString &fileName);

    /** An indented JSON array of the full records less "_id" and "Modified"; never replaces an existing file. */
    static GoodsExportResult exportToJson(const QList<Vorel::Goods> &goods, const QString &filePath);
    /** Every goods field, one row per item under a title row; replaces a file there, saves nothing on a bad cell. */
    static GoodsExportResult exportToXlsx(const QList<Vorel::Goods> &goods, const QString &filePath);
    /** The upload text file of MassaK label scales (Windows-1251, CRLF): weighed goods only; replaces a file there. */
    static GoodsExportResult exportToMassaK(const QList<Vorel::Goods> &goods, const QString &filePath);
    /** The upload spreadsheet of MassaK label scales: weighed goods only; replaces a file, saves nothing on a bad cell.
     */
    static GoodsExportResult exportToMassaKXlsx(const QList<Vorel::Goods> &goods, const QString &filePath);

private:
    using Export = GoodsExportResult (*)(const QList<Vorel::Goods> &goods, const QString &filePath);

    /** The goods an export writes: the marked rows in table order, or every row when none is marked. */
    QList<Vorel::Goods> chosenGoods() const;
    /**
     * Writes the chosen goods with write, then reports its failure, or where the file went (after its
     * summary when asked), and opens the written file and drops the marks when asked.
     */
    void writeChosen(Export write, const QString &fileName, bool showSummary, bool openFile, bool dropMarks);

    ModelGoods &m_goods;
};
