#pragma once

#include "GenHtmlBase.h"

/** HTML of a shift closing report (Z-report). */
class GenHtmlCashShift : public GenHtmlBase
{
public:
    /** The page of one shift report, given as the server's JSON object; never empty. */
    QString getHtml(QJsonObject document) override;
};
