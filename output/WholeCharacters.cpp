#include "WholeCharacters.h"

#include <QTextBoundaryFinder>

QString leftWholeCharacters(const QString &text, qsizetype maxLength)
{
    if (maxLength <= 0)
        return {};
    if (text.size() <= maxLength)
        return text;
    // Half a surrogate pair prints as a replacement mark and is invalid UTF-8 in a file; a letter
    // parted from its combining mark prints bare and leaves the accent out.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(maxLength);
    if (finder.isAtBoundary())
        return text.left(maxLength);
    const qsizetype boundary = finder.toPreviousBoundary();
    return text.left(boundary > 0 ? boundary : 0);
}
