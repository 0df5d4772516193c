#pragma once

#include <QString>

/**
 * How a goods file writes a barcode, judged alike by the text and the JSON reader. A code is what a scanner
 * types: a number of the digits 0-9 (a '+' before it is its sign), or a shop's own code of Latin letters and
 * digits with the signs "-./_" between them. Anything else is refused with its cause rather than saved as a code
 * no scan finds: a blank, an invisible or format character, a digit of another script or of full width, digits
 * grouped with separators ("4810-0000-0001-7"), a spreadsheet's exponent, a negative or fractional number.
 */
class GoodsCodeText
{
public:
    enum class Kind
    {
        /** Nothing written. */
        Empty,
        /** Digits, with a sign or without. */
        Number,
        /** A shop's own code holding letters. */
        Lettered,
        /** No code; message says why. */
        Refused,
    };

    /** The kind of code (trimmed of blanks around it); message gets the refusal of line, with "\r\n". */
    static Kind judge(const QString &code, int line, QString *message);
    /**
     * The kind of code a JSON number writes, judged by its text as written: an exponent in it ("4.6e12") lost
     * digits or may have, a fraction is no code even where a double reads it as a whole number.
     */
    static Kind judgeNumber(const QString &written, int line, QString *message);
};
