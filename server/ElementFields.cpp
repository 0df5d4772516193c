/*
 * Reads the fields of one parsed simdjson object for the record readers. The constructor lists the
 * object's key/value pairs and gets the shape of that key list from the shared row parts. Each
 * typed getter goes through read, which finds the key and marks it taken under Use::Take. find
 * first tries the position that the same reading number found in an earlier object of that shape,
 * then the shape's places or a scan, and remembers where the key stood. After the reads, finish
 * copies every field left untaken into the object given to keepIn; nested objects and array
 * entries are read by their own ElementFields over the same shared parts.
 */
#include "ElementFields.h"

#include "DataObject.h"
#include "ElementValues.h"

#include <algorithm>
#include <vector>

namespace {
using ElementValues::intOf;
using ElementValues::jsonValueOf;
using ElementValues::numberOf;
using ElementValues::qtText;
using simdjson::dom::element;
using simdjson::dom::element_type;
} // namespace

ElementFields::ElementFields(const element *value, SharedRowParts &shared)
    : m_shared(shared)
{
    if (value && value->type() == element_type::OBJECT) {
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(*value))
            m_fields.append(Field {field.key, field.value, false});
    }
    // m_shape points into the shared parts, so its generation and repeatsKey are copied now; find
    // compares the generation later to tell whether the shape still describes these keys.
    m_shape = &m_shared.shapeOf(m_fields);
    // Kept apart: the shape's place may go to another one while nested objects are read.
    m_generation = m_shape->generation;
    m_repeatsKey = m_shape->repeatsKey;
}

QString ElementFields::text(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    // A missing key or a value that is not a string gives the empty QString, never a converted
    // text.
    return value && value->type() == element_type::STRING ? qtText(std::string_view(*value)) : QString();
}

QString ElementFields::sharedText(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    return value && value->type() == element_type::STRING ? m_shared.text(std::string_view(*value)) : QString();
}

int ElementFields::integer(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    return value ? intOf(*value) : 0;
}

double ElementFields::number(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    return value ? numberOf(*value) : 0;
}

bool ElementFields::flag(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    // Only a JSON true counts here: a number or the text "true" gives false, unlike lenientFlag.
    return value && value->type() == element_type::BOOL && bool(*value);
}

bool ElementFields::lenientFlag(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    return value && Vorel::AbstractJsonObject::lenientBool(jsonValueOf(*value));
}

QDateTime ElementFields::dateTime(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    return value && value->type() == element_type::STRING ? m_shared.dateTime(std::string_view(*value)) : QDateTime();
}

QDate ElementFields::date(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    return value && value->type() == element_type::STRING
        ? Vorel::AbstractJsonObject::dateFromText(qtText(std::string_view(*value)))
        : QDate();
}

QJsonValue ElementFields::value(QLatin1String key, Use use)
{
    const element *value = read(key, use);
    return value ? jsonValueOf(*value) : QJsonValue(QJsonValue::Undefined);
}

qsizetype ElementFields::arraySize(QLatin1String key)
{
    const element *value = read(key, Use::Peek);
    // Peek, so asking the size never marks the array taken and finish can still keep it.
    return value && value->type() == element_type::ARRAY ? qsizetype(simdjson::dom::array(*value).size()) : 0;
}

void ElementFields::readObject(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read)
{
    // A missing or non-object value still gives a reader with no fields, so the callback sees
    // every key as absent rather than not being called.
    ElementFields fields(this->read(key, use), m_shared);
    read(fields);
}

void ElementFields::readArray(QLatin1String key, Use use, const std::function<void(FieldSource &)> &read)
{
    const element *value = this->read(key, use);
    // Unlike readObject, a missing key or a non-array value skips the callback altogether.
    if (!value || value->type() != element_type::ARRAY)
        return;
    for (const element entry : simdjson::dom::array(*value)) {
        ElementFields fields(&entry, m_shared);
        read(fields);
    }
}

void ElementFields::finish()
{
    // Without keepIn nothing is built; m_kept is cleared at the end, so a second call does
    // nothing.
    if (!m_kept)
        return;
    // A repeated key that was taken is taken in all its places; the keys taken are the few a record knows.
    std::vector<std::string_view> taken;
    // Example: fields a, b, a with only the last a taken puts "a" in taken, so the first a is left
    // out too and kept holds only b.
    if (m_repeatsKey) {
        for (const Field &field : std::as_const(m_fields)) {
            if (field.taken)
                taken.push_back(field.key);
        }
    }
    QJsonObject kept;
    for (const Field &field : std::as_const(m_fields)) {
        if (!field.taken && std::find(taken.begin(), taken.end(), field.key) == taken.end())
            kept.insert(m_shared.text(field.key), jsonValueOf(field.value));
    }
    *m_kept = kept;
    m_kept = nullptr;
}

const element *ElementFields::read(QLatin1String key, Use use)
{
    const qsizetype at = find(key);
    if (at < 0)
        return nullptr;
    if (use == Use::Take)
        m_fields[at].taken = true;
    return &m_fields[at].value;
}

qsizetype ElementFields::find(QLatin1String key)
{
    const std::string_view name(key.data(), size_t(key.size()));
    // Each call takes the next reading number, so the n-th key asked of this object is matched
    // with the n-th key asked of earlier objects of the same shape.
    const size_t reading = m_readings++;
    // The slot is this object's shape only while no other shape took it over, which a nested object
    // read in between may have done: then its readings belong to other keys and other positions.
    auto *readings = m_shape->generation == m_generation ? &m_shape->readings : nullptr;
    // The remembered position is trusted only for the same key pointer at this reading and only if
    // the field there still has that name. It is skipped when keys repeat, so the last place
    // counts.
    if (readings && reading < readings->size() && (*readings)[reading].first == key.data() && !m_repeatsKey) {
        const qsizetype at = (*readings)[reading].second;
        if (at >= 0 && at < m_fields.size() && m_fields[at].key == name)
            return at;
    }
    // The object holds the shape's keys in the shape's order: the shape's places are its own.
    const auto isName = [&](int place) { return m_fields[place].key == name; };
    const qsizetype found = readings && !m_shape->places.empty()
        ? m_shape->places[SharedRowParts::slotOf(*m_shape, name, isName)]
        : scan(name);
    // With the shape taken over, nothing is recorded, since its readings now serve other keys.
    if (!readings)
        return found;
    // Only where a key stands is remembered: a missing key is looked for again.
    if (found >= 0 && reading < readings->size())
        (*readings)[reading] = {key.data(), found};
    else if (found >= 0 && reading == readings->size())
        readings->emplace_back(key.data(), found);
    else if (reading == readings->size())
        readings->emplace_back(nullptr, -1);
    return found;
}

qsizetype ElementFields::scan(std::string_view name) const
{
    qsizetype found = -1;
    for (qsizetype at = 0; at < m_fields.size(); ++at) {
        if (m_fields[at].key == name) {
            found = at;
            if (!m_repeatsKey)
                break;
        }
    }
    return found;
}
