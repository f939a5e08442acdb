#pragma once
// What a person does with links between tables: the link lists of record cells and their
// relationship changes with the derived-cell refresh and undo, clearing and restoring link
// lists, the field-setup choices, the linked-record picker, record names typed or pasted into
// link cells (matched against every record of the target table), link and lookup field setup,
// and deleting link fields and tables. Reached through SpreadsheetStore::links().
// Owned by its store; main thread only unless a member says otherwise.

#include "Links/BatchLinkedRecordTargetCreator.h"
#include "Links/LinkedRecordDerivedRefresh.h"
#include "Links/LinkedRecordTargetEndpoint.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Links/WorkbookDisplaySource.h"
#include "Model/CellAddress.h"
#include "Model/LinkedRecordCandidate.h"
#include "Model/LinkedRecordFieldOption.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Model/LinkedRecordFieldSetup.h"
#include "Model/LinkedRecordTableOption.h"
#include "Model/LookupFieldSetup.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Model/WorkbookRecordLink.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/Repository/RecordLinkStore.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Store/Context/LinkLists.h"
#include "Store/Context/TableCell.h"
#include "Store/EditEngine/LinkedRecordTextDescriptor.h"
#include "Store/Undo/UndoRecording.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>
#include <map>
#include <optional>

namespace zavovoz {

class SpreadsheetSheet;
class StoreAreas;
class StoreContext;
enum class UndoDirection;

class StoreLinks : public LinkLists {
public:
    // One replaced link list: the record the derived refresh and the table edit engine share.
    using LinkedRecordRelationshipChange = LinkedRecordDerivedRefresh::RelationshipChange;
    // Per table id, the records whose derived cells a refresh visits.
    using AffectedRecords = QHash<QUuid, QSet<QUuid>>;
    // Where a field is: its table's index in the workbook, its 1-based column and a copy of
    // the table.
    struct FieldLocation {
        qsizetype tableIndex = 0;
        qint64 column = 1;
        SpreadsheetSheet table;
    };

    StoreLinks(StoreContext& store, StoreAreas& areas);
    StoreLinks(const StoreLinks&) = delete;
    StoreLinks& operator=(const StoreLinks&) = delete;

    // --- link lookups and record-link lists ---
    // The records the link cell points to now, in link order: a library project answers from
    // its database (the cell's own list, then the records linking here through this field as
    // their inverse), a cloud project from the workbook's lists; a failed read is no links.
    QList<QUuid> linkedTargetRecordIDs(const QUuid& recordID, const QUuid& fieldID) const override;
    // The record names in a link cell's text: split at commas, trimmed, blanks dropped, text
    // order and repeats kept; the first only when the field takes one record. Any thread.
    static QStringList linkedRecordNames(const QString& text, bool allowsMultiple);
    // The 1-based column of the target table that names its records: the display field's, or
    // 1 when there is none or the table no longer holds it. Any thread.
    static qint64 displayColumn(const LinkedRecordFieldOptions& options, const SpreadsheetSheet& sheet);
    // The four list operations touch only their arguments; any thread. An entry is the first
    // one of its (source record, source field); a written list is never empty.
    static QList<QUuid> recordLinkTargets(
        const QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID, const QUuid& sourceFieldID);
    // The targets without repeats, in order; an empty list removes the entry.
    static void setRecordLinkTargets(QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID,
        const QUuid& sourceFieldID, const QList<QUuid>& targetRecordIDs);
    // Mirrors one cell's change onto the inverse field of the targets it lost and gained.
    static void syncInverseRecordLinks(QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID,
        const QUuid& inverseFieldID, const QList<QUuid>& oldTargetIDs, const QList<QUuid>& newTargetIDs);
    // Every entry's targets by (record, field), repeats of an endpoint merged without repeats.
    static QHash<LinkedRecordTargetEndpoint, QList<QUuid>> linkTargetGraph(const QList<WorkbookRecordLink>& links);

