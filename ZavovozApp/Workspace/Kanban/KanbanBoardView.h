#pragma once
// What the workspace shows for a kanban view: the setup panel while the view has no usable
// group field, else the header, a divider and the columns side by side in a horizontal scroll.
// It reads the store's board on every change and keeps no data of its own. A card is dragged
// through the platform as plain text holding its record's UUID, so it can land in this board or
// another window; a drop on a column, or a move from the card's menu, is one store move.
// Records open in the window's record sheet through openRecordSheet. Owned by the view router;
// the store outlives it; main thread.

#include "Store/Views/KanbanBoard.h"
#include "Workspace/Kanban/KanbanRecordSheet.h"
#include "Workspace/Kanban/KanbanSetupView.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QDrag;
class QHBoxLayout;
class QScrollArea;

namespace zavovoz {

class KanbanBoardHeader;
class KanbanColumnView;
class SpreadsheetStore;

class KanbanBoardView : public QWidget {
    Q_OBJECT
public:
    using OpenRecordSheet = std::function<void(const KanbanRecordSheet&)>;
    // Runs a card's drag to its end and says what the drop did; by default QDrag::exec, which
    // blocks in the platform's own loop until the drop.
    using DragStarter = std::function<Qt::DropAction(QDrag&)>;
    static constexpr int areaInset = 16;
    static constexpr int columnSpacing = 12;
    static constexpr int minimumColumnHeight = 180;

    KanbanBoardView(SpreadsheetStore& store, OpenRecordSheet openRecordSheet, QWidget* parent = nullptr);

    // Null while the other form shows.
    KanbanSetupView* setupView() const { return m_setup; }
    KanbanBoardHeader* header() const { return m_header; }
    const QList<KanbanColumnView*>& columns() const { return m_columns; }
    QScrollArea* columnArea() const { return m_area; }
    // The card being dragged, while one is.
    const std::optional<QUuid>& draggedRecord() const { return m_dragged; }
    void setDragStarter(DragStarter starter) { m_dragStarter = std::move(starter); }

    // Reads the store's board and shows it.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSetup();
    void showBoard(const KanbanBoard& board);
    void rebuildColumns(const KanbanBoard& board);
    void layoutColumns();
    KanbanColumnView* makeColumn(const KanbanBoardColumn& column);
    void moveRecord(const QUuid& recordID, const KanbanBoardColumn& column);

    void dragCard(const KanbanCard& card);
    void scrollTowardsEdge(const QPoint& globalPosition);

    SpreadsheetStore& m_store;
    OpenRecordSheet m_openRecordSheet;
    QPointer<KanbanSetupView> m_setup;
    QPointer<QWidget> m_boardPart;
    KanbanBoardHeader* m_header = nullptr;
    QScrollArea* m_area = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_stripRow = nullptr;
    QList<KanbanColumnView*> m_columns;
    QStringList m_columnIDs;
    std::optional<QUuid> m_dragged;
    DragStarter m_dragStarter;
};

} // namespace zavovoz
