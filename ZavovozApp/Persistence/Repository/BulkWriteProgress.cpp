#include "Persistence/Repository/BulkWriteProgress.h"

#include <algorithm>

namespace zavovoz {

BulkWriteProgress::BulkWriteProgress(Listener listener, qint64 total)
    : m_listener(std::move(listener))
    , m_total(std::max<qint64>(total, 0))
{
}

void BulkWriteProgress::advance(qint64 rows)
{
    m_written = std::min(m_total, m_written + rows);
    if (!m_listener || m_written == m_reported)
        return;
    // A listener on another thread pays for every call; a hundred steps are enough to watch.
    const qint64 step = std::max<qint64>(1, m_total / 100);
    if (m_written - m_reported < step && m_written < m_total)
        return;
    m_reported = m_written;
    m_listener(m_written, m_total);
}

void BulkWriteProgress::finish()
{
    if (m_listener && m_reported < m_total)
        m_listener(m_total, m_total);
    m_written = m_reported = m_total;
}

} // namespace zavovoz
