#pragma once
// The calendar arithmetic of schedules: the due times of a schedule form a grid from its
// start in steps of its interval, counted in its unit in its time zone. Due times are kept
// within the years 1 to 9999; a schedule whose next due time would leave that range falls
// due never, which neverDue() stands for. Pure functions, any thread.

#include "Model/Automation/AutomationScheduleFrequency.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QtGlobal>

namespace zavovoz {

class AutomationScheduleGrid {
public:
    // 10000-01-01T00:00:00Z: later than every due time, so a schedule due then never runs.
    static QDateTime neverDue();
    // The first supported due time, 0001-01-01T00:00:00Z.
    static QDateTime earliestDue();

    // The zone of the time-zone database with this identifier, else the system's zone.
    static QTimeZone timeZone(const QString& identifier);
    // The identifier itself when a zone has it, else the system zone's identifier.
    static QString resolvedTimeZoneIdentifier(const QString& identifier);

    // An interval below 1 counts as 1.
    static qint64 step(qint64 interval);

    // False when a schedule with this start and interval can never fall due: the start lies
    // outside the supported years, or one step is longer than the whole supported range.
    static bool canFallDue(const QDateTime& startsAt, AutomationScheduleFrequency frequency, qint64 interval);

    // The first due time later than `after`; `startsAt` itself when it is later than `after`.
    // Constant time whatever the distance. neverDue() when no supported due time follows.
    static QDateTime nextRunDate(const QDateTime& startsAt, AutomationScheduleFrequency frequency, qint64 interval,
        const QString& timeZoneIdentifier, const QDateTime& after);
};

} // namespace zavovoz
