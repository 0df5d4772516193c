#pragma once

#include "Goods.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Dao;

/** Price tags of goods, as the page "Ценники.html" in the data folder. */
class GoodsPriceTags
{
public:
    /** The page written, or why none was. */
    struct Page
    {
        QString path;
        QString error;
    };

    /** The price-tag templates: the built-in one first ("_STANDARD_"), then the template files. */
    static QVariantList templatesList();
    /**
     * One goods item for each Id in ids, fetched from the server in the order of ids, blanks and repeats left out;
     * false with the server's error.
     */
    static bool goodsOfIds(Dao *dao, const QStringList &ids, QList<Vorel::Goods> *goods, QString *error);
    /** Builds the page of the goods with the firm's name (asked of dao) and writes it to the data folder. */
    static Page writePage(Dao *dao, const QList<Vorel::Goods> &goods, const QString &templateFileName);
};
