#include "FieldSource.h"

#include "DataObject.h"

#include <QJsonArray>

#include <utility>

namespace Vorel {

FieldSource::~FieldSource() = default;

QString SharedTexts::shared(const QString &text)
{
    const auto found = m_texts.constFind(text);
    if (found != m_texts.cend())
        return *found;
    if (m_texts.size() < kLimit)
        m_texts.insert(text);
    return text;
}

JsonObjectFields::JsonObjectFields(const QJsonObject &json, SharedTexts *shared)
    : m_json(json)
    , m_shared(shared)
{
}

JsonObjectFields::~JsonObjectFields()
{
    // A record made by its QJsonObject constructor is whole by now; one made by make() was finished.
    compactKept();
}

void JsonObjectFields::keepIn(QJsonObject *kept)
{
    m_kept = kept;
    *m_kept = m_json;
}

void JsonObjectFields::finish()
{
    compactKept();
}

void JsonObjectFields::compactKept()
{
    QJsonObject *kept = std::exchange(m_kept, nullptr);
    // Untouched, it shares the object read; else its first removal copied the object's storage, where Qt
    // leaves the texts of removed keys: a record would hold every text of its row once more.
    if (!kept || kept->size() == m_json.size())
        return;
    QJsonObject left;
    for (auto it = kept->constBegin(); it != kept->constEnd(); ++it)
        left.insert(it.key(), it.value());
    *kept = left;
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
    QString value = read(key, use).toString();
    // Qt gives a text it keeps as UTF-8 room for as many characters as it has bytes: twice its size for
    // Cyrillic, which a record would hold for as long as it lives.
    if (value.capacity() > value.size())
        value.squeeze();
    return value;
}

QString JsonObjectFields::sharedText(QLatin1String key, Use use)
{
    const QString value = text(key, use);
    return m_shared && !value.isEmpty() ? m_shared->shared(value) : value;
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
    JsonObjectFields fields(this->read(key, use).toObject(), m_shared);
    read(fields);
}

void JsonObjectFields::readArray(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read)
{
    const QJsonArray array = this->read(key, use).toArray();
    for (const QJsonValue &element : array) {
        JsonObjectFields fields(element.toObject(), m_shared);
        read(fields);
    }
}

} // namespace Vorel
