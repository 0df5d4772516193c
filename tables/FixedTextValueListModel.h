#pragma once

#include "TextValuePairsModel.h"

#include <QString>

/** A text-and-value list whose rows are set at construction and never change. */
class FixedTextValueListModel : public TextValuePairsModel
{
    Q_OBJECT

public:
    /** logTag: the tag of the concrete model, under which refresh() logs. */
    FixedTextValueListModel(const QString &logTag, Pairs pairs);
    ~FixedTextValueListModel() override;

public slots:
    /** Announces a reset; the rows never change. */
    void refresh();
    /** Nothing to reset: the list has no filters. */
    void resetFilters();

private:
    QString m_logTag;
};
