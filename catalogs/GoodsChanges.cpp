/*
 * Compares goods records as JSON objects, field by field, leaving out "Modified"; the price list
 * is compared entry by entry, each entry keyed by its price kind. operatorsChanges takes the
 * operator's edits against what the form showed and lays them over the record as read. layEdited
 * lays the edits over the record as the server holds it now, with a line for each field the server
 * changed since the read. keepNewer puts server values back into a record about to be saved. The
 * price helpers (priceEntries, entryOf, changedEntries, laidPrices) serve all three.
 */
#include "GoodsChanges.h"

#include "Goods.h"
#include "PriceInGoodCls.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace {

// The server's save stamp; changedKeys never reports it, so a save alone does not look like an
// edit.
const QString kModified = QStringLiteral("Modified");
const QString kPrices = Vorel::Goods::kPrices;

void put(QJsonObject *record, const QString &key, const QJsonValue &value)
{
    // A value absent from the source record removes the field from the target, so a field the
    // operator cleared away is not kept from the older record.
    if (value.isUndefined())
        record->remove(key);
    else
        record->insert(key, value);
}

/** One entry of a price list under its key: its price kind, and where that kind is listed again, which time. */
struct PriceEntry
{
    QString key;
    QJsonValue value;
};

/** The entries of a price list, in order; anything but an array holds none. */
QList<PriceEntry> priceEntries(const QJsonValue &list)
{
    // Keys are the price kind for its first entry and the kind plus "\n" and a count for each
    // repeat: kinds A, B, A give keys "A", "B", "A\n1". An entry with no price Id gets the kind
    // "", and such entries are keyed like any other repeated kind.
    QList<PriceEntry> entries;
    QHash<QString, int> times;
    for (const QJsonValue &value : list.toArray()) {
        const QString kind = value.toObject().value(Vorel::PriceInGoodCls::kPriceId).toString();
        // A kind the server lists twice keeps both entries, each apart from the other.
        const int before = times[kind]++;
        entries.append({before == 0 ? kind : kind + QLatin1Char('\n') + QString::number(before), value});
    }
    return entries;
}

/** The entry of that key; undefined when the list has none. */
QJsonValue entryOf(const QList<PriceEntry> &entries, const QString &key)
{
    for (const PriceEntry &entry : entries) {
        if (entry.key == key)
            return entry.value;
    }
    // Undefined rather than null means absent, so an entry on one side only never compares equal
    // to the other side.
    return QJsonValue(QJsonValue::Undefined);
}

/** The keys of the entries changed, added or removed from before to after: before's order, then after's. */
QStringList changedEntries(const QList<PriceEntry> &before, const QList<PriceEntry> &after)
{
    // Example: before keys A, B and after keys B, C give A, B, C, minus each key whose entry is
    // the same on both sides.
    QStringList keys;
    for (const PriceEntry &entry : before)
        keys.append(entry.key);
    for (const PriceEntry &entry : after)
        keys.append(entry.key);
    keys.removeDuplicates();
    keys.removeIf([&](const QString &key) { return entryOf(before, key) == entryOf(after, key); });
    return keys;
}

/**
 * base with each entry that changed from before to after as after has it: changed in its place, added at the end,
 * removed; every other entry of base stays as it is.
 */
QJsonArray laidPrices(const QJsonValue &base, const QJsonValue &before, const QJsonValue &after)
{
    // Example: base [A, B], before [A] and after [A', C] change A and C, giving [A', B, C]. B
    // stays because neither before nor after touched it.
    QList<PriceEntry> laid = priceEntries(base);
    const QList<PriceEntry> afterEntries = priceEntries(after);
    for (const QString &key : changedEntries(priceEntries(before), afterEntries)) {
        const QJsonValue value = entryOf(afterEntries, key);
        const auto at
            = std::find_if(laid.begin(), laid.end(), [&](const PriceEntry &entry) { return entry.key == key; });
        if (at == laid.end()) {
            if (!value.isUndefined())
                laid.append({key, value});
        } else if (value.isUndefined()) {
            laid.erase(at);
        } else {
            at->value = value;
        }
    }
    QJsonArray array;
    for (const PriceEntry &entry : qAsConst(laid))
        array.append(entry.value);
    return array;
}

