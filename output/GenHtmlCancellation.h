#pragma once

#include "GenHtmlBase.h"

/** HTML of the cancellation of a sale. */
class GenHtmlCancellation : public GenHtmlBase
{
public:
    /** The page of one cancellation, given as the server's JSON object; never empty. */
    QString getHtml(QJsonObject document) override;
};
