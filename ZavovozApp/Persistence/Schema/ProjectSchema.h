#pragma once
// Creates and upgrades the schema of a project file (current version 5). Runs on the
// caller's connection and thread, statement by statement, with the file's write gate held
// by the caller; the automation_jobs rebuild is the one step that runs in a savepoint.

#include <QString>

namespace zavovoz {

class SqliteConnection;

class ProjectSchema {
public:
    // Tables, then the legacy upgrade when the file is not current, then indexes (widened ones
    // held in an earlier form built anew), then the version row (5, "initial_project_schema", now) with INSERT OR
    // IGNORE, then the derived text sort keys (TextSortKeys::attach).
    static void migrateProjectSchema(SqliteConnection& connection);
    static void upgradeLegacyProjectSchema(SqliteConnection& connection);

    // True when schema_migrations exists and its highest version is above 4.
    static bool isProjectSchemaCurrent(SqliteConnection& connection);
    // ALTER TABLE ... ADD COLUMN unless PRAGMA table_info lists the exact name. Table and
    // column names are the program's own constants.
    static void addColumnIfMissing(
        SqliteConnection& connection, const QString& table, const QString& column, const QString& definition);
    // Rebuilds automation_jobs when its schedule_id is declared NOT NULL, and carries over
    // the rows of a table that an interrupted earlier rebuild left as automation_jobs_v3.
    static void rebuildAutomationJobsIfScheduleRequired(SqliteConnection& connection);

    // Drops each index that the schema has since reshaped and that the file still holds in
    // an earlier form, so that the index script that follows builds it anew over the same rows,
    // and the indexes the schema has retired.
    static void dropNarrowerIndexes(SqliteConnection& connection);
    // Drops the text key indexes of earlier files, which called a function of this program.
    static void dropTextKeyIndexes(SqliteConnection& connection);

    static bool tableExists(SqliteConnection& connection, const QString& table);
};

} // namespace zavovoz
