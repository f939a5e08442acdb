// Inserting and deleting field columns of the active table.
#include "Store/Structure/StructuralEdits.h"

#include "Links/FieldColumnBookkeeping.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinkFields.h"
#include "Store/Links/StoreLinkUpkeep.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Undo/ColumnReshaping.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Views/StoreColumnDefaults.h"
#include "Store/Views/StoreViews.h"
#include "Support/TextServices.h"

#include <algorithm>
#include <functional>

namespace zavovoz {

namespace {

// Link fields whose display field is `fieldID` go back to their default display field, as the
// link repair does, so that deleting the shown field never turns a link field into text. The
// active table is taken as `active`; the other tables changed are returned with both sides.
void releaseDisplayField(const QUuid& fieldID, const Workbook& workbook, SpreadsheetSheet& active,
    QHash<QUuid, TableFieldSettings>& before, QHash<QUuid, TableFieldSettings>& after)
{
    auto release = [&fieldID](SpreadsheetSheet& table) {
        bool changed = false;
        for (auto it = table.mutableFieldOptions().begin(); it != table.mutableFieldOptions().end(); ++it) {
            if (it->linkedRecord && it->linkedRecord->displayFieldID == fieldID) {
                it->linkedRecord->displayFieldID.reset();
                changed = true;
            }
        }
        return changed;
    };
    release(active);
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        if (table.id() == active.id())
            continue;
        SpreadsheetSheet released = table;
        if (!release(released))
            continue;
        before.insert(table.id(), ColumnReshaping::fieldSettings(table));
        after.insert(table.id(), ColumnReshaping::fieldSettings(released));
    }
}

bool anyOptionsReferTo(const Workbook& workbook, const QUuid& fieldID)
{
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        for (const FieldOptions& options : table.fieldOptions()) {
            if (options.refersToField(fieldID))
                return true;
        }
    }
    return false;
}

} // namespace

qint64 StructuralEdits::insertRowsOrColumns(qint64 position, const std::optional<QString>& name, SheetColumnType type)
{
    const SpreadsheetSheet before = m_store.workbook().activeSheet();
    const qint64 count = before.columnCountHint();
    const qint64 column = std::min(count + 1, std::max<qint64>(position, 1));
    // The shell has every field, so the column is known now.
    if (!m_store.admitChange([this, position, name, type] { insertRowsOrColumns(position, name, type); }))
        return column;

    SpreadsheetSheet table = before;
    FieldColumnBookkeeping::insertColumn(table, column);
    table.mutableColumnTypes().insert(column, type);
    // The defaults read the field list as it was before the new column's id joined it.
    SpreadsheetSheet probe = table;
    QList<QUuid> probeIDs = probe.fieldIDs();
    probeIDs.removeAt(std::min<qsizetype>(before.fieldIDs().size(), column - 1));
    probe.setFieldIDs(probeIDs);
    if (const std::optional<FieldOptions> options = m_areas.columnDefaults().defaultFieldOptions(type, column, probe))
        table.mutableFieldOptions().insert(column, *options);
    else
        table.mutableFieldOptions().remove(column);
    const QString trimmed = TextServices::trimmed(name.value_or(QString()));
    // Without a header row the name is the table's own, so no record's value is overwritten.
    if (!trimmed.isEmpty())
        table.setFieldName(column, trimmed);
    table.ensureStableIdentifiers();

    ColumnStructureChange change;
    change.edit = ColumnStructureChange::Edit::opened;
    change.tableID = table.id();
    change.column = column;
    SheetCells cells = table.cells();
    change.cells = cells.takeColumn(column);
    change.before = ColumnReshaping::columnState(before);
    change.after = ColumnReshaping::columnState(table);

    const CellAddress top(1, column);
    SheetCommand command;
    command.columnChanges.append(change);
    command.actionName = QStringLiteral("Insert Column");
    const CellRange wholeColumn(top, CellAddress(std::max<qint64>(1, table.rowCountHint()), column));
    commitStructuralEdit(Commit { table, std::nullopt, wholeColumn, command, QStringLiteral("Inserted") });
    // Named from the stored table, as the grid names the column.
    m_store.setStatusText(QStringLiteral("Inserted ") + m_areas.views().columnTitle(column));
    m_areas.columnDefaults().refreshRecordTimestampsIfNeeded(type);
    return column;
}

void StructuralEdits::deleteColumn(qint64 column)
{
    if (!m_store.admitChange([this, column] { deleteColumn(column); }) || !m_store.ensureCanEdit())
        return;
    deleteFieldColumn(column);
}

