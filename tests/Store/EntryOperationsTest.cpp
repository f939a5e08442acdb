// The store's entry operations: start-screen items, the latest project, files handed to the
// application, workspace navigation and the small helpers of row and column insertion.

#include "EventLoopWait.h"
#include "SaveQueueFixture.h"
#include "StoreFixture.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/XLSXWorkbookWriter.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/ApplicationTermination.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/ZavovozCloudConflictState.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Services/ContentTypes.h"
#include "Store/Services/RecentDocuments.h"
#include "Store/Structure/ColumnShifts.h"
#include "Support/UuidText.h"

#include <QFile>
#include <QSettings>
#include <algorithm>

namespace zavovoz::testing {
namespace {

using Access = StartScreenItem::Access;

// Every call draws a new random id, so two projects with the same name still count as different
// ones. The two flags are what the item tests turn into access: both set gives owner, edit alone
// gives editor, neither gives viewer.
ZavovozCloudProjectSummary cloudProject(const QString& name, bool canEdit, bool canManage)
{
    ZavovozCloudProjectSummary project;
    project.id = QUuid::createUuid();
    project.name = name;
    project.canEdit = canEdit;
    project.canManage = canManage;
    return project;
}

// Adds to the store fixture a private place for settings, a writer for input files and a look at
// the stored library. All three work inside or through what the base class supplies: folder,
// repository, store and identity.
class EntryOperationsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // setPath affects only QSettings objects constructed after it, so it comes before the
        // recent list is cleared and before the base setup runs. It also means folder has to be
        // usable as soon as the fixture is constructed.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
        RecentDocuments::clearRecentDocuments();
        StoreFixture::SetUp();
    }

    // The QFile closes and flushes when it goes out of scope, so the bytes are on disk by the time
    // the caller has the path. Opening for writing truncates, so a second call with the same name
    // replaces the file. A failed open is recorded as a test failure, but the path is still
    // returned.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Asks the repository rather than the store's library model, so it shows what has been stored
    // even if the model has not been refreshed. Names come in listing order and duplicates are
    // kept, which lets callers check the exact count.
    QStringList libraryNames() const
    {
        QStringList names;
        for (const ProjectSummary& project : repository->listProjects())
            names.append(project.name);
        return names;
    }
};

// --- start-screen items ---

TEST_F(EntryOperationsTest, LibraryItemsFollowTheLibraryListInOrder)
{
    EXPECT_TRUE(store->entryOperations().libraryStartScreenItems().isEmpty());
    const QUuid first = repository->createStarterProject(QStringLiteral("Budget"));
    const QUuid second = repository->createStarterProject(QStringLiteral("Contacts"));
    // The model is filled by hand here, and the loop below compares against that same list, so the
    // test depends on the order given to the model and not on how the repository sorts.
    store->projectLibrary().setLibraryProjects(repository->listProjects());

    const QList<StartScreenItem> items = store->entryOperations().libraryStartScreenItems();
    ASSERT_EQ(items.size(), 2);
    const QList<ProjectSummary>& library = store->projectLibrary().libraryProjects();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const StartScreenItem& item = items[i];
        EXPECT_EQ(item.id, QStringLiteral("project-") + UuidText::format(library[i].id));
        // The prefix "project-" is 8 characters long, so mid(8) leaves the UUID text, which must
        // already be in upper case.
        EXPECT_EQ(item.id.mid(8), item.id.mid(8).toUpper());
        EXPECT_EQ(item.title, library[i].name);
        EXPECT_EQ(item.subtitle, QStringLiteral("Stored on this computer"));
        EXPECT_EQ(item.access, Access::local);
        EXPECT_EQ(item.source, StartScreenItem::Source::project(library[i].id));
        EXPECT_FALSE(item.badge);
        EXPECT_FALSE(item.saveStatus);
    }
    // Compared as sets because which of the two projects is listed first does not matter here. The
    // outer parentheses keep the commas inside the braces from being read as separators of macro
    // arguments.
    EXPECT_TRUE((QSet<QUuid> { first, second } == QSet<QUuid> { items[0].source.id, items[1].source.id }));
}

