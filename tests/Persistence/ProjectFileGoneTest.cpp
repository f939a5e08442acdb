// A project file removed or replaced while its long-lived connection is open: writes that
// carry part of the project are refused, a save writes the whole project anew at the path.
#include "Persistence/Connections/ProjectFileGoneError.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Support/TimeStamps.h"
#include "TestSupport/TemporaryFolder.h"

#include "Model/Automation/AutomationRunResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Items with three named records, and People whose Owns field links to them.
Workbook linkedWorkbook()
{
    SpreadsheetSheet items;
    items.setName(QStringLiteral("Items"));
    items.setUsesHeaderRow(true);
    items.setColumnCountHint(1);
    items.setFieldName(1, QStringLiteral("Name"));
    for (qint64 row = 2; row <= 4; ++row)
        items.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(row - 1)));
    items.ensureStableIdentifiers();
    SpreadsheetSheet people;
    people.setName(QStringLiteral("People"));
    people.setUsesHeaderRow(true);
    people.setColumnCountHint(2);
    people.setFieldName(1, QStringLiteral("Name"));
    people.setFieldName(2, QStringLiteral("Owns"));
    people.mutableColumnTypes().insert(2, SheetColumnType::linkedRecord);
    FieldOptions link;
    link.linkedRecord = LinkedRecordFieldOptions(items.id(), std::nullopt, true, items.fieldID(1));
    people.mutableFieldOptions().insert(2, link);
    people.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ana")));
    people.ensureStableIdentifiers();
    const QList<WorkbookRecordLink> links
        = { { *people.recordID(2), *people.fieldID(2), { *items.recordID(2), *items.recordID(4) } } };
    return Workbook(1, QStringLiteral("Stock"), { items, people }, 0, {}, links);
}

ProjectDirtySet cellChange(const SpreadsheetSheet& table, const CellAddress& address)
{
    ProjectDirtySet dirty;
    dirty.tableID = table.id();
    dirty.changedCells.insert(address);
    return dirty;
}

// A library project of linkedWorkbook() in a temporary folder, whose first save (the first
// item renamed "First") has opened the file's long-lived write connection.
struct SavedProject {
    SavedProject()
        : repository(ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")))
        , projectID(repository.createProject(linkedWorkbook()))
        , open(repository.loadWorkbook(projectID))
        , path(repository.projectLocation(projectID).dbPath)
        , items(open.sheets().at(0))
    {
        items.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("First")));
        open.mutableSheets()[0] = items;
        repository.saveWorkbook(open, projectID, cellChange(items, CellAddress(2, 1)));
    }

    const zavovoz::testing::TemporaryFolder folder;
    const ProjectRepository repository;
    const QUuid projectID;
    Workbook open;
    const QString path;
    SpreadsheetSheet items;
};

TEST(ProjectFileGone, PartialWritesAreRefusedAndASaveWritesTheWholeProjectAnew)
{
    const struct Case {
        const char* what;
        std::function<void(const QString& path)> remove;
    } cases[] = {
        { "the file", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); } },
        { "the folder", [](const QString& path) { ASSERT_TRUE(QFileInfo(path).dir().removeRecursively()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedProject project;
        const ProjectRepository& repository = project.repository;
        const QUuid& projectID = project.projectID;
        Workbook& open = project.open;
        const QString& path = project.path;
        SpreadsheetSheet& items = project.items;

        c.remove(path);
        const QList<TableCellValueWrite> writes = { { *items.recordID(3), *items.fieldID(1), QStringLiteral("x") } };
        EXPECT_THROW(repository.applyCellValueWritesAsync(writes, projectID).waitForFinished(), ProjectFileGoneError);
        EXPECT_FALSE(QFileInfo::exists(path));

        // One cell changed; the file takes the whole project, links included.
        items.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Second")));
        open.mutableSheets()[0] = items;
        repository.saveWorkbook(open, projectID, cellChange(items, CellAddress(3, 1)));
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository.libraryPath());
        const Workbook file = fresh.loadWorkbook(projectID);
        EXPECT_EQ(file.sheets().at(0).rawValue(2, 1), QStringLiteral("First"));
        EXPECT_EQ(file.sheets().at(0).rawValue(3, 1), QStringLiteral("Second"));
        EXPECT_EQ(file.sheets().at(0).rawValue(4, 1), QStringLiteral("Item 3"));
        EXPECT_EQ(file.sheets().at(1).rawValue(2, 1), QStringLiteral("Ana"));
        EXPECT_EQ(file.recordLinks(), open.recordLinks());
        const QStringList leftovers = QFileInfo(path).dir().entryList({ QStringLiteral("*.rebuild-*") });
        EXPECT_TRUE(leftovers.isEmpty());

        // The connection on the new file takes the next partial write.
        EXPECT_NO_THROW(repository.applyCellValueWritesAsync(writes, projectID).waitForFinished());
        EXPECT_EQ(fresh.loadWorkbook(projectID).sheets().at(0).rawValue(3, 1), QStringLiteral("x"));
    }
}

TEST(ProjectFileGone, RunHistoryIsRefusedUntilASaveHasWrittenTheProjectAnew)
{
    SavedProject project;
    const ProjectRepository& repository = project.repository;
    const QUuid& projectID = project.projectID;
    const Workbook& open = project.open;
    const QString& path = project.path;
    const SpreadsheetSheet& items = project.items;

    AutomationRunResult shown;
    shown.automationID = QUuid::createUuid();
    shown.automationName = QStringLiteral("Notify");
    shown.action = AutomationAction::make();
    shown.action->kind = AutomationActionKind::showNotification;
    shown.status = AutomationRunStatus::applied;
    shown.trigger = AutomationRunTrigger::make(AutomationRunEventKind::recordUpdated, items.id(), std::nullopt,
        std::nullopt, std::nullopt, *items.recordID(2), 0);
    const QDateTime started = TimeStamps::fromMilliseconds(1'700'000'000'000);
    const QList<AutomationRunStore::Run> runs = { { { shown }, open, open, { started, started.addMSecs(5), 5 } } };
    const AutomationRunStore& history = repository.automationRuns();

    // Rows of a project whose file is gone would be the only content of a new file there.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_THROW(history.recordAutomationRunsAndPrune(runs, projectID, 1000, 200), ProjectFileGoneError);
    EXPECT_NE(
        history.recordAutomationRunsAndPrune(QList<AutomationRunStore::Run>(), projectID, 1000, 200), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path));

    repository.saveWorkbook(open, projectID, cellChange(items, CellAddress(2, 1)));
    EXPECT_EQ(history.recordAutomationRunsAndPrune(runs, projectID, 1000, 200), std::nullopt);
    const QList<AutomationRunLogItem> kept = history.automationRunLog(projectID, 10);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.constFirst().automationName, QStringLiteral("Notify"));
    EXPECT_EQ(repository.loadWorkbook(projectID).sheets().at(0).rawValue(2, 1), QStringLiteral("First"));
}

} // namespace
