#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/ProjectLibraryLoadError.h"
#include "Persistence/Repository/ProjectLibraryRows.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/UuidText.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

class ProjectLibrary : public ::testing::Test {
protected:
    // A library row as the project creation writes it, with the project's own file.
    QUuid addProject(const QString& name, qint64 updatedAt, std::optional<qint64> lastOpenedAt = std::nullopt,
        const QString& storageMode = "local_only")
    {
        const QUuid id = UuidText::createOrdered();
        const QString dbPath = repository.projectsDirectory() + "/" + UuidText::format(id) + "/project.db";
        {
            ProjectDatabase database = repository.openProjectDatabase(dbPath);
            database.connection().execute(
                "INSERT INTO project_meta(id, schema_version, name, created_at, updated_at) VALUES (?, 5, ?, 1, 1)",
                { SqlValue::uuid(id), name });
        }
        repository.withLibraryTransaction([&](SqliteConnection& library) {
            library.execute(
                "INSERT INTO projects(id, name, db_path, created_at, updated_at, last_opened_at, storage_mode) "
                "VALUES (?, ?, ?, 1, ?, ?, ?)",
                { SqlValue::uuid(id), name, dbPath, updatedAt, SqlValue::optionalInteger(lastOpenedAt), storageMode });
        });
        return id;
    }

    QString uniqueName(const QString& wanted)
    {
        return repository.readLibrary(
            [&](SqliteConnection& library) { return ProjectLibraryRows::uniqueProjectName(wanted, library); });
    }

    QStringList listedNames()
    {
        QStringList names;
        for (const ProjectSummary& summary : repository.listProjects())
            names.append(summary.name);
        return names;
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
};

template <class Call> void expectProjectNotFound(Call call)
{
    try {
        call();
        FAIL() << "expected projectNotFound";
    } catch (const ProjectRepositoryError& error) {
        EXPECT_EQ(error.kind(), ProjectRepositoryError::Kind::projectNotFound);
    }
}

} // namespace

TEST_F(ProjectLibrary, UniqueNamesSkipTakenLiveLocalNames)
{
    EXPECT_EQ(uniqueName("   "), "Untitled");
    addProject("Untitled", 1);
    EXPECT_EQ(uniqueName(""), "Untitled 2");
    addProject("UNTITLED 2", 1);
    EXPECT_EQ(uniqueName("untitled"), "untitled 3");
    EXPECT_EQ(uniqueName("  Budget \n"), "Budget");

    const QUuid deleted = addProject("Budget", 1);
    repository.deleteProject(deleted);
    addProject("Plans", 1, std::nullopt, "cloud_backup");
    EXPECT_EQ(uniqueName("Budget"), "Budget");
    EXPECT_EQ(uniqueName("plans"), "plans");
}

TEST_F(ProjectLibrary, ListingOrderAndLatestProject)
{
    EXPECT_TRUE(repository.listProjects().isEmpty());
    EXPECT_EQ(repository.latestProjectID(), std::nullopt);
    addProject("Never b", 50);
    addProject("Never a", 50);
    addProject("Never newer", 90);
    const QUuid opened = addProject("Opened late", 10, 500);
    addProject("Opened early", 99, 100);
    addProject("Moved", 999, 999, "cloud_backup");
    repository.deleteProject(addProject("Deleted", 999, 999));

    EXPECT_EQ(listedNames(), (QStringList { "Opened late", "Opened early", "Never newer", "Never a", "Never b" }));
    EXPECT_EQ(repository.latestProjectID(), opened);
    const ProjectSummary first = repository.listProjects().first();
    EXPECT_EQ(first.updatedAt.toMSecsSinceEpoch(), 10);
    EXPECT_EQ(first.lastOpenedAt->toMSecsSinceEpoch(), 500);
}

TEST_F(ProjectLibrary, SoftDeleteRenameAndSaveRefresh)
{
    const QUuid id = addProject("Alpha", 10);
    const ProjectLocation location = repository.projectLocation(id);
    EXPECT_EQ(location.name, "Alpha");
    EXPECT_TRUE(QFile::exists(location.dbPath));

    repository.deleteProject(id);
    EXPECT_TRUE(listedNames().isEmpty());
    expectProjectNotFound([&] { repository.projectLocation(id); });
    expectProjectNotFound([&] { repository.deleteProject(id); });
    expectProjectNotFound([&] { repository.deleteProject(QUuid::createUuid()); });
    {
        ProjectDatabase database = repository.openProjectDatabase(location.dbPath);
        database.connection().queryFirst("SELECT deleted_at FROM project_meta", {},
            [](const SqliteRow& row) { EXPECT_GT(RowReaders::rowInt(row, 0), 0); });
    }

    // A save that lands after the delete does not bring the project back ...
    repository.refreshProjectAfterSave(id, "Alpha saved", QDateTime::fromMSecsSinceEpoch(20, Qt::UTC));
    EXPECT_TRUE(listedNames().isEmpty());
    // ... an explicit rename does.
    repository.renameProject(id, "  Beta  ", QDateTime::fromMSecsSinceEpoch(30, Qt::UTC));
    EXPECT_EQ(listedNames(), QStringList { "Beta" });
    repository.refreshProjectAfterSave(id, "Gamma", QDateTime::fromMSecsSinceEpoch(40, Qt::UTC));
    EXPECT_EQ(repository.projectLocation(id).updatedAt.toMSecsSinceEpoch(), 40);
    EXPECT_EQ(listedNames(), QStringList { "Gamma" });
    repository.renameProject(QUuid::createUuid(), "Nobody", QDateTime::currentDateTimeUtc());
}

