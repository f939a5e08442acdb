// The kanban board's operations: new kanban views, the group field's choices and choice, the
// ready-made Status field, showing a hidden column, moving a card, and the lines of the record
// sheet.
#include "Store/Views/StoreKanban.h"

#include "Model/SelectFieldOptions.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Store/Context/CellWrites.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Undo/UndoRecording.h"
#include "Store/Views/StoreRecords.h"
#include "Store/Views/StoreViews.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <algorithm>

namespace zavovoz {

namespace {

constexpr qsizetype kanbanCardFieldCount = 4;

} // namespace

void StoreKanban::createKanbanView(const QUuid& groupFieldID)
{
    if (!m_store.admitChange([this, groupFieldID] { createKanbanView(groupFieldID); }))
        return;
    std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return;
    table->normalizeViews();
    const qsizetype index = table->fieldIDs().indexOf(groupFieldID);
    if (index < 0 || table->columnType(index + 1) != SheetColumnType::singleSelect) {
        m_store.setStatusText(QStringLiteral("Choose a Single select field"));
        return;
    }
    addKanbanView(*table, groupFieldID);
}

void StoreKanban::addStatusFieldAndCreateKanbanView()
{
    if (!m_store.admitChange([this] { addStatusFieldAndCreateKanbanView(); }))
        return;
    std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return;
    table->normalizeViews();
    const std::optional<QUuid> field = addStatusField(*table);
    if (!field)
        return;
    m_store.markFullSaveRequired();
    addKanbanView(*table, *field);
}

void StoreKanban::addKanbanView(SpreadsheetSheet& table, const QUuid& groupFieldID)
{
    SheetView view = StoreViews::viewCopiedFrom(table.activeView(),
        StoreViews::uniqueViewName(QStringLiteral("Kanban view"), table.views()), SheetViewType::kanban);
    KanbanViewConfiguration kanban;
    kanban.groupFieldID = groupFieldID;
    for (const QUuid& fieldID : table.fieldIDs()) {
        if (kanban.visibleFieldIDs.size() == kanbanCardFieldCount)
            break;
        if (fieldID != groupFieldID)
            kanban.visibleFieldIDs.append(fieldID);
    }
    view.kanban = kanban;
    m_areas.views().addActiveView(table, std::move(view));
}

std::optional<QUuid> StoreKanban::addStatusField(SpreadsheetSheet& table)
{
    FieldOptions options;
    options.select = SelectFieldOptions({ SelectOption(UuidText::createOrdered(), QStringLiteral("To do")),
        SelectOption(UuidText::createOrdered(), QStringLiteral("In progress")),
        SelectOption(UuidText::createOrdered(), QStringLiteral("Done")) });
    return m_areas.views().addNamedField(table, QStringLiteral("Status"), SheetColumnType::singleSelect, options);
}

QList<KanbanFieldChoice> StoreKanban::kanbanGroupFieldChoices() const
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return {};
    const std::optional<QUuid>& group = table->activeView().kanban.groupFieldID;
    QList<KanbanFieldChoice> choices;
    for (qint64 column = 1; column <= table->fieldIDs().size(); ++column) {
        const auto type = table->columnTypes().constFind(column);
        if (type == table->columnTypes().cend() || *type != SheetColumnType::singleSelect)
            continue;
        const QUuid& id = table->fieldIDs().at(column - 1);
        choices.append(KanbanFieldChoice { id, StoreViews::columnTitle(column, *table), group == id, true });
    }
    return choices;
}

void StoreKanban::setKanbanGroupField(const QUuid& fieldID)
{
    if (!m_store.admitChange([this, fieldID] { setKanbanGroupField(fieldID); }))
        return;
    const std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return;
    const qsizetype index = table->fieldIDs().indexOf(fieldID);
    if (index < 0 || table->columnType(index + 1) != SheetColumnType::singleSelect) {
        m_store.setStatusText(QStringLiteral("Choose a Single select field"));
        return;
    }
    updateActiveKanbanView([&](SheetView& view) {
        view.kanban.groupFieldID = fieldID;
        view.kanban.hiddenOptionIDs.clear();
        if (view.kanban.visibleFieldIDs.isEmpty())
            view.kanban.visibleFieldIDs = defaultKanbanVisibleFieldIDs(*table, fieldID);
        else
            view.kanban.visibleFieldIDs.removeAll(fieldID);
    });
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Updated Kanban group"));
}

