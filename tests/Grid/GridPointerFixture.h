#pragma once
// Presses, drags and releases on the shown grid at content points, as a user's mouse would
// make them, for the pointer, move and activation tests.

#include "GridFixture.h"

#include <QTest>

namespace zavovoz::testing {

class GridPointerFixture : public GridFixture {
protected:
    QWidget* surface() const { return grid().viewport(); }

    void press(const QPointF& point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(surface(), Qt::LeftButton, modifiers, viewportPoint(point));
    }
    void dragTo(const QPointF& point) { QTest::mouseMove(surface(), viewportPoint(point)); }
    void release(const QPointF& point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(surface(), Qt::LeftButton, modifiers, viewportPoint(point));
        settle();
    }
    void click(const QPointF& point, Qt::KeyboardModifiers modifiers = {})
    {
        press(point, modifiers);
        release(point, modifiers);
    }
    // A press, a release, then the second press of a double-click and its release.
    void doubleClick(const QPointF& point)
    {
        click(point);
        QTest::mouseDClick(surface(), Qt::LeftButton, {}, viewportPoint(point));
        release(point);
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        dragTo(to);
        release(to);
    }

    // The middle of a column's header in the pinned header band (display column).
    QPointF headerCentre(qint64 displayColumn)
    {
        const QPointF cell = cellCentre(1, displayColumn);
        return QPointF(cell.x(), grid().visibleRect().top() + grid().layout().columnHeaderHeight / 2);
    }
    // A point on the right edge of a column's header, shifted by dx.
    QPointF headerEdge(qint64 displayColumn, double dx = 0)
    {
        const GridRenderSnapshot& snapshot = grid().renderSnapshot();
        const double right = snapshot.columnStarts.at(displayColumn - 1) + snapshot.columnWidths.at(displayColumn - 1);
        return QPointF(right + dx, headerCentre(displayColumn).y());
    }
    // The middle of a display row's number.
    QPointF rowNumber(qint64 displayRow)
    {
        return QPointF(grid().layout().rowNumberWidth / 2, cellCentre(displayRow, 1).y());
    }

    // The fill handle of the selection: the bottom-right corner of its last cell.
    QPointF fillHandle(qint64 displayRow, qint64 displayColumn)
    {
        const GridRenderSnapshot& snapshot = grid().renderSnapshot();
        const double right = snapshot.columnStarts.at(displayColumn - 1) + snapshot.columnWidths.at(displayColumn - 1);
        const GridLayout& layout = grid().layout();
        return QPointF(right - 1, layout.columnHeaderHeight + double(displayRow) * layout.rowHeight - 1);
    }

    static CellRange range(qint64 top, qint64 left, qint64 bottom, qint64 right)
    {
        return CellRange::asWritten(CellAddress(top, left), CellAddress(bottom, right));
    }
};

} // namespace zavovoz::testing
