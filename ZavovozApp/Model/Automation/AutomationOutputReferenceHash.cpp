// The hashes of the two output reference records: every field, with a marker for each
// optional field that tells absent from present.
#include "Model/Automation/AutomationStepOutputReference.h"
#include "Model/Automation/AutomationTriggerOutputReference.h"

#include <QHashFunctions>

namespace zavovoz {

namespace {

template <class T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}

} // namespace

size_t qHash(const AutomationStepOutputReference& reference, size_t seed)
{
    seed = qHashMulti(seed, reference.actionID, reference.rawKey);
    seed = hashOptional(reference.key, seed);
    return hashOptional(reference.jsonPath, seed);
}

size_t qHash(const AutomationTriggerOutputReference& reference, size_t seed)
{
    seed = qHashMulti(seed, reference.rawSource);
    seed = hashOptional(reference.source, seed);
    return hashOptional(reference.jsonPath, seed);
}

} // namespace zavovoz
