// The save entry and the incremental save of one table. An edit that touched one table writes
// only what the dirty set names for it; whenever the dirty set asks for more, names something
// the workbook lacks, or the incremental save fails, the whole project is rewritten instead.

#include "Persistence/Repository/ProjectSaver.h"

#include "Persistence/Repository/CellWriter.h"
#include "Persistence/Repository/LiveCellUpdate.h"
#include "Persistence/Repository/ProjectLibraryRows.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/RecordLinkStore.h"

#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Sqlite/SqlitePageCacheScope.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace zavovoz {

namespace {

// Chooses how a workbook is saved and carries out the save of a single table. The incremental road
// works on a copy, repairs its links, and turns to the full save if the repair reports a change.
// Otherwise one immediate transaction writes the project row, the table row, then changed fields,
// views and cells. Cell addresses are resolved to record and field ids through the table being
// saved, and a changed cell is rewritten, upserted or, when blank, deleted. The library is
// refreshed after that transaction has ended.
const char* const cellDelete = "DELETE FROM cells\nWHERE table_id = ? AND record_id = ? AND field_id = ?";

// The conflict target relies on a unique index over record and field. An existing row keeps its id
// and created_at, and its version goes up by one, from 1 to 2 on the first update; a new row
// starts at 1.
const char* const cellUpsert
    = "INSERT INTO cells ( id, table_id, record_id, field_id, raw_value, typed_value_json, computed_value, "
      "ai_result_json, error_value, version, typed_text, typed_number, typed_date_ms, typed_bool, created_at, "
      "updated_at, deleted_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, 1, ?, ?, ?, ?, ?, ?, NULL) "
      "ON CONFLICT(record_id, field_id) DO UPDATE SET table_id = excluded.table_id, raw_value = excluded.raw_value, "
      "typed_value_json = excluded.typed_value_json, computed_value = excluded.computed_value, ai_result_json = "
      "excluded.ai_result_json, typed_text = excluded.typed_text, typed_number = excluded.typed_number, "
      "typed_date_ms = excluded.typed_date_ms, typed_bool = excluded.typed_bool, updated_at = excluded.updated_at, "
      "error_value = NULL, deleted_at = NULL, version = cells.version + 1";

[[noreturn]] void fail(ProjectRepositoryError::Kind kind) { throw ProjectRepositoryError(kind); }

// The record and field of a data cell; none for header rows; recordNotFound outside the table.
std::optional<std::pair<QUuid, QUuid>> cellIdentity(const SpreadsheetSheet& table, const CellAddress& address)
{
    // Header rows give none, and the callers skip them. From the first record row on, an address
    // without a record or a field throws, which ends the incremental save instead of silently
    // losing the cell.
    if (address.row < table.firstRecordRow())
        return std::nullopt;
    const std::optional<QUuid> record = table.recordID(address.row);
    const std::optional<QUuid> field = table.fieldID(address.column);
    if (!record || !field)
        fail(ProjectRepositoryError::Kind::recordNotFound);
    return std::pair(*record, *field);
}

std::optional<QUuid> linkInverseField(const std::optional<FieldOptions>& options)
{
    return options && options->linkedRecord ? options->linkedRecord->inverseFieldID : std::nullopt;
}

// A changed cell with its record's id text, the key of the cells' record index.
struct OrderedCell {
    // The 36 characters of the id text without a closing zero, so it must be read by length.
    std::array<char, 36> recordText;
    CellAddress address;
    std::pair<QUuid, QUuid> identity;
};

// The cells of `changed` that name a record and a field, in the order of the cells' record
// index, so that neighbouring writes share its pages: one cell each of many records (an
// automation's field, say) is otherwise a cold look-up each.
std::vector<OrderedCell> inRecordIndexOrder(const QSet<CellAddress>& changed, const SpreadsheetSheet& table)
{
    std::vector<OrderedCell> ordered;
    ordered.reserve(size_t(changed.size()));
    for (const CellAddress& address : changed) {
        if (const auto identity = cellIdentity(table, address))
            ordered.push_back({ UuidText::formatBytes(identity->first), address, *identity });
    }
    // Byte order of the text is SQLite's default text order, so the writes walk the index in one
    // direction. The column only orders the cells of one record.
    std::sort(ordered.begin(), ordered.end(), [](const OrderedCell& a, const OrderedCell& b) {
        const int order = std::memcmp(a.recordText.data(), b.recordText.data(), a.recordText.size());
        return order != 0 ? order < 0 : a.address.column < b.address.column;
    });
    return ordered;
}

} // namespace

