#pragma once

#include "GenHtmlBase.h"

/** HTML of a sale or refund check with its lines, discounts and payments. */
class GenHtmlCheck : public GenHtmlBase
{
public:
    /** The page of one check, given as the server's JSON object; never empty. */
    QString getHtml(QJsonObject document) override;
};