TEST_F(EntryOperationsTest, CloudItemsChooseTheLiveOrTheCachedListAndShowRights)
{
    ZavovozCloudAccount fullySetUp;
    fullySetUp.userEmail = QStringLiteral("ana@example.com");
    fullySetUp.onboardingComplete = true;
    fullySetUp.organizationName = QStringLiteral("Acme");
    // Differs from the full account in the organization name alone, so the second and third cases
    // below show that this one field decides whether an empty live list falls back to the cached
    // one.
    ZavovozCloudAccount withoutTeam = fullySetUp;
    withoutTeam.organizationName.reset();

    const auto managed = cloudProject(QStringLiteral("Plan"), true, true);
    const auto editable = cloudProject(QStringLiteral("Shared"), true, false);
    const auto readOnly = cloudProject(QStringLiteral("Read"), false, false);
    const auto cachedManaged = cloudProject(QStringLiteral("Old"), true, true);

    // One sign-in state with its two lists. The expected pairs hold subtitle and access, in the
    // order of the list that should be shown.
    struct Case {
        const char* name;
        std::optional<ZavovozCloudAccount> account;
        QList<ZavovozCloudProjectSummary> live;
        QList<ZavovozCloudProjectSummary> cached;
        QList<QPair<QString, Access>> expected;
    };
    const QString cachedSubtitle = QStringLiteral("Sign in to open Cloud project");
    const Case cases[] = {
        { "signed out: cached items whatever their rights", std::nullopt, {}, { cachedManaged, editable, readOnly },
            { { cachedSubtitle, Access::cachedCloud }, { cachedSubtitle, Access::cachedCloud },
                { cachedSubtitle, Access::cachedCloud } } },
        { "fully set up with an empty live list: nothing", fullySetUp, {}, { cachedManaged }, {} },
        { "no team and an empty live list: the cached list", withoutTeam, {}, { cachedManaged },
            { { cachedSubtitle, Access::cachedCloud } } },
        { "live list: owner, editor, viewer", fullySetUp, { managed, editable, readOnly }, { cachedManaged },
            { { QStringLiteral("Cloud project"), Access::owner }, { QStringLiteral("Shared with you"), Access::editor },
                { QStringLiteral("Shared with you"), Access::viewer } } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // All three inputs are set again for every case, so no account or list is carried over
        // from the case before.
        identity.setCloudAccount(test.account);
        identity.setCloudProjects(test.live);
        identity.setCachedCloudProjects(test.cached);
        const QList<StartScreenItem> items = store->entryOperations().cloudStartScreenItems();
        // This simple choice does not cover a full account with an empty live list, where it picks
        // the cached list although nothing should be shown. That does no harm: zero items are
        // expected there, so the loop below does not run.
        const QList<ZavovozCloudProjectSummary>& source = test.live.isEmpty() ? test.cached : test.live;
        // Has to be an ASSERT, because the loop indexes the expected pairs and the source list by
        // the positions of the items.
        ASSERT_EQ(items.size(), test.expected.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].id, QStringLiteral("zavovoz-cloud-") + UuidText::format(source[i].id));
            EXPECT_EQ(items[i].title, source[i].name);
            EXPECT_EQ(items[i].subtitle, test.expected[i].first);
            EXPECT_EQ(items[i].access, test.expected[i].second);
            EXPECT_EQ(items[i].source, StartScreenItem::Source::zavovozCloud(source[i].id));
        }
    }
}

