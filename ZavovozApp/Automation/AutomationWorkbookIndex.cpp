/*
 * Answers a run's repeated lookups over one workbook from kept entries instead of searching the
 * tables each time. Lookups by table go through entry, which builds a table's maps on first use;
 * the set of non-blank rows joins them when it is first needed. Kept entries do not notice writes,
 * so refreshRecords has to follow appended records and refreshRow a written row before the next
 * lookup relies on them. Formula notes are matched by cells revision and step checks by the
 * workbook's shape, so a change there is noticed when they are asked for.
 */
#include "Automation/AutomationWorkbookIndex.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The computed value decides only for a cell whose raw text is blank.
bool hasText(const Cell& cell)
{
    if (!cell.rawValue.isBlank())
        return true;
    const std::optional<QString>& computed = cell.computedValue();
    return computed && !TextServices::isBlank(*computed);
}

// Positions count from 0 and rows from the first record row: with one header row, first is 2 and
// position 3 becomes row 5. Starting at a later position lets a refresh map just the new tail.
void mapRecords(AutomationWorkbookIndex::TableIndex& entry, const SpreadsheetSheet& sheet, qsizetype from)
{
    const QList<QUuid>& records = sheet.recordIDs();
    const qint64 first = sheet.firstRecordRow();
    // A repeated identifier takes its later position.
    for (qsizetype position = from; position < records.size(); ++position)
        entry.rowByRecordID.insert(records.at(position), position + first);
    entry.knownRecordCount = records.size();
}

} // namespace

// The pointer leads into m_tablesByID and holds only until the next insertion, which may move the
// entries, so callers use it at once or copy from it. An unknown table leaves nothing behind, and
// a later call looks for it again.
AutomationWorkbookIndex::TableIndex* AutomationWorkbookIndex::entry(const QUuid& tableID, const Workbook& workbook)
{
    auto found = m_tablesByID.find(tableID);
    if (found != m_tablesByID.end())
        return &found.value();
    const std::optional<qsizetype> position = workbook.indexOfSheet(tableID);
    if (!position)
        return nullptr;
    const SpreadsheetSheet& sheet = workbook.sheets().at(*position);
    TableIndex built;
    built.sheetIndex = *position;
    // The table's index keeps a repeated identifier's first position, this one its later: take
    // it only where none repeats (as many positions as records).
    std::shared_ptr<const QHash<QUuid, qsizetype>> positions = sheet.recordPositions();
    // Identifiers A, B, A give 2 positions for 3 records, so an own map is built in which A
    // answers its third position. Equal sizes mean that first and later position are the same, and
    // the table's map can be shared without copying it.
    if (positions->size() == sheet.recordIDs().size()) {
        built.sharedPositions = std::move(positions);
        built.sharedFirstRow = sheet.firstRecordRow();
        built.knownRecordCount = sheet.recordIDs().size();
    } else {
        built.rowByRecordID.reserve(sheet.recordIDs().size());
        mapRecords(built, sheet, 0);
    }
    const QList<QUuid>& fields = sheet.fieldIDs();
    built.columnByFieldID.reserve(fields.size());
    // Columns count from 1, so the field at position 0 is column 1.
    for (qsizetype position = 0; position < fields.size(); ++position)
        built.columnByFieldID.insert(fields.at(position), position + 1);
    return &m_tablesByID.insert(tableID, std::move(built)).value();
}

std::optional<qint64> AutomationWorkbookIndex::TableIndex::rowOf(const QUuid& recordID) const
{
    // Records refreshed in come after those the entry was built with.
    const auto row = rowByRecordID.constFind(recordID);
    if (row != rowByRecordID.cend())
        return *row;
    // The shared map holds positions from 0, whereas rowByRecordID holds finished rows, so the
    // first record row is added here: position 3 with first row 2 gives row 5.
    if (sharedPositions) {
        const auto position = sharedPositions->constFind(recordID);
        if (position != sharedPositions->cend())
            return *position + sharedFirstRow;
    }
    return std::nullopt;
}

const SpreadsheetSheet* AutomationWorkbookIndex::sheetOf(
    const TableIndex& entry, const QUuid& tableID, const Workbook& workbook)
{
    // Never read another table's data through a stale position.
    if (entry.sheetIndex < 0 || entry.sheetIndex >= workbook.sheets().size())
        return nullptr;
    const SpreadsheetSheet& sheet = workbook.sheets().at(entry.sheetIndex);
    return sheet.id() == tableID ? &sheet : nullptr;
}

// Hands out a copy, so a refresh made afterwards does not show in it.
std::optional<AutomationWorkbookIndex::TableIndex> AutomationWorkbookIndex::tableIndex(
    const QUuid& tableID, const Workbook& workbook)
{
    const TableIndex* found = entry(tableID, workbook);
    return found ? std::optional<TableIndex>(*found) : std::nullopt;
}

