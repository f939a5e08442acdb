// Opening library projects from their shell, the whole workbook that follows it, activating
// complete documents and the deferred start-screen refresh, on real library files.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/ZavovozCloudActiveProject.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace zavovoz::testing {
namespace {

// --- the shell builders ---

TableDataField field(const QString& name, SheetColumnType type = SheetColumnType::text)
{
    // The id is fresh on each call, so two fields with the same name still differ. A test that
    // needs a width or options sets them on the returned value.
    return TableDataField { QUuid::createUuid(), name, type, std::nullopt, std::nullopt };
}

SheetView view(const QString& name, bool isDefault)
{
    // Takes the rest of the view from the default one but overwrites id, name and flag, so two
    // calls give views that the active-view test can tell apart by id.
    SheetView made = SheetView::makeDefault();
    made.id = QUuid::createUuid();
    made.name = name;
    made.isDefault = isDefault;
    return made;
}

TEST(ShellBuilders, HeaderCellsTakeTheTypeTheirTextReadsAs)
{
    // The type follows the header text as a cell would read it: a leading "=" makes a formula, and
    // " 42 " is a number despite its spaces. A name of spaces alone is text, while the zero-length
    // name is empty.
    const struct {
        QString name;
        CellType type;
    } cases[] = {
        { QStringLiteral("=x"), CellType::formula },
        { QStringLiteral(" 42 "), CellType::number },
        { QStringLiteral(""), CellType::empty },
        { QStringLiteral("   "), CellType::text },
        { QStringLiteral("Name"), CellType::text },
    };
    ProjectTableSummary summary { QUuid::createUuid(), QStringLiteral("People"), std::nullopt, {}, {}, 3 };
    for (const auto& c : cases)
        summary.fields.append(field(c.name));
    const SpreadsheetSheet sheet = DocumentOpening::shellSheet(summary);
    // Cell addresses count from 1 with the row first, so case i sits in row 1, column i + 1: "=x"
    // in column 1, "Name" in column 5. The raw value is compared untrimmed, so a shell that tidied
    // " 42 " to "42" would fail.
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        EXPECT_EQ(sheet.cells().value(CellAddress(1, i + 1)).type, cases[i].type);
        EXPECT_EQ(sheet.cells().value(CellAddress(1, i + 1)).rawValue, cases[i].name);
    }
    EXPECT_EQ(sheet.columnCountHint(), qint64(std::size(cases)));
    EXPECT_EQ(sheet.fieldIDs().size(), qsizetype(std::size(cases)));
    // The sheet's columns keep the ids of the stored fields, which is what ties a shell column to
    // its field.
    EXPECT_EQ(sheet.fieldIDs().first(), summary.fields.first().id);
}

TEST(ShellBuilders, WidthsTypesAndOnlyMeaningfulOptionsAreKept)
{
    TableDataField wide = field(QStringLiteral("Wide"), SheetColumnType::number);
    wide.width = 180;
    TableDataField emptyOptions = field(QStringLiteral("Plain"));
    // An options value that is present but empty counts the same as none at all: column 2 must not
    // appear among the field options checked at the end.
    emptyOptions.options = FieldOptions {};
    TableDataField select = field(QStringLiteral("Status"), SheetColumnType::singleSelect);
    FieldOptions options;
    options.select = SelectFieldOptions {};
    select.options = options;
    const ProjectTableSummary summary { QUuid::createUuid(), QStringLiteral("T"), std::nullopt,
        { wide, emptyOptions, select }, {}, 0 };
    const SpreadsheetSheet sheet = DocumentOpening::shellSheet(summary);
    // The map is sparse and keyed by the 1-based column. Two of the three fields have no width, so
    // column 1 is the sole entry; a default written in for the others would break the equality.
    EXPECT_EQ(sheet.columnWidths(), (QMap<qint64, double> { { 1, 180.0 } }));
    EXPECT_EQ(sheet.columnTypes().value(1), SheetColumnType::number);
    EXPECT_EQ(sheet.columnTypes().value(2), SheetColumnType::text);
    EXPECT_EQ(sheet.columnTypes().value(3), SheetColumnType::singleSelect);
    // Column 3 alone remains: column 1 has no options and those of column 2 are empty, while
    // column 3 holds a select part, even though that part has no choices set.
    EXPECT_EQ(sheet.fieldOptions().keys(), QList<qint64> { 3 });
}

TEST(ShellBuilders, ATableWithoutFieldsShowsOneFreshTextField)
{
    const ProjectTableSummary summary { QUuid::createUuid(), QStringLiteral("Empty"), std::nullopt, {}, {}, 0 };
    // Built twice from one summary to show that the substitute field is made anew for each shell.
    // Its id therefore cannot be used to match a column of one shell with a column of another.
    const SpreadsheetSheet first = DocumentOpening::shellSheet(summary);
    const SpreadsheetSheet second = DocumentOpening::shellSheet(summary);
    EXPECT_EQ(first.rawValue(1, 1), QStringLiteral("Field 1"));
    EXPECT_EQ(first.columnType(1), SheetColumnType::text);
    EXPECT_EQ(first.columnCountHint(), 1);
    ASSERT_EQ(first.fieldIDs().size(), 1);
    EXPECT_NE(first.fieldIDs().first(), second.fieldIDs().first());
    EXPECT_TRUE(first.columnWidths().isEmpty());
    EXPECT_TRUE(first.fieldOptions().isEmpty());
}

