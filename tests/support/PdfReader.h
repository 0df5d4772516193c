#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>

class QImage;

// Reading written PDF files back with poppler-utils.

/** The text of every page (pdftotext, UTF-8); empty when the file cannot be read. */
QString pdfText(const QString &file);
/** The number of pages (pdfinfo); -1 when the file cannot be read. */
int pdfPages(const QString &file);

/**
 * Every page rasterised in grey at dpi (pdftoppm), as a printer driver does: the PNG files written into
 * folder, in page order; empty when the file cannot be read.
 */
QStringList pdfPagePictures(const QString &file, int dpi, const QString &folder);

/** The smallest rectangle holding every dark pixel of a picture. */
QRect inkBox(const QImage &picture);

/**
 * The borders of a table in a greyscale picture: the runs of columns (Qt::Vertical) or rows
 * (Qt::Horizontal) of grid that are dark along nearly all of it, each as its first and last position.
 */
QList<QPair<int, int>> gridLines(const QImage &gray, const QRect &grid, Qt::Orientation orientation);
