#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVariant>

/**
 * A list for combo boxes and pickers: role 0 "fldText" (what is shown), role 1 "fldValue" (what is
 * meant). Any other role answers "? ?? ?"; a row outside the list answers an invalid value.
 */
class TextValueListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        TextRole = 0,
        ValueRole = 1,
    };

    explicit TextValueListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    virtual int count() const = 0;
    /** row lies within the list. */
    virtual QVariant textAt(int row) const = 0;
    virtual QVariant valueAt(int row) const = 0;
};
