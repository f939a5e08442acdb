#pragma once
// What the workspace shows for a kanban view: the setup panel while the view has no usable
// group field, else the header, a divider and the columns side by side in a horizontal scroll.
// It reads the store's board on every change and keeps no data of its own; a card dragged
// onto another column, or moved from its menu, is one store move. Records open in the window's
// record sheet through openRecordSheet. Owned by the view router; the store outlives it; main
// thread.

#include "Store/Views/KanbanBoard.h"
#include "Workspace/Kanban/KanbanRecordSheet.h"
#include "Workspace/Kanban/KanbanSetupView.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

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
    static constexpr int areaInset = 16;
    static constexpr int columnSpacing = 12;
    static constexpr int minimumColumnHeight = 180;

    KanbanBoardView(SpreadsheetStore& store, OpenRecordSheet openRecordSheet, QWidget* parent = nullptr);

    // Null while the other form shows.
    KanbanSetupView* setupView() const { return m_setup; }
    KanbanBoardHeader* header() const { return m_header; }
    const QList<KanbanColumnView*>& columns() const { return m_columns; }
    QScrollArea* columnArea() const { return m_area; }
    // The column under a global position, or null.
    KanbanColumnView* columnAt(const QPoint& globalPosition) const;
    // The card being dragged, while one is.
    const std::optional<QUuid>& draggedRecord() const { return m_dragged; }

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

    void beginCardDrag(const KanbanCard& card, const QPoint& globalPosition);
    void continueCardDrag(const QPoint& globalPosition);
    void endCardDrag(const QUuid& recordID, const QPoint& globalPosition);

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
    QPointer<QWidget> m_dragPreview;
};

} // namespace zavovoz
