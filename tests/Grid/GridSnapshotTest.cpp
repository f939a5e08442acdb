/*
 * Tests the chain from a grid's data to its laid-out geometry. A source points at a visible grid,
 * and the snapshot cache turns it into column starts, widths and a content size, filling in the
 * caller's layout on the way. The cache builds again only when its key differs from the stored
 * one, so the tests count builds while changing one input at a time. Beside it, a signature of the
 * store's state is compared with the previous one to decide whether a refresh redraws. The last
 * test takes both through a real store instead of hand-set revisions.
 */
#include "GridFixtures.h"

#include "DesignSystem/FontToken.h"
#include "Grid/GridExternalStateSignature.h"
#include "Grid/GridSnapshotCache.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "TestSupport/StoreContextAccess.h"

#include <QFontMetricsF>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// The source keeps only the address of the grid, so the grid must stay alive while the source is
// used, and later edits to the grid are seen through it. The revisions have the same fixed values
// in each source made here, so a test that wants a rebuild through them has to raise one itself.
GridSnapshotSource sourceOf(const VisibleGridCache& cache, double density = 1.0)
{
    GridSnapshotSource source;
    source.dataRevision = 1;
    source.viewConfigRevision = 1;
    source.navigationRevision = 1;
    source.rowDensity = density;
    source.cache = &cache;
    return source;
}

} // namespace

// The height is 36 times the density, held between 30.6 (density 0.85) and 52.2 (density 1.45). So
// 0.86 gives 30.96, 2.0 is cut to 52.2, and a NaN takes the lower bound instead of spreading
// through the layout.
TEST(GridRenderSnapshot, RowHeightFollowsTheViewDensityWithinItsBounds)
{
    struct Case {
        double density;
        double height;
    };
    for (const Case& c : { Case { 0.5, 30.6 }, { 0.85, 30.6 }, { 0.86, 36 * 0.86 }, { 1.0, 36 }, { 1.45, 52.2 },
             { 2.0, 52.2 }, { std::numeric_limits<double>::quiet_NaN(), 30.6 } })
        EXPECT_DOUBLE_EQ(GridRenderSnapshot::rowHeight(c.density), c.height) << c.density;

    // The content height follows the row height.
    const VisibleGridCache cache = visibleGridOf(numbers(1, 10), { 1, 2, 3 });
    // Each density gets its own cache, because a change of density alone does not cause a rebuild.
    // Ten rows give 38 + 306 = 344 at the lower bound and 38 + 522 = 560 at the upper one.
    for (const Case& c : { Case { 0.5, 30.6 }, { 2.0, 52.2 } }) {
        GridLayout layout;
        GridSnapshotCache snapshots;
        EXPECT_DOUBLE_EQ(
            snapshots.snapshot(sourceOf(cache, c.density), layout).contentSize.height(), 38 + 10 * c.height);
        EXPECT_DOUBLE_EQ(layout.rowHeight, c.height);
    }
}

// Three columns of the default 172 follow the 40 of the row numbers: 40, 40 + 172 = 212, 212 + 172
// = 384. The content is 40 + 3 * 172 + 64 = 620 wide, where 64 is the add-column strip, and 38 +
// 10 * 36 = 398 high.
TEST(GridRenderSnapshot, ColumnsStartWhereThePreviousEndsWithTheAddColumnStripAfterThem)
{
    GridLayout layout;
    GridSnapshotCache snapshots;
    const VisibleGridCache plain = visibleGridOf(numbers(1, 10), { 1, 2, 3 });
    const GridRenderSnapshot& snapshot = snapshots.snapshot(sourceOf(plain), layout);
    EXPECT_EQ(snapshot.columnStarts, (QList<double> { 40, 212, 384 }));
    EXPECT_EQ(snapshot.columnWidths, (QList<double> { 172, 172, 172 }));
    EXPECT_EQ(snapshot.contentSize, QSizeF(620, 398));
    EXPECT_EQ(snapshot.displayRowCount, 10);

    // Stored widths are keyed by display column, live widths by actual column and win.
    const VisibleGridCache reordered = visibleGridOf(numbers(1, 10), { 3, 1, 2 }, { { 1, 100 }, { 3, 60 } });
    // The display order is 3, 1, 2. Display column 1 takes its stored 100, display column 2 is
    // actual column 1 and takes the live 300, and display column 3 takes its stored 60. The live
    // width for column 9 matches no shown column and adds nothing.
    const GridRenderSnapshot plainWidths = GridRenderSnapshot::build(
        GridSnapshotKey {}, reordered, layout, QHash<qint64, double> { { 1, 300 }, { 9, 500 } });
    EXPECT_EQ(plainWidths.columnWidths, (QList<double> { 100, 300, 60 }));
    EXPECT_EQ(plainWidths.columnStarts, (QList<double> { 40, 140, 440 }));
    EXPECT_DOUBLE_EQ(plainWidths.contentSize.width(), 40 + 100 + 300 + 60 + 64);

    // A table without columns still lays out display column 1.
    VisibleGridCache none = visibleGridOf(numbers(1, 3), {});
    const GridRenderSnapshot empty = GridRenderSnapshot::build(GridSnapshotKey {}, none, layout);
    EXPECT_EQ(empty.columnStarts, (QList<double> { 40 }));
    EXPECT_EQ(empty.columnWidths, (QList<double> { 172 }));
    EXPECT_DOUBLE_EQ(empty.contentSize.width(), 40 + 172 + 64);
}

