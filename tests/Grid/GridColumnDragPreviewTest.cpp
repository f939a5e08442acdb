// The preview of a column held by its header: where the band goes for the pointer, how it is
// drawn previewOver the grid while the drag is active, and that the release moves the column in the
// store and takes the preview away. With ZAVOVOZ_SCREENSHOT_DIR set, the preview's grab is saved
// there.
#include "GridPointerFixture.h"

#include "DesignSystem/DesignTokens.h"
#include "Grid/GridPainter.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QDir>
#include <QImage>

namespace zavovoz::testing {
namespace {

using DragState = GridDragState;

bool previewNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QColor previewOver(const QColor& top, double alpha, const QColor& bottom)
{
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
        float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
        float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

TEST(GridColumnDragPreview, ThePreviewIsCentredOnThePointerRightOfTheRowNumbersAndInsideTheContent)
{
    struct Case {
        double pointerX;
        double width;
        double left;
    };
    const QList<Case> cases {
        { 60, 300, 40 }, // previewNear the left edge it starts at the row numbers' right edge
        { 500, 172, 414 }, { 990, 172, 828 }, // previewNear the right edge it stays inside the content
        { 500, 1200, 40 }, // wider than the content: from the row numbers on
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridPainter::columnDragPreviewLeft(c.pointerX, c.width, 40, 1000), c.left) << c.pointerX;
}

class GridColumnDragPreviewTest : public GridPointerFixture { };

TEST_F(GridColumnDragPreviewTest, AHeldColumnIsDrawnUnderThePointerUntilTheReleaseMovesIt)
{
    showProject(10);
    press(headerCentre(2));
    ASSERT_TRUE(waitFor([&] {
        const auto* moving
            = grid().pointerDrag().state() ? grid().pointerDrag().state()->as<DragState::MovingColumn>() : nullptr;
        return moving && moving->isPreviewVisible;
    }));
    const QPointF pointer = headerCentre(4) + QPointF(30, 0);
    dragTo(pointer);
    settle();
    const QImage image = grid().viewport()->grab().toImage();
    if (const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR"); !shots.isEmpty())
        image.save(QDir(shots).filePath(QStringLiteral("column-drag-preview.png")));
    const QColor background = DesignTokens::appBackground.resolved();
    const QColor accent = DesignTokens::blue.resolved();
    const int x = int(pointer.x() - grid().visibleRect().left());
    // Row 5's top edge, clear of the cell's text, under the pointer and beyond the band.
    const int y = int(grid().layout().columnHeaderHeight + 4 * grid().layout().rowHeight + 4);
    EXPECT_TRUE(previewNear(image.pixelColor(x, y), previewOver(accent, 0.08, background)));
    EXPECT_TRUE(previewNear(image.pixelColor(x + 172 / 2 + 12, y), background));
    EXPECT_TRUE(previewNear(image.pixelColor(x - 172 / 2 - 12, y), background));

    release(pointer);
    EXPECT_FALSE(grid().pointerDrag().state().has_value());
    EXPECT_EQ(
        store->visibleGrid().visibleGridCache().grid.columns, QList<qint64>({ name, due, done, amount, stage, notes }));
    EXPECT_FALSE(grid().paintState().columnDrag.has_value());
}

TEST_F(GridColumnDragPreviewTest, TheDropLineCoversAThirdOfTheWayEachStepAndLandsOnTheTarget)
{
    showProject(10);
    press(headerCentre(2));
    ASSERT_TRUE(waitFor([&] {
        const auto* moving
            = grid().pointerDrag().state() ? grid().pointerDrag().state()->as<DragState::MovingColumn>() : nullptr;
        return moving && moving->isPreviewVisible;
    }));
    dragTo(headerCentre(5));
    const double target = grid().pointerDrag().targetColumnDropX().value_or(0);
    const double start = grid().pointerDrag().animatedColumnDropX().value_or(0);
    const double distance = target - start;
    ASSERT_GT(distance, 100);
    // Steps driven here, between the timer's own ticks: 32 % of the way, then 53.76 %.
    grid().pointerDrag().stepColumnDropAnimation();
    EXPECT_NEAR(*grid().pointerDrag().animatedColumnDropX(), start + 0.32 * distance, 1e-9);
    grid().pointerDrag().stepColumnDropAnimation();
    EXPECT_NEAR(*grid().pointerDrag().animatedColumnDropX(), start + 0.5376 * distance, 1e-9);
    for (int i = 0; i < 40 && grid().pointerDrag().animatedColumnDropX() != target; ++i)
        grid().pointerDrag().stepColumnDropAnimation();
    EXPECT_EQ(grid().pointerDrag().animatedColumnDropX(), target);
    release(headerCentre(5));
    EXPECT_FALSE(grid().pointerDrag().animatedColumnDropX().has_value());
}

} // namespace
} // namespace zavovoz::testing
