#pragma once

#include "Goods.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ModelGoods;

/**
 * Price tags of goods of the catalog, as the page "Ценники.html" in the data folder. A failure leaves
 * its reason in the catalog's last error; a success empties it.
 */
class GoodsPriceTags
{
public:
    /** goods is not owned; it owns the price tags. */
    explicit GoodsPriceTags(ModelGoods &goods);

    /** The price-tag templates: the built-in one first ("_STANDARD_"), then the template files. */
    static QVariantList templatesList();
    /** repeats tags of each marked goods item, in mark order; the page's path, or "". */
    QString printMarked(const QString &templateFileName, int repeats);
    /**
     * One tag of each goods item whose Id is in ids, fetched from the server in the order of ids (the
     * catalog's rows, filters and marks stay as they are); the page's path, or "".
     */
    QString printIds(const QStringList &ids, const QString &templateFileName);

private:
    /** Builds the price-tag page of the goods with the firm's name and writes it to the data folder. */
    QString writePage(const QList<Vorel::Goods> &goods, const QString &templateFileName);

    ModelGoods &m_goods;
};
