/*
 * Brings the schema of an open project database up to the current one, in place.
 * migrateProjectSchema runs the whole path: it refuses a newer file, creates tables, upgrades an
 * older file or just checks the jobs table of a current one, replaces indexes whose form has
 * changed, and then records the version. The other methods are its steps, and they look at what
 * the file holds before changing it. What passes between them lies in the database itself, so
 * their order matters: columns are added before rows are copied or filled, and old indexes go
 * before the index script runs.
 */
#include "Persistence/Schema/ProjectSchema.h"

#include "Persistence/Schema/ProjectFileCheck.h"
#include "Persistence/Schema/ProjectSchemaScripts.h"
#include "Persistence/Schema/TextSortKeys.h"
#include "Persistence/Schema/TypedValueBackfill.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/Logging.h"
#include "Support/TimeStamps.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>

namespace zavovoz {

namespace {

// One column an older file may lack. All three texts go unquoted into ALTER TABLE, so they have to
// be the program's own constants.
struct ColumnAddition {
    const char* table;
    const char* column;
    const char* definition;
};

// Added columns that a fresh table declares NOT NULL carry a default, since SQLite adds a
// NOT NULL column only with one.
const ColumnAddition legacyColumns[] = {
    { "schema_migrations", "name", "TEXT NOT NULL DEFAULT 'legacy_project_schema'" },
    { "schema_migrations", "applied_at", "INTEGER NOT NULL DEFAULT 0" },
    { "project_meta", "schema_version", "INTEGER NOT NULL DEFAULT 1" },
    { "project_meta", "active_table_id", "TEXT" },
    { "project_meta", "deleted_at", "INTEGER" },
    { "app_tables", "order_index", "REAL NOT NULL DEFAULT 0" },
    { "app_tables", "active_view_id", "TEXT" },
    { "app_tables", "deleted_at", "INTEGER" },
    { "fields", "order_index", "REAL NOT NULL DEFAULT 0" },
    { "fields", "width", "REAL" },
    { "fields", "options_json", "TEXT" },
    { "fields", "deleted_at", "INTEGER" },
    { "records", "order_index", "REAL NOT NULL DEFAULT 0" },
    { "records", "height", "REAL" },
    { "records", "deleted_at", "INTEGER" },
    { "cells", "table_id", "TEXT" },
    { "cells", "typed_value_json", "TEXT" },
    { "cells", "computed_value", "TEXT" },
    { "cells", "ai_result_json", "TEXT" },
    { "cells", "error_value", "TEXT" },
    { "cells", "version", "INTEGER NOT NULL DEFAULT 1" },
    { "cells", "typed_text", "TEXT" },
    { "cells", "typed_number", "REAL" },
    { "cells", "typed_date_ms", "INTEGER" },
    { "cells", "typed_bool", "INTEGER" },
    { "cells", "deleted_at", "INTEGER" },
    { "table_views", "view_type", "TEXT NOT NULL DEFAULT 'grid'" },
    { "table_views", "order_index", "REAL NOT NULL DEFAULT 0" },
    { "table_views", "filters_json", "TEXT" },
    { "table_views", "sorts_json", "TEXT" },
    { "table_views", "hidden_field_ids_json", "TEXT" },
    { "table_views", "field_order_json", "TEXT" },
    { "table_views", "field_widths_json", "TEXT" },
    { "table_views", "options_json", "TEXT" },
    { "table_views", "search_text", "TEXT NOT NULL DEFAULT ''" },
    { "table_views", "frozen_column_count", "INTEGER NOT NULL DEFAULT 0" },
    { "table_views", "row_density", "REAL NOT NULL DEFAULT 1" },
    { "table_views", "is_default", "INTEGER NOT NULL DEFAULT 0" },
    { "table_views", "created_at", "INTEGER NOT NULL DEFAULT 0" },
    { "table_views", "updated_at", "INTEGER NOT NULL DEFAULT 0" },
    { "table_views", "deleted_at", "INTEGER" },
    { "record_links", "inverse_field_id", "TEXT" },
    { "record_links", "order_index", "REAL NOT NULL DEFAULT 0" },
    { "record_links", "created_at", "INTEGER NOT NULL DEFAULT 0" },
    { "record_links", "updated_at", "INTEGER NOT NULL DEFAULT 0" },
    { "record_links", "deleted_at", "INTEGER" },
    { "automations", "is_enabled", "INTEGER NOT NULL DEFAULT 0" },
    { "automations", "order_index", "REAL NOT NULL DEFAULT 0" },
    { "automations", "trigger_kind", "TEXT NOT NULL DEFAULT 'buttonClick'" },
    { "automations", "trigger_table_id", "TEXT" },
    { "automations", "trigger_field_id", "TEXT" },
    { "automations", "action_kind", "TEXT NOT NULL DEFAULT 'updateField'" },
    { "automations", "action_target_table_id", "TEXT" },
    { "automations", "action_target_field_id", "TEXT" },
    { "automations", "action_value_template", "TEXT NOT NULL DEFAULT ''" },
    { "automations", "config_json", "TEXT" },
    { "automations", "created_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automations", "updated_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automations", "deleted_at", "INTEGER" },
    { "automations", "last_run_at", "INTEGER" },
    { "automations", "last_run_status", "TEXT" },
    { "automation_runs", "automation_id", "TEXT" },
    { "automation_runs", "automation_name", "TEXT NOT NULL DEFAULT 'Automation'" },
    { "automation_runs", "status", "TEXT NOT NULL DEFAULT 'succeeded'" },
    { "automation_runs", "started_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_runs", "finished_at", "INTEGER" },
    { "automation_runs", "duration_ms", "INTEGER" },
    { "automation_runs", "trigger_kind", "TEXT NOT NULL DEFAULT 'buttonClick'" },
    { "automation_runs", "trigger_table_id", "TEXT" },
    { "automation_runs", "trigger_field_id", "TEXT" },
    { "automation_runs", "trigger_record_id", "TEXT" },
    { "automation_runs", "action_kind", "TEXT NOT NULL DEFAULT 'updateField'" },
    { "automation_runs", "target_table_id", "TEXT" },
    { "automation_runs", "target_record_id", "TEXT" },
    { "automation_runs", "target_field_id", "TEXT" },
    { "automation_runs", "rendered_value", "TEXT" },
    { "automation_runs", "old_raw_value", "TEXT" },
    { "automation_runs", "old_computed_value", "TEXT" },
    { "automation_runs", "new_raw_value", "TEXT" },
    { "automation_runs", "new_computed_value", "TEXT" },
    { "automation_runs", "trigger_context_json", "TEXT" },
    { "automation_runs", "action_result_json", "TEXT" },
    { "automation_runs", "error_message", "TEXT" },
    { "automation_schedules", "automation_id", "TEXT" },
    { "automation_schedules", "frequency", "TEXT NOT NULL DEFAULT 'hourly'" },
    { "automation_schedules", "interval_value", "INTEGER NOT NULL DEFAULT 1" },
    { "automation_schedules", "time_zone_identifier", "TEXT NOT NULL DEFAULT 'UTC'" },
    { "automation_schedules", "starts_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_schedules", "next_run_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_schedules", "last_run_at", "INTEGER" },
    { "automation_schedules", "missed_run_policy", "TEXT NOT NULL DEFAULT 'runOnce'" },
    { "automation_schedules", "created_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_schedules", "updated_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_schedules", "deleted_at", "INTEGER" },
    { "automation_jobs", "automation_id", "TEXT" },
    { "automation_jobs", "schedule_id", "TEXT" },
    { "automation_jobs", "trigger_table_id", "TEXT" },
    { "automation_jobs", "trigger_record_id", "TEXT" },
    { "automation_jobs", "scheduled_for", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_jobs", "unique_key", "TEXT NOT NULL DEFAULT ''" },
    { "automation_jobs", "status", "TEXT NOT NULL DEFAULT 'pending'" },
    { "automation_jobs", "attempt_count", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_jobs", "lease_owner", "TEXT" },
    { "automation_jobs", "lease_expires_at", "INTEGER" },
    { "automation_jobs", "error_message", "TEXT" },
    { "automation_jobs", "created_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_jobs", "updated_at", "INTEGER NOT NULL DEFAULT 0" },
    { "automation_jobs", "started_at", "INTEGER" },
    { "automation_jobs", "finished_at", "INTEGER" },
    { "automation_jobs", "deleted_at", "INTEGER" },
    { "automation_jobs", "kind", "TEXT NOT NULL DEFAULT 'scheduled'" },
    { "automation_jobs", "trigger_payload_json", "TEXT" },
};

// A jobs table under this name, if the file holds one, has its rows taken back into
// automation_jobs and is then dropped.
const char* const strandedJobsTable = "automation_jobs_v3";
// The name the new jobs table carries until the old one is gone and it can be renamed.
const char* const rebuiltJobsTable = "automation_jobs_rebuilt";

QStringList columnNames(SqliteConnection& connection, const QString& table)
{
    QStringList names;
    connection.query(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'), {},
        [&](const SqliteRow& row) { names.append(row.text(1)); });
    return names;
}

// The value a job column takes when it is copied into the current definition: NOT NULL
// columns fall back to the defaults the upgrade gives them, a vanished trigger record reads
// as none (as its ON DELETE SET NULL would have made it).
QString copiedJobColumn(const QString& column, const QStringList& sourceColumns)
{
    // The values are SQL expressions spliced into the SELECT, so a text carries its own quotes. A
    // column without an entry here, unique_key apart, is selected as NULL when the source lacks
    // it.
    static const QHash<QString, QString> fallbacks = {
        { QStringLiteral("scheduled_for"), QStringLiteral("0") },
        { QStringLiteral("status"), QStringLiteral("'pending'") },
        { QStringLiteral("attempt_count"), QStringLiteral("0") },
        { QStringLiteral("created_at"), QStringLiteral("0") },
        { QStringLiteral("updated_at"), QStringLiteral("0") },
        { QStringLiteral("kind"), QStringLiteral("'scheduled'") },
    };
    // The source lacks the column: `kind` is selected as 'scheduled', `schedule_id` as NULL, and
    // `unique_key` as the row's id, which differs from row to row where a constant would not.
    if (!sourceColumns.contains(column)) {
        if (column == QLatin1String("unique_key"))
            return QStringLiteral("id");
        return fallbacks.value(column, QStringLiteral("NULL"));
    }
    if (column == QLatin1String("trigger_record_id"))
        return QStringLiteral("CASE WHEN trigger_record_id IN (SELECT id FROM records) THEN trigger_record_id END");
    // An empty or NULL key is replaced by the id, so that rows without a key do not all share one
    // value.
    if (column == QLatin1String("unique_key"))
        return QStringLiteral("COALESCE(NULLIF(unique_key, ''), id)");
    // The column is there but may hold NULL: attempt_count becomes COALESCE(attempt_count, 0),
    // which keeps a stored count.
    if (fallbacks.contains(column))
        return QStringLiteral("COALESCE(") + column + QStringLiteral(", ") + fallbacks.value(column) + QLatin1Char(')');
    return column;
}

// Copies the job rows of `source` that the current definition can hold into `target`;
// rows naming a missing automation, table or schedule cannot run and would break the
// foreign keys: they are left out and logged by id, never dropped silently.
void copyJobRows(SqliteConnection& connection, const QString& source, const QString& target)
{
    // A missing source gives no columns, so the copy ends here with nothing done, as it does for a
    // source without ids.
    const QStringList sourceColumns = columnNames(connection, source);
    if (!sourceColumns.contains(QLatin1String("id")))
        return;
    const QStringList& columns = ProjectSchemaScripts::automationJobsColumns();
    // Built in the order of `columns`, because an INSERT from a SELECT pairs the two lists by
    // position and not by name.
    QStringList selected;
    for (const QString& column : columns)
        selected.append(copiedJobColumn(column, sourceColumns));
    auto has = [&](const char* column) { return sourceColumns.contains(QLatin1String(column)); };
    QString condition = QStringLiteral("id IS NOT NULL");
    // Without the column no row can name its automation, so the condition turns false for the
    // whole source and its rows end up in the log below.
    condition += has("automation_id") ? QStringLiteral(" AND automation_id IN (SELECT id FROM automations)")
                                      : QStringLiteral(" AND 0");
    condition += has("trigger_table_id") ? QStringLiteral(" AND trigger_table_id IN (SELECT id FROM app_tables)")
                                         : QStringLiteral(" AND 0");
    // A schedule is optional, so a source without the column loses no rows over it: NULL is copied
    // instead.
    if (has("schedule_id"))
        condition
            += QStringLiteral(" AND (schedule_id IS NULL OR schedule_id IN (SELECT id FROM automation_schedules))");
    // OR IGNORE passes over rows that break a uniqueness, NOT NULL or CHECK rule, so a row already
    // in the target stays. It does not cover foreign keys, which is why the condition has to
    // filter those rows out beforehand.
    connection.execute(QStringLiteral("INSERT OR IGNORE INTO ") + target + QStringLiteral(" (") + columns.join(u", ")
        + QStringLiteral(") SELECT ") + selected.join(u", ") + QStringLiteral(" FROM ") + source
        + QStringLiteral(" WHERE ") + condition);
    // Compared by id after the copy, which catches rows the condition refused as well as rows OR
    // IGNORE skipped. An id the target held already counts as carried over. NULL is asked for by
    // itself, since NULL NOT IN a filled list is not true, and is logged as an empty text.
    QStringList leftOut;
    connection.query(QStringLiteral("SELECT id FROM ") + source
            + QStringLiteral(" WHERE id IS NULL OR id NOT IN (SELECT id FROM ") + target + QStringLiteral(")"),
        {}, [&](const SqliteRow& row) { leftOut.append(RowReaders::rowString(row, 0).value_or(QString())); });
    if (!leftOut.isEmpty()) {
        Logging::warning("ProjectRepository",
            QStringLiteral("Legacy automation jobs not carried over count=%1 ids=").arg(leftOut.size())
                + leftOut.join(u','));
    }
}

// Indexes that later files hold in another form than earlier ones: the record beside a cell's
// typed value, so that the records whose cells pass a condition are read from the index alone;
// the flag copy beside the number, so that the cells without either are one range; the date
// and flag indexes holding only the cells with their copy; a job's lease expiry, so that a claim
// finds the expired leases without walking every running job. The leading columns are as they
// were, so every query that used an index still can.
const char* const reshapedIndexes[] = { "idx_cells_typed_text", "idx_cells_typed_number", "idx_cells_typed_date",
    "idx_cells_typed_bool", "idx_automation_jobs_kind_status" };

} // namespace

// Compares the stored text of the listed indexes with the schema's and drops those that differ. It
// has to run before the index script, which puts them back; one whose text matches is kept and
// costs no rebuild.
void ProjectSchema::dropNarrowerIndexes(SqliteConnection& connection)
{
    for (const ProjectSchemaScripts::IndexStatement& index : ProjectSchemaScripts::indexStatementList()) {
        if (std::none_of(std::begin(reshapedIndexes), std::end(reshapedIndexes),
                [&](const char* name) { return index.name == QLatin1String(name); }))
            continue;
        // Stays empty when the file has no such index, so there is nothing to drop.
        std::optional<QString> stored;
        connection.queryFirst(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"),
            { SqlValue(index.name) }, [&](const SqliteRow& row) { stored = row.text(0); });
        // The name is the schema's own constant, never data; the index script builds it again.
        if (stored && *stored != ProjectSchemaScripts::storedForm(index))
            connection.executeScript(QStringLiteral("DROP INDEX ") + index.name + QLatin1Char(';'));
    }
    // The retired names are the schema's own constants too.
    for (const QString& name : ProjectSchemaScripts::retiredIndexNames())
        connection.executeScript(QStringLiteral("DROP INDEX IF EXISTS ") + name + QLatin1Char(';'));
}

void ProjectSchema::dropTextKeyIndexes(SqliteConnection& connection)
{
    // Collected first and dropped after the query has ended: SQLite refuses to drop an index while
    // a SELECT is still running on the connection.
    QStringList found;
    // The prefix is compared exactly, letter case included; LIKE would read an underscore as any
    // character and ignore case.
    connection.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'cells' "
                                    "AND substr(name, 1, length(?1)) = ?1"),
        { SqlValue(QLatin1String(ProjectSchemaScripts::retiredTextKeyIndexPrefix)) },
        [&](const SqliteRow& row) { found.append(row.text(0)); });
    // Built on a function only this program has, such an index kept stock tools from checking
    // or writing the file; the keys are derived into a table instead. The names are read from
    // the file's schema, so they are quoted as identifiers.
    for (QString name : std::as_const(found))
        connection.executeScript(QStringLiteral("DROP INDEX \"")
            + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\";"));
}

