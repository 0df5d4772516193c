#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>

/**
 * What changed in a goods item between two readings of it, in the operator's words: the goods form's save lays the
 * operator's changes over the item as it is now, an import keeps a value saved since its file was read. The price
 * list is compared entry by entry, each entry by its price kind: an entry is a field of its own.
 */
class GoodsChanges
{
public:
    /** The operator's changes laid over the item as it is now, and what was told about it. */
    struct Laid
    {
        QJsonObject record;
        /** One line per field or price entry changed on the server since the form was read; empty when none. */
        QStringList lines;
    };
    /** The name of a price kind by its Id, "" when unknown. */
    using PriceKindName = std::function<QString(const QString &priceId)>;

    /** The caption of a goods field as the goods form shows it; the key itself for a field the form has not. */
    static QString caption(const QString &key);
    /** A field's value as the operator reads it ("" shows as "пусто"). */
    static QString valueText(const QJsonValue &value);
    /** The fields whose values differ, in key order; the server's save stamp ("Modified") is no field. */
    static QStringList changedKeys(const QJsonObject &before, const QJsonObject &after);
    /**
     * read with each field in which edited differs from shown, the same record as the form showed it: what the
     * operator changed, never a value the form wrote back otherwise than stored (rounded to its box, trimmed). Of
     * the price list, only the entries changed, added or removed: an entry the form does not show stays as read.
     */
    static QJsonObject operatorsChanges(const QJsonObject &read, const QJsonObject &shown, const QJsonObject &edited);
    /**
     * The fields and price entries edited changes against read, laid over now; one changed in now since read keeps
     * its new value unless the operator changed it too, and each such one gets a line. A price entry is named by
     * its stored name, else by kindName's, else by its price kind's Id.
     */
    static Laid layEdited(const QJsonObject &read, const QJsonObject &edited, const QJsonObject &now,
        const PriceKindName &kindName = PriceKindName());
    /**
     * Puts back into laid each field that changed in now since asRead and that laid would change again: the fields
     * kept, in key order.
     */
    static QStringList keepNewer(const QJsonObject &asRead, const QJsonObject &now, QJsonObject *laid);
};
