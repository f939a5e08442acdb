// Rollups of the formula evaluator: aggregates over the records of a linked-record field.
#include "Formula/FormulaEvaluator.h"

#include "Support/TextServices.h"

#include <QStringList>

namespace zavovoz {

namespace {

// Formula cells of other tables are read by their stored results; the set must outlive a
// deferred evaluation, hence one shared instance.
const FormulaEvaluator::Formulas& noFormulas()
{
    static const FormulaEvaluator::Formulas empty;
    return empty;
}

// Cuts at each comma and drops pieces that are empty after trimming, so "Ann, ,Bob" gives the two
// names "Ann" and "Bob". An empty cell gives an empty list.
QStringList linkCellNames(const QString& displayText)
{
    QStringList names;
    for (const QString& piece : displayText.split(u',')) {
        QString name = TextServices::trimmed(piece);
        if (!name.isEmpty())
            names.append(std::move(name));
    }
    return names;
}

} // namespace

// Resolves the link field to its target table, collects the linked record ids, then evaluates the
// target field once for each record that has a row. Configuration problems come back as an error
// kind, while a link without records is an empty list.
std::variant<QList<CellValue>, FormulaError::Kind> FormulaEvaluator::rollupValues(const QString& linkField,
    const std::optional<QString>& targetField, qint64 formulaRow, const SpreadsheetSheet& sheet,
    FormulaEvaluationState& state, const Formulas& formulas)
{
    const std::optional<qint64> linkColumn = state.columnIndex(linkField, sheet);
    if (!linkColumn)
        return FormulaError::Kind::unknownField;
    const auto type = sheet.columnTypes().constFind(*linkColumn);
    const auto options = sheet.fieldOptions().constFind(*linkColumn);
    // The order of the tests matters: each iterator is compared with the end before it is
    // dereferenced.
    if (type == sheet.columnTypes().constEnd() || *type != SheetColumnType::linkedRecord
        || options == sheet.fieldOptions().constEnd() || !options->linkedRecord
        || !options->linkedRecord->targetTableID)
        return FormulaError::Kind::invalidRollup;
    const LinkedRecordFieldOptions& link = *options->linkedRecord;
    const SpreadsheetSheet* target = &sheet;
    // A link into its own table keeps the sheet passed in; the pointer comparison further down
    // relies on that.
    if (*link.targetTableID != sheet.id()) {
        const auto found = state.context().sheetsByID.constFind(*link.targetTableID);
        if (found == state.context().sheetsByID.constEnd())
            return FormulaError::Kind::invalidRollup;
        target = &found.value();
    }

    std::optional<QList<QUuid>> recordIDs;
    const auto& linkedTargets = state.context().linkedTargetRecordIDs;
    const std::optional<QUuid> sourceRecord = sheet.recordID(formulaRow);
    const std::optional<QUuid> linkFieldID = sheet.fieldID(*linkColumn);
    if (linkedTargets && sourceRecord && linkFieldID)
        recordIDs = linkedTargets(*sourceRecord, *linkFieldID);
    // Only a missing answer falls back to the displayed names. An empty list from the lookup
    // counts as an answer and leads to no values.
    if (!recordIDs) {
        const QStringList names
            = linkCellNames(sheet.displayValue(std::max<qint64>(formulaRow, 1), std::max<qint64>(*linkColumn, 1)));
        if (names.isEmpty())
            return QList<CellValue>();
        // Column 1 serves when no display field is set or the target lacks it. Field positions
        // start at 0 and columns at 1, so position 2 becomes column 3.
        qint64 displayColumn = 1;
        if (link.displayFieldID) {
            const qsizetype position = target->fieldIDs().indexOf(*link.displayFieldID);
            if (position >= 0)
                displayColumn = position + 1;
        }
        recordIDs = state.recordIDs(names, displayColumn, *target);
    }

    // Without a target field only the number of records matters: three linked records give three
    // empty values.
    if (!targetField)
        return QList<CellValue>(recordIDs->size(), CellValue::empty());
    const std::optional<qint64> targetColumn = state.columnIndex(*targetField, *target);
    if (!targetColumn)
        return FormulaError::Kind::unknownField;
    // The caller's formulas belong to its own sheet, so they are passed on only when the link
    // stays within it.
    const Formulas& targetFormulas = target == &sheet ? formulas : noFormulas();
    QList<CellValue> values;
    values.reserve(recordIDs->size());
    for (const QUuid& recordID : *recordIDs) {
        const std::optional<qint64> row = state.rowIndex(recordID, *target);
        if (!row)
            continue;
        values.append(
            evaluateCell(CellAddress::unclamped(std::max<qint64>(*row, 1), std::max<qint64>(*targetColumn, 1)), *target,
                state, targetFormulas));
    }
    return values;
}

} // namespace zavovoz
