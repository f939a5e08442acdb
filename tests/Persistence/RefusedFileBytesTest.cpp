// Files this version cannot use as its own (a newer version's, empty, damaged, another
// program's), in a write-ahead log and in a rollback journal, met on every road that opens a
// project file or the library: each road refuses the file in its kind, and the file is byte for
// byte as it was (header, journal mode and change counter included).

#include "ProjectContentFixture.h"

#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectLibraryLoadError.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/ProjectFileCheck.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <functional>

// A named namespace of its own: the suite's sources are compiled together in batches.
namespace zavovoz::testing::refusedfilebytes {

using Failure = ProjectFileCheck::Failure;

// Runs a script with plain SQLite, as another program would, and folds its log into the file.
void runWithSqlite(const QString& path, const QByteArray& script)
{
    // An ASSERT here only leaves this helper, not the calling test, so the caller goes on after a
    // recorded failure.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(database, script.constData(), nullptr, nullptr, &error);
    // The error text is SQLite's own allocation, so it is copied into a QString before
    // sqlite3_free releases it.
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    // Committed pages may still sit in the -wal file. The checkpoint moves them into the main file
    // and cuts the log to zero bytes, so reading the main file alone shows the whole database. On
    // a file in a rollback journal it does nothing.
    sqlite3_exec(database, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(database);
    // The script's result is checked last, after the close, so a failing script does not leave the
    // database handle open.
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void replaceContents(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The bytes are read in full before the file is opened for truncation. A file of 81920 bytes keeps
// its first 40960, so the SQLite header at the start, journal mode included, survives while later
// pages are gone.
void cutInHalf(const QString& path)
{
    const QByteArray whole = contents(path);
    replaceContents(path, whole.left(whole.size() / 2));
}

// Another program's database at the path: its own table, none of ours.
void makeForeign(const QString& path)
{
    QFile::remove(path);
    // The log and shared-memory files belong to the database just removed and must not lie beside
    // the new one. Removing a file that does not exist only returns false, which is ignored.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    runWithSqlite(path, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES (1, 'x');");
}

enum class Journal { wal, rollback };

const char* journalName(Journal journal) { return journal == Journal::wal ? "write-ahead log" : "rollback journal"; }

// Puts the file in the journal mode (a copy made by another tool is in a rollback journal).
void setJournal(const QString& path, Journal journal)
{
    // SQLite records write-ahead logging in the file's header, so the mode outlasts this
    // connection and holds for the scripts run on the file afterwards.
    runWithSqlite(path, journal == Journal::wal ? "PRAGMA journal_mode = WAL;" : "PRAGMA journal_mode = DELETE;");
}

struct Kind {
    const char* name;
    // Spoils the file at the path, which is in the given journal mode.
    std::function<void(const QString&, Journal)> spoil;
    // The failure that each road has to report for this file.
    Failure refusal;
    bool hasJournal; // whether the file has a journal mode of its own to keep
};

// Turns the road's exception into a failure kind. A road that returns normally is recorded as a
// test failure, and the returned Failure::other also differs from both refusals the tables expect,
// newerVersion and damaged.
Failure failureOf(const std::function<void()>& road)
{
    try {
        road();
    } catch (const std::exception& failure) {
        return ProjectFileCheck::failureOf(failure);
    }
    ADD_FAILURE() << "the road used the file";
    return Failure::other;
}

// A missing log and a log of zero bytes both count as no log; only one with content could hold
// changes that the main file does not show.
bool holdsALog(const QString& path)
{
    const QFileInfo log(path + QStringLiteral("-wal"));
    return log.exists() && log.size() > 0;
}

// Each spoiled file is copied into memory once and then met by the roads in turn, so a change made
// by one road also shows in the checks of those after it. With 3 kinds in two journal modes and 2
// kinds in one, 8 files meet 7 roads, which makes 56 refusals.
TEST(RefusedFileBytes, EveryRoadToAProjectFileRefusesAnUnusableOneAndLeavesItByteForByte)
{
    const Kind kinds[] = {
        { "written by a newer version",
            [](const QString& path, Journal journal) {
                // The journal mode is set first, so the rows of version 99 are written in that
                // mode. The version goes into both the migration list and project_meta.
                setJournal(path, journal);
                runWithSqlite(path,
                    "INSERT INTO schema_migrations(version, name, applied_at) VALUES (99, 'future', 0);"
                    "UPDATE project_meta SET schema_version = 99;");
            },
            Failure::newerVersion, true },
        { "empty", [](const QString& path, Journal) { replaceContents(path, {}); }, Failure::damaged, false },
        { "not SQLite", [](const QString& path, Journal) { replaceContents(path, "Name,Amount\nPen,3\n"); },
            Failure::damaged, false },
        { "cut short",
            [](const QString& path, Journal journal) {
                // The mode has to be set while the database is still whole, since SQLite must be
                // able to read the file to change it.
                setJournal(path, journal);
                cutInHalf(path);
            },
            Failure::damaged, true },
        { "another program's database",
            [](const QString& path, Journal journal) {
                // makeForeign starts a new file, so a journal mode set before it would be lost.
                makeForeign(path);
                setJournal(path, journal);
            },
            Failure::damaged, true },
    };
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    const Workbook workbook = ProjectContentFixture::richWorkbook();
    const struct {
        const char* name;
        // Both the project's id and its file path are passed, since most roads go through the
        // repository by id while the connection registry takes the path.
        std::function<void(const QUuid&, const QString&)> open;
    } roads[] = {
        { "the shell read", [&](const QUuid& id, const QString&) { repository.loadOpenShell(id); } },
        { "the whole workbook", [&](const QUuid& id, const QString&) { repository.loadWorkbook(id); } },
        { "the save", [&](const QUuid& id, const QString&) { repository.saveWorkbookFully(workbook, id, {}); } },
        { "the cell writes' connection",
            [&](const QUuid&, const QString& path) { ProjectConnectionRegistry::actor(path, repository); } },
        { "the automation runs' job reads",
            [&](const QUuid& id, const QString&) {
                repository.automationJobQueue().automationJobs(id, AutomationJobStatus::pending);
            } },
        { "the automation runs' lease bookkeeping",
            [&](const QUuid& id, const QString&) {
                repository.automationJobQueue().releaseLeasesOfEndedProcesses(id, QDateTime::currentDateTimeUtc());
            } },
        { "the automation runs' job rows",
            [&](const QUuid& id, const QString&) {
                // Constructing the session is the whole road: the refusal has to come from its
                // constructor, as nothing is called on it afterwards.
                AutomationJobQueue::Session session(repository, id);
                Q_UNUSED(session);
            } },
    };
    for (const Kind& kind : kinds) {
        for (const Journal journal : { Journal::wal, Journal::rollback }) {
            // Contents that are not a database carry no journal mode, so a second round would only
            // repeat the first.
            if (!kind.hasJournal && journal == Journal::rollback)
                continue;
            SCOPED_TRACE(std::string(kind.name) + " in a " + journalName(journal));
            const QUuid id = repository.createProject(workbook);
            const QString path = ProjectContentFixture::databasePath(repository, id);
            // The query itself does not matter; the call is for the checkpoint that follows it.
            // The kinds that overwrite the file directly never run SQLite, so a log left from
            // creating the project would otherwise stay and fail the log check below.
            runWithSqlite(path, "SELECT 1;");
            kind.spoil(path, journal);
            const QByteArray before = contents(path);
            for (const auto& road : roads) {
                SCOPED_TRACE(road.name);
                EXPECT_EQ(failureOf([&] { road.open(id, path); }), kind.refusal);
                EXPECT_EQ(contents(path), before);
                // Comparing the main file alone would miss a write that went only to the log.
                EXPECT_FALSE(holdsALog(path));
            }
        }
    }
}

// The library has a single road, the ProjectRepository constructor, so each spoiled library is
// opened once.
TEST(RefusedFileBytes, TheLibraryRefusesAnUnusableLibraryAndLeavesItByteForByte)
{
    const Kind kinds[] = {
        { "written by a newer version",
            [](const QString& path, Journal journal) {
                setJournal(path, journal);
                runWithSqlite(
                    path, "INSERT INTO schema_migrations(version, name, applied_at) VALUES (2, 'future', 0);");
            },
            Failure::newerVersion, true },
        { "empty", [](const QString& path, Journal) { replaceContents(path, {}); }, Failure::damaged, false },
        { "not SQLite", [](const QString& path, Journal) { replaceContents(path, "a note saved here\n"); },
            Failure::damaged, false },
        { "cut short",
            [](const QString& path, Journal journal) {
                setJournal(path, journal);
                cutInHalf(path);
            },
            Failure::damaged, true },
        { "another program's database",
            [](const QString& path, Journal journal) {
                makeForeign(path);
                setJournal(path, journal);
            },
            Failure::damaged, true },
    };
    for (const Kind& kind : kinds) {
        for (const Journal journal : { Journal::wal, Journal::rollback }) {
            if (!kind.hasJournal && journal == Journal::rollback)
                continue;
            SCOPED_TRACE(std::string(kind.name) + " in a " + journalName(journal));
            zavovoz::testing::TemporaryFolder folder;
            const QString library = folder.filePath(QStringLiteral("Library/library.db"));
            {
                // The inner scope destroys this repository before the library it made is spoiled.
                ProjectRepository made(ProjectRepository::Location::libraryFile, library);
                made.createBlankProject();
            }
            runWithSqlite(library, "SELECT 1;");
            kind.spoil(library, journal);
            const QByteArray before = contents(library);
            try {
                ProjectRepository opened(ProjectRepository::Location::libraryFile, library);
                // This failure is not fatal, so the byte comparison below still runs. An exception
                // of another type is not caught here and fails the whole test.
                ADD_FAILURE() << "the library opened";
            } catch (const ProjectLibraryLoadError& error) {
                EXPECT_EQ(error.failure(), kind.refusal);
            }
            EXPECT_EQ(contents(library), before);
            EXPECT_FALSE(holdsALog(library));
        }
    }
}

} // namespace zavovoz::testing::refusedfilebytes
