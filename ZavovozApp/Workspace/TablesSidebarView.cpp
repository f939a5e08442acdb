/*
 * Shows the workbook's tables as rows in the user's own order and turns what the rows report into
 * selection, renaming, deletion and reordering. Store signals refresh the order and the record
 * counts, then rebuildRows matches the rows to the tables by id and layoutRows puts them in place.
 * The order in memory may lag behind the workbook, so it is merged with the current tables before
 * it is used for layout or dragging. A drag changes that order live and writes it to the settings
 * only on release. Tables are remembered by id and turned into an index just before the store is
 * called.
 */
#include "Workspace/TablesSidebarView.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "DesignSystem/ScrollingColumn.h"
#include "DesignSystem/SheetLabel.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewRowRules.h"
#include "Model/Workbook.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Links/StoreLinkFields.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Structure/TableNaming.h"
#include "Workspace/TableSidebarOrderStorage.h"
#include "Workspace/TableSidebarRow.h"
#include "Workspace/ZavovozNavigationCoordinator.h"

#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

TablesSidebarView::TablesSidebarView(SpreadsheetStore& store, ZavovozNavigationCoordinator& navigation, QWidget* parent)
    : SheetSidebarBackground(parent)
    , m_store(store)
    , m_navigation(&navigation)
{
    setObjectName(QStringLiteral("tables-sidebar"));
    setFixedWidth(width);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const int header = qRound(sidebarOuterPadding + sidebarInnerPadding);
    auto* title = new SheetLabel(QStringLiteral("Tables"), DesignTokens::sidebarHeaderFont, DesignTokens::textTertiary);
    title->setContentsMargins(header, qRound(sidebarTopPadding), header, 8);
    column->addWidget(title);

    column->addWidget(makeNewTableButton());
    column->addWidget(makeList(), 1);
    // Has to follow makeList, which creates the list that the preview is a child of.
    m_preview = new TableSidebarDragPreview(m_dragPreview, m_list);

    connect(&m_store, &SpreadsheetStore::workbookChanged, this, &TablesSidebarView::workbookDidChange);
    connect(&m_store, &SpreadsheetStore::navigationRevisionChanged, this, &TablesSidebarView::workbookDidChange);
    // The counts come first, because rebuildRows takes each row's number from them.
    connect(&m_store, &SpreadsheetStore::dataRevisionChanged, this, [this] {
        refreshRecordCounts();
        rebuildRows();
    });
    connect(&m_store, &SpreadsheetStore::activeProjectIDChanged, this, &TablesSidebarView::scopeMayHaveChanged);
    connect(&m_store, &SpreadsheetStore::fileURLChanged, this, &TablesSidebarView::scopeMayHaveChanged);
    connect(&m_store.cloudSession(), &CloudSessionModel::activeZavovozCloudProjectChanged, this,
        &TablesSidebarView::scopeMayHaveChanged);
    connect(
        &navigation, &ZavovozNavigationCoordinator::tablesSelectionChanged, this, &TablesSidebarView::updateSelection);

    // What is on show now becomes the baseline that later signals are compared with, so an
    // unrelated signal does not reload the order.
    m_lastTableIDs = currentTableIDs();
    m_lastActiveTableID = activeTableID();
    m_lastScopeKey = orderScopeKey();
    reloadTableOrder();
    refreshRecordCounts();
    rebuildRows();
}