TEST(ShellBuilders, ActiveViewIsTheStoredOneElseTheDefaultFlaggedElseTheFirst)
{
    const SheetView plain = view(QStringLiteral("Plain"), false);
    const SheetView flagged = view(QStringLiteral("Main"), true);
    ProjectTableSummary summary { QUuid::createUuid(), QStringLiteral("T"), std::nullopt, {}, { plain, flagged }, 0 };
    // With no stored id the flag decides, not the position: the flagged view is second in the list
    // and still wins over the first.
    EXPECT_EQ(DocumentOpening::shellSheet(summary).activeViewID(), flagged.id);
    // A stored id outranks the flag, so the unflagged view becomes active.
    summary.activeViewID = plain.id;
    EXPECT_EQ(DocumentOpening::shellSheet(summary).activeViewID(), plain.id);

    // With neither views nor a stored id, the shell makes a view "All" of its own and activates
    // it, so the active id still names a view the sheet has.
    summary.views.clear();
    summary.activeViewID.reset();
    const SpreadsheetSheet withoutViews = DocumentOpening::shellSheet(summary);
    ASSERT_EQ(withoutViews.views().size(), 1);
    EXPECT_EQ(withoutViews.views().first().name, QStringLiteral("All"));
    EXPECT_EQ(withoutViews.activeViewID(), withoutViews.views().first().id);
}

TEST(ShellBuilders, WorkbookHoldsNoRecordsAndOpensOnTheNamedTableElseTheFirst)
{
    ProjectOpenShell shell;
    shell.id = QUuid::createUuid();
    shell.name = QStringLiteral("Plans");
    for (const QString& name : { QStringLiteral("A"), QStringLiteral("B") })
        shell.tables.append(ProjectTableSummary {
            QUuid::createUuid(), name, std::nullopt, { field(QStringLiteral("Name")) }, {}, 500 });

    // Names the second table, so the zero-based active index must be 1; the fallback index 0 would
    // not pass here.
    shell.activeTableID = shell.tables.at(1).id;
    const Workbook named = DocumentOpening::shellWorkbook(shell);
    EXPECT_EQ(named.activeSheetIndex(), 1);
    EXPECT_EQ(named.name(), QStringLiteral("Plans"));
    EXPECT_TRUE(named.recordLinks().isEmpty());
    for (const SpreadsheetSheet& sheet : named.sheets()) {
        EXPECT_TRUE(sheet.recordIDs().isEmpty());
        // The summaries end in 500, yet the shell sheet keeps the plain hint of 32 rows and has no
        // record ids. Together with recordsLoaded() being false, this marks a sheet whose rows are
        // still to come.
        EXPECT_EQ(sheet.rowCountHint(), 32);
        EXPECT_TRUE(sheet.usesHeaderRow());
        EXPECT_FALSE(sheet.recordsLoaded());
    }

    // A missing id and an id that matches none of the tables are treated alike: both open the
    // first sheet.
    for (const std::optional<QUuid>& missing : { std::optional<QUuid>(), std::optional<QUuid>(QUuid::createUuid()) }) {
        shell.activeTableID = missing;
        EXPECT_EQ(DocumentOpening::shellWorkbook(shell).activeSheetIndex(), 0);
    }

    // A workbook needs a sheet to show even when the shell lists no tables, so one named "Loading"
    // takes their place, with the same "Field 1" text column that a table without fields gets.
    shell.tables.clear();
    const Workbook loading = DocumentOpening::shellWorkbook(shell);
    ASSERT_EQ(loading.sheets().size(), 1);
    EXPECT_EQ(loading.activeSheet().name(), QStringLiteral("Loading"));
    EXPECT_EQ(loading.activeSheet().rawValue(1, 1), QStringLiteral("Field 1"));
    EXPECT_EQ(loading.activeSheet().columnType(1), SheetColumnType::text);
}

// --- a store whose whole-workbook load and background writes the test controls ---

// The real load, held back until the test releases it (released at once unless held).
class HeldLoader {
public:
    // Counts the start, waits while held, then either throws or reads the project. Because the
    // start is counted before the wait, a test can see that a load is under way while it is still
    // blocked.
    Workbook operator()(const QString& libraryPath, const QUuid& projectID)
    {
        ++started;
        {
            std::unique_lock lock(m_mutex);
            // The predicate is checked before sleeping and after each wake-up, so a load that
            // arrives after release() passes straight through and a spurious wake-up does not let
            // a held one go.
            m_released.wait(lock, [&] { return !m_held; });
        }
        // The destructor does the counting, so a load that throws is counted as well as one that
        // returns. It runs after the returned workbook has been built. The initializer needs
        // this->finished because the local variable of the same name already hides the member
        // there.
        struct Finished {
            std::atomic<int>& count;
            ~Finished() { ++count; }
        } finished { this->finished };
        // Read after the wait, so a test may still set it while the load is held.
        if (fails)
            throw std::runtime_error("database is gone");
        // Each load opens its own repository from the library path and shares no repository object
        // with the test.
        const ProjectRepository repository(ProjectRepository::Location::libraryFile, libraryPath);
        return repository.loadWorkbook(projectID);
    }
    void hold()
    {
        // Holds back loads that have yet to pass the wait; one that is already reading the library
        // runs on to its end.
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            // The inner scope gives up the mutex before the notification, so a woken load does not
            // at once block on it again. The notification goes to all waiters because several
            // loads can be held together, as when a second project is opened before the first is
            // whole.
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }

