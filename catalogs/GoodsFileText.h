#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/**
 * The text of a goods list from its bytes. A byte-order mark of UTF-16 or UTF-32 decides for itself: the text is
 * read when every code unit forms a character. Otherwise each line is judged by whether its two readings are text
 * a goods list of this region holds: the letters of windows-1251 and of the Cyrillic block, Latin-1 and Latin
 * Extended-A, their signs, the punctuation and symbols of the rest of the text planes. A line with a byte UTF-8
 * does not have can only be windows-1251. A line of well-formed UTF-8 is one encoding where only that reading is
 * text: read as windows-1251, a word of UTF-8 Cyrillic runs capitals glued to signs ("Р°Р»"), one of its signs
 * is a small letter glued to two more ("вЂ“"); read as UTF-8, a windows-1251 capital before a sign may be a
 * control or a letter of no language of the region. Lines that can only be one encoding settle the lines that
 * read as text both ways; a line that reads as text neither way, or in no encoding the file is in, is refused with
 * both readings. A file nothing settles is refused with the lines in doubt, each in both readings, so that the
 * operator may take one reading for the whole file. A UTF-8 mark never lets windows-1251 lines be read, and
 * settles nothing else: a windows-1251 line pasted into a marked file reads as text both ways as well.
 */
class GoodsFileText
{
public:
    /** How the text of a file is taken: judged line by line, or in the reading the operator took for it. */
    enum class Reading
    {
        Judged,
        Utf8,
        Windows1251,
    };

    /** A line that reads as text in both encodings, in a file no line settles. */
    struct DoubtLine
    {
        int line = 0;
        QString utf8;
        QString windows1251;
    };

    /** What the lines of a text say of its encoding; lines count from 1, in order. */
    struct Census
    {
        /** Well-formed multi-byte UTF-8 sequences. */
        int sequences = 0;
        /** Bytes that begin no well-formed sequence. */
        int strays = 0;
        /** Of the sequences, those on lines that are UTF-8 for certain. */
        int utf8Sequences = 0;
        /** Lines holding a stray byte whose windows-1251 reading is text. */
        QList<int> strayLines;
        /** Lines of well-formed UTF-8 whose only reading as text is windows-1251. */
        QList<int> windows1251Lines;
        /** Lines of well-formed UTF-8 whose only reading as text is UTF-8. */
        QList<int> utf8Lines;
        /** Lines of well-formed UTF-8 that read as text both ways. */
        QList<int> eitherLines;
        /** Lines that read as text neither way: with a stray byte, or well-formed UTF-8. */
        QList<int> neitherLines;
        /** Of the lines that read as text neither way, those holding a byte windows-1251 does not have. */
        QList<int> undefinedLines;
        /** Of the lines that read as text neither way, those holding a stray byte: UTF-8 lines damaged, mostly. */
        QList<int> damagedLines;
        /** The text opens with a UTF-8 byte-order mark. */
        bool marked = false;
    };

    static Census census(const QByteArray &bytes);
    /**
     * The text of bytes, or false with the message (naming path) of why the file is refused. reading, other than
     * Judged, takes that reading for a file whose lines in doubt nothing settles; doubt, when given, receives
     * those lines of a file refused for them (and only then).
     */
    static bool decode(const QByteArray &bytes, const QString &path, QString *text, QString *message,
        Reading reading = Reading::Judged, QList<DoubtLine> *doubt = nullptr);
    /**
     * As decode, for a reader that parses UTF-8 bytes itself: when the text would be the bytes as they stand (UTF-8
     * without a mark), asWritten is set and text left empty, so that a long file is not decoded for nothing.
     */
    static bool decode(const QByteArray &bytes, const QString &path, QString *text, QString *message, Reading reading,
        QList<DoubtLine> *doubt, bool *asWritten);
};