QSet<QUuid> ProjectSaver::dirtyRecordIDs(const Workbook& workbook, const ProjectDirtySet& dirtySet)
{
    // An empty result has several causes: changes across tables, no table named, a table that the
    // workbook lacks, or no counted cell.
    if (dirtySet.containsCrossTableChanges || !dirtySet.tableID)
        return {};
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        if (table.id() != *dirtySet.tableID)
            continue;
        QSet<QUuid> records;
        const auto collect = [&](const QSet<CellAddress>& addresses) {
            for (const CellAddress& address : addresses) {
                // Recomputed cells do not count their record. If B2 was edited and C5 recomputed,
                // the record of row 2 is returned and that of row 5 is not.
                if (dirtySet.recomputedCells.contains(address))
                    continue;
                // An address without a record is passed over here, while the incremental save
                // throws for one at or below the first record row.
                if (const std::optional<QUuid> record = table.recordID(address.row))
                    records.insert(*record);
            }
        };
        collect(dirtySet.changedCells);
        collect(dirtySet.deletedCells);
        return records;
    }
    return {};
}

void ProjectSaver::saveWorkbook(const Workbook& workbook, const QUuid& projectID, const ProjectDirtySet& dirtySet) const
{
    // Changed records need the full save because the incremental one writes no rows of the records
    // table. An empty dirty set also leads there.
    const bool incremental
        = !dirtySet.isEmpty() && !dirtySet.requiresFullSave && dirtySet.tableID && dirtySet.changedRecords.isEmpty();
    if (incremental) {
        try {
            // Any standard exception leads to the rewrite below, including one from the library
            // refresh, by which time the project's transaction is already committed.
            saveDirtyTable(workbook, projectID, dirtySet, LibraryUpdate::refresh);
            return;
        } catch (const std::exception&) {
            // The full rewrite below is the answer to any failure of the incremental save.
        }
    }
    saveWorkbookFully(workbook, projectID, dirtyRecordIDs(workbook, dirtySet), LibraryUpdate::refresh);
}

