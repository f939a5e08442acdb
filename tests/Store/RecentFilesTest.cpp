// Recent files of the start screen and what a store stops when it goes away.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Services/RecentDocuments.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace zavovoz::testing {
namespace {

// Files under the system temporary folder are never listed, so the listed ones live beside
// the test executable (or in the home folder when the build itself sits under it).
QString folderOutsideTemporary()
{
    const QString temporary = QDir::cleanPath(QDir::tempPath());
    for (const QString& base : { QCoreApplication::applicationDirPath(), QDir::homePath() }) {
        // The folder must be writable because the fixture creates its own directory inside it.
        if (!QDir::cleanPath(base).startsWith(temporary) && QFileInfo(base).isWritable())
            return base;
    }
    // An empty result means neither folder fits. SetUp asserts against it, as the path built from
    // it would otherwise start at the file system root.
    return {};
}

// Works with two places and two stores: files lies where documents may be listed, folder under the
// temporary folder where they may not, and recentsStore lists recents while the inherited store
// does not.
class RecentFilesTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The new path applies only to QSettings objects created afterwards, so it is set before
        // the list is cleared; otherwise the clearing could reach a list outside this folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
        RecentDocuments::clearRecentDocuments();
        StoreFixture::SetUp();
        const QString base = folderOutsideTemporary();
        ASSERT_FALSE(base.isEmpty());
        // The X characters are replaced by random ones, so runs that share the same base folder do
        // not collide.
        files = std::make_unique<QTemporaryDir>(base + QStringLiteral("/zavovoz-recents-XXXXXX"));
        ASSERT_TRUE(files->isValid());
        recentsStore = StoreBuilder(*repository, identity).recents(StoreBuilder::Recents::on).build();
    }

    // Creates the file (and its folders) and returns its URL.
    QUrl file(const QString& relative, const QString& root = {})
    {
        const QString path = (root.isEmpty() ? files->path() : root) + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile created(path);
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a URL.
        EXPECT_TRUE(created.open(QIODevice::WriteOnly));
        // The content is the same for every extension, so Macros.xlsm holds no real workbook and a
        // listing has to go by path and existence.
        created.write("a,b\n");
        return QUrl::fromLocalFile(path);
    }

    // Records the URLs as the recent list holds them, most recent first (duplicates kept).
    static void recordRecents(const QList<QUrl>& urls)
    {
        QStringList texts;
        // Full encoding turns the space in "Autosaved Spreadsheets" into %20, so the excluded
        // folder has to be recognised after decoding.
        for (const QUrl& url : urls)
            texts.append(url.toString(QUrl::FullyEncoded));
        // Writing the setting directly replaces the whole list and bypasses noteRecentDocument,
        // which is how duplicates and excluded files get into it. Organisation, application and
        // key must match what RecentDocuments reads.
        QSettings(QStringLiteral("Zavovoz"), QStringLiteral("Zavovoz"))
            .setValue(QStringLiteral("Zavovoz.recentDocuments"), texts);
    }

    // The model is refreshed first, since the list in the settings may have changed since it was
    // last filled.
    QList<QUrl> refreshed(SpreadsheetStore& store)
    {
        store.entryOperations().refreshRecentFiles();
        return store.projectLibrary().recentFiles();
    }

    // Members are destroyed in reverse order, so recentsStore goes before the folder with its
    // files is removed.
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<SpreadsheetStore> recentsStore;
};

