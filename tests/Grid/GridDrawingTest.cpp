// What the grid paints, probed on a grab of its viewport: the selection border and tints, the
// header band pinned over scrolled rows, the row numbers and their highlight, checkboxes, and
// the colours of the light and dark appearance.
#include "GridFixture.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "Model/Workbook.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreViews.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace zavovoz::testing {
namespace {

// The colour of a token at that opacity laid over another, as the painter composes it.
QColor over(const ColorToken& token, double opacity, const QColor& bottom, ColorScheme scheme)
{
    const QColor top = token.resolve(scheme);
    const double a = top.alphaF() * opacity;
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
        float(top.greenF() * a + bottom.greenF() * (1 - a)), float(top.blueF() * a + bottom.blueF() * (1 - a)));
}
QColor over(const ColorToken& token, double opacity, const ColorToken& background, ColorScheme scheme)
{
    return over(token, opacity, background.resolve(scheme), scheme);
}

bool drawingNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

class GridDrawingTest : public GridFixture {
protected:
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        GridFixture::TearDown();
    }

    void select(const CellAddress& anchor, const CellAddress& extent)
    {
        store->selection().selectCell(ViewCell(anchor), ViewCell(extent));
        settle();
    }
    QImage grab()
    {
        settle();
        return grid().viewport()->grab().toImage();
    }
    // The display cell's rectangle in viewport pixels.
    QRect cellPixels(qint64 displayRow, qint64 displayColumn)
    {
        const GridRenderSnapshot& snapshot = grid().renderSnapshot();
        const GridLayout& layout = grid().layout();
        const QRectF content(snapshot.columnStarts.at(displayColumn - 1),
            layout.columnHeaderHeight + double(displayRow - 1) * layout.rowHeight,
            snapshot.columnWidths.at(displayColumn - 1), layout.rowHeight);
        return content.translated(-grid().visibleRect().topLeft()).toRect();
    }
    QRect rowNumberPixels(qint64 displayRow)
    {
        const QRect cell = cellPixels(displayRow, 1);
        return QRect(cell.left() - 40, cell.top(), 40, cell.height());
    }
    static bool hasInk(const QImage& image, const QRect& area, const QColor& background)
    {
        for (int y = area.top() + 2; y < area.bottom() - 1; ++y) {
            for (int x = area.left() + 2; x < area.right() - 1; ++x) {
                if (!drawingNear(image.pixelColor(x, y), background, 24))
                    return true;
            }
        }
        return false;
    }
};

TEST_F(GridDrawingTest, ASelectedCellHasABorderWithoutTintAndItsHeaderAndRowNumberAreHighlighted)
{
    showProject(40);
    select(CellAddress(3, 2), CellAddress(3, 2)); // the second record, display row 2
    const QImage image = grab();
    const ColorScheme light = ColorScheme::light;
    const QRect cell = cellPixels(2, 2);

    EXPECT_EQ(image.pixelColor(cell.left(), cell.center().y()), DesignTokens::blue.resolve(light));
    EXPECT_EQ(image.pixelColor(cell.center().x(), cell.top()), DesignTokens::blue.resolve(light));
    EXPECT_EQ(image.pixelColor(cell.left() + 4, cell.top() + 4), DesignTokens::appBackground.resolve(light));

    // The header band: the selected column's header is highlighted, the others are not, and
    // every title is drawn.
    EXPECT_EQ(image.pixelColor(cellPixels(1, 2).left() + 4, 4), DesignTokens::neutralFill.resolve(light));
    EXPECT_EQ(image.pixelColor(cellPixels(1, 3).left() + 4, 4), DesignTokens::appBackground.resolve(light));
    EXPECT_TRUE(
        hasInk(image, QRect(cellPixels(1, 3).left() + 49, 0, 100, 38), DesignTokens::appBackground.resolve(light)));

    // Row numbers: the selected row's is highlighted; each shows its record's number.
    EXPECT_EQ(image.pixelColor(rowNumberPixels(2).topLeft() + QPoint(3, 3)), DesignTokens::neutralFill.resolve(light));
    EXPECT_EQ(
        image.pixelColor(rowNumberPixels(5).topLeft() + QPoint(3, 3)), DesignTokens::appBackground.resolve(light));
    EXPECT_TRUE(hasInk(image, rowNumberPixels(5), DesignTokens::appBackground.resolve(light)));
}

