#include "GridFixtures.h"

#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridPaging.h"
#include "Store/Views/StoreGridData.h"
#include "TestSupport/StoreContextAccess.h"

#include <cmath>
#include <limits>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

GridSnapshotKey keyWithRows(qint64 rows)
{
    GridSnapshotKey key;
    key.displayRowCount = rows;
    return key;
}

// Three columns of default width over `rows` display rows: column starts 40, 212, 384, right
// edge 556; row r spans 38 + (r - 1) × 36 to 38 + r × 36.
struct Grid {
    explicit Grid(
        const VisibleGridCache& visible, bool header = false, const QRectF& visibleArea = QRectF(0, 0, 800, 400))
        : cache(visible)
        , snapshot(
              GridRenderSnapshot::build(keyWithRows(GridRenderSnapshot::laidOutRowCount(visible.grid)), cache, layout))
        , geometry(layout, snapshot, visibleArea, header)
    {
    }
    Grid(const Grid&) = delete;

    GridLayout layout;
    VisibleGridCache cache;
    GridRenderSnapshot snapshot;
    GridDisplayGeometry geometry;
};

VisibleGridCache plainGrid(qint64 rows = 10, QMap<qint64, double> widths = {})
{
    return visibleGridOf(numbers(1, rows), { 1, 2, 3 }, widths);
}

} // namespace

TEST(GridDisplayGeometry, TheHeaderBandIsPinnedToTheTopOfTheVisibleArea)
{
    Grid top(plainGrid(100));
    EXPECT_EQ(top.geometry.headerBandTop(), 0);
    EXPECT_TRUE(top.geometry.isInColumnHeaderBand(QPointF(40, 0)));
    EXPECT_FALSE(top.geometry.isInColumnHeaderBand(QPointF(39.9, 10))); // above the row numbers
    EXPECT_FALSE(top.geometry.isInColumnHeaderBand(QPointF(100, 38)));
    EXPECT_TRUE(top.geometry.isInCellArea(QPointF(40, 38)));
    EXPECT_TRUE(top.geometry.isInRowHeader(QPointF(0, 38)));
    EXPECT_FALSE(top.geometry.isInRowHeader(QPointF(0, 37.9)));

    // Scrolled down to y = 500: the band covers 500...538 and hides the rows under it.
    Grid scrolled(plainGrid(100), false, QRectF(0, 500, 800, 400));
    EXPECT_EQ(scrolled.geometry.headerBandTop(), 500);
    EXPECT_EQ(scrolled.geometry.headerBandRect(), QRectF(0, 500, 800, 38));
    EXPECT_TRUE(scrolled.geometry.isInColumnHeaderBand(QPointF(100, 510)));
    EXPECT_FALSE(scrolled.geometry.isInCellArea(QPointF(100, 510)));
    EXPECT_FALSE(scrolled.geometry.isInRowHeader(QPointF(10, 510)));
    EXPECT_TRUE(scrolled.geometry.isInCellArea(QPointF(100, 538)));
    EXPECT_TRUE(scrolled.geometry.isInRowHeader(QPointF(10, 538)));
    EXPECT_EQ(scrolled.geometry.addColumnStripRect(), QRectF(556, 500, 64, 38));

    // The visible area falls back to the bounds, then to nothing.
    const QRectF bounds(0, 0, 620, 3638);
    EXPECT_EQ(GridDisplayGeometry::visibleArea(QRectF(0, 3500, 800, 400), bounds), QRectF(0, 3500, 620, 138));
    EXPECT_EQ(GridDisplayGeometry::visibleArea(QRectF(0, 0, inf, 400), bounds), bounds);
    EXPECT_EQ(GridDisplayGeometry::visibleArea(QRectF(), QRectF(0, 0, notANumber, 10)), QRectF());
}

TEST(GridDisplayGeometry, TheDisplayColumnAndRowUnderAPoint)
{
    Grid grid(plainGrid(), false);
    struct Case {
        double at;
        qint64 expected;
    };
    for (const Case& c : { Case { 40, 1 }, { 211.9, 1 }, { 212, 2 }, { 384, 3 }, { 556, 3 }, { 1e9, 3 }, { 39.9, 1 },
             { -5, 1 }, { notANumber, 1 }, { inf, 3 } })
        EXPECT_EQ(grid.geometry.displayColumn(c.at), c.expected) << c.at;
    // Rows are not limited by the row count.
    for (const Case& c :
        { Case { 10, 1 }, { 38, 1 }, { 73.9, 1 }, { 74, 2 }, { 38 + 36 * 100, 101 }, { notANumber, 1 }, { -inf, 1 } })
        EXPECT_EQ(grid.geometry.displayRow(c.at), c.expected) << c.at;
    EXPECT_EQ(grid.geometry.displayRow(inf), 1);
    EXPECT_EQ(grid.geometry.displayRow(1e300), std::numeric_limits<qint64>::max());

    GridLayout flat;
    flat.rowHeight = 0;
    const GridDisplayGeometry unusable(flat, grid.snapshot, QRectF(0, 0, 800, 400), false);
    EXPECT_EQ(unusable.displayRow(500), 1);
}