bool ProjectSchema::tableExists(SqliteConnection& connection, const QString& table)
{
    return connection.queryFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
        { table }, [](const SqliteRow&) {});
}

// Answers whether the file is past the column upgrade, not whether it has the latest version: a
// highest row of 4 answers false, 5 or more true. A file without schema_migrations, or with no
// rows in it, answers false and takes the full upgrade.
bool ProjectSchema::isProjectSchemaCurrent(SqliteConnection& connection)
{
    // Asked first, since selecting from a missing table would be an error instead of an empty
    // answer.
    if (!connection.queryFirst(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'"), {},
            [](const SqliteRow&) {}))
        return false;
    std::optional<qint64> version;
    connection.queryFirst(QStringLiteral("SELECT MAX(version) FROM schema_migrations"), {},
        [&](const SqliteRow& row) { version = RowReaders::rowOptionalInt(row, 0); });
    return version && *version > 4;
}

// SQLite fails on adding a column that is there already, so the check lets the upgrade run again
// over a file it has partly changed. The table must exist: a missing one reads as having no
// columns, and the ALTER then fails. Names and definition are spliced in unquoted, so they must be
// constants.
void ProjectSchema::addColumnIfMissing(
    SqliteConnection& connection, const QString& table, const QString& column, const QString& definition)
{
    if (columnNames(connection, table).contains(column))
        return;
    connection.executeScript(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column
        + QLatin1Char(' ') + definition + QLatin1Char(';'));
}

