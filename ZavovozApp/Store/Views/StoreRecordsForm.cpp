/*
 * Turns records into form fields and form values back into cells and link lists. Both write paths
 * pass the edit gate, take a copy of the active table and collect text and link assignments from
 * it before anything is written, so both lists are compared with the same state. Texts then go
 * through the paste path and links through the link lists, since a link is stored by record id and
 * not as typed text. Refused values travel in the result and are added to the status text last.
 */
#include "Store/Views/StoreRecords.h"

#include "Model/FieldValueValidator.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Store/Context/CellEditValues.h"
#include "Store/Context/CellWrites.h"
#include "Store/Context/LinkLists.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/EditEngine/PasteInput.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Views/StoreViews.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

QList<RecordViewField> StoreRecords::recordViewFields(const QUuid& recordID) const
{
    // The active sheet is asked for only once the workbook is known to have one.
    if (m_store.workbook().sheets().isEmpty())
        return {};
    const SpreadsheetSheet table = m_store.workbook().activeSheet();
    const std::optional<qint64> row = table.rowForRecordID(recordID);
    if (!row)
        return {};
    return recordViewFields(*row, RecordFieldValues::fromRow, {}, table);
}

// An initial value wins over the cell even when it is an empty string, because the test is whether
// the field id is present. With blank values and no initial value the field's text stays as
// default-constructed.
QList<RecordViewField> StoreRecords::recordViewFields(
    qint64 row, RecordFieldValues values, const QHash<QUuid, QString>& initialValues, const SpreadsheetSheet& sheet)
{
    QList<RecordViewField> fields;
    for (qsizetype index = 0; index < sheet.fieldIDs().size(); ++index) {
        // Field ids are stored by 0-based position, columns count from 1. Skipped columns leave
        // gaps: with only columns 1 and 3 in use, the two fields carry columns 1 and 3, not 1 and
        // 2.
        const qint64 column = index + 1;
        if (!StoreViews::columnHasNameOrData(column, sheet))
            continue;
        RecordViewField field;
        field.id = sheet.fieldIDs().at(index);
        field.column = column;
        field.name = StoreViews::columnTitle(column, sheet);
        field.type = sheet.columnTypes().value(column, SheetColumnType::text);
        // collectAssignments applies the same capability when writing, so a text sent for a field
        // shown as not editable is dropped there without a refusal.
        field.isEditable = capabilities(field.type).acceptsTypedText;
        if (const auto initial = initialValues.constFind(field.id); initial != initialValues.cend())
            field.value = *initial;
        else if (values == RecordFieldValues::fromRow)
            field.value = sheet.rawValue(std::max<qint64>(row, 1), column);
        fields.append(field);
    }
    return fields;
}

QList<StoreRecords::Assignment> StoreRecords::collectAssignments(const RecordFormValues& values, WriteMode mode,
    qint64 row, const SpreadsheetSheet& table, QList<RecordWriteResult::Refusal>& refusals) const
{
    QList<Assignment> assignments;
    for (auto it = values.texts.cbegin(); it != values.texts.cend(); ++it) {
        const qsizetype index = table.fieldIDs().indexOf(it.key());
        if (index < 0)
            continue;
        const Assignment assignment { index + 1, it.key(), it.value(),
            table.columnTypes().value(index + 1, SheetColumnType::text) };
        if (!capabilities(assignment.type).acceptsTypedText)
            continue;
        // When creating, untouched blank fields drop out here, before the type checks, and so
        // produce no refusal. When updating, the comparison is exact: a text emptied by the user
        // differs from a filled cell and goes on, and added spaces count as a change.
        if (mode == WriteMode::create ? TextServices::isBlank(assignment.text)
                                      : assignment.text == table.rawValue(row, assignment.column))
            continue;
        auto refuse = [&](const QString& reason) {
            refusals.append({ assignment.fieldID, StoreViews::columnTitle(assignment.column, table), reason });
        };
        if (assignment.type == SheetColumnType::linkedRecord) {
            // Link texts are display names; only records chosen by id are written.
            if (!values.links.contains(assignment.fieldID))
                refuse(QStringLiteral("Choose linked records in the picker"));
            continue;
        }
        // The normalised number serves only as a test; the text is passed on as it was entered.
        if (assignment.type == SheetColumnType::number && !FieldValueValidator::normalizedNumberText(assignment.text)) {
            refuse(QStringLiteral("Number fields only accept numbers"));
            continue;
        }
        assignments.append(assignment);
    }
    // The form's values are visited by field id, not by column. pasteAssignments and createRecord
    // both take the first assignment as the leftmost one, so this order must hold.
    std::sort(assignments.begin(), assignments.end(),
        [](const Assignment& left, const Assignment& right) { return left.column < right.column; });
    return assignments;
}

