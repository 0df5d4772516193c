#pragma once

#include <QtGlobal>

/**
 * Walks the elements of a JSON array in blocks of 64 bytes, telling strings and nesting apart, so that a
 * batch is cut only at a separator of the array itself whatever its elements hold.
 */
class ArrayScanner
{
public:
    /** Scans the size bytes of text from just inside the array's opening bracket at open. */
    ArrayScanner(const char *text, qsizetype size, qsizetype open)
        : m_text(text)
        , m_size(size)
        , m_at(open + 1)
    {
    }

    /**
     * The first separator of the array at or after from, or the array's closing bracket when that comes
     * first; -1 when the text ends inside the array or closes it with a brace.
     */
    qsizetype next(qsizetype from);

private:
    const char *m_text;
    qsizetype m_size;
    qsizetype m_at;
};
