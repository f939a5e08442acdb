// Deleting link fields and tables: the link field group, the lookups that follow it, the
// removal of fields from every table and the common end of both deletions.
#include "Store/Links/StoreLinkFields.h"

#include "Links/WorkbookLinkIntegrity.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Context/TableEditQueue.h"
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/EditEngine/TableEditPublishContext.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/StoreUndoHistory.h"

#include <algorithm>
#include <functional>

namespace zavovoz {

namespace {

// Calls `visit` with every field of every table, in table and column order.
void forEachField(const Workbook& workbook,
    const std::function<void(const SpreadsheetSheet& table, qint64 column, const QUuid& fieldID)>& visit)
{
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        for (qsizetype position = 0; position < table.fieldIDs().size(); ++position)
            visit(table, position + 1, table.fieldIDs().at(position));
    }
}

// Options are keyed by the 1-based column, so `column` here is list position + 1. A column without
// an entry gives nullopt, which callers test before they look for link or lookup settings.
std::optional<FieldOptions> optionsAt(const SpreadsheetSheet& table, qint64 column)
{
    const auto it = table.fieldOptions().constFind(column);
    return it == table.fieldOptions().cend() ? std::nullopt : std::optional<FieldOptions>(*it);
}

// Repeats `pass` while it adds something to `fields`.
QSet<QUuid> closure(QSet<QUuid> fields, const std::function<bool(QSet<QUuid>&)>& pass)
{
    // Each pass edits the set in place and returns whether it grew. The passes below only insert
    // ids named by the workbook, a finite supply, so fields that refer to each other in a ring
    // still end the loop; the last pass is the one that adds nothing.
    while (pass(fields)) { }
    return fields;
}

} // namespace

// The text to show before the column of the active table is deleted. It is nullopt when the column
// lies outside 1 to the number of fields, or when the field is not a linked record field.
std::optional<QString> StoreLinkFields::linkedFieldDeletionMessage(qint64 column) const
{
    const Workbook& workbook = m_store.workbook();
    const SpreadsheetSheet& active = workbook.activeSheet();
    if (column < 1 || column > active.fieldIDs().size())
        return std::nullopt;
    const QUuid fieldID = active.fieldIDs().at(column - 1);
    bool isLink = false;
    bool found = false;
    // forEachField cannot be stopped early, so `found` turns the remaining visits into no-ops, and
    // the first table that holds the id decides the type.
    forEachField(workbook, [&](const SpreadsheetSheet& table, qint64 at, const QUuid& id) {
        if (found || id != fieldID)
            return;
        found = true;
        isLink = table.columnType(at) == SheetColumnType::linkedRecord;
    });
    if (!isLink)
        return std::nullopt;
    // The group starts with the field itself, so a size of 1 means that no inverse joined it.
    if (linkedFieldGroup(fieldID).size() == 1)
        return QStringLiteral(
            "This removes the linked record field and clears its relationships. Records stay in place.");
    return QStringLiteral(
        "This removes both sides of the linked record field and clears the relationships. Records stay in place.");
}

QSet<QUuid> StoreLinkFields::linkedFieldGroup(const QUuid& fieldID) const
{
    const Workbook& workbook = m_store.workbook();
    // A pair counts even if just one side names the other. If A names B as its inverse and B names
    // nothing, starting from A adds B, and starting from B adds A when the scan visits A.
    return closure({ fieldID }, [&workbook](QSet<QUuid>& group) {
        bool added = false;
        forEachField(workbook, [&](const SpreadsheetSheet& table, qint64 column, const QUuid& id) {
            const std::optional<FieldOptions> options = optionsAt(table, column);
            if (table.columnType(column) != SheetColumnType::linkedRecord || !options || !options->linkedRecord)
                return;
            const std::optional<QUuid>& inverse = options->linkedRecord->inverseFieldID;
            if (!inverse)
                return;
            // Either side of a pair brings in the other one.
            if (group.contains(id) && !group.contains(*inverse)) {
                // The id goes in without a check that some table holds it; for such an id
                // removeFields simply finds no column.
                group.insert(*inverse);
                added = true;
            } else if (group.contains(*inverse) && !group.contains(id)) {
                group.insert(id);
                added = true;
            }
        });
        return added;
    });
}

QSet<QUuid> StoreLinkFields::addingDependentLookupFields(const QSet<QUuid>& fields) const
{
    const Workbook& workbook = m_store.workbook();
    // A lookup joins when the link field it goes through is in the set; its target field is not
    // consulted. The starting fields stay in the result, so it can be handed straight to
    // removeFields.
    return closure(fields, [&workbook](QSet<QUuid>& found) {
        bool added = false;
        forEachField(workbook, [&](const SpreadsheetSheet& table, qint64 column, const QUuid& id) {
            const std::optional<FieldOptions> options = optionsAt(table, column);
            if (found.contains(id) || !options || !options->lookup || !options->lookup->linkedFieldID
                || !found.contains(*options->lookup->linkedFieldID))
                return;
            found.insert(id);
            added = true;
        });
        return added;
    });
}

