#pragma once

#include "TextValueListModel.h"

#include <QMap>
#include <QStringList>
#include <QVariantMap>

class QAbstractListModel;

/**
 * A small working list of id and name pairs that a form fills, trims and reads back. The rows are
 * the ids in ascending order (exact code units); every change resets the views.
 */
class ModelCommonIdName : public TextValueListModel
{
    Q_OBJECT

public:
    explicit ModelCommonIdName(const QString &name);
    ~ModelCommonIdName() override;

    /** The row of that id, or -1. */
    Q_INVOKABLE int getIndexOf(QString id);
    /** Takes the pairs of a list that answers role 0 with a name and role 1 with an id. */
    Q_INVOKABLE void loadFromListModel(QAbstractListModel *im);
    Q_INVOKABLE void fillIdFromList(QStringList lst);
    Q_INVOKABLE void fillIdFromMap(QVariantMap map);
    /** Adds the pair, or renames an id already there. */
    Q_INVOKABLE void appendIdName(QString id, QString name);
    Q_INVOKABLE void removeById(QString id);
    Q_INVOKABLE void excludeIds(QStringList lst);
    Q_INVOKABLE QStringList getIdList();
    /** "" outside the rows. */
    Q_INVOKABLE QString getIdByIndex(int idx);

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

private:
    /** Replaces the pairs inside one reset. */
    void replace(QMap<QString, QString> pairs);

    QString m_name;
    QMap<QString, QString> m_pairs;
};
