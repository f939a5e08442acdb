// The status bar's record and selection counts on a library project large enough for the grid
// to page it, with records that hold no data among those that do: both count over the whole
// table by the rule the tables sidebar counts by, not over the rows the grid has loaded.
#include "GridPointerFixture.h"

#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/StoreServices.h"
#include "Store/Selection/StoreSelection.h"
#include "Workspace/StatusBarView.h"
#include "Workspace/TablesSidebarView.h"

#include <QLabel>
#include <QSemaphore>

namespace zavovoz::testing {
namespace {

class StatusBarCountsTest : public GridPointerFixture {
protected:
    // A table of `records` records with data followed by `empty` records without any.
    QUuid createProjectWithEmptyRecords(qint64 records, qint64 empty)
    {
        SpreadsheetSheet table = makeTable(QStringLiteral("Imported"), records);
        table.setRowCountHint(records + empty + 1);
        table.ensureStableIdentifiers();
        return repository->createProject(Workbook(1, QStringLiteral("Imported"), { table }, 0, {}, {}));
    }
    static QString summaryOf(const StatusBarView& bar)
    {
        return bar.findChild<QLabel*>(QStringLiteral("status-bar-selection-summary"))->text();
    }
};

TEST_F(StatusBarCountsTest, RecordsAndAWholeColumnAreCountedOverThePagedTableNotItsLoadedRows)
{
    openProject(createProjectWithEmptyRecords(500, 20));
    showGrid();
    ASSERT_EQ(store->activeTableDataWindow()->totalRowCount, 520);
    // Fewer rows are loaded than the table holds.
    ASSERT_LT(store->activeTableDataWindow()->rows.size(), 500);
    StatusBarView bar(*store);
    bar.resize(1180, StatusBarView::height);
    bar.show();
    EXPECT_TRUE(waitFor([&] { return summaryOf(bar) == QStringLiteral("500 records \u00B7 0 selected"); }))
        << summaryOf(bar).toStdString();
    EXPECT_EQ(TablesSidebarView::recordCount(store->workbook().activeSheet()), 500);

    // The whole Name column, chosen by its header.
    click(headerCentre(name));
    EXPECT_TRUE(waitFor([&] { return summaryOf(bar) == QStringLiteral("500 records \u00B7 500 selected"); }))
        << summaryOf(bar).toStdString();

    // A range of display rows 101 to 300 of the Name column.
    store->selection().selectCell(ViewCell(102, name), ViewCell(301, name));
    EXPECT_TRUE(waitFor([&] { return summaryOf(bar) == QStringLiteral("500 records \u00B7 200 selected"); }))
        << summaryOf(bar).toStdString();
}

TEST_F(StatusBarCountsTest, WhileTheRecordsLoadNoCountThatTakesInRecordsWithoutDataIsShown)
{
    const QUuid projectID = createProjectWithEmptyRecords(500, 20);
    // The whole workbook comes only when the test lets it; the first window comes at once.
    auto gate = std::make_shared<QSemaphore>();
    StoreServices services;
    services.loadWorkbook = [gate](const QString& libraryPath, const QUuid& project) {
        gate->acquire();
        return ProjectRepository(ProjectRepository::Location::libraryFile, libraryPath).loadWorkbook(project);
    };
    store.reset();
    store = std::make_unique<SpreadsheetStore>(*repository, false, identity, services);
    struct Release {
        std::shared_ptr<QSemaphore> gate;
        ~Release() { gate->release(); }
    } release { gate };
    store->openProject(projectID, QStringLiteral("Opened"));
    StatusBarView bar(*store);
    bar.resize(1180, StatusBarView::height);
    bar.show();
    ASSERT_TRUE(waitFor([&] { return store->activeTableDataWindow().has_value(); }));
    ASSERT_EQ(store->activeTableDataWindow()->totalRowCount, 520);
    ASSERT_TRUE(store->isFullWorkbookLoading());
    settle();
    EXPECT_FALSE(summaryOf(bar).contains(QStringLiteral("520"))) << summaryOf(bar).toStdString();

    gate->release();
    EXPECT_TRUE(waitFor([&] { return summaryOf(bar) == QStringLiteral("500 records \u00B7 0 selected"); }))
        << summaryOf(bar).toStdString();
}

} // namespace
} // namespace zavovoz::testing
