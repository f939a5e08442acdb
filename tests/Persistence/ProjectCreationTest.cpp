// Creating projects in the library and opening them.

#include "LockHolder.h"
#include "ProjectContentFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/UuidText.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zavovoz;
using namespace std::chrono_literals;
using zavovoz::testing::ProjectContentFixture;

namespace {

class ProjectCreation : public ::testing::Test {
protected:
    qint64 count(const QUuid& project, const QString& sql, const QList<SqlValue>& bindings = {})
    {
        return ProjectContentFixture::count(repository, project, sql, bindings);
    }

    std::optional<qint64> lastOpenedAt(const QUuid& project)
    {
        return repository.readLibrary([&](SqliteConnection& library) {
            std::optional<qint64> time;
            library.queryFirst("SELECT last_opened_at FROM projects WHERE id = ?", { SqlValue::uuid(project) },
                [&](const SqliteRow& row) { time = RowReaders::rowOptionalInt(row, 0); });
            return time;
        });
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
};

TEST_F(ProjectCreation, aBlankProjectHoldsExactlyTheStarterTable)
{
    const QUuid project = repository.createBlankProject();
    const QString path = ProjectContentFixture::databasePath(repository, project);
    EXPECT_EQ(path, repository.projectsDirectory() + "/" + UuidText::format(project) + "/project.db");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(repository.listProjects().value(0).name, "Untitled");
    EXPECT_EQ(repository.readLibrary([&](SqliteConnection& library) {
        qint64 rows = 0;
        library.queryFirst("SELECT COUNT(*) FROM projects WHERE storage_mode = 'local_only' AND "
                           "sync_status = 'not_enabled' AND last_opened_at IS NULL AND created_at = updated_at",
            {}, [&](const SqliteRow& row) { rows = RowReaders::rowInt(row, 0); });
        return rows;
    }),
        1);

    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM project_meta WHERE schema_version = 5 AND name = 'Untitled'"), 1);
    EXPECT_EQ(count(project, "SELECT MAX(version) FROM schema_migrations"), 5);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM app_tables WHERE name = 'Table'"), 1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM records"), 31);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM cells"), 0);
    EXPECT_EQ(count(project,
                  "SELECT COUNT(*) FROM table_views WHERE name = 'All' AND is_default = 1 AND "
                  "view_type = 'grid'"),
        1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM table_views"), 1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM record_links"), 0);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM automations"), 0);

    const SpreadsheetSheet table = repository.openProject(project).sheets().at(0);
    EXPECT_EQ(table.name(), "Table");
    EXPECT_EQ(table.rawValue(1, 1), "Name");
    EXPECT_EQ(table.rawValue(1, 2), "Status");
    EXPECT_EQ(table.rawValue(1, 3), "Date");
    EXPECT_EQ(table.rawValue(1, 4), "Notes");
    EXPECT_EQ(table.columnTypes(),
        (QMap<qint64, SheetColumnType> { { 1, SheetColumnType::text }, { 2, SheetColumnType::singleSelect },
            { 3, SheetColumnType::date }, { 4, SheetColumnType::text } }));
    EXPECT_EQ(table.recordIDs().size(), 31);
    EXPECT_EQ(table.activeView().name, "All");
    EXPECT_TRUE(lastOpenedAt(project));
}

TEST_F(ProjectCreation, namesAreMadeUniqueInTheLibrary)
{
    const QUuid first = repository.createStarterProject("Plan");
    const QUuid second
        = repository.createProject(Workbook(1, "  plan ", { ProjectRepository::makeStarterTable() }, 0, {}, {}));
    const QUuid blank = repository.createStarterProject("   ");
    EXPECT_EQ(repository.projectLocation(first).name, "Plan");
    EXPECT_EQ(repository.projectLocation(second).name, "plan 2");
    EXPECT_EQ(repository.projectLocation(blank).name, "Untitled");
    EXPECT_EQ(count(second, "SELECT COUNT(*) FROM project_meta WHERE name = 'plan 2'"), 1);
}

TEST_F(ProjectCreation, openingStillGivesTheWorkbookWhenTheLibraryStaysLocked)
{
    const QUuid project = repository.createProject(ProjectContentFixture::richWorkbook());
    repository.setBusyRetryPolicy(BusyRetryPolicy { 300ms, 50ms, 0 });
    ::testing::internal::CaptureStderr();
    Workbook workbook;
    {
        zavovoz::testing::LockHolder library(repository.libraryPath(), 3s);
        workbook = repository.openProject(project);
        library.release();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(workbook.name(), "Lab notes");
    EXPECT_FALSE(lastOpenedAt(project));
    EXPECT_NE(log.find("[Zavovoz][ProjectRepository] Project recently-opened update failed project_id="
                  + UuidText::format(project).toStdString() + " error=\""),
        std::string::npos)
        << log;
}

} // namespace
