#pragma once
// Counts the cell rows of a bulk write as they are written and tells a listener, at most once
// for every hundredth of the total and once at the end. A write may reserve a share of the
// total for the work that follows its rows (building indexes, checking keys, switching the
// journal): that share is handed out in equal steps, planned before the first of them, and only
// finish() reaches the whole total, so a listener sees the write move on until it is done.
// The listener runs on the writing thread. A default-constructed progress tells nobody. Lives
// on the writer's stack.

#include <QtGlobal>
#include <functional>

namespace zavovoz {

class BulkWriteProgress {
public:
    using Listener = std::function<void(qint64 written, qint64 total)>;

    BulkWriteProgress() = default;
    // `finishingUnits` of the total are the share of the work after the rows.
    BulkWriteProgress(Listener listener, qint64 total, qint64 finishingUnits = 0);

    void advance(qint64 rows);
    // More steps of the work after the rows; all of them are planned before the first is done.
    void planFinishingSteps(qint64 steps);
    // One planned step done.
    void finishStep();
    // Reports the whole total, whatever was counted (rows skipped as empty count as done).
    void finish();

private:
    void report(qint64 position);

    Listener m_listener;
    qint64 m_rows = 0;
    qint64 m_finishingUnits = 0;
    qint64 m_written = 0;
    qint64 m_reported = 0;
    qint64 m_plannedSteps = 0;
    qint64 m_doneSteps = 0;
};

} // namespace zavovoz
