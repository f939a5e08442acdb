#include "Grid/FormulaSuggestionListView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace zavovoz {

namespace {

constexpr double titleTop = 6;
constexpr double titleHeight = 16;
constexpr double descriptionLineHeight = 14;
constexpr double selectionInset = 3;
constexpr double selectionRadius = 4;
constexpr double borderRadius = 6;

} // namespace

// --- rows ---

FormulaSuggestionRowsView::FormulaSuggestionRowsView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    Appearance::repaintOnChange(this);
}

void FormulaSuggestionRowsView::setSuggestions(const QList<FormulaSuggestion>& suggestions)
{
    m_suggestions = suggestions;
    m_hoveredIndex.reset();
    update();
}

void FormulaSuggestionRowsView::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    update();
}

void FormulaSuggestionRowsView::setHoveredIndex(const std::optional<int>& index)
{
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    update();
    if (onContentHeightChange)
        onContentHeightChange();
}

QRectF FormulaSuggestionRowsView::rowRect(int index) const
{
    const double rowHeight = FormulaSuggestions::rowHeight;
    if (!m_hoveredIndex)
        return QRectF(0, index * rowHeight, width(), rowHeight);
    const int hovered = *m_hoveredIndex;
    const double top = index * rowHeight + (index > hovered ? FormulaSuggestions::descriptionHeight : 0);
    const double height = rowHeight + (index == hovered ? FormulaSuggestions::descriptionHeight : 0);
    return QRectF(0, top, width(), height);
}

double FormulaSuggestionRowsView::contentHeight() const
{
    return double(m_suggestions.size()) * FormulaSuggestions::rowHeight
        + (m_hoveredIndex ? FormulaSuggestions::descriptionHeight : 0) + 2;
}

std::optional<int> FormulaSuggestionRowsView::rowAt(const QPointF& point) const
{
    if (m_suggestions.isEmpty() || !QRectF(rect()).contains(point))
        return std::nullopt;
    for (int i = 0; i < m_suggestions.size(); ++i) {
        if (rowRect(i).contains(point))
            return i;
    }
    return std::nullopt;
}

void FormulaSuggestionRowsView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF dirty = event->rect();
    const QFont titleFont = FontToken { 12, QFont::Medium }.font();
    const QFont descriptionFont = FontToken { 11, QFont::Normal }.font();
    for (int i = 0; i < m_suggestions.size(); ++i) {
        const QRectF row = rowRect(i);
        if (!row.intersects(dirty))
            continue;
        const bool selected = i == m_selectedIndex;
        if (selected) {
            QPainterPath highlight;
            highlight.addRoundedRect(row.adjusted(selectionInset, selectionInset, -selectionInset, -selectionInset),
                selectionRadius, selectionRadius);
            painter.fillPath(highlight, DesignTokens::blue.withOpacity(0.12).resolved());
        }
        const QRectF title(
            row.left() + horizontalPadding, row.top() + titleTop, row.width() - 2 * horizontalPadding, titleHeight);
        painter.setFont(titleFont);
        painter.setPen(selected ? DesignTokens::textPrimary.resolved() : DesignTokens::textTertiary.resolved());
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(m_suggestions.at(i).name, Qt::ElideRight, int(title.width())));
        if (m_hoveredIndex == i) {
            const QRectF description(title.left(), title.bottom(), title.width(), descriptionLineHeight);
            painter.setFont(descriptionFont);
            painter.setPen(DesignTokens::textTertiary.resolved());
            painter.drawText(description, Qt::AlignLeft | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(
                    m_suggestions.at(i).description, Qt::ElideRight, int(description.width())));
        }
    }
}

void FormulaSuggestionRowsView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> row = rowAt(event->position());
    if (!row)
        return;
    setSelectedIndex(*row);
    // The handlers may remove the list: nothing of this view is read after them.
    const FormulaSuggestion chosen = m_suggestions.at(*row);
    QPointer<FormulaSuggestionRowsView> self(this);
    if (onHighlight)
        onHighlight(*row);
    if (self && onSelect)
        onSelect(chosen);
}

void FormulaSuggestionRowsView::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> row = rowAt(event->position());
    if (!row)
        return;
    setHoveredIndex(*row);
    // The rows moved under the pointer as the row opened; the highlight follows the row that
    // was hit.
    if (*row != m_selectedIndex) {
        setSelectedIndex(*row);
        if (onHighlight)
            onHighlight(*row);
    }
}

void FormulaSuggestionRowsView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHoveredIndex(std::nullopt);
}

// --- the list ---

FormulaSuggestionListView::FormulaSuggestionListView(QWidget* parent)
    : QWidget(parent)
    , m_scrollView(new QScrollArea(this))
    , m_rowsView(new FormulaSuggestionRowsView)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Appearance::repaintOnChange(this);
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_scrollView->setWidgetResizable(false);
    // The list paints its own background under the rows.
    m_scrollView->setAutoFillBackground(false);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_scrollView->setWidget(m_rowsView);
    // The scroll area fills the widget it is given; the rows lie on the list's background.
    m_rowsView->setAutoFillBackground(false);
    QPointer<FormulaSuggestionListView> list(this);
    m_rowsView->onContentHeightChange = [list] {
        if (list)
            list->layoutRows();
    };
}

void FormulaSuggestionListView::setOnHighlight(std::function<void(int index)> handler)
{
    m_rowsView->onHighlight = std::move(handler);
}

void FormulaSuggestionListView::setOnSelect(std::function<void(const FormulaSuggestion& suggestion)> handler)
{
    m_rowsView->onSelect = std::move(handler);
}

void FormulaSuggestionListView::setSuggestions(const QList<FormulaSuggestion>& suggestions)
{
    m_rowsView->setSuggestions(suggestions);
    layoutRows();
}

void FormulaSuggestionListView::setSelectedIndex(int index)
{
    m_rowsView->setSelectedIndex(index);
    if (index >= 0 && index < m_rowsView->suggestions().size()) {
        const QRectF row = m_rowsView->rowRect(index);
        m_scrollView->ensureVisible(int(row.center().x()), int(row.center().y()), 0, int(row.height() / 2));
    }
}

void FormulaSuggestionListView::layoutRows()
{
    // The content height counts the list's border, which the scroll area's inset already
    // leaves out: only rows beyond the area call for a scroll bar (an open row of a short
    // list does not).
    const double height = m_rowsView->contentHeight();
    const bool scrolls = height - 2 > m_scrollView->height();
    m_scrollView->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_rowsView->setGeometry(0, 0, m_scrollView->viewport()->width(), int(std::ceil(height)));
}

void FormulaSuggestionListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scrollView->setGeometry(rect().adjusted(1, 1, -1, -1));
    layoutRows();
}

void FormulaSuggestionListView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void FormulaSuggestionListView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void FormulaSuggestionListView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void FormulaSuggestionListView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), borderRadius, borderRadius);
    painter.strokePath(outline, QPen(DesignTokens::border.resolved(), 1));
}

} // namespace zavovoz