TEST_F(ProjectLibrary, DeletingAProjectWhoseFileCannotBeWrittenStillDelistsIt)
{
    const QUuid id = addProject("Broken", 10);
    const QString folder = QFileInfo(repository.projectLocation(id).dbPath).absolutePath();
    QDir(folder).removeRecursively();
    QFile(folder).open(QIODevice::WriteOnly); // a file where the folder should be
    repository.deleteProject(id);
    EXPECT_TRUE(listedNames().isEmpty());
}

TEST_F(ProjectLibrary, MovingToTheCloudHidesTheProject)
{
    const QUuid id = addProject("Shared", 10);
    const QUuid cloud = QUuid::createUuid();
    repository.markProjectMovedToCloud(id, cloud);
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_EQ(repository.projectLocation(id).name, "Shared");
    repository.readLibrary([&](SqliteConnection& library) {
        library.queryFirst(
            "SELECT storage_mode, sync_status, cloud_project_id FROM projects", {}, [&](const SqliteRow& row) {
                EXPECT_EQ(row.text(0), "cloud_backup");
                EXPECT_EQ(row.text(1), "migrated_to_cloud");
                EXPECT_EQ(row.text(2), UuidText::format(cloud));
            });
    });
    expectProjectNotFound([&] { repository.markProjectMovedToCloud(QUuid::createUuid(), cloud); });
    repository.deleteProject(id);
    expectProjectNotFound([&] { repository.markProjectMovedToCloud(id, cloud); });
}

TEST_F(ProjectLibrary, DeleteAllRemovesOnlyFoldersInsideTheProjectsFolder)
{
    const QUuid inside = addProject("Inside", 1);
    const QString insideFolder = QFileInfo(repository.projectLocation(inside).dbPath).absolutePath();
    zavovoz::testing::TemporaryFolder elsewhere;
    QDir().mkpath(elsewhere.filePath("precious"));
    QFile(elsewhere.filePath("precious/keep.txt")).open(QIODevice::WriteOnly);
    repository.withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(
            "INSERT INTO projects(id, name, db_path, created_at, updated_at) VALUES (?, 'Outside', ?, 1, 1), "
            "(?, 'Dotted', ?, 1, 1)",
            { SqlValue::uuid(QUuid::createUuid()), elsewhere.filePath("precious/project.db"),
                SqlValue::uuid(QUuid::createUuid()), repository.projectsDirectory() + "/../project.db" });
    });
    repository.deleteAllProjects();
    EXPECT_FALSE(QDir(insideFolder).exists());
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("precious/keep.txt")));
    EXPECT_TRUE(QFile::exists(repository.libraryPath()));
    EXPECT_TRUE(QDir(repository.projectsDirectory()).exists());
    EXPECT_TRUE(repository.readLibrary([](SqliteConnection& library) {
        bool empty = true;
        library.queryFirst("SELECT 1 FROM projects", {}, [&](const SqliteRow&) { empty = false; });
        return empty;
    }));
}

TEST(ProjectRepositoryFolders, TemporaryRepositoryKeepsEverythingInOneFolder)
{
    QString root;
    {
        ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
        root = *repository.temporaryRootPath();
        EXPECT_TRUE(QFileInfo(root).fileName().startsWith("ZavovozRepository-"));
        EXPECT_EQ(repository.libraryPath(), root + "/Library/library.db");
        EXPECT_EQ(repository.projectsDirectory(), root + "/Projects");
        EXPECT_TRUE(QFile::exists(repository.libraryPath()));
    }
    EXPECT_FALSE(QDir(root).exists());
}