    // --- relationship changes and the derived-cell refresh ---
    // One undo step "actionName" that puts back the old lists of the changes whose lists
    // differ (order counts); none when every list stayed as it was.
    void recordLinkChangeUndo(const QList<LinkedRecordRelationshipChange>& changes, const QString& actionName);
    // applyLinkReplacements with its undo step (LinkLists).
    bool replaceLinkLists(
        const QList<LinkedRecordReplacement>& lists, UndoRecording undo, const QString& actionName) override;
    // One observable write of the pair's list in the workbook's links; mirrors, marks and
    // records nothing (the callers do).
    void setWorkbookRecordLinkTargets(
        const QUuid& sourceRecordID, const QUuid& sourceFieldID, const QList<QUuid>& targetRecordIDs);
    // Rewrites the link and lookup cells the changes touch (the source records, the inverse
    // partners of the old and new targets, the lookups that read through them) and the
    // formulas that depend on them. A library project's database must already hold the lists.
    void refreshAfterRelationshipChanges(const QList<LinkedRecordRelationshipChange>& changes);
    // Rewrites the derived cells of the records, widened through lookups, writing back every
    // table visited; the derived cells it rewrote or removed. Nothing without an open project.
    LinkedRecordDerivedRefresh::Result refreshDerivedCells(const AffectedRecords& affectedRecordsByTable);
    // Adds, until a pass adds nothing, every record whose lookup reads through a link into an
    // affected record. Without a graph the targets come from linkedTargetRecordIDs.
    AffectedRecords expandAffectedRecordsThroughLookups(
        const AffectedRecords& affected, const std::optional<LinkedRecordTargetGraph>& linkGraph) const;
    // The open workbook seen through the graph, or through per-record database reads without one.
    WorkbookDisplaySource makeWorkbookDisplaySource(
        const QUuid& projectID, const std::optional<LinkedRecordTargetGraph>& linkGraph) const;

    // --- clearing and restoring link lists ---
    // The first table (in workbook order) that holds the field; none when no table does.
    std::optional<FieldLocation> locateField(const QUuid& id) const;
    // Empties the link lists of the cells of a library project (nothing otherwise): one
    // command for the table edit engine, "Cleared linked records"; without an engine they are
    // replaced here at once, with the undo step "Clear Links".
    void clearLinkedRecords(const QList<LinkedRecordTargetEndpoint>& keys);
    // Puts the lists back (undo and redo): in the workbook of a cloud project, which is then
    // saved in full; in a library project's database, after a synchronous save. Then the
    // derived cells follow. False, with "The linked records could not be updated." and
    // nothing changed, when the database refused them; also false with no project open.
    // `inverseRows` kept: the lists are the ones stored (or, in a cloud project, held) for each
    // record, so the other end of a list is its own entry and is left alone.
    bool applyLinkReplacements(const QList<LinkedRecordReplacement>& replacements,
        RecordLinkStore::InverseRows inverseRows = RecordLinkStore::InverseRows::replaced);
    // The cells of the replacements with their lists as they are now, in the same order.
    QList<LinkedRecordReplacement> currentLinks(const QList<LinkedRecordReplacement>& cells) const;
    // Each replacement as a change from the cell's list as it is now, in the same order.
    QList<LinkedRecordRelationshipChange> relationshipChanges(const QList<LinkedRecordReplacement>& replacements) const;

    // --- field-setup records and choice lists ---
    // The tables a link field of the active table may target: every other table, in workbook
    // order, or the active table itself when it is the only one; empty without tables.
    QList<LinkedRecordTableOption> linkedRecordTableOptions() const;
    // One entry per field of table `tableID`, in column order (SpreadsheetSheet::fieldOption);
    // empty when no table has that identifier.
    QList<LinkedRecordFieldOption> fieldOptions(const QUuid& tableID) const;

    // --- the linked-record picker ---
    // Cells here are cells of the active table in its own order (StoreSelection::tableCell
    // makes one from a cell a view shows).

