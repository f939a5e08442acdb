#pragma once
// What deleting records leaves to the links between tables: whether a link field exists or
// points at a table, a local project read back after its delete was saved, the in-memory
// clean-up of a cloud project's links, and the links of deleted records on undo and redo.
// Reached as StoreLinks::upkeep(); owned by the links area; main thread only.

#include "Model/SpreadsheetSheet.h"
#include "Model/WorkbookRecordLink.h"

#include <QList>
#include <QUuid>

namespace zavovoz {

class StoreAreas;
class StoreContext;
enum class UndoDirection;

class StoreLinkUpkeep {
public:
    StoreLinkUpkeep(StoreContext& store, StoreAreas& areas);
    StoreLinkUpkeep(const StoreLinkUpkeep&) = delete;
    StoreLinkUpkeep& operator=(const StoreLinkUpkeep&) = delete;

    // Some table of the workbook has a linked-record column.
    bool workbookHasLinkedRecordFields() const;
    // Some field of any table (this one included) holds link options targeting `table`.
    bool hasLinkedFields(const SpreadsheetSheet& table) const;
    // A local project is read back from its database after a delete was saved: its workbook
    // replaces the store's, the dirty set empties and the rows are paged in again. A failed
    // read leaves everything as it was.
    void reloadAfterStructuralDelete();
    // A cloud project: the links of and to the deleted records go, the link text and lookups
    // of the records that pointed at them are refreshed, and a full save is scheduled.
    void removeLinksToDeletedRecords(const QList<QUuid>& deletedRecordIDs);
    // The links of a row delete's records on undo and redo, the rows already shifted: undo puts
    // `removed` back (a library project's database gets the records first), with the derived
    // cells; redo takes them out again as the delete did. Nothing for a document outside the
    // library and the cloud, whose links the delete left alone.
    void replayLinksOfDeletedRecords(
        const QList<WorkbookRecordLink>& removed, const QList<QUuid>& recordIDs, UndoDirection direction);

private:
    StoreContext& m_store;
    StoreAreas& m_areas;
};

} // namespace zavovoz