// The suite records recent documents (and other settings) of its own: every settings file a
// test can reach lies in the suite's temporary folder, never in the user's settings.
TEST(SuiteSettings, SettingsFilesLieOutsideTheUsersSettingsFolder)
{
    // The closing slash limits the match to the folder itself: a sibling such as .config-old does
    // not count as inside it.
    const QString userSettings = QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config")) + QLatin1Char('/');
    const QString temporary = QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/');
    for (const QString& file :
        { QSettings(QStringLiteral("Zavovoz"), QStringLiteral("Zavovoz")).fileName(), QSettings().fileName(),
            QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zavovoz")).fileName() }) {
        EXPECT_FALSE(file.startsWith(userSettings)) << file.toStdString();
        EXPECT_TRUE(file.startsWith(temporary)) << file.toStdString();
    }
}

TEST_F(RecentFilesTest, OnlyExistingSpreadsheetsOutsideExcludedPlacesAreListed)
{
    const QUrl report = file(QStringLiteral("Report.XLSX"));
    const QUrl budget = file(QStringLiteral("Budget.csv"));
    const QUrl deleted = file(QStringLiteral("Old.tsv"));
    // The file is created and then removed, so its absence is the one reason for it not to be
    // listed.
    QFile::remove(deleted.toLocalFile());
    // The file really exists, so the dotted path below, which resolves to the same sub/v.csv, can
    // be left out only for where it lies.
    file(QStringLiteral("sub/v.csv"), folder.path());
    const QUrl dotted = QUrl::fromLocalFile(folder.path() + QStringLiteral("/./sub/../sub/v.csv"));
    struct Case {
        const char* name;
        QUrl url;
        bool listed;
    };
    const Case cases[] = {
        { "upper-case extension", report, true },
        { "csv", budget, true },
        { "tab-separated", file(QStringLiteral("Data.tsv")), true },
        { "macro workbook", file(QStringLiteral("Macros.xlsm")), true },
        { "legacy project file", file(QStringLiteral("Legacy.brisoljson")), true },
        { "a text file", file(QStringLiteral("notes.txt")), false },
        { "deleted since", deleted, false },
        { "autosave folder", file(QStringLiteral("Autosaved Spreadsheets/a.csv")), false },
        { "autosave folder deeper", file(QStringLiteral("x/Autosaved Spreadsheets/y/b.csv")), false },
        { "temporary folder", file(QStringLiteral("t.csv"), folder.path()), false },
        { "temporary folder, written with dot segments", dotted, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case is recorded alone, so no other entry can hide or explain its result.
        recordRecents({ test.url });
        EXPECT_EQ(refreshed(*recentsStore), test.listed ? QList<QUrl> { test.url } : QList<QUrl> {});
    }
}

TEST_F(RecentFilesTest, AtMostEightNewestFirstEachOnceAtItsFirstPlace)
{
    QList<QUrl> urls;
    for (int i = 0; i < 10; ++i)
        urls.append(file(QStringLiteral("File%1.csv").arg(i)));
    // Without the repeats the order is 0 to 9, and the first eight are 0 to 7. If repeats used up
    // places, the first eight entries would yield only files 0 to 5.
    recordRecents(
        { urls[0], urls[1], urls[0], urls[2], urls[3], urls[1], urls[4], urls[5], urls[6], urls[7], urls[8], urls[9] });
    EXPECT_EQ(refreshed(*recentsStore), urls.mid(0, 8));
}

TEST_F(RecentFilesTest, NotingADocumentMovesItToTheFront)
{
    const QUrl a = file(QStringLiteral("a.csv"));
    const QUrl b = file(QStringLiteral("b.csv"));
    RecentDocuments::noteRecentDocument(a);
    RecentDocuments::noteRecentDocument(b);
    // The list goes from a to b, a and then to a, b: noting a again moves its entry and adds no
    // second one.
    RecentDocuments::noteRecentDocument(a);
    EXPECT_EQ(RecentDocuments::recentDocumentURLs(), (QList<QUrl> { a, b }));
    EXPECT_EQ(refreshed(*recentsStore), (QList<QUrl> { a, b }));
}

TEST_F(RecentFilesTest, WithRecentsTurnedOffNothingIsListed)
{
    const QUrl a = file(QStringLiteral("a.csv"));
    RecentDocuments::noteRecentDocument(a);
    // Shows first that the file can be listed, so the empty result below comes from the switch
    // alone.
    EXPECT_EQ(refreshed(*recentsStore), QList<QUrl> { a });
    EXPECT_TRUE(refreshed(*store).isEmpty()); // the fixture's store has recents off
}

TEST_F(RecentFilesTest, TearingDownAStoreWhoseAutosaveWaitsCancelsIt)
{
    const QUuid projectID = repository->createBlankProject();
    auto doomed = makeStore();
    // The short waits are set before the cell is marked dirty, so the autosave under test is
    // scheduled with them.
    storeAreas(*doomed).autosaveScheduler().setDelays(
        std::chrono::milliseconds(40), std::chrono::milliseconds(40), std::chrono::milliseconds(40));
    storeContext(*doomed).setWorkbook(repository->openProject(projectID));
    storeContext(*doomed).setActiveProjectID(projectID);
    storeContext(*doomed).setHasActiveDocument(true);
    Workbook workbook = doomed->workbook();
    SpreadsheetSheet sheet = workbook.activeSheet();
    const Cell cell = Cell::fromRawValue(QStringLiteral("late"));
    sheet.mutableCells().insert(CellAddress(2, 1), cell);
    workbook.setActiveSheet(sheet);
    storeContext(*doomed).setWorkbook(workbook);
    storeAreas(*doomed).dirtyMarks().markCellDirty(2, 1, cell);
    storeContext(*doomed).setIsDirty(true);
    // Without a waiting autosave the test would pass without proving anything. The event loop has
    // not run since the edit, so the task cannot have fired yet.
    ASSERT_TRUE(storeAreas(*doomed).autosaveScheduler().hasAutosaveTask());

    doomed.reset();
    // 150 ms is well past the 40 ms wait, so a timer that outlived the store would fire here and
    // write "late" into row 2, column 1.
    runEventLoop(150);
    // The project is read again from the repository, because the store that held the edit is gone.
    const Workbook stored = repository->openProject(projectID);
    EXPECT_FALSE(stored.activeSheet().cells().contains(CellAddress(2, 1)));
}

} // namespace
} // namespace zavovoz::testing
