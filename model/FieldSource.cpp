#include "FieldSource.h"

#include "DataObject.h"

#include <QJsonArray>

namespace Vorel {

FieldSource::~FieldSource() = default;

JsonObjectFields::JsonObjectFields(const QJsonObject &json)
    : m_json(json)
{
}

JsonObjectFields::~JsonObjectFields() = default;

void JsonObjectFields::keepIn(QJsonObject *kept)
{
    m_kept = kept;
    *m_kept = m_json;
}

QJsonValue JsonObjectFields::read(QLatin1String key, Use use)
{
    // Read from the object as it came: a key taken once (a record's flag and its base's) reads again.
    if (use == Use::Take && m_kept)
        m_kept->remove(key);
    return m_json.value(key);
}

QString JsonObjectFields::text(QLatin1String key, Use use)
{
    return read(key, use).toString();
}

int JsonObjectFields::integer(QLatin1String key, Use use)
{
    return read(key, use).toInt(0);
}

double JsonObjectFields::number(QLatin1String key, Use use)
{
    return read(key, use).toDouble(0);
}

bool JsonObjectFields::flag(QLatin1String key, Use use)
{
    return read(key, use).toBool(false);
}

bool JsonObjectFields::lenientFlag(QLatin1String key, Use use)
{
    return AbstractJsonObject::lenientBool(read(key, use));
}

QDateTime JsonObjectFields::dateTime(QLatin1String key, Use use)
{
    return AbstractJsonObject::dateTimeFromText(read(key, use).toString());
}

QDate JsonObjectFields::date(QLatin1String key, Use use)
{
    return AbstractJsonObject::dateFromText(read(key, use).toString());
}

QJsonValue JsonObjectFields::value(QLatin1String key, Use use)
{
    return read(key, use);
}

qsizetype JsonObjectFields::arraySize(QLatin1String key)
{
    return m_json.value(key).toArray().size();
}

void JsonObjectFields::readObject(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read)
{
    JsonObjectFields fields(this->read(key, use).toObject());
    read(fields);
}

void JsonObjectFields::readArray(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read)
{
    const QJsonArray array = this->read(key, use).toArray();
    for (const QJsonValue &element : array) {
        JsonObjectFields fields(element.toObject());
        read(fields);
    }
}

} // namespace Vorel
