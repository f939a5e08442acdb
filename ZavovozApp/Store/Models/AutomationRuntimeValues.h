#pragma once
// Keys and states of the automation runtime model: one button cell and its run state, one app
// connection, the progress of the outside-action queue, and the key of the editors' field
// option cache. Values, equatable and hashable over all fields; any thread.

#include <QHashFunctions>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

enum class AutomationButtonRunState { queued, running };
QString rawValue(AutomationButtonRunState state);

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

struct AutomationAppConnectionKey {
    QString appID;
    QString actionID;
    QString connectionID;
    friend bool operator==(const AutomationAppConnectionKey&, const AutomationAppConnectionKey&) = default;
};

inline size_t qHash(const AutomationAppConnectionKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.appID, key.actionID, key.connectionID);
}

struct AutomationQueueProgressState {
    qint64 totalActions = 0;
    qint64 completedActions = 0;
    qint64 failedActions = 0;
    qint64 queuedRequests = 0;
    friend bool operator==(const AutomationQueueProgressState&, const AutomationQueueProgressState&) = default;
};

struct AutomationFieldOptionCacheKey {
    QString kind;
    std::optional<QUuid> tableID;
    std::optional<QUuid> secondaryTableID;
    friend bool operator==(const AutomationFieldOptionCacheKey&, const AutomationFieldOptionCacheKey&) = default;
};

inline size_t qHash(const AutomationFieldOptionCacheKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.kind, key.tableID.value_or(QUuid()), key.tableID.has_value(),
        key.secondaryTableID.value_or(QUuid()), key.secondaryTableID.has_value());
}

} // namespace zavovoz
