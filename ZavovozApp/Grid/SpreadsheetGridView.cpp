#include "Grid/SpreadsheetGridView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace zavovoz {

SpreadsheetGridView::SpreadsheetGridView(SpreadsheetStore& store, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
    , m_editors(*this, store)
    , m_formulaAssist(*this)
    , m_pointerDrag(*this, store)
    , m_copiedSelection(store)
    , m_popovers(*this,
          [this](Qt::KeyboardModifiers modifiers, int clickCount, const QPointF& point) {
              pressAt(modifiers, clickCount, point);
          })
    , m_loadingSpinner(*this, store)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    Appearance::repaintOnChange(viewport());
    connect(&store, &SpreadsheetStore::activeTableDataWindowChanged, this, [this] {
        ++m_windowArrivals;
        if (m_pendingReveal && hasActiveTable()) {
            const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
            const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
            if (m_pendingReveal->sheetID != sheet.id() || m_pendingReveal->viewID != sheet.activeView().id)
                m_pendingReveal.reset();
            else if (window && window->tableID == sheet.id())
                // After the store has taken the rows in, and at the size of the grid they make.
                QTimer::singleShot(0, this, [this] {
                    if (!m_pendingReveal)
                        return;
                    refreshFromStore();
                    revealFirstSearchMatch();
                });
        }
    });
    connect(&m_copiedSelection, &GridCopiedSelectionMarker::cleared, this, [this] { updateContent(); });
    connect(&m_copiedSelection, &GridCopiedSelectionMarker::advanced, this, &SpreadsheetGridView::markCopiedRange);
}

SpreadsheetGridView::~SpreadsheetGridView() { resetTransientState(); }

void SpreadsheetGridView::resetTransientState()
{
    m_popovers.close();
    m_editors.commitAndEnd();
    m_pointerDrag.reset();
    m_formulaAssist.clearReferences();
    m_copiedSelection.reset();
    m_hover = GridHover {};
    m_loadingSpinner.interrupt();
}

void SpreadsheetGridView::appearanceChanged()
{
    m_editors.commitCellEdit(FocusAfterEdit::grid);
    m_editors.commitHeaderEdit(std::nullopt, FocusAfterEdit::grid);
    updateContent();
}

// --- content space ---

void SpreadsheetGridView::setContentSize(const QSizeF& size)
{
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    updateScrollBarRanges();
}

QRectF SpreadsheetGridView::visibleRect() const
{
    return QRectF(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), QSizeF(viewport()->size()));
}

QRectF SpreadsheetGridView::visibleArea() const { return GridDisplayGeometry::visibleArea(visibleRect(), bounds()); }

