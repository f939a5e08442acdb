#pragma once
// A board's state built off the main thread for a large table whole in memory: one build at a
// time on a thread of its own, the latest asked for wins. The built state is handed back on
// the main thread and `arrived` tells the board's view to ask again. What a build reads it is
// given by value (a copy of the table and view), never a pointer into the live workbook.
// Owned by its board; main thread only.

#include "Model/SpreadsheetSheet.h"
#include "Store/Views/RecordViewSnapshotRevision.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zavovoz {

class BoardStateBuilds : public QObject {
    Q_OBJECT

public:
    BoardStateBuilds();
    // Cancels what has not started and waits for the build under way.
    ~BoardStateBuilds() override;
    BoardStateBuilds(const BoardStateBuilds&) = delete;
    BoardStateBuilds& operator=(const BoardStateBuilds&) = delete;

    // Whether the boards of the table are built here: its records are whole in memory and at
    // least as many as the grid orders off the main thread; smaller tables are built at once.
    static bool buildsInBackground(const SpreadsheetSheet& table);
    // The two keys name the same table, view and board settings; only the counters differ.
    static bool sameBoard(const RecordViewSnapshotRevision& left, const RecordViewSnapshotRevision& right);

    // Whether a build for the key is under way.
    bool isBuilding(const RecordViewSnapshotRevision& revision) const { return m_building == revision; }
    // Runs `build` on the pool for the key, cancelling a build for another; `apply` is given the
    // state on the main thread unless the build was cancelled meanwhile, then `arrived` is
    // emitted. `build` is told through its argument when it is no longer wanted.
    template <typename State>
    void start(const RecordViewSnapshotRevision& revision, std::function<State(const std::atomic<bool>&)> build,
        std::function<void(State&&)> apply);
    // What a board shows while its state for the key is built: the kept state of the same board
    // stays up (each card hands over its record, never its place), else `empty()`, its frame
    // without records. A build starts unless one for the key runs; its state is kept if
    // `isCurrent` still holds for the key when it arrives, else the next ask builds again.
    // `kept` and `keptRevision` must outlive this object, as members declared before it do.
    template <typename State>
    State& keptWhileBuilding(std::optional<State>& kept, std::optional<RecordViewSnapshotRevision>& keptRevision,
        const RecordViewSnapshotRevision& revision, std::function<State(const std::atomic<bool>&)> build,
        std::function<bool(const RecordViewSnapshotRevision&)> isCurrent, const std::function<State()>& empty);
    // The build under way is no longer wanted.
    void cancel();
    // The value's last reference is let go on the pool: freeing a large board's cards would
    // hold up the main thread.
    template <typename Value> void release(Value value) { PoolTask::release(m_pool, std::move(value)); }
    // Puts `state` in `kept`, the state it held let go on the pool.
    template <typename State> State& replaceKept(std::optional<State>& kept, State state)
    {
        if (kept)
            release(*std::exchange(kept, std::nullopt));
        kept = std::move(state);
        return *kept;
    }

signals:
    void arrived();

private:
    QThreadPool m_pool;
    std::optional<RecordViewSnapshotRevision> m_building;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

template <typename State>
void BoardStateBuilds::start(const RecordViewSnapshotRevision& revision,
    std::function<State(const std::atomic<bool>&)> build, std::function<void(State&&)> apply)
{
    cancel();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    m_building = revision;
    auto* watcher = new QFutureWatcher<State>(this);
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, cancelled, apply] {
        watcher->deleteLater();
        if (cancelled->load())
            return;
        m_building.reset();
        m_cancelled.reset();
        try {
            apply(watcher->future().takeResult());
        } catch (...) {
            // A build that failed leaves the board as it was; the next ask builds again.
        }
        emit arrived();
    });
    watcher->setFuture(PoolTask::run(m_pool, [build = std::move(build), cancelled]() { return build(*cancelled); }));
}

template <typename State>
State& BoardStateBuilds::keptWhileBuilding(std::optional<State>& kept,
    std::optional<RecordViewSnapshotRevision>& keptRevision, const RecordViewSnapshotRevision& revision,
    std::function<State(const std::atomic<bool>&)> build,
    std::function<bool(const RecordViewSnapshotRevision&)> isCurrent, const std::function<State()>& empty)
{
    if (!isBuilding(revision)) {
        start<State>(revision, std::move(build),
            [this, &kept, &keptRevision, revision, isCurrent = std::move(isCurrent)](State&& state) {
                if (!isCurrent(revision))
                    return;
                replaceKept(kept, std::move(state));
                keptRevision = revision;
            });
    }
    if (!kept || !keptRevision || !sameBoard(*keptRevision, revision)) {
        replaceKept(kept, empty());
        keptRevision = revision;
    }
    kept->isLoading = true;
    return *kept;
}

} // namespace zavovoz
