// The batch roads of a multi-row paste and the linked-record refresh: each describes its edit
// as one command for the table edit engine, or answers false with nothing changed.
#include "Store/Editing/BulkTableEdits.h"

#include "Model/FieldValueValidator.h"
#include "Model/SelectCellText.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditValues.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Editing/Engine/TableEditEngine.h"
#include "Store/Editing/LinkedRecordTargets.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Support/TextServices.h"

namespace zavovoz {

namespace {

bool isRecordRow(const SpreadsheetSheet& table, qint64 row) { return row >= table.firstRecordRow(); }

QString cellsMessage(qsizetype count) { return QStringLiteral("Applying %1 cells...").arg(count); }

// What the rows show for a pasted text until the engine's result arrives: the value the
// column's rule stores, or, where the rule refuses the text, what the cell held before.
struct ShownValue {
    bool refused = false;
    std::optional<Cell> cell; // none: no cell (blank text)
};

ShownValue shownValue(const QString& text, qint64 column, SpreadsheetSheet& working)
{
    if (TextServices::trimmed(text).isEmpty())
        return {};
    switch (working.columnType(column)) {
    case SheetColumnType::number:
        if (const std::optional<QString> number = FieldValueValidator::normalizedNumberText(text))
            return { false, Cell::fromRawValue(*number) };
        return { true, {} };
    case SheetColumnType::file:
        return { true, {} };
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
        return { false, Cell::fromRawValue(TableEditEngine::normalizedSelectValue(text, column, working)) };
    default:
        return { false, Cell::fromRawValue(text) };
    }
}

// The record and field of record cells as StoreSelection::cellKey finds them (the loaded
// page's record at the row's place, else the table's own), with the page's places looked up
// once: a paste asks for thousands of cells.
class ShownRecordKeys {
public:
    ShownRecordKeys(const SpreadsheetSheet& table, const std::optional<TableDataWindow>& page)
        : m_table(table)
    {
        if (page && page->tableID == table.id()) {
            m_shown.reserve(page->rows.size());
            for (const TableDataRow& row : page->rows)
                m_shown.insert(row.displayIndex, row.id);
        }
    }

