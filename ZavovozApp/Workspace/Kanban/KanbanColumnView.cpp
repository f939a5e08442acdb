#include "Workspace/Kanban/KanbanColumnView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"
#include "Workspace/Kanban/KanbanCardList.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zavovoz {

KanbanColumnView::KanbanColumnView(const KanbanBoardColumn& column, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kanban-column-") + column.id);
    setFixedWidth(columnWidth);
    setAcceptDrops(true);
    Appearance::repaintOnChange(this);

    auto* header = new QWidget;
    header->setFixedHeight(headerHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    m_title = new SheetLabel({}, DesignTokens::bodyMediumFont, DesignTokens::textPrimary);
    m_count = new SheetLabel({}, DesignTokens::captionMediumFont, DesignTokens::textTertiary);
    headerRow->addWidget(m_title, 0);
    headerRow->addWidget(m_count);
    headerRow->addStretch(1);

    m_cards = new KanbanCardList;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(8);
    layout->addWidget(header);
    layout->addWidget(m_cards, 1);
    setColumn(column, {});
}

void KanbanColumnView::setColumn(const KanbanBoardColumn& column, const QList<KanbanBoardColumn>& moveTargets)
{
    m_column = column;
    m_count->setText(countText());
    // The title takes what the count leaves and is cut with an ellipsis.
    const int room = columnWidth - 2 * inset - 8 - m_count->sizeHint().width();
    m_title->setText(m_title->fontMetrics().elidedText(column.title, Qt::ElideRight, room));
    m_title->setFixedWidth(std::min(m_title->fontMetrics().horizontalAdvance(m_title->text()) + 2, room));
    m_title->setToolTip(column.title);
    m_cards->setCards(column.cards);
    m_cards->setMoveTargets(moveTargets);
}

QString KanbanColumnView::countText() const { return QString::number(m_column.cards.size()); }

void KanbanColumnView::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    update();
}

std::optional<QUuid> KanbanColumnView::recordIDFromDroppedText(const QString& text)
{
    return UuidText::parse(TextServices::trimmedView(text));
}

void KanbanColumnView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, (m_dropTargeted ? DesignTokens::pressedFill : DesignTokens::appBackground).resolved());
    painter.setPen(QPen((m_dropTargeted ? DesignTokens::blue : DesignTokens::controlBorder).resolved(), 1));
    painter.drawPath(shape);
}

void KanbanColumnView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    setDropTargeted(true);
    event->acceptProposedAction();
}

void KanbanColumnView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void KanbanColumnView::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void KanbanColumnView::dropEvent(QDropEvent* event)
{
    setDropTargeted(false);
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    if (const std::optional<QUuid> recordID = recordIDFromDroppedText(event->mimeData()->text()))
        emit recordDropped(*recordID);
}

} // namespace zavovoz
