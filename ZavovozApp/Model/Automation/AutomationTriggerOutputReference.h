#pragma once
// One parsed webhook-payload token of a template: the source as written (and known) and the
// part of the payload to select. A value; hashable; any thread.

#include "Model/Automation/AutomationJSONPath.h"
#include "Model/Automation/AutomationStepOutputKey.h"

#include <QString>
#include <optional>

namespace zavovoz {

struct AutomationTriggerOutputReference {
    std::optional<AutomationTriggerOutputSource> source; // when the source text is known
    QString rawSource;
    std::optional<AutomationJSONPath> jsonPath; // absent: the whole payload

    friend bool operator==(const AutomationTriggerOutputReference&, const AutomationTriggerOutputReference&) = default;
};

// Absent optionals hash apart from present ones.
size_t qHash(const AutomationTriggerOutputReference& reference, size_t seed = 0);

} // namespace zavovoz
