#pragma once
// Drops the secondary indexes of the cells table for the length of a bulk write inside the
// caller's transaction and builds them again, from the schema's own statements, before it
// commits: building an index once over sorted rows is far cheaper than keeping it up to date
// through a million inserts and deletes. Only an index whose stored definition is exactly the
// schema's is dropped, so the file ends with the indexes it had; a write that is a small share
// of a large table keeps them. A rolled-back transaction takes the drops back with it.
// Stack of the thread that holds the connection.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

class SqliteConnection;

class DeferredCellIndexes {
public:
    // Fewer rows than this are written with the indexes in place.
    static constexpr qint64 deferralThreshold = 2000;
    // So are fewer than one for every this many rows the cells table holds already.
    static constexpr qint64 storedRowsPerWrittenRow = 6;
    // At most this many helper threads sort an index's keys while it is built.
    static constexpr int maximumSortThreads = 4;
    // The page cache, in KiB, while the indexes are built: the size of the sorted runs.
    static constexpr qint64 sortRunKibibytes = 2048;

    // Drops the indexes when `rows` cell rows are to be written and there are enough of them.
    DeferredCellIndexes(SqliteConnection& connection, qint64 rows = 0);
    DeferredCellIndexes(const DeferredCellIndexes&) = delete;
    DeferredCellIndexes& operator=(const DeferredCellIndexes&) = delete;

    // Counts `rows` more cell rows to be written and drops the indexes once there are enough.
    void expect(qint64 rows);
    // Builds the dropped indexes again; call it after the rows, before the commit.
    void rebuild();
    // Whether indexes were dropped and not yet rebuilt.
    bool isDeferring() const { return !m_dropped.isEmpty(); }

private:
    SqliteConnection& m_connection;
    qint64 m_expected = 0;
    bool m_decided = false; // the indexes were looked at: dropped, or kept as not the schema's
    QList<QString> m_dropped; // the statements that build them again
    std::optional<qint64> m_storedRows; // counted once, when the threshold is first reached
};

} // namespace zavovoz
