/*
 * Adapts Qt's list-model calls to three hooks a subclass supplies: count() gives the size,
 * textAt() and valueAt() the two named roles. The row is checked before any hook is asked.
 */
#include "TextValueListModel.h"

TextValueListModel::TextValueListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TextValueListModel::rowCount(const QModelIndex &) const
{
    return count();
}

QVariant TextValueListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= count())
        return {};
    switch (role) {
    case TextRole:
        return textAt(row);
    case ValueRole:
        return valueAt(row);
    default:
        return QStringLiteral("? ?? ?");
    }
}

QHash<int, QByteArray> TextValueListModel::roleNames() const
{
    return {{TextRole, "fldText"}, {ValueRole, "fldValue"}};
}
