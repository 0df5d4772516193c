/*
 * Maps the settings record of one cash server between its JSON form and typed members. The
 * constructors that take an object or nothing go through a FieldSource, which the main constructor
 * reads key by key after DataObject has read its own keys. Plain lists pass through as texts.
 * DefaultCashiers is kept in memory as "serial=cashier" texts and turned back into objects by
 * toJson. A copy is made by writing the other record to JSON and reading it back, so it keeps only
 * what toJson writes.
 */
#include "CashServerSettings.h"

#include "FieldSource.h"

#include "voreldebug.h"

namespace Vorel {

namespace {

// Tag of every log line this file writes.
const QString kLogTag = QStringLiteral("CashSrvSet");

// Every element counts, so the list keeps the array's length: a non-text element is an empty text.
QStringList textList(const QJsonArray &array)
{
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array)
        list.append(element.toString());
    return list;
}

// Inverse of textList, element for element.
QJsonArray textArray(const QStringList &list)
{
    QJsonArray array;
    for (const QString &text : list)
        array.append(text);
    return array;
}

} // namespace

CashServerSettings::CashServerSettings()
    : CashServerSettings(QJsonObject())
{
}

CashServerSettings::CashServerSettings(const QJsonObject &json)
    : CashServerSettings(JsonObjectFields(json).self())
{
}

CashServerSettings::CashServerSettings(FieldSource &fields)
    : DataObject(fields)
{
    m_storage = fields.text(kStorage);
    m_users = textList(fields.value(kUsers).toArray());
    m_address = fields.text(kAddress);
    m_retailName = fields.text(kRetailName);
    m_workingHours = textList(fields.value(kWorkingHours).toArray());
    const QJsonArray cashiers = fields.value(kDefaultCashiers).toArray();
    m_defaultCashiers.reserve(cashiers.size());
    for (const QJsonValue &element : cashiers) {
        // A non-object element reads as an empty object, giving the text "=", which toJson writes
        // back as an entry with two empty parts.
        const QJsonObject entry = element.toObject();
        m_defaultCashiers.append(
            QStringLiteral("%1=%2").arg(entry.value(kSerialId).toString(), entry.value(kCashierId).toString()));
    }
    m_priceId = fields.text(kPriceId);
}

// A DefaultCashiers text that toJson refuses is therefore missing from the copy.
CashServerSettings::CashServerSettings(const CashServerSettings &other)
    : CashServerSettings(other.toJson(false))
{
}

CashServerSettings::~CashServerSettings() = default;

QJsonObject CashServerSettings::toJson(bool compact) const
{
    QJsonObject json = DataObject::toJson(compact);
    json.insert(kStorage, m_storage);
    json.insert(kAddress, m_address);
    json.insert(kRetailName, m_retailName);
    json.insert(kPriceId, m_priceId);
    json.insert(kUsers, textArray(m_users));
    json.insert(kWorkingHours, textArray(m_workingHours));
    QJsonArray cashiers;
    for (const QString &text : m_defaultCashiers) {
        // An empty field of the form reads as one empty entry: nothing was typed, nothing is lost.
        if (text.isEmpty())
            continue;
        // KeepEmptyParts keeps "=" and "a=" as two parts each; "a=b=c" gives three parts and is
        // dropped.
        const QStringList parts = text.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (parts.size() != 2) {
            // The server format cannot carry such an entry; say so rather than lose it silently.
            logWarning(kLogTag, this, QStringLiteral("toJson dropped DefaultCashiers entry:%1").arg(text));
            continue;
        }
        cashiers.append(QJsonObject {{kSerialId, parts.at(0)}, {kCashierId, parts.at(1)}});
    }
    json.insert(kDefaultCashiers, cashiers);
    return json;
}

QString CashServerSettings::displayText() const
{
    return QStringLiteral("--");
}

QString CashServerSettings::typeName() const
{
    return QStringLiteral("CashServerSettings");
}

QString CashServerSettings::collectionName() const
{
    return QStringLiteral("CashServerSettings");
}

QStringList CashServerSettings::defaultSort() const
{
    return QStringList {QLatin1String("+") + kId};
}

} // namespace Vorel
