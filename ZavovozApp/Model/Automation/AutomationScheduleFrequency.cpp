#include "Model/Automation/AutomationScheduleFrequency.h"

namespace zavovoz {

QString rawValue(AutomationScheduleFrequency frequency)
{
    switch (frequency) {
    case AutomationScheduleFrequency::hourly:
        return QStringLiteral("hourly");
    case AutomationScheduleFrequency::daily:
        return QStringLiteral("daily");
    case AutomationScheduleFrequency::weekly:
        break;
    }
    return QStringLiteral("weekly");
}

std::optional<AutomationScheduleFrequency> automationScheduleFrequencyFromRawValue(QStringView raw)
{
    for (const AutomationScheduleFrequency frequency : allAutomationScheduleFrequencies()) {
        if (raw == rawValue(frequency))
            return frequency;
    }
    return std::nullopt;
}

QString title(AutomationScheduleFrequency frequency)
{
    switch (frequency) {
    case AutomationScheduleFrequency::hourly:
        return QStringLiteral("Hourly");
    case AutomationScheduleFrequency::daily:
        return QStringLiteral("Daily");
    case AutomationScheduleFrequency::weekly:
        break;
    }
    return QStringLiteral("Weekly");
}

QString unitName(AutomationScheduleFrequency frequency)
{
    switch (frequency) {
    case AutomationScheduleFrequency::hourly:
        return QStringLiteral("hour");
    case AutomationScheduleFrequency::daily:
        return QStringLiteral("day");
    case AutomationScheduleFrequency::weekly:
        break;
    }
    return QStringLiteral("week");
}

qint64 secondsPerUnit(AutomationScheduleFrequency frequency)
{
    switch (frequency) {
    case AutomationScheduleFrequency::hourly:
        return 3600;
    case AutomationScheduleFrequency::daily:
        return 86400;
    case AutomationScheduleFrequency::weekly:
        break;
    }
    return 604800;
}

const QList<AutomationScheduleFrequency>& allAutomationScheduleFrequencies()
{
    static const QList<AutomationScheduleFrequency> all = { AutomationScheduleFrequency::hourly,
        AutomationScheduleFrequency::daily, AutomationScheduleFrequency::weekly };
    return all;
}

} // namespace zavovoz
