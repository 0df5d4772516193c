#pragma once

#include "GenHtmlBase.h"

#include "Goods.h"

#include <QList>
#include <QVariantList>

/** Price-tag pages: three tags to a table row, each with the firm, the goods, the price and a QR code. */
class GenHtmlPriceTags : public GenHtmlBase
{
public:
    /** Not used for price tags: always "dummy". */
    QString getHtml(QJsonObject document) override;

    /**
     * Entries {"fldText", "fldValue"}: first the built-in template ("Стандартный", StandardTemplateId),
     * then each "PriceTag_*.html" of the folder "PrintTemplates" beside the program, by name
     * ignoring case, with the middle of its name as text and its absolute path as value.
     */
    static QVariantList getTemplatesList();
    /** The same list for the templates of folder. */
    static QVariantList getTemplatesList(const QString &folder);

    /**
     * The page with one tag per item in list order, the last row filled up with blank tags (the row's
     * outer element, empty). templateName is a "fldValue" of the template list. A template that cannot
     * be loaded gives an empty text, the reason staying in error.
     */
    QString getHtmlOfPriceTags(QList<Vorel::Goods> goods, const QString &firmName, const QString &templateName);

    /**
     * An HTML image element with the QR code of text (UTF-8, lowest error correction): a bitmap with a
     * whole number of pixels per module and a quiet zone of 4 modules, scaled without smoothing. It is
     * shown at most 40 x 40 CSS pixels: the biggest size within that at which a module is a whole number
     * of 1/300 inch on paper, or 40 x 40 for a code too big for that. Empty for an empty text or one too
     * long for any QR code.
     */
    static QString makeQrImage(const QString &text);

    static const QString &builtInHeader();
    static const QString &builtInRow();
    static const QString &builtInFooter();
};
