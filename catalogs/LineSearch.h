#pragma once

#include <QList>
#include <QString>

#include <algorithm>

/**
 * One text per row, held one after another with a zero between, so that a search over a hundred
 * thousand rows is one pass over one text, not a call per row. A match never runs from one row's text
 * into the next.
 */
class LineSearch
{
public:
    bool isEmpty() const { return m_starts.isEmpty(); }
    void clear()
    {
        m_text = QString();
        m_starts = QList<qsizetype>();
    }

    /** Starts a new set of rows; reserve is the number of rows, if known. */
    void begin(qsizetype reserve)
    {
        clear();
        m_starts.reserve(reserve + 1);
    }
    /** Adds the next row's text (it may be given in parts, with appendPart after addRow). */
    void addRow(QStringView text)
    {
        if (!m_starts.isEmpty())
            m_text += QChar(0);
        m_starts.append(m_text.size());
        m_text += text;
    }
    void appendPart(QStringView text) { m_text += text; }
    void end()
    {
        m_text += QChar(0);
        m_starts.append(m_text.size());
    }
    /** The whole text, to replace by a changed copy of the same length (upper-cased, say). */
    const QString &text() const { return m_text; }
    void replaceText(const QString &sameLength) { m_text = sameLength; }
    qsizetype rowCount() const { return m_starts.isEmpty() ? 0 : m_starts.size() - 1; }
    QStringView row(qsizetype row) const
    {
        return QStringView(m_text).mid(m_starts.at(row), m_starts.at(row + 1) - 1 - m_starts.at(row));
    }

    /** The first row from firstRow on whose text holds wanted (exact code units); -1 when none. */
    int findFrom(qsizetype firstRow, QStringView wanted) const
    {
        if (firstRow < 0 || firstRow >= rowCount())
            return -1;
        qsizetype from = m_starts.at(firstRow);
        while (true) {
            const qsizetype at = indexOf(wanted, from);
            if (at < 0)
                return -1;
            const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), at);
            const qsizetype row = (next - m_starts.cbegin()) - 1;
            if (row >= rowCount())
                return -1;
            // The zero after the row's text ends it.
            if (at + wanted.size() < m_starts.at(row + 1))
                return int(row);
            from = at + 1;
        }
    }

    /** Sets hits[row] for every row whose text holds wanted; hits has one entry per row. */
    void markRows(QStringView wanted, QList<bool> *hits) const
    {
        qsizetype row = 0;
        while (row < rowCount()) {
            row = findFrom(row, wanted);
            if (row < 0)
                return;
            (*hits)[row] = true;
            ++row;
        }
    }

private:
    // Blocks of code units are tested for the first and the last unit of wanted at once, a loop without
    // branches that the compiler turns into vector compares; only a block holding such a pair is looked
    // at unit by unit. On a big catalog this runs at the speed of reading the text.
    qsizetype indexOf(QStringView wanted, qsizetype from) const
    {
        const qsizetype size = wanted.size();
        if (size == 0)
            return from;
        const char16_t *text = QStringView(m_text).utf16();
        const char16_t *needle = wanted.utf16();
        const char16_t first = needle[0];
        const char16_t last = needle[size - 1];
        const qsizetype lastStart = m_text.size() - size;
        const auto startsAt = [&](qsizetype at) { return std::equal(needle, needle + size, text + at); };
        qsizetype at = from;
        for (; at + kBlock - 1 <= lastStart; at += kBlock) {
            const char16_t *firsts = text + at;
            const char16_t *lasts = text + at + size - 1;
            unsigned short pairs = 0;
            for (int i = 0; i < kBlock; ++i)
                pairs |= static_cast<unsigned short>((firsts[i] == first) & (lasts[i] == last));
            if (pairs == 0)
                continue;
            for (int i = 0; i < kBlock; ++i) {
                if (startsAt(at + i))
                    return at + i;
            }
        }
        for (; at <= lastStart; ++at) {
            if (startsAt(at))
                return at;
        }
        return -1;
    }

    static constexpr int kBlock = 32;
    QString m_text;
    QList<qsizetype> m_starts;
};
