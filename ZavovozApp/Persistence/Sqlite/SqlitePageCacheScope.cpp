#include "Persistence/Sqlite/SqlitePageCacheScope.h"

#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"

#include <algorithm>

namespace zavovoz {

namespace {

// A cell row touches up to nine B-trees; a few KiB a row keeps their working pages resident.
constexpr qint64 kibibytesPerRow = 12;
constexpr qint64 floorKibibytes = 2048;
// A bulk write of a million cell rows, with the indexes built after them, works on about
// 700 MB of pages; a smaller cache spills them and writes the same pages again.
constexpr qint64 ceilingKibibytes = 1024 * 1024;

} // namespace

qint64 SqlitePageCacheScope::kibibytesFor(qint64 rows)
{
    return std::clamp(rows * kibibytesPerRow, floorKibibytes, ceilingKibibytes);
}

SqlitePageCacheScope::SqlitePageCacheScope(SqliteConnection& connection, qint64 rows)
    : m_connection(connection)
{
    m_connection.queryFirst(
        QStringLiteral("PRAGMA cache_size"), {}, [this](const SqliteRow& row) { m_previousSetting = row.integer(0); });
    // A negative setting is in KiB, a positive one in pages; either way a wider cache only.
    const qint64 wanted = kibibytesFor(rows);
    const qint64 previousKibibytes = m_previousSetting < 0 ? -m_previousSetting : m_previousSetting * 4;
    if (wanted <= previousKibibytes)
        return;
    m_connection.executeScript(QStringLiteral("PRAGMA cache_size = -%1").arg(wanted));
    m_widened = true;
}

SqlitePageCacheScope::~SqlitePageCacheScope()
{
    if (!m_widened)
        return;
    try {
        m_connection.executeScript(
            QStringLiteral("PRAGMA cache_size = %1; PRAGMA shrink_memory").arg(m_previousSetting));
    } catch (...) {
        // A cache left wide costs memory only; the write's own outcome is what counts.
    }
}

} // namespace zavovoz