// "New table", which opens the options of a new table.
QWidget* TablesSidebarView::makeNewTableButton()
{
    const int outer = qRound(sidebarOuterPadding);
    auto* newTableLabel
        = new SheetLabel(QStringLiteral("New table"), DesignTokens::sidebarFont, DesignTokens::textSecondary);
    m_newTableRow = new SheetSidebarButtonRow(false, TableSidebarRow::height, TableSidebarRow::rowHorizontalPadding,
        DesignTokens::textSecondary, QStringLiteral("plus"), DesignTokens::textTertiary, newTableLabel);
    m_newTableRow->setObjectName(QStringLiteral("new-table-button"));
    auto* newTableBox = new QWidget(this);
    auto* newTableInsets = new QVBoxLayout(newTableBox);
    newTableInsets->setContentsMargins(outer, 0, outer, 4);
    newTableInsets->addWidget(m_newTableRow);
    connect(m_newTableRow, &QAbstractButton::clicked, this, &TablesSidebarView::showNewTableOptions);

    // One popover serves for the sidebar's whole life; it is hidden and shown again, not made
    // anew.
    m_newTableOptions = new NewTableOptionsPopover(this);
    connect(
        m_newTableOptions, &NewTableOptionsPopover::startFromScratch, this, &TablesSidebarView::createTableFromScratch);
    connect(m_newTableOptions, &NewTableOptionsPopover::importFile, this, &TablesSidebarView::importTableFromOptions);
    connect(m_newTableOptions, &NewTableOptionsPopover::closed, this, [this] {
        m_showingNewTableOptions = false;
        // The window takes the keys back, so that a rename field opened next gets them.
        window()->activateWindow();
        // As the popover's disappearance would: after the action that closed it has run.
        QTimer::singleShot(0, this, [this] { beginPendingNewTableRename(); });
    });
    return newTableBox;
}

// The scrolling list that holds the rows of the tables.
QWidget* TablesSidebarView::makeList()
{
    const int outer = qRound(sidebarOuterPadding);
    m_scroll = new QScrollArea(this);
    QVBoxLayout* insets = ScrollingColumn::install(*m_scroll, QMargins(outer, 0, outer, 0), 0);
    // This widget has no layout: layoutRows sets the rows' positions by hand, which lets them
    // glide and lets the preview float above them.
    m_list = new QWidget(m_scroll->widget());
    m_list->setObjectName(QLatin1String(listCoordinateSpace));
    insets->addWidget(m_list);
    // Takes up the spare height, so that a few rows stay at the top.
    insets->addStretch(1);
    // The sidebar's own colour shows through the list.
    m_scroll->widget()->setAutoFillBackground(false);
    return m_scroll;
}

TablesSidebarView::~TablesSidebarView() = default;

// --- titles and counts ---

QString TablesSidebarView::sidebarTitle(const SpreadsheetSheet& table, const QList<SpreadsheetSheet>& tables)
{
    // A blank name and the name "Sheet 1" both count as unnamed and get a title from the table's
    // place in the workbook: "Table" for the first, "Table 3" for the third. As the place in the
    // workbook counts and not the one in the sidebar, dragging rows does not change these titles.
    const QString trimmed = table.name().trimmed();
    if (!trimmed.isEmpty() && trimmed != QStringLiteral("Sheet 1"))
        return trimmed;
    for (qsizetype index = 0; index < tables.size(); ++index) {
        if (tables.at(index).id() == table.id())
            return index == 0 ? QStringLiteral("Table") : QStringLiteral("Table %1").arg(index + 1);
    }
    return QStringLiteral("Table");
}

std::optional<qint64> TablesSidebarView::recordCount(const SpreadsheetSheet& table)
{
    // The rule the grid and the status bar count by.
    const qsizetype count = ViewRowRules::rowsWithData(table).size();
    // No value instead of zero, so that the row hides its number.
    if (count == 0)
        return std::nullopt;
    return count;
}

void TablesSidebarView::refreshRecordCounts()
{
    QHash<QUuid, qint64> counts;
    QHash<QUuid, std::pair<quint64, std::optional<qint64>>> cache;
    // Both maps are built from the current tables only, so entries of deleted tables drop out when
    // they replace the old ones.
    for (const SpreadsheetSheet& table : m_store.workbook().sheets()) {
        // A table whose cells did not change keeps its count: an edit recounts one table.
        std::pair<quint64, std::optional<qint64>> entry = m_countCache.value(table.id(), { 0, std::nullopt });
        // Zero in the first half marks a table that has no cache entry yet. A table whose own
        // revision is zero is therefore counted again on each call.
        if (entry.first == 0 || entry.first != table.cellsRevision())
            entry = { table.cellsRevision(), recordCount(table) };
        cache.insert(table.id(), entry);
        if (entry.second)
            counts.insert(table.id(), *entry.second);
    }
    m_countCache = cache;
    m_tableRecordCounts = counts;
}

