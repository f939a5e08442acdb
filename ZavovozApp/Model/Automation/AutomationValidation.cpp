/*
 * Checks a schedule in steps, from its start date to its interval to its remaining run times, and
 * returns the first problem or ready.
 */
#include "Model/Automation/AutomationValidation.h"

#include "Model/Automation/AutomationSchedule.h"
#include "Model/Automation/AutomationScheduleGrid.h"

namespace zavovoz {

AutomationValidation AutomationValidation::ofSchedule(const AutomationSchedule& schedule)
{
    const QDateTime& start = schedule.startsAt();
    // The range is half-open: earliestDue itself is accepted, neverDue itself is refused.
    if (start < AutomationScheduleGrid::earliestDue() || start >= AutomationScheduleGrid::neverDue())
        return problem(QStringLiteral("The schedule never runs: its start date is outside the years 1 to 9999."));
    // Comes ahead of the general check below, so that an overlong interval gets its own message.
    if (!AutomationScheduleGrid::canFallDue(start, schedule.frequency(), schedule.interval()))
        return problem(QStringLiteral("The schedule never runs: its interval is too long."));
    if (!schedule.canFallDue())
        return problem(QStringLiteral("The schedule never runs: it has no run time left before the year 10000."));
    return ready();
}

} // namespace zavovoz
