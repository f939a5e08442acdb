#pragma once
// The end of an automation job is written only once what its run applied is in the project
// file: the run history handed to the writer so far, and, when the run changed the workbook of
// its project while it is open, a save of the workbook as it stands when the run ends.
// A job whose effects never reach the file keeps its row running until its lease runs out, and
// is run again. Owned by the store's automations area; main thread only.

#include <QFuture>
#include <QList>
#include <QObject>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class AutomationJobEnding {
public:
    enum class RunEffects { outsideOnly, inWorkbook };

    AutomationJobEnding(StoreContext& store, StoreAreas& areas);
    AutomationJobEnding(const AutomationJobEnding&) = delete;
    AutomationJobEnding& operator=(const AutomationJobEnding&) = delete;

    // `end(true)` once the writes are in: write the job's end. `end(false)` when they will not
    // come (the history failed, or the project closed with the changes unsaved): leave the row.
    // Never called within this call.
    void afterRunWrites(const std::optional<QUuid>& projectID, RunEffects effects, const QFuture<void>& history,
        std::function<void(bool written)> end);
    // The open project closed: ends still waiting for its save are given up.
    void abandonUnsavedEnds();
    qsizetype pendingEndCount() const { return m_pending.size(); }

private:
    struct Pending;
    void settle(const std::shared_ptr<Pending>& pending);

    StoreContext& m_store;
    StoreAreas& m_areas;
    QList<std::shared_ptr<Pending>> m_pending;
    // Continuations of the waits run in its context and end with it.
    QObject m_context;
};

} // namespace zavovoz