TEST_F(GridDrawingTest, ARangeIsTintedWithAStrongerTintOnItsActiveCell)
{
    showProject(40);
    select(CellAddress(2, 1), CellAddress(4, 2));
    const QImage image = grab();
    const ColorScheme light = ColorScheme::light;
    const QColor rangeTint = over(DesignTokens::blue, 0.035, DesignTokens::appBackground, light);
    // The active cell's tint lies on the range's.
    const QColor activeTint = over(DesignTokens::blue, 0.05, rangeTint, light);

    EXPECT_TRUE(drawingNear(image.pixelColor(cellPixels(3, 2).topLeft() + QPoint(4, 4)), rangeTint));
    EXPECT_TRUE(drawingNear(image.pixelColor(cellPixels(1, 1).topLeft() + QPoint(4, 4)), activeTint));
    EXPECT_FALSE(drawingNear(rangeTint, activeTint, 0));
    EXPECT_EQ(
        image.pixelColor(cellPixels(3, 1).left(), cellPixels(3, 1).center().y()), DesignTokens::blue.resolve(light));
    // Outside the range nothing is tinted.
    EXPECT_EQ(image.pixelColor(cellPixels(5, 3).topLeft() + QPoint(4, 4)), DesignTokens::appBackground.resolve(light));
}

TEST_F(GridDrawingTest, WithoutFocusTheSelectionAndItsHighlightsAreNotDrawn)
{
    showProject(40);
    auto* elsewhere = new QLineEdit(window());
    elsewhere->show();
    select(CellAddress(3, 2), CellAddress(3, 2));
    elsewhere->setFocus();
    ASSERT_TRUE(waitFor([&] { return elsewhere->hasFocus(); }));
    const QImage image = grab();
    const ColorScheme light = ColorScheme::light;
    const QRect cell = cellPixels(2, 2);

    EXPECT_EQ(image.pixelColor(cell.left(), cell.center().y()), DesignTokens::border.resolve(light));
    EXPECT_EQ(image.pixelColor(cellPixels(1, 2).left() + 4, 4), DesignTokens::appBackground.resolve(light));
    EXPECT_EQ(
        image.pixelColor(rowNumberPixels(2).topLeft() + QPoint(3, 3)), DesignTokens::appBackground.resolve(light));
}

TEST_F(GridDrawingTest, TheHeaderBandStaysOnTopOfRowsScrolledUnderIt)
{
    showProject(200);
    select(CellAddress(3, 2), CellAddress(3, 2));
    grid().verticalScrollBar()->setValue(50); // display row 2 (74...110) now lies partly under the band
    const QImage image = grab();
    const ColorScheme light = ColorScheme::light;
    const int left = cellPixels(2, 2).left();

    // Under the band the header covers the selection border; below it the border shows.
    EXPECT_EQ(image.pixelColor(left + 4, 20), DesignTokens::neutralFill.resolve(light));
    EXPECT_EQ(image.pixelColor(left, 30), DesignTokens::border.resolve(light));
    EXPECT_EQ(image.pixelColor(left, 100 - 50), DesignTokens::blue.resolve(light));
    // The row partly under the band has no number; the next one has.
    EXPECT_FALSE(hasInk(image, rowNumberPixels(2).adjusted(0, 38 - rowNumberPixels(2).top(), 0, 0),
        DesignTokens::appBackground.resolve(light)));
    EXPECT_TRUE(hasInk(image, rowNumberPixels(3), DesignTokens::appBackground.resolve(light)));
}

