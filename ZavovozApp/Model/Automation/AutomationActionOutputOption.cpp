/*
 * Builds the identifier and the display texts of a picker entry from the step's identifier, output
 * key, position and kind.
 */
#include "Model/Automation/AutomationActionOutputOption.h"

namespace zavovoz {

QString AutomationActionOutputOption::id() const { return UuidText::format(actionID) + u':' + rawValue(key); }

QString AutomationActionOutputOption::outputTitle(AutomationActionKind kind)
{
    // Has no default case, so a compiler that checks enum switches can point out a new kind
    // without a title; the empty string after the switch serves only values outside the
    // enumeration.
    switch (kind) {
    case AutomationActionKind::updateField:
        return QStringLiteral("Updated value");
    case AutomationActionKind::createRecord:
        return QStringLiteral("Created record");
    case AutomationActionKind::app:
        return QStringLiteral("App result");
    case AutomationActionKind::httpRequest:
        return QStringLiteral("HTTP response");
    case AutomationActionKind::browseWeb:
        return QStringLiteral("Browse web result");
    case AutomationActionKind::useAI:
        return QStringLiteral("AI result");
    case AutomationActionKind::showNotification:
        return QStringLiteral("Notification message");
    }
    return QString();
}

QString AutomationActionOutputOption::displayTitle() const
{
    // The number is filled in first and the title last, so the title's own text is never searched
    // for placeholders.
    return QStringLiteral("Action %1: %2").arg(actionIndex).arg(outputTitle());
}

} // namespace zavovoz
