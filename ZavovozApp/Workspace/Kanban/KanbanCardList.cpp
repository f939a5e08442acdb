#include "Workspace/Kanban/KanbanCardList.h"

#include "DesignSystem/AnchoredMenu.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SymbolTable.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace zavovoz {

namespace {

constexpr int kanbanScrollStep = 24;

int kanbanLines(const FontToken& font) { return QFontMetrics(font.font()).lineSpacing(); }

} // namespace

KanbanCardList::KanbanCardList(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_moveEase(new EasedProgress(DesignTokens::hoverAnimation, this))
{
    setObjectName(QStringLiteral("kanban-card-list"));
    connect(m_moveEase, &EasedProgress::progressChanged, viewport(), qOverload<>(&QWidget::update));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kanbanScrollStep);
    m_addRecord = new SheetButton(SheetButtonVariant::link, QStringLiteral("Add record"), viewport());
    m_addRecord->setObjectName(QStringLiteral("kanban-add-record"));
    m_addRecord->setSymbol(QStringLiteral("plus"));
    m_addRecord->setToolTip(QStringLiteral("Add record"));
    connect(m_addRecord, &QAbstractButton::clicked, this, &KanbanCardList::addRecord);
    Appearance::repaintOnChange(viewport());
}

void KanbanCardList::setCards(const QList<KanbanCard>& cards)
{
    if (cards == m_cards && m_layout.count() == cards.size())
        return;
    m_cards = cards;
    m_hovered = -1;
    m_moveHovered = false;
    m_moveEase->setOn(false, Motion::immediate);
    m_moveEaseCard = -1;
    m_pressed = -1;
    relayout();
}

void KanbanCardList::relayout()
{
    m_layout.reset(m_cards, viewport()->width());
    measureVisible();
    updateScrollRange();
    placeAddButton();
    viewport()->update();
}

void KanbanCardList::measureVisible()
{
    const int top = verticalScrollBar()->value();
    if (m_layout.measureRange(m_cards, top, top + viewport()->height()))
        updateScrollRange();
}

void KanbanCardList::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_layout.contentHeight() - viewport()->height()));
}

void KanbanCardList::placeAddButton()
{
    const int top = m_layout.addButtonTop() - verticalScrollBar()->value();
    m_addRecord->setGeometry(0, top, viewport()->width(), KanbanCardLayout::addButtonHeight);
}

void KanbanCardList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != m_layout.width())
        relayout();
    else {
        measureVisible();
        updateScrollRange();
        placeAddButton();
    }
}

void KanbanCardList::scrollContentsBy(int, int)
{
    measureVisible();
    placeAddButton();
    viewport()->update();
}

std::optional<QRect> KanbanCardList::cardRect(qsizetype index)
{
    if (index < 0 || index >= m_layout.count())
        return std::nullopt;
    return m_layout.cardRect(index).translated(0, -verticalScrollBar()->value());
}

qsizetype KanbanCardList::cardAtViewport(const QPoint& position) const
{
    if (position.x() < 0 || position.x() >= viewport()->width())
        return -1;
    return m_layout.cardAt(position.y() + verticalScrollBar()->value());
}

void KanbanCardList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    for (qsizetype index = m_layout.firstCardEndingAfter(top); index < m_layout.count(); ++index) {
        const QRect rect = m_layout.cardRect(index);
        if (rect.top() >= bottom)
            break;
        paintCard(painter, m_cards.at(index), rect.translated(0, -top), index == m_hovered, moveHoverProgress(index));
    }
}