    // These three are atomic because the load and the test touch them from different threads
    // without taking the mutex. The held flag below is a plain bool and must be read and written
    // under m_mutex.
    std::atomic<int> started { 0 };
    std::atomic<int> finished { 0 };
    std::atomic<bool> fails { false };

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
};

// Writes for real, or fails every write while `failing` is set.
class FailableWriter final : public ProjectAutosaveWriter {
public:
    using ProjectAutosaveWriter::ProjectAutosaveWriter;
    QFuture<bool> write(const ProjectAutosaveSnapshot& snapshot, bool updatesLibraryMetadata) override
    {
        // Counted before the branch, so failed attempts are included and a test can wait for an
        // attempt to save rather than for a success.
        ++writes;
        if (!failing)
            return ProjectAutosaveWriter::write(snapshot, updatesLibraryMetadata);
        // Returns a future that has already ended with an exception, so the failure reaches the
        // caller the way a real background write would report it. Without finish(), the promise
        // would cancel the future on destruction.
        QPromise<bool> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(std::runtime_error("disk full")));
        promise.finish();
        return promise.future();
    }
    bool failing = false;
    int writes = 0;
};

// Records the project openings and list refreshes it is asked for and ignores the other calls, so
// nothing goes to a cloud service.
class OpeningCountingBridge final : public CloudBridge {
public:
    void refreshCloudAccount() override { }
    void presentCloudAuth(ZavovozCloudAuthPresentationMode, const std::optional<QString>&) override { }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }
    void openCloudProject(const QUuid& id) override { openedCloudProjects.append(id); }
    void refreshCloudProjects(CloudListRefresh refresh) override
    {
        // Keeps true for a restart and false for any other kind of refresh, in the order of the
        // calls.
        refreshes.append(refresh == CloudListRefresh::restart);
    }
    QList<QUuid> openedCloudProjects;
    QList<bool> refreshes;
};

// Sets up a store on a real library file, with the whole-workbook load, the writer and the cloud
// bridge under the test's control. Projects are created straight through the repository, so the
// store learns of them when it opens them or reads its list.
class ProjectOpening : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        store = StoreBuilder(*repository, identity)
                    .writer(writer)
                    .cloudBridge([this](StoreContext&) {
                        // The raw pointer is taken before ownership passes on with the return
                        // value, so the test can look into the bridge but must not delete it or
                        // use it once the store is gone.
                        auto made = std::make_unique<OpeningCountingBridge>();
                        bridge = made.get();
                        return made;
                    })
                    .loadWorkbook([loader = loader](const QString& url, const QUuid& id) { return (*loader)(url, id); })
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .build();
    }

    void TearDown() override
    {
        // A held load must end before the store's pool is joined.
        loader->release();
        // Destroyed here, while the repository, the identity and the folder it works on still
        // exist.
        store.reset();
    }

    // A project of one table "Items" with a text field "Name" and the given records.
    QUuid createProject(const QString& name, int records, const QString& prefix = QStringLiteral("Item"))
    {
        // Row 1 is the header, so record r lands in row r + 2: with the default prefix, "Item 0"
        // is in row 2 and "Item 1" in row 3. The expected values in the tests rest on this offset.
        SpreadsheetSheet::CellMap cells;
        cells.reserve(records + 1);
        cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
        for (int r = 0; r < records; ++r)
            cells.insert(CellAddress(r + 2, 1), Cell::fromRawValue(prefix + QLatin1Char(' ') + QString::number(r)));
        // The row hint covers the header and the records but is at least 32: 5 records give 32, 40
        // give 41.
        SpreadsheetSheet sheet(UuidText::createOrdered(), QStringLiteral("Items"), cells, std::max(records + 1, 32), 1,
            {}, {}, {}, {}, {}, true, {}, std::nullopt);
        return repository->createProject(Workbook(1, name, { sheet }, 0, {}, {}));
    }

    // The shell is read off the main thread (the project counts as opening meanwhile), then
    // the whole workbook.
    bool loaded()
    {
        // Both conditions are needed, as the first covers reading the shell and the second the
        // whole workbook after it. The wait also ends when a load fails, so true means that
        // nothing is loading any more, not that a project is open.
        return waitUntil(
            [&] { return !store->projectLibrary().openingProjectID() && !store->isFullWorkbookLoading(); }, 30000);
    }

    // An edit of the first column as the cell operations leave it, once the document is whole.
    void editWhenLoaded(qint64 row, const QString& text)
    {
        // Row and text are captured by value because the edit may run long after this call
        // returns. With nothing loading it runs before the call returns, which some tests count on
        // when they check isDirty() on the next line.
        store->opening().performWhenWorkbookLoaded([this, row, text] {
            // Workbook and sheet are changed as copies, so both have to be put back: the sheet
            // into the workbook, then the workbook into the store. The cell mark names what has to
            // be written, and the dirty flag says that there is something to save.
            Workbook workbook = store->workbook();
            SpreadsheetSheet sheet = workbook.activeSheet();
            const Cell cell = Cell::fromRawValue(text);
            sheet.mutableCells().insert(CellAddress(row, 1), cell);
            workbook.setActiveSheet(sheet);
            storeContext(*store).setWorkbook(workbook);
            storeAreas(*store).dirtyMarks().markCellDirty(row, 1, cell);
            storeContext(*store).setIsDirty(true);
        });
    }

    void saveAndWait()
    {
        // The callback comes even when there is nothing to write: the large-project test calls
        // this while its workbook is still loading and finds that the writer was not used.
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }, 30000));
    }

    QString storedCell(const QUuid& projectID, qint64 row)
    {
        // Reads through a new repository on the same file, so the answer is what reached the
        // library and not what the store or the fixture's repository has in memory.
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(projectID).activeSheet().rawValue(row, 1);
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the
    // repository and the store that work on files inside it.
    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::shared_ptr<HeldLoader> loader = std::make_shared<HeldLoader>();
    FailableWriter* writer = nullptr;
    OpeningCountingBridge* bridge = nullptr;
    std::unique_ptr<SpreadsheetStore> store;
};

