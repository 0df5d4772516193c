#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonParseError>

#include <functional>

class AnswerRows;

/**
 * Reads an answer's text with Qt's own parser, as QJsonDocument::fromJson(text).object() reads it, but a
 * piece at a time: the answer around its "Data" array in one piece, the rows of the array a batch of about
 * a megabyte at a time, each batch's rows handed to rows and dropped. A whole document of a big answer
 * holds several times its text (short texts cost Qt most); this way the answer costs its text, its
 * records and one batch.
 *
 * The pieces are cut where a scan of the text finds the array's element separators. Qt reads each piece
 * as it reads the same place of the whole text: the texts, numbers and nesting depth are the same, so the
 * rows are the rows of the whole document, and the text is refused exactly when a piece is.
 */
namespace PiecewiseAnswerReader {

enum class Outcome
{
    Read, ///< the rows went to rows (marked received); the answer holds "Data" as an empty array
    Refused, ///< Qt's parser refuses the text, as it would refuse it whole; rows hold nothing
    NotSplit, ///< no top object with one "Data" array whose keys are written plainly: read it whole
};

/**
 * Reads text into answer and rows; see Outcome. answer is empty unless the outcome is Read. When refused,
 * error (if given) gets Qt's error with its offset in text, as a parse of the whole text would give it.
 * rowsRead (if given) hears, after each batch, the part of text whose rows are records by now (from, to):
 * nothing there is read again.
 */
Outcome read(const QByteArray &text, QJsonObject *answer, AnswerRows *rows, QJsonParseError *error = nullptr,
    const std::function<void(qsizetype from, qsizetype to)> &rowsRead = nullptr);

} // namespace PiecewiseAnswerReader