    // The picker's rows for a link cell: every record of the target table with a non-blank
    // name, in record order, marked when the cell links it; none for a cell that is not a
    // usable link cell.
    QList<LinkedRecordCandidate> linkedRecordCandidates(const TableCell& cell) const;
    // The same rows for the link column of the active table without a cell (none marked), as a
    // record form that links a record not yet made offers them; none for a column that is no
    // link field with a target table.
    QList<LinkedRecordCandidate> linkedRecordCandidates(qint64 column) const;
    // The rows of `target` for a link field with `options`: records with a non-blank name in
    // its display column, in record order, marked when `selected` holds them. Any thread.
    static QList<LinkedRecordCandidate> linkedRecordCandidates(
        const SpreadsheetSheet& target, const LinkedRecordFieldOptions& options, const QSet<QUuid>& selected);
    // Makes the link cell link exactly `ids`, in this order, with the undo step "Link Records"
    // ("Clear Links" for none). A library project writes the lists (and their inverse side) to
    // its database at once; a cloud project changes its workbook. True when the request was
    // taken (a failed write raises the alert); false for no usable link cell, no project or a
    // refused edit. `undo` skip: a larger operation records the step.
    bool setLinkedRecords(const QList<QUuid>& ids, const TableCell& cell, UndoRecording undo = UndoRecording::record);
    // The in-memory form of setLinkedRecords, for projects whose links live in the workbook;
    // true when it ran to the end.
    bool applyLinkedRecordsInWorkbook(
        const QList<QUuid>& ids, const TableCell& cell, UndoRecording undo = UndoRecording::record);

    // --- record names and the target table's record index ---
    // Folded record name to the first record of the target table (with that table's display
    // column for the options) that shows it; empty without the table. Kept between calls
    // while the table's cells, records and header row stay as they are.
    QHash<QString, QUuid> recordNameIndex(const QUuid& tableID, const LinkedRecordFieldOptions& options) const;
    // A new record in the first record row without data of the table at `tableIndex`, its name
    // unchanged in the 1-based `column`; the table keeps twenty spare rows beyond it. None, with
    // nothing changed, for an index outside the workbook or a row or column without an id.
    std::optional<QUuid> createRecord(const QString& name, qsizetype tableIndex, qint64 column);

    // --- link text typed or pasted into link cells ---
    struct NameMatches {
        QList<QUuid> matched; // each record once, in name order
        QStringList unmatched;
    };
    // Each name (already trimmed) matched to the first record of the target table whose name
    // folds the same; all unmatched without a target table.
    NameMatches matchLinkedRecordNames(const QStringList& names, const LinkedRecordFieldOptions& options) const;
    // "No record named “Acme” in Clients" for one name, else "3 names had no match in Clients";
    // "the linked table" when no table has the id.
    QString unmatchedLinkedRecordNamesMessage(
        const QStringList& names, const std::optional<QUuid>& targetTableID) const;
    // The first record of the target table named so, else one made for the name in its display
    // column; none without a target table or when no record could be made.
    std::optional<QUuid> findOrCreateLinkedRecord(const QString& name, const LinkedRecordFieldOptions& options);
    // Typed text of a link cell in a cloud project: links the names that match, reports the
    // others, makes no record. False when the cell is not a link cell with a target table.
    bool commitLinkedRecordText(const QString& text, const TableCell& cell);
    // Sets the links of the described cells of a library project from their names, making
    // target records for names without a match (one per name for the whole call), with one
    // undo step "Link Records" (unless skipped, for a paste that records its own) and the status
    // "Linked N records". `beforeSheet`: the active table before the edit, for the automations.
    // The lists replaced, none when the database refused them.
    QList<LinkedRecordRelationshipChange> applyLinkedRecordTextDescriptors(
        const QList<LinkedRecordTextDescriptor>& descriptors, const SpreadsheetSheet& beforeSheet,
        UndoRecording undo = UndoRecording::record);
    // The name of the table the link column of the active table points to; "records" when none.
    QString linkedTableName(qint64 column) const;
    // Whether the column's link field takes several records; true for a column that is no link.
    bool linkedFieldAllowsMultiple(qint64 column) const;
    // The records the link cell links, in order; none for other cells.
    QList<QUuid> linkedRecordIDs(const TableCell& cell) const;
    // Whether the cell is a record cell of a link field of the active table.
    bool isLinkedRecordCell(const TableCell& cell) const;
    // Text typed into a link cell: the cell links the records it names (made when missing in a
    // library project, matched only in a cloud project); blank text clears the links. False
    // when the caller is to edit the cell by its ordinary rules.
    bool setLinkedRecordCellText(
        const QString& text, const TableCell& cell, UndoRecording undo = UndoRecording::record);
    // The cell's names as a descriptor, in `table` (the active table when none); none for a
    // cell that is no link record cell, a field without target table or text without names.
    std::optional<LinkedRecordTextDescriptor> linkedRecordTextDescriptor(
        const TableCell& cell, const QString& text, const std::optional<SpreadsheetSheet>& table = {}) const;
    // Texts pasted into cells of the active table.
    using LinkTextEntries = QList<QPair<TableCell, QString>>;
    // Pasted texts of link cells of the active table: one cell is linked at once, two or more
    // go to the table edit engine as one command ("Linking N records...").
    void applyLinkedRecordText(const LinkTextEntries& entries, const SpreadsheetSheet& beforeSheet);

