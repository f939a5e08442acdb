// The batch roads of a multi-row paste and the linked-record refresh: each describes its edit
// as one command for the table edit engine, or answers false with nothing changed.
#include "Store/Editing/BulkTableEdits.h"

#include "Model/FieldValueValidator.h"
#include "Model/SelectCellText.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Context/CellEditValues.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/EditEngine/TableEditEngine.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Editing/PastedCellValues.h"
#include "Store/Links/StoreLinkText.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Support/PoolTask.h"
#include "Support/TextServices.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QThreadPool>

namespace zavovoz {

namespace {

bool isPastedRecordRow(const SpreadsheetSheet& table, qint64 row) { return row >= table.firstRecordRow(); }

QString cellsMessage(qsizetype count) { return QStringLiteral("Applying %1 cells...").arg(count); }

struct MixedPasteItem {
    CellAddress address;
    QString text;
    SheetColumnType type;
};

struct MixedPastePlan {
    QList<MixedPasteItem> accepted;
    qsizetype skippedNumbers = 0;
    bool touchesLinks = false;
};

struct MixedPasteEdits {
    QList<CellValueEditDescriptor> cellEdits;
    QList<LinkedRecordTextDescriptor> linkedText;
    QList<LinkedRecordReplacement> linkedReplacements;
    QList<CellAddress> changed;
    CellAddress selectionEnd;
};

// A record cell's pasted text as the column keeps it; none for a number that does not read.
std::optional<QString> pastedRecordText(
    SheetColumnType type, const QString& text, qint64 column, SpreadsheetSheet& working)
{
    switch (type) {
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
        return SelectCellText::normalizedSelectText(text, column, working).value_or(text);
    case SheetColumnType::number: {
        const QString trimmed = TextServices::trimmed(text);
        if (!trimmed.isEmpty() && !FieldValueValidator::normalizedNumberText(trimmed))
            return std::nullopt;
        return trimmed;
    }
    case SheetColumnType::linkedRecord:
    case SheetColumnType::text:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::boolean:
    case SheetColumnType::formula:
    case SheetColumnType::lookup:
    case SheetColumnType::button:
    case SheetColumnType::file:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        break;
    }
    return text;
}

// The pasted cells `working` takes, grown to hold them; none when a record cell takes no
// entered value, which leaves the paste to the in-memory road.
std::optional<MixedPastePlan> planMixedPaste(const PasteInput& input, SpreadsheetSheet& working)
{
    MixedPastePlan plan;
    for (qsizetype row = 0; row < input.rows.size(); ++row) {
        const QStringList& texts = input.rows.at(row);
        const QList<CellAddress>& targets = input.targets.value(row);
        for (qsizetype column = 0; column < texts.size() && column < targets.size(); ++column) {
            QString text = texts.at(column);
            const CellAddress& address = targets.at(column);
            const bool recordRow = isPastedRecordRow(working, address.row);
            const SheetColumnType type = working.columnType(address.column);
            if (recordRow && !capabilities(type).takesEnteredValues())
                return std::nullopt;
            if (recordRow) {
                const std::optional<QString> kept = pastedRecordText(type, text, address.column, working);
                if (!kept) {
                    ++plan.skippedNumbers;
                    continue;
                }
                text = *kept;
                plan.touchesLinks = plan.touchesLinks || type == SheetColumnType::linkedRecord;
            }
            working.setRowCountHint(std::max(working.rowCountHint(), address.row + 20));
            working.setColumnCountHint(std::max(working.columnCountHint(), address.column));
            plan.accepted.append({ address, text, recordRow ? type : SheetColumnType::text });
        }
    }
    return plan;
}

// The accepted cells as the engine's descriptors; link cells whose names find no record and
// cells of rows or fields without identity are left out.
void describeMixedPaste(const QList<MixedPasteItem>& accepted, const SpreadsheetSheet& working,
    const StoreLinkText& linkText, MixedPasteEdits& edits)
{
    for (const MixedPasteItem& item : accepted) {
        edits.selectionEnd = item.address;
        if (item.type == SheetColumnType::linkedRecord) {
            const std::optional<QUuid> recordID = working.recordID(item.address.row);
            const std::optional<QUuid> fieldID = working.fieldID(item.address.column);
            if (!recordID || !fieldID)
                continue;
            if (TextServices::trimmed(item.text).isEmpty()) {
                edits.linkedReplacements.append({ *recordID, *fieldID, {} });
            } else if (const auto descriptor
                = linkText.linkedRecordTextDescriptor(TableCell::inTable(item.address), item.text, working)) {
                edits.linkedText.append(*descriptor);
            } else {
                continue;
            }
        } else {
            edits.cellEdits.append({ item.address, item.text, std::nullopt, std::nullopt });
        }
        edits.changed.append(item.address);
    }
}

// Most pastes touch no linked-record cell; they are told apart before anything is built.
bool touchesLinkedRecordCells(const PasteInput& input, const SpreadsheetSheet& table)
{
    for (qsizetype row = 0; row < input.rows.size(); ++row) {
        const QList<CellAddress>& targets = input.targets.value(row);
        const qsizetype cells = std::min(input.rows.at(row).size(), targets.size());
        for (qsizetype column = 0; column < cells; ++column) {
            const CellAddress& address = targets.at(column);
            if (isPastedRecordRow(table, address.row)
                && table.columnType(address.column) == SheetColumnType::linkedRecord)
                return true;
        }
    }
    return false;
}

} // namespace

bool BulkTableEdits::pasteCellValuesThroughEngine(const PasteInput& input)
{
    if (!m_areas.editing().usesTableEditEngine() || !m_store.activeProjectID() || input.rows.size() < 2)
        return false;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const PastedCellValues pasted(input, active, m_store.activeTableDataWindow());
    const std::optional<PastedCellValues::Check> checked = pasted.check();
    if (!checked)
        return false;

    // The targets are the table's cells; the selection is kept as the grid shows them.
    const CellAddress anchor
        = m_areas.selection().shownCell(TableCell(TableRow(input.anchorRow), input.anchorColumn), active).address();
    const CellAddress selectionEnd
        = m_areas.selection().shownCell(TableCell::inTable(checked->selectionEnd), active).address();
    TableEditCommand command = newCommand();
    command.kind = TableEditCellValues { {}, anchor, selectionEnd, input.registerUndo, input.headerRowSwitch };
    command.statusText = input.statusText;
    const TableEditPublishContext context { active };

    // Tens of thousands of cells take longer to describe than a frame lasts: the engine's
    // descriptors and the overlay of the rows beyond the loaded page are built off the main
    // thread, while the page shows the paste at once. They are built apart, so that the
    // engine waits for its descriptors only.
    const QString now = CellEditing::updatedAtText(QDateTime::currentDateTimeUtc());
    QThreadPool& pool = *QThreadPool::globalInstance();
    const QFuture<PastedCellValues::Built> cells = PoolTask::run(pool, [pasted] { return pasted.build(); });
    const QFuture<PastedCellValues::CellUpdates> shown
        = PoolTask::run(pool, [pasted, now] { return pasted.shownCells(now); });

    m_areas.editing().applyCellUpdatesToDataWindow(checked->shownOnPage, active.id());
    m_store.setSelectedRange(CellRange(anchor, selectionEnd));
    if (m_store.selectedCell() != anchor) {
        m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText());
    } else if (!input.rows.first().isEmpty()) {
        m_store.gridSession().setFormulaText(input.rows.first().first());
    }
    m_store.setStatusText(input.statusText);
    if (!queueCellEdits(command, cellsMessage(checked->count), context, cells))
        return false;
    overlayPastedCells(command.operationID, active.id(), shown);
    return true;
}

