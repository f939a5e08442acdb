#pragma once
// When a schedule falls due next. Stateless; pure functions, any thread.

#include "Model/Automation/AutomationSchedule.h"
#include "Model/Automation/AutomationScheduleFrequency.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace zavovoz {

class AutomationScheduleCalculator {
public:
    // The first due time of the grid `startsAt` + m × interval units (m ≥ 1) later than
    // `after`, or `startsAt` when that is later than `after`. An interval below 1 counts as
    // 1; an identifier that names no zone means the system's zone. Constant time. Never
    // fails: where no due time within the years 1 to 9999 follows, the result is
    // neverDue(), later than any moment a scheduler sees.
    static QDateTime nextRunDate(const QDateTime& startsAt, AutomationScheduleFrequency frequency, qint64 interval,
        const QString& timeZoneIdentifier, const QDateTime& after);

    // 10000-01-01T00:00:00Z.
    static QDateTime neverDue();

    // False when the schedule will never fall due (see AutomationSchedule::canFallDue).
    static bool canFallDue(const AutomationSchedule& schedule);
};

} // namespace zavovoz