TEST(GridDisplayGeometry, DisplayCellsMapToActualCellsWithTheHeaderRowOffsetPastTheLoadedRows)
{
    // Rows 2, 5 and 9 are shown, columns in the order 3, 1, 4.
    const VisibleGridCache cache = visibleGridOf({ 2, 5, 9 }, { 3, 1, 4 });
    Grid header(cache, true);
    EXPECT_EQ(header.geometry.actualPosition(2, 1), CellAddress(5, 3));
    EXPECT_EQ(header.geometry.actualPosition(5, 7), CellAddress(6, 7));
    EXPECT_EQ(header.geometry.actualPosition(0, 0), CellAddress(1, 1));
    EXPECT_EQ(header.geometry.actualRow(3, 8), CellAddress(9, 8));
    EXPECT_EQ(header.geometry.actualRow(3, -1), CellAddress(9, 1));
    Grid plain(cache, false);
    EXPECT_EQ(plain.geometry.actualPosition(5, 2), CellAddress(5, 1));

    // The cell under a point of the cell area, none elsewhere.
    EXPECT_EQ(header.geometry.cellAt(QPointF(220, 80)), CellAddress(5, 1));
    EXPECT_FALSE(header.geometry.cellAt(QPointF(20, 80)).has_value());
    EXPECT_FALSE(header.geometry.cellAt(QPointF(220, 20)).has_value());
}

TEST(GridDisplayGeometry, CellRectanglesStayOnTheLaidOutRowsAndColumns)
{
    Grid grid(plainGrid(10, { { 2, 100 } }));
    EXPECT_EQ(grid.geometry.cellRect(1, 1), QRectF(40, 38, 172, 36));
    EXPECT_EQ(grid.geometry.cellRect(3, 2), QRectF(212, 110, 100, 36));
    EXPECT_EQ(grid.geometry.cellRect(25, 3), QRectF(312, 38 + 9 * 36, 172, 36)); // row past the count: the last
    EXPECT_EQ(grid.geometry.cellRect(0, 9), QRectF(312, 38, 172, 36)); // column past the starts: the last
    EXPECT_EQ(grid.geometry.rectForDisplayRange(CellAddress(3, 3), CellAddress(1, 2)), QRectF(212, 38, 272, 108));

    // A pass draws the columns up to the one a default width past the clip's right edge.
    Grid plain(plainGrid());
    EXPECT_EQ(plain.geometry.drawnColumns(QRectF(40, 0, 100, 400)), (GridColumnSpan { 1, 2 }));
    EXPECT_EQ(plain.geometry.drawnColumns(QRectF(300, 0, 300, 400)), (GridColumnSpan { 2, 3 }));
    EXPECT_EQ(plain.geometry.drawnColumns(QRectF(0, 0, 10, 400)), (GridColumnSpan { 1, 1 }));
}

TEST(GridDisplayGeometry, WholeRowAndColumnSelections)
{
    EXPECT_TRUE(GridDisplayGeometry::isSingleCellSelection(
        CellRange::asWritten(CellAddress::unclamped(0, 0), CellAddress(1, 1))));
    EXPECT_FALSE(GridDisplayGeometry::isSingleCellSelection(CellRange(CellAddress(1, 1), CellAddress(1, 2))));

    // Rows 2 to 5 with a header row, columns in the order 3, 1, 4.
    Grid grid(visibleGridOf(numbers(2, 5), { 3, 1, 4 }), true);
    EXPECT_EQ(grid.geometry.lastDataRow(), 5);
    EXPECT_EQ(
        grid.geometry.fullySelectedRows(CellRange(CellAddress(3, 3), CellAddress(4, 4))), (QList<qint64> { 3, 4 }));
    EXPECT_TRUE(grid.geometry.fullySelectedRows(CellRange(CellAddress(3, 3), CellAddress(4, 1))).isEmpty());
    EXPECT_EQ(
        grid.geometry.fullySelectedColumns(CellRange(CellAddress(2, 1), CellAddress(5, 4))), (QList<qint64> { 1, 4 }));
    EXPECT_EQ(grid.geometry.fullySelectedColumns(CellRange::asWritten(CellAddress(5, 1), CellAddress(2, 3))),
        (QList<qint64> { 3, 1 }));
    EXPECT_TRUE(grid.geometry.fullySelectedColumns(CellRange(CellAddress(3, 1), CellAddress(5, 4))).isEmpty());
}