void BulkTableEdits::overlayPastedCells(
    const QUuid& operationID, const QUuid& tableID, const QFuture<PastedCellValues::CellUpdates>& cells)
{
    m_pastedCellsWatcher = std::make_unique<QFutureWatcher<PastedCellValues::CellUpdates>>();
    QFutureWatcher<PastedCellValues::CellUpdates>* watcher = m_pastedCellsWatcher.get();
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, m_store.storeObject(), [this, watcher, operationID, tableID] {
            // Only while the paste is still on its way: once published, cancelled or replaced,
            // the rows follow the workbook again.
            const std::optional<BulkTableEditState>& banner = m_store.gridSession().bulkTableEditState();
            if (banner && banner->id == operationID && watcher->future().resultCount() > 0)
                m_store.applyOptimisticCells(tableID, watcher->result());
            if (m_pastedCellsWatcher.get() == watcher)
                m_pastedCellsWatcher.release()->deleteLater();
        });
    watcher->setFuture(cells);
}

bool BulkTableEdits::pasteMixedValuesThroughEngine(const PasteInput& input)
{
    if (!m_areas.editing().usesTableEditEngine() || !m_store.activeProjectID() || input.rows.size() < 2)
        return false;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    if (!touchesLinkedRecordCells(input, active))
        return false;
    SpreadsheetSheet working = active;
    const std::optional<MixedPastePlan> plan = planMixedPaste(input, working);
    if (!plan || !plan->touchesLinks)
        return false;
    working.ensureStableIdentifiers();
    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(working);

    MixedPasteEdits edits;
    edits.selectionEnd = CellAddress(input.anchorRow, input.anchorColumn);
    describeMixedPaste(plan->accepted, working, m_areas.links().text(), edits);
    if (edits.linkedText.isEmpty() && edits.linkedReplacements.isEmpty())
        return false;

    TableEditCommand command = newCommand();
    command.workbook = workbook;
    if (!edits.cellEdits.isEmpty())
        command.dirtySet = TableEditCommand::fullSaveDirtySet();
    const qsizetype count = edits.cellEdits.size() + edits.linkedText.size() + edits.linkedReplacements.size();
    command.kind = TableEditMixedCellAndLinkedRecordValues { std::move(edits.cellEdits), std::move(edits.linkedText),
        std::move(edits.linkedReplacements),
        m_areas.selection().shownCell(TableCell(TableRow(input.anchorRow), input.anchorColumn), active).address(),
        m_areas.selection().shownCell(TableCell::inTable(edits.selectionEnd), active).address(), input.registerUndo,
        input.headerRowSwitch };
    command.changedAddresses = edits.changed;
    command.statusText = plan->skippedNumbers > 0
        ? QStringLiteral("Skipped %1 invalid number value%2")
              .arg(plan->skippedNumbers)
              .arg(plan->skippedNumbers == 1 ? QString() : QStringLiteral("s"))
        : input.statusText;
    return applyCellEdits(command, cellsMessage(count), TableEditPublishContext { active });
}

bool BulkTableEdits::refreshLinkedRecords(const QString& statusText, const QList<CellAddress>& changedAddresses)
{
    if (!m_areas.editing().usesTableEditEngine() || !m_store.activeProjectID())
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
