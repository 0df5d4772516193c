#pragma once

#include "WhDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

class Dao;

/**
 * The retail-price register of a set-price document: the lines of the income document it was made
 * from, position by position, with the goods items' mark-ups and the new retail prices and sums,
 * as "<Documents>/Реестр розничных цен.xlsx". Numbers are numbers, shown with their fixed decimals.
 *
 * Both documents and every goods item are read and checked before the workbook is made, and the
 * file is replaced only by a complete one: a failure leaves no new file and an older one untouched.
 */
class RetailPriceRegister
{
public:
    /** dao is not owned. */
    explicit RetailPriceRegister(Dao *dao);

    /** Reads, checks and writes; false with the message for the operator in errorText(). */
    bool write(const QString &setPriceId, const QString &incomeId);
    /** Absolute, with native separators; known once the reading succeeded. */
    const QString &filePath() const { return m_filePath; }
    /** Plain text, possibly of several lines. */
    const QString &errorText() const { return m_errorText; }

private:
    /** A text, or a number shown with that many decimals (decimals 0: a text cell). */
    struct Cell
    {
        QString text;
        double number = 0;
        int decimals = 0;
    };
    static Cell number(double value, int decimals);

    bool readDocument(const QString &id, const QString &failureText, Vorel::WhDocument *document);
    /** The cells of the sheet, row by row from the titles to the totals. */
    bool collectRows(const Vorel::WhDocument &setPrice, const Vorel::WhDocument &income);
    bool save();
    bool fail(const QString &message);

    Dao *m_dao = nullptr;
    QList<QList<Cell>> m_rows;
    QString m_filePath;
    QString m_errorText;
};
