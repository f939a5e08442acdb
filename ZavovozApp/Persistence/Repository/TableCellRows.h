#pragma once
// Brings the stored cell rows of one table in line with the table inside the caller's
// transaction. A row that already holds its cell's values is left alone; a changed one is
// updated in place, keeping its id and creation time and counting its version up as an edit
// does; rows no cell of the table wants are deleted and the missing ones inserted with cached
// multi-row statements. Values are encoded to UTF-8 once and bound from buffers that live
// through each step. Lives on the stack of the thread that holds the connection, for one
// table's write; the table must outlive it.

#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Schema/DeferredCellIndexes.h"

#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zavovoz {

class BulkWriteProgress;
class Cell;
class SqliteConnection;
class SqliteRow;
class SqliteStatement;

class TableCellRows {
public:
    TableCellRows(const SpreadsheetSheet& table, SqliteConnection& connection, qint64 nowMs);

    // Reads the table's stored cell rows and works out which rows the write changes.
    void compareWithStored();
    // The rows the write inserts, updates or deletes (every cell row when nothing was compared).
    qint64 changedRows() const;
    // The same rows, with those of date and of boolean fields counted apart (a deleted row,
    // whose field may be gone, counts as either).
    DeferredCellIndexes::Rows changedRowKinds() const;
    // Writes the changes; `progress` hears of every cell of the table, written or not.
    void write(BulkWriteProgress* progress);

private:
    using Id = std::array<char, 36>;
    struct Column {
        SheetColumnType type = SheetColumnType::text;
        std::optional<FieldOptions> options;
        Id fieldID {};
        bool storesRows = false;
    };
    struct Wanted {
        qsizetype record;
        qint64 column;
        const Cell* cell;
    };
    // A text's place in the arena; size -1 is NULL.
    struct Span {
        qsizetype offset = 0;
        qsizetype size = -1;
    };
    // One cell row's values, their texts in an arena.
    struct Values {
        Span raw, json, computed, ai, text;
        std::optional<double> number;
        std::optional<qint64> date;
        std::optional<bool> flag;
    };
    struct Update {
        qsizetype wanted;
        qint64 rowid;
    };
    // The rows of one insert statement, their texts in one arena.
    struct InsertBatch {
        std::string arena;
        std::vector<Values> values;
        std::vector<Id> recordIDs;
        std::vector<Wanted> rows;
        void clear()
        {
            arena.clear();
            values.clear();
            recordIDs.clear();
            rows.clear();
        }
    };
    // Batches in flight between the encoder and the writer; fewer missing rows than these
    // batches hold are encoded by the writer itself.
    static constexpr size_t pipelinedBatches = 3;

    // Each cell the table wants a row for; the second in record order, then field order.
    template <typename Visit> void forEachWanted(Visit visit) const;
    template <typename Visit> void forEachWantedInOrder(Visit visit) const;
    void collectWanted();
    std::optional<qsizetype> wantedIndex(qsizetype record, qint64 column) const;
    Values encode(const Wanted& wanted, std::string& arena) const;
    bool storedMatches(const SqliteRow& row, const Values& values, const std::string& arena) const;
    template <typename Visit> void forEachMissing(Visit visit) const;
    void addToBatch(InsertBatch& batch, const Wanted& wanted) const;
    void insertMissing(BulkWriteProgress* progress);
    void insertPipelined(qsizetype rowsPerStatement, const std::function<void(InsertBatch&)>& flush);
    void updateChanged();
    void deleteUnwanted();
    void bindValues(SqliteStatement& statement, int first, const Values& values, const std::string& arena) const;

    const SpreadsheetSheet& m_table;
    SqliteConnection& m_connection;
    qint64 m_nowMs;
    Id m_tableID;
    std::vector<Column> m_columns;
    std::vector<Wanted> m_wanted; // in record order, then field order, once collected
    bool m_collected = false;
    std::vector<bool> m_stored; // per wanted cell: a row for it is in the file
    std::vector<Update> m_updates;
    std::vector<qint64> m_deletes; // rowids
    qint64 m_missing = 0;
};

} // namespace zavovoz
