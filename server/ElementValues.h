#pragma once

#include <QJsonValue>
#include <QString>

#include <simdjson.h>

#include <climits>
#include <string_view>

/**
 * Qt's values of the values simdjson parsed: what QJsonValue gives for the value Qt's parser makes of the
 * same text, where an integer literal within 64 bits is an integer and every other number a double.
 * Internal to vr_server, as simdjson is.
 */
namespace ElementValues {

/**
 * The text as QString::fromUtf8 reads it, with no room beyond its characters: fromUtf8 keeps room for as
 * many characters as the text has bytes, twice a Cyrillic text's size, which a record would hold as long as
 * it lives.
 */
inline QString qtText(std::string_view text)
{
    QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Copied rather than squeezed: the copy lies at its size among the records, and the room fromUtf8 gave
    // goes back whole to the next text instead of leaving a gap after each one.
    if (decoded.size() != qsizetype(text.size()))
        return QString(decoded.constData(), decoded.size());
    return decoded;
}

/** QJsonValue::toDouble; 0 for what is no number. */
inline double numberOf(const simdjson::dom::element &value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return double(int64_t(value));
    case simdjson::dom::element_type::UINT64:
        return double(uint64_t(value));
    case simdjson::dom::element_type::DOUBLE:
        return double(value);
    default:
        return 0;
    }
}

/** QJsonValue::toInt: an integer within int, or a double that is a whole number within int; else 0. */
inline int intOf(const simdjson::dom::element &value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::INT64: {
        const int64_t number = int64_t(value);
        return number >= INT_MIN && number <= INT_MAX ? int(number) : 0;
    }
    case simdjson::dom::element_type::DOUBLE: {
        const double number = double(value);
        if (!(number >= double(INT_MIN) && number < -double(INT_MIN)))
            return 0;
        const int whole = int(number);
        return double(whole) == number ? whole : 0;
    }
    default:
        return 0;
    }
}

QJsonValue jsonValueOf(const simdjson::dom::element &value);

} // namespace ElementValues