// Two conditions are put right here, alone or together: a jobs table whose schedule_id is NOT
// NULL, which has no room for a job without a schedule, and a second jobs table left under the
// stranded name. Without either it returns before opening a savepoint.
void ProjectSchema::rebuildAutomationJobsIfScheduleRequired(SqliteConnection& connection)
{
    bool scheduleRequired = false;
    // Column 3 of table_info is the NOT NULL flag, 1 when the constraint is declared.
    connection.query(QStringLiteral("PRAGMA table_info(automation_jobs)"), {}, [&](const SqliteRow& row) {
        if (row.text(1) == QLatin1String("schedule_id"))
            scheduleRequired = scheduleRequired || RowReaders::rowInt(row, 3) == 1;
    });
    const bool stranded = tableExists(connection, QLatin1String(strandedJobsTable));
    if (!scheduleRequired && !stranded)
        return;

    // One savepoint: a failure part-way leaves the old table and its rows where they were.
    SqliteSavepoint savepoint(connection, "automation_jobs_rebuild");
    if (scheduleRequired) {
        const QString rebuilt = QLatin1String(rebuiltJobsTable);
        connection.executeScript(QStringLiteral("DROP TABLE IF EXISTS ") + rebuilt + QLatin1Char(';')
            + ProjectSchemaScripts::automationJobsTableDefinition(rebuilt));
        copyJobRows(connection, QStringLiteral("automation_jobs"), rebuilt);
        connection.executeScript(QStringLiteral("DROP TABLE automation_jobs; ALTER TABLE ") + rebuilt
            + QStringLiteral(" RENAME TO automation_jobs;"));
    }
    // Done after the rebuild, so the rows go into the final table, whose schedule_id may be NULL.
    // Rows that clash with one already there are skipped, so the job in automation_jobs wins.
    if (stranded) {
        const QString strandedName = QLatin1String(strandedJobsTable);
        copyJobRows(connection, strandedName, QStringLiteral("automation_jobs"));
        connection.executeScript(QStringLiteral("DROP TABLE ") + strandedName + QLatin1Char(';'));
    }
    // Dropping a table takes its indexes along, so a rebuilt jobs table lacks its named ones until
    // this runs.
    connection.executeScript(ProjectSchemaScripts::automationJobsIndexScript());
    savepoint.release();
}

