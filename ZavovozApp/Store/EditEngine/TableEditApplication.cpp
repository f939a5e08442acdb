#include "Store/EditEngine/TableEditApplication.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Stored/LoadedRecordLinks.h"
#include "Store/EditEngine/TableEditStorage.h"

#include <QFuture>
#include <QSet>
#include <algorithm>
#include <optional>

namespace zavovoz {

namespace {

bool hasActiveSheet(const Workbook& workbook)
{
    return workbook.activeSheetIndex() >= 0 && workbook.activeSheetIndex() < workbook.sheets().size();
}

bool namesItsCell(const TableEditCellChanges::StoredValue& value) { return value.recordID && value.fieldID; }

} // namespace

TableEditApplication::TableEditApplication(const TableEditCommand& command, const ProjectRepository& repository,
    const TableEditEngine::CancellationCheck& isCancelled, const TableEditEngine::StoredNote& noteStored)
    : m_command(command)
    , m_repository(repository)
    , m_isCancelled(isCancelled)
    , m_noteStored(noteStored)
    , m_workbook(command.workbook)
    , m_dirtySet(command.dirtySet)
    , m_context(TableEditEngine::makeEvaluationContext(command.workbook, command.projectID, repository))
{
}

TableEditResult TableEditApplication::run()
{
    std::visit(*this, m_command.kind);
    checkpoint();
    refreshAfterLinkChanges();

    m_result.operationID = m_command.operationID;
    m_result.projectID = m_command.projectID;
    m_result.expectedWorkbookRevision = m_command.expectedWorkbookRevision;
    m_result.changedAddresses = m_command.changedAddresses;
    m_result.statusText = m_command.statusText;
    m_result.workbook = m_workbook;
    for (const TableEditRelationshipChange& change : std::as_const(m_relationshipChanges)) {
        m_result.oldLinkReplacements.append({ change.sourceRecordID, change.sourceFieldID, change.oldTargetIDs });
        m_result.newLinkReplacements.append({ change.sourceRecordID, change.sourceFieldID, change.newTargetIDs });
    }
    return m_result;
}

void TableEditApplication::operator()(const TableEditCellValues& kind)
{
    if (writeWhileApplying(kind))
        return;
    const TableEditCellChanges changes = TableEditEngine::applyCellValues(
        kind.descriptors, m_workbook, m_context, kind.headerRowSwitch, m_isCancelled);
    checkpoint();
    persistCellValues(changes);
    takeResultParts(changes, kind.selectionStart, kind.selectionEnd, kind.registerUndo);
}

bool TableEditApplication::writeWhileApplying(const TableEditCellValues& kind)
{
    if (!hasActiveSheet(m_command.workbook))
        return false;
    const std::optional<QList<TableEditCellChanges::StoredValue>> stored = TableEditEngine::storedValuesBeforehand(
        kind.descriptors, m_command.workbook.activeSheet(), kind.headerRowSwitch);
    if (!stored || stored->isEmpty() || !dirtySetNamesOnly(*stored))
        return false;
    // The file's write and the workbook's cell step (rules, snapshots, recalculation) need
    // nothing of each other, so the write runs on the file's thread meanwhile. A cancelled step
    // cancels the write too, which then rolls back, or has committed.
    QFuture<void> write = m_repository.applyCellValueWritesAsync(
        writesOf(*stored), m_command.projectID, m_isCancelled, [this] { noteStored(); });
    TableEditCellChanges changes;
    try {
        changes = TableEditEngine::applyCellValues(
            kind.descriptors, m_workbook, m_context, kind.headerRowSwitch, m_isCancelled);
    } catch (...) {
        try {
            write.waitForFinished();
        } catch (...) {
            // The step's own failure is the one the run reports.
        }
        throw;
    }
    write.waitForFinished();
    Q_ASSERT(changes.stored == *stored);
    checkpoint();
    // Nothing but cells changes here; should the step still have sized the table's fields
    // anew, a save carries them.
    if (cellStepChangedTable())
        saveWithFallback(m_workbook, dirtySetWithCellStep(changes));
    takeResultParts(changes, kind.selectionStart, kind.selectionEnd, kind.registerUndo);
    return true;
}

void TableEditApplication::operator()(const TableEditMixedCellAndLinkedRecordValues& kind)
{
    const TableEditCellChanges changes
        = TableEditEngine::applyCellValues(kind.cellEdits, m_workbook, m_context, kind.headerRowSwitch, m_isCancelled);
    checkpoint();
    takeResultParts(changes, kind.selectionStart, kind.selectionEnd, kind.registerUndo);
    // The plain cells go with the save below, together with the edits made before this one.
    if (!kind.cellEdits.isEmpty())
        m_dirtySet = dirtySetWithCellStep(changes);
    if (!kind.linkedText.isEmpty()) {
        noteStored();
        m_relationshipChanges.append(TableEditEngine::applyLinkedRecordText(
            kind.linkedText, m_command.projectID, m_workbook, m_dirtySet, m_repository, m_isCancelled));
    } else {
        saveWithFallback(m_workbook, m_dirtySet.isEmpty() ? TableEditCommand::fullSaveDirtySet() : m_dirtySet);
    }
    checkpoint();
    if (!kind.linkedReplacements.isEmpty())
        replaceLinks(kind.linkedReplacements);
}

void TableEditApplication::operator()(const TableEditLinkedRecordText& kind)
{
    noteStored();
    m_relationshipChanges.append(TableEditEngine::applyLinkedRecordText(
        kind.descriptors, m_command.projectID, m_workbook, m_dirtySet, m_repository, m_isCancelled));
}

void TableEditApplication::operator()(const TableEditClearCells& kind)
{
    const TableEditCellChanges changes
        = TableEditEngine::applyCellClears(kind.descriptors, m_workbook, m_context, m_isCancelled);
    checkpoint();
    takeResultParts(changes, kind.selectionStart, kind.selectionEnd, kind.registerUndo);

    QList<TableCellKey> keys;
    for (const CellClearDescriptor& descriptor : kind.descriptors) {
        if (descriptor.recordID && descriptor.fieldID)
            keys.append({ *descriptor.recordID, *descriptor.fieldID });
    }
    if (keys.size() != kind.descriptors.size()) {
        fullSave();
        checkpoint();
        if (!kind.linkedReplacements.isEmpty())
            replaceLinks(kind.linkedReplacements);
        return;
    }
    // Edits made before the clear reach the database first, so that the clear itself stays
    // one transaction with its link lists: it is applied whole or not at all.
    if (!dirtySetNamesOnly(changes.stored)) {
        saveWithFallback(m_command.workbook, m_dirtySet);
        checkpoint();
    }
    if (!kind.linkedReplacements.isEmpty())
        recordLinkChanges(kind.linkedReplacements);
    noteStored();
    m_repository.clearCellsAndReplaceLinksAsync(keys, kind.linkedReplacements, m_command.projectID, m_isCancelled)
        .waitForFinished();
}

void TableEditApplication::operator()(const TableEditClearLinkedRecords& kind)
{
    // The store has already emptied the link cells in the workbook it sent; that workbook is
    // saved whole when nothing names what changed.
    saveWithFallback(m_workbook, m_dirtySet.isEmpty() ? TableEditCommand::fullSaveDirtySet() : m_dirtySet);
    checkpoint();
    replaceLinks(kind.replacements);
}

void TableEditApplication::operator()(const TableEditSaveAndReload&) { fullSave(); }

void TableEditApplication::checkpoint() const
{
    if (m_isCancelled && m_isCancelled())
        throw CancellationError();
}

void TableEditApplication::noteStored() const
{
    if (m_noteStored)
        m_noteStored();
}

// Each attempt of these saves is one transaction: a failure leaves the file as it was.
void TableEditApplication::saveWithFallback(const Workbook& workbook, const ProjectDirtySet& dirtySet) const
{
    TableEditStorage::saveWithFallback(m_repository, workbook, m_command.projectID, dirtySet);
    noteStored();
}

void TableEditApplication::fullSave() const
{
    TableEditStorage::fullSave(m_repository, m_workbook, m_command.projectID);
    noteStored();
}

void TableEditApplication::recordLinkChanges(const QList<LinkedRecordReplacement>& replacements)
{
    m_relationshipChanges.append(
        TableEditStorage::relationshipChanges(replacements, m_repository.loadRecordLinks(m_command.projectID)));
}

void TableEditApplication::replaceLinks(const QList<LinkedRecordReplacement>& replacements)
{
    recordLinkChanges(replacements);
    noteStored();
    m_repository.replaceLinkedRecordsAsync(replacements, m_command.projectID).waitForFinished();
}

void TableEditApplication::persistCellValues(const TableEditCellChanges& changes)
{
    if (!std::all_of(changes.stored.cbegin(), changes.stored.cend(), namesItsCell)) {
        fullSave();
        return;
    }
    // What the rules stored is what the database gets: a refused value is written nowhere, a
    // number without its spaces, select text as the option labels.
    if (cellStepChangedTable() || !dirtySetNamesOnly(changes.stored)) {
        // One save carries the edits made before this one, new fields and options with the cells.
        saveWithFallback(m_workbook, dirtySetWithCellStep(changes));
        return;
    }
    m_repository
        .applyCellValueWritesAsync(
            writesOf(changes.stored), m_command.projectID, m_isCancelled, [this] { noteStored(); })
        .waitForFinished();
}

bool TableEditApplication::cellStepChangedTable() const
{
    const SpreadsheetSheet& before = m_command.workbook.activeSheet();
    const SpreadsheetSheet& after = m_workbook.activeSheet();
    return before.usesHeaderRow() != after.usesHeaderRow() || before.fieldIDs() != after.fieldIDs()
        || before.fieldOptions() != after.fieldOptions();
}

QList<TableCellValueWrite> TableEditApplication::writesOf(const QList<TableEditCellChanges::StoredValue>& stored)
{
    QList<TableCellValueWrite> writes;
    writes.reserve(stored.size());
    for (const TableEditCellChanges::StoredValue& value : stored)
        writes.append({ *value.recordID, *value.fieldID, value.value });
    return writes;
}

ProjectDirtySet TableEditApplication::dirtySetWithCellStep(const TableEditCellChanges& changes) const
{
    ProjectDirtySet set = m_dirtySet;
    const SpreadsheetSheet& before = m_command.workbook.activeSheet();
    const SpreadsheetSheet& after = m_workbook.activeSheet();
    // A header switch moves every record's row; edits pending in another table need their own.
    if (before.usesHeaderRow() != after.usesHeaderRow() || (set.tableID && *set.tableID != after.id()))
        set.requiresFullSave = true;
    set.tableID = after.id();
    for (const TableEditCellChanges::StoredValue& value : changes.stored) {
        if (value.address.row < after.firstRecordRow()) {
            if (const std::optional<QUuid> field = after.fieldID(value.address.column))
                set.changedFields.insert(*field); // a header cell names its field
        } else if (value.value.isEmpty()) {
            set.changedCells.remove(value.address);
            set.deletedCells.insert(value.address);
        } else {
            set.deletedCells.remove(value.address);
            set.changedCells.insert(value.address);
        }
    }
    const QSet<QUuid> knownFields(before.fieldIDs().cbegin(), before.fieldIDs().cend());
    for (qsizetype position = 0; position < after.fieldIDs().size(); ++position) {
        const QUuid& field = after.fieldIDs().at(position);
        const qint64 column = position + 1;
        if (!knownFields.contains(field) || before.fieldOptions().value(column) != after.fieldOptions().value(column)
            || before.fieldOptions().contains(column) != after.fieldOptions().contains(column))
            set.changedFields.insert(field);
    }
    const QSet<QUuid> knownRecords(before.recordIDs().cbegin(), before.recordIDs().cend());
    for (const QUuid& record : after.recordIDs()) {
        if (!knownRecords.contains(record))
            set.changedRecords.insert(record);
    }
    return set;
}

bool TableEditApplication::dirtySetNamesOnly(const QList<TableEditCellChanges::StoredValue>& cells) const
{
    if (m_dirtySet.isEmpty())
        return true;
    if (!hasActiveSheet(m_command.workbook) || m_dirtySet.requiresFullSave || m_dirtySet.containsCrossTableChanges
        || m_dirtySet.tableID != m_command.workbook.activeSheet().id() || !m_dirtySet.changedViews.isEmpty()
        || !m_dirtySet.changedFields.isEmpty() || !m_dirtySet.changedRecords.isEmpty())
        return false;
    QSet<CellAddress> own;
    for (const TableEditCellChanges::StoredValue& value : cells)
        own.insert(value.address);
    return own.contains(m_dirtySet.changedCells) && own.contains(m_dirtySet.deletedCells);
}

void TableEditApplication::refreshAfterLinkChanges()
{
    if (m_relationshipChanges.isEmpty())
        return;
    const LinkedRecordTargetGraph graph = m_repository.loadRecordLinks(m_command.projectID);
    TableEditEngine::refreshDerivedValues(m_workbook, m_relationshipChanges, graph);
    // The stored lists, inverse sides included, become the workbook's own, so that nothing in
    // memory names a link the database no longer holds.
    ProjectDatabase database
        = m_repository.openProjectDatabase(m_repository.projectLocation(m_command.projectID).dbPath);
    m_workbook.setRecordLinks(LoadedRecordLinks::validatedRecordLinks(
        LoadedRecordLinks::workbookRecordLinks(ProjectRepository::loadStoredRecordLinks(database.connection())),
        m_workbook));
}

void TableEditApplication::takeResultParts(const TableEditCellChanges& changes, const CellAddress& selectionStart,
    const CellAddress& selectionEnd, RegisterUndo registerUndo)
{
    m_result.oldCells = changes.oldCells;
    m_result.newCells = changes.newCells;
    m_result.selectionStart = selectionStart;
    m_result.selectionEnd = selectionEnd;
    m_result.registerUndo = registerUndo;
}

} // namespace zavovoz
