#pragma once
// Reads a project file into memory: the whole workbook, the open shell shown before the
// workbook arrives, and the stored rows (fields, views, records, cells, links) they are built
// from. Runs synchronously on the caller's thread (and connection, where one is passed) and
// throws on failure. The repository owns this and must outlive it.

#include "Model/Automation/Automation.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectLocation.h"
#include "Persistence/Repository/ProjectOpenShell.h"
#include "Persistence/Repository/ProjectTableSummary.h"
#include "Persistence/Stored/StoredCell.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Stored/StoredProjectMeta.h"
#include "Persistence/Stored/StoredProjectModel.h"
#include "Persistence/Stored/StoredRecord.h"
#include "Persistence/Stored/StoredRecordLink.h"
#include "Persistence/Stored/StoredTable.h"
#include "Persistence/Stored/StoredTableView.h"

#include <QList>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class ProjectRepository;
class SqliteConnection;

class ProjectReader {
public:
    explicit ProjectReader(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    Workbook loadWorkbook(const QUuid& projectID) const;
    // `whileBusy`, when given, is called (on the reading thread) before the read waits for
    // another connection's hold on the file, which it takes once it goes.
    ProjectOpenShell loadOpenShell(const QUuid& projectID, ShellRecordCounts counts = ShellRecordCounts::counted,
        const std::function<void()>& whileBusy = {}) const;

    // --- stored rows of a project, on the caller's connection ---
    static QList<StoredField> loadFields(const QUuid& tableID, SqliteConnection& connection);
    static QList<StoredTableView> loadViews(const QUuid& tableID, SqliteConnection& connection);
    static qint64 recordCount(const QUuid& tableID, SqliteConnection& connection);
    static QList<StoredRecord> loadRecords(const QUuid& tableID, SqliteConnection& connection);
    static QList<StoredCell> loadCells(const QUuid& tableID, SqliteConnection& connection);
    static QList<StoredRecordLink> loadStoredRecordLinks(SqliteConnection& connection);
    static StoredProjectModel loadStoredProjectModel(SqliteConnection& connection);
    // Sorted by order, creation time and id text, each normalised, renumbered from 0.
    static QList<Automation> normalizedAutomationOrder(const QList<Automation>& automations);
    // `fieldIDs` are the table's field ids in field order (column = position + 1).
    static SheetView sheetView(const StoredTableView& view, const QList<QUuid>& fieldIDs);
    // Builds a table from the model's per-record cells (tables that links point at keep them).
    static SpreadsheetSheet materializeSheet(const StoredTable& table, const StoredProjectModel& model);

private:
    Workbook readWorkbook(const QUuid& projectID, SqliteConnection& connection) const;
    ProjectOpenShell readOpenShell(const QUuid& projectID, const ProjectLocation& location,
        ShellRecordCounts counts = ShellRecordCounts::counted) const;
    static void requireProjectFile(const ProjectLocation& location);
    static std::optional<StoredProjectMeta> loadProjectMeta(const QUuid& projectID, SqliteConnection& connection);
    static QList<ProjectTableSummary> loadTableSummaries(
        SqliteConnection& connection, ShellRecordCounts counts = ShellRecordCounts::counted);

    const ProjectRepository& m_repository;
};

} // namespace zavovoz