TEST_F(GridDrawingTest, ACheckedBoxAlwaysShowsAndAnUncheckedOneOnlyWhenSelected)
{
    showProject(40);
    select(CellAddress(4, 1), CellAddress(4, 1));
    const QImage image = grab();
    const ColorScheme light = ColorScheme::light;
    const auto boxCorner = [&](qint64 displayRow) {
        const QRect cell = cellPixels(displayRow, done);
        return QPoint(cell.center().x() - 8 + 3, cell.center().y() - 8 + 3);
    };
    // Record 0 is checked, record 1 is not.
    EXPECT_TRUE(drawingNear(
        image.pixelColor(boxCorner(1)), over(DesignTokens::brandYellow, 0.86, DesignTokens::appBackground, light)));
    EXPECT_EQ(image.pixelColor(boxCorner(2)), DesignTokens::appBackground.resolve(light));

    select(CellAddress(3, done), CellAddress(3, done));
    EXPECT_EQ(grab().pixelColor(boxCorner(2)), DesignTokens::hoverFill.resolve(light));
}

TEST_F(GridDrawingTest, AnOpenFilterEditorHighlightsItsValueInTheCellsOfItsColumnWhateverTheAccents)
{
    SpreadsheetSheet items = makeTable(QStringLiteral("Items"), 40);
    items.mutableCells().insert(CellAddress(2, name), Cell::fromRawValue(QStringLiteral("Café au lait")));
    openProject(repository->createProject(Workbook(1, QStringLiteral("Menu"), { items }, 0, {}, {})));
    showGrid();
    store->views().addFilter(name);
    ViewFilterRule rule = store->workbook().activeSheet().activeView().filters.first();
    // An equals rule matches the whole text letter case and accents aside.
    rule.operation = ViewFilterOperation::equals;
    rule.value = QStringLiteral("CAFE AU LAIT");
    store->views().updateFilter(rule);
    store->gridSession().setIsFilterEditorPresented(true);
    select(CellAddress(2, stage), CellAddress(2, stage));
    // The rows the filter keeps are read from the file.
    ASSERT_TRUE(waitFor([&] {
        const std::optional<TableDataWindow>& window = store->activeTableDataWindow();
        return window && window->totalRowCount == 1 && window->rows.size() == 1;
    }));
    const QImage image = grab();
    // The highlight lies behind the text, which starts 12 points into the cell.
    const QRect cell = cellPixels(1, name);
    const QColor highlight = over(DesignTokens::yellowHighlight, 1, DesignTokens::appBackground, ColorScheme::light);
    bool highlighted = false;
    for (int x = cell.left() + 12; x < cell.left() + 52; ++x)
        highlighted = highlighted || drawingNear(image.pixelColor(x, cell.center().y()), highlight);
    EXPECT_TRUE(highlighted);
}

TEST_F(GridDrawingTest, TheDarkAppearanceRepaintsWithItsOwnColours)
{
    showProject(40);
    select(CellAddress(3, 2), CellAddress(3, 2));
    Appearance::instance().setMode(AppearanceMode::dark);
    const QImage image = grab();
    const ColorScheme dark = ColorScheme::dark;
    const QRect cell = cellPixels(2, 2);

    EXPECT_EQ(image.pixelColor(cell.left(), cell.center().y()), DesignTokens::blue.resolve(dark));
    EXPECT_EQ(image.pixelColor(cell.left() + 4, cell.top() + 4), DesignTokens::appBackground.resolve(dark));
    EXPECT_EQ(image.pixelColor(cellPixels(1, 3).left() + 4, 4), DesignTokens::appBackground.resolve(dark));
    EXPECT_EQ(
        image.pixelColor(cellPixels(4, 3).left(), cellPixels(4, 3).center().y()), DesignTokens::border.resolve(dark));
    EXPECT_TRUE(hasInk(image, cellPixels(3, name), DesignTokens::appBackground.resolve(dark)));
}

} // namespace
} // namespace zavovoz::testing
