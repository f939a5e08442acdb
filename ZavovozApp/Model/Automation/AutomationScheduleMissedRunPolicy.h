#pragma once
// What a schedule does with due times that passed while the application was not running.
// Stored and written as its raw text. Pure, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class AutomationScheduleMissedRunPolicy {
    runOnce, // the stored due time runs once, however late
    skip, // the stored due time runs only when at most 300 seconds late
};

// "runOnce" or "skip".
QString rawValue(AutomationScheduleMissedRunPolicy policy);
// Exact, case-sensitive; none for any other text.
std::optional<AutomationScheduleMissedRunPolicy> automationScheduleMissedRunPolicyFromRawValue(QStringView raw);
// "Run one catch-up" or "Skip missed times".
QString title(AutomationScheduleMissedRunPolicy policy);
// runOnce, skip.
const QList<AutomationScheduleMissedRunPolicy>& allAutomationScheduleMissedRunPolicies();

} // namespace zavovoz
