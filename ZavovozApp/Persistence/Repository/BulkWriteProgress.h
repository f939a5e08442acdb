#pragma once
// Counts the cell rows of a bulk write as they are written and tells a listener, at most once
// for every hundredth of the total and once at the end. The listener runs on the writing
// thread. A default-constructed progress tells nobody. Lives on the writer's stack.

#include <QtGlobal>
#include <functional>

namespace zavovoz {

class BulkWriteProgress {
public:
    using Listener = std::function<void(qint64 written, qint64 total)>;

    BulkWriteProgress() = default;
    BulkWriteProgress(Listener listener, qint64 total);

    void advance(qint64 rows);
    // Reports the whole total, whatever was counted (rows skipped as empty count as done).
    void finish();

private:
    Listener m_listener;
    qint64 m_total = 0;
    qint64 m_written = 0;
    qint64 m_reported = 0;
};

} // namespace zavovoz
