// Hover and cursors, driven with real mouse moves over the grid's viewport: the three hover
// fields change (and the grid repaints) only when what lies under the pointer changes, and only
// while the grid's window is active; the cursor turns into a resize arrow over column edges and
// a pointing hand over the controls, and follows what scrolls under a still pointer.
#include "GridFixture.h"

#include "DesignSystem/DesignTokens.h"
#include "Model/ButtonFieldSetup.h"
#include "Model/Workbook.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreViews.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace zavovoz::testing {
namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

class GridHoverTest : public GridFixture {
protected:
    void moveTo(const QPointF& contentPoint)
    {
        QTest::mouseMove(grid().viewport(), viewportPoint(contentPoint));
        settle();
    }
    void leave()
    {
        QEvent leaving(QEvent::Leave);
        QCoreApplication::sendEvent(grid().viewport(), &leaving);
        settle();
    }
    // The right edge of a display column in the header band, and the middle of the add-column
    // strip.
    QPointF columnEdge(qint64 displayColumn)
    {
        const GridRenderSnapshot& snapshot = grid().renderSnapshot();
        return QPointF(snapshot.columnStarts.at(displayColumn - 1) + snapshot.columnWidths.at(displayColumn - 1), 19);
    }
    QPointF addColumnStrip() { return QPointF(grid().renderSnapshot().columnsRightEdge() + 32, 19); }
    Qt::CursorShape cursor() const { return grid().viewport()->cursor().shape(); }
    // The Amount field becomes a button column.
    void makeAmountAButton()
    {
        ButtonFieldSetup setup = store->views().defaultButtonFieldSetup(amount, ButtonFieldAction::sendSMS);
        setup.label = QStringLiteral("Go");
        store->views().applyButtonFieldSetup(setup);
        settle();
    }
};

TEST_F(GridHoverTest, HoverFieldsRepaintOnlyWhenWhatIsUnderThePointerChanges)
{
    showProject(40);
    PaintCounter paints(grid().viewport());
    const QPointF box = cellCentre(2, done); // record 1: unchecked

    moveTo(box);
    EXPECT_EQ(grid().hover().booleanCell, CellAddress(3, done));
    EXPECT_EQ(paints.count, 1);
    // The hovered unchecked box shows.
    const QPoint corner = viewportPoint(box - QPointF(5, 5));
    EXPECT_EQ(grid().viewport()->grab().toImage().pixelColor(corner), DesignTokens::hoverFill.resolved());
    paints.count = 1; // the grab painted too

    // Anywhere in the same cell, not only over the box, keeps the hover.
    moveTo(box + QPointF(60, 8));
    EXPECT_EQ(grid().hover().booleanCell, CellAddress(3, done));
    EXPECT_EQ(paints.count, 1);

    moveTo(cellCentre(2, name));
    EXPECT_FALSE(grid().hover().booleanCell.has_value());
    EXPECT_EQ(paints.count, 2);

    moveTo(addColumnStrip());
    EXPECT_TRUE(grid().hover().isAddColumnHovered);
    EXPECT_EQ(paints.count, 3);
    EXPECT_EQ(grid().viewport()->grab().toImage().pixelColor(viewportPoint(addColumnStrip() + QPointF(-25, -12))),
        DesignTokens::hoverFill.resolved());
    paints.count = 3;

    leave();
    EXPECT_FALSE(grid().hover().isAddColumnHovered);
    EXPECT_EQ(paints.count, 4);
    // Leaving with nothing hovered repaints nothing.
    leave();
    EXPECT_EQ(paints.count, 4);
}

TEST_F(GridHoverTest, HoverFollowsThePointerOnlyWhileTheGridsWindowIsActive)
{
    showProject(40);
    makeAmountAButton();
    const struct {
        const char* place;
        QPointF point;
        GridHover hover;
    } cases[] = {
        { "a record's button", cellCentre(2, amount), { CellAddress(3, amount), std::nullopt, false } },
        { "a boolean cell away from its box", cellCentre(2, done) + QPointF(60, 8),
            { std::nullopt, CellAddress(3, done), false } },
        { "the add-column strip", addColumnStrip(), { std::nullopt, std::nullopt, true } },
    };

    QWidget other;
    other.resize(300, 200);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window()->isActiveWindow());
    settle();
    PaintCounter paints(grid().viewport());
    for (const auto& probe : cases) {
        moveTo(probe.point);
        EXPECT_TRUE(grid().hover().isEmpty()) << probe.place;
    }
    EXPECT_EQ(paints.count, 0);

    QApplication::setActiveWindow(window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    settle();
    for (const auto& probe : cases) {
        moveTo(probe.point);
        EXPECT_EQ(grid().hover(), probe.hover) << probe.place;
    }
}

