#pragma once

#include <QString>

// Reading written PDF files back with poppler-utils.

/** The text of every page (pdftotext, UTF-8); empty when the file cannot be read. */
QString pdfText(const QString &file);
/** The number of pages (pdfinfo); -1 when the file cannot be read. */
int pdfPages(const QString &file);