TEST_F(EntryOperationsTest, CloudItemsCarryTheirProjectsSaveStatus)
{
    const auto failing = cloudProject(QStringLiteral("Plan"), true, true);
    const auto quiet = cloudProject(QStringLiteral("Notes"), true, true);
    identity.setCloudProjects({ failing, quiet });
    // Statuses are looked up by project id. Only the first project has an entry, so the second
    // item must come out with no status at all rather than with some default one.
    store->cloudSession().setCloudProjectSaveStatuses(
        { { failing.id, CloudProjectSaveStatus::failed(QStringLiteral("The service is down.")) } });

    const QList<StartScreenItem> items = store->entryOperations().cloudStartScreenItems();
    ASSERT_EQ(items.size(), 2);
    // Stops the test if the status is absent, since the next lines dereference it.
    ASSERT_TRUE(items[0].saveStatus);
    EXPECT_EQ(items[0].saveStatus->kind(), CloudProjectSaveStatus::Kind::failed);
    EXPECT_EQ(items[0].saveStatus->message(), QStringLiteral("The service is down."));
    EXPECT_FALSE(items[1].saveStatus);
}

TEST(CloudProjectSaveStatusTest, ValuesAreEqualByCaseAndMessage)
{
    using S = CloudProjectSaveStatus;
    struct Case {
        S left, right;
        bool equal;
    };
    // Both the kind and the message count: two failures with different texts differ, and so do a
    // failure and a reopen request that share the text "a".
    const Case cases[] = {
        { S::saving(), S::saving(), true },
        { S::saving(), S::saved(), false },
        { S::failed(QStringLiteral("a")), S::failed(QStringLiteral("a")), true },
        { S::failed(QStringLiteral("a")), S::failed(QStringLiteral("b")), false },
        { S::failed(QStringLiteral("a")), S::needsReopen(QStringLiteral("a")), false },
        { S::needsReopen(QStringLiteral("x")), S::needsReopen(QStringLiteral("x")), true },
        { S::offlinePaused(), S::saved(), false },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.left == test.right, test.equal);
        // Equal values must hash alike for use as keys in QHash or QSet. Unequal values may still
        // collide, so nothing is asked of their hashes.
        if (test.equal) {
            EXPECT_EQ(qHash(test.left), qHash(test.right));
        }
    }
    // Pins the relative order of these two enumerators, so reordering the enum can break this
    // check.
    EXPECT_LT(static_cast<int>(S::Kind::saving), static_cast<int>(S::Kind::offlinePaused));
}