void ProjectSaver::saveDirtyTable(const Workbook& workbook, const QUuid& projectID, const ProjectDirtySet& dirtySet,
    LibraryUpdate libraryUpdate) const
{
    if (!dirtySet.tableID)
        fail(ProjectRepositoryError::Kind::tableNotFound);
    const ProjectLocation location = m_repository.projectLocation(projectID);

    // The caller's workbook is const; view normalization and link repair change only this copy.
    Workbook copy = workbook;
    qsizetype position = -1;
    // Finds the first table with the dirty id. Its index is also handed to the table row's upsert,
    // and -1 stands for not found.
    for (qsizetype index = 0; index < workbook.sheets().size(); ++index) {
        const SpreadsheetSheet& table = workbook.sheets().at(index);
        // Cells of a table whose records were never loaded name no stored record.
        if (table.id() == *dirtySet.tableID && position < 0) {
            position = index;
            if (hasUnloadedRecords(table) && !(dirtySet.changedCells.isEmpty() && dirtySet.deletedCells.isEmpty()))
                fail(ProjectRepositoryError::Kind::recordNotFound);
        }
    }
    for (SpreadsheetSheet& table : copy.mutableSheets())
        table.normalizeViews();
    // A repair may change data that the dirty set does not name, and the writes below would miss
    // it, so the repaired copy is saved whole. The dirty records are worked out from that copy
    // too.
    if (WorkbookLinkIntegrity::repair(copy)) {
        refuseUnloadedTables(workbook);
        saveWorkbookFully(copy, projectID, dirtyRecordIDs(copy, dirtySet), libraryUpdate);
        return;
    }
    // Through saveWorkbook this error ends in a full save; a direct caller of this method receives
    // it.
    if (position < 0)
        fail(ProjectRepositoryError::Kind::tableNotFound);
    SpreadsheetSheet table = copy.sheets().at(position);
    table.normalizeViews();
    // Must come before the transaction, where positions and addresses are turned into the ids
    // under which rows are stored.
    table.ensureStableIdentifiers();

    // Time, name and active table are fixed outside the transaction, so a repeated attempt writes
    // the same values.
    const QDateTime now = TimeStamps::now();
    const qint64 nowMs = TimeStamps::milliseconds(now);
    const QString storedName = ProjectLibraryRows::normalizedProjectName(copy.name());
    const std::optional<QUuid> activeTable = activeTableID(copy);
    m_repository.writeOnProjectConnection(location.dbPath, [&](SqliteConnection& connection) {
        // Sized by the number of cells to write, and kept around the transaction with all its
        // retries.
        const SqlitePageCacheScope cache(connection, dirtySet.changedCells.size() + dirtySet.deletedCells.size());
        ProjectRepository::withImmediateTransaction(
            connection,
            [&](SqliteConnection& transaction) {
                // Parents go first: the project and table rows, then the fields, then the cells
                // that refer to them.
                upsertProjectMeta(projectID, storedName, activeTable, transaction, nowMs);
                upsertTableRow(table, position, transaction, nowMs);
                saveChangedFields(dirtySet.changedFields, table, table.id(), transaction, now);
                // The set only answers whether some view changed; the save is handed the whole
                // table, not the changed ids.
                if (!dirtySet.changedViews.isEmpty())
                    saveViews(table, table.id(), transaction, now);
                saveChangedCells(dirtySet.changedCells, dirtySet.deletedCells, dirtySet.recomputedCells, table,
                    table.id(), transaction, now);
            },
            m_repository.busyRetryPolicy());
    });
    if (libraryUpdate == LibraryUpdate::refresh)
        refreshLibraryAfterSave(projectID, copy.name(), now);
}

void ProjectSaver::saveChangedFields(const QSet<QUuid>& changedFieldIDs, const SpreadsheetSheet& table,
    const QUuid& tableID, SqliteConnection& connection, const QDateTime& now)
{
    const qint64 nowMs = TimeStamps::milliseconds(now);
    for (const QUuid& fieldID : changedFieldIDs) {
        // fieldIDs counts from 0 and columns from 1, so position 2 is column 3. A changed field
        // that the table no longer has throws, since this road has no step that deletes a field.
        const qsizetype position = table.fieldIDs().indexOf(fieldID);
        if (position < 0)
            fail(ProjectRepositoryError::Kind::fieldNotFound);
        const qint64 column = position + 1;
        const SheetColumnType type = table.columnType(column);
        std::optional<QUuid> previousInverse;
        if (type == SheetColumnType::linkedRecord) {
            try {
                // The stored options must be read before upsertField writes the new ones;
                // afterwards the old inverse field could not be known.
                if (const std::optional<StoredField> previous = StoredColumnForms::loadStoredField(fieldID, connection))
                    previousInverse = linkInverseField(StoredColumnForms::decodeFieldOptions(previous->optionsJSON));
            } catch (const std::exception&) {
                // A previous state that cannot be read counts as having no options.
            }
        }
        upsertField(table, tableID, position, connection, nowMs);
        // A field that is not a link field loses its link rows from both sides, those that use it
        // as inverse included. If it had none, the deletes find nothing.
        if (type != SheetColumnType::linkedRecord) {
            RecordLinkStore::deleteLinks(fieldID, connection);
        } else if (previousInverse) {
            const auto options = table.fieldOptions().constFind(column);
            const std::optional<QUuid> inverse = options == table.fieldOptions().cend()
                ? std::nullopt
                : linkInverseField(std::optional<FieldOptions>(*options));
            // Link rows carry the inverse field's id, so rows written under the old inverse no
            // longer fit once it changes from X to Y or is cleared. An unchanged inverse keeps the
            // links, as when the field was merely renamed.
            if (inverse != previousInverse)
                RecordLinkStore::deleteLinks(fieldID, connection);
        }
    }
}

