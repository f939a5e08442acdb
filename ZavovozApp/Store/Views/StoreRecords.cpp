#include "Store/Views/StoreRecords.h"

#include "Model/SelectCellText.h"
#include "Model/SheetColumnTypePresentation.h"
#include "Store/Context/CellWrites.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/TextServices.h"

#include <QSet>

namespace zavovoz {

namespace {

std::optional<Cell> recordCellAt(const SpreadsheetSheet& table, const CellAddress& address)
{
    const auto found = table.cells().constFind(address);
    return found == table.cells().cend() ? std::nullopt : std::optional<Cell>(*found);
}

// The cell text under the setup's new options: a label naming an old option takes that
// option's new label, or stays as typed when the option is gone; a label naming no old option
// stays, in a new option's letters when one has it. Each label once.
QString relabelledText(const QString& raw, SheetColumnType type, const QList<SelectOption>& oldOptions,
    const QHash<QUuid, QString>& newLabels)
{
    QStringList labels;
    QSet<QString> taken;
    auto take = [&](const QString& label) {
        const QString key = TextServices::folded(label);
        if (!taken.contains(key)) {
            taken.insert(key);
            labels.append(label);
        }
    };
    for (const QString& label : SelectCellText::selectLabels(raw, type)) {
        const QList<QUuid> named = SelectCellText::selectOptionIDs(label, type, oldOptions);
        if (!named.isEmpty()) {
            if (const auto renamed = newLabels.constFind(named.first()); renamed != newLabels.cend())
                take(*renamed);
            else
                take(label);
            continue;
        }
        QString spelled = label;
        for (auto it = newLabels.cbegin(); it != newLabels.cend(); ++it) {
            if (TextServices::folded(*it) == TextServices::folded(label))
                spelled = *it;
        }
        take(spelled);
    }
    return labels.join(QStringLiteral(", "));
}

// The cell text under the picker's new options: the options its labels named in the old list
// that the new list still has, in their new labels. A label that named no option goes.
QString pickedText(const QString& raw, SheetColumnType type, const QList<SelectOption>& oldOptions,
    const QHash<QUuid, QString>& newLabels)
{
    QStringList labels;
    for (const QUuid& id : SelectCellText::selectOptionIDs(raw, type, oldOptions)) {
        if (const auto label = newLabels.constFind(id); label != newLabels.cend())
            labels.append(*label);
    }
    return labels.join(QStringLiteral(", "));
}

QHash<QUuid, QString> labelsByID(const QList<SelectOption>& options)
{
    QHash<QUuid, QString> labels;
    for (const SelectOption& option : options)
        labels.insert(option.id, option.label);
    return labels;
}

} // namespace

StoreRecords::StoreRecords(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

// --- select options and select cell text ---

bool StoreRecords::isSelectCell(const TableCell& cell) const
{
    if (m_store.workbook().sheets().isEmpty())
        return false;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const auto type = table.columnTypes().constFind(cell.column);
    return cell.row.number() >= table.firstRecordRow() && type != table.columnTypes().cend()
        && SelectCellText::isSelectType(*type);
}

QList<SelectOption> StoreRecords::selectOptions(qint64 column) const
{
    if (m_store.workbook().sheets().isEmpty())
        return {};
    return SelectCellText::normalizedSelectOptions(
        SelectCellText::storedOptions(m_store.workbook().activeSheet(), column));
}

QList<QUuid> StoreRecords::selectedOptionIDs(const TableCell& cell) const
{
    if (!isSelectCell(cell))
        return {};
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    return SelectCellText::selectOptionIDs(table.rawValue(cell.row.number(), cell.column),
        table.columnType(cell.column), SelectCellText::storedOptions(table, cell.column));
}

SelectFieldSetup StoreRecords::selectFieldSetup(qint64 column) const
{
    SelectFieldSetup setup;
    setup.column = column;
    if (m_store.workbook().sheets().isEmpty())
        return setup;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    setup.fieldName = TextServices::trimmed(table.fieldName(column));
    if (setup.fieldName.isEmpty())
        setup.fieldName = QStringLiteral("Field ") + QString::number(column);
    setup.allowsMultiple = table.columnTypes().value(column, SheetColumnType::text) == SheetColumnType::multiSelect;
    setup.options = selectOptions(column);
    return setup;
}

// --- select field and select cell edits ---

bool StoreRecords::canWrite()
{
    if (m_store.workbook().sheets().isEmpty())
        return false;
    // The shell shown while the project opens has no records: a row found free there may not
    // be, so the edit gate refuses these writes until the whole workbook is in.
    return m_store.ensureCanEdit();
}

StoreRecords::ColumnRewrite StoreRecords::rewriteColumn(
    SpreadsheetSheet& table, qint64 column, const std::function<QString(qint64 row, const QString& raw)>& texts) const
{
    ColumnRewrite rewrite;
    for (qint64 row = table.firstRecordRow(); row <= table.rowCountHint(); ++row) {
        const CellAddress address(row, column);
        const std::optional<Cell> old = recordCellAt(table, address);
        const QString text = texts(row, old ? old->rawValue : QString());
        // A cell whose text stays keeps what else it holds.
        if (old ? old->rawValue == text : text.isEmpty())
            continue;
        const std::optional<Cell> cell = text.isEmpty() ? std::nullopt : std::optional(Cell::fromRawValue(text));
        rewrite.before.insert(address, CellSnapshot { old });
        rewrite.after.insert(address, CellSnapshot { cell });
        if (cell)
            table.mutableCells().insert(address, *cell);
        else
            table.mutableCells().remove(address);
    }
    return rewrite;
}

void StoreRecords::publishSelectEdit(SpreadsheetSheet& table, const ColumnRewrite& rewrite)
{
    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(table);
    m_store.setWorkbook(workbook);
    m_areas.cellWrites().showInLoadedRows(rewrite.after);
    m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText());
    m_store.setIsDirty(true);
}

void StoreRecords::updateSelectCell(
    const QList<QUuid>& selectedOptionIDs, const QList<SelectOption>& options, const TableCell& cell)
{
    if (!m_store.admitChange(
            [this, selectedOptionIDs, options, cell] { updateSelectCell(selectedOptionIDs, options, cell); }))
        return;
    if (!canWrite() || !isSelectCell(cell))
        return;
    const qint64 row = cell.row.number();
    const qint64 column = cell.column;
    const SpreadsheetSheet previous = m_store.workbook().activeSheet();
    SpreadsheetSheet table = previous;
    const SheetColumnType type = table.columnType(column);
    const QList<SelectOption> oldOptions = SelectCellText::storedOptions(table, column);
    const QList<SelectOption> newOptions = SelectCellText::normalizedSelectOptions(options);
    const QHash<QUuid, QString> newLabels = labelsByID(newOptions);

    QStringList chosen;
    for (const QUuid& id : SelectCellText::uniqueOptionIDs(selectedOptionIDs)) {
        if (newLabels.contains(id))
            chosen.append(newLabels.value(id));
    }
    if (type == SheetColumnType::singleSelect && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    const QString edited = chosen.join(QStringLiteral(", "));

    SelectCellText::writeOptions(table, column, newOptions);
    if (row > table.rowCountHint()) {
        table.setRowCountHint(row + 20);
        table.ensureStableIdentifiers();
    }
    const ColumnRewrite rewrite = rewriteColumn(table, column, [&](qint64 at, const QString& raw) {
        return at == row ? edited : pickedText(raw, type, oldOptions, newLabels);
    });
    QSet<CellAddress> changed;
    for (auto it = rewrite.after.cbegin(); it != rewrite.after.cend(); ++it)
        changed.insert(it.key());
    m_areas.recalculation().recalculateFormulasAfterEdit(table, changed);
    m_areas.dirtyMarks().markChangedCellsDirty(rewrite.before, rewrite.after, table);
    m_areas.dirtyMarks().markFieldDirty(column, table);
    m_areas.selection().selectTableCell(cell);
    publishSelectEdit(table, rewrite);

    const bool cleared = edited.isEmpty();
    if (!rewrite.before.isEmpty()) {
        SheetCommand command;
        command.oldCells = rewrite.before;
        command.newCells = rewrite.after;
        command.actionName = cleared ? QStringLiteral("Clear Select") : QStringLiteral("Update Select");
        m_areas.undoHistory().recordUndoCommand(command);
    }
    m_store.setStatusText(cleared ? QStringLiteral("Cleared select") : QStringLiteral("Updated select"));
    // Record-change automations see a picker's commit as they see a typed select edit: at once.
    if (!rewrite.before.isEmpty())
        m_store.automationServices().triggerAutomationsForChangedCells(previous, changed.values());
}

void StoreRecords::configureSelectField(const SelectFieldSetup& setup)
{
    if (!m_store.admitChange([this, setup] { configureSelectField(setup); }) || !canWrite())
        return;
    const qint64 column = std::max<qint64>(setup.column, 1);
    SpreadsheetSheet table = m_store.workbook().activeSheet();
    const SheetCommand::FieldSetup oldSetup = SheetCommand::FieldSetup::of(table, column);
    const QList<SelectOption> oldOptions = SelectCellText::storedOptions(table, column);
    const QList<SelectOption> newOptions = SelectCellText::normalizedSelectOptions(setup.options);
    const SheetColumnType type = setup.allowsMultiple ? SheetColumnType::multiSelect : SheetColumnType::singleSelect;

    QString name = TextServices::trimmed(setup.fieldName);
    if (name.isEmpty())
        name = presentation(type).title;
    SheetCommand::CellSnapshots headerBefore;
    SheetCommand::CellSnapshots headerAfter;
    if (table.usesHeaderRow() && table.fieldName(column) != name) {
        // With a header row the name is row 1's cell; without one, row 1 is a record and keeps its value.
        headerBefore.insert(CellAddress(1, column), CellSnapshot { recordCellAt(table, CellAddress(1, column)) });
        headerAfter.insert(CellAddress(1, column), CellSnapshot { Cell::fromRawValue(name) });
    }
    table.setFieldName(column, name);
    table.mutableColumnTypes().insert(column, type);
    SelectCellText::writeOptions(table, column, newOptions);
    if (column > table.columnCountHint()) {
        table.setColumnCountHint(column);
        table.ensureStableIdentifiers();
    }
    const QHash<QUuid, QString> newLabels = labelsByID(newOptions);
    ColumnRewrite rewrite = rewriteColumn(
        table, column, [&](qint64, const QString& raw) { return relabelledText(raw, type, oldOptions, newLabels); });
    m_areas.recalculation().recalculateSheetFormulas(table);
    m_store.markFullSaveRequired();
    publishSelectEdit(table, rewrite);

    const SheetCommand::FieldSetup newSetup = SheetCommand::FieldSetup::of(table, column);
    if (!rewrite.before.isEmpty() || !headerBefore.isEmpty() || newSetup != oldSetup) {
        SheetCommand command;
        command.oldCells = rewrite.before;
        command.newCells = rewrite.after;
        command.oldCells.insert(headerBefore);
        command.newCells.insert(headerAfter);
        command.oldFieldSetup = oldSetup;
        command.newFieldSetup = newSetup;
        command.actionName = QStringLiteral("Configure Select");
        m_areas.undoHistory().recordUndoCommand(command);
    }
    m_store.setStatusText(QStringLiteral("Select field configured"));
}

} // namespace zavovoz