TEST(ContentTypesTest, TheImportableListIsCsvXlsxXlsm)
{
    const QList<ContentType>& types = ContentTypes::importable();
    // The positions are part of the check: csv, xlsx, xlsm. The ASSERT guards the indexing that
    // follows.
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(types[0], ContentTypes::csv());
    EXPECT_EQ(types[1].extension, QStringLiteral("xlsx"));
    EXPECT_EQ(types[2].extension, QStringLiteral("xlsm"));
    EXPECT_EQ(ContentTypes::csv().mimeType, QStringLiteral("text/csv"));
    EXPECT_EQ(ContentTypes::xlsx().mimeType,
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
}

// --- the latest project ---

TEST_F(EntryOperationsTest, LatestProjectIsNotOpenedOverAnOpenDocument)
{
    repository->createStarterProject(QStringLiteral("Recent"));
    // The flag is set without opening anything, so there is no active project id. It shows that
    // the flag by itself is enough to hold back the opening.
    store->setHasActiveDocument(true);
    store->openLatestProject();
    // There is no event to wait for when nothing should happen, so the loop runs for a while to
    // give a wrongly queued opening the chance to show up before the checks.
    runEventLoop(50);
    EXPECT_FALSE(store->activeProjectID());
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
}

TEST_F(EntryOperationsTest, OnlyDeletedAndMovedProjectsOpenNothingAndSayNothing)
{
    // Two ways for a project to have existed without being a candidate: deleted, and marked as
    // moved to the cloud. With both in place there is nothing left to open, and that is not
    // treated as an error: no alert appears and the status stays as it was.
    repository->deleteProject(repository->createStarterProject(QStringLiteral("Gone")));
    repository->markProjectMovedToCloud(repository->createStarterProject(QStringLiteral("Moved")), QUuid::createUuid());
    store->openLatestProject();
    runEventLoop(50);
    EXPECT_FALSE(store->activeProjectID());
    EXPECT_FALSE(store->alertMessage());
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
}

// The rules are tested in order of strength: having been opened outranks the update time, and the
// update time outranks the name, which only breaks ties.
TEST_F(EntryOperationsTest, LatestProjectPrefersOpenedThenUpdatedThenName)
{
    // Three days back, so that the latest stamp used below, base plus two days, still lies a day
    // before the present.
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-3);
    // Renaming a project to the name it already has is used here for its third argument, which
    // sets the update time to a chosen day.
    auto made = [&](const QString& name, int updatedDays) {
        const QUuid id = repository->createStarterProject(name);
        repository->renameProject(id, name, base.addDays(updatedDays));
        return id;
    };
    // The arrangement is a function because it has to run after the library has been emptied for
    // its case. Projects made while the table is being built would be deleted before use.
    struct Case {
        const char* name;
        std::function<QUuid()> arrange; // returns the project expected to open
    };
    // In the first two cases the expected project is created last, in the third it is created
    // first, so creation order alone cannot satisfy all three.
    const Case cases[] = {
        { "never opened: the most recently updated",
            [&] {
                made(QStringLiteral("Older"), 0);
                return made(QStringLiteral("Newer"), 1);
            } },
        { "never opened, same update time: the name",
            [&] {
                // Both get the stamp base plus 0 days, so the update times tie and Alpha wins over
                // Bravo by name.
                made(QStringLiteral("Bravo"), 0);
                return made(QStringLiteral("Alpha"), 0);
            } },
        { "an opened project beats a newer never-opened one",
            [&] {
                const QUuid opened = made(QStringLiteral("Opened"), 0);
                // Goes through the repository and not the store, so the project counts as opened
                // while the store still has no document. By update time alone Fresh, at two days,
                // would beat Opened, at zero.
                repository->openProject(opened);
                made(QStringLiteral("Fresh"), 2);
                return opened;
            } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        repository->deleteAllProjects();
        // A new store is needed for each case: the one from the previous case has a project open,
        // and openLatestProject does nothing over an open document.
        store = makeStore();
        const QUuid expected = test.arrange();
        store->openLatestProject();
        ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == expected; }));
        EXPECT_EQ(store->statusText(), QStringLiteral("Opened latest project"));
    }
}

TEST_F(EntryOperationsTest, AnUnreadableLibraryLeavesAnEmptyListAndTheAlert)
{
    repository->createStarterProject(QStringLiteral("Somewhere"));
    // Gives the model a non-empty list first, so that finding it empty afterwards shows a real
    // change.
    store->projectLibrary().setLibraryProjects(repository->listProjects());
    const QString library = folder.filePath(QStringLiteral("Library/library.db"));
    // The write-ahead log and shared-memory files go together with the database. If they stayed,
    // SQLite could still find earlier content beside the broken file.
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(library + suffix);
    QFile broken(library);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The content must be wrong rather than missing: SQLite accepts a zero-length file as a new
    // empty database, while a block of x characters lacks the header it requires.
    broken.write(QByteArray(4096, 'x'));
    // Closing flushes the buffer, so the store meets the whole broken file and not a partly
    // written one.
    broken.close();

    store->openLatestProject();
    // No wait comes before these checks, so the failure has to be reported before
    // openLatestProject returns.
    EXPECT_TRUE(store->projectLibrary().libraryProjects().isEmpty());
    EXPECT_EQ(
        store->alertMessage(), std::optional<QString>(QStringLiteral("The project library could not be loaded.")));
    EXPECT_FALSE(store->activeProjectID());
}

// --- files handed to the application ---

