#pragma once
// What a person does with links between tables: the link lists of record cells and their
// relationship changes with the derived-cell refresh and undo, clearing and restoring link
// lists, the field-setup choices, the linked-record picker, record names typed or pasted into
// link cells (matched against every record of the target table), link and lookup field setup,
// and deleting link fields and tables. Reached through SpreadsheetStore::links().
// Owned by its store; main thread only unless a member says otherwise.

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <optional>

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
    // The confirmation text for deleting the link field of `column` (1-based) of the active
    // table: one text for a one-sided field, another for a pair; none for other fields.
    std::optional<QString> linkedFieldDeletionMessage(qint64 column) const;
    // The field and every link field joined to it through inverse fields, in any table.
    QSet<QUuid> linkedFieldGroup(const QUuid& fieldID) const;
    // `fields` and every lookup field that follows one of them (through any number of steps).
    QSet<QUuid> addingDependentLookupFields(const QSet<QUuid>& fields) const;
    // Removes the fields from every table, the highest column of a table first, with their
    // cells, settings and view rules; no undo step, no dirty mark.
    void removeFields(const QSet<QUuid>& fields);
    // Deletes the table at `index` (out of range: nothing) with the link fields of other tables
    // that point at it and what follows them; the last table is replaced by a starter table.
    void deleteTable(qsizetype index);
    // The common end of both deletions: links pruned (cloud projects), a full save marked and
    // queued, the selection kept inside the active table and `statusText` shown.
    void completeLinkStructureChange(const QString& statusText);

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
