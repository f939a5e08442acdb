#pragma once
// A value picker's entry for a trigger output (the webhook payload) with a sample payload.
// A value; any thread.

#include "Model/Automation/AutomationStepOutputKey.h"

#include <QString>

namespace zavovoz {

struct AutomationTriggerOutputOption {
    AutomationTriggerOutputSource source = AutomationTriggerOutputSource::webhookPayload;
    QString sampleValue;

    // "webhookPayload".
    QString id() const { return rawValue(source); }

    friend bool operator==(const AutomationTriggerOutputOption&, const AutomationTriggerOutputOption&) = default;
};

} // namespace zavovoz