void StoreLinkFields::removeFields(const QSet<QUuid>& fields)
{
    if (fields.isEmpty())
        return;
    const qsizetype tableCount = m_store.workbook().sheets().size();
    // removeColumn works on the store's workbook, so the table is fetched again by index on each
    // turn, and the second bound keeps the index valid if the list of tables became shorter.
    for (qsizetype index = 0; index < tableCount && index < m_store.workbook().sheets().size(); ++index) {
        // Held by value: the ids stay readable whatever removeColumn does to the workbook they
        // came from.
        const QList<QUuid> ids = m_store.workbook().sheets().at(index).fieldIDs();
        QList<qint64> columns;
        for (qsizetype position = 0; position < ids.size(); ++position) {
            if (fields.contains(ids.at(position)))
                columns.append(position + 1);
        }
        // From the right, so that the columns still to remove keep their numbers.
        std::sort(columns.begin(), columns.end(), std::greater<>());
        // With columns 2 and 5 to remove, 5 goes first and 2 keeps its number; the other way
        // round, 5 would have become 4.
        for (const qint64 column : columns)
            m_store.removeColumn(index, column);
    }
}

void StoreLinkFields::deleteTable(qsizetype index)
{
    if (!m_store.admitChange([this, index] { deleteTable(index); }) || !m_store.ensureCanEdit() || index < 0
        || index >= m_store.workbook().sheets().size())
        return;
    // The state before any column or table goes, kept for the undo renumbering at the very end.
    // The table is followed by id from here on.
    const Workbook before = m_store.workbook();
    const QUuid tableID = before.sheets().at(index).id();
    QSet<QUuid> fields;
    // Gathers the links in other tables that point at this one, each with its inverse side. The
    // table's own fields are skipped as starting points because they go with the table.
    forEachField(m_store.workbook(), [&](const SpreadsheetSheet& table, qint64 column, const QUuid& id) {
        const std::optional<FieldOptions> options = optionsAt(table, column);
        if (table.id() != tableID && options && options->linkedRecord
            && options->linkedRecord->targetTableID == tableID)
            fields.unite(linkedFieldGroup(id));
    });
    // Columns go while the table is still in the workbook, so both sides of a pair can be found
    // and removed.
    removeFields(addingDependentLookupFields(fields));

    // Read again after removeFields; building on `before` would bring the removed columns back.
    Workbook workbook = m_store.workbook();
    const std::optional<qsizetype> position = workbook.indexOfSheet(tableID);
    if (position)
        workbook.mutableSheets().removeAt(*position);
    // The workbook keeps at least one table, so the upper bound for the active index below is
    // never negative. With three tables and index 2 both active and deleted, two remain and min(2,
    // 1) makes index 1 active.
    if (workbook.sheets().isEmpty())
        workbook.mutableSheets().append(ProjectRepository::makeStarterTable());
    // The table that followed the deleted one becomes active; past the end, the new last one.
    workbook.setActiveSheetIndex(std::min<qsizetype>(workbook.activeSheetIndex(), workbook.sheets().size() - 1));
    m_store.setWorkbook(workbook);
    m_areas.recalculation().tablesRemoved({ tableID });

    // The old selection belonged to another table, so it restarts at the first cell before the
    // shared ending reads and clamps it.
    const CellAddress first(1, 1);
    m_store.setSelectedCell(ViewCell(first));
    m_store.setSelectedRange(CellRange(first, first));
    m_store.gridSession().setFormulaText(m_store.workbook().activeSheet().rawValue(1, 1));
    completeLinkStructureChange(QStringLiteral("Deleted table"));
    // Columns of the tables moved without an undo step: the steps recorded before are
    // renumbered, and those that name what went are dropped.
    m_areas.undoHistory().keepStepsAfterRemovals(before);
}

void StoreLinkFields::completeLinkStructureChange(const QString& statusText)
{
    // A cloud project keeps its record links in the workbook itself, so entries are pruned there
    // and the workbook is set before the refresh below reads it.
    if (m_store.cloudSession().activeZavovozCloudProject()) {
        Workbook workbook = m_store.workbook();
        WorkbookLinkIntegrity::pruneRecordLinks(workbook);
        m_store.setWorkbook(workbook);
    }
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_areas.tableEditQueue().refreshLinkedRecords(statusText, {});

    // Taken after the refresh, so the clamp works with the table as it now stands.
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const CellAddress selected = m_store.selectedCell().address();
    // A selection beyond the remaining cells moves to the nearest one: column 6 with a column hint
    // of 4 becomes 4. The outer max keeps row and column at 1 when a hint is 0.
    const CellAddress kept(std::max<qint64>(1, std::min(selected.row, active.rowCountHint())),
        std::max<qint64>(1, std::min(selected.column, active.columnCountHint())));
    m_store.setSelectedCell(ViewCell(kept));
    m_store.setSelectedRange(CellRange(kept, kept));
    // Read once the selection has moved, so the formula text belongs to the cell that ends up
    // selected.
    m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText());
    m_store.setStatusText(statusText);
}

} // namespace zavovoz
