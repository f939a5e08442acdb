#pragma once
// A project on disk for the window and write tests: a repository in a temporary folder, one
// library row, and a project file whose tables, fields, records and links are written with
// plain statements. Cells go through the repository's own cell writes, so every cell row
// carries the typed shadow values of the real writers. Test thread only.

#include "Persistence/Repository/ProjectRepository.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace zavovoz::testing {

class WindowTestProject {
public:
    WindowTestProject();

    ProjectRepository& repository() { return *m_repository; }
    SqliteConnection& connection() { return m_database->connection(); }
    const QUuid& projectID() const { return m_projectID; }
    const QString& databasePath() const { return m_databasePath; }

    QUuid addTable(const QString& name = QStringLiteral("Table"));
    QUuid addField(const QUuid& tableID, const QString& name, SheetColumnType type,
        const std::optional<QString>& optionsJSON = std::nullopt);
    // Records are appended at the end of their table with the given times.
    QUuid addRecord(const QUuid& tableID, qint64 createdAtMs = 1000, qint64 updatedAtMs = 1000);
    void setCell(const QUuid& recordID, const QUuid& fieldID, const QString& rawValue);
    void addLink(const QUuid& sourceRecordID, const QUuid& sourceFieldID, const QUuid& targetRecordID,
        double orderIndex, const std::optional<QUuid>& inverseFieldID = std::nullopt);
    // The table in memory as the project loads it, without the records the grid's minimum
    // rows add.
    SpreadsheetSheet loadedSheet(const QUuid& tableID);
    // The number of rows `sql` counts (first column of the first row).
    qint64 count(const QString& sql, const QList<SqlValue>& bindings = {});

private:
    TemporaryFolder m_folder;
    std::unique_ptr<ProjectRepository> m_repository;
    std::unique_ptr<ProjectDatabase> m_database;
    QUuid m_projectID;
    QString m_databasePath;
    QHash<QUuid, double> m_nextOrder;
};

} // namespace zavovoz::testing
