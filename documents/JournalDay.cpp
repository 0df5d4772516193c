#include "JournalDay.h"

namespace {
/** The last day an empty date field can stand for. */
const QDate kUnsetDay(1899, 12, 31);
} // namespace

QDateTime unsetJournalDate()
{
    return QDateTime(kUnsetDay, QTime(0, 0));
}

bool isUnsetJournalDate(const QDateTime &date)
{
    return date.isValid() && date.date() <= kUnsetDay;
}

QDateTime journalDay(const QDateTime &date)
{
    if (!date.isValid())
        return QDateTime();
    QDateTime day = date.toLocalTime();
    day.setTime(QTime(0, 0));
    return day;
}