std::optional<qsizetype> AutomationWorkbookIndex::sheetIndex(const QUuid& tableID, const Workbook& workbook)
{
    const TableIndex* found = entry(tableID, workbook);
    return found ? std::optional<qsizetype>(found->sheetIndex) : std::nullopt;
}

std::optional<qint64> AutomationWorkbookIndex::recordRow(
    const QUuid& recordID, const QUuid& tableID, const Workbook& workbook)
{
    const TableIndex* found = entry(tableID, workbook);
    if (!found)
        return std::nullopt;
    return found->rowOf(recordID);
}

std::optional<qint64> AutomationWorkbookIndex::fieldColumn(
    const QUuid& fieldID, const QUuid& tableID, const Workbook& workbook)
{
    const TableIndex* found = entry(tableID, workbook);
    if (!found)
        return std::nullopt;
    const auto column = found->columnByFieldID.constFind(fieldID);
    return column == found->columnByFieldID.cend() ? std::nullopt : std::optional<qint64>(*column);
}

bool AutomationWorkbookIndex::containsRecord(const QUuid& recordID, const QUuid& tableID, const Workbook& workbook)
{
    const TableIndex* found = entry(tableID, workbook);
    return found && found->hasRecord(recordID);
}

// Goes by cell text and not by record identifiers. The row is not reserved: until a write to it is
// followed by refreshRow, the next call gives the same row again.
std::optional<qint64> AutomationWorkbookIndex::nextRecordRow(const QUuid& tableID, const Workbook& workbook)
{
    const TableIndex* found = entry(tableID, workbook);
    if (!found)
        return std::nullopt;
    const SpreadsheetSheet* sheet = sheetOf(*found, tableID, workbook);
    if (!sheet)
        return std::nullopt;
    const qint64 first = sheet->firstRecordRow();
    const qint64 last = std::max(sheet->rowCountHint(), first);
    const QSet<qint64> filled = cachedNonBlankRows(tableID, *sheet);
    if (filled.isEmpty())
        return first;
    // With first row 2 and a row count of 5, filled rows 2, 3 and 5 give row 4; when 2 to 5 are
    // all filled, the loop ends and the answer is 6.
    for (qint64 row = first; row <= last; ++row) {
        if (!filled.contains(row))
            return row;
    }
    return std::max(sheet->rowCountHint() + 1, first);
}

void AutomationWorkbookIndex::refreshRecords(const QUuid& tableID, const Workbook& workbook)
{
    const auto found = m_tablesByID.find(tableID);
    if (found == m_tablesByID.end())
        return;
    const SpreadsheetSheet* sheet = sheetOf(found.value(), tableID, workbook);
    // Only growth in the number of records is picked up: with 3 known and 5 now, positions 3 and 4
    // are mapped. Records removed or reordered leave the entry as it was built.
    if (!sheet || sheet->recordIDs().size() <= found->knownRecordCount)
        return;
    mapRecords(found.value(), *sheet, found->knownRecordCount);
}

void AutomationWorkbookIndex::refreshRow(qint64 row, const QUuid& tableID, const Workbook& workbook)
{
    const auto found = m_tablesByID.find(tableID);
    // Without a kept set there is nothing to correct, because the first scan will read the cells
    // as they are then.
    if (found == m_tablesByID.end() || !found->nonBlankRows)
        return;
    const SpreadsheetSheet* sheet = sheetOf(found.value(), tableID, workbook);
    if (!sheet)
        return;
    // Reads one row instead of scanning the table again. A row that has become blank leaves the
    // set, so nextRecordRow can offer it.
    if (isBlankRow(row, *sheet))
        found->nonBlankRows->remove(row);
    else
        found->nonBlankRows->insert(row);
}

// A note of this run with another revision does not settle the answer, since the registry may know
// the present one.
bool AutomationWorkbookIndex::isKnownFormulaFree(const SpreadsheetSheet& sheet) const
{
    const quint64 revision = sheet.cellsRevision();
    const auto found = m_formulaFreeRevisions.constFind(sheet.id());
    if (found != m_formulaFreeRevisions.cend() && *found == revision)
        return true;
    // The next run over the content the last one left (a pass's next chunk) finds it there.
    return FormulaEngineRegistry::shared().isKnownFormulaFree(sheet.id(), revision);
}

void AutomationWorkbookIndex::noteFormulaFree(const SpreadsheetSheet& sheet)
{
    const quint64 revision = sheet.cellsRevision();
    m_formulaFreeRevisions.insert(sheet.id(), revision);
    FormulaEngineRegistry::shared().noteFormulaFree(sheet.id(), revision);
}

