#pragma once
// The link lists of record cells and the one ending of every link edit: where a cell's
// targets are read, the derived-cell refresh after replaced lists (the source records, the
// inverse partners, the lookups that read through them and the formulas that read those)
// with its undo step, clearing and putting back many lists at once, and replacing lists in a
// library project's database. Reached as StoreLinks::lists() (the areas below the links area
// reach it as LinkLists). Owned by the links area; main thread only.

#include "Links/LinkedRecordDerivedRefresh.h"
#include "Links/LinkedRecordTargetEndpoint.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Links/WorkbookDisplaySource.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/Repository/RecordLinkStore.h"
#include "Store/Context/LinkLists.h"
#include "Store/Undo/UndoRecording.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreLinkLists : public LinkLists {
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

    StoreLinkLists(StoreContext& store, StoreAreas& areas);
    StoreLinkLists(const StoreLinkLists&) = delete;
    StoreLinkLists& operator=(const StoreLinkLists&) = delete;

    // The records the link cell points to now, in link order: a library project answers from
    // its database (the cell's own list, then the records linking here through this field as
    // their inverse), a cloud project from the workbook's lists; a failed read is no links.
    QList<QUuid> linkedTargetRecordIDs(const QUuid& recordID, const QUuid& fieldID) const override;
    // The first table (in workbook order) that holds the field; none when no table does.
    std::optional<FieldLocation> locateField(const QUuid& id) const;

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

    // --- the lists of a library project's database ---
    // The lists replaced in the library project's database after pending edits reached it;
    // the workbook then holds what the database holds. False, with `failureMessage` in the
    // alert and nothing changed, when the database refused them.
    bool replaceInProjectDatabase(const QList<LinkedRecordReplacement>& replacements, const QString& failureMessage,
        RecordLinkStore::InverseRows inverseRows = RecordLinkStore::InverseRows::replaced);
    // The grid reads its rows again and the library list is read again.
    void reloadAfterDatabaseReplacement();

private:
    StoreContext& m_store;
    StoreAreas& m_areas;
};

} // namespace zavovoz
