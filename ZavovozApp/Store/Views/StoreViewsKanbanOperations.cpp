// The kanban board's operations: the group field's choices and choice, the ready-made Status
// field, showing a hidden column, moving a card, and the lines of the record sheet.
#include "Store/Views/StoreViews.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Lifecycle/DocumentOpening.h"
#include "Store/Views/StoreRecords.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Lookup, button and the two timestamp types are still listed in the record sheet; this result
// only sets the editable flag of their line.
bool isEditableInRecordSheet(SheetColumnType type)
{
    return type != SheetColumnType::lookup && type != SheetColumnType::button && type != SheetColumnType::createdAt
        && type != SheetColumnType::updatedAt;
}

} // namespace

// Only columns with a stored single select type are offered; a column with no entry in the type
// map is skipped. When the view has no group field, no choice is marked as current.
QList<KanbanFieldChoice> StoreViews::kanbanGroupFieldChoices() const
{
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return {};
    const std::optional<QUuid>& group = table->activeView().kanban.groupFieldID;
    QList<KanbanFieldChoice> choices;
    for (qint64 column = 1; column <= table->fieldIDs().size(); ++column) {
        const auto type = table->columnTypes().constFind(column);
        if (type == table->columnTypes().cend() || *type != SheetColumnType::singleSelect)
            continue;
        const QUuid& id = table->fieldIDs().at(column - 1);
        choices.append(KanbanFieldChoice { id, columnTitle(column, *table), group == id, true });
    }
    return choices;
}

void StoreViews::setKanbanGroupField(const QUuid& fieldID)
{
    // The lambda repeats this same call and captures its arguments by value, so it can run after
    // this call has returned. A refusal ends the call here with nothing changed.
    if (!m_store.opening().admitChange([this, fieldID] { setKanbanGroupField(fieldID); }))
        return;
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return;
    const qsizetype index = table->fieldIDs().indexOf(fieldID);
    // The ID may name a field that has been removed or given another type since the choice was
    // offered, so both are tested again before the view is touched.
    if (index < 0 || table->columnType(index + 1) != SheetColumnType::singleSelect) {
        m_store.setStatusText(QStringLiteral("Choose a Single select field"));
        return;
    }
    updateActiveKanbanView([&](SheetView& view) {
        view.kanban.groupFieldID = fieldID;
        // The hidden option IDs belong to the options of the former group field and would mean
        // nothing for the new one.
        view.kanban.hiddenOptionIDs.clear();
        // An empty field list is filled with defaults. A list the user has set is kept, less the
        // new group field, whose value the board column already shows.
        if (view.kanban.visibleFieldIDs.isEmpty())
            view.kanban.visibleFieldIDs = defaultKanbanVisibleFieldIDs(*table, fieldID);
        else
            view.kanban.visibleFieldIDs.removeAll(fieldID);
    });
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Updated Kanban group"));
}

// Works on a copy of the table: the new field and the view that groups by it are published
// together, so the workbook does not receive a board without its group field.
void StoreViews::addKanbanStatusField()
{
    if (!m_store.opening().admitChange([this] { addKanbanStatusField(); }))
        return;
    std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return;
    const std::optional<QUuid> field = addStatusField(*table);
    if (!field)
        return;
    // The view is turned into a board in place. Its earlier field list and hidden options are
    // replaced, because they were set for another grouping.
    if (SheetView* const active = table->mutableActiveView()) {
        active->type = SheetViewType::kanban;
        active->kanban.groupFieldID = *field;
        active->kanban.visibleFieldIDs = defaultKanbanVisibleFieldIDs(*table, *field);
        active->kanban.hiddenOptionIDs.clear();
        active->updatedAt = TimeStamps::now();
    }
    publishActiveTable(*table);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Added Status field"));
}

void StoreViews::updateActiveKanbanView(const std::function<void(SheetView&)>& change)
{
    // The board settings do not change which rows and columns the grid shows, so the common
    // change keeps the selection where it is.
    updateActiveView(change);
}

// The stored group ID is checked against the table on each call. An unset group, a deleted field
// and a field that is no longer single select all give nullopt, so callers need no check of their
// own.
std::optional<qint64> StoreViews::activeKanbanGroupColumn() const
{
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return std::nullopt;
    const std::optional<QUuid>& group = table->activeView().kanban.groupFieldID;
    const qsizetype index = group ? table->fieldIDs().indexOf(*group) : -1;
    if (index < 0 || table->columnType(index + 1) != SheetColumnType::singleSelect)
        return std::nullopt;
    return index + 1;
}