QList<StoreRecords::LinkAssignment> StoreRecords::collectLinks(
    const RecordFormValues& values, const std::optional<QUuid>& recordID, const SpreadsheetSheet& table) const
{
    QList<std::pair<qint64, LinkAssignment>> links;
    for (auto it = values.links.cbegin(); it != values.links.cend(); ++it) {
        const qsizetype index = table.fieldIDs().indexOf(it.key());
        if (index < 0 || table.columnType(index + 1) != SheetColumnType::linkedRecord)
            continue;
        // A new record has no links yet, so an empty list in the form counts as unchanged and is
        // left out.
        const QList<QUuid> current
            = recordID ? m_areas.linkLists().linkedTargetRecordIDs(*recordID, it.key()) : QList<QUuid>();
        // The lists are compared with their order, so the same records in another order are a
        // change.
        if (it.value() != current)
            links.append({ index + 1, LinkAssignment { it.key(), it.value() } });
    }
    std::sort(links.begin(), links.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    QList<LinkAssignment> ordered;
    for (const auto& link : std::as_const(links))
        ordered.append(link.second);
    return ordered;
}

// With first record row 2 and a row count of 5, an empty row 4 is reused; if rows 2 to 5 all hold
// data, the result is 6. The first record row is checked even when the row count is smaller.
qint64 StoreRecords::freeRecordRow(const SpreadsheetSheet& table)
{
    // The table in memory holds every record, so an empty row here is empty in the project too.
    const qint64 first = table.firstRecordRow();
    const qint64 last = std::max(first, table.rowCountHint());
    for (qint64 row = first; row <= last; ++row) {
        if (!CellEditValues::rowHasData(row, table))
            return row;
    }
    return table.rowCountHint() + 1;
}

// Builds a paste of one row with a target cell for each text, so the columns need not be adjacent:
// texts for columns 2 and 5 leave 3 and 4 out of the paste. An empty list returns early, which
// lets a form with link changes alone pass through.
void StoreRecords::pasteAssignments(
    const QList<Assignment>& assignments, qint64 row, const QString& statusText, RegisterUndo undo)
{
    if (assignments.isEmpty())
        return;
    PasteInput input;
    QStringList texts;
    QList<TableCell> targets;
    for (const Assignment& assignment : assignments) {
        texts.append(assignment.text);
        targets.append(TableCell(TableRow(row), assignment.column));
    }
    input.rows = { texts };
    input.targets = { targets };
    input.anchorRow = TableRow(row);
    input.anchorColumn = assignments.first().column;
    input.statusText = statusText;
    input.registerUndo = undo;
    m_areas.cellWrites().pasteText(input);
}

// Reads the active table from the store, so a new record's table has to be published first. The
// replacements for all fields are gathered before the single call that writes them.
void StoreRecords::writeLinks(const QUuid& recordID, const QList<LinkAssignment>& links, UndoRecording undo)
{
    const Workbook& workbook = m_store.workbook();
    const SpreadsheetSheet& table = workbook.activeSheet();
    QList<LinkedRecordReplacement> after;
    for (const LinkAssignment& link : links) {
        const qsizetype index = table.fieldIDs().indexOf(link.fieldID);
        const std::optional<LinkedRecordFieldOptions> options = table.fieldOptions().value(index + 1).linkedRecord;
        const std::optional<qsizetype> target
            = options && options->targetTableID ? workbook.indexOfSheet(*options->targetTableID) : std::nullopt;
        if (!target)
            continue;
        const QList<QUuid>& records = workbook.sheets().at(*target).recordIDs();
        QList<QUuid> kept;
        for (const QUuid& id : link.targets) {
            // Unknown ids and repeats are dropped while the order is kept: A, X, A, B with X not
            // in the target table becomes A, B.
            if (records.contains(id) && !kept.contains(id))
                kept.append(id);
        }
        // Compared again after filtering, because a list that differed only by dropped ids now
        // equals the stored one.
        if (kept == m_areas.linkLists().linkedTargetRecordIDs(recordID, link.fieldID))
            continue;
        after.append({ recordID, link.fieldID, kept });
    }
    if (after.isEmpty())
        return;
    m_areas.linkLists().replaceLinkLists(after, undo, QStringLiteral("Link Records"));
}

// Gives, for example, "No record added · not saved: Price (Number fields only accept numbers)".
QString StoreRecords::statusWithRefusals(const QString& statusText, const QList<RecordWriteResult::Refusal>& refusals)
{
    if (refusals.isEmpty())
        return statusText;
    QStringList parts;
    for (const RecordWriteResult::Refusal& refusal : refusals)
        parts.append(refusal.fieldName + QStringLiteral(" (") + refusal.reason + QLatin1Char(')'));
    return statusText + QStringLiteral(" · not saved: ") + parts.join(QStringLiteral(", "));
}

RecordWriteResult StoreRecords::createRecord(const RecordFormValues& values, const QString& statusText)
{
    RecordWriteResult result;
    if (!canWrite())
        return result;
    SpreadsheetSheet table = m_store.workbook().activeSheet();
    // The row passed here is not read in create mode, which tests for blank text instead of
    // comparing cells.
    const QList<Assignment> assignments = collectAssignments(values, WriteMode::create, 1, table, result.refusals);
    QList<LinkAssignment> links = collectLinks(values, std::nullopt, table);
    if (assignments.isEmpty() && links.isEmpty()) {
        if (!result.refusals.isEmpty())
            m_store.setStatusText(statusWithRefusals(QStringLiteral("No record added"), result.refusals));
        return result;
    }
    const qint64 row = freeRecordRow(table);
    // Leaves at least 20 rows after the new record and never lowers the count: row 6 with a count
    // of 5 gives 26, row 4 with a count of 100 stays at 100.
    table.setRowCountHint(std::max(table.rowCountHint(), row + 20));
    table.ensureStableIdentifiers();
    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(table);
    // The paste and the link write take no table argument, so the prepared copy has to be in the
    // store before either runs.
    m_store.setWorkbook(workbook);

    pasteAssignments(assignments, row, statusText, RegisterUndo::no);
    // Read again from the store, as the local copy does not hold what the paste wrote.
    const SpreadsheetSheet& written = m_store.workbook().activeSheet();
    result.recordID = written.recordID(row);
    if (result.recordID)
        writeLinks(*result.recordID, links, UndoRecording::skip);

    // One of the two lists is not empty after the early return above, so taking the first link is
    // valid when there are no texts.
    const qint64 column = !assignments.isEmpty()
        ? assignments.first().column
        : m_store.workbook().activeSheet().fieldIDs().indexOf(links.first().fieldID) + 1;
    m_areas.selection().selectTableCell(TableCell(TableRow(row), column));
    m_store.gridSession().setFormulaText(m_store.workbook().activeSheet().rawValue(row, column));
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(statusWithRefusals(statusText, result.refusals));
    return result;
}

RecordWriteResult StoreRecords::updateRecord(
    const QUuid& recordID, const RecordFormValues& values, const QString& statusText)
{
    RecordWriteResult result;
    if (!canWrite())
        return result;
    const SpreadsheetSheet table = m_store.workbook().activeSheet();
    const std::optional<qint64> row = table.rowForRecordID(recordID);
    if (!row)
        return result;
    // Set before the writes, so an update that finds nothing to change still returns the record's
    // id.
    result.recordID = recordID;
    const QList<Assignment> assignments = collectAssignments(values, WriteMode::update, *row, table, result.refusals);
    const QList<LinkAssignment> links = collectLinks(values, recordID, table);
    pasteAssignments(assignments, *row, statusText, RegisterUndo::yes);
    writeLinks(recordID, links, UndoRecording::record);
    // Set after both writes, so the final text carries the refusals, which the paste was not
    // given.
    m_store.setStatusText(statusWithRefusals(statusText, result.refusals));
    return result;
}

} // namespace zavovoz