QPointF SpreadsheetGridView::contentPoint(const QPointF& viewportPoint) const
{
    return viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF SpreadsheetGridView::viewportPoint(const QPointF& contentPoint) const
{
    return contentPoint - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void SpreadsheetGridView::updateContent()
{
    m_isUpdatePending = true;
    viewport()->update();
}

void SpreadsheetGridView::updateContent(const QRectF& contentRect)
{
    if (!GridDisplayGeometry::isUsableRect(contentRect)) {
        updateContent();
        return;
    }
    const QRectF inViewport = contentRect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRect area = inViewport.toAlignedRect().intersected(viewport()->rect());
    if (area.isEmpty())
        return;
    m_isUpdatePending = true;
    viewport()->update(area);
}

void SpreadsheetGridView::scrollRectToVisible(const QRectF& contentRect)
{
    const QRectF visible = visibleRect();
    auto scrollAxis = [](QScrollBar* bar, double low, double high, double shownLow, double shownLength) {
        double target = shownLow;
        if (high - low > shownLength || low < shownLow)
            target = low;
        else if (high > shownLow + shownLength)
            target = high - shownLength;
        bar->setValue(int(std::lround(target)));
    };
    scrollAxis(horizontalScrollBar(), contentRect.left(), contentRect.right(), visible.left(), visible.width());
    scrollAxis(verticalScrollBar(), contentRect.top(), contentRect.bottom(), visible.top(), visible.height());
}

bool SpreadsheetGridView::hasKeyboardFocus() const { return hasFocus() || viewport()->hasFocus(); }

void SpreadsheetGridView::takeKeyboardFocus()
{
    if (window())
        setFocus(Qt::OtherFocusReason);
}

bool SpreadsheetGridView::isGridActive() const
{
    return hasKeyboardFocus() || m_editors.editingAddress().has_value() || m_pointerDrag.state().has_value();
}

bool SpreadsheetGridView::hasActiveTable() const { return !m_store.workbook().sheets().isEmpty(); }

void SpreadsheetGridView::updateScrollBarRanges()
{
    const QSize shown = viewport()->size();
    const int width = int(std::ceil(m_contentSize.width()));
    const int height = int(std::ceil(m_contentSize.height()));
    horizontalScrollBar()->setRange(0, std::max(0, width - shown.width()));
    horizontalScrollBar()->setPageStep(std::max(1, shown.width()));
    horizontalScrollBar()->setSingleStep(int(m_layout.defaultColumnWidth / 4));
    verticalScrollBar()->setRange(0, std::max(0, height - shown.height()));
    verticalScrollBar()->setPageStep(std::max(1, shown.height()));
    verticalScrollBar()->setSingleStep(int(std::max(1.0, m_layout.rowHeight)));
}

// --- Qt events ---

void SpreadsheetGridView::paintEvent(QPaintEvent* event)
{
    m_isUpdatePending = false;
    QPainter painter(viewport());
    // What lies beyond the content shows the scroll area's own background.
    painter.fillRect(event->rect(), DesignTokens::appBackground.resolved());
    if (!hasActiveTable())
        return;
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-offset);
    drawGrid(painter, QRectF(event->rect()).translated(offset));
}

void SpreadsheetGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    pressAt(event->modifiers(), 1, contentPoint(event->position()));
}

void SpreadsheetGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    pressAt(event->modifiers(), 2, contentPoint(event->position()));
}

void SpreadsheetGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = contentPoint(event->position());
    if (event->buttons() & Qt::LeftButton) {
        m_pointer.reset();
        m_pointerDrag.dragTo(point);
    } else {
        m_pointer = event->position();
        hoverAt(point);
    }
}

void SpreadsheetGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_pointerDrag.release();
}

bool SpreadsheetGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        m_pointer.reset();
        hoverLeft();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void SpreadsheetGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBarRanges();
    showCursorAtPointer();
}

void SpreadsheetGridView::scrollContentsBy(int dx, int dy)
{
    // Editors lie over their cells and scroll with them; the header editor is placed again,
    // as the header band stays at the top.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(dx, dy));
    viewport()->update();
    scrollPositionChanged();
    showCursorAtPointer();
}

void SpreadsheetGridView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    updateContent();
}

void SpreadsheetGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    updateContent();
}

void SpreadsheetGridView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        appearanceChanged();
}

bool SpreadsheetGridView::event(QEvent* event)
{
    // Leaving the window resets before the change itself, so typed text and a pending
    // column rename are saved.
    // A host that hides the grid (another kind of view shown in its place) counts the same;
    // a window minimised by the user does not.
    if (event->type() == QEvent::ParentAboutToChange || (event->type() == QEvent::Hide && !event->spontaneous()))
        resetTransientState();
    // The grid's edit keys win over window shortcuts while it has the focus.
    if (event->type() == QEvent::ShortcutOverride && handleShortcutOverride(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

QSize SpreadsheetGridView::sizeHint() const
{
    // The layout sizes the grid by the space it offers, never by the table.
    return QSize(320, 240);
}

QSize SpreadsheetGridView::minimumSizeHint() const { return QSize(80, 80); }

} // namespace zavovoz
