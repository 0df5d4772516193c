#pragma once

#include <QDateTime>

// The day of the document journals' date field.

/** What an empty date field hands over: 31 December 1899, 00:00 local time. */
QDateTime unsetJournalDate();

/**
 * True for the unset date and any earlier day, so that a historical time-zone offset moving the
 * marker by seconds still reads as "no date"; no document is that old. False for an invalid date.
 */
bool isUnsetJournalDate(const QDateTime &date);

/** The local midnight of the day the operator chose, whatever time zone it came in; invalid stays invalid. */
QDateTime journalDay(const QDateTime &date);
