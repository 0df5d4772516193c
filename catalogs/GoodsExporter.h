#pragma once

#include "Goods.h"

#include <QList>
#include <QString>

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
 * The goods catalog chooses them (chosenGoods), calls one of them and tells the operator what came of it.
 */
class GoodsExporter
{
public:
    using Export = GoodsExportResult (*)(const QList<Vorel::Goods> &goods, const QString &filePath);

    /** The goods an export writes: the marked rows in table order, or every row when none is marked. */
    static QList<Vorel::Goods> chosenGoods(const QList<Vorel::Goods> &rows, QList<int> markedRows);

    /** An indented JSON array of the full records less "_id" and "Modified"; never replaces an existing file. */
    static GoodsExportResult exportToJson(const QList<Vorel::Goods> &goods, const QString &filePath);
    /** Every goods field, one row per item under a title row; replaces a file there, saves nothing on a bad cell. */
    static GoodsExportResult exportToXlsx(const QList<Vorel::Goods> &goods, const QString &filePath);
    /** The upload text file of MassaK label scales (Windows-1251, CRLF): weighed goods only; replaces a file there. */
    static GoodsExportResult exportToMassaK(const QList<Vorel::Goods> &goods, const QString &filePath);
    /** The upload spreadsheet of MassaK label scales: weighed goods only; replaces a file, saves nothing on a bad cell.
     */
    static GoodsExportResult exportToMassaKXlsx(const QList<Vorel::Goods> &goods, const QString &filePath);
};
