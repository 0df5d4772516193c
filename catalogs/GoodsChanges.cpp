#include "GoodsChanges.h"

#include "Goods.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace {

const QString kModified = QStringLiteral("Modified");

void put(QJsonObject *record, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        record->remove(key);
    else
        record->insert(key, value);
}

} // namespace

QString GoodsChanges::caption(const QString &key)
{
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
        return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::String:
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
    QStringList keys = before.keys() + after.keys();
    keys.sort();
    keys.removeDuplicates();
    keys.removeIf([&](const QString &key) { return key == kModified || before.value(key) == after.value(key); });
    return keys;
}

QJsonObject GoodsChanges::operatorsChanges(const QJsonObject &read, const QJsonObject &shown, const QJsonObject &edited)
{
    QJsonObject changes = read;
    for (const QString &key : changedKeys(shown, edited))
        put(&changes, key, edited.value(key));
    return changes;
}

GoodsChanges::Laid GoodsChanges::layEdited(const QJsonObject &read, const QJsonObject &edited, const QJsonObject &now)
{
    Laid laid;
    laid.record = now;
    const QStringList mine = changedKeys(read, edited);
    for (const QString &key : mine)
        put(&laid.record, key, edited.value(key));
    for (const QString &key : changedKeys(read, now)) {
        const QString change = QStringLiteral("%1: было %2, стало %3")
                                   .arg(caption(key), valueText(read.value(key)), valueText(now.value(key)));
        if (!mine.contains(key))
            laid.lines.append(change + QStringLiteral(" (оставлено новое значение)"));
        else if (edited.value(key) != now.value(key))
            laid.lines.append(change + QStringLiteral(" (заменено вашим: %1)").arg(valueText(edited.value(key))));
    }
    return laid;
}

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