void ProjectSchema::upgradeLegacyProjectSchema(SqliteConnection& connection)
{
    // Comes first because the statements below name these columns: cells.table_id, for one, may be
    // missing in an old file.
    for (const ColumnAddition& addition : legacyColumns)
        addColumnIfMissing(connection, QLatin1String(addition.table), QLatin1String(addition.column),
            QLatin1String(addition.definition));
    // The added columns now hold their defaults for the copy; the fallbacks in copiedJobColumn
    // still serve the stranded table, to which the loop adds nothing.
    rebuildAutomationJobsIfScheduleRequired(connection);
    // A cell whose record is missing gets NULL from the subquery and stays without a table.
    connection.execute(QStringLiteral(
        "UPDATE cells SET table_id = (SELECT records.table_id FROM records WHERE records.id = cells.record_id) "
        "WHERE table_id IS NULL OR table_id = ''"));
    TypedValueBackfill::backfillTypedCellValues(connection);
    // Raises the number but does not lower it. NULL is named separately because a comparison with
    // NULL is not true, and such a row would be passed over.
    connection.execute(
        QStringLiteral("UPDATE project_meta SET schema_version = ? WHERE schema_version < ? OR schema_version IS NULL"),
        { ProjectSchemaScripts::currentVersion, ProjectSchemaScripts::currentVersion });
}

