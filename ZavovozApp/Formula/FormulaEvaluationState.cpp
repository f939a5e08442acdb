/*
 * Holds the lookups behind one evaluation pass: value caches per table, and name indexes built
 * when first asked for and then reused. Nothing here refreshes an index, which is why the tables
 * must stay unchanged during the pass. Field and display names are looked up through the same
 * folded key.
 */
#include "Formula/FormulaEvaluationState.h"

#include "Support/TextServices.h"

#include <QHashFunctions>

namespace zavovoz {

size_t qHash(const FormulaEvaluationState::SheetKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.sheetID, key.address.row, key.address.column);
}

FormulaEvaluationState::FormulaEvaluationState(FormulaEvaluationContext context)
    : m_context(std::move(context))
{
}

// The slow path of valuesOf, creating an empty cache for a new table. Pointer and id must change
// together, since valuesOf trusts the pair; the pointer survives later insertions because
// unordered_map does not move its elements.
FormulaEvaluationState::ValueCache& FormulaEvaluationState::lookUpValues(const QUuid& sheetID)
{
    m_lastValues = &m_valueCaches[sheetID];
    m_lastSheetID = sheetID;
    return *m_lastValues;
}

void FormulaEvaluationState::reserveValues(const QUuid& sheetID, qsizetype count) { valuesOf(sheetID).reserve(count); }

QString FormulaEvaluationState::nameKey(QStringView name) { return SheetFieldNameIndex::foldedName(name); }

// The reference points into a QHash, so do not hold it across a request for another table, whose
// insertion may move the entries.
const SheetFieldNameIndex::Index& FormulaEvaluationState::fieldColumnIndex(const SpreadsheetSheet& sheet)
{
    auto it = m_fieldColumnIndexes.find(sheet.id());
    if (it == m_fieldColumnIndexes.end())
        it = m_fieldColumnIndexes.insert(sheet.id(), SheetFieldNameIndex::build(sheet));
    return it.value();
}

std::optional<qint64> FormulaEvaluationState::columnIndex(QStringView fieldName, const SpreadsheetSheet& sheet)
{
    const SheetFieldNameIndex::Index& index = fieldColumnIndex(sheet);
    const auto it = index.constFind(nameKey(fieldName));
    if (it == index.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<qint64> FormulaEvaluationState::rowIndex(const QUuid& recordID, const SpreadsheetSheet& sheet)
{
    // The table's own index is kept with its record list and shared by its copies, so a pass
    // after an edit finds it built rather than hashing every record again.
    return sheet.rowForRecordID(recordID);
}

const QHash<QString, QList<QUuid>>& FormulaEvaluationState::displayNameIndex(
    const SpreadsheetSheet& sheet, qint64 displayColumn)
{
    auto it = m_displayNameRecordIndexes.find(sheet.id());
    if (it != m_displayNameRecordIndexes.end())
        return it.value();
    QHash<QString, QList<QUuid>> index;
    const QList<QUuid>& ids = sheet.recordIDs();
    // Record i sits in row i + firstRow: with a header row, record 0 is in row 2.
    const qint64 firstRow = sheet.usesHeaderRow() ? 2 : 1;
    // A display column below 1 is read as column 1.
    const qint64 column = displayColumn < 1 ? 1 : displayColumn;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto cell = sheet.cells().constFind(CellAddress::unclamped(i + firstRow, column));
        // Records with a missing or blank display cell are left out, so no name can find them.
        if (cell == sheet.cells().constEnd())
            continue;
        const QString text = cell->withShownText([](QStringView shown) { return TextServices::trimmed(shown); });
        if (text.isEmpty())
            continue;
        // Records showing the same text share one list, in the table's record order.
        index[TextServices::folded(text)].append(ids[i]);
    }
    return m_displayNameRecordIndexes.insert(sheet.id(), std::move(index)).value();
}

// Results follow the order of the names, and unknown or blank names add nothing. Duplicates are
// kept: if records 1 and 3 both show "A", the names "A", "A" give 1, 3, 1, 3.
QList<QUuid> FormulaEvaluationState::recordIDs(
    const QStringList& displayNames, qint64 displayColumn, const SpreadsheetSheet& sheet)
{
    const QHash<QString, QList<QUuid>>& index = displayNameIndex(sheet, displayColumn);
    QList<QUuid> result;
    for (const QString& name : displayNames) {
        const QString key = nameKey(name);
        if (key.isEmpty())
            continue;
        const auto it = index.constFind(key);
        if (it != index.constEnd())
            result.append(it.value());
    }
    return result;
}

} // namespace zavovoz