TEST_F(ProjectOpening, OpensFromItsShellStampsAndListsItThenInstallsTheWholeWorkbook)
{
    const QUuid id = createProject(QStringLiteral("Garden"), 40);
    QStringList statuses;
    QObject context; // ends the connection before what it writes to goes
    QObject::connect(
        store.get(), &SpreadsheetStore::statusTextChanged, &context, [&] { statuses << store->statusText(); });
    // With the load held, the checks up to release() see the shell alone and cannot pass by chance
    // because a fast load has already finished.
    loader->hold();

    store->openProject(id, QStringLiteral("Opened project"));
    // The shell is read off the main thread; the window shows the project once it is in.
    ASSERT_TRUE(waitUntil([&] { return store->hasActiveDocument(); }));

    EXPECT_EQ(statuses, (QStringList { QStringLiteral("Opening project"), QStringLiteral("Opened project") }));
    EXPECT_EQ(store->activeProjectID(), id);
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_FALSE(store->projectLibrary().isProjectOpening());
    EXPECT_FALSE(store->projectLibrary().openingProjectID());
    EXPECT_FALSE(store->alertMessage());
    // The shell brings the header cell but no records, while the row window further down already
    // reports 40 rows. The two come from different reads.
    EXPECT_TRUE(store->workbook().activeSheet().recordIDs().isEmpty());
    EXPECT_EQ(store->workbook().activeSheet().rawValue(1, 1), QStringLiteral("Name"));
    // The stamp and the list read after it are off the main thread too.
    ASSERT_TRUE(waitUntil([&] { return store->projectLibrary().libraryProjects().size() == 1; }));
    EXPECT_TRUE(store->projectLibrary().libraryProjects().first().lastOpenedAt);
    EXPECT_TRUE(store->isFullWorkbookLoading());
    EXPECT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }));
    EXPECT_EQ(store->activeTableDataWindow()->totalRowCount, 40);

    // Selected while row 3 of the shell is still empty. The selection has to survive the swap to
    // the whole workbook, after which the formula bar shows the text that arrived in that cell:
    // "Item 1", since "Item 0" is in row 2.
    store->selection().selectCell(ViewCell(3, 1), ViewCell(3, 1));
    loader->release();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(store->workbook().activeSheet().recordIDs().size(), 40);
    EXPECT_EQ(store->selectedCell(), ViewCell(3, 1));
    EXPECT_EQ(store->gridSession().formulaText(), QStringLiteral("Item 1"));
    EXPECT_FALSE(store->isDirty());
    // Installing the whole workbook is not an edit: it leaves nothing to save and nothing to undo.
    EXPECT_TRUE(store->undoStack().isEmpty());
}

// The computed value a row window shows in the field of that name, row by row.
QList<std::optional<QString>> windowValues(const TableDataWindow& window, const QString& fieldName)
{
    QList<std::optional<QString>> values;
    const auto field = std::find_if(window.fields.cbegin(), window.fields.cend(),
        [&](const TableDataField& candidate) { return candidate.name == fieldName; });
    // An unknown field name gives an empty list. The callers read it with value(0), which then
    // yields no value, so their comparison fails instead of reading past the end.
    if (field == window.fields.cend())
        return values;
    for (const TableDataRow& row : window.rows)
        values.append(row.cellsByFieldID.value(field->id).computedValue());
    return values;
}

