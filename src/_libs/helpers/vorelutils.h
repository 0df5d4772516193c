#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

/** Writes content as UTF-8 to <folder>/<local time stamp><suffix>.txt, replacing a file of that name. */
void dumpToFileDt(const QString &folder, const QString &suffix, const QString &content);
/** The same with the stamp of the given moment (local time) instead of now. */
void dumpToFileDt(const QString &folder, const QString &suffix, const QString &content, const QDateTime &moment);
/** Writes content as UTF-8 to a new file; an existing file is left alone. */
void dumpToFile(const QString &filePath, const QString &content);

/**
 * Fixed notation with the given decimals, '.' as separator, no group separators. A value that rounds to
 * zero is written as zero, never as "-0.00".
 */
QString fixedToText(double value, int decimals);
/** fixedToText with 2, 3 or 1 decimals. */
QString formatNumber(double value);
QString formatNumber3(double value);
QString formatNumber1(double value);

/** What the operator is told after a file was written: its name and its folder, one a line. */
QString savedFileText(const QString &filePath);

/**
 * Reads a field as a spreadsheet quotes it, in place: quotes that enclose the whole field, with every quote
 * inside doubled, are stripped and the doubled ones made single ("Конфеты ""Мишка""" reads Конфеты "Мишка").
 * Other quotes stay as written, but for a text whose quotes are all doubled, which are made single; a lone
 * quote gives the empty text.
 */
void dequote(QString &text);

/**
 * The start of a UTF-8 text, at most maxBytes long, cut where a character begins: a character the limit
 * would split is left out whole. The whole text when it fits.
 */
QByteArray leftWholeUtf8(const QByteArray &utf8, qsizetype maxBytes);
/** The start of text, at most maxLength UTF-16 units long, never ending between the halves of a surrogate pair. */
QString leftWholeUtf16(const QString &text, qsizetype maxLength);
/**
 * A text for the operator, at most maxLength UTF-16 units of it (whole characters), and when it was cut a line
 * saying so, with its whole length: wholeLength when given (the text is already the start of a longer one).
 */
QString readableText(const QString &text, qsizetype maxLength, qsizetype wholeLength = -1);
/**
 * The program's words about a failure, then its reason (the server's or the system's own words) on a line of
 * its own after a colon, so that neither runs into the other; the words alone when there is no reason.
 */
QString withReason(const QString &words, const QString &reason);

namespace Vorel {
/** The program's data folder, ending with a separator so that file names can be appended. */
QString getDataFolder();
/**
 * The user's Documents folder (absolute, native separators, no separator at the end), made when missing;
 * empty when the system names none or it cannot be made.
 */
QString getDocumentsFolder();
}

/**
 * Lets the C library read the system's time zone once instead of at every local-time conversion; call
 * at the start of main, before any thread runs. Changes nothing where TZ is set already.
 */
void readTimeZoneOnce();