TEST(GridRenderSnapshot, TheRowNumberColumnIsWideEnoughForSixDigitRecordNumbers)
{
    GridLayout layout;
    GridSnapshotCache snapshots;
    // The source points at a temporary grid here, which works because the temporary lives until
    // the end of this statement.
    snapshots.snapshot(sourceOf(visibleGridOf(numbers(1, 10), { 1, 2 })), layout);
    EXPECT_DOUBLE_EQ(layout.rowNumberWidth, 40);

    // A paged table of 100,020 records: the last ones are numbered with six digits.
    const VisibleGridCache large = visibleGridOf(numbers(1, 240), { 1, 2 }, {}, 100020);
    const GridRenderSnapshot& snapshot = snapshots.snapshot(sourceOf(large), layout);
    const QFontMetricsF metrics(FontToken { 12, QFont::Normal }.font());
    // Only 240 rows are loaded, so the width has to follow the total record count and not the rows
    // at hand. The check is a lower bound because the measured text width depends on the font in
    // use.
    EXPECT_GE(layout.rowNumberWidth, metrics.horizontalAdvance(QStringLiteral("100020")) + 8);
    // The columns begin where the row numbers end, so a wider number column pushes them all to the
    // right.
    EXPECT_DOUBLE_EQ(snapshot.columnStarts.first(), layout.rowNumberWidth);

    // Rows of a sorted or filtered view keep their own numbers, however few are shown.
    const VisibleGridCache filtered = visibleGridOf({ 100000, 3 }, { 1, 2 });
    snapshots.snapshot(sourceOf(filtered), layout);
    EXPECT_GE(layout.rowNumberWidth, metrics.horizontalAdvance(QStringLiteral("100000")) + 8);
}

TEST(GridRenderSnapshot, TheStoredSnapshotIsReusedUntilOneOfItsKeysChanges)
{
    GridLayout layout;
    GridSnapshotCache snapshots;
    VisibleGridCache cache = visibleGridOf(numbers(1, 10), { 1, 2, 3 });
    GridSnapshotSource source = sourceOf(cache);
    snapshots.snapshot(source, layout);
    snapshots.snapshot(source, layout);
    EXPECT_EQ(snapshots.buildCount(), 1u);

    // Each key alone forces a rebuild.
    const std::vector<std::function<void()>> changes = {
        [&] { ++source.dataRevision; },
        [&] { ++source.viewConfigRevision; },
        [&] { ++source.navigationRevision; },
        [&] { cache.grid.layoutSheet.setId(QUuid::createUuid()); },
        [&] { cache.grid.layoutSheet.setActiveViewID(QUuid::createUuid()); },
        [&] { cache.grid.layoutSheet.setColumnCountHint(4); },
        [&] { cache.grid.displayRowCount = 11; },
        [&] { snapshots.setLiveColumnWidth(200, 2); },
    };
    quint64 builds = snapshots.buildCount();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        snapshots.snapshot(source, layout);
        // The count rises by exactly one per change, from 1 to 9 over the eight of them. The
        // second call then has to be a hit, which shows that the new key was stored with the
        // rebuilt snapshot.
        EXPECT_EQ(snapshots.buildCount(), ++builds) << "change " << i;
        snapshots.snapshot(source, layout);
        EXPECT_EQ(snapshots.buildCount(), builds) << "change " << i;
    }
    // The density changes only the layout's row height, which the next rebuild uses.
    source.rowDensity = 1.2;
    snapshots.snapshot(source, layout);
    EXPECT_EQ(snapshots.buildCount(), builds);
    // The layout is written on a hit as well, so it already holds 43.2 although nothing was
    // rebuilt.
    EXPECT_DOUBLE_EQ(layout.rowHeight, 36 * 1.2);
}