TEST_F(ProjectOpening, AFormulaStoredWithoutItsValueShowsTheValueTheLoadComputed)
{
    // The table as an earlier build stored an imported file: the formula without its value.
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Amount")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Double")));
    cells.insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("1200")));
    // The formula is stored as text without a result. With 1200 in A2 it comes to 2400, a number
    // that is in neither stored cell, so seeing it proves that a computation took place.
    cells.insert(CellAddress(2, 2), Cell::fromRawValue(QStringLiteral("=A2*2")));
    const SpreadsheetSheet sheet(
        UuidText::createOrdered(), QStringLiteral("Items"), cells, 32, 2, {}, {}, {}, {}, {}, true, {}, std::nullopt);
    const QUuid id = repository->createProject(Workbook(1, QStringLiteral("Old"), { sheet }, 0, {}, {}));

    // Holding the load makes sure that the first row window is read while no computed values from
    // the whole workbook exist yet.
    loader->hold();
    store->openProject(id, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }));
    loader->release();
    ASSERT_TRUE(loaded());
    // The window read before the load finished, and one read after it.
    ASSERT_EQ(windowValues(*store->activeTableDataWindow(), QStringLiteral("Double")).value(0), QStringLiteral("2400"));
    // Drops the sources behind the current window, so the second check looks at rows read anew and
    // not at the window that was already corrected.
    storeContext(*store).resetTableDataSources();
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }));
    EXPECT_EQ(windowValues(*store->activeTableDataWindow(), QStringLiteral("Double")).value(0), QStringLiteral("2400"));
}

TEST_F(ProjectOpening, AProjectThatCannotBeReadChangesNothing)
{
    const QUuid id = createProject(QStringLiteral("Gone"), 2);
    // Deleting a project that did exist leaves a well-formed id that the library no longer knows,
    // so the opening fails at the shell. That is why the whole-workbook load is not even started.
    repository->deleteProject(id);
    const int listedBefore = store->projectLibrary().libraryProjects().size();

    store->openProject(id, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }));

    EXPECT_EQ(store->alertMessage(), QStringLiteral("The project could not be opened."));
    EXPECT_FALSE(store->activeProjectID());
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
    EXPECT_EQ(store->projectLibrary().libraryProjects().size(), listedBefore);
    EXPECT_EQ(loader->started, 0);
}

TEST_F(ProjectOpening, AnOpeningUnderWayIgnoresAnotherOpen)
{
    const QUuid id = createProject(QStringLiteral("Garden"), 2);
    // Sets the flag by hand in place of a real opening, so the refusal can be checked at once,
    // without timing.
    store->projectLibrary().setIsProjectOpening(true);
    store->openProject(id, QStringLiteral("Opened project"));
    EXPECT_FALSE(store->activeProjectID());
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_EQ(loader->started, 0);
}

TEST_F(ProjectOpening, ALargeProjectShowsItsFirstRowsAtOnceAndKeepsAnEditMadeBeforeItIsWhole)
{
    const int records = 100000;
    const QUuid id = createProject(QStringLiteral("Large"), records);
    loader->hold();

    store->openProject(id, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    EXPECT_EQ(store->activeTableDataWindow()->totalRowCount, records);
    // The first window brings at least 240 rows, and the count of finished loads below shows that
    // they did not come from the whole workbook.
    EXPECT_GE(store->activeTableDataWindow()->rows.size(), 240);
    EXPECT_TRUE(store->isFullWorkbookLoading());
    EXPECT_EQ(loader->finished, 0);

    // Both edits wait for the load, one in the first record and one in the last, which is row
    // 100001 because the header takes row 1. The two checks that follow show that neither has
    // touched the shell.
    editWhenLoaded(2, QStringLiteral("Changed first"));
    editWhenLoaded(records + 1, QStringLiteral("Changed last"));
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QString());
    // Nothing saves the shell meanwhile.
    saveAndWait();
    EXPECT_EQ(writer->writes, 0);

    // Remembers that the store was dirty at some moment; asking isDirty() after the load could
    // miss it.
    bool becameDirty = false;
    QObject::connect(store.get(), &SpreadsheetStore::isDirtyChanged, store.get(),
        [&] { becameDirty = becameDirty || store->isDirty(); });
    loader->release();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(store->workbook().activeSheet().recordIDs().size(), records);
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QStringLiteral("Changed first"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(3, 1), QStringLiteral("Item 1"));
    // The edits mark the project for saving; the scheduler's first tick, right after the load,
    // may have saved it already.
    EXPECT_TRUE(becameDirty);

    saveAndWait();
    EXPECT_FALSE(store->isDirty());
    const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
    const SpreadsheetSheet stored = fresh.loadWorkbook(id).activeSheet();
    EXPECT_EQ(stored.recordIDs().size(), records);
    EXPECT_EQ(stored.rawValue(2, 1), QStringLiteral("Changed first"));
    EXPECT_EQ(stored.rawValue(records + 1, 1), QStringLiteral("Changed last"));
    // A row next to an edited one, to show that the save left the other records as they were.
    EXPECT_EQ(stored.rawValue(3, 1), QStringLiteral("Item 1"));
}

TEST_F(ProjectOpening, OpeningAnotherProjectSavesTheOpenOneIntoItsOwnFile)
{
    const QUuid a = createProject(QStringLiteral("A"), 5, QStringLiteral("A"));
    const QUuid b = createProject(QStringLiteral("B"), 5, QStringLiteral("B"));
    store->openProject(a, QStringLiteral("Opened project"));
    ASSERT_TRUE(loaded());
    // The workbook is already whole, so the edit runs at once and the store is dirty on the next
    // line.
    editWhenLoaded(2, QStringLiteral("edited in A"));
    ASSERT_TRUE(store->isDirty());

    const QUuid c = createProject(QStringLiteral("C"), 1, QStringLiteral("C"));
    store->openProject(b, QStringLiteral("Opened project"));
    // Another open while the first one waits for its close is ignored.
    store->openProject(c, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == b; }));
    ASSERT_TRUE(loaded());
    // Gives anything still queued, such as an opening of C, a chance to run before the checks that
    // it did not.
    runEventLoop(20);

    EXPECT_EQ(store->activeProjectID(), b);
    // One load for A and one for B. A third would mean that the request for C was kept instead of
    // ignored.
    EXPECT_EQ(loader->started, 2);
    EXPECT_EQ(storedCell(a, 2), QStringLiteral("edited in A"));
    EXPECT_EQ(storedCell(b, 2), QStringLiteral("B 0"));
    EXPECT_EQ(store->workbook().name(), QStringLiteral("B"));
    EXPECT_FALSE(store->isDirty());
}

