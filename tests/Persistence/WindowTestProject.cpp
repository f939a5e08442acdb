/*
 * Creates a project on disk and fills it with known rows for the tests to build on. The
 * constructor opens the repository and the project database and stores one row for the project in
 * each of the two databases. The adding methods insert through that one project connection and
 * return fresh ids, which later calls take to tie fields and records to tables, and cells and
 * links to records. Reading back goes two ways: a plain query for one number, or a full load
 * through the repository.
 */
#include "WindowTestProject.h"

#include "Persistence/Repository/TableCellValueWrite.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

namespace zavovoz::testing {

// The folder is declared before the repository and the database, so its path is ready here and it
// is destroyed after both of them.
WindowTestProject::WindowTestProject()
    : m_repository(std::make_unique<ProjectRepository>(
        ProjectRepository::Location::libraryFile, m_folder.filePath(QStringLiteral("Library/library.db"))))
    , m_projectID(QUuid::createUuid())
{
    BusyRetryPolicy quick;
    // A write that meets a lock gives up after about 1.5 seconds, which keeps tests of a busy
    // database short.
    quick.deadline = std::chrono::milliseconds(1500);
    quick.busyTimeoutMilliseconds = 200;
    m_repository->setBusyRetryPolicy(quick);
    m_databasePath = m_repository->projectsDirectory() + QLatin1Char('/') + UuidText::format(m_projectID)
        + QStringLiteral("/project.db");
    m_database = std::make_unique<ProjectDatabase>(m_repository->openProjectDatabase(m_databasePath));
    // The time stamps start at 0, so a test can tell whether a later write stamped the project.
    connection().execute(QStringLiteral("INSERT INTO project_meta (id, schema_version, name, created_at, updated_at) "
                                        "VALUES (?, 5, 'Test', 0, 0)"),
        { SqlValue::uuid(m_projectID) });
    // The library row carries the same path that was opened above, tying the project's id to this
    // file.
    m_repository->withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(QStringLiteral("INSERT INTO projects (id, name, db_path, created_at, updated_at) "
                                       "VALUES (?, 'Test', ?, 0, 0)"),
            { SqlValue::uuid(m_projectID), SqlValue(m_databasePath) });
    });
}

QUuid WindowTestProject::addTable(const QString& name)
{
    const QUuid id = QUuid::createUuid();
    // Tables all get order_index 0, so no test should count on an order between them.
    connection().execute(QStringLiteral("INSERT INTO app_tables (id, name, order_index, created_at, updated_at) "
                                        "VALUES (?, ?, 0, 0, 0)"),
        { SqlValue::uuid(id), SqlValue(name) });
    return id;
}

QUuid WindowTestProject::addField(
    const QUuid& tableID, const QString& name, SheetColumnType type, const std::optional<QString>& optionsJSON)
{
    const QUuid id = QUuid::createUuid();
    // A table not seen before starts at 0.0, so its first field gets 0, the second 1, and each
    // table counts for itself.
    const double order = m_nextOrder[tableID]++;
    connection().execute(QStringLiteral("INSERT INTO fields (id, table_id, name, field_type, order_index, "
                                        "options_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
        { SqlValue::uuid(id), SqlValue::uuid(tableID), SqlValue(name), SqlValue(rawValue(type)), SqlValue(order),
            SqlValue::optionalText(optionsJSON) });
    return id;
}

QUuid WindowTestProject::addRecord(const QUuid& tableID, qint64 createdAtMs, qint64 updatedAtMs)
{
    const QUuid id = QUuid::createUuid();
    // The count includes soft-deleted records, so their places are not given out again: with two
    // rows stored, the next record gets 2.
    const qint64 order
        = count(QStringLiteral("SELECT COUNT(*) FROM records WHERE table_id = ?"), { SqlValue::uuid(tableID) });
    connection().execute(QStringLiteral("INSERT INTO records (id, table_id, order_index, created_at, updated_at) "
                                        "VALUES (?, ?, ?, ?, ?)"),
        { SqlValue::uuid(id), SqlValue::uuid(tableID), SqlValue(double(order)), SqlValue(createdAtMs),
            SqlValue(updatedAtMs) });
    return id;
}

void WindowTestProject::setCell(const QUuid& recordID, const QUuid& fieldID, const QString& rawValue)
{
    // Unlike the inserts above, this stamps the record and the project with the current time,
    // replacing the times given to addRecord. A blank text leaves no cell.
    m_repository->applyCellValueWrites({ TableCellValueWrite { recordID, fieldID, rawValue } }, m_projectID,
        connection(), QDateTime::currentDateTimeUtc());
}

void WindowTestProject::addLink(const QUuid& sourceRecordID, const QUuid& sourceFieldID, const QUuid& targetRecordID,
    double orderIndex, const std::optional<QUuid>& inverseFieldID)
{
    connection().execute(QStringLiteral("INSERT INTO record_links (id, source_field_id, source_record_id, "
                                        "target_record_id, inverse_field_id, order_index, created_at, updated_at) "
                                        "VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
        { SqlValue::uuid(QUuid::createUuid()), SqlValue::uuid(sourceFieldID), SqlValue::uuid(sourceRecordID),
            SqlValue::uuid(targetRecordID), SqlValue::optionalUuid(inverseFieldID), SqlValue(orderIndex) });
}

SpreadsheetSheet WindowTestProject::loadedSheet(const QUuid& tableID)
{
    const Workbook workbook = repository().loadWorkbook(projectID());
    for (SpreadsheetSheet sheet : workbook.sheets())
        if (sheet.id() == tableID) {
            // The first `stored` ids are kept, which relies on stored records coming before the
            // added ones. Soft-deleted rows count too, so call this only while the table's records
            // are live.
            const qint64 stored
                = count(QStringLiteral("SELECT COUNT(*) FROM records WHERE table_id = ?"), { SqlValue::uuid(tableID) });
            sheet.setRecordIDs(sheet.recordIDs().mid(0, stored));
            return sheet;
        }
    // This failure does not stop the test: the caller goes on with a default sheet.
    ADD_FAILURE() << "table not loaded";
    return {};
}

qint64 WindowTestProject::count(const QString& sql, const QList<SqlValue>& bindings)
{
    // Without a row the result stays 0, so a 0 can also mean that nothing matched.
    qint64 result = 0;
    connection().queryFirst(sql, bindings, [&result](const SqliteRow& row) { result = RowReaders::rowInt(row, 0); });
    return result;
}

} // namespace zavovoz::testing
