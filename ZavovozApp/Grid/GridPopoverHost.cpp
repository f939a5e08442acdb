#include "Grid/GridPopoverHost.h"

#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridMetrics.h"
#include "Grid/GridPopover.h"
#include "Grid/GridPopoverClickThroughMonitor.h"
#include "Grid/SpreadsheetGridView.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zavovoz {

GridPopoverHost::GridPopoverHost(SpreadsheetGridView& grid, PressHandler pressThrough)
    : m_grid(grid)
    , m_pressThrough(std::move(pressThrough))
{
}

void GridPopoverHost::setPopover(QWidget* popover)
{
    if (m_popover != popover)
        close();
    m_popover = popover;
}

void GridPopoverHost::close()
{
    if (m_popover) {
        QWidget* popover = m_popover;
        m_popover = nullptr;
        popover->close();
        popover->deleteLater();
    }
    removeClickThroughMonitor();
}

void GridPopoverHost::setClickThroughMonitor(QObject* monitor)
{
    removeClickThroughMonitor();
    m_clickThroughMonitor = monitor;
}

void GridPopoverHost::removeClickThroughMonitor()
{
    if (m_clickThroughMonitor) {
        QObject* monitor = m_clickThroughMonitor;
        m_clickThroughMonitor = nullptr;
        monitor->deleteLater();
    }
}

QRectF GridPopoverHost::placementArea() const
{
    // The content of a narrow table ends where its columns do; held to it, a popover on its
    // last columns would be pushed off its cell to the left.
    const QRectF shown = m_grid.visibleRect();
    return GridDisplayGeometry::isUsableRect(shown) ? shown : m_grid.visibleArea();
}

QRectF GridPopoverHost::anchorRect(const QRectF& anchor, const QSizeF& contentSize) const
{
    const QRectF area = placementArea();
    if (area.width() <= 0 || contentSize.width() <= 0)
        return anchor;
    const double margin = std::min(area.width() / 2, GridMetrics::popoverViewportPadding);
    const double half = contentSize.width() / 2;
    const double lo = area.left() + margin + half;
    const double hi = area.right() - margin - half;
    const double centre = hi >= lo ? std::clamp(anchor.center().x(), lo, hi) : area.center().x();
    QRectF placed = anchor;
    if (std::abs(centre - anchor.center().x()) > std::numeric_limits<double>::epsilon())
        placed.moveLeft(centre - anchor.width() / 2);
    return placed;
}

void GridPopoverHost::present(QWidget* content, const QRectF& anchor, GridPress press)
{
    QWidget* host = m_grid.window();
    auto* popover = new GridPopover(content, host);
    popover->adjustSize();
    const QRectF placed = anchorRect(anchor, popover->size());
    const QPoint origin = m_grid.viewport()->mapTo(host, m_grid.viewportPoint(placed.topLeft()).toPoint());
    setPopover(popover);
    popover->showRelativeTo(QRect(origin, placed.size().toSize()));
    if (press != GridPress::reachesGrid)
        return;
    // The watch holds the grid weakly: it may outlive it until its deferred deletion.
    QPointer<SpreadsheetGridView> grid(&m_grid);
    QPointer<GridPopover> shown(popover);
    setClickThroughMonitor(new GridPopoverClickThroughMonitor(
        [grid, shown](QMouseEvent* event, QWidget* receiver) {
            return grid && shown && grid->popovers().handleClickThrough(event, receiver, shown);
        },
        &m_grid));
}

bool GridPopoverHost::handleClickThrough(QMouseEvent* event, QWidget* receiver, const QWidget* shownPopover)
{
    // Only the popover the watch was installed for, while it shows.
    if (!m_popover || m_popover != shownPopover || !m_popover->isVisible())
        return false;
    if (receiver->window() != m_grid.window() || static_cast<const GridPopover*>(shownPopover)->holds(receiver))
        return false;
    // A press on whatever lies over the grid (another control, a scroll bar) is not the grid's.
    QWidget* viewport = m_grid.viewport();
    if (receiver != viewport && !viewport->isAncestorOf(receiver))
        return false;
    const QPoint local = viewport->mapFromGlobal(event->globalPosition().toPoint());
    if (!viewport->rect().contains(local))
        return false;
    const QPointF point = m_grid.contentPoint(local);
    if (!QRectF(QPointF(0, 0), m_grid.contentSize()).contains(point))
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    close();
    m_pressThrough(modifiers, clickCount, point);
    return true;
}

} // namespace zavovoz
