#pragma once

#include "TextValueListModel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

/** A text-and-value list that keeps its rows itself, as (text, value) pairs in list order. */
class TextValuePairsModel : public TextValueListModel
{
    Q_OBJECT

public:
    using Pairs = QList<QPair<QString, QVariant>>;

    explicit TextValuePairsModel(Pairs pairs = {});
    ~TextValuePairsModel() override;

protected:
    int count() const override;
    QVariant textAt(int row) const override;
    QVariant valueAt(int row) const override;

    /** Swaps in new rows, announced to views as one model reset. */
    void replacePairs(Pairs pairs);
    /** The first row whose value equals value (exact comparison), or -1. */
    int rowOfValue(const QVariant &value) const;

private:
    Pairs m_pairs;
};