TEST_F(EntryOperationsTest, ACsvFileBecomesALibraryProjectAndARecentDocument)
{
    const QString path = writeFile(QStringLiteral("Budget.csv"), "Item,Amount\nRent,1200\nFood,300\n");
    const QUrl url = QUrl::fromLocalFile(path);
    store->openExternalFile(url);

    // The import finishes through the event loop, and this status text marks its end; the checks
    // below rely on that.
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Budget.csv"); }));
    EXPECT_TRUE(store->activeProjectID());
    // The project takes the file name without its extension, while the status text above keeps
    // "Budget.csv" in full.
    EXPECT_TRUE(libraryNames().contains(QStringLiteral("Budget")));
    // Equality with a one-element list works because SetUp has cleared the recent documents.
    EXPECT_EQ(RecentDocuments::recentDocumentURLs(), QList<QUrl> { url });
    EXPECT_FALSE(store->alertMessage());
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
}

TEST_F(EntryOperationsTest, ACsvFileWithFormulasIsStoredAndShownWithTheirValues)
{
    const QString path
        = writeFile(QStringLiteral("Budget.csv"), "Item,Amount,Double\nRent,1200,=B2*2\nFood,300,=B3+C2\n");
    // Keeps the first window that has rows and ignores later ones, so a sheet first shown without
    // values and corrected afterwards would fail. It is declared before the context object and is
    // therefore destroyed after it.
    std::optional<TableDataWindow> first;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(store.get(), &SpreadsheetStore::activeTableDataWindowChanged, &context, [&] {
        if (!first && store->activeTableDataWindow() && !store->activeTableDataWindow()->rows.isEmpty())
            first = store->activeTableDataWindow();
    });
    store->openExternalFile(QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));

    // The field is found by its header name, because its id is only created during the import.
    const auto doubled = std::find_if(first->fields.cbegin(), first->fields.cend(),
        [](const TableDataField& field) { return field.name == QStringLiteral("Double"); });
    ASSERT_NE(doubled, first->fields.cend());
    ASSERT_GE(first->rows.size(), 2);
    // The header is row 1, so the first record is row 2: B2 is 1200 and =B2*2 gives 2400. The next
    // record adds B3 and C2, 300 + 2400 = 2700, and so depends on a formula result in the row
    // above.
    EXPECT_EQ(first->rows.at(0).cellsByFieldID.value(doubled->id).computedValue(), QStringLiteral("2400"));
    EXPECT_EQ(first->rows.at(1).cellsByFieldID.value(doubled->id).computedValue(), QStringLiteral("2700"));

    // The values are in the file itself, as a repository of its own reads it.
    const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
    ProjectDatabase database = fresh.openProjectDatabase(fresh.projectLocation(*store->activeProjectID()).dbPath);
    QStringList stored;
    // The pattern picks cells whose raw text starts with an equals sign, leaving out plain values
    // and headers. The ordering makes the result fixed: "=B2*2" sorts before "=B3+C2".
    database.connection().query(
        QStringLiteral("SELECT raw_value, computed_value FROM cells WHERE raw_value LIKE '=%' ORDER BY raw_value"), {},
        [&](const SqliteRow& row) { stored.append(row.text(0) + QStringLiteral(" -> ") + row.text(1)); });
    EXPECT_EQ(stored, (QStringList { QStringLiteral("=B2*2 -> 2400"), QStringLiteral("=B3+C2 -> 2700") }));
}