TEST_F(ProjectOpening, AnOpenProjectWhoseSaveFailsStaysOpenAndNothingElseOpens)
{
    const QUuid a = createProject(QStringLiteral("A"), 5, QStringLiteral("A"));
    const QUuid b = createProject(QStringLiteral("B"), 5, QStringLiteral("B"));
    store->openProject(a, QStringLiteral("Opened project"));
    ASSERT_TRUE(loaded());
    editWhenLoaded(2, QStringLiteral("edited in A"));
    // Set after the edit and before the next opening, so the write that fails is the one that has
    // to succeed before A may close.
    writer->failing = true;

    store->openProject(b, QStringLiteral("Opened project"));
    // Waits for the attempt to save, then lets the event loop run so that the failure is delivered
    // and could have its effect. Checking straight after the attempt would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return writer->writes > 0; }));
    runEventLoop(50);

    EXPECT_EQ(store->activeProjectID(), a);
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_EQ(store->workbook().name(), QStringLiteral("A"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QStringLiteral("edited in A"));
    // The edit is still unsaved and still marked as such, so a later save can pick it up.
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(storedCell(b, 2), QStringLiteral("B 0"));
    EXPECT_EQ(loader->started, 1);
}

TEST_F(ProjectOpening, ALateWholeWorkbookOfAProjectNoLongerShownIsDropped)
{
    const QUuid a = createProject(QStringLiteral("A"), 5, QStringLiteral("A"));
    const QUuid b = createProject(QStringLiteral("B"), 5, QStringLiteral("B"));
    loader->hold();
    store->openProject(a, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == a; }));
    // Queued for A's whole workbook, which is not going to be shown. It has to vanish with A and
    // must not run on B, whose row 2 would otherwise change.
    editWhenLoaded(2, QStringLiteral("meant for A"));
    store->openProject(b, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == b; }));
    // Both loads must be inside the loader before the release, so that A's result really does
    // arrive after B has become the active project.
    ASSERT_TRUE(waitUntil([&] { return loader->started == 2; }));

    loader->release();
    ASSERT_TRUE(waitUntil([&] { return loader->finished == 2; }));
    ASSERT_TRUE(loaded());
    runEventLoop(20);

    EXPECT_EQ(store->workbook().name(), QStringLiteral("B"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QStringLiteral("B 0"));
    EXPECT_FALSE(store->isDirty());
    // A keeps its stored text: the dropped edit reached neither the open project nor A's own
    // record in the library.
    EXPECT_EQ(storedCell(a, 2), QStringLiteral("A 0"));
}