TEST(GridRenderSnapshot, AFillDragBelowTheLastRowGrowsTheContent)
{
    GridLayout layout;
    GridSnapshotCache snapshots;
    const VisibleGridCache cache = visibleGridOf(numbers(1, 10), { 1, 2, 3 });
    GridSnapshotSource source = sourceOf(cache);
    // The laid-out rows are the larger of the table's rows and the end of the drag: 25 against 10
    // gives 38 + 900 = 938. Going back to 4 must give 10 rows again, so the 25-row snapshot may
    // not be reused once the drag's end has changed.
    source.fillDragEndRow = 25;
    EXPECT_DOUBLE_EQ(snapshots.snapshot(source, layout).contentSize.height(), 38 + 25 * 36);
    source.fillDragEndRow = 4; // above the last row: the table keeps its rows
    EXPECT_EQ(snapshots.snapshot(source, layout).displayRowCount, 10);

    // Without a display row count the layout sheet's row count holds.
    VisibleGridCache unset = visibleGridOf(numbers(1, 10), { 1 });
    unset.grid.displayRowCount.reset();
    unset.grid.layoutSheet.setRowCountHint(40);
    EXPECT_EQ(GridRenderSnapshot::laidOutRowCount(unset.grid), 40);
}

TEST(GridRenderSnapshot, LiveColumnWidthsAreClampedAndOnlyARealChangeCounts)
{
    GridLayout layout;
    GridSnapshotCache snapshots;
    const VisibleGridCache cache = visibleGridOf(numbers(1, 10), { 1, 2, 3 });
    const GridSnapshotSource source = sourceOf(cache);

    // A live width is held between 56 and 640, and the result says whether the held value changed.
    // 20 becomes 56, 900 becomes 640, and 1000 also becomes 640, which is no change.
    EXPECT_TRUE(snapshots.setLiveColumnWidth(20, 1));
    EXPECT_EQ(snapshots.snapshot(source, layout).columnWidths.first(), 56);
    EXPECT_TRUE(snapshots.setLiveColumnWidth(900, 1));
    EXPECT_EQ(snapshots.snapshot(source, layout).columnWidths.first(), 640);
    const qint64 revision = snapshots.liveColumnWidthRevision();
    EXPECT_FALSE(snapshots.setLiveColumnWidth(1000, 1)); // still 640
    // A NaN is turned down like an unchanged width. Neither may raise the revision or drop the
    // stored snapshot, or a drag resting at a bound would cause rebuilds for nothing.
    EXPECT_FALSE(snapshots.setLiveColumnWidth(std::numeric_limits<double>::quiet_NaN(), 1));
    EXPECT_EQ(snapshots.liveColumnWidthRevision(), revision);
    EXPECT_TRUE(snapshots.cached().has_value());

    // The end of the drag hands the width over and lays the column out as stored again.
    EXPECT_EQ(snapshots.takeLiveColumnWidth(1), 640);
    EXPECT_FALSE(snapshots.cached().has_value());
    EXPECT_EQ(snapshots.liveColumnWidthRevision(), revision + 1);
    EXPECT_EQ(snapshots.snapshot(source, layout).columnWidths.first(), 172);
    EXPECT_FALSE(snapshots.takeLiveColumnWidth(1).has_value());
}

// The range runs from actual (9, 3), shown at (3, 1), to actual (2, 4), shown at (1, 3), and is
// then ordered to (1, 1) through (3, 3). Display column 2 lies inside it although its actual
// column 1 is not between 3 and 4.
TEST(GridRenderSnapshot, DisplayPositionsAndRangesGoThroughTheIndexMaps)
{
    GridLayout layout;
    // Rows 2, 5, 9 are shown; column 2 is hidden.
    const VisibleGridCache cache = visibleGridOf({ 2, 5, 9 }, { 3, 1, 4 });
    const GridRenderSnapshot snapshot = GridRenderSnapshot::build(GridSnapshotKey {}, cache, layout);
    // Actual row 5 is the second of the shown rows and actual column 1 the second of the shown
    // columns, hence (2, 2). Column 2 and row 6 are not in the lists, so they have no position.
    EXPECT_EQ(snapshot.displayPosition(5, 1), CellAddress(2, 2));
    EXPECT_FALSE(snapshot.displayPosition(5, 2).has_value());
    EXPECT_FALSE(snapshot.displayPosition(6, 1).has_value());
    // Corners given bottom-right first come back ordered; a hidden corner gives none.
    EXPECT_EQ(snapshot.displayRange(CellRange::asWritten(CellAddress(9, 3), CellAddress(2, 4))),
        CellRange(CellAddress(1, 1), CellAddress(3, 3)));
    EXPECT_FALSE(snapshot.displayRange(CellRange(CellAddress(2, 2), CellAddress(9, 4))).has_value());
}

