// The data folder on a disk with no room left (a small file system of the test's own, filled to
// the last byte): every road that writes there (the start, opening a project, an import, a save,
// a paste) says the disk is full and what to do, in the same words. A sandbox that allows no
// mount skips it.

#include "CellBatchFixture.h"
#include "EventLoopWait.h"
#include "StoreBuilder.h"

#include "Persistence/Repository/ProjectLibraryLoadError.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Shell/LibraryWaitWindow.h"
#include "Store/Context/DiskFullText.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/GridSessionModel.h"
#include "TestSupport/SmallDisk.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include <functional>
#include <memory>

// A named namespace of its own: the suite's sources are compiled together in batches.
namespace zavovoz::testing::fulldiskroads {

constexpr qint64 recordCount = 40;

// What one road needs: the library on the small disk, a store on it, and a project of Items
// (Name) with records.
struct Road {
    QString libraryPath;
    CloudIdentityModel identity;
    std::shared_ptr<TestClipboard> clipboard = std::make_shared<TestClipboard>();
    std::unique_ptr<ProjectRepository> repository;
    std::unique_ptr<SpreadsheetStore> store;
    QUuid projectID;

    void makeStore()
    {
        repository = std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, libraryPath);
        SpreadsheetSheet items;
        items.setName(QStringLiteral("Items"));
        items.setUsesHeaderRow(true);
        items.setColumnCountHint(1);
        items.setFieldName(1, QStringLiteral("Name"));
        items.mutableColumnTypes().insert(1, SheetColumnType::text);
        items.setRowCountHint(recordCount + 1);
        for (qint64 record = 1; record <= recordCount; ++record)
            items.mutableCells().insert(
                CellAddress(record + 1, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(record)));
        items.ensureStableIdentifiers();
        projectID = repository->createProject(Workbook(1, QStringLiteral("Stock"), { items }, 0, {}, {}));
        store = StoreBuilder(*repository, identity)
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .clipboard(clipboard)
                    .build();
    }
    void openLoaded()
    {
        store->openProject(projectID, QStringLiteral("Opened"));
        ASSERT_TRUE(waitUntil(
            [&] {
                return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
                    && store->workbook().activeSheet().recordsLoaded();
            },
            30000));
    }
    std::optional<QString> alertAfter(const std::function<void()>& action)
    {
        store->setAlertMessage(std::nullopt);
        action();
        waitUntil([&] { return store->alertMessage().has_value(); }, 30000);
        return store->alertMessage();
    }
};

TEST(FullDiskRoads, EveryRoadThatMeetsAFullDiskSaysSoAndWhatToDoInTheSameWords)
{
    TemporaryFolder folder;
    const QString csv = folder.filePath(QStringLiteral("Parts.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int line = 0; line < 2000; ++line)
            file.write(QByteArray("Part ") + QByteArray::number(line) + ",A longer description of the part\n");
    }
    const struct {
        const char* name;
        // Made while the disk has room.
        std::function<void(Road&)> before;
        // What the person is told once the disk is full.
        std::function<std::optional<QString>(Road&)> words;
    } roads[] = {
        { "the start",
            // Nothing of this process holds the library when the program starts.
            [](Road& road) {
                road.makeStore();
                road.store.reset();
                road.repository.reset();
            },
            [](Road& road) -> std::optional<QString> {
                try {
                    ProjectRepository library(ProjectRepository::Location::libraryFile, road.libraryPath);
                } catch (const ProjectLibraryLoadError& error) {
                    return LibraryWaitWindow::failureMessage(error);
                }
                return std::nullopt;
            } },
        { "opening a project", [](Road& road) { road.makeStore(); },
            [](Road& road) {
                return road.alertAfter([&] { road.store->openProject(road.projectID, QStringLiteral("Opened")); });
            } },
        { "an import as a new project", [](Road& road) { road.makeStore(); },
            [&csv](Road& road) {
                return road.alertAfter(
                    [&] { road.store->creation().importFileAsNewProject(QUrl::fromLocalFile(csv)); });
            } },
        { "a save",
            [](Road& road) {
                road.makeStore();
                road.openLoaded();
            },
            [](Road& road) {
                return road.alertAfter([&] {
                    road.store->editing().setCellValue(QStringLiteral("Typed"), ViewCell(2, 1));
                    road.store->closing().saveNow();
                });
            } },
        { "a paste",
            [](Road& road) {
                road.makeStore();
                road.openLoaded();
            },
            [](Road& road) {
                QStringList lines;
                for (qint64 record = 1; record <= recordCount; ++record)
                    lines.append(QStringLiteral("Pasted %1 with a longer text").arg(record));
                road.clipboard->text = lines.join(QLatin1Char('\n'));
                storeContext(*road.store).setSelectedCell(ViewCell(2, 1));
                storeContext(*road.store).setSelectedRange(CellRange::asWritten(CellAddress(2, 1), CellAddress(2, 1)));
                return road.alertAfter([&] { road.store->editing().pasteFromClipboard(); });
            } },
    };
    for (const auto& check : roads) {
        SCOPED_TRACE(check.name);
        TemporaryFolder place;
        SmallDisk disk(place.filePath(QStringLiteral("data")), "4m");
        if (!disk.isMounted())
            GTEST_SKIP() << "no small file system can be mounted here";
        Road road;
        road.libraryPath = place.filePath(QStringLiteral("data/Library/library.db"));
        check.before(road);
        ASSERT_TRUE(disk.fill());
        EXPECT_EQ(check.words(road), DiskFullText::text());
        disk.free();
        road.store.reset();
        road.repository.reset();
    }
}

} // namespace zavovoz::testing::fulldiskroads
