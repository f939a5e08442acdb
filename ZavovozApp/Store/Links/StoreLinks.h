#pragma once
// What a person does with links between tables: the link lists of record cells and their
// relationship changes with the derived-cell refresh and undo, clearing and restoring link
// lists, the field-setup choices, the linked-record picker, record names typed or pasted into
// link cells (matched against every record of the target table), link and lookup field setup,
// and deleting link fields and tables. Reached through SpreadsheetStore::links().
// Owned by its store; main thread only unless a member says otherwise.

#include "Links/LinkedRecordDerivedRefresh.h"
#include "Links/LinkedRecordTargetEndpoint.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Links/WorkbookDisplaySource.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/WorkbookRecordLink.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include <optional>

namespace zavovoz {

class SpreadsheetStore;

class StoreLinks {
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

    explicit StoreLinks(SpreadsheetStore& store);
    StoreLinks(const StoreLinks&) = delete;
    StoreLinks& operator=(const StoreLinks&) = delete;

    // --- link lookups and record-link lists ---
    // The records the link cell points to now, in link order: a library project answers from
    // its database (the cell's own list, then the records linking here through this field as
    // their inverse), a cloud project from the workbook's lists; a failed read is no links.
    QList<QUuid> linkedTargetRecordIDs(const QUuid& recordID, const QUuid& fieldID) const;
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
    bool applyLinkReplacements(const QList<LinkedRecordReplacement>& replacements);
    // The cells of the replacements with their lists as they are now, in the same order.
    QList<LinkedRecordReplacement> currentLinks(const QList<LinkedRecordReplacement>& cells) const;
    // Each replacement as a change from the cell's list as it is now, in the same order.
    QList<LinkedRecordRelationshipChange> relationshipChanges(const QList<LinkedRecordReplacement>& replacements) const;

    // --- field-setup records and choice lists ---

    // --- the linked-record picker ---

    // --- record names and the target table's record index ---

    // --- link text typed or pasted into link cells ---

    // --- link and lookup field setup ---

    // --- deleting link fields and tables ---

    // --- upkeep after deleting records ---

private:
    // The lists replaced in the library project's database after pending edits reached it;
    // the workbook then holds what the database holds. False, with `failureMessage` in the
    // alert and nothing changed, when the database refused them.
    bool replaceInProjectDatabase(const QList<LinkedRecordReplacement>& replacements, const QString& failureMessage);
    // The grid reads its rows again and the library list is read again.
    void reloadAfterDatabaseReplacement();

    SpreadsheetStore& m_store;
};

} // namespace zavovoz
