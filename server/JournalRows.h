#pragma once

#include "DaoResult.h"

#include <QList>

/**
 * The rows of a journal query and, beside them, the row limit the query asked the server for. The limit is
 * set whatever the outcome: as many rows as the limit tell that the server may have cut the answer.
 */
template <typename T> struct [[nodiscard]] JournalRows : DaoResult<QList<T>>
{
    int limit = 0;
};
