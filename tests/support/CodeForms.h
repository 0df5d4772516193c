#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/**
 * Codes of digits in every form leading zeros give them, for the tests of how a stored code and a file's code meet.
 * Built from the digits themselves and the GS1 check digit, never from the program's rule: a GTIN is written in 8,
 * 12, 13 or 14 digits, zeros before it make no other GTIN, and a spreadsheet drops every leading zero of a number.
 */
namespace CodeForms {

/** The GS1 check digit of data: weights 3 and 1 from the right. */
inline int checkDigit(const QString &data)
{
    int sum = 0;
    for (int place = 0; place < data.size(); ++place)
        sum += (data.at(data.size() - 1 - place).unicode() - '0') * (place % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

/** True for digits whose last is the check digit of the rest. */
inline bool checkRight(const QString &digits)
{
    return digits.size() > 1 && checkDigit(digits.chopped(1)) == digits.back().unicode() - '0';
}

inline bool gtinLength(int length)
{
    return length == 8 || length == 12 || length == 13 || length == 14;
}

/**
 * True for a form that writes a GTIN: digits in a GTIN length, or digits that start with no zero (as a spreadsheet
 * writes a number) and, with zeros put back to a GTIN length, have their check digit right.
 */
inline bool writesGtin(const QString &form)
{
    if (gtinLength(int(form.size())))
        return true;
    return form.size() < 14 && !form.startsWith(QLatin1Char('0')) && checkRight(form);
}

/** The digits of a code without its leading zeros (at least one digit). */
inline QString withoutZeros(const QString &digits)
{
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

/** True when two forms of one code's digits are one product: both write its GTIN. */
inline bool oneProduct(const QString &one, const QString &other)
{
    return writesGtin(one) && writesGtin(other);
}

/**
 * The forms of digits: with 0 to 3 zeros before them, and padded to every GTIN length at least as long; none longer
 * than 14 digits.
 */
inline QStringList formsOf(const QString &digits)
{
    QStringList forms;
    for (int length = int(digits.size()); length <= 14; ++length) {
        if (length <= digits.size() + 3 || gtinLength(length))
            forms.append(QString(length - digits.size(), QLatin1Char('0')) + digits);
    }
    return forms;
}

/** A stored form and a file's form of one code's digits. */
struct Pair
{
    QString digits;
    QString stored;
    QString written;
};

/**
 * The digits of the serial-th code of length digits whose first is no zero, the check digit right or wrong (one in
 * ten of them is right all the same: kept, since a spreadsheet cannot tell).
 */
inline QString codeDigits(int length, bool right, int serial)
{
    QString data = QString::number(1 + serial % 9) + QString::number(serial / 9);
    while (data.size() < length - 1)
        data.insert(1, QLatin1Char(QLatin1Char('0' + (data.size() * 7 + length) % 10)));
    const int check = checkDigit(data);
    return data + QString::number(right ? check : (check + 1) % 10);
}

/**
 * Every pair of two different forms of codes of every significant length a GTIN of 8, 12, 13 or 14 digits has once
 * 1 to 3 leading zeros are dropped, and of shop codes of 3 and 4 digits, the check digit right and wrong: each pair a
 * code of its own, so that it meets nothing but its own stored item.
 */
inline QList<Pair> pairs()
{
    QList<Pair> all;
    for (const int length : {3, 4, 5, 6, 7, 9, 10, 11, 12, 13}) {
        for (const bool right : {true, false}) {
            int serial = 0;
            const QStringList forms = formsOf(codeDigits(length, right, 0));
            for (int stored = 0; stored < forms.size(); ++stored) {
                for (int written = 0; written < forms.size(); ++written) {
                    if (stored == written)
                        continue;
                    const QString digits = codeDigits(length, right, serial++);
                    const QStringList own = formsOf(digits);
                    all.append({digits, own.at(stored), own.at(written)});
                }
            }
        }
    }
    return all;
}

} // namespace CodeForms
