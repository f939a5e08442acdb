#pragma once
// One column of the kanban board: 286 wide, its title and card count over its scrolling cards,
// on a rounded panel that turns to the selected fill with an accent border while a card or a
// dropped text is over it. It takes dropped text that names a record id and asks the board to
// move that record here. Owned by the board; main thread.

#include "Store/Views/KanbanBoard.h"

#include <QUuid>
#include <QWidget>
#include <optional>

namespace zavovoz {

class KanbanCardList;
class SheetLabel;

class KanbanColumnView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 286;
    static constexpr int inset = 12;
    static constexpr int headerHeight = 30;

    explicit KanbanColumnView(const KanbanBoardColumn& column, QWidget* parent = nullptr);

    // The column as the board now has it; its cards are shared, not copied.
    void setColumn(const KanbanBoardColumn& column, const QList<KanbanBoardColumn>& moveTargets);
    const KanbanBoardColumn& column() const { return m_column; }
    KanbanCardList* cardList() const { return m_cards; }
    QString countText() const;

    bool isDropTargeted() const { return m_dropTargeted; }
    void setDropTargeted(bool targeted);

    // A record id in dropped text: trimmed, parsed as a UUID in either case; none otherwise.
    static std::optional<QUuid> recordIDFromDroppedText(const QString& text);

signals:
    // Text naming a record was dropped here.
    void recordDropped(const QUuid& recordID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    KanbanBoardColumn m_column;
    SheetLabel* m_title;
    SheetLabel* m_count;
    KanbanCardList* m_cards;
    bool m_dropTargeted = false;
};

} // namespace zavovoz
