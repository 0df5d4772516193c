#pragma once

#include <string_view>

/** Checks of the numbers in an answer's text that the fast reader and the ordinary one would read apart. */
namespace AnswerNumbers {

/**
 * True when text holds a number the ordinary reader refuses for being too small for a double (nonzero
 * digits that read as 0), where simdjson reads 0: such an answer is left to the ordinary reader, so both
 * readers give the same outcome.
 */
bool holdsTinyNumber(std::string_view text);

} // namespace AnswerNumbers