bool AutomationWorkbookIndex::keepsCheckedShape(const Workbook& workbook)
{
    const QList<SpreadsheetSheet>& sheets = workbook.sheets();
    // Tables are compared position by position, so moving a table drops the checks just as a
    // changed field does.
    bool same = m_checkedAutomations == workbook.automations() && m_checkedShape.size() == sheets.size();
    for (qsizetype position = 0; same && position < sheets.size(); ++position) {
        const SpreadsheetSheet& sheet = sheets.at(position);
        const TableShape& shape = m_checkedShape.at(position);
        same = shape.id == sheet.id() && shape.fieldIDs == sheet.fieldIDs() && shape.columnTypes == sheet.columnTypes()
            && shape.fieldOptions == sheet.fieldOptions();
    }
    if (same)
        return true;
    // Checks and shape are replaced together, so that the kept answers belong to the stored shape.
    // A false result therefore means that the memory is now empty and ready for new checks.
    m_stepChecks.clear();
    m_checkedAutomations = workbook.automations();
    m_checkedShape.clear();
    m_checkedShape.reserve(sheets.size());
    for (const SpreadsheetSheet& sheet : sheets)
        m_checkedShape.append({ sheet.id(), sheet.fieldIDs(), sheet.columnTypes(), sheet.fieldOptions() });
    return false;
}

std::optional<AutomationValidation> AutomationWorkbookIndex::rememberedStepCheck(
    const Automation& automation, const AutomationAction& action, const Workbook& workbook)
{
    // With nothing remembered the comparison is skipped and the stored shape stays as it is;
    // rememberStepCheck brings it up to date.
    if (m_stepChecks.isEmpty() || !keepsCheckedShape(workbook))
        return std::nullopt;
    const auto found = m_stepChecks.constFind({ automation.id, action.id });
    // A caller may check an edited copy of a stored automation: only the same one is answered.
    if (found == m_stepChecks.cend() || !(found->action == action) || !(found->automation == automation))
        return std::nullopt;
    return found->validation;
}

void AutomationWorkbookIndex::rememberStepCheck(const Automation& automation, const AutomationAction& action,
    const Workbook& workbook, const AutomationValidation& validation)
{
    // Called for its effect: answers made on a former shape must go before this one is added, or
    // they would later be served as if made on the new shape.
    keepsCheckedShape(workbook);
    m_stepChecks.insert({ automation.id, action.id }, { automation, action, validation });
}

void AutomationWorkbookIndex::forgetFormulaFree(const QUuid& tableID) { m_formulaFreeRevisions.remove(tableID); }

QSet<qint64> AutomationWorkbookIndex::cachedNonBlankRows(const QUuid& tableID, const SpreadsheetSheet& sheet)
{
    // The scanned set is kept only for a table that already has an entry; for another one the
    // result is just returned, and the next call scans again.
    const auto found = m_tablesByID.find(tableID);
    if (found != m_tablesByID.end() && found->nonBlankRows)
        return *found->nonBlankRows;
    QSet<qint64> rows = nonBlankRows(sheet);
    if (found != m_tablesByID.end())
        found->nonBlankRows = rows;
    return rows;
}

QSet<qint64> AutomationWorkbookIndex::nonBlankRows(const SpreadsheetSheet& sheet)
{
    QSet<qint64> rows;
    const qint64 first = sheet.firstRecordRow();
    const qint64 lastColumn = sheet.columnCountHint();
    // Walks the stored cells instead of each row and column, so the cost follows the cells
    // present. A row already found is skipped before its text is examined.
    for (auto it = sheet.cells().cbegin(); it != sheet.cells().cend(); ++it) {
        const CellAddress address = it.key();
        if (address.column < 1 || address.column > lastColumn || address.row < first || rows.contains(address.row))
            continue;
        if (hasText(it.value()))
            rows.insert(address.row);
    }
    return rows;
}

bool AutomationWorkbookIndex::isBlankRow(qint64 row, const SpreadsheetSheet& sheet)
{
    // Row and last column are raised to at least 1, so a column count of 0 still has column 1
    // examined. A cell that is not stored counts as blank.
    const qint64 r = std::max<qint64>(row, 1);
    const qint64 lastColumn = std::max<qint64>(sheet.columnCountHint(), 1);
    for (qint64 column = 1; column <= lastColumn; ++column) {
        const Cell* cell = sheet.cells().cell(CellAddress(r, column));
        if (cell && hasText(*cell))
            return false;
    }
    return true;
}

// The template text itself is the key. The reference leads into m_fieldTemplates and holds only
// until another template is parsed, since an insertion may move the entries.
const AutomationFieldTemplate& AutomationWorkbookIndex::fieldTemplate(const QString& text)
{
    auto found = m_fieldTemplates.find(text);
    if (found == m_fieldTemplates.end())
        found = m_fieldTemplates.insert(text, AutomationTemplateRenderer::parseFields(text));
    return *found;
}

} // namespace zavovoz
