#include "AnswerNumbers.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <functional>

namespace {

bool isNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True for text written as one JSON number, so that a run such as "3e-4567-89" of an Id is not taken for one.
bool isJsonNumber(std::string_view s)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        return i > from;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    if (i < s.size() && s[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == s.size();
}

// Reads the run of number characters around at; true when it is a number the ordinary reader would
// refuse. end gets the run's end.
bool refusedNumberAround(std::string_view text, size_t at, size_t *end)
{
    size_t begin = at;
    while (begin > 0 && isNumberCharacter(text[begin - 1]))
        --begin;
    *end = at;
    while (*end < text.size() && isNumberCharacter(text[*end]))
        ++*end;
    // A number stands between the punctuation of JSON; a run joined to a letter or a quote is inside a text.
    const auto isBeforeNumber
        = [](char c) { return c == ':' || c == '[' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto isAfterNumber
        = [](char c) { return c == ']' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if ((begin > 0 && !isBeforeNumber(text[begin - 1])) || (*end < text.size() && !isAfterNumber(text[*end])))
        return false;
    const std::string_view run = text.substr(begin, *end - begin);
    if (!isJsonNumber(run))
        return false;
    bool ok = false;
    QByteArray::fromRawData(run.data(), qsizetype(run.size())).toDouble(&ok);
    return !ok;
}

} // namespace

namespace AnswerNumbers {

// Such a number has a negative exponent of 200 or more, or 64 zeros in a row; each of those places is read
// as the ordinary reader reads a number.
bool holdsTinyNumber(std::string_view text)
{
    static const std::string_view kZeros("0000000000000000000000000000000000000000000000000000000000000000", 64);
    static const std::boyer_moore_horspool_searcher zerosSearcher(kZeros.begin(), kZeros.end());
    size_t end = 0;
    for (auto hit = std::search(text.begin(), text.end(), zerosSearcher); hit != text.end();
         hit = std::search(text.begin() + qMax(end, size_t(hit - text.begin()) + 1), text.end(), zerosSearcher)) {
        if (refusedNumberAround(text, size_t(hit - text.begin()), &end))
            return true;
    }
    for (size_t at = text.find('-'); at != std::string_view::npos; at = text.find('-', at + 1)) {
        if (at == 0 || (text[at - 1] != 'e' && text[at - 1] != 'E'))
            continue;
        size_t digit = at + 1;
        while (digit < text.size() && text[digit] == '0')
            ++digit;
        size_t digits = 0;
        while (digit + digits < text.size() && text[digit + digits] >= '0' && text[digit + digits] <= '9')
            ++digits;
        const bool large = digits > 3 || (digits == 3 && text[digit] >= '2');
        if (large && refusedNumberAround(text, at, &end))
            return true;
    }
    return false;
}

} // namespace AnswerNumbers