TEST(GridPaging, TheRowsAskedForCoverTheRectangleWithOneRowOfMargin)
{
    const GridLayout layout;
    const auto rowTop = [](qint64 row) { return 38 + double(row - 1) * 36; };
    struct Case {
        const char* name;
        QRectF rect;
        qint64 rowCount;
        std::optional<GridRowRequest> request;
    };
    const Case cases[] = {
        { "rows 100 to 120", QRectF(0, rowTop(100) + 5, 800, rowTop(120) - rowTop(100)), 1000,
            GridRowRequest { 98, 121 } },
        { "the very top", QRectF(0, 0, 800, 400), 1000, GridRowRequest { 0, 12 } },
        { "the last rows", QRectF(0, rowTop(990), 800, 800), 1000, GridRowRequest { 988, 1000 } },
        { "past the end", QRectF(0, rowTop(2000), 800, 400), 1000, GridRowRequest { 999, 1000 } },
        { "no rows", QRectF(0, 0, 800, 400), 0, GridRowRequest { 0, 1 } },
        { "a million rows", QRectF(0, rowTop(500000), 1180, 700), 1000000, GridRowRequest { 499998, 500020 } },
        { "empty", QRectF(0, 100, 800, 0), 1000, std::nullopt },
        { "not finite", QRectF(0, notANumber, 800, 400), 1000, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridPaging::rowsToRequest(c.rect, c.rowCount, layout), c.request) << c.name;

    struct IndexCase {
        double y;
        qint64 index;
    };
    for (const IndexCase& c :
        { IndexCase { -100, 0 }, { 10, 0 }, { 74, 1 }, { 1e12, 50 }, { inf, 50 }, { -inf, 0 }, { notANumber, 0 } })
        EXPECT_EQ(GridPaging::displayRowIndex(c.y, 50, layout), c.index) << c.y;
    EXPECT_EQ(GridPaging::displayRowIndex(1e12, -3, layout), 0);

    // A pass over rows 3 to 5 draws one row more on either side, within the row count.
    EXPECT_EQ(GridPaging::drawnRows(QRectF(0, rowTop(3), 800, 3 * 36 - 1), 50, layout), (GridRowSpan { 2, 6 }));
    EXPECT_EQ(GridPaging::drawnRows(QRectF(0, 0, 800, 400), 4, layout), (GridRowSpan { 1, 4 }));
}

namespace {

// A grid of three columns and ten rows with a header row: column 1 text, 2 boolean, 3 number
// unless a test says otherwise; every row holds data.
class GridHitRegionsTest : public ::testing::Test {
protected:
    GridHitRegionsTest()
        : grid(plainGrid(10), true)
    {
        facts.canEdit = true;
        facts.usesHeaderRow = true;
        facts.columnType = [this](qint64 column) -> std::optional<SheetColumnType> { return types.value(column); };
        facts.isButtonCell
            = [this](qint64 row, qint64 column) { return row > 1 && types.value(column) == SheetColumnType::button; };
        facts.buttonLabel = [](qint64) { return QStringLiteral("Run"); };
        facts.rowHasData = [this](qint64 row) { return !emptyRows.contains(row); };
        facts.isLinkedRecordCell = [this](qint64 row, qint64 column) {
            return row > 1 && types.value(column) == SheetColumnType::linkedRecord;
        };
        facts.displayValue = [this](qint64, qint64) { return linkedText; };
    }

    void select(const CellAddress& cell, std::optional<CellAddress> end = std::nullopt)
    {
        facts.selectedCell = cell;
        facts.selectedRange = CellRange(cell, end.value_or(cell));
    }
    GridHitRegions regions() const { return GridHitRegions(grid.geometry, facts); }

    Grid grid;
    GridCellFacts facts;
    QMap<qint64, SheetColumnType> types { { 1, SheetColumnType::text }, { 2, SheetColumnType::boolean },
        { 3, SheetColumnType::number } };
    QSet<qint64> emptyRows;
    QString linkedText;
};

} // namespace

TEST_F(GridHitRegionsTest, TheFillHandleSitsOnTheSelectionsBottomRightCorner)
{
    // The selection's bottom-right cell (3, 3) ends at (556, 146).
    select(CellAddress(2, 2), CellAddress(3, 3));
    EXPECT_EQ(regions().fillHandleRect(), QRectF(551.5, 141.5, 9, 9));
    struct Case {
        QPointF at;
        bool hit;
    };
    for (const Case& c : { Case { { 548.5, 138.5 }, true }, { { 563.4, 153.4 }, true }, { { 556, 146 }, true },
             { { 548.4, 146 }, false }, { { 563.5, 146 }, false }, { { 556, 153.5 }, false } })
        EXPECT_EQ(regions().fillHandleHit(c.at), c.hit) << c.at.x() << "," << c.at.y();

    // A range whose end is not shown has the handle on its start; with nothing shown on (1, 1).
    facts.selectedRange = CellRange(CellAddress(2, 2), CellAddress(40, 2));
    EXPECT_EQ(regions().fillHandleRect(), QRectF(384 - 4.5, 110 - 4.5, 9, 9));
    facts.selectedCell = CellAddress(50, 9);
    facts.selectedRange = CellRange(CellAddress(50, 9), CellAddress(50, 9));
    EXPECT_EQ(regions().fillHandleRect(), QRectF(212 - 4.5, 74 - 4.5, 9, 9));
}

TEST_F(GridHitRegionsTest, TheExpandControlShowsOnlyForASingleExpandableCell)
{
    select(CellAddress(3, 1)); // display row 3: y 110...146, right edge 212
    ASSERT_EQ(regions().expandControlRect(), QRectF(189, 119, 18, 18));
    EXPECT_EQ(regions().expandControlHit(QPointF(187, 117)), CellAddress(3, 1));
    EXPECT_EQ(regions().expandControlHit(QPointF(208.9, 138.9)), CellAddress(3, 1));
    EXPECT_FALSE(regions().expandControlHit(QPointF(186.9, 128)).has_value());

    // The header row of a number column may expand; its data rows may not.
    select(CellAddress(1, 3));
    EXPECT_TRUE(regions().expandControlRect().has_value());

    const std::vector<std::pair<const char*, std::function<void()>>> noControl = {
        { "a number cell", [&] { select(CellAddress(3, 3)); } },
        { "a boolean cell", [&] { select(CellAddress(3, 2)); } },
        { "several cells", [&] { select(CellAddress(3, 1), CellAddress(4, 1)); } },
        { "the copied range", [&] { facts.copiedRange = CellRange(CellAddress(3, 1), CellAddress(3, 1)); } },
        { "a read-only project", [&] { facts.canEdit = false; } },
        { "a cell not shown", [&] { select(CellAddress(40, 1)); } },
        { "a narrow cell", [&] { grid.snapshot.columnWidths[0] = 35; } },
    };
    for (const auto& [name, change] : noControl) {
        // Each case starts from the expandable cell above.
        select(CellAddress(3, 1));
        facts.copiedRange.reset();
        facts.canEdit = true;
        grid.snapshot.columnWidths[0] = 172;
        ASSERT_TRUE(regions().expandControlRect().has_value()) << name;
        change();
        EXPECT_FALSE(regions().expandControlRect().has_value()) << name;
        EXPECT_FALSE(regions().expandControlHit(QPointF(195, 125)).has_value()) << name;
    }
}

TEST_F(GridHitRegionsTest, OnlyCellsOfFreeTextAndFilesExpand)
{
    // Derived, button and timestamp cells hold nothing of their own; number, checkbox and select
    // cells have their own editors.
    const QSet<SheetColumnType> expanding { SheetColumnType::text, SheetColumnType::date, SheetColumnType::email,
        SheetColumnType::url, SheetColumnType::formula, SheetColumnType::file };
    for (const SheetColumnType type : allSheetColumnTypes()) {
        types[1] = type;
        select(CellAddress(3, 1));
        EXPECT_EQ(regions().canExpandCell(3, 1), expanding.contains(type)) << rawValue(type).toStdString();
        EXPECT_TRUE(regions().canExpandCell(1, 1)) << rawValue(type).toStdString(); // the header cell
    }
}

TEST_F(GridHitRegionsTest, ACheckboxIsHitWithinTwelvePointsOfABooleanCellsCentre)
{
    // Cell (3, 2): x 212...384, y 110...146, centre (298, 128).
    struct Case {
        QPointF at;
        bool hit;
    };
    for (const Case& c : { Case { { 298, 128 }, true }, { { 286, 116 }, true }, { { 309.9, 139.9 }, true },
             { { 285.9, 128 }, false }, { { 298, 140 }, false } })
        EXPECT_EQ(regions().checkboxHit(c.at).has_value(), c.hit) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(regions().checkboxHit(QPointF(298, 128)), CellAddress(3, 2));
    EXPECT_EQ(regions().booleanCell(QPointF(220, 140)), CellAddress(3, 2));
    EXPECT_FALSE(regions().booleanCell(QPointF(100, 128)).has_value()); // a text column
    EXPECT_FALSE(regions().checkboxHit(QPointF(298, 56)).has_value()); // the header row
    EXPECT_EQ(GridHitRegions::checkboxRect(QRectF(212, 110, 172, 36)), QRectF(290, 120, 16, 16));
}

TEST_F(GridHitRegionsTest, AButtonIsHitOnlyInsideItsShapeInARowWithData)
{
    types[3] = SheetColumnType::button;
    const QRectF cell(384, 110, 172, 36);
    const QRectF button = regions().buttonRect(QStringLiteral("Run"), cell);
    EXPECT_EQ(button.center(), cell.center());
    EXPECT_EQ(button.height(), 24);
    EXPECT_GE(button.width(), 56);
    EXPECT_LT(button.width(), 152);
    EXPECT_EQ(regions().buttonCell(cell.center()), CellAddress(3, 3));
    EXPECT_FALSE(regions().buttonCell(QPointF(cell.left() + 2, cell.center().y())).has_value());
    emptyRows.insert(3);
    EXPECT_FALSE(regions().buttonCell(cell.center()).has_value());

    // A long label is held within the cell's insets; a low cell makes a low button.
    const QRectF narrow = regions().buttonRect(QString(200, u'W'), QRectF(0, 0, 100, 20));
    EXPECT_EQ(narrow, QRectF(10, 4, 80, 12));
    EXPECT_EQ(regions().buttonRect(QStringLiteral("Run"), QRectF(0, 0, 10, 4)).size(), QSizeF(0, 0));
}

TEST_F(GridHitRegionsTest, TheLinkedRecordAddControlIsHitOnlyInTheSelectedEmptyCell)
{
    types[1] = SheetColumnType::linkedRecord;
    select(CellAddress(3, 1)); // cell x 40...212, y 110...146: the control is (189, 119, 18, 18)
    EXPECT_EQ(GridHitRegions::linkedRecordAddControlRect(QRectF(40, 110, 172, 36)), QRectF(189, 119, 18, 18));
    EXPECT_EQ(regions().linkedRecordAddControlHit(QPointF(186, 116)), CellAddress(3, 1));
    EXPECT_FALSE(regions().linkedRecordAddControlHit(QPointF(185.9, 128)).has_value());

    linkedText = QStringLiteral(" , ,");
    EXPECT_TRUE(regions().linkedRecordAddControlHit(QPointF(195, 125)).has_value()); // still no values
    linkedText = QStringLiteral("Ada");
    EXPECT_FALSE(regions().linkedRecordAddControlHit(QPointF(195, 125)).has_value());
    linkedText.clear();
    facts.canEdit = false;
    EXPECT_FALSE(regions().linkedRecordAddControlHit(QPointF(195, 125)).has_value());
    facts.canEdit = true;
    select(CellAddress(4, 1));
    EXPECT_FALSE(regions().linkedRecordAddControlHit(QPointF(195, 125)).has_value());
}

using GridCellFactsFromStore = GridStoreFixture;

TEST_F(GridCellFactsFromStore, TheFactsReadTheActiveTable)
{
    SpreadsheetSheet sheet = table(10, 3, true);
    sheet.setColumnTypes({ { 2, SheetColumnType::boolean }, { 3, SheetColumnType::button } });
    sheet.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
    show(sheet);
    storeContext(*store).setSelectedCell(ViewCell(2, 3));

    const GridCellFacts facts = GridCellFacts::fromStore(store->gridData());
    EXPECT_TRUE(facts.usesHeaderRow);
    EXPECT_EQ(facts.selectedCell, CellAddress(2, 3));
    EXPECT_EQ(facts.columnType(2), SheetColumnType::boolean);
    EXPECT_FALSE(facts.columnType(7).has_value());
    EXPECT_TRUE(facts.isButtonCell(2, 3));
    EXPECT_FALSE(facts.isButtonCell(1, 3));
    EXPECT_EQ(facts.buttonLabel(3), QStringLiteral("Run"));
    EXPECT_TRUE(facts.rowHasData(2));
    EXPECT_FALSE(facts.rowHasData(3));
    EXPECT_EQ(facts.displayValue(2, 1), QStringLiteral("Ada"));
    EXPECT_FALSE(facts.isLinkedRecordCell(2, 1));
}
