#pragma once
// For a large table in memory, worked out off the main thread ahead of the views that read
// them, for one content of its cells: which records hold data and, per column, the records
// holding data in the ascending order of the column's sort key (ViewRowRules), with where each
// run of equal keys starts. A view sorted by one column is then a walk of it in either
// direction, instead of a sort of every record; a content it was not built for finds nothing.
// Beside each order, the column's texts lower-cased in one buffer, which a text filter searches
// in one pass. Indexes are built one column at a time and each is found as soon as it is in.
// Process-wide; any thread.

#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Window/RunStartFlags.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QThreadPool>
#include <QUuid>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zavovoz {

class SheetSortIndexes {
public:
    // Tables of at least this many records are worth indexes: their views are ordered off the
    // main thread.
    static constexpr qint64 largeTableRecords = 4096;

    // The records holding data in the ascending order of a column's sort key, with where each
    // run of equal keys starts: first the keys read as the column's values (numbers, dates,
    // booleans), from `textStart` the keys of texts, from `emptyStart` the empty ones.
    struct ColumnOrder {
        std::vector<qint32> ascending; // record indexes (row - first record row)
        // A flag a position of `ascending`: whether a run of equal keys starts there. A bit
        // each, since in most columns of a large table nearly every key is a run of its own.
        RunStartFlags runStarts;
        qsizetype textStart = 0;
        qsizetype emptyStart = 0;
    };
    // A text-like column's trimmed comparison texts that are ASCII, lower-cased, each followed by a zero
    // byte; every other text (any other character, or a zero byte of its own) is left empty and
    // listed in `otherRecords`, to be asked of the filter itself.
    // Only every `sampleStep`th record's start is kept: a search counts the zero bytes it passes,
    // and an edit finds the start of a record from the one kept before it.
    struct ColumnTexts {
        static constexpr qsizetype sampleStep = 16;
        std::string text;
        qsizetype records = 0;
        std::vector<quint32> sampledStarts; // of records 0, sampleStep, 2 * sampleStep, ...
        std::vector<qint32> otherRecords; // ascending

        // Where the record's text starts in `text`; its size for `records`.
        size_t start(qsizetype record) const;
    };

    static SheetSortIndexes& shared();
    ~SheetSortIndexes();
    SheetSortIndexes(const SheetSortIndexes&) = delete;
    SheetSortIndexes& operator=(const SheetSortIndexes&) = delete;

    // Starts building the indexes of the table's content on threads of their own, unless they
    // are built or being built already; the indexes of another content of the table are let go.
    void prepare(const SpreadsheetSheet& table);
    // The table's record rows in the order of the one rule: the rows holding data sorted as
    // ViewRowRules::sortedRowsHoldingData sorts them, then the other rows in row order. None
    // while the column's index for this content is not in.
    std::optional<QList<qint64>> sortedRows(const SpreadsheetSheet& table, const ViewSortRule& rule);
    // The same order as the records' places (row - first record row). With `keep` (one flag a
    // record), only the records holding data that it keeps, as a filtered view shows them.
    std::optional<std::vector<qint32>> sortedPlaces(
        const SpreadsheetSheet& table, const ViewSortRule& rule, const std::vector<char>* keep = nullptr);
    // ViewRowRules::rowsHoldData of every record row in order; none while not in.
    std::optional<QList<bool>> recordsHoldingData(const SpreadsheetSheet& table);
    // The column's order and its texts for this content of the table; none while not in.
    std::shared_ptr<const ColumnOrder> columnOrder(const SpreadsheetSheet& table, qint64 column);
    std::shared_ptr<const ColumnTexts> columnTexts(const SpreadsheetSheet& table, qint64 column);
    // The one road by which the indexes follow an edit: those of `before`'s content are brought
    // to `after`'s off the calling thread, the records whose cells differ leaving the columns
    // whose text they changed and entering them at their new keys, in one pass over each column
    // (ColumnOrderMerge); a lookup of `after`'s content meanwhile waits the moment it takes; a
    // column still being built is brought to the edit when it comes in. Built anew instead where
    // more than cells changed, past a quarter of the records, or before the records holding data
    // are known. An edit whose `before` is not the content the indexes are held for (or are
    // being brought to) is followed from that content instead, where only cells differ.
    void follow(const SpreadsheetSheet& before, const SpreadsheetSheet& after);
    // The indexes of tables that left their document go; builds of them stop.
    void remove(const QList<QUuid>& tableIDs);
    // Until every build started so far has ended (for tests and benchmarks).
    void waitForBuilds();
    // Every index goes and builds still to run are dropped; returns once the running ones
    // have ended.
    void stopBuilds();

private:
    SheetSortIndexes();

