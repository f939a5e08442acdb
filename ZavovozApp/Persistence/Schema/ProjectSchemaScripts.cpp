/*
 * Keeps the project file's SQL as constant texts and hands them out either as whole scripts or as
 * parts cut from them. The table script joins three constants, and the definition of
 * automation_jobs is put together around a table name given by the caller. The index script joins
 * two constants and is also the source of the statement lists: the full list is read from its
 * lines, the cells list is filtered from the full one, and storedForm turns an entry into the text
 * to compare with sqlite_master. Nothing here touches a connection. The table script has to run
 * before the index script, because SQLite refuses an index on a table that does not exist.
 */
#include "Persistence/Schema/ProjectSchemaScripts.h"

#include <QChar>
#include <QStringList>

namespace zavovoz {

namespace {

// IF NOT EXISTS leaves a table that is already there untouched, columns included, so a column
// added here reaches new files only and older ones need an ALTER TABLE. Deletion marks are
// ordinary values: setting deleted_at fires no ON DELETE action, and a marked cell still holds its
// (record_id, field_id) place, so a second row for that pair conflicts. A row of automation_runs
// carries automation_name itself, because its automation_id becomes NULL when the automation's row
// is deleted and the run stays.
const char* const tableStatements = R"SQL(
CREATE TABLE IF NOT EXISTS schema_migrations (
    version INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    applied_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS project_meta (
    id TEXT PRIMARY KEY,
    schema_version INTEGER NOT NULL,
    name TEXT NOT NULL,
    active_table_id TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER
);
CREATE TABLE IF NOT EXISTS app_tables (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    order_index REAL NOT NULL DEFAULT 0,
    active_view_id TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER
);
CREATE TABLE IF NOT EXISTS fields (
    id TEXT PRIMARY KEY,
    table_id TEXT NOT NULL,
    name TEXT NOT NULL,
    field_type TEXT NOT NULL,
    order_index REAL NOT NULL DEFAULT 0,
    width REAL,
    options_json TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER,
    FOREIGN KEY (table_id) REFERENCES app_tables(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS records (
    id TEXT PRIMARY KEY,
    table_id TEXT NOT NULL,
    order_index REAL NOT NULL DEFAULT 0,
    height REAL,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER,
    FOREIGN KEY (table_id) REFERENCES app_tables(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS cells (
    id TEXT PRIMARY KEY,
    table_id TEXT NOT NULL,
    record_id TEXT NOT NULL,
    field_id TEXT NOT NULL,
    raw_value TEXT,
    typed_value_json TEXT,
    computed_value TEXT,
    ai_result_json TEXT,
    error_value TEXT,
    version INTEGER NOT NULL DEFAULT 1,
    typed_text TEXT,
    typed_number REAL,
    typed_date_ms INTEGER,
    typed_bool INTEGER,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER,
    FOREIGN KEY (table_id) REFERENCES app_tables(id) ON DELETE CASCADE,
    FOREIGN KEY (record_id) REFERENCES records(id) ON DELETE CASCADE,
    FOREIGN KEY (field_id) REFERENCES fields(id) ON DELETE CASCADE,
    UNIQUE(record_id, field_id)
);
CREATE TABLE IF NOT EXISTS table_views (
    id TEXT PRIMARY KEY,
    table_id TEXT NOT NULL,
    name TEXT NOT NULL,
    view_type TEXT NOT NULL DEFAULT 'grid',
    order_index REAL NOT NULL DEFAULT 0,
    filters_json TEXT,
    sorts_json TEXT,
    hidden_field_ids_json TEXT,
    field_order_json TEXT,
    field_widths_json TEXT,
    options_json TEXT,
    search_text TEXT NOT NULL DEFAULT '',
    frozen_column_count INTEGER NOT NULL DEFAULT 0,
    row_density REAL NOT NULL DEFAULT 1,
    is_default INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER,
    FOREIGN KEY (table_id) REFERENCES app_tables(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS record_links (
    id TEXT PRIMARY KEY,
    source_field_id TEXT NOT NULL,
    source_record_id TEXT NOT NULL,
    target_record_id TEXT NOT NULL,
    inverse_field_id TEXT,
    order_index REAL NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER,
    FOREIGN KEY (source_field_id) REFERENCES fields(id) ON DELETE CASCADE,
    FOREIGN KEY (source_record_id) REFERENCES records(id) ON DELETE CASCADE,
    FOREIGN KEY (target_record_id) REFERENCES records(id) ON DELETE CASCADE,
    FOREIGN KEY (inverse_field_id) REFERENCES fields(id) ON DELETE SET NULL
);
CREATE TABLE IF NOT EXISTS automations (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    is_enabled INTEGER NOT NULL DEFAULT 0,
    order_index REAL NOT NULL DEFAULT 0,
    trigger_kind TEXT NOT NULL,
    trigger_table_id TEXT,
    trigger_field_id TEXT,
    action_kind TEXT NOT NULL,
    action_target_table_id TEXT,
    action_target_field_id TEXT,
    action_value_template TEXT NOT NULL DEFAULT '',
    config_json TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER,
    last_run_at INTEGER,
    last_run_status TEXT,
    FOREIGN KEY (trigger_table_id) REFERENCES app_tables(id) ON DELETE SET NULL,
    FOREIGN KEY (trigger_field_id) REFERENCES fields(id) ON DELETE SET NULL,
    FOREIGN KEY (action_target_table_id) REFERENCES app_tables(id) ON DELETE SET NULL,
    FOREIGN KEY (action_target_field_id) REFERENCES fields(id) ON DELETE SET NULL
);
CREATE TABLE IF NOT EXISTS automation_runs (
    id TEXT PRIMARY KEY,
    automation_id TEXT,
    automation_name TEXT NOT NULL,
    status TEXT NOT NULL,
    started_at INTEGER NOT NULL,
    finished_at INTEGER,
    duration_ms INTEGER,
    trigger_kind TEXT NOT NULL,
    trigger_table_id TEXT,
    trigger_field_id TEXT,
    trigger_record_id TEXT,
    action_kind TEXT NOT NULL,
    target_table_id TEXT,
    target_record_id TEXT,
    target_field_id TEXT,
    rendered_value TEXT,
    old_raw_value TEXT,
    old_computed_value TEXT,
    new_raw_value TEXT,
    new_computed_value TEXT,
    trigger_context_json TEXT,
    action_result_json TEXT,
    error_message TEXT,
    FOREIGN KEY (automation_id) REFERENCES automations(id) ON DELETE SET NULL
);
CREATE TABLE IF NOT EXISTS automation_schedules (
    id TEXT PRIMARY KEY,
    automation_id TEXT NOT NULL,
    frequency TEXT NOT NULL,
    interval_value INTEGER NOT NULL DEFAULT 1,
    time_zone_identifier TEXT NOT NULL,
    starts_at INTEGER NOT NULL,
    next_run_at INTEGER NOT NULL,
    last_run_at INTEGER,
    missed_run_policy TEXT NOT NULL DEFAULT 'runOnce',
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER,
    FOREIGN KEY (automation_id) REFERENCES automations(id) ON DELETE CASCADE
);
)SQL";

// Not part of the stored format: the process behind each lease owner of automation_jobs, so that
// a lease whose process has ended on this machine is taken over at once rather than when it
// runs out. Losing it costs nothing but that; rows go with their ended processes.
const char* const leaseHolderStatements = R"SQL(
CREATE TABLE IF NOT EXISTS automation_lease_holders (
    lease_owner TEXT PRIMARY KEY,
    process TEXT NOT NULL,
    recorded_at INTEGER NOT NULL
);
)SQL";

// Starts at the space before the opening parenthesis, so that the text can follow any table name.
// A NULL schedule_id passes its foreign key, which allows jobs that belong to no schedule.
// unique_key admits one row per key, and a row marked deleted still counts. A change of columns
// here has to be made in automationJobsColumns as well.
const char* const automationJobsBody = R"SQL( (
    id TEXT PRIMARY KEY,
    automation_id TEXT NOT NULL,
    schedule_id TEXT,
    trigger_table_id TEXT NOT NULL,
    trigger_record_id TEXT,
    scheduled_for INTEGER NOT NULL,
    unique_key TEXT NOT NULL UNIQUE,
    status TEXT NOT NULL,
    attempt_count INTEGER NOT NULL DEFAULT 0,
    lease_owner TEXT,
    lease_expires_at INTEGER,
    error_message TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    started_at INTEGER,
    finished_at INTEGER,
    deleted_at INTEGER,
    kind TEXT NOT NULL DEFAULT 'scheduled',
    trigger_payload_json TEXT,
    FOREIGN KEY (automation_id) REFERENCES automations(id) ON DELETE CASCADE,
    FOREIGN KEY (schedule_id) REFERENCES automation_schedules(id) ON DELETE CASCADE,
    FOREIGN KEY (trigger_table_id) REFERENCES app_tables(id) ON DELETE CASCADE,
    FOREIGN KEY (trigger_record_id) REFERENCES records(id) ON DELETE SET NULL
);
)SQL";

// The cells' own key and their one-cell-per-field rule find a record's cells; the text index,
// which holds every cell, finds a field's. The number index holds every cell too, with the flag
// copy beside the number, so that the cells of a number or flag field without their copy are
// one range of it; the date and flag indexes hold only the cells with their copy, since a
// table's other fields leave it NULL in every row. A record's table, deletion and place
// beside its id answer the lookups of many records by id from the index alone.
const char* const indexStatements = R"SQL(
CREATE INDEX IF NOT EXISTS idx_app_tables_order ON app_tables(deleted_at, order_index);
CREATE INDEX IF NOT EXISTS idx_fields_table ON fields(table_id, deleted_at, order_index);
CREATE INDEX IF NOT EXISTS idx_records_table ON records(table_id, deleted_at, order_index);
CREATE INDEX IF NOT EXISTS idx_records_id_order ON records(id, table_id, deleted_at, order_index);
CREATE INDEX IF NOT EXISTS idx_cells_typed_text ON cells(field_id, deleted_at, typed_text COLLATE NOCASE, record_id);
CREATE INDEX IF NOT EXISTS idx_cells_typed_number ON cells(field_id, deleted_at, typed_number, typed_bool, record_id);
CREATE INDEX IF NOT EXISTS idx_cells_typed_date ON cells(field_id, deleted_at, typed_date_ms) WHERE typed_date_ms IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_cells_typed_bool ON cells(field_id, deleted_at, typed_bool, record_id) WHERE typed_bool IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_table_views_table ON table_views(table_id, deleted_at, order_index);
CREATE INDEX IF NOT EXISTS idx_record_links_source ON record_links(source_record_id, source_field_id, deleted_at, order_index);
CREATE INDEX IF NOT EXISTS idx_record_links_inverse ON record_links(target_record_id, inverse_field_id, deleted_at, order_index);
CREATE INDEX IF NOT EXISTS idx_record_links_source_field ON record_links(source_field_id);
CREATE INDEX IF NOT EXISTS idx_record_links_inverse_field ON record_links(inverse_field_id);
CREATE INDEX IF NOT EXISTS idx_automations_order ON automations(deleted_at, order_index);
CREATE INDEX IF NOT EXISTS idx_automations_trigger ON automations(trigger_kind, trigger_table_id, trigger_field_id, deleted_at);
CREATE INDEX IF NOT EXISTS idx_automation_runs_recent ON automation_runs(started_at DESC);
CREATE INDEX IF NOT EXISTS idx_automation_runs_automation ON automation_runs(automation_id, started_at DESC);
CREATE INDEX IF NOT EXISTS idx_automation_runs_trigger_record ON automation_runs(trigger_record_id, started_at DESC);
CREATE INDEX IF NOT EXISTS idx_automation_schedules_due ON automation_schedules(deleted_at, next_run_at);
CREATE INDEX IF NOT EXISTS idx_automation_schedules_automation ON automation_schedules(automation_id, deleted_at);
)SQL";

// Kept apart from the other indexes because dropping a table drops its indexes too, so an
// automation_jobs built anew needs exactly these again. The ones led by schedule_id and
// automation_id also let the cascades from automation_schedules and automations find their jobs
// without reading the whole table.
const char* const jobIndexStatements = R"SQL(
CREATE INDEX IF NOT EXISTS idx_automation_jobs_claim ON automation_jobs(deleted_at, status, scheduled_for, created_at);
CREATE INDEX IF NOT EXISTS idx_automation_jobs_schedule ON automation_jobs(schedule_id, scheduled_for);
CREATE INDEX IF NOT EXISTS idx_automation_jobs_automation ON automation_jobs(automation_id, scheduled_for);
CREATE INDEX IF NOT EXISTS idx_automation_jobs_kind_status ON automation_jobs(kind, status, deleted_at, lease_expires_at);
)SQL";

} // namespace

// The pieces are joined without a separator, since each ends with its own semicolon and line
// break. automation_jobs comes after the tables its foreign keys name.
QString ProjectSchemaScripts::tableScript()
{
    // The clause travels inside the name argument: "CREATE TABLE " and "IF NOT EXISTS
    // automation_jobs" and " (" give one valid statement. The constants are plain ASCII, which
    // fromLatin1 reads unchanged; a character outside Latin-1 would come out garbled.
    return QString::fromLatin1(tableStatements)
        + automationJobsTableDefinition(QStringLiteral("IF NOT EXISTS automation_jobs"))
        + QString::fromLatin1(leaseHolderStatements);
}

// IF NOT EXISTS looks at the index name alone. An index of the same name with older columns would
// therefore stay as it is, unless it is dropped before this script runs.
QString ProjectSchemaScripts::indexScript()
{
    return QString::fromLatin1(indexStatements) + automationJobsIndexScript();
}

// A name listed here must not appear in the index script too, or the index would be dropped and
// built again in turn.
const QStringList& ProjectSchemaScripts::retiredIndexNames()
{
    // A record's cells by the unique (record_id, field_id) key, a field's by the text index.
    static const QStringList names = { QStringLiteral("idx_cells_record"), QStringLiteral("idx_cells_field") };
    return names;
}

// Built once, on the first call, and constant from then on, so the returned reference stays valid.
// It holds twenty-four entries, those of automation_jobs last.
const QList<ProjectSchemaScripts::IndexStatement>& ProjectSchemaScripts::indexStatementList()
{
    // Taken from the index script itself, so the two can never disagree.
    static const QList<IndexStatement> statements = [] {
        // The closing space belongs to the prefix, so its length, 27, is also the position where
        // the index name starts.
        static const QString prefix = QStringLiteral("CREATE INDEX IF NOT EXISTS ");
        QList<IndexStatement> found;
        for (const QString& line : indexScript().split(QLatin1Char('\n'))) {
            // Passes over the empty lines at the edges of the constants. It also means that a
            // statement must stand on one line, from the first column and with exactly this
            // opening: a wrapped one would be cut at its line break, and a CREATE UNIQUE INDEX
            // would be missing from the list.
            if (!line.startsWith(prefix))
                continue;
            // The name runs to the next space. For idx_fields_table the search starts at 27 and
            // finds the space at 43, so 16 characters are taken.
            const qsizetype nameEnd = line.indexOf(QLatin1Char(' '), prefix.size());
            // The whole line is kept with its semicolon, so an entry can be run by itself.
            found.append({ line.mid(prefix.size(), nameEnd - prefix.size()), line });
        }
        return found;
    }();
    return statements;
}

const QList<ProjectSchemaScripts::IndexStatement>& ProjectSchemaScripts::cellIndexStatements()
{
    static const QList<IndexStatement> statements = [] {
        QList<IndexStatement> found;
        // The space and the parenthesis in the pattern tie it to the table name, so neither a
        // longer table name nor an index name containing "cells" matches. Four entries do: the
        // typed text, number, date and flag indexes.
        for (const IndexStatement& index : indexStatementList())
            if (index.statement.contains(QStringLiteral(" ON cells(")))
                found.append(index);
        return found;
    }();
    return statements;
}

// Example: "CREATE INDEX IF NOT EXISTS idx_automations_order ON automations(deleted_at,
// order_index);" becomes "CREATE INDEX idx_automations_order ON automations(deleted_at,
// order_index)". SQLite keeps the rest as written, so even a change of spacing in the script makes
// the index of an existing file compare as different. The replacement works on a copy, which
// leaves the shared list entry unchanged.
QString ProjectSchemaScripts::storedForm(const IndexStatement& index)
{
    // SQLite keeps the statement without its IF NOT EXISTS clause and its closing semicolon.
    QString stored = QString(index.statement).replace(QStringLiteral("IF NOT EXISTS "), QString()).trimmed();
    // Trimming comes first, since a space after the semicolon would hide it from this test.
    if (stored.endsWith(QLatin1Char(';')))
        stored.chop(1);
    return stored;
}

// The name goes in unquoted, which is what lets it carry an IF NOT EXISTS clause, so it must be a
// constant of the program. With a bare name the statement fails if the table already exists.
QString ProjectSchemaScripts::automationJobsTableDefinition(const QString& tableName)
{
    return QStringLiteral("CREATE TABLE ") + tableName + QString::fromLatin1(automationJobsBody);
}

// These statements name automation_jobs itself, so a table built under another name must be
// renamed before they run.
QString ProjectSchemaScripts::automationJobsIndexScript() { return QString::fromLatin1(jobIndexStatements); }

// Lets a copy between two forms of the table name its columns rather than rely on their position:
// ALTER TABLE appends a new column at the end, so an older file may hold them in another order.
// The nineteen names match automationJobsBody by hand only; one left out here would be missing
// from a copy made with this list, without any error if the column has a default or allows NULL.
const QStringList& ProjectSchemaScripts::automationJobsColumns()
{
    static const QStringList columns = { QStringLiteral("id"), QStringLiteral("automation_id"),
        QStringLiteral("schedule_id"), QStringLiteral("trigger_table_id"), QStringLiteral("trigger_record_id"),
        QStringLiteral("scheduled_for"), QStringLiteral("unique_key"), QStringLiteral("status"),
        QStringLiteral("attempt_count"), QStringLiteral("lease_owner"), QStringLiteral("lease_expires_at"),
        QStringLiteral("error_message"), QStringLiteral("created_at"), QStringLiteral("updated_at"),
        QStringLiteral("started_at"), QStringLiteral("finished_at"), QStringLiteral("deleted_at"),
        QStringLiteral("kind"), QStringLiteral("trigger_payload_json") };
    return columns;
}

} // namespace zavovoz
