#pragma once
// What a person does with links between tables: the link lists of record cells and their
// relationship changes with the derived-cell refresh and undo, clearing and restoring link
// lists, the field-setup choices, the linked-record picker, record names typed or pasted into
// link cells (matched against every record of the target table), link and lookup field setup,
// and deleting link fields and tables. Reached through SpreadsheetStore::links().
// Owned by its store; main thread only unless a member says otherwise.

#include <QList>
#include <QUuid>
#include <QtGlobal>

namespace zavovoz {

class SpreadsheetSheet;
class SpreadsheetStore;

class StoreLinks {
public:
    explicit StoreLinks(SpreadsheetStore& store);
    StoreLinks(const StoreLinks&) = delete;
    StoreLinks& operator=(const StoreLinks&) = delete;

    // --- link lookups and record-link lists ---

    // --- relationship changes and the derived-cell refresh ---

    // --- clearing and restoring link lists ---

    // --- field-setup records and choice lists ---

    // --- the linked-record picker ---

    // --- record names and the target table's record index ---

    // --- link text typed or pasted into link cells ---

    // --- link and lookup field setup ---

    // --- deleting link fields and tables ---

    // --- upkeep after deleting records ---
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

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
