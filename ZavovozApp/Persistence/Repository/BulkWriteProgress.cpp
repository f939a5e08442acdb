#include "Persistence/Repository/BulkWriteProgress.h"

#include <algorithm>

namespace zavovoz {

BulkWriteProgress::BulkWriteProgress(Listener listener, qint64 total, qint64 finishingUnits)
    : m_listener(std::move(listener))
    , m_rows(std::max<qint64>(total, 0))
    , m_finishingUnits(std::max<qint64>(finishingUnits, 0))
{
}

void BulkWriteProgress::advance(qint64 rows)
{
    m_written = std::min(m_rows, m_written + rows);
    if (!m_listener || m_written == m_reported)
        return;
    // A listener on another thread pays for every call; a hundred steps are enough to watch.
    const qint64 step = std::max<qint64>(1, (m_rows + m_finishingUnits) / 100);
    if (m_written - m_reported < step && m_written < m_rows)
        return;
    report(m_written);
}

void BulkWriteProgress::planFinishingSteps(qint64 steps) { m_plannedSteps += std::max<qint64>(steps, 0); }

void BulkWriteProgress::finishStep()
{
    if (m_finishingUnits == 0 || m_doneSteps >= m_plannedSteps)
        return;
    ++m_doneSteps;
    // The last unit stays for finish(): a report of the whole total means the write is done.
    const qint64 share = std::min(m_finishingUnits * m_doneSteps / (m_plannedSteps + 1), m_finishingUnits - 1);
    report(std::max(m_rows + share, m_reported));
}

void BulkWriteProgress::finish()
{
    const qint64 total = m_rows + m_finishingUnits;
    if (m_listener && m_reported < total)
        m_listener(total, total);
    m_written = m_rows;
    m_reported = total;
}

void BulkWriteProgress::report(qint64 position)
{
    if (!m_listener || position <= m_reported)
        return;
    m_reported = position;
    m_listener(position, m_rows + m_finishingUnits);
}

} // namespace zavovoz