void ProjectSchema::migrateProjectSchema(SqliteConnection& connection)
{
    // A newer version's file is not brought to this version's rules: nothing is written.
    ProjectFileCheck::refuseNewerSchema(connection, ProjectSchemaScripts::currentVersion);
    // A new file has no migration rows, so it counts as not current and takes the upgrade too,
    // which skips the columns it finds there.
    const bool current = isProjectSchemaCurrent(connection);
    // Runs before the upgrade, which alters and updates tables and would fail on a missing one.
    connection.executeScript(ProjectSchemaScripts::tableScript());
    // The version does not tell how schedule_id is declared or whether a stranded table is left,
    // so a current file is checked for these as well.
    if (!current)
        upgradeLegacyProjectSchema(connection);
    else
        rebuildAutomationJobsIfScheduleRequired(connection);
    dropNarrowerIndexes(connection);
    dropTextKeyIndexes(connection);
    connection.executeScript(ProjectSchemaScripts::indexScript());
    // Written after the steps above, so a failure in one leaves the version unrecorded and the
    // next run goes through them again. OR IGNORE skips a row that clashes with a stored one,
    // which keeps its first applied_at.
    connection.execute(
        QStringLiteral("INSERT OR IGNORE INTO schema_migrations(version, name, applied_at) VALUES (?, ?, ?)"),
        { ProjectSchemaScripts::currentVersion, QStringLiteral("initial_project_schema"),
            TimeStamps::nowMilliseconds() });
    TextSortKeys::attach(connection);
}

} // namespace zavovoz