    // --- pasted names in a cloud project ---
    // A pasted link cell of a cloud project whose names can be matched, with its target's
    // display column (1-based).
    struct CloudLinkedTextDescriptor {
        CellAddress address;
        QUuid sourceRecordID;
        QUuid sourceFieldID;
        std::optional<QUuid> inverseFieldID;
        QUuid targetTableID;
        qint64 displayColumn = 1;
        QStringList requestedValues;
    };
    struct CloudLinkedTextResult {
        Workbook workbook; // the links replaced and the derived cells refreshed
        QList<LinkedRecordRelationshipChange> changes;
        QList<CellAddress> changedAddresses;
        qsizetype unmatchedCount = 0; // every name that found no record
        std::optional<QUuid> unmatchedTableID; // of the last such name
        std::optional<QString> unmatchedSample;
    };
    // More pasted cells than this are matched off the main thread.
    static constexpr qsizetype cloudLinkedTextInlineLimit = 40;
    std::optional<CloudLinkedTextDescriptor> cloudLinkedTextDescriptor(
        const TableCell& cell, const QString& text) const;
    // The names matched against the records of a copy; no record is made, and a cell none of
    // whose names matched keeps its links. Pure; any thread.
    static CloudLinkedTextResult resolveCloudLinkedText(
        Workbook workbook, const QList<CloudLinkedTextDescriptor>& descriptors);
    // A paste into link cells of a cloud project: one undo step "Link Records" and one status.
    void applyCloudLinkedRecordText(const LinkTextEntries& entries, const SpreadsheetSheet& beforeSheet);
    void applyLinkedRecordTextInWorkbook(const LinkTextEntries& entries, const SpreadsheetSheet& beforeSheet);
    void applyCloudLinkedTextResult(const CloudLinkedTextResult& result, const LinkTextEntries& entries,
        const SpreadsheetSheet& beforeSheet, qint64 workbookRevision);

    // --- link and lookup field setup ---
    // Neither setup records an undo step. Applying one writes the column, saves the project
    // at once (only the tables it changed, unless columns went or moved) and reads it back.

    // The setup column `column` (1-based) of the active table starts from: its link options or
    // the first target and that table's first field; none without a target or a display field.
    std::optional<LinkedRecordFieldSetup> linkedRecordFieldSetup(qint64 column) const;
    // Makes the column a link field as the setup says, with a reverse field in the target when
    // asked; status "Linked field configured". A link moved to another table loses its links
    // and its old reverse field; a link whose reverse field is turned off or replaced frees
    // that field too, each side keeping the links it showed.
    void applyLinkedRecordFieldSetup(const LinkedRecordFieldSetup& setup);
    // "From field: " and the name ("Linked record" when blank) for a link of the active table
    // to itself, else the active table's name.
    QString defaultReverseFieldName(const QString& fieldName, const QUuid& targetTableID) const;
    // The setup's inverse field when it has one; else a reverse field made in the target table
    // (in the open workbook); none when none is wanted or the target table is missing.
    std::optional<QUuid> ensureReverseField(
        const LinkedRecordFieldSetup& setup, const QUuid& sourceTableID, const QUuid& sourceFieldID);
    // The 1-based column for a new reverse field in the table at `targetTableIndex`: the column
    // after the link for a link to its own table, else the first unused column from 2 on.
    qint64 reverseFieldColumn(const LinkedRecordFieldSetup& setup, qsizetype targetTableIndex) const;