// --- the stored order ---

QList<QUuid> TablesSidebarView::currentTableIDs() const
{
    QList<QUuid> ids;
    for (const SpreadsheetSheet& table : m_store.workbook().sheets())
        ids.append(table.id());
    return ids;
}

std::optional<QUuid> TablesSidebarView::activeTableID() const
{
    const Workbook& workbook = m_store.workbook();
    const qint64 index = workbook.activeSheetIndex();
    // An index outside the list, such as -1, or an empty workbook means that no table is active.
    if (index < 0 || index >= workbook.sheets().size())
        return std::nullopt;
    return workbook.sheets().at(index).id();
}

std::optional<QString> TablesSidebarView::orderScopeKey() const
{
    const auto& cloudProject = m_store.cloudSession().activeZavovozCloudProject();
    return TableSidebarOrderStorage::scopeKey(m_store.activeProjectID(),
        cloudProject ? std::optional<QUuid>(cloudProject->id) : std::nullopt, m_store.fileURL());
}

// Makes the remembered order fit the workbook of this moment: with C, A remembered and A, B, C
// present, the result is C, A, B. Callers may rely on each current table being there exactly once.
QList<QUuid> TablesSidebarView::mergedTableOrder() const
{
    return TableSidebarOrderStorage::mergedOrder(m_tableOrder, currentTableIDs());
}

void TablesSidebarView::reloadTableOrder()
{
    // With a scope, the settings replace the order in memory. Without one, the order in memory is
    // all there is, so it is only fitted to the current tables.
    if (const std::optional<QString> scope = orderScopeKey()) {
        const QSettings settings;
        m_tableOrder = TableSidebarOrderStorage::orderedTableIDs(*scope, currentTableIDs(), settings);
    } else {
        m_tableOrder = mergedTableOrder();
    }
}

void TablesSidebarView::applyTableOrder(const QList<QUuid>& order)
{
    const QList<QUuid> merged = TableSidebarOrderStorage::mergedOrder(order, currentTableIDs());
    if (merged != m_tableOrder)
        m_tableOrder = merged;
    // Saving does not depend on the comparison above: at the end of a drag the order in memory
    // already equals the new one, yet it has not been written.
    if (const std::optional<QString> scope = orderScopeKey()) {
        QSettings settings;
        TableSidebarOrderStorage::saveOrder(merged, *scope, settings);
    }
}

// --- reacting to the store ---

void TablesSidebarView::showEvent(QShowEvent* event)
{
    SheetSidebarBackground::showEvent(event);
    // A widget is shown again each time it was hidden, but only the first time reloads; after that
    // the signals keep the rows current.
    if (m_appeared)
        return;
    m_appeared = true;
    reloadTableOrder();
    refreshRecordCounts();
    rebuildRows();
}

void TablesSidebarView::workbookDidChange()
{
    const std::optional<QUuid> active = activeTableID();
    if (active != m_lastActiveTableID) {
        // Recorded before the coordinator is called, so that if the call leads back here the
        // active table no longer counts as changed.
        m_lastActiveTableID = active;
        if (m_navigation)
            m_navigation->syncWithStore(m_store);
    }
    const QList<QUuid> ids = currentTableIDs();
    // The comparison includes the sequence, so tables that only changed places in the workbook
    // also lead to a reload.
    if (ids != m_lastTableIDs) {
        m_lastTableIDs = ids;
        reloadTableOrder();
        refreshRecordCounts();
    }
    // Names may have changed too.
    rebuildRows();
}

void TablesSidebarView::scopeMayHaveChanged()
{
    const std::optional<QString> scope = orderScopeKey();
    // Several signals can accompany one change of project, and only a different key matters. While
    // a project id is set it decides the key, so a new file location alone reloads nothing.
    if (scope == m_lastScopeKey)
        return;
    m_lastScopeKey = scope;
    reloadTableOrder();
    refreshRecordCounts();
    rebuildRows();
}

// --- rows ---

