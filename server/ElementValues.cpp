/*
 * Converts a parsed simdjson element, recursively, into the QJsonValue that Qt's own parser would
 * make of the same text, choosing between integer and double by value as Qt does.
 */
#include "ElementValues.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace ElementValues {

QJsonValue jsonValueOf(const simdjson::dom::element &value)
{
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case element_type::BOOL:
        return QJsonValue(bool(value));
    case element_type::INT64:
        return QJsonValue(qint64(int64_t(value)));
    case element_type::UINT64:
        return QJsonValue(double(uint64_t(value)));
    case element_type::DOUBLE: {
        // Qt's parser keeps a whole number within 64 bits as an integer, however it is written ("1.0",
        // "-0.0", "1e18"): past 2^53 the two are written differently.
        const double number = double(value);
        // The range is [-2^63, 2^63), open at the top because 2^63 does not fit qint64. For
        // example, 1e18 becomes qint64 1000000000000000000, while 2.5 stays a double.
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 && std::trunc(number) == number)
            return QJsonValue(qint64(number));
        return QJsonValue(number);
    }
    case element_type::STRING:
        return QJsonValue(qtText(std::string_view(value)));
    case element_type::ARRAY: {
        QJsonArray array;
        for (const simdjson::dom::element child : simdjson::dom::array(value))
            array.append(jsonValueOf(child));
        return array;
    }
    case element_type::OBJECT: {
        QJsonObject object;
        // insert replaces an existing key, so a repeated key keeps its last value.
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(value))
            object.insert(qtText(field.key), jsonValueOf(field.value));
        return object;
    }
    }
    // Reached only for a type that no case covers, and gives an undefined value.
    return QJsonValue();
}

} // namespace ElementValues