    // The setup a lookup in column `column` starts from: its stored link and target fields, or
    // the first link field and its target's first field; none when there are none.
    std::optional<LookupFieldSetup> lookupFieldSetup(qint64 column) const;
    // Every field of the target table of the active table's link field `linkedFieldID`; empty
    // when that is no link field with a target.
    QList<LinkedRecordFieldOption> lookupTargetFieldOptions(const QUuid& linkedFieldID) const;
    // Makes the column a lookup as the setup says; status "Lookup field configured".
    void applyLookupFieldSetup(const LookupFieldSetup& setup);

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
    // The lists of `links` that one of `recordIDs` holds or names, whole. Any thread.
    static QList<WorkbookRecordLink> linksOfRecords(
        const QList<WorkbookRecordLink>& links, const QSet<QUuid>& recordIDs);
    // The lists that bring `recordIDs` back into `current`, one for each of `removed` (as
    // linksOfRecords took them): a returning record's own list as it was, another record's
    // list as it is now with the returning records at their former places. Any thread.
    static QList<WorkbookRecordLink> linksWithRecordsBack(const QList<WorkbookRecordLink>& current,
        const QList<WorkbookRecordLink>& removed, const QSet<QUuid>& recordIDs);
    // The links of a row delete's records on undo and redo, the rows already shifted: undo puts
    // `removed` back (a library project's database gets the records first), with the derived
    // cells; redo takes them out again as the delete did. Nothing for a document outside the
    // library and the cloud, whose links the delete left alone.
    void replayLinksOfDeletedRecords(
        const QList<WorkbookRecordLink>& removed, const QList<QUuid>& recordIDs, UndoDirection direction);

private:
    void finishCloudLinkedText(const QList<LinkedRecordRelationshipChange>& changes,
        const QList<CellAddress>& addresses, qsizetype unmatched, const SpreadsheetSheet& beforeSheet);
    void reportUnmatchedPastedNames(
        qsizetype unmatched, const std::optional<QString>& sample, const std::optional<QUuid>& tableID);

    // --- link and lookup field setup ---
    // Saves what is pending before a setup changes the project; false when something stays
    // unsaved.
    bool saveBeforeFieldSetup();
    // Saves the open workbook after a setup changed it from `before`, rewrites the link lists
    // the setup changed, and reads the project back when all of it was saved. False when a
    // save failed: the open workbook then keeps the setup and every unsaved edit.
    bool saveAndReloadAfterFieldSetup(
        const Workbook& before, bool pendingSaved, const QList<LinkedRecordReplacement>& linkLists);

    // The lists replaced in the library project's database after pending edits reached it;
    // the workbook then holds what the database holds. False, with `failureMessage` in the
    // alert and nothing changed, when the database refused them.
    bool replaceInProjectDatabase(const QList<LinkedRecordReplacement>& replacements, const QString& failureMessage,
        RecordLinkStore::InverseRows inverseRows = RecordLinkStore::InverseRows::replaced);
    // The grid reads its rows again and the library list is read again.
    void reloadAfterDatabaseReplacement();
    // The record name index of one table, valid while the key fields match the table.
    struct NameIndexCache {
        quint64 cellsRevision = 0;
        qint64 displayColumn = 1;
        bool usesHeaderRow = false;
        QList<QUuid> recordIDs;
        QHash<QString, QUuid> index;
        bool matches(const SpreadsheetSheet& table, qint64 column) const;
    };
    // The record and field of a cell of the table; none outside its records and fields.
    static std::optional<TableCellKey> cellKey(const TableCell& cell, const SpreadsheetSheet& table);
    // The link options of a column of the active table that names a target table.
    std::optional<LinkedRecordFieldOptions> linkOptions(qint64 column) const;
    struct ResolvedLinkText {
        QList<LinkedRecordReplacement> replacements;
        QList<LinkedRecordRelationshipChange> changes; // old lists read before any is replaced
        bool failed = false; // some name found no record
    };
    // The descriptors' names as records of their target tables, records made (and written
    // back) for names without a match.
    ResolvedLinkText resolveLinkText(const QList<LinkedRecordTextDescriptor>& descriptors);
    // The tables that gained records for new names are written back, their new cells marked.
    void writeBackCreatedRecords(const std::map<QUuid, BatchLinkedRecordTargetCreator>& creators);
    // The cell becomes the selection (where the grid shows it) and the formula bar shows its
    // raw text.
    void selectLinkCell(const TableCell& cell);

    StoreContext& m_store;
    StoreAreas& m_areas;
    mutable QHash<QUuid, NameIndexCache> m_nameIndexes;
    quint64 m_cloudLinkedTextGeneration = 0;
};

} // namespace zavovoz
