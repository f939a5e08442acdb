#pragma once
// How often a schedule repeats: the unit that its interval counts. Stored and written as
// its raw text. Pure, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

enum class AutomationScheduleFrequency { hourly, daily, weekly };

// "hourly", "daily" or "weekly".
QString rawValue(AutomationScheduleFrequency frequency);
// Exact, case-sensitive; none for any other text.
std::optional<AutomationScheduleFrequency> automationScheduleFrequencyFromRawValue(QStringView raw);
// "Hourly", "Daily", "Weekly".
QString title(AutomationScheduleFrequency frequency);
// The unit noun: "hour", "day", "week".
QString unitName(AutomationScheduleFrequency frequency);
// The fixed length of one unit, used where the calendar cannot form a date: 3600, 86400, 604800.
qint64 secondsPerUnit(AutomationScheduleFrequency frequency);
// hourly, daily, weekly.
const QList<AutomationScheduleFrequency>& allAutomationScheduleFrequencies();

} // namespace zavovoz
