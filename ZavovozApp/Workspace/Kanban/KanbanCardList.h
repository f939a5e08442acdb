#pragma once
// The scrolling cards of one kanban column, painted over the column's cards rather than built
// as a widget per card, so that a column of tens of thousands of cards scrolls as lightly as a
// short one; the kit's "Add record" button follows the last card. A click on a card opens its
// record, the card's move button opens the move menu, and dragging a card asks the board to
// start the platform's drag of it. Owned by its column; main thread.

#include "Store/Views/KanbanBoard.h"
#include "Workspace/Kanban/KanbanCardLayout.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <optional>

namespace zavovoz {

class EasedProgress;
class SheetButton;

class KanbanCardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit KanbanCardList(QWidget* parent = nullptr);

    // The column's cards (shared, not copied) and the menu's columns.
    void setCards(const QList<KanbanCard>& cards);
    const QList<KanbanCard>& cards() const { return m_cards; }
    void setMoveTargets(const QList<KanbanBoardColumn>& columns) { m_moveTargets = columns; }

    // In viewport coordinates, laid out as painted now; none for a card off the list.
    std::optional<QRect> cardRect(qsizetype index);
    SheetButton* addRecordButton() const { return m_addRecord; }
    // The move menu while it is open.
    QMenu* moveMenu() const { return m_moveMenu; }
    qsizetype hoveredCard() const { return m_hovered; }
    bool isMoveHovered() const { return m_moveHovered; }
    // How far the hovered move button's fill and colour have eased in (0 to 1).
    qreal moveHoverProgress(qsizetype card) const;
    EasedProgress* moveHoverEase() const { return m_moveEase; }
    const KanbanCardLayout& layout() const { return m_layout; }

signals:
    void openRecord(const QUuid& recordID);
    void addRecord();
    void moveCard(const QUuid& recordID, const KanbanBoardColumn& column);
    // A press on the card travelled far enough to be a drag; the receiver runs the drag
    // before this returns.
    void cardDragStarted(const KanbanCard& card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void updateScrollRange();
    void placeAddButton();
    void measureVisible();
    void setHover(qsizetype card, bool onMove);
    void openMoveMenu(qsizetype index);
    void paintCard(QPainter& painter, const KanbanCard& card, const QRect& rect, bool hovered, qreal moveHover) const;
    qsizetype cardAtViewport(const QPoint& position) const;

    QList<KanbanCard> m_cards;
    QList<KanbanBoardColumn> m_moveTargets;
    KanbanCardLayout m_layout;
    SheetButton* m_addRecord;
    QPointer<QMenu> m_moveMenu;
    qsizetype m_hovered = -1;
    bool m_moveHovered = false;
    // The move button easing in or out, and the card it belongs to.
    EasedProgress* m_moveEase;
    qsizetype m_moveEaseCard = -1;
    // A press on a card, until it is released or becomes a drag.
    qsizetype m_pressed = -1;
    QPoint m_pressPosition;
};

} // namespace zavovoz
