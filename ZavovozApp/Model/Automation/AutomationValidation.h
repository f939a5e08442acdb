#pragma once
// Whether an automation can run and, when it cannot, the first problem found as a short
// sentence for the editor. A value; any thread.

#include <QString>

namespace zavovoz {

class AutomationSchedule;

struct AutomationValidation {
    bool isRunnable = true;
    QString message = QStringLiteral("Ready");

    // Runnable, "Ready": what every runnable automation gets.
    static AutomationValidation ready() { return {}; }
    static AutomationValidation problem(const QString& message) { return { false, message }; }

    // Ready, or why the schedule will never fall due: a start outside the supported dates, an
    // interval longer than their whole range, or no due time left within them.
    static AutomationValidation ofSchedule(const AutomationSchedule& schedule);

    friend bool operator==(const AutomationValidation&, const AutomationValidation&) = default;
};

} // namespace zavovoz
