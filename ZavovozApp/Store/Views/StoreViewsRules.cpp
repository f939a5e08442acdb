/*
 * Gives an empty row the values the active view's filters ask for, and carries a change of column
 * type through the table's types, options and cells. Both work on a table that is not yet
 * published: prefillFilterValues changes the caller's sheet and returns snapshots, while
 * changeColumnType takes a copy and hands it to the store once. In that copy the type comes first,
 * then the options, which are derived from the cells, and last the rewriting of select cells, as
 * each step reads what the one before it has set.
 */
#include "Store/Views/StoreViews.h"

#include "Model/SelectCellText.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/ViewRowRules.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Views/StoreColumnDefaults.h"
#include "Support/TextServices.h"

namespace zavovoz {

CellEditValues::Snapshots StoreViews::prefillFilterValues(qint64 row, qint64 column, SpreadsheetSheet& sheet) const
{
    CellEditValues::Snapshots snapshots;
    // Only an empty record row is filled; a header row, or a record that already has data, keeps
    // its cells.
    if (row < sheet.firstRecordRow() || ViewRowRules::rowHasData(row, sheet) || m_store.workbook().sheets().isEmpty())
        return snapshots;
    const QList<ViewFilterRule> filters = m_store.workbook().activeSheet().activeView().activeFilters();
    for (const ViewFilterRule& filter : filters) {
        // Only an equals rule names a definite value to write. The column being edited is left
        // out, because the user's own value goes there.
        if (filter.operation != ViewFilterOperation::equals || filter.column == column)
            continue;
        const CellAddress address = CellAddress::unclamped(row, std::max<qint64>(filter.column, 1));
        const auto existing = sheet.cells().constFind(address);
        // A filled cell wins, so of two equals rules on one column the first with a non-blank
        // value counts.
        if (existing != sheet.cells().cend() && !existing->rawValue.isEmpty())
            continue;
        // If a first rule wrote a blank value, a second rule on the same column gets this far too;
        // the snapshot must keep the cell as it was before either.
        if (!snapshots.before.contains(address))
            snapshots.before.insert(address,
                CellSnapshot { existing == sheet.cells().cend() ? std::nullopt : std::optional<Cell>(*existing) });
        // From here on the iterator existing is no longer read, since inserting into the cells may
        // invalidate it. A filter value " Open " is stored as "Open".
        const Cell cell = Cell::fromRawValue(TextServices::trimmed(filter.value));
        sheet.mutableCells().insert(address, cell);
        snapshots.after.insert(address, CellSnapshot { cell });
    }
    return snapshots;
}

void StoreViews::changeColumnType(SheetColumnType type, qint64 column)
{
    if (!m_store.admitChange([this, type, column] { changeColumnType(type, column); }))
        return;
    if (m_store.workbook().sheets().isEmpty() || !m_store.ensureCanEdit())
        return;
    SpreadsheetSheet table = m_store.workbook().activeSheet();
    QMap<qint64, SheetColumnType> types = table.columnTypes();
    types.insert(column, type);
    table.setColumnTypes(types);
    QMap<qint64, FieldOptions> options = table.fieldOptions();
    // The copy already has the new type when the options are derived. A type without options loses
    // the entry of the former type, which would otherwise stay attached to the column.
    if (const std::optional<FieldOptions> chosen = columnTypeOptions(type, column, table))
        options.insert(column, *chosen);
    else
        options.remove(column);
    table.setFieldOptions(options);
    // Runs after the options are set, because the select text is worked out from the sheet passed
    // in.
    normalizeSelectCells(column, table);

    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(table);
    m_store.setWorkbook(workbook);
    m_store.markFullSaveRequired();
    m_store.invalidateVisibleGrid();
    m_store.markViewDirty(std::nullopt, std::nullopt);
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Changed column type"));
    // Comes last, when the store already holds the table with its new type.
    m_areas.columnDefaults().refreshRecordTimestampsIfNeeded(type);
}

std::optional<FieldOptions> StoreViews::columnTypeOptions(
    SheetColumnType type, qint64 column, const SpreadsheetSheet& table) const
{
    FieldOptions options;
    switch (fieldSetup(type)) {
    case FieldSetup::select:
        // The options are collected from the values already in the column, so existing text
        // becomes the list of choices.
        options.select = SelectFieldOptions(initialSelectOptions(column, type, table));
        return options;
    case FieldSetup::link:
    case FieldSetup::button:
        // As a new column of the type starts; the table's field list already holds this one.
        return m_areas.columnDefaults().defaultFieldOptions(type, column, table);
    case FieldSetup::lookup: {
        // The column itself already has its new type, so it is never its own link.
        const auto& types = table.columnTypes();
        // The map is sorted by column, so the leftmost linked record field is used. If it has no
        // target table yet, the lookup is bound to the link but has no field to show. Without any
        // link the result is nullopt.
        for (auto it = types.cbegin(); it != types.cend(); ++it) {
            if (it.value() != SheetColumnType::linkedRecord)
                continue;
            const std::optional<FieldOptions> link = table.fieldOptions().value(it.key());
            const std::optional<QUuid> target
                = link && link->linkedRecord ? link->linkedRecord->targetTableID : std::optional<QUuid>();
            options.lookup = LookupFieldOptions(table.fieldID(it.key()),
                target ? m_areas.columnDefaults().firstFieldID(*target) : std::optional<QUuid>());
            return options;
        }
        return std::nullopt;
    }
    case FieldSetup::none:
        break;
    }
    return std::nullopt;
}

// Goes through the records from top to bottom, so the options stand in order of first appearance.
// Labels are compared in folded form and the first spelling is kept: if "Open" and "open" fold
// alike, only "Open" is added.
QList<SelectOption> StoreViews::initialSelectOptions(qint64 column, SheetColumnType type, const SpreadsheetSheet& sheet)
{
    QList<SelectOption> options;
    if (type != SheetColumnType::singleSelect && type != SheetColumnType::multiSelect)
        return options;
    QSet<QString> folded;
    for (qint64 row = sheet.firstRecordRow(); row <= sheet.rowCountHint(); ++row)
        for (const QString& label : SelectCellText::selectLabels(sheet.rawValue(row, column), type)) {
            const QString key = TextServices::folded(label);
            if (folded.contains(key))
                continue;
            folded.insert(key);
            options.append(SelectOption(QUuid::createUuid(), label));
        }
    return options;
}

// Does nothing unless the column already has a select type in this sheet.
void StoreViews::normalizeSelectCells(qint64 column, SpreadsheetSheet& sheet)
{
    if (!SelectCellText::isSelectType(sheet.columnType(column)))
        return;
    for (qint64 row = sheet.firstRecordRow(); row <= sheet.rowCountHint(); ++row) {
        const std::optional<QString> text
            = SelectCellText::normalizedSelectText(sheet.rawValue(row, column), column, sheet);
        // No text means the cell can stay as it is, so it is not written again.
        if (!text)
            continue;
        const CellAddress address(row, column);
        // An empty result removes the cell instead of storing an empty one. The loop goes by row
        // number and holds no iterator, so the cells may change as it runs.
        if (text->isEmpty())
            sheet.mutableCells().remove(address);
        else
            sheet.mutableCells().insert(address, Cell::fromRawValue(*text));
    }
}

} // namespace zavovoz
