// The active table's columns: their titles, renaming one, the two rules of whether a column is
// in use that the record views and new fields share, and the fields the board menus offer.
#include "Store/Views/StoreViews.h"

#include "Store/Context/CellWrites.h"
#include "Store/Context/SheetCommand.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Saving/StoreTextHelpers.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Undo/UndoRecording.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Blank, or the name a new column is given ("Field 3" for column 3).
bool isPlaceholderName(qint64 column, const SpreadsheetSheet& table)
{
    const QString name = TextServices::trimmed(table.fieldName(column));
    return name.isEmpty() || name == QStringLiteral("Field %1").arg(column);
}

bool columnHoldsRecordText(qint64 column, const SpreadsheetSheet& table)
{
    const qint64 first = table.firstRecordRow();
    const qint64 last = std::max(first, table.rowCountHint());
    for (qint64 row = first; row <= last; ++row) {
        const Cell* cell = table.cells().cell(CellAddress::unclamped(row, column));
        if (cell && !cell->rawValue.isBlank())
            return true;
    }
    return false;
}

} // namespace

bool StoreViews::columnHasNameOrData(qint64 column, const SpreadsheetSheet& table)
{
    return !isPlaceholderName(column, table) || columnHoldsRecordText(column, table);
}

bool StoreViews::columnIsUnusedPlaceholder(qint64 column, const SpreadsheetSheet& table)
{
    return table.isColumnUnused(column);
}

QString StoreViews::columnTitle(qint64 column) const { return columnTitle(column, m_store.workbook().activeSheet()); }

QString StoreViews::columnTitle(qint64 column, const SpreadsheetSheet& table)
{
    const qint64 clamped = std::max<qint64>(column, 1);
    // The table's own name of the field when row 1 is a record, so that a record's value is
    // never taken for the field's name.
    const QString name = TextServices::trimmed(table.fieldName(clamped));
    return name.isEmpty() ? CellAddress::columnLetters(clamped) : name;
}

void StoreViews::renameColumn(qint64 column, const QString& name)
{
    if (!m_store.admitChange([this, column, name] { renameColumn(column, name); }))
        return;
    const QString trimmed = TextServices::trimmed(name);
    if (trimmed.isEmpty())
        return;
    const qint64 clamped = std::max<qint64>(column, 1);
    if (m_store.workbook().activeSheet().usesHeaderRow()) {
        // The header row is the table's first row in every view.
        m_areas.cellWrites().setTableCellValue(trimmed, TableCell(TableRow(1), clamped), UndoRecording::record);
        return;
    }
    // Row 1 is a record here: the name goes to the field alone.
    if (!m_store.ensureCanEdit())
        return;
    Workbook workbook = m_store.workbook();
    SpreadsheetSheet table = workbook.activeSheet();
    SheetCommand command;
    command.oldFieldSetup = SheetCommand::FieldSetup::of(table, clamped);
    table.setFieldName(clamped, trimmed);
    if (clamped > table.columnCountHint()) {
        command.oldColumnCountHint = table.columnCountHint();
        command.newColumnCountHint = clamped;
        table.setColumnCountHint(clamped);
        table.ensureStableIdentifiers();
    }
    command.newFieldSetup = SheetCommand::FieldSetup::of(table, clamped);
    workbook.setActiveSheet(table);
    m_store.setWorkbook(workbook);
    m_areas.dirtyMarks().markFieldDirty(clamped, table);
    m_store.setIsDirty(true);
    const QString status = QStringLiteral("Renamed field");
    // Undone like the typed edit of row 1 that renames a field of a table with a header row.
    if (command.newFieldSetup != command.oldFieldSetup) {
        command.actionName = StoreTextHelpers::undoActionName(status);
        m_areas.undoHistory().recordUndoCommand(command);
    }
    m_store.setStatusText(status);
}

QList<ViewFieldChoice> StoreViews::fieldChoices(const QList<QUuid>& selected) const
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const QSet<QUuid> chosen(selected.cbegin(), selected.cend());
    QList<ViewFieldChoice> choices;
    for (qint64 column = 1; column <= table.fieldIDs().size(); ++column) {
        if (!columnHasNameOrData(column, table))
            continue;
        const QUuid& id = table.fieldIDs().at(column - 1);
        choices.append(ViewFieldChoice { id, columnTitle(column), table.columnType(column), chosen.contains(id) });
    }
    return choices;
}

} // namespace zavovoz
