#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/**
 * The text of a goods list from its bytes. A byte-order mark of UTF-16 or UTF-32 decides for itself: the text is
 * read when every code unit forms a character. A UTF-8 mark makes the whole file UTF-8: a line in it that is not is
 * refused. Otherwise each line is judged by what its bytes are in both encodings: its UTF-8 reading is text when
 * well-formed and of letters, marks, numbers, signs and spaces of any script; its windows-1251 reading is not when
 * it holds the byte windows-1251 lacks, its invisible soft hyphen, or the signature of UTF-8 read as windows-1251
 * (a UTF-8 Russian letter, "Р»", or a UTF-8 character glued inside a word). A line is of one encoding for certain
 * where its other reading is no text, and is read so. Lines certainly UTF-8 decide the lines that read as text
 * both ways in a file with no line certainly windows-1251; lines certainly windows-1251 never do, for a UTF-8 line
 * pasted among them may read as text both ways.
 * Lines nothing decides are in doubt: the file is refused with them, each in both readings, so that the operator
 * may take a reading for those lines. A line that reads as text neither way refuses the file, named with what
 * makes each reading no text. Invisible characters tell no encoding: the code rule refuses them where they stand.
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

    /** A line that reads as text in both encodings, in a file no line decides. */
    struct DoubtLine
    {
        int line = 0;
        QString utf8;
        QString windows1251;
    };

    /**
     * The text of bytes, or false with the message (naming path) of why the file is refused. reading, other than
     * Judged, takes that reading for the lines in doubt of a file, and only for them; doubt, when given, receives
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
