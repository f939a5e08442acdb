#pragma once
// Whether an automation can run and, when it cannot, the first problem found as a short
// sentence for the editor. A value; any thread.

#include <QString>

namespace zavovoz {

struct AutomationValidation {
    bool isRunnable = true;
    QString message = QStringLiteral("Ready");

    // Runnable, "Ready": what every runnable automation gets.
    static AutomationValidation ready() { return {}; }
    static AutomationValidation problem(const QString& message) { return { false, message }; }

    friend bool operator==(const AutomationValidation&, const AutomationValidation&) = default;
};

} // namespace zavovoz