// The option ID decides when given, then the group value; with neither, the value stays empty and
// the card moves to the column of records without a value.
void StoreViews::moveKanbanCard(
    const QUuid& recordID, const std::optional<QUuid>& optionID, const std::optional<QString>& groupValue)
{
    if (!m_store.opening().admitChange(
            [this, recordID, optionID, groupValue] { moveKanbanCard(recordID, optionID, groupValue); }))
        return;
    if (!m_store.ensureCanEdit())
        return;
    const std::optional<qint64> column = activeKanbanGroupColumn();
    if (!column)
        return;
    // The row is looked up by record ID in the table itself, not in the grid, so sorting,
    // filtering or a loaded window does not affect which record is changed.
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const std::optional<qint64> row = table.rowForRecordID(recordID);
    if (!row)
        return;
    QString value;
    if (optionID) {
        const QList<SelectOption> options = m_store.records().selectOptions(*column);
        const auto option = std::find_if(
            options.cbegin(), options.cend(), [&](const SelectOption& candidate) { return candidate.id == *optionID; });
        // An option that has been deleted in the meantime stops the move; going on would write an
        // empty value and clear the record's group.
        if (option == options.cend())
            return;
        value = option->label;
    } else if (groupValue) {
        value = TextServices::trimmed(*groupValue);
    }
    const QString fieldName = columnTitle(*column);
    // The cell receives the option's label, not its ID. The edit is recorded, so a move can be
    // undone like other cell edits.
    m_store.editing().setTableCellValue(value, *row, *column, UndoRecording::record);
    // For a field named Status, the label Done reads "Moved card to Done" and an empty value reads
    // "Moved card to no Status".
    m_store.setStatusText(
        value.isEmpty() ? QStringLiteral("Moved card to no ") + fieldName : QStringLiteral("Moved card to ") + value);
}

RecordWriteResult StoreViews::addKanbanRecord(const RecordFormValues& values)
{
    return m_store.records().createRecord(values, QStringLiteral("Added record"));
}

RecordWriteResult StoreViews::updateKanbanRecord(const QUuid& recordID, const RecordFormValues& values)
{
    return m_store.records().updateRecord(recordID, values, QStringLiteral("Updated card"));
}

// An unknown record must stop here: passing an empty row on to recordSheetFields would produce the
// blank lines of a new record instead of nothing.
QList<KanbanRecordField> StoreViews::kanbanRecordFields(const QUuid& recordID) const
{
    const std::optional<SpreadsheetSheet> table = activeTable();
    const std::optional<qint64> row = table ? table->rowForRecordID(recordID) : std::nullopt;
    if (!row)
        return {};
    return recordSheetFields(row);
}

// Starts from blank lines and fills in the group field, so the new record lands in the board
// column it was started from. A column without a group value leaves that line empty.
QList<KanbanRecordField> StoreViews::newKanbanRecordFields(const KanbanBoardColumn& column) const
{
    QList<KanbanRecordField> fields = recordSheetFields(std::nullopt);
    if (const std::optional<qint64> group = activeKanbanGroupColumn()) {
        for (KanbanRecordField& field : fields) {
            if (field.column == *group)
                field.value = column.groupValue.value_or(QString());
        }
    }
    return fields;
}

// An empty row means a record that does not exist yet: the lines are the same, with empty values.
QList<KanbanRecordField> StoreViews::recordSheetFields(std::optional<qint64> row) const
{
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return {};
    QList<KanbanRecordField> fields;
    for (qint64 column = 1; column <= table->fieldIDs().size(); ++column) {
        // Placeholder columns with neither name nor data get no line, so the lines can skip column
        // numbers; each carries its own column for that reason.
        if (!columnHasNameOrData(column, *table))
            continue;
        const SheetColumnType type = table->columnType(column);
        // The raw value is used, not the display text of the cards, because the sheet edits what
        // the cell stores.
        fields.append(KanbanRecordField { table->fieldIDs().at(column - 1), column, columnTitle(column, *table),
            row ? table->rawValue(*row, column) : QString(), type, isEditableInRecordSheet(type) });
    }
    return fields;
}

} // namespace zavovoz
