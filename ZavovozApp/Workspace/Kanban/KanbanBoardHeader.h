#pragma once
// The 48-point row over the kanban columns: the group field's name, the "Group" menu of the
// table's single-select fields, and, while the view hides columns, the "Hidden" menu that
// shows one again. Owned by the board; the store outlives it; main thread.

#include "Store/Views/KanbanBoard.h"

#include <QWidget>

class QMenu;

namespace zavovoz {

class AnchoredMenu;
class ColumnTypeLabel;
class SheetButton;
class SpreadsheetStore;

class KanbanBoardHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 48;

    KanbanBoardHeader(SpreadsheetStore& store, QWidget* parent = nullptr);

    void setBoard(const KanbanBoard& board);
    ColumnTypeLabel* groupFieldLabel() const { return m_fieldLabel; }
    SheetButton* groupButton() const { return m_group; }
    // Hidden while no column is hidden.
    SheetButton* hiddenButton() const { return m_hidden; }
    // The menu last opened, while it is open.
    QMenu* openMenu() const;

    // Opens the menus as their buttons do.
    void openGroupMenu();
    void openHiddenMenu();

private:
    void showHiddenColumn(const KanbanBoardColumn& column);

    SpreadsheetStore& m_store;
    AnchoredMenu* m_menus;
    ColumnTypeLabel* m_fieldLabel;
    SheetButton* m_group;
    SheetButton* m_hidden;
    QList<KanbanBoardColumn> m_hiddenColumns;
};

} // namespace zavovoz
