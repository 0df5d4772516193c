#pragma once

#include <QByteArray>
#include <QString>

/**
 * The text of a goods list from its bytes. A byte-order mark decides for itself: UTF-16 and UTF-32 are read
 * when every code unit forms a character, marked UTF-8 when every byte does. Otherwise the bytes decide: a
 * file whose non-ASCII bytes all form UTF-8 is UTF-8, unless its pairs read better as windows-1251 capitals
 * before signs; one whose bytes or lines mostly are UTF-8 is UTF-8 with damage; one whose bytes mostly are not
 * is windows-1251, as spreadsheet programs on Russian systems save CSV unless told otherwise, unless a line of
 * it is UTF-8 for certain. A file that is not one encoding for certain is refused, naming the first line at
 * fault, rather than read into wrong letters that would rename goods.
 */
class GoodsFileText
{
public:
    /** How the non-ASCII bytes of a text fall into UTF-8 sequences; lines count from 1. */
    struct Census
    {
        /** Well-formed multi-byte sequences. */
        int sequences = 0;
        /**
         * Of them, those more likely written in UTF-8 than in windows-1251 (a Russian letter "Рі" that no
         * windows-1251 text writes), and those more likely in windows-1251 (a capital before a sign, "С–",
         * that UTF-8 reads as no character of a name); the rest may be either ("Р°" is "а").
         */
        int utf8Sequences = 0;
        int windows1251Sequences = 0;
        /** Bytes that begin no well-formed sequence. */
        int strays = 0;
        /** Lines holding a stray byte, and the first of them (0 when none). */
        int strayLines = 0;
        int firstStrayLine = 0;
        /**
         * Lines with no stray byte and more sequences likely UTF-8 than likely windows-1251, and the first of
         * them (0 when none).
         */
        int utf8Lines = 0;
        int firstUtf8Line = 0;
    };

    static Census census(const QByteArray &bytes);
    /** The text of bytes, or false with the message (naming path) of why the file is refused. */
    static bool decode(const QByteArray &bytes, const QString &path, QString *text, QString *message);
};