void StructuralEdits::deleteColumns(const QList<qint64>& columns)
{
    if (!m_store.admitChange([this, columns] { deleteColumns(columns); }) || !m_store.ensureCanEdit())
        return;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    // Numbers outside the table name nothing and delete nothing.
    QList<qint64> kept;
    for (const qint64 column : columns) {
        if (column >= 1 && column <= table.columnCountHint() && !kept.contains(column))
            kept.append(column);
    }
    std::sort(kept.begin(), kept.end(), std::greater<>());
    if (kept.size() == 1) {
        deleteColumn(kept.first());
        return;
    }
    if (kept.isEmpty())
        return;
    // A link field takes its partners with it, which may move the columns still to delete:
    // each is found again by its field.
    QList<std::optional<QUuid>> fields;
    for (const qint64 column : kept)
        fields.append(table.fieldID(column));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (!m_store.ensureCanEdit())
            return;
        const SpreadsheetSheet& now = m_store.workbook().activeSheet();
        const qint64 column = fields.at(i) ? now.fieldIDs().indexOf(*fields.at(i)) + 1 : kept.at(i);
        if (column >= 1)
            deleteFieldColumn(column);
    }
    m_store.setStatusText(
        QStringLiteral("Deleted ") + QString::number(kept.size()) + QStringLiteral(" columns from sheet"));
}

void StructuralEdits::deleteFieldColumn(qint64 column)
{
    const Workbook& workbook = m_store.workbook();
    const SpreadsheetSheet before = workbook.activeSheet();
    const qint64 count = before.columnCountHint();
    if (column < 1 || column > count)
        return;
    const std::optional<QUuid> fieldID = before.fieldID(column);
    const bool referenced = fieldID && anyOptionsReferTo(workbook, *fieldID);
    const bool persist = m_store.activeProjectID() && m_areas.links().upkeep().workbookHasLinkedRecordFields();
    if (fieldID && before.columnType(column) == SheetColumnType::linkedRecord) {
        deleteLinkedField(*fieldID);
        return;
    }

    SpreadsheetSheet table = before;
    ColumnStructureChange change;
    change.edit = ColumnStructureChange::Edit::removed;
    change.tableID = table.id();
    change.column = column;
    change.cells = FieldColumnBookkeeping::removeColumn(table, column);
    if (fieldID)
        releaseDisplayField(*fieldID, workbook, table, change.otherTablesBefore, change.otherTablesAfter);
    change.before = ColumnReshaping::columnState(before);
    change.after = ColumnReshaping::columnState(table);

    const CellAddress selected(std::max<qint64>(1, m_store.selectedCell().row.number()),
        std::max<qint64>(1, std::min(table.columnCountHint(), column)));
    // Link fields elsewhere that fell back to their default display field.
    Workbook released = m_store.workbook();
    for (auto it = change.otherTablesAfter.cbegin(); it != change.otherTablesAfter.cend(); ++it) {
        SpreadsheetSheet& other = released.mutableSheets()[*released.indexOfSheet(it.key())];
        other.setColumnTypes(it->columnTypes);
        other.setFieldOptions(it->fieldOptions);
    }
    if (!change.otherTablesAfter.isEmpty())
        m_store.setWorkbook(released);
    SheetCommand command;
    command.columnChanges.append(change);
    command.actionName = QStringLiteral("Delete Column");
    const QString status = QStringLiteral("Deleted column from sheet");
    const QSet<CellAddress> changed = ColumnReshaping::renamedColumns(column, count);
    commitStructuralEdit(Commit { table, changed, CellRange(selected, selected), command, status });
    if (persist) {
        persistAfterDelete(DeletePersistence { referenced ? EngineUse::notAllowed : EngineUse::allowed,
            QStringLiteral("Saving column delete..."), status, before, changed.values(), selected.row });
    }
}

void StructuralEdits::deleteLinkedField(const QUuid& fieldID)
{
    StoreLinks& links = m_areas.links();
    const Workbook before = m_store.workbook();
    links.fields().removeFields(links.fields().addingDependentLookupFields(links.fields().linkedFieldGroup(fieldID)));
    links.fields().completeLinkStructureChange(QStringLiteral("Deleted linked field"));
    // The undo steps recorded before are renumbered; those that name what went are dropped.
    m_areas.undoHistory().keepStepsAfterRemovals(before);
}

} // namespace zavovoz