/** A price entry's value as the form's price list shows it. */
QString priceText(const QJsonValue &entry)
{
    // Undefined means the item has no entry of this kind at all.
    if (entry.isUndefined())
        return QStringLiteral("не привязан");
    const QJsonObject fields = entry.toObject();
    // An entry without the special price flag shows no price, whatever its price field holds.
    if (!fields.value(Vorel::PriceInGoodCls::kSpecialPrice).toBool())
        return QStringLiteral("без спец. цены");
    return GoodsChanges::valueText(fields.value(Vorel::PriceInGoodCls::kPrice));
}

/** The name of the price entry's kind as the form shows it: its stored name, else the catalog's, else its Id. */
QString priceCaption(const QList<QJsonValue> &entries, const GoodsChanges::PriceKindName &kindName)
{
    QString kind;
    // Callers pass the entries newest first, so the current stored name wins. The Id comes from
    // the first entry that has one, since absent entries read as "".
    for (const QJsonValue &entry : entries) {
        const QJsonObject fields = entry.toObject();
        const QString name = fields.value(Vorel::PriceInGoodCls::kName).toString();
        if (!name.isEmpty())
            return QStringLiteral("Прайс «%1»").arg(name);
        if (kind.isEmpty())
            kind = fields.value(Vorel::PriceInGoodCls::kPriceId).toString();
    }
    const QString named = kindName ? kindName(kind) : QString();
    return QStringLiteral("Прайс «%1»").arg(named.isEmpty() ? kind : named);
}

/** A line of a value changed since the form was read: kept, or replaced by the operator's. */
QString changeLine(const QString &caption, const QString &was, const QString &is, const QString *replacedBy)
{
    const QString change = QStringLiteral("%1: было %2, стало %3").arg(caption, was, is);
    return replacedBy ? change + QStringLiteral(" (заменено вашим: %1)").arg(*replacedBy)
                      : change + QStringLiteral(" (оставлено новое значение)");
}

/** A line for each price entry changed in now since read, as for a field. */
QStringList priceLines(const QJsonValue &read, const QJsonValue &edited, const QJsonValue &now,
    const GoodsChanges::PriceKindName &kindName)
{
    const QList<PriceEntry> readEntries = priceEntries(read);
    const QList<PriceEntry> editedEntries = priceEntries(edited);
    const QList<PriceEntry> nowEntries = priceEntries(now);
    // The keys the operator changed; they decide whether a server change was kept or replaced.
    const QStringList mine = changedEntries(readEntries, editedEntries);
    QStringList lines;
    for (const QString &key : changedEntries(readEntries, nowEntries)) {
        const QJsonValue was = entryOf(readEntries, key);
        const QJsonValue is = entryOf(nowEntries, key);
        const QJsonValue operators = entryOf(editedEntries, key);
        const QString caption = priceCaption({is, operators, was}, kindName);
        // The server changed the entry and the operator did not, so the new value stays. If the
        // operator set the same value as the server, neither branch adds a line.
        if (!mine.contains(key)) {
            lines.append(changeLine(caption, priceText(was), priceText(is), nullptr));
        } else if (operators != is) {
            const QString replacedBy = priceText(operators);
            lines.append(changeLine(caption, priceText(was), priceText(is), &replacedBy));
        }
    }
    return lines;
}

} // namespace

QString GoodsChanges::caption(const QString &key)
{
    // A field without a caption here is shown by its key.
    static const QHash<QString, QString> captions = {
        {Vorel::Catalog::kName, QStringLiteral("Наименование")},
        {Vorel::Goods::kBarcode, QStringLiteral("Штрихкод")},
        {Vorel::Goods::kPrice, QStringLiteral("Цена")},
        {Vorel::Goods::kMaximumMarkup, QStringLiteral("Надбавка макс., %")},
        {Vorel::Goods::kSupplierMarkup, QStringLiteral("Надбавка поставщика, %")},
        {Vorel::Goods::kCountry, QStringLiteral("Страна")},
        {Vorel::Goods::kManufacturer, QStringLiteral("Производитель")},
        {Vorel::Goods::kVendorCode, QStringLiteral("Артикул")},
        {Vorel::Goods::kExpDate, QStringLiteral("Срок годности")},
        {Vorel::Goods::kRatingFlag, QStringLiteral("Рейтинг")},
        {Vorel::Goods::kVATrate, QStringLiteral("Ставка НДС")},
        {Vorel::Goods::kDepartament, QStringLiteral("Отдел/секция")},
        {Vorel::Goods::kMeasure, QStringLiteral("Единица изм.")},
        {Vorel::Goods::kFractionMeasure, QStringLiteral("Дробная единица изм.")},
        {Vorel::Goods::kNetto, QStringLiteral("Масса нетто")},
        {Vorel::Goods::kSalesGroup, QStringLiteral("Группа продаж")},
        {Vorel::Goods::kMemo, QStringLiteral("Примечание")},
        {Vorel::Goods::kFractionFlag, QStringLiteral("Весовой/Услуга/Аванс")},
        {Vorel::Goods::kSale, QStringLiteral("Распродажа")},
        {Vorel::Goods::kMarkType, QStringLiteral("Маркировка")},
        {Vorel::Goods::kPrices, QStringLiteral("Прайсы")},
    };
    return captions.value(key, key);
}

