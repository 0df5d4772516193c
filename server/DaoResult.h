#pragma once

#include <QString>

/**
 * What a Dao query gives: its value and, beside it, why it failed. A failed query holds the empty value
 * (an empty list, an empty record, -1 where the query says so) and a non-empty error; the caller decides
 * whether to use the value anyway, but cannot take it without the error standing next to it.
 */
template <typename T> struct [[nodiscard]] DaoResult
{
    T value {};
    /** The reason for the operator (the server's message, or what was wrong with its answer); empty on success. */
    QString error;

    bool ok() const { return error.isEmpty(); }
};
