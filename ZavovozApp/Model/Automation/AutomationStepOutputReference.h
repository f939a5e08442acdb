#pragma once
// One parsed step-output token of a template: the step, its key as written (and known), and
// the part of a JSON output to select. A value; hashable; any thread.

#include "Model/Automation/AutomationJSONPath.h"
#include "Model/Automation/AutomationStepOutputKey.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationStepOutputReference {
    QUuid actionID;
    std::optional<AutomationStepOutputKey> key; // when the key text is a known key
    QString rawKey;
    std::optional<AutomationJSONPath> jsonPath; // absent: the whole output

    friend bool operator==(const AutomationStepOutputReference&, const AutomationStepOutputReference&) = default;
};

// An absent path hashes apart from an empty one.
size_t qHash(const AutomationStepOutputReference& reference, size_t seed = 0);

} // namespace zavovoz
