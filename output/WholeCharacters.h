#pragma once

#include <QString>

/**
 * The start of text, at most maxLength UTF-16 units long, cut where a user-perceived character ends:
 * never between the halves of a surrogate pair or before a combining mark. The whole text when it fits.
 */
QString leftWholeCharacters(const QString &text, qsizetype maxLength);