    // What the indexes depend on besides the column: the cells and what reads them.
    struct Content {
        quint64 cellsRevision = 0;
        qsizetype recordCount = 0;
        qint64 firstRecordRow = 0;
        qint64 columnCount = 0;
        QMap<qint64, SheetColumnType> columnTypes;
        QMap<qint64, FieldOptions> fieldOptions;

        static Content of(const SpreadsheetSheet& table);
        friend bool operator==(const Content&, const Content&) = default;
    };
    struct Indexes {
        Content content;
        std::shared_ptr<std::atomic<bool>> stale;
        std::optional<QList<bool>> holding;
        std::shared_ptr<const std::vector<qint32>> withoutData; // places, ascending
        QHash<qint64, std::shared_ptr<const ColumnOrder>> columns;
        QHash<qint64, std::shared_ptr<const ColumnTexts>> texts;
        // The content an edit is bringing them to, and its table.
        std::optional<Content> following;
        std::optional<SpreadsheetSheet> followingTable;
        // The table of `content`: a column order or texts built for an earlier content are brought to it.
        std::optional<SpreadsheetSheet> table;
    };

    // None once `stale` is set, or where the column's keys are too many to sort this way.
    static std::optional<ColumnOrder> buildColumn(
        const SpreadsheetSheet& table, qint64 column, const QList<bool>& holding, const std::atomic<bool>& stale);
    static std::optional<ColumnTexts> buildTexts(
        const SpreadsheetSheet& table, qint64 column, const std::atomic<bool>& stale);
    void build(const SpreadsheetSheet& table, const Content& content, std::shared_ptr<std::atomic<bool>> stale);
    // Keeps what a column's build made of `builtFrom` (`keep`, under the lock) once the table's
    // content is that one, bringing it first (`bring`: from, to, the holding of `to`, the rows whose
    // cells differ) to each content the table has moved on to since: an edit that landed while
    // the column was built no longer loses it. Gives up where `bring` cannot.
    using KeepBuilt = std::function<void(Indexes&)>;
    using BringBuilt = std::function<bool(
        const SpreadsheetSheet&, const SpreadsheetSheet&, const QList<bool>&, const QList<qint64>&)>;
    void installBuilt(SpreadsheetSheet builtFrom, const std::shared_ptr<std::atomic<bool>>& stale,
        const KeepBuilt& keep, const BringBuilt& bring);
    void installOrder(const SpreadsheetSheet& builtFrom, QList<bool> builtHolding, qint64 column,
        std::shared_ptr<const ColumnOrder> order, const std::shared_ptr<std::atomic<bool>>& stale);
    void installTexts(const SpreadsheetSheet& builtFrom, qint64 column, std::shared_ptr<const ColumnTexts> texts,
        const std::shared_ptr<std::atomic<bool>>& stale);
    // Brings `indexes`, those of `before`'s content, to `after`'s; none where it cannot.
    static std::optional<Indexes> followed(const Indexes& indexes, const SpreadsheetSheet& before,
        const SpreadsheetSheet& after, const QList<qint64>& changed);
    // The records among `changed` whose holding of data changed; `result` follows them.
    static QSet<qint64> followHolding(
        Indexes& result, const Indexes& indexes, const SpreadsheetSheet& after, const QList<qint64>& changed);
    // Brings the indexes of `from`, held for `before`, to `to`, on the follow thread.
    void followFrom(
        const SpreadsheetSheet& before, const SpreadsheetSheet& after, const Content& from, const Content& to);
    // The table's entry for `content`, once an edit bringing it there has ended; under `lock`.
    const Indexes* current(std::unique_lock<std::mutex>& lock, const QUuid& tableID, const Content& content);

    std::mutex m_lock;
    std::condition_variable m_followed;
    QHash<QUuid, Indexes> m_tables;
    QThreadPool m_pool;
    // Follows run apart from the builds, so that a lookup waits only for the follow itself.
    QThreadPool m_followPool;
};

} // namespace zavovoz
