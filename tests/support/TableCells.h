#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QVariantMap>

/** The texts of one row, column by column, as a view reads them. */
inline QStringList rowCells(const QAbstractItemModel &model, int row)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.data(model.index(row, column)).toString();
    return cells;
}

/** The texts of one column, top to bottom. */
inline QStringList columnCells(const QAbstractItemModel &model, int column)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.data(model.index(row, column)).toString();
    return cells;
}

/** A filter map as a multi-choice box hands it over: every key ticked. */
inline QVariantMap ticked(const QStringList &keys)
{
    QVariantMap map;
    for (const QString &key : keys)
        map.insert(key, true);
    return map;
}
