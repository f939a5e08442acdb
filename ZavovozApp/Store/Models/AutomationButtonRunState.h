#pragma once
// One button of one record whose automations wait in the queue or run, and which of the two.
// The store's automation runtime keeps one state per key (a key that has one counts as busy);
// the grid draws them. Values; main thread only.

#include <QHashFunctions>
#include <QUuid>

namespace zavovoz {

struct AutomationButtonRunKey {
    QUuid tableID;
    QUuid recordID;
    QUuid buttonFieldID;

    friend bool operator==(const AutomationButtonRunKey&, const AutomationButtonRunKey&) = default;
};

inline size_t qHash(const AutomationButtonRunKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.tableID, key.recordID, key.buttonFieldID);
}

enum class AutomationButtonRunState { queued, running };

} // namespace zavovoz
