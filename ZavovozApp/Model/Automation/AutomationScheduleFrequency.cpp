/*
 * Maps each repeat unit to its stored text, its display words and its length in seconds. The
 * stored text goes through one table in both directions, while the words and lengths come from
 * switches, so a new unit has to be added to the table, to each switch and to the list at the end.
 */
#include "Model/Automation/AutomationScheduleFrequency.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

namespace {

// These texts are the stored form, so changing one stops existing data from being read back.
constexpr AutomationRawText<AutomationScheduleFrequency> kFrequencyTexts[] = {
    { AutomationScheduleFrequency::hourly, u"hourly" },
    { AutomationScheduleFrequency::daily, u"daily" },
    { AutomationScheduleFrequency::weekly, u"weekly" },
};

} // namespace

QString rawValue(AutomationScheduleFrequency frequency) { return AutomationJson::rawText(kFrequencyTexts, frequency); }

std::optional<AutomationScheduleFrequency> automationScheduleFrequencyFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kFrequencyTexts, raw);
}

QString title(AutomationScheduleFrequency frequency)
{
    // Weekly leaves the switch for the final return, which gives every path a value; an enumerator
    // without its own case would also end there.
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

// The grid also divides its supported range by this to find the longest usable step: 521722 for
// weeks.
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
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<AutomationScheduleFrequency> all = { AutomationScheduleFrequency::hourly,
        AutomationScheduleFrequency::daily, AutomationScheduleFrequency::weekly };
    return all;
}

} // namespace zavovoz
