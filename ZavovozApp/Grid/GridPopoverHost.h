#pragma once
// The grid's one popover (the expanded editor, the new-column popover): where it is anchored
// and placed over the grid's window, closing the previous one, and the watch that lets a press
// on the grid through an open popover that asks for it. Owned by the grid view; main thread only.

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <Qt>
#include <functional>

class QMouseEvent;
class QObject;

namespace zavovoz {

class SpreadsheetGridView;

class GridPopoverHost {
public:
    // What a left press on the grid does while the popover shows.
    enum class GridPress {
        closesPopover, // the popover closes and the press goes no further
        reachesGrid, // the popover closes and the grid acts on the same press
    };
    // Hands a press on the grid on: its modifiers, click count and content point.
    using PressHandler = std::function<void(Qt::KeyboardModifiers, int clickCount, const QPointF& point)>;

    // The grid must outlive the host; `pressThrough` receives the presses let through.
    GridPopoverHost(SpreadsheetGridView& grid, PressHandler pressThrough);

    QWidget* popover() const { return m_popover; }
    // Makes `popover` the grid's one popover, closing the previous one first.
    void setPopover(QWidget* popover);
    // Closes and deletes the popover and removes the click-through watch.
    void close();
    void setClickThroughMonitor(QObject* monitor);
    void removeClickThroughMonitor();
    // Shows `content` as the grid's one popover below `anchor` (content coordinates); the
    // caller has closed the previous one.
    void present(QWidget* content, const QRectF& anchor, GridPress press);
    // The anchor moved sideways so that content of that width, centred on it, stays inside the
    // placement area with min(half the area's width, the metrics' padding) to spare.
    QRectF anchorRect(const QRectF& anchor, const QSizeF& contentSize) const;
    // Where a popover may lie (content coordinates): the part of the grid on screen, the
    // viewport, also past the last column of a table narrower than it.
    QRectF placementArea() const;
    // The click-through watch's answer to one left press reaching `receiver`: true when it
    // closed the popover and handed the press to the grid, which then goes no further.
    bool handleClickThrough(QMouseEvent* event, QWidget* receiver, const QWidget* shownPopover);

private:
    SpreadsheetGridView& m_grid;
    PressHandler m_pressThrough;
    QPointer<QWidget> m_popover;
    QPointer<QObject> m_clickThroughMonitor;
};

} // namespace zavovoz
