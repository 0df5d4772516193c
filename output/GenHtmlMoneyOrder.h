#pragma once

#include "GenHtmlBase.h"

/** HTML of a deposit or a withdrawal of cash. */
class GenHtmlMoneyOrder : public GenHtmlBase
{
public:
    /** The page of one money order, given as the server's JSON object; never empty. */
    QString getHtml(QJsonObject document) override;
};