void ProjectSaver::saveChangedCells(const QSet<CellAddress>& changed, const QSet<CellAddress>& deleted,
    const QSet<CellAddress>& recomputed, const SpreadsheetSheet& table, const QUuid& tableID,
    SqliteConnection& connection, const QDateTime& now)
{
    const qint64 nowMs = TimeStamps::milliseconds(now);
    const SqlValue tableText(UuidText::format(tableID));
    QSet<QUuid> touched;
    // Prepared once for the whole save, which may hold thousands of cells.
    std::optional<SqliteStatement> removal;
    std::optional<SqliteStatement> upsert;
    LiveCellUpdates rewrites(connection, LiveCellUpdate::Results::bound);
    const std::array<char, 36> tableKey = UuidText::formatBytes(tableID);
    const auto run = [](SqliteStatement& statement, const QList<SqlValue>& values) {
        // Stepping to the end completes the statement, and the reset lets it be bound again for
        // the next cell.
        statement.bindAll(values);
        while (statement.step()) { }
        statement.reset();
    };
    const auto deleteRow = [&](const QUuid& record, const QUuid& field) {
        // Prepared on first use, so a save without removals does not compile the statement.
        if (!removal)
            removal = connection.prepare(QString::fromLatin1(cellDelete));
        run(*removal, { tableText, SqlValue(UuidText::format(record)), SqlValue(UuidText::format(field)) });
    };
    // Deletions go before the changed cells, so an address in both sets ends with its new content
    // stored.
    for (const CellAddress& address : deleted) {
        const auto identity = cellIdentity(table, address);
        if (!identity)
            continue;
        deleteRow(identity->first, identity->second);
        if (!recomputed.contains(address))
            touched.insert(identity->first);
    }
    const std::vector<OrderedCell> ordered = inRecordIndexOrder(changed, table);
    for (const OrderedCell& each : ordered) {
        const CellAddress& address = each.address;
        const std::optional<std::pair<QUuid, QUuid>> identity = each.identity;
        const SheetColumnType type = table.columnType(address.column);
        // Skipped before the stamping below, so a change in such a column does not mark its record
        // as updated.
        if (TypedCellColumns::storesNoCellRows(type))
            continue;
        const auto cell = table.cells().constFind(address);
        // A blank cell and an absent one are treated alike: neither keeps a row.
        if (cell != table.cells().cend() && !cell->isBlank()) {
            const auto options = table.fieldOptions().constFind(address.column);
            const TypedCellColumns typed = TypedCellColumns::typedCellColumns(*cell, type,
                options == table.fieldOptions().cend() ? std::nullopt : std::optional<FieldOptions>(*options));
            const CellKeyText key { each.recordText, UuidText::formatBytes(identity->second), tableKey };
            // The rewrite is tried first. When it returns false, the upsert takes over and copes
            // with a pair that has a row as well as one that has none.
            if (!rewrites.run(
                    cell->rawValue, typed, nowMs, key, { cell->computedValue(), ProjectSaver::aiResultJSON(*cell) })) {
                if (!upsert)
                    upsert = connection.prepare(QString::fromLatin1(cellUpsert));
                run(*upsert,
                    cellRowValues(*cell, typed, tableText, SqlValue(UuidText::format(identity->first)),
                        SqlValue(UuidText::format(identity->second)), nowMs));
            }
        } else {
            deleteRow(identity->first, identity->second);
        }
        // A recomputed cell has its row written, yet its record's updated_at stays, so a formula
        // result alone does not make a record look edited.
        if (!recomputed.contains(address))
            touched.insert(identity->first);
    }
    // Stamped once at the end from a set: a record with ten changed cells gets one update, not
    // ten.
    CellWriter::touchRecords(touched, connection, nowMs);
}

} // namespace zavovoz
