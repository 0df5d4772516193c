#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/**
 * The text of a goods list from its bytes. A byte-order mark decides for itself: UTF-16 and UTF-32 are read
 * when every code unit forms a character, marked UTF-8 when every byte does. Otherwise each line is judged by
 * what its two readings would give a goods name: a line with a byte UTF-8 does not have is windows-1251; a line
 * of well-formed UTF-8 is UTF-8 when only that reading is a name ("Nestlé" against "NestlГ©"), windows-1251 when
 * only that one is ("Е–400" against "Ŗ400"), and either when both are ("Р–48" against "Ж48"). Lines that are
 * one encoding for certain decide the file; a line that reads as a name both ways, in a file nothing decides, is
 * refused with both readings rather than read into letters its writer may not have written.
 */
class GoodsFileText
{
public:
    /** What the lines of a text say of its encoding; lines count from 1, in order. */
    struct Census
    {
        /** Well-formed multi-byte UTF-8 sequences. */
        int sequences = 0;
        /** Bytes that begin no well-formed sequence. */
        int strays = 0;
        /** Of the sequences, those on lines that are UTF-8 for certain. */
        int utf8Sequences = 0;
        /** Lines holding a stray byte. */
        QList<int> strayLines;
        /** Lines of well-formed UTF-8 whose only reading as a name is windows-1251. */
        QList<int> windows1251Lines;
        /** Lines of well-formed UTF-8 whose only reading as a name is UTF-8. */
        QList<int> utf8Lines;
        /** Lines of well-formed UTF-8 whose readings are both names, or neither. */
        QList<int> eitherLines;
    };

    static Census census(const QByteArray &bytes);
    /** The text of bytes, or false with the message (naming path) of why the file is refused. */
    static bool decode(const QByteArray &bytes, const QString &path, QString *text, QString *message);
};
