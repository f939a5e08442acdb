// The dashed outline of the last copy is drawn only while that copy is still on the clipboard,
// even in a paint that comes before the marker's timer has noticed another program's copy.
#include "GridKeysFixture.h"

#include "DesignSystem/DesignTokens.h"

#include <QImage>

namespace zavovoz::testing {
namespace {

class GridCopiedMarkerDrawingTest : public GridKeysFixture {
protected:
    // Accent pixels down the left edge of an actual range of the first column.
    int accentPixelsAlongLeftEdge(const QImage& image, qint64 firstRow, qint64 lastRow)
    {
        const GridLayout& layout = grid().layout();
        const int x = int(grid().renderSnapshot().columnStarts.at(0) - grid().visibleRect().left());
        const int top = int(layout.columnHeaderHeight + double(firstRow - 2) * layout.rowHeight);
        const int bottom = int(layout.columnHeaderHeight + double(lastRow - 1) * layout.rowHeight);
        int count = 0;
        // The 1.5-point line covers most of the column's first pixel.
        const QColor accent = DesignTokens::blue.resolved();
        for (int y = top + 2; y < bottom - 2; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - accent.red()) < 60 && std::abs(pixel.blue() - accent.blue()) < 30 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(GridCopiedMarkerDrawingTest, TheCopiedRangeIsOutlinedOnlyWhileItsCopyIsOnTheClipboard)
{
    show(40);
    select(CellAddress(2, name), CellAddress(5, name));
    key(Qt::Key_C, Qt::ControlModifier);
    select(CellAddress(12, due));
    settle();
    // Dashes: accent with gaps between.
    const int dashed = accentPixelsAlongLeftEdge(grid().viewport()->grab().toImage(), 2, 5);
    EXPECT_GT(dashed, 20);
    EXPECT_LT(dashed, 4 * 36 - 8);

    clipboard->copyElsewhere(QStringLiteral("from another program"));
    // Painted at once, with no turn of the event loop for the marker's timer.
    EXPECT_EQ(accentPixelsAlongLeftEdge(grid().viewport()->grab().toImage(), 2, 5), 0);
}

} // namespace
} // namespace zavovoz::testing
