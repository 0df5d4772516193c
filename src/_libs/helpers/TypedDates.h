#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Vorel {

/** The years a date typed into a form may have (see typedDate). */
constexpr int kFirstTypedYear = 2000;
constexpr int kLastTypedYear = 2099;

/**
 * Day, month and year of "d.M.yy" or "d.M.yyyy" (day and month of one or two digits; two-digit years count
 * from 2000, so "31.12.25" is 2025); an invalid date for anything else or a day the calendar lacks. Any
 * four-digit year is taken: goods files keep whatever dates other programs wrote into them.
 */
QDate dottedDate(const QString &text);

/**
 * A date an operator typed: dottedDate of the trimmed text, refused (invalid) outside kFirstTypedYear ..
 * kLastTypedYear.
 */
QDate typedDate(const QString &text);

/**
 * A date and time an operator typed, "<typedDate> hh:mm:ss" with blanks between, as local time; invalid for
 * anything else, a time the clock skips included.
 */
QDateTime typedDateTime(const QString &text);

/**
 * What a form's date field holds, as QML takes it: the moment of typedDateTime (withTime) or of typedDate at
 * local midnight; null (a QVariant of nullptr) for an empty or blank text; an invalid QVariant, undefined
 * in QML, for a text that is refused.
 */
QVariant formDateValue(const QString &text, bool withTime);

/**
 * formDateValue(text, false) of a date field that started with storedText, the "dd.MM.yyyy" of a date the
 * server holds: while the field still shows that text it is the stored day at local midnight, whatever its
 * year; anything else is judged as typed.
 */
QVariant editedDateValue(const QString &text, const QString &storedText);

} // namespace Vorel
