// Link text typed or pasted into link cells: typed names committed to one cell, and pasted
// names set on many cells, records made for names without a match in a library project and
// only matched in a cloud project.
#include "Store/Links/StoreLinkText.h"

#include "Links/BatchLinkedRecordTargetCreator.h"
#include "Links/LinkedRecordNames.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Context/TableEditQueue.h"
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/EditEngine/TableEditPublishContext.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"

#include <map>

namespace zavovoz {

namespace {

// Only a count of exactly one takes the singular: 1 gives "Linked 1 record", 3 gives "Linked 3
// records".
QString linkedCount(qsizetype count)
{
    return QStringLiteral("Linked ") + QString::number(count) + QStringLiteral(" record")
        + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

StoreLinkText::StoreLinkText(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

// Turns one cell and its text into a request that names record and field by id, and changes
// nothing. Text that holds no names gives no descriptor, so a blank entry among pasted ones leaves
// its cell's links alone, whereas setLinkedRecordCellText clears the cell for such text.
std::optional<LinkedRecordTextDescriptor> StoreLinkText::linkedRecordTextDescriptor(
    const TableCell& cell, const QString& text, const std::optional<SpreadsheetSheet>& table) const
{
    const SpreadsheetSheet& sheet = table ? *table : m_store.workbook().activeSheet();
    if (cell.row.number() < sheet.firstRecordRow() || sheet.columnType(cell.column) != SheetColumnType::linkedRecord)
        return std::nullopt;
    // Read from the chosen sheet, because the picker's linkOptions looks only at the active table
    // and `table` may be another one.
    const std::optional<LinkedRecordFieldOptions> options = sheet.fieldOptions().value(cell.column).linkedRecord;
    if (!options || !options->targetTableID)
        return std::nullopt;
    const std::optional<TableCellKey> key = m_areas.links().picker().cellKey(cell, sheet);
    if (!key)
        return std::nullopt;
    const QStringList names = LinkedRecordNames::linkedRecordNames(text, options->allowsMultiple);
    if (names.isEmpty())
        return std::nullopt;
    // The display field may be absent here; resolveLinkText then falls back to the first column.
    return LinkedRecordTextDescriptor { cell.address(), key->recordID, key->fieldID, *options->targetTableID,
        options->displayFieldID, names };
}

// The result tells whether the text was handled, not whether links changed: a refused change or a
// name without a record also gives true. False is left for a missing project or a cell that is no
// usable link cell.
bool StoreLinkText::setLinkedRecordCellText(const QString& text, const TableCell& cell, UndoRecording undo)
{
    // The names are matched against records the shell does not hold: refused, and handled.
    if (!m_store.admitChange({}))
        return true;
    if (m_store.cloudSession().activeZavovozCloudProject())
        return commitLinkedRecordText(text, cell);
    if (!m_store.activeProjectID() || !m_areas.links().picker().isLinkedRecordCell(cell))
        return false;
    const std::optional<LinkedRecordFieldOptions> options = m_areas.links().picker().linkOptions(cell.column);
    if (!options)
        return false;
    QList<QUuid> targets;
    for (const QString& name : LinkedRecordNames::linkedRecordNames(text, options->allowsMultiple)) {
        // A record made here joins the workbook and the name index at once, so a later name that
        // folds the same finds it instead of making a second one.
        const std::optional<QUuid> target = m_areas.links().picker().findOrCreateLinkedRecord(name, *options);
        // One name without a record ends the whole edit before setLinkedRecords, so the cell keeps
        // its present links.
        if (!target) {
            m_store.setStatusText(QStringLiteral("The linked record could not be created."));
            return true;
        }
        if (!targets.contains(*target))
            targets.append(*target);
    }
    // Records made above are so far only in the workbook, marked dirty; the awaited save inside
    // the database replacement writes them before any link row names them. An empty list clears
    // the cell.
    m_areas.links().picker().setLinkedRecords(targets, cell, undo);
    return true;
}

// Replaces the cell's whole list with the names that match. Given Acme and Bolt where only Acme
// has a record, the cell ends up linking Acme alone and the status line names Bolt. When no name
// matches, the links stay as they were.
bool StoreLinkText::commitLinkedRecordText(const QString& text, const TableCell& cell)
{
    const std::optional<LinkedRecordFieldOptions> options = m_areas.links().picker().linkOptions(cell.column);
    if (!m_areas.links().picker().isLinkedRecordCell(cell) || !options)
        return false;
    const QStringList names = LinkedRecordNames::linkedRecordNames(text, options->allowsMultiple);
    if (names.isEmpty()) {
        m_areas.links().picker().applyLinkedRecordsInWorkbook({}, cell);
        return true;
    }
    const StoreLinkPicker::NameMatches matches = m_areas.links().picker().matchLinkedRecordNames(names, *options);
    if (!matches.matched.isEmpty()) {
        m_areas.links().picker().applyLinkedRecordsInWorkbook(matches.matched, cell);
        // Set after the links are applied, because applying them writes its own status text, which
        // would otherwise cover the message about the missing names.
        if (!matches.unmatched.isEmpty())
            m_store.setStatusText(
                m_areas.links().picker().unmatchedLinkedRecordNamesMessage(matches.unmatched, options->targetTableID));
        return true;
    }
    // Nothing was linked, so the formula bar returns to the cell's stored text and does not keep
    // names that were not accepted.
    m_store.gridSession().setFormulaText(m_store.workbook().activeSheet().rawValue(cell.row.number(), cell.column));
    m_store.setStatusText(
        m_areas.links().picker().unmatchedLinkedRecordNamesMessage(matches.unmatched, options->targetTableID));
    return true;
}

// For a library project the number of usable cells picks the route: none ends here, one is applied
// directly, and several are offered to the edit queue first, with a direct run as the fallback.
// `beforeSheet` is the table before the edit, which the automations compare against.
void StoreLinkText::applyLinkedRecordText(const LinkTextEntries& entries, const SpreadsheetSheet& beforeSheet)
{
    if (m_store.cloudSession().activeZavovozCloudProject()) {
        applyCloudLinkedRecordText(entries, beforeSheet);
        return;
    }
    if (!m_store.activeProjectID() || entries.isEmpty())
        return;
    QList<LinkedRecordTextDescriptor> descriptors;
    // Entries that are no link cell or hold no names drop out here, so the counts in the texts
    // below cover the remaining cells only.
    for (const auto& [cell, text] : entries) {
        if (const std::optional<LinkedRecordTextDescriptor> descriptor = linkedRecordTextDescriptor(cell, text))
            descriptors.append(*descriptor);
    }
    if (descriptors.isEmpty())
        return;
    if (descriptors.size() == 1) {
        applyLinkedRecordTextDescriptors(descriptors);
        m_store.automationServices().triggerAutomationsForChangedCells(beforeSheet, { descriptors.first().address });
        return;
    }
    const qsizetype count = descriptors.size();
    const QString progress = QStringLiteral("Linking ") + QString::number(count) + QStringLiteral(" records...");
    TableEditCommand command = m_areas.tableEditQueue().newCommand();
    // The addresses are gathered on the command but serve the fallback too, which hands them to
    // the automations.
    for (const LinkedRecordTextDescriptor& descriptor : std::as_const(descriptors))
        command.changedAddresses.append(descriptor.address);
    command.kind = TableEditLinkedRecordText { descriptors };
    command.statusText = QStringLiteral("Linked ") + QString::number(count) + QStringLiteral(" records");
    // True means the queue took the command, so the direct run below must not apply the same links
    // again.
    if (m_areas.tableEditQueue().applyCellEdits(command, progress, TableEditPublishContext { beforeSheet }))
        return;
    m_store.gridSession().setBulkEditMessage(progress);
    applyLinkedRecordTextDescriptors(descriptors);
    // Reached after a failed write as well, since that comes back as an empty list, so the
    // progress message does not stay behind.
    m_store.gridSession().setBulkEditMessage(std::nullopt);
    m_store.automationServices().triggerAutomationsForChangedCells(beforeSheet, command.changedAddresses);
}

// Turns names into record ids and pairs each cell's new list with its old one: the replacements go
// to the database, the changes to refresh and undo. Records are made in the creators' own tables,
// and the workbook gets them in one step at the end. A name that fails only sets the flag, and the
// remaining names go on.
StoreLinkText::ResolvedLinkText StoreLinkText::resolveLinkText(const QList<LinkedRecordTextDescriptor>& descriptors)
{
    // One creator per target table for the whole call, so a name made once is found again;
    // the first descriptor that reaches a table fixes its display column.
    std::map<QUuid, BatchLinkedRecordTargetCreator> creators;
    ResolvedLinkText resolved;
    for (const LinkedRecordTextDescriptor& descriptor : descriptors) {
        QList<QUuid> targets;
        for (const QString& name : descriptor.requestedValues) {
            auto creator = creators.find(descriptor.targetTableID);
            if (creator == creators.end()) {
                const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(descriptor.targetTableID);
                if (!index) {
                    resolved.failed = true;
                    continue;
                }
                const SpreadsheetSheet table = m_store.workbook().sheets().at(*index);
                // The position counts from 0 and columns from 1, so a display field at position 2
                // means column 3. No display field, or one the table lacks, gives -1 and so column
                // 1.
                const qsizetype position
                    = descriptor.displayFieldID ? table.fieldIDs().indexOf(*descriptor.displayFieldID) : -1;
                creator = creators
                              .emplace(descriptor.targetTableID,
                                  BatchLinkedRecordTargetCreator(table, position >= 0 ? position + 1 : 1))
                              .first;
            }
            const std::optional<QUuid> target = creator->second.findOrCreateRecordID(name);
            if (!target)
                resolved.failed = true;
            else if (!targets.contains(*target))
                targets.append(*target);
        }
        resolved.replacements.append({ descriptor.sourceRecordID, descriptor.sourceFieldID, targets });
        // The old list is read while the store still holds the links from before the replacement.
        resolved.changes.append({ descriptor.sourceRecordID, descriptor.sourceFieldID,
            m_areas.links().lists().linkedTargetRecordIDs(descriptor.sourceRecordID, descriptor.sourceFieldID),
            targets });
    }
    // Waits until every name is resolved, so each table is stored once with all its new records,
    // and runs before the caller saves and replaces the lists.
    writeBackCreatedRecords(creators);
    return resolved;
}

// Resolves, writes, then refreshes, in that order. An empty result means that no project was open,
// nothing was asked for or the write failed; otherwise the changes are returned, so a caller that
// skips the undo step here can still record them.
QList<StoreLinkLists::LinkedRecordRelationshipChange> StoreLinkText::applyLinkedRecordTextDescriptors(
    const QList<LinkedRecordTextDescriptor>& descriptors, UndoRecording undo)
{
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    if (!projectID || descriptors.isEmpty())
        return {};
    // The names bind by position, so their order must stay that of the members of
    // ResolvedLinkText.
    const auto [replacements, changes, failed] = resolveLinkText(descriptors);

    // New target records reach the database (in the save before the replacement) before any
    // link row names them.
    if (!m_areas.links().lists().replaceInProjectDatabase(
            replacements, QStringLiteral("The linked records could not be updated.")))
        return {};
    m_areas.links().lists().refreshAfterRelationshipChanges(changes);
    if (undo == UndoRecording::record)
        m_areas.links().lists().recordLinkChangeUndo(changes, QStringLiteral("Link Records"));
    // The selected cell may be among those changed, so its text is read again once the new lists
    // are in place.
    m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText());
    m_areas.links().lists().reloadAfterDatabaseReplacement();
    // The write itself succeeded by this point; `failed` says only that at least one name got no
    // record, and it takes the place of the count.
    m_store.setStatusText(
        failed ? QStringLiteral("Some linked records could not be created") : linkedCount(descriptors.size()));
    return changes;
}

void StoreLinkText::writeBackCreatedRecords(const std::map<QUuid, BatchLinkedRecordTargetCreator>& creators)
{
    for (const auto& [tableID, creator] : creators) {
        // A creator that only found existing records changed nothing; storing its table would mark
        // the project dirty without cause.
        if (!creator.didCreate())
            continue;
        const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(tableID);
        if (!index)
            continue;
        // Copied afresh on each turn, so with two changed tables the second copy already contains
        // the first one's new records.
        Workbook workbook = m_store.workbook();
        // The whole table is replaced by the creator's version, so nothing may change that table
        // in the store between the creator's start and this line.
        workbook.mutableSheets()[*index] = creator.sheet();
        m_store.setWorkbook(workbook);
        // The whole project is in memory, but only the new records' name cells need saving.
        for (const CellAddress& address : creator.createdCells())
            m_areas.dirtyMarks().markCellDirty(
                address.row, address.column, creator.sheet().cells().value(address), creator.sheet());
        m_store.setIsDirty(true);
    }
}

} // namespace zavovoz