void KanbanCardList::paintCard(
    QPainter& painter, const KanbanCard& card, const QRect& rect, bool hovered, qreal moveHover) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, (hovered ? DesignTokens::hoverFill : DesignTokens::appBackground).resolved());
    painter.setPen(QPen(DesignTokens::border.resolved(), 1));
    painter.drawPath(shape);

    const int pad = KanbanCardLayout::cardPadding;
    const int width = rect.width() - 2 * pad;
    int y = rect.top() + pad;
    const QFont titleFont = DesignTokens::bodyMediumFont.font();
    const int titleLines
        = KanbanCardLayout::lineCount(card.title, titleFont, KanbanCardLayout::titleWidth(rect.width()));
    const int titleHeight = titleLines * kanbanLines(DesignTokens::bodyMediumFont);
    painter.setFont(titleFont);
    painter.setPen(DesignTokens::textPrimary.resolved());
    painter.drawText(QRect(rect.left() + pad, y, KanbanCardLayout::titleWidth(rect.width()), titleHeight),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, card.title);
    y += titleHeight;

    const QFont nameFont = DesignTokens::captionMediumFont.font();
    const QFont valueFont = DesignTokens::bodyFont.font();
    const int nameHeight = kanbanLines(DesignTokens::captionMediumFont);
    for (const KanbanCardField& field : card.fields) {
        y += KanbanCardLayout::bodySpacing;
        painter.setFont(nameFont);
        painter.setPen(DesignTokens::textTertiary.resolved());
        painter.drawText(QRect(rect.left() + pad, y, width, nameHeight), Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(nameFont).elidedText(field.name, Qt::ElideRight, width));
        y += nameHeight + KanbanCardLayout::fieldSpacing;
        const int valueHeight
            = KanbanCardLayout::lineCount(field.value, valueFont, width) * kanbanLines(DesignTokens::bodyFont);
        painter.setFont(valueFont);
        painter.setPen(DesignTokens::textSecondary.resolved());
        painter.drawText(QRect(rect.left() + pad, y, width, valueHeight),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, field.value);
        y += valueHeight;
    }

    const QRect move = KanbanCardLayout::moveButtonRect(rect);
    if (moveHover > 0) {
        QPainterPath back;
        back.addRoundedRect(QRectF(move), 6, 6);
        painter.fillPath(back, mixColors(QColor(Qt::transparent), DesignTokens::hoverFill.resolved(), moveHover));
    }
    SymbolTable::paint(painter, QRectF(move), u"arrow.left.arrow.right",
        mixColors(DesignTokens::textSecondary.resolved(), DesignTokens::textPrimary.resolved(), moveHover), 13);
}

void KanbanCardList::setHover(qsizetype card, bool onMove)
{
    if (card == m_hovered && onMove == m_moveHovered)
        return;
    m_hovered = card;
    m_moveHovered = onMove;
    // The move button eases in and out; a button that another card's leaves behind starts clear.
    if (onMove && card != m_moveEaseCard) {
        m_moveEase->setOn(false, Motion::immediate);
        m_moveEaseCard = card;
    }
    m_moveEase->setOn(onMove);
    viewport()->update();
}

qreal KanbanCardList::moveHoverProgress(qsizetype card) const
{
    return card >= 0 && card == m_moveEaseCard ? m_moveEase->progress() : 0;
}

void KanbanCardList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pressed = cardAtViewport(event->position().toPoint());
    m_pressPosition = event->position().toPoint();
    event->accept();
}

void KanbanCardList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_pressed >= 0 && m_pressed < m_cards.size()
        && (position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const KanbanCard card = m_cards.at(m_pressed);
        // The drag takes the release; the move it ends in may change these cards meanwhile.
        m_pressed = -1;
        setHover(-1, false);
        emit cardDragStarted(card);
        return;
    }
    const qsizetype card = cardAtViewport(position);
    const std::optional<QRect> rect = cardRect(card);
    setHover(card, rect && KanbanCardLayout::moveButtonRect(*rect).contains(position));
}

void KanbanCardList::mouseReleaseEvent(QMouseEvent* event)
{
    const qsizetype pressed = m_pressed;
    m_pressed = -1;
    if (event->button() != Qt::LeftButton || pressed < 0 || pressed >= m_cards.size())
        return;
    const QPoint position = event->position().toPoint();
    if (cardAtViewport(position) != pressed)
        return;
    const std::optional<QRect> rect = cardRect(pressed);
    if (rect && KanbanCardLayout::moveButtonRect(*rect).contains(position)) {
        openMoveMenu(pressed);
        return;
    }
    emit openRecord(m_cards.at(pressed).id);
}

void KanbanCardList::openMoveMenu(qsizetype index)
{
    if (m_moveMenu)
        m_moveMenu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("kanban-move-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QUuid recordID = m_cards.at(index).id;
    for (const KanbanBoardColumn& column : std::as_const(m_moveTargets)) {
        QAction* action = menu->addAction(menuTitleAsWritten(column.title));
        connect(action, &QAction::triggered, this, [this, recordID, column] { emit moveCard(recordID, column); });
    }
    m_moveMenu = menu;
    const std::optional<QRect> rect = cardRect(index);
    const QRect button = rect ? KanbanCardLayout::moveButtonRect(*rect) : QRect();
    menu->popup(viewport()->mapToGlobal(button.bottomLeft()));
}

bool KanbanCardList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        setHover(-1, false);
    } else if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype card = cardAtViewport(help->pos());
        const std::optional<QRect> rect = cardRect(card);
        if (!rect) {
            QToolTip::hideText();
            return true;
        }
        const bool onMove = KanbanCardLayout::moveButtonRect(*rect).contains(help->pos());
        QToolTip::showText(
            help->globalPos(), onMove ? QStringLiteral("Move card") : m_cards.at(card).title, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace zavovoz
