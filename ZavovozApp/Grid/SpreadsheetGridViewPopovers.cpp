// The grid's one popover: where it is anchored and placed, the watch that lets a press on the
// grid through an open expanded editor, the new-column popover and what its create does.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/ColumnCreationPopoverView.h"
#include "Grid/GridPopover.h"
#include "Grid/GridPopoverClickThroughMonitor.h"
#include "Model/Workbook.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Structure/StoreColumnDefaults.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zavovoz {

QRectF SpreadsheetGridView::cellAnchorRect(qint64 row, qint64 column)
{
    const CellAddress shown = m_store.visibleGrid().displayPosition(row, column).value_or(CellAddress(1, 1));
    return m_layout.cellRect(shown.row, shown.column, m_store.visibleGrid().visibleGridCache().grid.layoutSheet);
}

QRectF SpreadsheetGridView::popoverAnchorRect(const QRectF& anchor, const QSizeF& contentSize) const
{
    const QRectF area = visibleArea();
    if (area.width() <= 0 || contentSize.width() <= 0)
        return anchor;
    const double margin = std::min(area.width() / 2, popoverViewportPadding);
    const double half = contentSize.width() / 2;
    const double lo = area.left() + margin + half;
    const double hi = area.right() - margin - half;
    const double centre = hi >= lo ? std::clamp(anchor.center().x(), lo, hi) : area.center().x();
    QRectF placed = anchor;
    if (std::abs(centre - anchor.center().x()) > std::numeric_limits<double>::epsilon())
        placed.moveLeft(centre - anchor.width() / 2);
    return placed;
}

void SpreadsheetGridView::presentPopover(QWidget* content, const QRectF& anchor, bool monitorsClickThrough)
{
    QWidget* host = window();
    auto* popover = new GridPopover(content, host);
    popover->adjustSize();
    const QRectF placed = popoverAnchorRect(anchor, popover->size());
    const QPoint origin = viewport()->mapTo(host, viewportPoint(placed.topLeft()).toPoint());
    setPopover(popover);
    popover->showRelativeTo(QRect(origin, placed.size().toSize()));
    if (!monitorsClickThrough)
        return;
    QPointer<SpreadsheetGridView> view(this);
    QPointer<GridPopover> shown(popover);
    setPopoverClickThroughMonitor(new GridPopoverClickThroughMonitor(
        [view, shown](QMouseEvent* event, QWidget* receiver) {
            return view && shown && view->handlePopoverClickThrough(event, receiver, shown);
        },
        this));
}

bool SpreadsheetGridView::handlePopoverClickThrough(QMouseEvent* event, QWidget* receiver, const QWidget* shownPopover)
{
    // Only the popover the watch was installed for, while it shows.
    if (!m_popover || m_popover != shownPopover || !m_popover->isVisible())
        return false;
    if (receiver->window() != window() || static_cast<const GridPopover*>(shownPopover)->holds(receiver))
        return false;
    // A press on whatever lies over the grid (another control, a scroll bar) is not the grid's.
    if (receiver != viewport() && !viewport()->isAncestorOf(receiver))
        return false;
    const QPoint local = viewport()->mapFromGlobal(event->globalPosition().toPoint());
    if (!viewport()->rect().contains(local))
        return false;
    const QPointF point = contentPoint(local);
    if (!bounds().contains(point))
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    closePopover();
    handleMouseDown(modifiers, clickCount, point);
    return true;
}

void SpreadsheetGridView::closePopoverAndRefresh()
{
    closePopover();
    refreshFromStore();
}

void SpreadsheetGridView::presentColumnCreation(qint64 position, const QRectF& anchor)
{
    if (!m_store.editGate().canEditActiveProject()) {
        m_store.setStatusText(QStringLiteral("This shared sheet is read only"));
        markForDisplay();
        return;
    }
    closePopover();
    QPointer<SpreadsheetGridView> view(this);
    auto* content = new ColumnCreationPopoverView(
        m_store.columnDefaults().availableColumnTypes(),
        [view, position](const QString& name, SheetColumnType type) {
            if (view)
                view->createColumnFromPopover(name, type, position);
        },
        [view] {
            if (view)
                view->closePopover();
        });
    presentPopover(content, anchor, false);
}

void SpreadsheetGridView::createColumnFromPopover(const QString& name, SheetColumnType type, qint64 position)
{
    // A refusal leaves its reason in the status line and the popover open.
    if (!m_store.ensureCanEdit())
        return;
    m_store.structure().insertRowsOrColumns(position, name, type);
    closePopover();
    refreshFromStore();
}

QRectF SpreadsheetGridView::rectForDisplayRange(const CellRange& displayRange, const GridRenderSnapshot& snapshot) const
{
    const auto atLeastOne = [](const CellAddress& corner) {
        return CellAddress(std::max<qint64>(corner.row, 1), std::max<qint64>(corner.column, 1));
    };
    return displayGeometry(snapshot).rectForDisplayRange(atLeastOne(displayRange.start), atLeastOne(displayRange.end));
}

} // namespace zavovoz
