// Opening a library project whose file this version cannot use as its own (a newer version's
// in either journal mode, another program's, empty, not SQLite, cut short, in a read-only folder) or that another
// connection holds: the window says why in words and the file stays exactly as it was; a held file is waited for with a
// word on screen and opened once the hold goes.

#include "EventLoopWait.h"
#include "StoreBuilder.h"

#include "Persistence/HeldByAnotherProgram.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Support/UuidText.h"
#include "TestSupport/ReadOnlyFolder.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace zavovoz::testing {
namespace {

// Runs a script on the file with plain SQLite and folds its log into it, as another program
// would leave it.
void changeWithSqlite(const QString& path, const char* script)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &database), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(database, script, nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_exec(database, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(database);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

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

class UnusableProjectFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        store = StoreBuilder(*repository, identity).autosave(StoreBuilder::Autosave::longWaits).build();
    }

    // A project of one table "Items" with the given records, its file closed and folded.
    QUuid createProject(int records)
    {
        SpreadsheetSheet::CellMap cells;
        cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
        for (int r = 0; r < records; ++r)
            cells.insert(CellAddress(r + 2, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(r)));
        const SpreadsheetSheet sheet(UuidText::createOrdered(), QStringLiteral("Items"), cells,
            std::max(records + 1, 32), 1, {}, {}, {}, {}, {}, true, {}, std::nullopt);
        const QUuid id = repository->createProject(Workbook(1, QStringLiteral("Stock"), { sheet }, 0, {}, {}));
        path = repository->projectLocation(id).dbPath;
        changeWithSqlite(path, "SELECT 1;");
        return id;
    }

    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
    QString path;
};

TEST_F(UnusableProjectFiles, AreRefusedInWordsAndLeftExactlyAsTheyWere)
{
    const QString damaged = QStringLiteral("This project's file is damaged, so it could not be opened.");
    const struct {
        const char* name;
        std::function<void(const QString&)> spoil;
        QString alert;
    } cases[] = {
        { "written by a newer version, with a table and a column this one does not know",
            [](const QString& file) {
                changeWithSqlite(file,
                    "CREATE TABLE future_things (id TEXT PRIMARY KEY);"
                    "ALTER TABLE fields ADD COLUMN future_hint TEXT;"
                    "INSERT INTO schema_migrations(version, name, applied_at) VALUES (99, 'future', 0);"
                    "UPDATE project_meta SET schema_version = 99;");
            },
            QStringLiteral("This project needs a newer version of Zavovoz.") },
        { "written by a newer version, in a rollback journal as a copy by another tool is",
            [](const QString& file) {
                changeWithSqlite(file,
                    "PRAGMA journal_mode = DELETE;"
                    "INSERT INTO schema_migrations(version, name, applied_at) VALUES (99, 'future', 0);");
            },
            QStringLiteral("This project needs a newer version of Zavovoz.") },
        { "another program's database",
            [](const QString& file) {
                QFile::remove(file);
                QFile::remove(file + QStringLiteral("-wal"));
                QFile::remove(file + QStringLiteral("-shm"));
                changeWithSqlite(file, "PRAGMA journal_mode = DELETE; CREATE TABLE notes (id INTEGER PRIMARY KEY);");
            },
            damaged },
        { "empty", [](const QString& file) { replaceContents(file, {}); }, damaged },
        { "not SQLite", [](const QString& file) { replaceContents(file, "Name,Amount\nPen,3\n"); }, damaged },
        { "cut short",
            [](const QString& file) {
                const QByteArray whole = contents(file);
                replaceContents(file, whole.left(whole.size() / 2));
            },
            damaged },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = createProject(400);
        c.spoil(path);
        const QByteArray before = contents(path);
        store->setAlertMessage(std::nullopt);

        store->openProject(id, QStringLiteral("Opened project"));
        // The file is read off the main thread: the person waits for the answer.
        ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }, 30000));

        EXPECT_EQ(store->alertMessage(), c.alert);
        EXPECT_FALSE(store->hasActiveDocument());
        EXPECT_FALSE(store->activeProjectID());
        EXPECT_FALSE(store->projectLibrary().openingProjectID());
        EXPECT_EQ(contents(path), before);
        EXPECT_FALSE(
            QFileInfo::exists(path + QStringLiteral("-wal")) && QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    }
}

TEST_F(UnusableProjectFiles, AFileInAFolderThisProgramMayNotWriteIsRefusedAsNotPermitted)
{
    const QUuid id = createProject(40);
    const ReadOnlyFolder readOnly(QFileInfo(path).absolutePath());
    if (!readOnly.isReadOnly())
        GTEST_SKIP() << "no read-only file system can be mounted here";
    const QByteArray before = contents(path);

    store->openProject(id, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }, 30000));

    EXPECT_EQ(store->alertMessage(), QStringLiteral("Zavovoz is not permitted to open this project's file."));
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_FALSE(store->projectLibrary().openingProjectID());
    EXPECT_EQ(contents(path), before);
}

TEST_F(UnusableProjectFiles, AHeldFileIsWaitedForWithAWordOnScreenAndOpenedOnceTheHoldGoes)
{
    const QUuid id = createProject(40);
    HeldByAnotherProgram holder(path);
    ASSERT_TRUE(holder.holds());

    store->openProject(id, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil(
        [&] { return store->statusText() == QStringLiteral("Waiting for another program to let go of the project"); }));
    const std::optional<ProjectImportProgress> notice = store->projectLibrary().projectImportProgress();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, QStringLiteral("Opening project"));
    EXPECT_EQ(notice->message,
        QStringLiteral("Another program is using this project. It opens as soon as that program lets go of it."));
    // The wait can be cancelled, and leaves the screen beneath to be used.
    EXPECT_TRUE(notice->canCancel);
    EXPECT_TRUE(notice->waitsForHeldFile);
    EXPECT_FALSE(store->hasActiveDocument());

    holder.release();
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == id && !store->isFullWorkbookLoading(); }, 30000));
    EXPECT_FALSE(store->alertMessage());
    EXPECT_FALSE(store->projectLibrary().projectImportProgress());
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened project"));
    EXPECT_EQ(store->workbook().activeSheet().recordIDs().size(), 40);
}

} // namespace
} // namespace zavovoz::testing
