#pragma once
// Record names typed or pasted into link cells: typed text committed to one cell (records
// made for new names in a library project, only matched in a cloud project), pasted texts set
// on many cells at once (through the table edit engine for two or more cells of a library
// project), and the names pasted into a cloud project, matched off the main thread when there
// are many. Cells are cells of the active table in its own order. Reached as
// StoreLinks::text(); owned by the links area; main thread unless a member says otherwise.

#include "Links/BatchLinkedRecordTargetCreator.h"
#include "Links/LinkedRecordDerivedRefresh.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Store/Context/TableCell.h"
#include "Store/EditEngine/LinkedRecordTextDescriptor.h"
#include "Store/Undo/UndoRecording.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>
#include <map>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreLinkText {
public:
    using LinkedRecordRelationshipChange = LinkedRecordDerivedRefresh::RelationshipChange;
    // Texts pasted into cells of the active table.
    using LinkTextEntries = QList<QPair<TableCell, QString>>;

    StoreLinkText(StoreContext& store, StoreAreas& areas);
    StoreLinkText(const StoreLinkText&) = delete;
    StoreLinkText& operator=(const StoreLinkText&) = delete;

    // --- typed and pasted names ---
    // Text typed into a link cell: the cell links the records it names (made when missing in a
    // library project, matched only in a cloud project); blank text clears the links. False
    // when the caller is to edit the cell by its ordinary rules.
    bool setLinkedRecordCellText(
        const QString& text, const TableCell& cell, UndoRecording undo = UndoRecording::record);
    // Typed text of a link cell in a cloud project: links the names that match, reports the
    // others, makes no record. False when the cell is not a link cell with a target table.
    bool commitLinkedRecordText(const QString& text, const TableCell& cell);
    // The cell's names as a descriptor, in `table` (the active table when none); none for a
    // cell that is no link record cell, a field without target table or text without names.
    std::optional<LinkedRecordTextDescriptor> linkedRecordTextDescriptor(
        const TableCell& cell, const QString& text, const std::optional<SpreadsheetSheet>& table = {}) const;
    // Pasted texts of link cells of the active table: one cell is linked at once, two or more
    // go to the table edit engine as one command ("Linking N records...").
    void applyLinkedRecordText(const LinkTextEntries& entries, const SpreadsheetSheet& beforeSheet);
    // Sets the links of the described cells of a library project from their names, making
    // target records for names without a match (one per name for the whole call), with one
    // undo step "Link Records" (unless skipped, for a paste that records its own) and the status
    // "Linked N records". The caller runs the automations of the cells. The lists replaced,
    // none when the database refused them.
    QList<LinkedRecordRelationshipChange> applyLinkedRecordTextDescriptors(
        const QList<LinkedRecordTextDescriptor>& descriptors, UndoRecording undo = UndoRecording::record);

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

private:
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
    void finishCloudLinkedText(const QList<LinkedRecordRelationshipChange>& changes,
        const QList<CellAddress>& addresses, qsizetype unmatched, const SpreadsheetSheet& beforeSheet);
    void reportUnmatchedPastedNames(
        qsizetype unmatched, const std::optional<QString>& sample, const std::optional<QUuid>& tableID);

    StoreContext& m_store;
    StoreAreas& m_areas;
    quint64 m_cloudLinkedTextGeneration = 0;
};

} // namespace zavovoz