TEST_F(EntryOperationsTest, ALargeFileIsReadAndWrittenOffTheMainThreadWithProgressInOrder)
{
    QByteArray csv = "Name,Amount,Day,Note\n";
    for (int record = 0; record < 3000; ++record)
        csv += "Item " + QByteArray::number(record) + "," + QByteArray::number(record * 3) + ",2024-05-01,n\n";
    const QString path = writeFile(QStringLiteral("Large.csv"), csv);
    QList<ProjectImportProgress> steps;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(&store->projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, &context, [&] {
        // The signal also comes when progress is cleared. Those notices carry no value and are
        // skipped, so the list holds actual steps alone.
        if (const auto& progress = store->projectLibrary().projectImportProgress())
            steps.append(*progress);
    });

    store->openExternalFile(QUrl::fromLocalFile(path));
    // The call returns before any of the work is done: the main thread is free meanwhile.
    EXPECT_TRUE(store->projectLibrary().isProjectCreationInFlight());
    // Checked before the event loop runs again, so this is the state openExternalFile itself
    // leaves behind: status set, nothing in the library yet.
    EXPECT_EQ(store->statusText(), QStringLiteral("Importing Large.csv"));
    EXPECT_TRUE(repository->listProjects().isEmpty());
    // Made after the call, a second request while the first runs is ignored.
    store->openExternalFile(QUrl::fromLocalFile(path));

    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Large.csv"); }));
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    EXPECT_FALSE(store->projectLibrary().projectImportProgress());
    // An exact match, not a contains check: a second project from the repeated request would make
    // the list longer and fail here.
    EXPECT_EQ(libraryNames(), QStringList { QStringLiteral("Large") });

    // The least that can satisfy the checks below is one reading step, one creation step at zero
    // and one step with a written share.
    ASSERT_GE(steps.size(), 3);
    EXPECT_EQ(steps.first().title, QStringLiteral("Importing file"));
    EXPECT_EQ(steps.first().message, QStringLiteral("Importing Large.csv"));
    EXPECT_EQ(steps.first().detail, QStringLiteral("Reading the spreadsheet and preparing a project."));
    // The read reports its own steps under its title, then the creation begins at nothing written.
    qsizetype creating = 1;
    // Step 0 was checked above, so the search starts at 1 and stops at the first step with another
    // title, or at the end of the list if there is none.
    while (creating < steps.size() && steps.at(creating).title == QStringLiteral("Importing file"))
        ++creating;
    // Asks for at least one step after the start of the creation, which also keeps shares from
    // being empty when its first and last values are read.
    ASSERT_LT(creating + 1, steps.size());
    EXPECT_EQ(steps.at(creating).title, QStringLiteral("Creating project"));
    EXPECT_EQ(steps.at(creating).detail, QStringLiteral("Creating a project from this file."));
    EXPECT_EQ(steps.at(creating).progress, std::optional<double>(0.0));
    QList<double> shares;
    // A step without a progress value becomes -1. At the front it fails the check for being above
    // zero, and anywhere later it breaks the ascending order.
    for (const ProjectImportProgress& step : steps.mid(creating + 1))
        shares.append(step.progress.value_or(-1));
    EXPECT_TRUE(std::is_sorted(shares.cbegin(), shares.cend()));
    EXPECT_GT(shares.first(), 0.0);
    EXPECT_EQ(shares.last(), 1.0);
}