TEST_F(GridHoverTest, TheCursorFollowsWhatScrollsUnderAStillPointer)
{
    // The last of the records is blank.
    SpreadsheetSheet table = makeTable(QStringLiteral("Items"), 40);
    SpreadsheetSheet::CellMap cells = table.cells();
    for (int field = 1; field <= fieldCount; ++field)
        cells.remove(CellAddress(41, field));
    table.setCells(cells);
    openProject(repository->createProject(Workbook(1, QStringLiteral("Grid project"), { table }, 0, {}, {})));
    showGrid(QSize(800, 600));
    makeAmountAButton();
    QScrollBar& across = *grid().horizontalScrollBar();
    QScrollBar& down = *grid().verticalScrollBar();
    const qint64 rowHeight = qint64(grid().layout().rowHeight);
    const qint64 blankRow = 40;

    const struct {
        const char* place;
        bool fromTheBottom;
        QPointF point;
        QPoint scrollBy;
        QSize grow;
        Qt::CursorShape before;
        Qt::CursorShape after;
    } cases[] = {
        { "column 1's header edge, scrolled across", false, columnEdge(1), QPoint(40, 0), QSize(), Qt::SplitHCursor,
            Qt::ArrowCursor },
        { "the blank record's button place, scrolled up onto a record", true, cellCentre(blankRow, amount),
            QPoint(0, -rowHeight), QSize(), Qt::ArrowCursor, Qt::PointingHandCursor },
        { "the blank record's button place, the window a row taller", true, cellCentre(blankRow, amount), QPoint(),
            QSize(0, rowHeight), Qt::ArrowCursor, Qt::PointingHandCursor },
    };
    for (const auto& probe : cases) {
        window()->resize(800, 600);
        settle();
        across.setValue(0);
        down.setValue(probe.fromTheBottom ? down.maximum() : 0);
        settle();
        moveTo(probe.point);
        EXPECT_EQ(cursor(), probe.before) << probe.place;

        across.setValue(across.value() + probe.scrollBy.x());
        down.setValue(down.value() + probe.scrollBy.y());
        window()->resize(window()->size() + probe.grow);
        settle();
        EXPECT_EQ(cursor(), probe.after) << probe.place;
    }
}

TEST_F(GridHoverTest, TheCursorShowsWhatAPressWouldDo)
{
    showProject(40);
    store->selection().selectCell(ViewCell(3, name), ViewCell(3, name));
    settle();
    const QPointF nameCell = cellCentre(2, name);
    const GridRenderSnapshot& snapshot = grid().renderSnapshot();
    const double nameRight = snapshot.columnStarts.at(0) + snapshot.columnWidths.at(0);

    const struct {
        const char* place;
        QPointF point;
        Qt::CursorShape shape;
    } cases[] = {
        { "a column's right edge in the header", columnEdge(1), Qt::SplitHCursor },
        { "just inside that edge", columnEdge(1) - QPointF(4, 0), Qt::SplitHCursor },
        { "the middle of a header", QPointF(nameRight - 86, 19), Qt::ArrowCursor },
        { "the last column's edge", columnEdge(fieldCount), Qt::SplitHCursor },
        { "the add-column strip", addColumnStrip(), Qt::PointingHandCursor },
        { "the selected cell's expand control", QPointF(nameRight - 14, nameCell.y()), Qt::PointingHandCursor },
        { "the selected cell's text", nameCell, Qt::ArrowCursor },
        { "a checkbox", cellCentre(5, done), Qt::PointingHandCursor },
        { "beside a checkbox", cellCentre(5, done) + QPointF(40, 0), Qt::ArrowCursor },
        { "a column edge below the header", QPointF(columnEdge(2).x(), nameCell.y()), Qt::ArrowCursor },
        { "a row number", QPointF(20, nameCell.y()), Qt::ArrowCursor },
    };
    for (const auto& probe : cases) {
        moveTo(probe.point);
        EXPECT_EQ(cursor(), probe.shape) << probe.place;
    }
}

TEST_F(GridHoverTest, CursorRectanglesFollowTheVisibleRowsOnly)
{
    showProject(5000);
    const QList<GridCursorRect> atTheTop = grid().cursorRects();
    const qsizetype checkboxesAtTheTop = std::count_if(
        atTheTop.cbegin(), atTheTop.cend(), [](const GridCursorRect& rect) { return rect.rect.width() == 24; });
    // One per shown row of the boolean column, plus a row at each end.
    const qint64 shownRows = qint64(grid().viewport()->height() / grid().layout().rowHeight);
    EXPECT_GE(checkboxesAtTheTop, shownRows);
    EXPECT_LE(checkboxesAtTheTop, shownRows + 3);

    grid().verticalScrollBar()->setValue(grid().verticalScrollBar()->maximum());
    settle();
    const QList<GridCursorRect> rects = grid().cursorRects();
    const double top = grid().visibleRect().top() - grid().layout().rowHeight;
    for (const GridCursorRect& rect : rects)
        EXPECT_GE(rect.rect.bottom(), top) << "nothing more than a row above the visible rows";
}

} // namespace
} // namespace zavovoz::testing
