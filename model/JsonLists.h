#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace Vorel {

/** One record per element of a JSON array; an element that is not an object gives an empty record. */
template <typename T> QList<T> listFromJson(const QJsonArray &array)
{
    QList<T> list;
    list.reserve(array.size());
    for (const QJsonValue &element : array)
        list.append(T(element.toObject()));
    return list;
}

/** The records' full or compact forms, in list order. */
template <typename T> QJsonArray listToJson(const QList<T> &list, bool compact)
{
    QJsonArray array;
    for (const T &record : list)
        array.append(record.toJson(compact));
    return array;
}

} // namespace Vorel
