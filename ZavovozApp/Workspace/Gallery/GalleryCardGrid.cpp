#include "Workspace/Gallery/GalleryCardGrid.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "Workspace/Gallery/GalleryCardView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace zavovoz {

GalleryCardGrid::GalleryCardGrid(
    GalleryGridColumns columns, std::function<void(const QUuid&)> openRecord, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_columns(columns)
    , m_openRecord(std::move(openRecord))
{
    setObjectName(QStringLiteral("gallery-cards"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    Appearance::repaintOnChange(viewport());
}

void GalleryCardGrid::setCards(const QList<GalleryCard>& cards, bool showsFieldNames)
{
    // An unchanged state (the store's cache hands out the same list) keeps the measures.
    if (cards == m_cards && showsFieldNames == m_showsFieldNames)
        return;
    m_cards = cards;
    m_showsFieldNames = showsFieldNames;
    m_hovered.reset();
    resetMeasures();
}

double GalleryCardGrid::available() const { return std::max(0, viewport()->width() - 2 * inset); }

int GalleryCardGrid::columnCount() const { return m_columns.count(available()); }

qsizetype GalleryCardGrid::rowCount() const
{
    const int columns = columnCount();
    return (m_cards.size() + columns - 1) / columns;
}

void GalleryCardGrid::resetMeasures()
{
    m_rowHeights.assign(size_t(rowCount()), 0);
    m_measuredSum = 0;
    m_measuredCount = 0;
    m_estimate = 0;
    // The first rows are measured at once: a small gallery gets its exact height (and no
    // scroll bar it does not need), a large one an estimate from a fair sample.
    const qsizetype sampled = std::min<qsizetype>(qsizetype(m_rowHeights.size()), measuredAtOnce);
    for (qsizetype row = 0; row < sampled; ++row)
        rowHeight(row);
    if (m_measuredCount > 0)
        m_estimate = int(m_measuredSum / m_measuredCount);
    updateScrollRange();
    viewport()->update();
}

int GalleryCardGrid::rowHeight(qsizetype row)
{
    int& known = m_rowHeights[size_t(row)];
    if (known > 0)
        return known;
    const int columns = columnCount();
    const double width = m_columns.width(available());
    double tallest = 1;
    for (qsizetype index = row * columns; index < std::min(m_cards.size(), (row + 1) * columns); ++index)
        tallest = std::max(tallest, GalleryCardView::height(m_cards.at(index), m_showsFieldNames, width));
    known = int(std::ceil(tallest));
    m_measuredSum += known;
    ++m_measuredCount;
    return known;
}

int GalleryCardGrid::rowTop(qsizetype row)
{
    qint64 top = inset;
    for (qsizetype r = 0; r < row; ++r) {
        const int known = m_rowHeights[size_t(r)];
        top += (known > 0 ? known : m_estimate) + rowSpacing;
    }
    return int(top);
}

int GalleryCardGrid::contentHeight() const
{
    const qsizetype rows = qsizetype(m_rowHeights.size());
    if (rows == 0)
        return 0;
    const qint64 unknown = rows - m_measuredCount;
    return int(2 * inset + m_measuredSum + unknown * m_estimate + (rows - 1) * rowSpacing);
}

void GalleryCardGrid::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(40);
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

QRect GalleryCardGrid::cardRect(qsizetype index)
{
    if (index < 0 || index >= m_cards.size())
        return {};
    const int columns = columnCount();
    const qsizetype row = index / columns;
    const int top = rowTop(row) - verticalScrollBar()->value();
    const double left = inset + m_columns.left(int(index % columns), available());
    const double width = m_columns.width(available());
    const int height = int(std::ceil(GalleryCardView::height(m_cards.at(index), m_showsFieldNames, width)));
    rowHeight(row);
    return QRect(int(left), top, int(width), height);
}

void GalleryCardGrid::forEachShownRow(int offset, int bottom, const std::function<bool(qsizetype, int, int)>& visit)
{
    qint64 top = inset;
    for (qsizetype row = 0; row < qsizetype(m_rowHeights.size()) && top < bottom; ++row) {
        const bool known = m_rowHeights[size_t(row)] > 0;
        // Rows above the range keep their estimate; only those in it are measured.
        const int height = (known || top + m_estimate >= offset) ? rowHeight(row) : m_estimate;
        if (top + height >= offset && !visit(row, int(top), height))
            return;
        top += height + rowSpacing;
    }
}

std::optional<qsizetype> GalleryCardGrid::cardAt(const QPoint& point)
{
    const int columns = columnCount();
    const int offset = verticalScrollBar()->value();
    const int y = point.y() + offset;
    std::optional<qsizetype> found;
    forEachShownRow(y, y + 1, [&](qsizetype row, int top, int) {
        for (int column = 0; column < columns; ++column) {
            const qsizetype index = row * columns + column;
            if (index >= m_cards.size())
                break;
            const double width = m_columns.width(available());
            const QRectF rect(inset + m_columns.left(column, available()), top - offset, width,
                std::ceil(GalleryCardView::height(m_cards.at(index), m_showsFieldNames, width)));
            if (rect.contains(point))
                found = index;
        }
        return false;
    });
    return found;
}

void GalleryCardGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), DesignTokens::appBackground.resolved());
    const qsizetype before = m_measuredCount;
    const int columns = columnCount();
    const double width = m_columns.width(available());
    const int offset = verticalScrollBar()->value();
    const int bottom = offset + viewport()->height();
    forEachShownRow(offset, bottom, [&](qsizetype row, int top, int) {
        for (int column = 0; column < columns; ++column) {
            const qsizetype index = row * columns + column;
            if (index >= m_cards.size())
                break;
            const GalleryCard& card = m_cards.at(index);
            const QRectF rect(inset + m_columns.left(column, available()), top - offset, width,
                std::ceil(GalleryCardView::height(card, m_showsFieldNames, width)));
            GalleryCardView::draw(painter, rect, card, m_showsFieldNames,
                m_hovered == index ? GalleryCardView::Hover::on : GalleryCardView::Hover::off);
        }
        return true;
    });
    if (m_measuredCount != before)
        updateScrollRange();
}

void GalleryCardGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    followViewportWidth();
}

void GalleryCardGrid::followViewportWidth()
{
    // A new width wraps the texts anew and may regroup the rows; the scroll bar coming or going
    // changes the width again, which the guard lets settle.
    if (m_followingWidth)
        return;
    m_followingWidth = true;
    if (viewport()->width() != m_measuredWidth) {
        m_measuredWidth = viewport()->width();
        resetMeasures();
    } else {
        updateScrollRange();
    }
    m_followingWidth = false;
}

void GalleryCardGrid::scrollContentsBy(int, int) { viewport()->update(); }

void GalleryCardGrid::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(cardAt(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void GalleryCardGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<qsizetype> index = cardAt(event->position().toPoint())) {
            m_openRecord(m_cards.at(*index).id);
            return;
        }
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void GalleryCardGrid::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

bool GalleryCardGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<qsizetype> index = cardAt(help->pos()))
            QToolTip::showText(help->globalPos(), m_cards.at(*index).title, viewport(), cardRect(*index));
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::Leave)
        setHovered(std::nullopt);
    if (event->type() == QEvent::Resize)
        followViewportWidth();
    return QAbstractScrollArea::viewportEvent(event);
}

void GalleryCardGrid::setHovered(std::optional<qsizetype> card)
{
    if (m_hovered == card)
        return;
    m_hovered = card;
    viewport()->setCursor(card ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

} // namespace zavovoz
