#pragma once
// The store's kanban board of the active view: its columns and cards, the group field's
// choices and choice, the ready-made Status field, new kanban views, moving a card, and the
// lines and saves of the record sheet.
// Reached through SpreadsheetStore::kanban().
// Owned by its store; main thread only.

#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Views/BoardStateBuilds.h"
#include "Store/Views/KanbanBoard.h"
#include "Store/Views/KanbanRecordField.h"
#include "Store/Views/RecordFormValues.h"
#include "Store/Views/RecordViewSnapshotRevision.h"
#include "Store/Views/RecordWriteResult.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;
struct RecordCardColumn;

class StoreKanban {
public:
    StoreKanban(StoreContext& store, StoreAreas& areas)
        : m_store(store)
        , m_areas(areas)
    {
    }

    // --- the board (StoreKanban.cpp) ---
    // Of the active view of the active table, rebuilt only when its recordViewSnapshotRevision
    // changed; the workbook must have an active table. A large table's board is built off the
    // main thread: meanwhile the last board of the same settings (else its columns without
    // cards) is given, marked isLoading, and builds() tells when the built one is in. Cards are titled by the table's
    // first field in use (not the group field), else "Record <n>", with up to four values of the view's kanban fields
    // under the title.
    const KanbanBoard& kanbanBoard();
    // The board of the table's view; the table is the active table or a copy of it.
    KanbanBoard buildKanbanBoard(const SpreadsheetSheet& table, const SheetView& view);
    // The view's kanban fields in use, without the group field; else the default four.
    static QList<QUuid> kanbanVisibleFieldIDs(
        const SpreadsheetSheet& table, const SheetView& view, const std::optional<QUuid>& groupFieldID);
    // The first four fields in column order that have a name or data, leaving out `excluding`.
    static QList<QUuid> defaultKanbanVisibleFieldIDs(
        const SpreadsheetSheet& table, const std::optional<QUuid>& excluding);
    // The first column in use other than the group column; the group column when there is none.
    static qint64 kanbanTitleColumn(const SpreadsheetSheet& table, qint64 groupColumn);
    static KanbanCard kanbanCard(const QUuid& recordID, qint64 row, const SpreadsheetSheet& table, qint64 titleColumn,
        const QList<qint64>& fieldColumns);
    // The board and its key become absent.
    void invalidateState();
    // The builds off the main thread; their `arrived` asks the board's view to ask again.
    BoardStateBuilds& builds() { return m_builds; }

    // --- new kanban views (StoreKanbanOperations.cpp); no undo step ---
    // A kanban view grouped by the table's single-select field `groupFieldID`.
    void createKanbanView(const QUuid& groupFieldID);
    // A new "Status" single-select field, then a kanban view grouped by it; a full save.
    void addStatusFieldAndCreateKanbanView();
    // Puts a "Status" single-select field ("To do", "In progress", "Done") into the first unused
    // placeholder column of `table`, else a new last column, and recomputes its formulas; the
    // field's id, or none when the edit gate refuses (its text is then the status).
    std::optional<QUuid> addStatusField(SpreadsheetSheet& table);

    // --- operations (StoreKanbanOperations.cpp) ---
    // The single-select fields of the active table, in column order, the group field selected.
    QList<KanbanFieldChoice> kanbanGroupFieldChoices() const;
    // Groups the active view by the single-select field (its kind unchanged): no hidden
    // options, the field left out of the card fields; "Choose a Single select field" otherwise.
    void setKanbanGroupField(const QUuid& fieldID);
    // A new Status field (edit gate); the active view becomes a kanban view grouped by it.
    void addKanbanStatusField();
    // The change on the active view of the active table, published; no dirty mark or status.
    void updateActiveKanbanView(const std::function<void(SheetView&)>& change);
    // The option's hidden column shows on the active view again; a full save, "Showed column".
    void showKanbanColumn(const QUuid& optionID);
    // The column of the active view's group field while it is a single-select field.
    std::optional<qint64> activeKanbanGroupColumn() const;
    // Writes the option's label (else the trimmed group value, else nothing) into the record's
    // group cell as a typed edit with its undo step; "Moved card to ...".
    void moveKanbanCard(const QUuid& recordID, const std::optional<QUuid>& optionID,
        const std::optional<QString>& groupValue = std::nullopt);
    // The record sheet's lines: every field in use, in column order, with the record's raw texts.
    QList<KanbanRecordField> kanbanRecordFields(const QUuid& recordID) const;
    // The same lines for a new record in the column: empty, the group field set to its value.
    QList<KanbanRecordField> newKanbanRecordFields(const KanbanBoardColumn& column) const;
    // The record sheet's save of a new record, the group value among its texts: the shared record
    // write (a free row of the whole table, changed fields only, links by id, refusals reported
    // with the status "Added record"); no record when nothing could be written.
    RecordWriteResult addKanbanRecord(const RecordFormValues& values);
    // The save of an edited card: only what changed, as one undo step; "Updated card".
    RecordWriteResult updateKanbanRecord(const QUuid& recordID, const RecordFormValues& values);

private:
    StoreContext& m_store;
    StoreAreas& m_areas;

    static KanbanCard kanbanCard(const QUuid& recordID, qint64 row, const SpreadsheetSheet& table, qint64 titleColumn,
        const QList<RecordCardColumn>& fieldColumns);
    // The board of the table's view from `rows`, asked only when the view is grouped; the lists
    // of a stale board are refilled. Any thread.
    static KanbanBoard boardOf(const SpreadsheetSheet& table, const SheetView& view, QList<QList<KanbanCard>> reusable,
        const std::function<QList<qint64>()>& rows);
    // The board given while a large table's board is built off the main thread; starts the build.
    const KanbanBoard& loadingBoard(
        const SpreadsheetSheet& table, const SheetView& view, const RecordViewSnapshotRevision& revision);
    // Takes a built board when its key still holds.
    void applyBuilt(KanbanBoard&& board, const RecordViewSnapshotRevision& revision);
    // The Kanban view on the field of the normalised table.
    void addKanbanView(SpreadsheetSheet& table, const QUuid& groupFieldID);
    // The record sheet's lines of the record's row (or of a new record when none).
    QList<KanbanRecordField> recordSheetFields(std::optional<qint64> row) const;

    std::optional<RecordViewSnapshotRevision> m_cachedRevision;
    std::optional<KanbanBoard> m_cachedBoard;
    // The last board once it is stale, kept until the next build refills its card lists:
    // freeing a large board's cards and allocating them anew costs more than filling them.
    std::optional<KanbanBoard> m_staleBoard;
    std::optional<RecordViewSnapshotRevision> m_staleRevision;
    BoardStateBuilds m_builds;
};

} // namespace zavovoz
