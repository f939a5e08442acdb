#pragma once
// What a template field of the action form may insert. A value; main thread.

#include "Model/Automation/AutomationActionOutputOption.h"
#include "Model/Automation/AutomationTriggerOutputOption.h"
#include "Model/LinkedRecordFieldOption.h"

#include <QList>

namespace zavovoz {

// The three token sources every template field of the form gets.
struct AutomationTemplateTokenSources {
    QList<LinkedRecordFieldOption> fieldOptions;
    QList<AutomationTriggerOutputOption> triggerOutputOptions;
    QList<AutomationActionOutputOption> actionOutputOptions;

    bool isEmpty() const
    {
        return fieldOptions.isEmpty() && triggerOutputOptions.isEmpty() && actionOutputOptions.isEmpty();
    }
};

} // namespace zavovoz
