#include "Automation/AutomationScheduleCalculator.h"

#include "Model/Automation/AutomationScheduleGrid.h"

namespace zavovoz {

// The arithmetic lives with the schedule record, whose constructor needs it to place the
// first due time; this is the face that schedulers and editors use.
QDateTime AutomationScheduleCalculator::nextRunDate(const QDateTime& startsAt, AutomationScheduleFrequency frequency,
    qint64 interval, const QString& timeZoneIdentifier, const QDateTime& after)
{
    return AutomationScheduleGrid::nextRunDate(startsAt, frequency, interval, timeZoneIdentifier, after);
}

QDateTime AutomationScheduleCalculator::neverDue() { return AutomationScheduleGrid::neverDue(); }

bool AutomationScheduleCalculator::canFallDue(const AutomationSchedule& schedule) { return schedule.canFallDue(); }

} // namespace zavovoz