void TablesSidebarView::rebuildRows()
{
    // Brings the rows in line with the tables: existing rows are kept, so a rename or drag in
    // progress survives, missing ones are made, and those whose table has gone are removed at the
    // end.
    const QList<SpreadsheetSheet>& tables = m_store.workbook().sheets();
    QSet<QUuid> present;
    for (const SpreadsheetSheet& table : TableSidebarOrderStorage::orderedTables(tables, m_tableOrder)) {
        present.insert(table.id());
        TableSidebarRow* row = m_rows.value(table.id());
        if (!row) {
            row = new TableSidebarRow(table.id(), m_list);
            // The connections outlive this loop, so they capture a copy of the id and not the
            // table.
            const QUuid id = table.id();
            connect(row, &TableSidebarRow::selectRequested, this, [this, id] {
                if (m_navigation)
                    m_navigation->selectTable(id);
            });
            connect(row, &TableSidebarRow::renameRequested, this, [this, id] { beginRename(id); });
            connect(row, &TableSidebarRow::deleteRequested, this, [this, id] { requestDelete(id); });
            connect(row, &TableSidebarRow::commitRequested, this,
                [this, id](const QString& draft) { commitRename(draft, id); });
            connect(row, &TableSidebarRow::cancelRequested, this, [this, id] { cancelRename(id); });
            connect(row, &TableSidebarRow::dragChanged, this,
                [this, id](qreal locationY) { handleDragChanged(id, locationY); });
            connect(row, &TableSidebarRow::dragEnded, this,
                [this, id](qreal locationY) { handleDragEnded(id, locationY); });
            m_rows.insert(id, row);
            // A child added to a parent that is already visible stays hidden until it is shown.
            row->show();
        }
        // Takes the list in workbook order, not the sorted one, because the fallback titles count
        // places in the workbook.
        row->setTitle(sidebarTitle(table, tables));
        const auto count = m_tableRecordCounts.constFind(table.id());
        row->setRecordCount(count != m_tableRecordCounts.cend() ? std::optional<qint64>(*count) : std::nullopt);
        row->setEditing(m_editingTableID == table.id());
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Not deleted at once, because this may be running inside a signal of that very row, which
        // must still exist when the call returns to it.
        it.value()->deleteLater();
        it = m_rows.erase(it);
    }
    // New rows do not know yet whether they are selected, and a selection change may have arrived
    // before they existed.
    updateSelection();
    layoutRows(Motion::immediate);
}

// Gives each table the slot of its place in the merged order and records the slots for the drag.
// Only the move is animated; size and dimming change at once.
void TablesSidebarView::layoutRows(Motion motion)
{
    const QList<QUuid> order = mergedTableOrder();
    const int rowWidth = m_list->width();
    // The scroll area learns the height of the content from this, as the list has no layout: three
    // tables need 3 × 28 = 84.
    m_list->setMinimumHeight(int(order.size()) * TableSidebarRow::height);
    QHash<QUuid, QRectF> frames;
    for (qsizetype index = 0; index < order.size(); ++index) {
        TableSidebarRow* row = m_rows.value(order.at(index));
        // The workbook may already hold a table for which rebuildRows has not made a row; its slot
        // stays empty until then.
        if (!row)
            continue;
        const QRect target(0, int(index) * TableSidebarRow::height, rowWidth, TableSidebarRow::height);
        frames.insert(order.at(index), QRectF(target));
        row->setDragSource(m_tableDragState && m_tableDragState->sourceID == order.at(index));
        row->resize(target.size());
        if (motion == Motion::animated && row->pos() != target.topLeft()) {
            // No start value is given, so a glide leaves from where the row stands, even halfway
            // through an earlier one. The row is its parent, so the animation goes when the row
            // does.
            auto* glide = new QPropertyAnimation(row, "pos", row);
            glide->setDuration(reorderAnimationMilliseconds);
            glide->setEasingCurve(QEasingCurve::InOutQuad);
            glide->setEndValue(target.topLeft());
            glide->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            row->move(target.topLeft());
        }
    }
    // The frames the drag reads are where the rows stand once they have moved.
    m_tableRowFrames = frames;
    if (m_dragPreview.isActive())
        m_preview->raise();
}

