#pragma once

#include <QString>

class QAbstractItemModel;

/**
 * Writes a flat table model to "<Documents>/<title>.xlsx" (title in row 1, the subtitle in row 2
 * when not empty, then the header row and the data rows) and opens the file with the desktop's
 * default handler. Returns false, leaving the reason in errorText when given, if nothing was saved;
 * on success the written file's path goes to savedPath when given.
 * A text longer than a cell holds (32,767 characters) is cut to that, with a warning in the log.
 */
bool exportTableModelToXlsx(const QAbstractItemModel *model, const QString &title, const QString &subtitle,
    QString *errorText = nullptr, QString *savedPath = nullptr);

/** The writing part of exportTableModelToXlsx: saves to filePath, replacing a file there; opens nothing. */
bool writeTableModelToXlsx(const QAbstractItemModel *model, const QString &title, const QString &subtitle,
    const QString &filePath, QString *errorText = nullptr);
