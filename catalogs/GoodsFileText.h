#pragma once

#include <QByteArray>
#include <QString>

/**
 * The text of a goods list from its bytes. A byte-order mark decides for itself. Otherwise the bytes as
 * a whole decide: a file whose non-ASCII bytes all form UTF-8 is UTF-8; one whose bytes mostly do is
 * UTF-8 with damage and is refused, naming the first damaged line; one whose bytes mostly do not is
 * windows-1251, as spreadsheet programs on Russian systems save CSV unless told otherwise. A file that is
 * neither for certain is refused rather than read into wrong letters that would rename goods.
 */
class GoodsFileText
{
public:
    /** How the non-ASCII bytes of a text fall into UTF-8 sequences. */
    struct Census
    {
        /** Well-formed multi-byte sequences. */
        int sequences = 0;
        /** Bytes that begin no well-formed sequence. */
        int strays = 0;
        /** The offset of the first stray byte; -1 when none. */
        qsizetype firstStray = -1;
    };

    static Census census(const QByteArray &bytes);
    /** The text of bytes, or false with the message (naming path) of why the file is refused. */
    static bool decode(const QByteArray &bytes, const QString &path, QString *text, QString *message);
};