void TablesSidebarView::updateSelection()
{
    // Without a coordinator there is no value, which equals no id, so every row ends up
    // unselected.
    const std::optional<QUuid> selected
        = m_navigation ? std::optional<QUuid>(m_navigation->tablesSelection().tableID) : std::nullopt;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setSelected(selected == it.key());
}

// The store's calls take an index, which shifts when tables are added or removed, so it is looked
// up anew for each use and may be missing.
std::optional<qsizetype> TablesSidebarView::tableIndex(const QUuid& tableID) const
{
    const QList<SpreadsheetSheet>& tables = m_store.workbook().sheets();
    for (qsizetype index = 0; index < tables.size(); ++index) {
        if (tables.at(index).id() == tableID)
            return index;
    }
    return std::nullopt;
}

// --- rename ---

void TablesSidebarView::beginRename(const QUuid& tableID)
{
    // Set before the rows switch faces, so that a commit still coming from another row fails the
    // check in commitRename.
    m_editingTableID = tableID;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setEditing(it.key() == tableID);
}

void TablesSidebarView::commitRename(const QString& name, const QUuid& tableID)
{
    if (m_editingTableID != tableID)
        return;
    // Leave rename mode first: the rename's own change notifications rebuild the rows.
    m_editingTableID.reset();
    if (TableSidebarRow* row = m_rows.value(tableID))
        row->setEditing(false);
    // The table may have been removed during the rename; the draft is then dropped.
    if (const std::optional<qsizetype> index = tableIndex(tableID))
        m_store.tables().renameTable(*index, name);
}

void TablesSidebarView::cancelRename(const QUuid& tableID)
{
    if (m_editingTableID != tableID)
        return;
    // The store is not told anything. The row's label kept its title during the rename, so the old
    // name simply shows again.
    m_editingTableID.reset();
    if (TableSidebarRow* row = m_rows.value(tableID))
        row->setEditing(false);
}

// --- delete ---

void TablesSidebarView::requestDelete(const QUuid& tableID)
{
    m_tablePendingDeletionID = tableID;
    m_confirmingTableDeletion = true;
    if (m_deleteConfirmation)
        m_deleteConfirmation->close();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete table?"), QStringLiteral("Delete table?"),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("delete-table-confirmation"));
    box->setInformativeText(QStringLiteral("This removes this table and its records. Linked fields in other tables "
                                           "that point here are removed too, but those other records stay in place."));
    QPushButton* remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("delete-table-confirm"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("delete-table-cancel"));
    // Return therefore confirms the deletion, while Escape picks Cancel, the only button with the
    // reject role.
    box->setDefaultButton(remove);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        m_confirmingTableDeletion = false;
        // Any way of closing the box other than the Delete button counts as a refusal and forgets
        // the table.
        if (box->clickedButton() == remove)
            confirmDelete();
        else
            m_tablePendingDeletionID.reset();
    });
    m_deleteConfirmation = box;
    // Returns at once without waiting for an answer, which arrives through the finished connection
    // above; the box then deletes itself.
    box->open();
}

void TablesSidebarView::confirmDelete()
{
    // Taken over and cleared before the store is called, so one confirmation deletes at most once,
    // whatever the deletion's own notifications set off.
    const std::optional<QUuid> pending = m_tablePendingDeletionID;
    m_tablePendingDeletionID.reset();
    if (!pending)
        return;
    // The box may have stayed open for a while, so the table is looked up again by id; if it has
    // gone, nothing happens.
    if (const std::optional<qsizetype> index = tableIndex(*pending)) {
        m_store.links().fields().deleteTable(*index);
        if (m_navigation)
            m_navigation->syncWithStore(m_store);
    }
}

// --- new table ---

void TablesSidebarView::showNewTableOptions()
{
    m_showingNewTableOptions = true;
    m_newTableOptions->showBeside(m_newTableRow);
}

void TablesSidebarView::createTableFromScratch()
{
    m_showingNewTableOptions = false;
    // Hiding emits closed, which queues the start of the rename. It runs on a later turn, when the
    // id set at the end of this method is in place; a direct call would find none.
    m_newTableOptions->hide();
    const std::optional<QUuid> created = m_store.tables().newSpreadsheet();
    // Without a new table no id is left pending, and the queued rename finds nothing to do.
    if (!created)
        return;
    if (m_navigation)
        m_navigation->syncWithStore(m_store);
    m_pendingNewTableEditID = created;
}