TEST_F(EntryOperationsTest, FilesHandedOverTogetherEachBecomeAProjectInTurn)
{
    const QList<QUrl> files { QUrl::fromLocalFile(writeFile(QStringLiteral("First.csv"), "A,B\n1,2\n")),
        QUrl::fromLocalFile(writeFile(QStringLiteral("Second.csv"), "A,B\n3,4\n")),
        QUrl::fromLocalFile(writeFile(QStringLiteral("Third.tsv"), "A\tB\n5\t6\n")) };
    // A single openExternalFile call is ignored while another import runs, so this entry point has
    // to hold each file back until the one before it is done. The third file is tab-separated, so
    // the batch also mixes formats.
    store->entryOperations().openExternalFiles(files);

    // The third project can be in the library before its opening has ended, so both conditions are
    // awaited. The final status text is awaited separately below.
    ASSERT_TRUE(waitUntil([&] { return libraryNames().size() == 3 && !store->projectLibrary().isProjectOpening(); }));
    EXPECT_EQ(libraryNames().size(), 3);
    for (const QString& name : { QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third") })
        EXPECT_TRUE(libraryNames().contains(name)) << name.toStdString();
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Third.tsv"); }));
    EXPECT_FALSE(store->alertMessage());
}

TEST_F(EntryOperationsTest, AFileRefusedForItsSizeSaysWhyAndMakesNoProject)
{
    // A line of 10,000 commas has 10,001 fields, one more than the 10,000 the message allows, so
    // the smallest excess is what gets refused.
    const QString path = writeFile(QStringLiteral("Wide.csv"), QByteArray(10'000, ','));
    store->openExternalFile(QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }));
    EXPECT_EQ(store->alertMessage(),
        std::optional<QString>(QStringLiteral("The file couldn't be imported because a table in it would have more "
                                              "than 1,000,000 records, 10,000 fields or 20,000,000 cells.")));
    EXPECT_TRUE(repository->listProjects().isEmpty());
    EXPECT_FALSE(store->hasActiveDocument());
}

TEST_F(EntryOperationsTest, AnExcelFileOpensWithTheExcelNotice)
{
    // The workbook is made from delimited text and saved by the application's own writer, so the
    // test needs no ready-made Excel file.
    const Workbook workbook = DelimitedTextParser::makeTable(
        DelimitedTextParser::parse(QStringLiteral("Name,Score\nAna,3\nBo,5\n")), QStringLiteral("Scores"));
    const QString path = folder.filePath(QStringLiteral("Scores.xlsx"));
    XLSXWorkbookWriter::write(workbook, path);
    store->openExternalFile(QUrl::fromLocalFile(path));

    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Imported Scores.xlsx"); }));
    // The notice accompanies a successful import. It is awaited on its own, so the test does not
    // depend on whether it or the status text comes first.
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }));
    EXPECT_EQ(*store->alertMessage(),
        QStringLiteral("This app supports lightweight Excel editing. Some advanced Excel features, including "
                       "macros, may not be preserved."));
}

TEST_F(EntryOperationsTest, AFileThatCannotBeReadIsAnAlertAndNoProject)
{
    struct Case {
        const char* name;
        QString fileName;
        std::optional<QByteArray> bytes; // none: the file does not exist
    };
    // Four different causes with one shared message, unlike the refusal for size, which states its
    // reason. In the second case 0xE9 starts a multi-byte sequence that the letter t cannot
    // continue, so the text is not valid UTF-8.
    const Case cases[] = {
        { "a broken workbook", QStringLiteral("Broken.xlsx"), QByteArray("not a zip archive") },
        { "a text file that is not UTF-8", QStringLiteral("Latin.csv"), QByteArray("Name\n\xe9t\xe9\xff\n") },
        { "an unsupported kind", QStringLiteral("notes.txt"), QByteArray("a,b\n") },
        { "a missing file", QStringLiteral("Missing.csv"), std::nullopt },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Without this, the alert left by the previous case would end the wait below at once,
        // before the current file had been tried.
        store->setAlertMessage(std::nullopt);
        const QString path = test.bytes ? writeFile(test.fileName, *test.bytes) : folder.filePath(test.fileName);
        store->openExternalFile(QUrl::fromLocalFile(path));
        ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }));
        EXPECT_EQ(store->alertMessage(), std::optional<QString>(QStringLiteral("The file could not be imported.")));
        EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
        EXPECT_FALSE(store->projectLibrary().projectImportProgress());
        EXPECT_TRUE(repository->listProjects().isEmpty());
        // A file is not remembered as recent when its import fails, so the list stays as empty as
        // SetUp left it.
        EXPECT_TRUE(RecentDocuments::recentDocumentURLs().isEmpty());
        EXPECT_FALSE(store->hasActiveDocument());
    }
}

// --- workspace navigation ---