TEST(ProjectRepositoryFolders, OldLibraryGainsTheLaterColumns)
{
    zavovoz::testing::TemporaryFolder folder;
    const QString libraryPath = folder.filePath("base/Library/library.db");
    QDir().mkpath(folder.filePath("base/Library"));
    {
        SqliteConnection old = SqliteConnection::open(libraryPath);
        old.executeScript(
            "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, db_path TEXT NOT NULL, "
            "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, deleted_at INTEGER);"
            "INSERT INTO projects VALUES ('0F8FAD5B-D9CB-469F-A165-70867728950E', 'Old', '/x', 1, 2, NULL);");
    }
    ProjectRepository repository(ProjectRepository::Location::libraryFile, libraryPath);
    EXPECT_EQ(repository.projectsDirectory(), folder.filePath("base/Projects"));
    EXPECT_TRUE(QDir(repository.projectsDirectory()).exists());
    ASSERT_EQ(repository.listProjects().size(), 1);
    repository.readLibrary([](SqliteConnection& library) {
        library.queryFirst(
            "SELECT storage_mode, sync_status, last_opened_at FROM projects", {}, [](const SqliteRow& row) {
                EXPECT_EQ(row.text(0), "local_only");
                EXPECT_EQ(row.text(1), "not_enabled");
                EXPECT_TRUE(row.value(2).isNull());
            });
        library.queryFirst("SELECT version, name FROM schema_migrations", {}, [](const SqliteRow& row) {
            EXPECT_EQ(row.integer(0), 1);
            EXPECT_EQ(row.text(1), "initial_library_schema");
        });
    });
}

TEST(ProjectRepositoryFolders, UnreadableLibraryFailsInOrder)
{
    zavovoz::testing::TemporaryFolder folder;
    const QString libraryPath = folder.filePath("Library/library.db");
    QDir().mkpath(folder.filePath("Library"));
    QFile file(libraryPath);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        ProjectRepository repository(ProjectRepository::Location::libraryFile, libraryPath);
        FAIL();
    } catch (const ProjectLibraryLoadError& error) {
        EXPECT_TRUE(error.description().startsWith("Project library failed to load at " + libraryPath + ": "))
            << error.description().toStdString();
    }
}

// A second repository on the library (each window's autosave writer makes one) checks the
// file before it opens it; that look must not cost the first repository its locks, or another
// program that reads the library and lets go takes itself for its last reader and removes the
// log that the first repository's next writes go to.
TEST(ProjectRepositoryFolders, ASecondRepositoryOnTheLibraryKeepsTheFirstOnesWritesSeenByOtherPrograms)
{
    zavovoz::testing::TemporaryFolder folder;
    const QString library = folder.filePath("Library/library.db");
    ProjectRepository first(ProjectRepository::Location::libraryFile, library);
    ProjectRepository second(ProjectRepository::Location::libraryFile, library);
    const auto countedByAnotherProgram = [&] {
        QProcess shell;
        shell.start("/usr/bin/sqlite3", { library, "SELECT COUNT(*) FROM projects;" });
        return shell.waitForFinished(60000) ? QString::fromUtf8(shell.readAllStandardOutput()).trimmed() : QString();
    };
    ASSERT_EQ(countedByAnotherProgram(), "0");

    first.createBlankProject();
    EXPECT_EQ(countedByAnotherProgram(), "1");
    EXPECT_EQ(second.listProjects().size(), 1);
}

TEST(AppDataFolder, LegacyFolderMovesOnlyIntoAnEmptyPlace)
{
    zavovoz::testing::TemporaryFolder base;
    QDir().mkpath(base.filePath("Brisol/Library"));
    QFile(base.filePath("Brisol/Library/library.db")).open(QIODevice::WriteOnly);
    const QString folder = AppDataDirectory::url(base.path());
    EXPECT_EQ(folder, base.filePath("Zavovoz"));
    EXPECT_TRUE(QFile::exists(base.filePath("Zavovoz/Library/library.db")));
    EXPECT_FALSE(QDir(base.filePath("Brisol")).exists());
    EXPECT_EQ(AppDataDirectory::url(base.path()), folder);

    QDir().mkpath(base.filePath("Brisol/Other"));
    AppDataDirectory::url(base.path());
    EXPECT_TRUE(QDir(base.filePath("Brisol/Other")).exists());
    EXPECT_FALSE(QDir(base.filePath("Zavovoz/Other")).exists());
}

TEST(AppDataFolder, OverrideNamesTheFolderItself)
{
    zavovoz::testing::TemporaryFolder base;
    AppDataDirectory::setOverridePath(base.filePath("data"));
    EXPECT_EQ(AppDataDirectory::url(), base.filePath("data"));
    EXPECT_TRUE(QDir(base.filePath("data")).exists());
    EXPECT_EQ(ProjectRepository::defaultLibraryPath(), base.filePath("data/Library/library.db"));
    AppDataDirectory::setOverridePath(std::nullopt);
}
