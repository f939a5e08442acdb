#pragma once
// Drops the secondary indexes of the cells table for the length of a bulk write inside the
// caller's transaction and builds them again, from the schema's own statements, before it
// commits: building an index once over sorted rows is far cheaper than keeping it up to date
// through a million inserts and deletes. The cells' text sort keys are derived anew in the same
// way (TextSortKeys), their triggers silent on the connection while the rows are written. Only an index whose stored
// definition is exactly the schema's is dropped, so the file ends with the indexes it had; a write that is a small
// share of a large table keeps them, and so does an index that holds only dated or only flagged cells when few of the
// written rows can enter it. A rolled-back transaction takes the drops back. Stack of the thread that holds the
// connection.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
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

    // Cell rows to be written: all of them, and those of date and of boolean fields, which
    // alone can enter the indexes of dated and of flagged cells.
    struct Rows {
        qint64 all = 0;
        qint64 dated = 0;
        qint64 flagged = 0;
        // Rows of unknown fields, any of which may be dated or flagged.
        static Rows ofAnyField(qint64 rows) { return { rows, rows, rows }; }
    };

    // Drops the indexes when `rows` cell rows are to be written and there are enough of them.
    DeferredCellIndexes(SqliteConnection& connection, qint64 rows = 0);
    // Lets the triggers note again when rebuild() was not reached; a commit then still derives
    // every key.
    ~DeferredCellIndexes();
    DeferredCellIndexes(const DeferredCellIndexes&) = delete;
    DeferredCellIndexes& operator=(const DeferredCellIndexes&) = delete;

    // Counts more cell rows to be written and drops each index once there are enough for it.
    void expect(qint64 rows) { expect(Rows::ofAnyField(rows)); }
    void expect(const Rows& rows);
    // Builds the dropped indexes and the text sort keys again; call it after the rows, before
    // the commit. `onBuilt`, when given, hears of each index and of the keys built (it may
    // throw to end the write).
    void rebuild(const std::function<void()>& onBuilt = {});
    // Whether indexes were dropped and not yet rebuilt.
    bool isDeferring() const { return !m_dropped.isEmpty(); }
    // How many times rebuild() will tell `onBuilt`.
    qsizetype deferredCount() const { return m_dropped.size() + (m_keysSuspended ? 1 : 0); }

private:
    SqliteConnection& m_connection;
    Rows m_expected;
    QList<QString> m_settled; // the indexes looked at: dropped, or kept as not the schema's
    QList<QString> m_dropped; // the statements that build them again
    std::optional<qint64> m_storedRows; // counted once, when the threshold is first reached
    bool m_keysSuspended = false;
};

} // namespace zavovoz
