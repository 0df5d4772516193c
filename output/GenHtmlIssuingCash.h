#pragma once

#include "GenHtmlBase.h"

/** HTML of an issuing of cash to bank-card holders. */
class GenHtmlIssuingCash : public GenHtmlBase
{
public:
    /** The page of one issuing document, given as the server's JSON object; never empty. */
    QString getHtml(QJsonObject document) override;
};
