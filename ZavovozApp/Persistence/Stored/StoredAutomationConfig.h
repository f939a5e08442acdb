#pragma once
// What an automation's row keeps in its config_json column beside the columns of its own:
// the trigger's selection, watched fields and conditions, and the steps with their mappings
// and test outputs. Every member is optional; an absent one means nothing is stored for it.
// A value; any thread.

#include "Model/Automation/AutomationAction.h"
#include "Model/Automation/AutomationActionTestOutput.h"
#include "Model/Automation/AutomationConditionRule.h"
#include "Model/Automation/AutomationCreateRecordFieldMapping.h"
#include "Model/Automation/AutomationTrigger.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredAutomationConfig {
    std::optional<bool> triggerSelected;
    std::optional<AutomationTriggerSource> triggerSource;
    std::optional<QList<QUuid>> triggerWatchedFieldIDs;
    std::optional<QList<AutomationConditionRule>> conditions;
    std::optional<bool> actionSelected;
    std::optional<QUuid> actionTargetRecordLinkFieldID;
    std::optional<QList<AutomationCreateRecordFieldMapping>> createRecordMappings;
    std::optional<QString> actionAIModelID;
    std::optional<QList<AutomationAction>> actions;
    std::optional<QList<AutomationActionTestOutput>> testOutputs;

    // Absent members are left out.
    QJsonObject toJson() const;
    // Every key may be missing or null and unknown keys are ignored; a present value of the
    // wrong shape fails the whole record with ModelDecodingError.
    static StoredAutomationConfig fromJson(const QJsonValue& json);

    friend bool operator==(const StoredAutomationConfig&, const StoredAutomationConfig&) = default;
};

} // namespace zavovoz