    std::optional<TableCellKey> keyOf(const CellAddress& address) const
    {
        const qint64 headerRows = m_table.usesHeaderRow() ? 1 : 0;
        if (address.column < 1 || address.row < headerRows + 1 || address.column > m_table.fieldIDs().size())
            return std::nullopt;
        const QUuid& fieldID = m_table.fieldIDs().at(address.column - 1);
        if (const auto shown = m_shown.constFind(address.row - headerRows - 1); shown != m_shown.cend())
            return TableCellKey { *shown, fieldID };
        const std::optional<QUuid> recordID = m_table.recordID(address.row);
        if (!recordID)
            return std::nullopt;
        return TableCellKey { *recordID, fieldID };
    }

private:
    const SpreadsheetSheet& m_table;
    QHash<qint64, QUuid> m_shown;
};

std::optional<LinkedRecordTextDescriptor> linkedRecordTextDescriptor(
    const SpreadsheetSheet& table, const CellAddress& address, const QString& text)
{
    const FieldOptions options = table.fieldOptions().value(address.column);
    if (!options.linkedRecord || !options.linkedRecord->targetTableID)
        return std::nullopt;
    const std::optional<QUuid> recordID = table.recordID(address.row);
    const std::optional<QUuid> fieldID = table.fieldID(address.column);
    if (!recordID || !fieldID)
        return std::nullopt;
    const LinkedRecordFieldOptions& link = *options.linkedRecord;
    return LinkedRecordTextDescriptor { address, *recordID, *fieldID, *link.targetTableID, link.displayFieldID,
        LinkedRecordTargets::linkedRecordNames(text, link.allowsMultiple) };
}

} // namespace

bool BulkTableEdits::pasteCellValuesThroughEngine(const PasteInput& input)
{
    if (!m_store.editing().usesTableEditEngine() || !m_store.activeProjectID() || input.rows.size() < 2)
        return false;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    // Select options the preview adds stay in this copy; the engine adds its own.
    SpreadsheetSheet working = active;
    QList<CellValueEditDescriptor> descriptors;
    QList<CellAddress> changed;
    CellEditing::CellUpdates shown;
    CellAddress selectionEnd(input.anchorRow, input.anchorColumn);
    const ShownRecordKeys keys(active, m_store.activeTableDataWindow());
    for (qsizetype row = 0; row < input.rows.size(); ++row) {
        const QStringList& texts = input.rows.at(row);
        const QList<CellAddress>& targets = input.targets.value(row);
        for (qsizetype column = 0; column < texts.size() && column < targets.size(); ++column) {
            const QString& text = texts.at(column);
            const CellAddress& address = targets.at(column);
            if (!isRecordRow(active, address.row)
                || !StoreDirtyMarks::isStoredColumn(active.columnType(address.column)))
                return false;
            if (TextServices::trimmed(text).startsWith(QLatin1Char('=')))
                return false;
            const std::optional<TableCellKey> key = keys.keyOf(address);
            if (!key)
                return false;
            descriptors.append({ address, text, key->recordID, key->fieldID });
            changed.append(address);
            if (const ShownValue value = shownValue(text, address.column, working); !value.refused)
                shown.insert(*key, value.cell);
            selectionEnd = address;
        }
    }
    if (descriptors.isEmpty())
        return false;

    TableEditCommand command = newCommand();
    const qsizetype count = descriptors.size();
    command.kind = TableEditCellValues { std::move(descriptors), CellAddress(input.anchorRow, input.anchorColumn),
        selectionEnd, input.registerUndo, input.headerRowSwitch };
    command.changedAddresses = changed;
    command.statusText = input.statusText;
    const TableEditPublishContext context { active };

    m_store.editing().applyCellUpdatesToDataWindow(shown, active.id());
    m_store.setSelectedRange(CellRange(CellAddress(input.anchorRow, input.anchorColumn), selectionEnd));
    const CellAddress anchor(input.anchorRow, input.anchorColumn);
    if (m_store.selectedCell() != anchor) {
        const CellAddress selected = m_store.selectedCell();
        m_store.gridSession().setFormulaText(active.rawValue(selected.row, selected.column));
    } else if (!input.rows.first().isEmpty()) {
        m_store.gridSession().setFormulaText(input.rows.first().first());
    }
    m_store.setStatusText(input.statusText);
    return applyCellEdits(command, cellsMessage(count), context);
}

bool BulkTableEdits::pasteMixedValuesThroughEngine(const PasteInput& input)
{
    if (!m_store.editing().usesTableEditEngine() || !m_store.activeProjectID() || input.rows.size() < 2)
        return false;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    SpreadsheetSheet working = active;
    struct Item {
        CellAddress address;
        QString text;
        SheetColumnType type;
    };
    QList<Item> accepted;
    qsizetype skippedNumbers = 0;
    bool touchesLinks = false;
    for (qsizetype row = 0; row < input.rows.size(); ++row) {
        const QStringList& texts = input.rows.at(row);
        const QList<CellAddress>& targets = input.targets.value(row);
        for (qsizetype column = 0; column < texts.size() && column < targets.size(); ++column) {
            QString text = texts.at(column);
            const CellAddress& address = targets.at(column);
            const bool recordRow = isRecordRow(working, address.row);
            const SheetColumnType type = working.columnType(address.column);
            if (recordRow) {
                switch (type) {
                case SheetColumnType::lookup:
                case SheetColumnType::button:
                case SheetColumnType::createdAt:
                case SheetColumnType::updatedAt:
                    return false;
                case SheetColumnType::singleSelect:
                case SheetColumnType::multiSelect:
                    text = SelectCellText::normalizedSelectText(text, address.column, working).value_or(text);
                    break;
                case SheetColumnType::number:
                    text = TextServices::trimmed(text);
                    if (!text.isEmpty() && !FieldValueValidator::normalizedNumberText(text)) {
                        ++skippedNumbers;
                        continue;
                    }
                    break;
                case SheetColumnType::linkedRecord:
                    touchesLinks = true;
                    break;
                default:
                    break;
                }
            }
            working.setRowCountHint(std::max(working.rowCountHint(), address.row + 20));
            working.setColumnCountHint(std::max(working.columnCountHint(), address.column));
            accepted.append({ address, text, recordRow ? type : SheetColumnType::text });
        }
    }
    if (!touchesLinks)
        return false;
    working.ensureStableIdentifiers();
    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(working);

    QList<CellValueEditDescriptor> cellEdits;
    QList<LinkedRecordTextDescriptor> linkedText;
    QList<LinkedRecordReplacement> linkedReplacements;
    QList<CellAddress> changed;
    CellAddress selectionEnd(input.anchorRow, input.anchorColumn);
    for (const Item& item : std::as_const(accepted)) {
        selectionEnd = item.address;
        if (item.type == SheetColumnType::linkedRecord) {
            const std::optional<QUuid> recordID = working.recordID(item.address.row);
            const std::optional<QUuid> fieldID = working.fieldID(item.address.column);
            if (!recordID || !fieldID)
                continue;
            if (TextServices::trimmed(item.text).isEmpty()) {
                linkedReplacements.append({ *recordID, *fieldID, {} });
            } else if (const auto descriptor = linkedRecordTextDescriptor(working, item.address, item.text)) {
                linkedText.append(*descriptor);
            } else {
                continue;
            }
        } else {
            cellEdits.append({ item.address, item.text, std::nullopt, std::nullopt });
        }
        changed.append(item.address);
    }
    if (linkedText.isEmpty() && linkedReplacements.isEmpty())
        return false;

    TableEditCommand command = newCommand();
    command.workbook = workbook;
    if (!cellEdits.isEmpty())
        command.dirtySet = TableEditCommand::fullSaveDirtySet();
    const qsizetype count = cellEdits.size() + linkedText.size() + linkedReplacements.size();
    command.kind = TableEditMixedCellAndLinkedRecordValues { std::move(cellEdits), std::move(linkedText),
        std::move(linkedReplacements), CellAddress(input.anchorRow, input.anchorColumn), selectionEnd,
        input.registerUndo, input.headerRowSwitch };
    command.changedAddresses = changed;
    command.statusText = skippedNumbers > 0 ? QStringLiteral("Skipped %1 invalid number value%2")
                                                  .arg(skippedNumbers)
                                                  .arg(skippedNumbers == 1 ? QString() : QStringLiteral("s"))
                                            : input.statusText;
    return applyCellEdits(command, cellsMessage(count), TableEditPublishContext { active });
}

bool BulkTableEdits::refreshLinkedRecords(const QString& statusText, const QList<CellAddress>& changedAddresses)
{
    if (!m_store.editing().usesTableEditEngine() || !m_store.activeProjectID())
        return false;
    TableEditCommand command = newCommand();
    command.dirtySet = TableEditCommand::fullSaveDirtySet();
    command.kind = TableEditSaveAndReload {};
    command.changedAddresses = changedAddresses;
    command.statusText = statusText;
    return applyCellEdits(command, QStringLiteral("Refreshing linked records..."),
        TableEditPublishContext { m_store.workbook().activeSheet() });
}

} // namespace zavovoz