void TablesSidebarView::beginPendingNewTableRename()
{
    if (!m_pendingNewTableEditID)
        return;
    const QUuid pending = *m_pendingNewTableEditID;
    // Cleared before use, so that closing the popover again later does not reopen the rename.
    m_pendingNewTableEditID.reset();
    if (tableIndex(pending)) {
        // beginRename only reaches rows that exist, so the new table's row is made sure of first.
        rebuildRows();
        beginRename(pending);
    }
}

void TablesSidebarView::importTableFromOptions()
{
    m_showingNewTableOptions = false;
    m_newTableOptions->hide();
    // Put off a turn, so that the click and the hiding of the popover are finished before the user
    // is asked for a file.
    QTimer::singleShot(0, this, [this] { m_store.creation().chooseFileToImport(); });
}

// --- drag reordering ---

void TablesSidebarView::handleDragChanged(const QUuid& rowTableID, qreal locationY)
{
    if (m_editingTableID == rowTableID)
        return;
    // The table that began the drag stays its source until the end, whichever row reports the
    // position.
    updateDrag(m_tableDragState ? m_tableDragState->sourceID : rowTableID, locationY);
}

void TablesSidebarView::handleDragEnded(const QUuid& rowTableID, qreal locationY)
{
    if (m_editingTableID == rowTableID)
        return;
    // The point of release counts as a last move, so the row lands there even if no move event
    // reported it.
    handleDragChanged(rowTableID, locationY);
    finishDrag();
}

void TablesSidebarView::updateDrag(const QUuid& sourceID, qreal locationY)
{
    // A single table has nowhere to go, so neither the drag nor the preview starts.
    if (m_store.workbook().sheets().size() < 2)
        return;
    // Kept from the first step on, so that finishDrag can tell whether the whole drag changed
    // anything.
    const QList<QUuid> initial = m_tableDragState ? m_tableDragState->initialOrder : mergedTableOrder();
    // Measured against the slots of the last layout and not the gliding rows, so a running
    // animation cannot make the target flicker.
    const qsizetype target
        = TableSidebarDrag::dropTargetIndex(mergedTableOrder(), m_tableRowFrames, sourceID, locationY);
    updateDragPreview(sourceID, locationY);
    // Within the same target only the preview moves, which spares a new glide on every mouse
    // event. The first step has no state and always passes, so the dragged row is dimmed even
    // before it leaves its place.
    if (m_tableDragState && m_tableDragState->targetIndex == target)
        return;
    m_tableOrder = TableSidebarDrag::reorderedOrder(mergedTableOrder(), sourceID, target);
    // Must be set before layoutRows, which reads the source from it to dim that row.
    m_tableDragState = TableDragState { sourceID, initial, target };
    layoutRows(Motion::animated);
}

void TablesSidebarView::updateDragPreview(const QUuid& sourceID, qreal locationY)
{
    if (!m_dragPreview.isActive()) {
        // The title is taken once, when the drag begins, and set before the preview turns active
        // so that it appears with it.
        if (const std::optional<qsizetype> index = tableIndex(sourceID))
            m_dragPreview.setTitle(sidebarTitle(m_store.workbook().sheets().at(*index), m_store.workbook().sheets()));
        m_dragPreview.setActive(true);
    }
    m_dragPreview.setY(TableSidebarDrag::previewY(locationY));
}

void TablesSidebarView::finishDrag()
{
    if (m_tableDragState) {
        const QList<QUuid> merged = mergedTableOrder();
        // A row carried away and back leaves the order as it was, for example A, B, C again, and
        // then nothing is written.
        if (merged != m_tableDragState->initialOrder)
            applyTableOrder(merged);
    }
    endDragPreview();
}

void TablesSidebarView::endDragPreview()
{
    // Cleared before the layout, which then finds no source and gives the dragged row back its
    // full opacity.
    m_tableDragState.reset();
    m_dragPreview.setActive(false);
    layoutRows(Motion::animated);
}

} // namespace zavovoz