void StoreKanban::addKanbanStatusField()
{
    if (!m_store.admitChange([this] { addKanbanStatusField(); }))
        return;
    std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return;
    const std::optional<QUuid> field = addStatusField(*table);
    if (!field)
        return;
    if (SheetView* const active = table->mutableActiveView()) {
        active->type = SheetViewType::kanban;
        active->kanban.groupFieldID = *field;
        active->kanban.visibleFieldIDs = defaultKanbanVisibleFieldIDs(*table, *field);
        active->kanban.hiddenOptionIDs.clear();
        active->updatedAt = TimeStamps::now();
    }
    m_areas.views().publishActiveTable(*table);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Added Status field"));
}

void StoreKanban::updateActiveKanbanView(const std::function<void(SheetView&)>& change)
{
    // The board settings do not change which rows and columns the grid shows, so the common
    // change keeps the selection where it is.
    m_areas.views().updateActiveView(change);
}

std::optional<qint64> StoreKanban::activeKanbanGroupColumn() const
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return std::nullopt;
    const std::optional<QUuid>& group = table->activeView().kanban.groupFieldID;
    const qsizetype index = group ? table->fieldIDs().indexOf(*group) : -1;
    if (index < 0 || table->columnType(index + 1) != SheetColumnType::singleSelect)
        return std::nullopt;
    return index + 1;
}

void StoreKanban::moveKanbanCard(
    const QUuid& recordID, const std::optional<QUuid>& optionID, const std::optional<QString>& groupValue)
{
    if (!m_store.admitChange(
            [this, recordID, optionID, groupValue] { moveKanbanCard(recordID, optionID, groupValue); }))
        return;
    if (!m_store.ensureCanEdit())
        return;
    const std::optional<qint64> column = activeKanbanGroupColumn();
    if (!column)
        return;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const std::optional<qint64> row = table.rowForRecordID(recordID);
    if (!row)
        return;
    QString value;
    if (optionID) {
        const QList<SelectOption> options = m_areas.records().selectOptions(*column);
        const auto option = std::find_if(
            options.cbegin(), options.cend(), [&](const SelectOption& candidate) { return candidate.id == *optionID; });
        if (option == options.cend())
            return;
        value = option->label;
    } else if (groupValue) {
        value = TextServices::trimmed(*groupValue);
    }
    const QString fieldName = m_areas.views().columnTitle(*column);
    m_areas.cellWrites().setTableCellValue(value, TableCell(TableRow(*row), *column), UndoRecording::record);
    m_store.setStatusText(
        value.isEmpty() ? QStringLiteral("Moved card to no ") + fieldName : QStringLiteral("Moved card to ") + value);
}

RecordWriteResult StoreKanban::addKanbanRecord(const RecordFormValues& values)
{
    return m_areas.records().createRecord(values, QStringLiteral("Added record"));
}

RecordWriteResult StoreKanban::updateKanbanRecord(const QUuid& recordID, const RecordFormValues& values)
{
    return m_areas.records().updateRecord(recordID, values, QStringLiteral("Updated card"));
}

QList<KanbanRecordField> StoreKanban::kanbanRecordFields(const QUuid& recordID) const
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    const std::optional<qint64> row = table ? table->rowForRecordID(recordID) : std::nullopt;
    if (!row)
        return {};
    return recordSheetFields(row);
}

QList<KanbanRecordField> StoreKanban::newKanbanRecordFields(const KanbanBoardColumn& column) const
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

QList<KanbanRecordField> StoreKanban::recordSheetFields(std::optional<qint64> row) const
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return {};
    QList<KanbanRecordField> fields;
    for (qint64 column = 1; column <= table->fieldIDs().size(); ++column) {
        if (!StoreViews::columnHasNameOrData(column, *table))
            continue;
        const SheetColumnType type = table->columnType(column);
        fields.append(
            KanbanRecordField { table->fieldIDs().at(column - 1), column, StoreViews::columnTitle(column, *table),
                row ? table->rawValue(*row, column) : QString(), type, capabilities(type).takesEnteredValues() });
    }
    return fields;
}

} // namespace zavovoz
