#pragma once

#include "FieldSource.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

#include <type_traits>
#include <utility>
#include <variant>

/**
 * Takes the rows of an answer's "Data" array while the fast reader reads them, each as the fields of one
 * record. Given to a find, it receives the rows in place of the JSON array; received() tells which way
 * they came.
 */
class AnswerRows
{
public:
    AnswerRows() = default;
    AnswerRows(const AnswerRows &) = delete;
    AnswerRows &operator=(const AnswerRows &) = delete;
    virtual ~AnswerRows() = default;

    /** About how many rows the answer holds, once the reader can tell. */
    virtual void reserve(qsizetype rows) = 0;
    /** One row, in answer order; the fields live for this call only. */
    virtual void read(Vorel::FieldSource &row) = 0;
    /** Forgets the rows read so far: the reading starts over, or is left to the ordinary reader. */
    virtual void clear() = 0;

    /** True when the last answer's rows came here, and its "Data" holds an empty array in their place. */
    bool received() const { return m_received; }
    void setReceived(bool received) { m_received = received; }

private:
    bool m_received = false;
};

/** The rows as records of one type. */
template <typename R> class RecordRows final : public AnswerRows
{
public:
    void reserve(qsizetype rows) override { m_records.reserve(rows); }
    void read(Vorel::FieldSource &row) override { m_records.append(Vorel::FieldSource::make<R>(row)); }
    void clear() override { m_records.clear(); }
    QList<R> take() { return std::exchange(m_records, QList<R>()); }

private:
    QList<R> m_records;
};

/**
 * The records of one answer: read straight from its text where the record type has a constructor from
 * fields, else from the rows of its "Data" array.
 */
template <typename R> class AnswerRecords
{
public:
    static constexpr bool kReadsFields = std::is_constructible_v<R, Vorel::FieldSource &>;

    /** For the find: where the rows may go as they are read; none when the records cannot take them. */
    AnswerRows *rows()
    {
        if constexpr (kReadsFields)
            return &m_rows;
        else
            return nullptr;
    }
    /** The records, from the rows read as they came or else from data. */
    QList<R> take(const QJsonArray &data)
    {
        if constexpr (kReadsFields) {
            if (m_rows.received())
                return m_rows.take();
        }
        QList<R> records;
        records.reserve(data.size());
        for (const QJsonValue &row : data)
            records.append(R(row.toObject()));
        return records;
    }

private:
    std::conditional_t<kReadsFields, RecordRows<R>, std::monostate> m_rows;
};