QString GoodsChanges::valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("да") : QStringLiteral("нет");
    case QJsonValue::Double:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as "0.3", and 1e20 shows
        // as "1e+20".
        return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::String:
        // An empty text falls through to "пусто", as null and undefined do.
        if (!value.toString().isEmpty())
            return value.toString();
        break;
    case QJsonValue::Array:
        return QStringLiteral("%1 шт.").arg(value.toArray().size());
    case QJsonValue::Object:
        return QStringLiteral("...");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("пусто");
}

QStringList GoodsChanges::changedKeys(const QJsonObject &before, const QJsonObject &after)
{
    // Sorting before removing duplicates gives key order. A key in one record only compares its
    // value with undefined, so it counts as changed.
    QStringList keys = before.keys() + after.keys();
    keys.sort();
    keys.removeDuplicates();
    keys.removeIf([&](const QString &key) { return key == kModified || before.value(key) == after.value(key); });
    return keys;
}

QJsonObject GoodsChanges::operatorsChanges(const QJsonObject &read, const QJsonObject &shown, const QJsonObject &edited)
{
    QJsonObject changes = read;
    // Edits are found against shown, not read, so a value the form rounded or trimmed on showing
    // is not taken as the operator's. They are laid over read.
    for (const QString &key : changedKeys(shown, edited)) {
        if (key == kPrices)
            changes.insert(key, laidPrices(read.value(key), shown.value(key), edited.value(key)));
        else
            put(&changes, key, edited.value(key));
    }
    return changes;
}

GoodsChanges::Laid GoodsChanges::layEdited(
    const QJsonObject &read, const QJsonObject &edited, const QJsonObject &now, const PriceKindName &kindName)
{
    Laid laid;
    // Starts from the server's current record, so fields the operator left alone keep the server's
    // values.
    laid.record = now;
    const QStringList mine = changedKeys(read, edited);
    for (const QString &key : mine) {
        if (key == kPrices)
            laid.record.insert(key, laidPrices(now.value(key), read.value(key), edited.value(key)));
        else
            put(&laid.record, key, edited.value(key));
    }
    // Reports every field the server changed since the read. A field the operator also changed
    // gets a line only when the two values differ, naming the operator's value as the replacement.
    for (const QString &key : changedKeys(read, now)) {
        if (key == kPrices) {
            laid.lines.append(priceLines(read.value(key), edited.value(key), now.value(key), kindName));
            continue;
        }
        const QString replacedBy = valueText(edited.value(key));
        if (!mine.contains(key) || edited.value(key) != now.value(key)) {
            laid.lines.append(changeLine(caption(key), valueText(read.value(key)), valueText(now.value(key)),
                mine.contains(key) ? &replacedBy : nullptr));
        }
    }
    return laid;
}

// For each field changed on the server since asRead, restores the server's value unless laid
// already holds it. Example: price read 10, now 12, laid 10 puts 12 into laid and reports the
// price. The price list here is restored whole, not entry by entry.
QStringList GoodsChanges::keepNewer(const QJsonObject &asRead, const QJsonObject &now, QJsonObject *laid)
{
    QStringList kept;
    for (const QString &key : changedKeys(asRead, now)) {
        if (laid->value(key) == now.value(key))
            continue;
        put(laid, key, now.value(key));
        kept.append(key);
    }
    return kept;
}
