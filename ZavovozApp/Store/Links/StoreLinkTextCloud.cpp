// Names pasted into link cells of a cloud project: matched against the records that exist
// (none is made), in one undo step; a paste of many cells is matched on a copy of the workbook
// off the main thread and adopted only while the workbook is unchanged.
#include "Store/Links/StoreLinkText.h"

#include "Links/LinkedRecordNames.h"
#include "Links/RecordLinkLists.h"
#include "Links/RecordNameIndex.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QThreadPool>

namespace zavovoz {

namespace {

// Builds the status text: 1 changed and 0 unmatched gives "Linked 1 record", 3 and 2 give "Linked
// 3 records, 2 unmatched". The first number counts cells whose list changed, the second counts
// names, so the two need not add up to the size of the paste.
QString linkedWithUnmatched(qsizetype changed, qsizetype unmatched)
{
    QString text = QStringLiteral("Linked ") + QString::number(changed) + QStringLiteral(" record")
        + (changed == 1 ? QString() : QStringLiteral("s"));
    if (unmatched > 0)
        text += QStringLiteral(", ") + QString::number(unmatched) + QStringLiteral(" unmatched");
    return text;
}

} // namespace

// Turns one pasted cell into plain values (IDs, display column, names), so that the matching can
// later run without the store. None when the cell yields no link text descriptor or its target
// table is not in the workbook.
std::optional<StoreLinkText::CloudLinkedTextDescriptor> StoreLinkText::cloudLinkedTextDescriptor(
    const TableCell& tableCell, const QString& text) const
{
    const std::optional<LinkedRecordTextDescriptor> cell = linkedRecordTextDescriptor(tableCell, text);
    if (!cell)
        return std::nullopt;
    // The target table has to be at hand here because its display column is worked out from the
    // table itself.
    const std::optional<qsizetype> target = m_store.workbook().indexOfSheet(cell->targetTableID);
    if (!target)
        return std::nullopt;
    const std::optional<LinkedRecordFieldOptions> options = m_areas.links().picker().linkOptions(tableCell.column);
    return CloudLinkedTextDescriptor { cell->address, cell->sourceRecordID, cell->sourceFieldID,
        options ? options->inverseFieldID : std::nullopt, cell->targetTableID,
        LinkedRecordNames::displayColumn(*options, m_store.workbook().sheets().at(*target)), cell->requestedValues };
}

// Works on its own copy of the workbook and touches no member, which is what lets a pool thread
// run it. Descriptors are taken in order against one running set of lists, so a later cell sees
// what earlier ones changed, inverse lists included.
StoreLinkText::CloudLinkedTextResult StoreLinkText::resolveCloudLinkedText(
    Workbook workbook, const QList<CloudLinkedTextDescriptor>& descriptors)
{
    CloudLinkedTextResult result;
    QList<WorkbookRecordLink> links = workbook.recordLinks();
    // One index per target table for the whole call, whatever display column a later cell names.
    QHash<QUuid, QHash<QString, QUuid>> indexes;
    for (const CloudLinkedTextDescriptor& descriptor : descriptors) {
        auto index = indexes.find(descriptor.targetTableID);
        if (index == indexes.end()) {
            // A target table that is gone gets an empty index, so each name aimed at it counts as
            // unmatched.
            const std::optional<qsizetype> position = workbook.indexOfSheet(descriptor.targetTableID);
            index = indexes.insert(descriptor.targetTableID,
                position
                    ? RecordNameIndex::recordIDsByFoldedName(&workbook.sheets().at(*position), descriptor.displayColumn)
                    : QHash<QString, QUuid> {});
        }
        // Records in the order of the names, each once: if two of three names lead to record A and
        // the third to B, the list is A, B.
        QList<QUuid> matched;
        for (const QString& name : descriptor.requestedValues) {
            // The lookup folds the name as the index folded its keys; an unfolded name could miss
            // a record that is there.
            const auto found = index->constFind(RecordNameIndex::foldedName(name));
            if (found == index->cend()) {
                // Counted per occurrence, before the cell is judged: a missing name pasted into
                // two cells counts twice, and it still counts when other names of its cell match.
                ++result.unmatchedCount;
                result.unmatchedTableID = descriptor.targetTableID;
                result.unmatchedSample = name;
            } else if (!matched.contains(*found)) {
                matched.append(*found);
            }
        }
        if (matched.isEmpty())
            continue;
        // Read before the list is replaced: undo and the inverse sync both need what the cell
        // linked until now.
        const QList<QUuid> old
            = RecordLinkLists::recordLinkTargets(links, descriptor.sourceRecordID, descriptor.sourceFieldID);
        // The comparison includes order: a cell holding A, B that is pasted as B, A counts as
        // changed, while the same list again leaves no change behind.
        if (old == matched)
            continue;
        RecordLinkLists::setRecordLinkTargets(links, descriptor.sourceRecordID, descriptor.sourceFieldID, matched);
        if (descriptor.inverseFieldID)
            RecordLinkLists::syncInverseRecordLinks(
                links, descriptor.sourceRecordID, *descriptor.inverseFieldID, old, matched);
        result.changes.append({ descriptor.sourceRecordID, descriptor.sourceFieldID, old, matched });
        result.changedAddresses.append(descriptor.address);
    }
    // The edited lists go back into the workbook before the refresh, which then finds the new
    // links both there and in the graph.
    workbook.mutableRecordLinks() = links;
    if (!result.changes.isEmpty())
        LinkedRecordDerivedRefresh::refresh(
            workbook, result.changes, LinkedRecordTargetGraph { RecordLinkLists::linkTargetGraph(links) });
    result.workbook = workbook;
    return result;
}

void StoreLinkText::applyCloudLinkedRecordText(const LinkTextEntries& entries, const SpreadsheetSheet& beforeSheet)
{
    if (!m_store.ensureCanEdit())
        return;
    QList<CloudLinkedTextDescriptor> descriptors;
    // Cells that cannot take links are left out here, so the size test below counts link cells and
    // not the whole paste.
    for (const auto& [cell, text] : entries) {
        if (std::optional<CloudLinkedTextDescriptor> descriptor = cloudLinkedTextDescriptor(cell, text))
            descriptors.append(std::move(*descriptor));
    }
    if (descriptors.isEmpty())
        return;
    // 40 link cells are still matched at once, 41 go to the pool.
    if (descriptors.size() <= cloudLinkedTextInlineLimit) {
        applyLinkedRecordTextInWorkbook(entries, beforeSheet);
        return;
    }
    // Taken in the same turn as the workbook copy below, so the number belongs to exactly the
    // state that is matched.
    const qint64 revision = m_store.workbookRevision();
    m_store.gridSession().setBulkEditMessage(
        QStringLiteral("Linking ") + QString::number(descriptors.size()) + QStringLiteral(" records..."));
    // A newer large paste replaces this one: its answer is dropped when it comes.
    const quint64 generation = ++m_cloudLinkedTextGeneration;
    auto future = PoolTask::run(*QThreadPool::globalInstance(),
        [workbook = m_store.workbook(), descriptors] { return resolveCloudLinkedText(workbook, descriptors); });
    auto* watcher = new QFutureWatcher<CloudLinkedTextResult>(m_store.storeObject());
    // Connected before the future is set, so that a task that finishes early is still noticed. The
    // watcher is also the context object: if it is destroyed along with its parent, the callback
    // no longer runs.
    QObject::connect(watcher, &QFutureWatcher<CloudLinkedTextResult>::finished, watcher,
        [this, watcher, future, generation, entries, beforeSheet, revision] {
            watcher->deleteLater();
            // The progress message stays up on this path, since it now belongs to the newer paste.
            if (generation != m_cloudLinkedTextGeneration)
                return;
            applyCloudLinkedTextResult(future.result(), entries, beforeSheet, revision);
        });
    watcher->setFuture(future);
}

void StoreLinkText::applyCloudLinkedTextResult(const CloudLinkedTextResult& result, const LinkTextEntries& entries,
    const SpreadsheetSheet& beforeSheet, qint64 workbookRevision)
{
    // Cleared before any of the returns below, or the progress message would outlive the paste.
    m_store.gridSession().setBulkEditMessage(std::nullopt);
    // Checked again because the project or the right to edit may have changed while the names were
    // being matched.
    if (!m_store.cloudSession().activeZavovozCloudProject() || !m_store.ensureCanEdit())
        return;
    // Edits made meanwhile are kept: the names are matched again on what the workbook is now.
    if (m_store.workbookRevision() != workbookRevision) {
        // Adopting the result's workbook here would overwrite those edits, so only the pasted
        // entries are used again.
        applyLinkedRecordTextInWorkbook(entries, beforeSheet);
        return;
    }
    // Nothing changed: the workbook is not replaced, and neither an undo step nor a save follows.
    if (result.changes.isEmpty()) {
        reportUnmatchedPastedNames(result.unmatchedCount, result.unmatchedSample, result.unmatchedTableID);
        return;
    }
    // The derived cells were already refreshed in the copy, so no refresh follows here, unlike in
    // the inline path.
    m_store.setWorkbook(result.workbook);
    finishCloudLinkedText(result.changes, result.changedAddresses, result.unmatchedCount, beforeSheet);
}

// Same matching rules as resolveCloudLinkedText, but applied to the store's workbook cell by cell;
// the entries are read afresh, so it also serves when a background result is out of date.
void StoreLinkText::applyLinkedRecordTextInWorkbook(const LinkTextEntries& entries, const SpreadsheetSheet& beforeSheet)
{
    if (!m_store.ensureCanEdit())
        return;
    QList<LinkedRecordRelationshipChange> changes;
    QList<CellAddress> addresses;
    qsizetype unmatched = 0;
    std::optional<QString> sample;
    std::optional<QUuid> sampleTable;
    QHash<QUuid, QHash<QString, QUuid>> indexes;
    for (const auto& [tableCell, text] : entries) {
        const std::optional<LinkedRecordTextDescriptor> cell = linkedRecordTextDescriptor(tableCell, text);
        const std::optional<LinkedRecordFieldOptions> options = m_areas.links().picker().linkOptions(tableCell.column);
        if (!cell || !options)
            continue;
        auto index = indexes.find(cell->targetTableID);
        if (index == indexes.end())
            index = indexes.insert(
                cell->targetTableID, m_areas.links().picker().recordNameIndex(cell->targetTableID, *options));
        QList<QUuid> matched;
        for (const QString& name : cell->requestedValues) {
            const auto found = index->constFind(RecordNameIndex::foldedName(name));
            if (found == index->cend()) {
                ++unmatched;
                sample = name;
                sampleTable = cell->targetTableID;
            } else if (!matched.contains(*found)) {
                matched.append(*found);
            }
        }
        if (matched.isEmpty())
            continue;
        const QList<QUuid> old
            = m_areas.links().lists().linkedTargetRecordIDs(cell->sourceRecordID, cell->sourceFieldID);
        if (old == matched)
            continue;
        m_areas.links().lists().setWorkbookRecordLinkTargets(cell->sourceRecordID, cell->sourceFieldID, matched);
        if (options->inverseFieldID) {
            // Copied only after the cell's own list was set: a copy taken earlier would bring the
            // old list back when stored.
            Workbook workbook = m_store.workbook();
            RecordLinkLists::syncInverseRecordLinks(
                workbook.mutableRecordLinks(), cell->sourceRecordID, *options->inverseFieldID, old, matched);
            m_store.setWorkbook(workbook);
        }
        changes.append({ cell->sourceRecordID, cell->sourceFieldID, old, matched });
        addresses.append(tableCell.address());
    }
    if (changes.isEmpty()) {
        reportUnmatchedPastedNames(unmatched, sample, sampleTable);
        return;
    }
    // One refresh for the whole paste, after the last list is in place.
    m_areas.links().lists().refreshAfterRelationshipChanges(changes);
    finishCloudLinkedText(changes, addresses, unmatched, beforeSheet);
}

// Shared end of both paths, called only with at least one change and once the new workbook is in
// the store.
void StoreLinkText::finishCloudLinkedText(const QList<LinkedRecordRelationshipChange>& changes,
    const QList<CellAddress>& addresses, qsizetype unmatched, const SpreadsheetSheet& beforeSheet)
{
    m_areas.visibleGrid().dropVisibleGridCache();
    // The selected cell may be one of those just linked, so its text is read again.
    m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText());
    m_store.setIsDirty(true);
    // The cloud save sends the whole workbook, which it holds.
    m_store.markFullSaveRequired();
    // Each change carries its old and new list, so the whole paste becomes a single step.
    m_areas.links().lists().recordLinkChangeUndo(changes, QStringLiteral("Link Records"));
    m_store.setStatusText(linkedWithUnmatched(changes.size(), unmatched));
    // Gets the table as it was before the paste along with the changed cells only.
    m_store.automationServices().scheduleAutomationPass(beforeSheet, addresses);
    m_store.scheduleAutosave();
}

// Used only when no list changed. With no unmatched name, as when the cells already held these
// links, the status stays as it was.
void StoreLinkText::reportUnmatchedPastedNames(
    qsizetype unmatched, const std::optional<QString>& sample, const std::optional<QUuid>& tableID)
{
    // With a count of one, the sample is that very name, so it can be shown; for more, only the
    // number is given.
    if (unmatched == 1)
        m_store.setStatusText(m_areas.links().picker().unmatchedLinkedRecordNamesMessage(
            sample ? QStringList { *sample } : QStringList {}, tableID));
    else if (unmatched > 1)
        m_store.setStatusText(
            QStringLiteral("No matching records for ") + QString::number(unmatched) + QStringLiteral(" pasted names"));
}

} // namespace zavovoz