TEST_F(EntryOperationsTest, NavigationChangesOnlyWhatDiffers)
{
    const QUuid automation = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    using Section = SpreadsheetWorkspaceSection;
    // The select flag separates "leave the selection alone" from "select nothing", which an empty
    // automationID alone could not express. The last two numbers count the change signals expected
    // from one call.
    struct Case {
        const char* name;
        std::optional<Section> section;
        std::optional<QUuid> automationID;
        bool select;
        Section expectedSection;
        std::optional<QUuid> expectedSelection;
        int sectionSignals, selectionSignals;
    };
    // In the first case another automation is passed but select is false, so the selection stays.
    // In the last, select is true with no id, so the selection is cleared, and as the section
    // changes too, each signal fires once.
    const Case cases[] = {
        { "the current section, no selection asked", Section::data, other, false, Section::data, automation, 0, 0 },
        { "another automation: only the selection", std::nullopt, other, true, Section::data, other, 0, 1 },
        { "the same automation: nothing", Section::data, automation, true, Section::data, automation, 0, 0 },
        { "a nil automation asked for clears it", Section::automations, std::nullopt, true, Section::automations,
            std::nullopt, 1, 1 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The starting state is restored before the counters are connected, so signals caused by
        // this reset are not counted.
        store->gridSession().setWorkspaceSection(Section::data);
        store->gridSession().setSelectedAutomationID(automation);
        QObject scope; // the counting connections end with each case
        int sections = 0, selections = 0;
        QObject::connect(
            &store->gridSession(), &GridSessionModel::workspaceSectionChanged, &scope, [&] { ++sections; });
        QObject::connect(
            &store->gridSession(), &GridSessionModel::selectedAutomationIDChanged, &scope, [&] { ++selections; });
        store->entryOperations().navigateWorkspace(test.section, test.automationID, test.select);
        EXPECT_EQ(store->gridSession().workspaceSection(), test.expectedSection);
        EXPECT_EQ(store->gridSession().selectedAutomationID(), test.expectedSelection);
        EXPECT_EQ(sections, test.sectionSignals);
        EXPECT_EQ(selections, test.selectionSignals);
    }
}

// --- row and column insertion helpers ---

TEST(ShiftedColumnIndexesTest, OnlyThoseAtOrAboveTheInsertionMove)
{
    struct Case {
        QSet<qint64> indexes;
        QList<qint64> expected;
    };
    // The insertion is at index 3. In { 2, 3 } the 2 stays and the 3 becomes 4, which shows that
    // the insertion index itself moves. An empty set gives an empty list.
    const Case cases[]
        = { { { 3, 4, 7 }, { 4, 5, 8 } }, { { 0, 1, 2 }, { 0, 1, 2 } }, { { 2, 3 }, { 2, 4 } }, { {}, {} } };
    for (const Case& test : cases) {
        QList<qint64> shifted = ColumnShifts::shiftedColumnIndexes(test.indexes, 3);
        // The indexes come from a set, whose iteration order is unspecified, so the result is
        // sorted before it is compared.
        std::sort(shifted.begin(), shifted.end());
        EXPECT_EQ(shifted, test.expected);
    }
}

TEST(CellSnapshotsTest, OnePairPerAddressWithTheStoredCellOrNone)
{
    SpreadsheetSheet table = SpreadsheetStore::defaultSheetList().first();
    table.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("a")));
    table.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("7")));
    // Two of these addresses were given a cell above. The third was not, and it stands for the
    // pair without a value.
    const QSet<CellAddress> addresses { CellAddress(1, 1), CellAddress(2, 2), CellAddress(3, 3) };

    const auto snapshots = EntryOperations::cellSnapshots(addresses, table);
    ASSERT_EQ(snapshots.size(), 3);
    qsizetype i = 0;
    // A QSet has no defined order, but iterating the same unchanged set again repeats it, so
    // counting i alongside matches each address with its pair.
    for (const CellAddress& address : addresses) {
        EXPECT_EQ(snapshots[i].first, address); // the set's own order
        const auto stored = table.cells().constFind(address);
        // The expectation is taken from the table itself, so the check holds whatever cells the
        // default sheet may already contain.
        EXPECT_EQ(snapshots[i].second.has_value(), stored != table.cells().cend());
        if (snapshots[i].second) {
            EXPECT_EQ(snapshots[i].second->rawValue, stored->rawValue);
        }
        ++i;
    }
}

} // namespace
} // namespace zavovoz::testing
