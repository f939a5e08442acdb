#pragma once
// Widens the page cache of one connection for the length of a large write and puts the
// previous size back (and hands the freed pages back) on destruction. SQLite's default cache
// spills during a bulk write and rewrites the same WAL pages over and over; the cache only
// grows as pages are used, so the size is a ceiling, not an allocation. Stack of the thread
// that holds the connection; the connection must outlive the scope.

#include <QtGlobal>

namespace zavovoz {

class SqliteConnection;

class SqlitePageCacheScope {
public:
    // Sized for `rows` rows written, between the connection's own size and a fixed ceiling.
    SqlitePageCacheScope(SqliteConnection& connection, qint64 rows);
    ~SqlitePageCacheScope();
    SqlitePageCacheScope(const SqlitePageCacheScope&) = delete;
    SqlitePageCacheScope& operator=(const SqlitePageCacheScope&) = delete;

    // The cache size, in KiB, that a write of `rows` rows is given.
    static qint64 kibibytesFor(qint64 rows);

private:
    SqliteConnection& m_connection;
    qint64 m_previousSetting = 0;
    bool m_widened = false;
};

} // namespace zavovoz
