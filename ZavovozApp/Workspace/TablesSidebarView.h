#pragma once
// The leading column of the tables workspace: the open project's tables in the user's own
// order with their record counts; a click selects, a double click or the context menu
// renames in place, the context menu deletes after a confirmation, "New table" adds one from
// scratch (then renames it) or by import, and dragging a row reorders the list (stored per
// project outside it). The project changes only through the store, the selection only
// through the navigation coordinator. Owned by its Qt parent; main thread.

#include "DesignSystem/AnimationToken.h"
#include "DesignSystem/SheetSidebarBackground.h"
#include "Workspace/TableSidebarDrag.h"

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <optional>

class QScrollArea;

namespace zavovoz {

class NewTableOptionsPopover;
class SheetSidebarButtonRow;
class SpreadsheetSheet;
class SpreadsheetStore;
class TableSidebarDragPreview;
class TableSidebarRow;
class ZavovozNavigationCoordinator;

class TablesSidebarView : public SheetSidebarBackground {
    Q_OBJECT
public:
    static constexpr int width = 216;
    static constexpr qreal sidebarOuterPadding = 8;
    static constexpr qreal sidebarInnerPadding = 16;
    static constexpr qreal sidebarTopPadding = 80;
    static constexpr int reorderAnimationMilliseconds = 120;
    static constexpr const char* listCoordinateSpace = "zavovoz-table-sidebar-list";

    TablesSidebarView(SpreadsheetStore& store, ZavovozNavigationCoordinator& navigation, QWidget* parent = nullptr);
    ~TablesSidebarView() override;

    // The title a row shows: the trimmed name, or "Table" / "Table <n>" by position when that
    // is empty or the starter name "Sheet 1". Display only.
    static QString sidebarTitle(const SpreadsheetSheet& table, const QList<SpreadsheetSheet>& tables);
    // Rows past the header that hold a non-blank cell; none for zero.
    static std::optional<qint64> recordCount(const SpreadsheetSheet& table);

    const QList<QUuid>& tableOrder() const { return m_tableOrder; }
    const QHash<QUuid, qint64>& tableRecordCounts() const { return m_tableRecordCounts; }
    const std::optional<QUuid>& editingTableID() const { return m_editingTableID; }
    const std::optional<TableDragState>& tableDragState() const { return m_tableDragState; }
    const TableSidebarDragPreviewModel& dragPreview() const { return m_dragPreview; }
    // The rows' frames in the list's coordinates, as the drag reads them.
    const QHash<QUuid, QRectF>& tableRowFrames() const { return m_tableRowFrames; }
    TableSidebarRow* row(const QUuid& tableID) const { return m_rows.value(tableID); }
    QWidget* listView() const { return m_list; }
    SheetSidebarButtonRow* newTableRow() const { return m_newTableRow; }
    NewTableOptionsPopover* newTableOptions() const { return m_newTableOptions; }
    // The delete confirmation while it is up.
    QMessageBox* deleteConfirmation() const { return m_deleteConfirmation; }
    std::optional<QString> orderScopeKey() const;

    void beginRename(const QUuid& tableID);
    void commitRename(const QString& name, const QUuid& tableID);
    void cancelRename(const QUuid& tableID);
    void requestDelete(const QUuid& tableID);
    void confirmDelete();
    void showNewTableOptions();
    void createTableFromScratch();
    void importTableFromOptions();
    // Pointer positions are in the list's coordinates.
    void handleDragChanged(const QUuid& rowTableID, qreal locationY);
    void handleDragEnded(const QUuid& rowTableID, qreal locationY);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeNewTableButton();
    QWidget* makeList();
    QList<QUuid> currentTableIDs() const;
    std::optional<QUuid> activeTableID() const;
    QList<QUuid> mergedTableOrder() const;
    void reloadTableOrder();
    void applyTableOrder(const QList<QUuid>& order);
    void refreshRecordCounts();
    void rebuildRows();
    void layoutRows(Motion motion);
    void updateSelection();
    void beginPendingNewTableRename();
    void updateDrag(const QUuid& sourceID, qreal locationY);
    void updateDragPreview(const QUuid& sourceID, qreal locationY);
    void finishDrag();
    void endDragPreview();
    void workbookDidChange();
    void scopeMayHaveChanged();
    std::optional<qsizetype> tableIndex(const QUuid& tableID) const;

    SpreadsheetStore& m_store;
    QPointer<ZavovozNavigationCoordinator> m_navigation;

    bool m_confirmingTableDeletion = false;
    std::optional<QUuid> m_tablePendingDeletionID;
    std::optional<QUuid> m_editingTableID;
    bool m_showingNewTableOptions = false;
    std::optional<QUuid> m_pendingNewTableEditID;
    QList<QUuid> m_tableOrder;
    std::optional<TableDragState> m_tableDragState;
    QHash<QUuid, QRectF> m_tableRowFrames;
    QHash<QUuid, qint64> m_tableRecordCounts;
    TableSidebarDragPreviewModel m_dragPreview;

    // What the change handlers compare against.
    QList<QUuid> m_lastTableIDs;
    std::optional<QUuid> m_lastActiveTableID;
    std::optional<QString> m_lastScopeKey;
    bool m_appeared = false;
    // Counts by table, kept while the table's cells stay the same.
    QHash<QUuid, std::pair<quint64, std::optional<qint64>>> m_countCache;

    SheetSidebarButtonRow* m_newTableRow = nullptr;
    NewTableOptionsPopover* m_newTableOptions = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    TableSidebarDragPreview* m_preview = nullptr;
    QHash<QUuid, TableSidebarRow*> m_rows;
    QPointer<QMessageBox> m_deleteConfirmation;
};

} // namespace zavovoz