TEST(GridExternalStateSignature, ARefreshRedrawsOnlyWhenTheSignatureOrTheSizeChanged)
{
    GridExternalStateSignature signature;
    const QSizeF size(620, 398);
    // With equal sizes, a missing earlier signature gives {false, true} and an equal one {false,
    // false}. Of these three cases only the one where the height goes from 362 to 398 sets the
    // first flag.
    EXPECT_EQ(GridRefreshDecision::decide(std::nullopt, signature, size, size), (GridRefreshDecision { false, true }));
    EXPECT_EQ(GridRefreshDecision::decide(signature, signature, size, size), (GridRefreshDecision { false, false }));
    EXPECT_EQ(GridRefreshDecision::decide(signature, signature, QSizeF(620, 362), size),
        (GridRefreshDecision { true, true }));

    // Each field is part of the comparison.
    const std::vector<std::function<void(GridExternalStateSignature&)>> changes = {
        [](auto& s) { ++s.dataRevision; },
        [](auto& s) { ++s.viewConfigRevision; },
        [](auto& s) { ++s.navigationRevision; },
        [](auto& s) { s.selectedCell = CellAddress(2, 2); },
        [](auto& s) { s.selectedRange = CellRange(CellAddress(1, 1), CellAddress(3, 3)); },
        [](auto& s) {
            s.aiCellRunStates.insert(CellAddress(2, 2), AICellRunState { CellRunPhase::running, {} });
        },
        [](auto& s) {
            s.checkURLCellRunStates.insert(CellAddress(2, 2), CheckURLCellRunState { CellRunPhase::queued, {} });
        },
        [](auto& s) {
            s.automationButtonRunStates.insert(
                AutomationButtonRunKey { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid() },
                AutomationButtonRunState::running);
        },
        [](auto& s) { s.isFilterEditorPresented = true; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Each change starts from a fresh copy, so a field left out of the comparison cannot hide
        // behind one changed earlier.
        GridExternalStateSignature changed = signature;
        changes[i](changed);
        EXPECT_TRUE(GridRefreshDecision::decide(signature, changed, size, size).redraw) << "field " << i;
    }
}

using GridSnapshotFromStore = GridStoreFixture;

TEST_F(GridSnapshotFromStore, TheSnapshotAndSignatureFollowTheStore)
{
    // The view is set up before the sheet is shown, so the first snapshot already carries the
    // hidden column, the stored width and the density.
    SpreadsheetSheet sheet = table(10, 3, true);
    sheet.mutableViews().first().hiddenColumns = { 2 };
    sheet.mutableViews().first().columnWidths = { { 3, 90 } };
    sheet.mutableViews().first().rowDensity = 2.0;
    show(sheet);

    GridLayout layout;
    GridSnapshotCache snapshots;
    const GridRenderSnapshot first = snapshots.snapshot(store->gridData(), layout);
    // The identity is the layout sheet's, which the store makes anew with each visible grid.
    EXPECT_EQ(first.activeSheetID, store->visibleGrid().visibleGridCache().grid.layoutSheet.id());
    EXPECT_EQ(first.visibleGrid.columns, (QList<qint64> { 1, 3 }));
    // The view's width for actual column 3 arrives at display column 2, because hiding column 2
    // moves column 3 up one place. Column 1 has no stored width and takes 172.
    EXPECT_EQ(first.columnWidths, (QList<double> { 172, 90 }));
    EXPECT_DOUBLE_EQ(layout.rowHeight, 52.2);
    // The actual number of the first shown row is read from the grid, so the check does not depend
    // on where the records begin in the sheet.
    EXPECT_EQ(first.displayPosition(first.visibleGrid.rows.first(), 3), CellAddress(1, 2));

    snapshots.snapshot(store->gridData(), layout);
    EXPECT_EQ(snapshots.buildCount(), 1u);
    // The resize goes through the store, and asking for the grid data again is enough for the
    // cache to notice: one rebuild and no call to the cache in between.
    store->views().resizeColumn(1, 120);
    EXPECT_EQ(snapshots.snapshot(store->gridData(), layout).columnWidths, (QList<double> { 120, 90 }));
    EXPECT_EQ(snapshots.buildCount(), 2u);

    const GridExternalStateSignature before = GridExternalStateSignature::capture(*store);
    // Two captures of an unchanged store must be equal, or each refresh would count as a change
    // and redraw.
    EXPECT_EQ(GridExternalStateSignature::capture(*store), before);
    storeContext(*store).setSelectedCell(ViewCell(3, 3));
    const GridExternalStateSignature after = GridExternalStateSignature::capture(*store);
    EXPECT_EQ(after.selectedCell, CellAddress(3, 3));
    EXPECT_NE(after, before);
}
