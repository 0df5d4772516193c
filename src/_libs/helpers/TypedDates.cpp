#include "TypedDates.h"

#include <QStringList>

namespace Vorel {

namespace {

/** The number written by exactly two digits; -1 for anything else. */
int twoDigits(const QString &text)
{
    if (text.size() != 2 || !text.at(0).isDigit() || !text.at(1).isDigit())
        return -1;
    return text.at(0).digitValue() * 10 + text.at(1).digitValue();
}

} // namespace

QDate dottedDate(const QString &text)
{
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    // Read by hand: a goods file of thousands of lines would spend most of its time in the locale's parser.
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (++part > 2)
                return {};
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits[part] < 4) {
            parts[part] = parts[part] * 10 + c.digitValue();
            ++digits[part];
        } else {
            return {};
        }
    }
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2
        || (digits[2] != 2 && digits[2] != 4))
        return {};
    return QDate(digits[2] == 2 ? 2000 + parts[2] : parts[2], parts[1], parts[0]);
}

QDate typedDate(const QString &text)
{
    const QDate date = dottedDate(text.trimmed());
    // Documents and expiry dates of a shop working today lie in this century, which is also the one two-digit
    // years name. A year outside it is a slip of the keyboard ("0024", "1924", "2204") that would otherwise
    // be saved as a real date, such as 10 April 1924.
    if (!date.isValid() || date.year() < kFirstTypedYear || date.year() > kLastTypedYear)
        return {};
    return date;
}

QDateTime typedDateTime(const QString &text)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return {};
    const QDate date = typedDate(parts.at(0));
    const QStringList clock = parts.at(1).split(QLatin1Char(':'));
    if (!date.isValid() || clock.size() != 3)
        return {};
    const QTime time(twoDigits(clock.at(0)), twoDigits(clock.at(1)), twoDigits(clock.at(2)));
    if (!time.isValid())
        return {};
    const QDateTime moment(date, time);
    // An hour the clocks skip in spring is no moment of the day: refused, not moved to another hour.
    if (!moment.isValid() || moment.date() != date || moment.time() != time)
        return {};
    return moment;
}

QVariant formDateValue(const QString &text, bool withTime)
{
    if (text.trimmed().isEmpty())
        return QVariant::fromValue(nullptr);
    const QDateTime moment = withTime ? typedDateTime(text) : QDateTime(typedDate(text), QTime(0, 0));
    return moment.isValid() ? QVariant(moment) : QVariant();
}

QVariant editedDateValue(const QString &text, const QString &storedText)
{
    const QString trimmed = text.trimmed();
    // The typed years catch slips of the keyboard. A date the server holds was not typed here (an expiry of
    // 2150 from a supplier's goods file): left as it is, it must neither turn the field red nor stop a save.
    if (!trimmed.isEmpty() && trimmed == storedText.trimmed()) {
        const QDate date = dottedDate(trimmed);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    return formDateValue(text, false);
}

} // namespace Vorel
