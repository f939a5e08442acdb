#pragma once
// The two steps with which a template composes text with the local model: a useAI step that
// asks the prompt, then an update of the trigger record's field with that step's answer.
// Pure (makes fresh identifiers), any thread.

#include "Model/Automation/AutomationAction.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

QList<AutomationAction> makeTemplateAISteps(const QString& prompt, const QUuid& tableID, const QUuid& targetFieldID);

} // namespace zavovoz