TEST_F(ProjectOpening, AFailedWholeLoadSaysSoAndDropsTheWaitingEdits)
{
    const QUuid id = createProject(QStringLiteral("Broken"), 3);
    loader->fails = true;
    bool ran = false;
    // The edit comes as soon as the project shows, while its whole workbook is on its way.
    store->opening().openProject(id, QStringLiteral("Opened project"), [&](bool opened) {
        // The callback reports true once the shell is shown, before the whole load has failed, so
        // the edit is queued in that gap.
        if (opened)
            store->opening().performWhenWorkbookLoaded([&] { ran = true; });
    });
    ASSERT_TRUE(waitUntil([&] { return loader->started == 1; }));

    // Returns true here although the load failed, as it waits for the end of loading. The checks
    // below tell the failure: the project that was already showing is closed again and the queued
    // edit is discarded.
    ASSERT_TRUE(loaded());
    EXPECT_EQ(store->alertMessage(), QStringLiteral("The project could not be opened."));
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_FALSE(store->activeProjectID());
    EXPECT_FALSE(ran);
    EXPECT_FALSE(store->isDirty());
    // Edits asked for now act on whatever is open, at once.
    store->opening().performWhenWorkbookLoaded([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(ProjectOpening, StartScreenRowsOpenWhatTheyPointTo)
{
    const QUuid id = createProject(QStringLiteral("Garden"), 1);
    const QUuid cloudID = QUuid::createUuid();
    StartScreenItem cloud;
    cloud.source = StartScreenItem::Source::zavovozCloud(cloudID);
    store->openStartScreenItem(cloud);
    EXPECT_EQ(bridge->openedCloudProjects, QList<QUuid> { cloudID });

    StartScreenItem missingFile;
    // The path lies in the test's own folder, where no such file is created. The failure leaves no
    // document open, so the project row below starts from an empty window.
    missingFile.source
        = StartScreenItem::Source::file(QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.csv"))));
    store->openStartScreenItem(missingFile);
    EXPECT_EQ(store->alertMessage(), QStringLiteral("The file could not be found."));
    EXPECT_FALSE(store->hasActiveDocument());

    StartScreenItem project;
    project.source = StartScreenItem::Source::project(id);
    store->openStartScreenItem(project);
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == id; }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened project"));
}

TEST_F(ProjectOpening, AProjectAnotherWindowHoldsIsNotOpenedAgainAndThatWindowIsAskedToComeForward)
{
    const QUuid id = createProject(QStringLiteral("Garden"), 3);
    // A second store on the same library and identity acts as the other window. It has a bridge
    // and loader apart from the fixture's, so the fixture's bridge records what the first window
    // asks for.
    const auto other = StoreBuilder(*repository, identity).autosave(StoreBuilder::Autosave::longWaits).build();
    int forwardRequests = 0;
    // Counted on the window that holds the project, since that is the one asked to come forward,
    // not the one where the row was clicked.
    QObject::connect(
        &other->projectLibrary(), &ProjectLibraryModel::windowForwardRequested, [&] { ++forwardRequests; });
    other->openProject(id, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return other->activeProjectID() == id && !other->isFullWorkbookLoading(); }));

    StartScreenItem project;
    project.source = StartScreenItem::Source::project(id);
    store->openStartScreenItem(project);
    EXPECT_FALSE(store->hasActiveDocument());
    EXPECT_FALSE(store->activeProjectID());
    EXPECT_EQ(forwardRequests, 1);

    // A cloud project one window holds is not opened in a second one either.
    ZavovozCloudActiveProject cloud;
    cloud.id = QUuid::createUuid();
    cloud.name = QStringLiteral("Shared plan");
    // Marks the cloud project as held by the other window without opening it there.
    other->cloudSession().setActiveZavovozCloudProject(cloud);
    StartScreenItem cloudRow;
    cloudRow.source = StartScreenItem::Source::zavovozCloud(cloud.id);
    store->openStartScreenItem(cloudRow);
    // The request stopped before it reached the first window's bridge. The count of 2 includes the
    // request for the library project above.
    EXPECT_TRUE(bridge->openedCloudProjects.isEmpty());
    EXPECT_EQ(forwardRequests, 2);
}

TEST_F(ProjectOpening, ABurstOfDeferredRefreshesReloadsOnceAndNotWhileADocumentIsOpen)
{
    // Creating the project through the repository does not touch the store's list, so the one
    // change counted later comes from the refresh.
    SignalCounter listChanges(&store->projectLibrary(), &ProjectLibraryModel::libraryProjectsChanged);
    createProject(QStringLiteral("Listed later"), 1);
    for (int i = 0; i < 3; ++i)
        store->opening().scheduleDeferredStartScreenRefresh();
    // Scheduling does nothing by itself; the work waits for the event loop, which lets the three
    // calls merge into one.
    EXPECT_TRUE(bridge->refreshes.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !bridge->refreshes.isEmpty(); }));
    runEventLoop(80);
    // One refresh for three requests, and false because it is not a restart. The extra 80 ms
    // before it would let a second one show up.
    EXPECT_EQ(bridge->refreshes, QList<bool> { false });
    EXPECT_EQ(listChanges.count(), 1);
    EXPECT_EQ(store->projectLibrary().libraryProjects().size(), 1);

    // With a document open the request is dropped, so the count stays at 1 after the same wait.
    storeContext(*store).setHasActiveDocument(true);
    store->opening().scheduleDeferredStartScreenRefresh();
    runEventLoop(80);
    EXPECT_EQ(bridge->refreshes.size(), 1);
}

// --- activating complete documents ---

class DocumentActivation : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Recent-file titles are read from the user's settings; the test keeps its own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
    }
    void TearDown() override
    {
        // The settings path applies to the whole process, so it is pointed back at the user's
        // configuration folder; otherwise later tests would look inside this test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        StoreFixture::TearDown();
    }

    static void setRecentTitle(const QUrl& url, const QString& title)
    {
        // Titles are kept in one map from the cleaned local path to the title. Writing it replaces
        // the whole map, so one title exists at a time.
        QSettings settings;
        settings.setValue(QStringLiteral("recentFileMetadata"),
            QVariantMap { { QDir::cleanPath(url.toLocalFile()), QVariant(title) } });
        settings.sync();
    }

    // Two tables each with a stale "=1+1"; the second has a link field whose target is gone.
    static Workbook twoTables(qint64 activeIndex, bool brokenLink)
    {
        QList<SpreadsheetSheet> sheets;
        for (const QString& name : { QStringLiteral("First"), QStringLiteral("Second") }) {
            SpreadsheetSheet::CellMap cells;
            cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Title")));
            // The formula carries the result "stale" although it comes to 2, so the displayed
            // value tells whether the cell was recomputed.
            cells.insert(CellAddress(2, 1), Cell(QStringLiteral("=1+1"), QStringLiteral("stale")));
            QMap<qint64, SheetColumnType> types;
            QMap<qint64, FieldOptions> options;
            // The link points to a newly made table id that neither sheet has. It is in column 2
            // of "Second", so activeIndex 1 shows the broken table and 0 the sound one.
            if (brokenLink && name == QStringLiteral("Second")) {
                types.insert(2, SheetColumnType::linkedRecord);
                FieldOptions link;
                link.linkedRecord = LinkedRecordFieldOptions(QUuid::createUuid(), std::nullopt, true, std::nullopt);
                options.insert(2, link);
            }
            sheets.append(SpreadsheetSheet(
                QUuid::createUuid(), name, cells, 32, 2, {}, types, {}, {}, options, true, {}, std::nullopt));
        }
        return Workbook(1, QStringLiteral("Untitled"), sheets, activeIndex, {}, {});
    }
};

