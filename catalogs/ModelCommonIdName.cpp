/*
 * Keeps an id-to-name QMap and shows it as list rows. Because QMap orders its keys, row i is the
 * i-th id. Every edit builds a new map and swaps it in through replace(), inside one model reset.
 * getIndexOf and getIdByIndex convert between ids and rows by walking the map from its start.
 */
#include "ModelCommonIdName.h"

#include <QAbstractListModel>

ModelCommonIdName::ModelCommonIdName(const QString &name)
    : TextValueListModel(nullptr)
    , m_name(name)
{
}

ModelCommonIdName::~ModelCommonIdName() = default;

void ModelCommonIdName::replace(QMap<QString, QString> pairs)
{
    // The swap sits between the begin and end of the reset, so views never read a half-changed
    // map.
    beginResetModel();
    m_pairs.swap(pairs);
    endResetModel();
}

int ModelCommonIdName::getIndexOf(QString id)
{
    const auto found = m_pairs.constFind(id);
    // std::distance walks from the first key: ids "a", "c", "f" give 2 for "f".
    return found == m_pairs.constEnd() ? -1 : int(std::distance(m_pairs.constBegin(), found));
}

void ModelCommonIdName::loadFromListModel(QAbstractListModel *im)
{
    QMap<QString, QString> pairs;
    // A null model gives an empty list.
    const int rows = im ? im->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = im->index(row, 0);
        // A repeated id keeps the name from its last row, since QMap::insert overwrites.
        pairs.insert(im->data(index, ValueRole).toString(), im->data(index, TextRole).toString());
    }
    replace(pairs);
}

void ModelCommonIdName::fillIdFromList(QStringList lst)
{
    QMap<QString, QString> pairs;
    for (const QString &id : lst)
        pairs.insert(id, QString());
    replace(pairs);
}

void ModelCommonIdName::fillIdFromMap(QVariantMap map)
{
    QMap<QString, QString> pairs;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        pairs.insert(it.key(), it.value().toString());
    replace(pairs);
}

void ModelCommonIdName::appendIdName(QString id, QString name)
{
    // Editing a copy lets each change go through the same full reset in replace().
    QMap<QString, QString> pairs = m_pairs;
    pairs.insert(id, name);
    replace(pairs);
}

void ModelCommonIdName::removeById(QString id)
{
    QMap<QString, QString> pairs = m_pairs;
    pairs.remove(id);
    replace(pairs);
}

void ModelCommonIdName::excludeIds(QStringList lst)
{
    QMap<QString, QString> pairs = m_pairs;
    for (const QString &id : lst)
        pairs.remove(id);
    replace(pairs);
}

QStringList ModelCommonIdName::getIdList()
{
    return m_pairs.keys();
}

QString ModelCommonIdName::getIdByIndex(int idx)
{
    if (idx < 0 || idx >= m_pairs.size())
        return {};
    return std::next(m_pairs.constBegin(), idx).key();
}

int ModelCommonIdName::count() const
{
    return int(m_pairs.size());
}

QVariant ModelCommonIdName::textAt(int row) const
{
    // row must be below count().
    return std::next(m_pairs.constBegin(), row).value();
}

QVariant ModelCommonIdName::valueAt(int row) const
{
    return std::next(m_pairs.constBegin(), row).key();
}
