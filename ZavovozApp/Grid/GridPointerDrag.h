#pragma once
// The pointer drag from press to release: what the drag does (select a range, pick a formula
// reference, drag the fill handle, move a row or a column, resize a column), how each move of
// the pointer changes it, and what the release commits through the store. A column move shows
// its preview after a short hold, and its drop line glides to its place. The presses that start
// a drag are sorted by the grid view. Owned by the grid view, which must outlive it; main thread
// only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"

#include <QPointF>
#include <QPointer>
#include <optional>
#include <utility>
#include <variant>

class QTimer;

namespace zavovoz {

class GridDisplayGeometry;
class SpreadsheetGridView;
class SpreadsheetStore;
class SpreadsheetSheet;

struct GridDragState {
    struct Selecting {
        CellAddress anchor; // actual
        friend bool operator==(const Selecting&, const Selecting&) = default;
    };
    struct SelectingFormula {
        CellAddress anchor; // actual
        friend bool operator==(const SelectingFormula&, const SelectingFormula&) = default;
    };
    struct Filling {
        CellRange source; // actual, normalised
        qint64 endRow = 1; // actual
        qint64 endDisplayRow = 1;
        friend bool operator==(const Filling&, const Filling&) = default;
    };
    struct MovingRow {
        qint64 source = 1; // actual rows
        qint64 target = 1;
        friend bool operator==(const MovingRow&, const MovingRow&) = default;
    };
    struct MovingColumn {
        qint64 source = 1; // display columns
        qint64 target = 1;
        double currentX = 0;
        bool isPreviewVisible = false;
        friend bool operator==(const MovingColumn&, const MovingColumn&) = default;
    };
    struct ResizingColumn {
        qint64 column = 1; // actual
        double startX = 0;
        double startWidth = 0;
        friend bool operator==(const ResizingColumn&, const ResizingColumn&) = default;
    };
    using Case = std::variant<Selecting, SelectingFormula, Filling, MovingRow, MovingColumn, ResizingColumn>;

    Case value;

    template <class T> const T* as() const { return std::get_if<T>(&value); }
    template <class T> T* as() { return std::get_if<T>(&value); }
    friend bool operator==(const GridDragState&, const GridDragState&) = default;
};

class GridPointerDrag {
public:
    // How the drop line of a column move reaches a new target.
    enum class DropLineMotion { glides, jumps };

    GridPointerDrag(SpreadsheetGridView& grid, SpreadsheetStore& store);

    const std::optional<GridDragState>& state() const { return m_state; }
    void setState(const std::optional<GridDragState>& state) { m_state = state; }
    // The fill's target display row while the fill handle is dragged.
    std::optional<qint64> fillDragEndDisplayRow() const;

    // A move with the button held, at a content point: the drag follows, the grid scrolls when
    // the pointer is past the viewport's edge.
    void dragTo(const QPointF& point);
    // The release: the drag commits through the store, then end().
    void release();
    // No drag, no activation timer, no drop glide; then the grid refreshes.
    void end();
    // No drag and no timers, without a refresh (the grid resets or goes).
    void reset();

    // The (display, actual) column whose right edge lies within the resize grab width of a
    // header point.
    static std::optional<std::pair<qint64, qint64>> columnResizeTarget(
        const QPointF& point, const GridDisplayGeometry& geometry);
    // The actual cell under a point: row by the layout sheet, column by the column starts.
    static CellAddress cellUnder(const QPointF& point, const GridDisplayGeometry& geometry);

    // The column move's preview shows after a short hold unless the drag ended first.
    void scheduleColumnDragActivation(qint64 sourceColumn);
    void activateColumnDragPreview(qint64 sourceColumn);
    // The drop line's target: the left edge of the display column.
    void updateColumnDropTarget(qint64 displayColumn, const SpreadsheetSheet& layoutSheet, DropLineMotion motion);
    void stepColumnDropAnimation();
    // Stops the drop-line glide: timer gone, both drop x values none.
    void stopColumnDropAnimation();
    std::optional<double> animatedColumnDropX() const { return m_animatedColumnDropX; }
    std::optional<double> targetColumnDropX() const { return m_targetColumnDropX; }
    // A press on a header is waiting out the delay before its column's drag preview shows.
    bool isColumnDragPreviewPending() const;

private:
    void dragFillHandle(GridDragState::Filling filling, const QPointF& point, const GridDisplayGeometry& geometry);
    // The first and last display rows of a fill's source.
    std::pair<qint64, qint64> fillSourceDisplayRows(const CellRange& source, const GridDisplayGeometry& geometry);
    void dragMovingRow(
        const GridDragState::MovingRow& moving, const QPointF& point, const GridDisplayGeometry& geometry);
    void dragMovingColumn(
        const GridDragState::MovingColumn& moving, const QPointF& point, const GridDisplayGeometry& geometry);
    void dragResizingColumn(const GridDragState::ResizingColumn& resizing, const QPointF& point);
    // The width the view stores at the release; none for a press without a drag.
    void commitLiveColumnWidth(qint64 column);
    // Dragging past the viewport's edge scrolls by the distance beyond it.
    void autoscroll(const QPointF& point);
    static void stopTimer(QPointer<QTimer>& timer);

    SpreadsheetGridView& m_grid;
    SpreadsheetStore& m_store;
    std::optional<GridDragState> m_state;
    std::optional<double> m_animatedColumnDropX;
    std::optional<double> m_targetColumnDropX;
    QPointer<QTimer> m_columnDropAnimationTimer;
    QPointer<QTimer> m_columnDragActivationTimer;
};

} // namespace zavovoz