TEST_F(DocumentActivation, TheNameFollowsTheFileAndItsRecentTitle)
{
    // The exact name "Untitled" gives way to the file, while "untitled" and "Plan" stay. For the
    // csv file a recent title comes before the base name, but for the brisoljson file the title is
    // passed over: "Untitled" becomes "Old". Without a file the name stays as it is.
    const struct {
        const char* file;
        const char* stored;
        const char* recentTitle;
        const char* expected;
    } cases[] = {
        { "Budget.csv", "Untitled", nullptr, "Budget" },
        { "Budget.csv", "Untitled", "Quarter budget", "Quarter budget" },
        { "Budget.csv", "Plan", nullptr, "Plan" },
        { "Budget.csv", "untitled", nullptr, "untitled" },
        { "Old.brisoljson", "Plan", "Recent title", "Plan" },
        { "Old.brisoljson", "Untitled", "Recent title", "Old" },
        { nullptr, "Untitled", nullptr, "Untitled" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "no file") + " / " + c.stored);
        // Clears the title left by the case before; otherwise "Quarter budget" would still be
        // stored for Budget.csv in the cases after it.
        QSettings().remove(QStringLiteral("recentFileMetadata"));
        std::optional<QUrl> url;
        if (c.file)
            url = QUrl::fromLocalFile(folder.filePath(QString::fromUtf8(c.file)));
        if (c.recentTitle)
            setRecentTitle(*url, QString::fromUtf8(c.recentTitle));
        Workbook workbook = twoTables(0, false);
        workbook.setName(QString::fromUtf8(c.stored));
        store->opening().activateDocument(workbook, url, DocumentOpening::IntegrityRepair::run);
        EXPECT_EQ(store->workbook().name(), QString::fromUtf8(c.expected));
        EXPECT_EQ(store->fileURL(), url);
    }
}

TEST_F(DocumentActivation, ACloudSnapshotIsTakenAsItIs)
{
    // With the repair skipped, the link to a missing table keeps its type, the formula keeps its
    // stale result and nothing is marked for saving, even though this is the table on show.
    store->opening().activateDocument(twoTables(1, true), std::nullopt, DocumentOpening::IntegrityRepair::skipped);
    EXPECT_FALSE(store->isDirty());
    EXPECT_FALSE(store->projectDirtySet().requiresFullSave);
    EXPECT_EQ(store->workbook().activeSheet().columnType(2), SheetColumnType::linkedRecord);
    EXPECT_EQ(store->workbook().activeSheet().displayValue(2, 1), QStringLiteral("stale"));
    EXPECT_TRUE(store->hasActiveDocument());
}

TEST_F(DocumentActivation, RepairedLinksStartDirtyWithAFullSaveAndOnlyTheShownTableIsRecomputed)
{
    // Set beforehand so that the check further down can show that activation ends the opening
    // state.
    store->projectLibrary().setIsProjectOpening(true);
    store->opening().activateDocument(twoTables(1, true), std::nullopt, DocumentOpening::IntegrityRepair::run);
    EXPECT_TRUE(store->isDirty());
    EXPECT_TRUE(store->projectDirtySet().requiresFullSave);
    EXPECT_TRUE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
    // The repair turns the column whose link target is gone into plain text. That changes the
    // document, hence the dirty flag, the full save and the waiting autosave.
    EXPECT_EQ(store->workbook().activeSheet().columnType(2), SheetColumnType::text);
    EXPECT_EQ(store->workbook().activeSheet().displayValue(2, 1), QStringLiteral("2"));
    // The table in the background keeps "stale", while the same formula in the shown table now
    // gives 2.
    EXPECT_EQ(store->workbook().sheets().at(0).displayValue(2, 1), QStringLiteral("stale"));
    EXPECT_FALSE(store->projectLibrary().isProjectOpening());
    EXPECT_FALSE(store->isFullWorkbookLoading());

    // A sound document activated next starts clean: the dirty flag and the full-save mark of the
    // repaired one must not carry over to it.
    store->opening().activateDocument(twoTables(0, false), std::nullopt, DocumentOpening::IntegrityRepair::run);
    EXPECT_FALSE(store->isDirty());
    EXPECT_FALSE(store->projectDirtySet().requiresFullSave);
}

TEST_F(DocumentActivation, TheFormulaBarShowsTheFirstCellAndTheUndoHistoryIsEmpty)
{
    // Puts one command on the stack first, so that finding it empty afterwards shows that
    // activation cleared it.
    storeContext(*store).setUndoStack({ SheetCommand {} });
    store->opening().activateDocument(twoTables(0, false), std::nullopt, DocumentOpening::IntegrityRepair::run);
    EXPECT_EQ(store->gridSession().formulaText(), QStringLiteral("Title"));
    EXPECT_EQ(store->selectedCell(), ViewCell(1, 1));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::data);
}

} // namespace
} // namespace zavovoz::testing
