// The cursor rectangles of the visible area for facts given by hand: which cells get a
// pointing hand depends on the edit permission and on whether a button's row holds data.
#include "GridFixtures.h"

#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridHoverRegions.h"

#include <algorithm>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// Column 1 is a button, column 2 a boolean, column 3 text; rows 1 to 10, no header row; rows
// 1 to 5 hold data. Columns start at 40, 212, 384; row r spans 38 + (r - 1) × 36.
struct ButtonAndBoxGrid {
    explicit ButtonAndBoxGrid(bool canEdit)
        : cache(visibleGridOf(numbers(1, 10), { 1, 2, 3 }))
    {
        GridSnapshotKey key;
        key.displayRowCount = 10;
        snapshot = GridRenderSnapshot::build(key, cache, layout);
        facts.canEdit = canEdit;
        facts.selectedCell = CellAddress(1, 3);
        facts.selectedRange = CellRange(CellAddress(1, 3), CellAddress(1, 3));
        facts.columnType = [](qint64 column) {
            return column == 1 ? SheetColumnType::button
                : column == 2  ? SheetColumnType::boolean
                               : SheetColumnType::text;
        };
        facts.isButtonCell = [](qint64, qint64 column) { return column == 1; };
        facts.buttonLabel = [](qint64) { return QStringLiteral("Send"); };
        facts.rowHasData = [](qint64 row) { return row <= 5; };
    }

    QList<GridCursorRect> rects()
    {
        const GridDisplayGeometry geometry(layout, snapshot, QRectF(0, 0, 800, 400), false);
        const GridHitRegions hits(geometry, facts);
        return GridHoverRegions(geometry, hits, facts).cursorRects();
    }

    GridLayout layout;
    VisibleGridCache cache;
    GridRenderSnapshot snapshot;
    GridCellFacts facts;
};

qsizetype handsIn(const QList<GridCursorRect>& rects, double left, double right)
{
    return std::count_if(rects.cbegin(), rects.cend(), [&](const GridCursorRect& rect) {
        return rect.shape == Qt::PointingHandCursor && rect.rect.left() >= left && rect.rect.right() <= right
            && rect.rect.top() >= 38;
    });
}

} // namespace

TEST(GridHoverRegions, ButtonsOfRowsWithDataAndCheckboxesOfAnEditableTableGetAPointingHand)
{
    ButtonAndBoxGrid editable(true);
    const QList<GridCursorRect> rects = editable.rects();
    // Rows 1 to 10 are visible (400 high): five buttons, ten checkboxes.
    EXPECT_EQ(handsIn(rects, 40, 212), 5);
    EXPECT_EQ(handsIn(rects, 212, 384), 10);
    // The column edges come first, in the header band; then the add-column strip.
    ASSERT_GE(rects.size(), 4);
    EXPECT_EQ(rects.at(0), (GridCursorRect { QRectF(207, 0, 10, 38), Qt::SplitHCursor }));
    EXPECT_EQ(rects.at(3), (GridCursorRect { QRectF(556, 0, 64, 38), Qt::PointingHandCursor }));
    // The selected text cell's expand control.
    EXPECT_TRUE(rects.contains(GridCursorRect { QRectF(556 - 23, 38 + 18 - 9, 18, 18), Qt::PointingHandCursor }));
    EXPECT_EQ(GridHoverRegions::cursorAt(rects, QPointF(300, 38 + 18)), Qt::PointingHandCursor);
    EXPECT_EQ(GridHoverRegions::cursorAt(rects, QPointF(300 + 30, 38 + 18)), Qt::ArrowCursor);
}

TEST(GridHoverRegions, AReadOnlyTableKeepsItsButtonsButNotItsCheckboxes)
{
    ButtonAndBoxGrid readOnly(false);
    const QList<GridCursorRect> rects = readOnly.rects();
    EXPECT_EQ(handsIn(rects, 40, 212), 5);
    EXPECT_EQ(handsIn(rects, 212, 384), 0);
    // Nor an expand control: nothing can be edited.
    EXPECT_EQ(handsIn(rects, 384, 556), 0);
}
