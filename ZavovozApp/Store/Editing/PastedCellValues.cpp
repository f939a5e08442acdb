#include "Store/Editing/PastedCellValues.h"

#include "Model/FieldValueValidator.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Store/EditEngine/TableEditEngine.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Support/TextServices.h"

#include <QSet>

namespace zavovoz {

namespace {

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
    const TableEditEngine::RuledValue ruled
        = TableEditEngine::ruledValue(text, working.columnType(column), column, working);
    if (!ruled.value)
        return { true, {} };
    return { false, Cell::fromRawValue(*ruled.value) };
}

// A select column's shown label depends on the options earlier texts added, so its cells are
// worked through in paste order even where only some are shown.
bool dependsOnEarlierCells(SheetColumnType type)
{
    return type == SheetColumnType::singleSelect || type == SheetColumnType::multiSelect;
}

} // namespace

PastedCellValues::PastedCellValues(
    const PasteInput& input, SpreadsheetSheet table, const std::optional<TableDataWindow>& page)
    : m_rows(input.rows)
    , m_targets(input.targets)
    , m_anchor(input.anchor())
    , m_table(std::move(table))
    , m_headerRows(m_table.usesHeaderRow() ? 1 : 0)
{
    // The targets are the table's own cells; the page's records are looked up once.
    if (page && page->tableID == m_table.id()) {
        m_shownRecords.reserve(page->rows.size());
        for (const TableDataRow& row : page->rows)
            m_shownRecords.insert(row.id);
    }
    const qsizetype fields = m_table.fieldIDs().size();
    m_takenColumns.assign(std::size_t(fields + 1), false);
    for (qsizetype column = 1; column <= fields; ++column)
        m_takenColumns[std::size_t(column)] = StoreDirtyMarks::isStoredColumn(m_table.columnType(column));
}

bool PastedCellValues::takesColumn(qint64 column) const
{
    return column >= 1 && column < qint64(m_takenColumns.size()) && m_takenColumns[std::size_t(column)];
}

std::optional<QUuid> PastedCellValues::recordAt(qint64 row) const
{
    if (row < m_table.firstRecordRow() || row < m_headerRows + 1)
        return std::nullopt;
    return m_table.recordID(row);
}

bool PastedCellValues::isOnPage(const QUuid& recordID) const { return m_shownRecords.contains(recordID); }

std::optional<PastedCellValues::Check> PastedCellValues::check() const
{
    Check result;
    result.selectionEnd = m_anchor;
    SpreadsheetSheet working = m_table;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const QStringList& texts = m_rows.at(row);
        const QList<TableCell>& targets = m_targets.value(row);
        // The cells of one pasted row mostly share a target row: its record is found once.
        qint64 checkedRow = -1;
        std::optional<QUuid> recordID;
        bool onPage = false;
        for (qsizetype column = 0; column < texts.size() && column < targets.size(); ++column) {
            const QString& text = texts.at(column);
            const CellAddress address = targets.at(column).address();
            if (address.row != checkedRow) {
                checkedRow = address.row;
                recordID = recordAt(address.row);
                onPage = recordID && isOnPage(*recordID);
            }
            if (!recordID || !takesColumn(address.column) || TextServices::trimmedView(text).startsWith(u'='))
                return std::nullopt;
            ++result.count;
            result.selectionEnd = targets.at(column);
            if (!onPage && !dependsOnEarlierCells(m_table.columnType(address.column)))
                continue;
            const ShownValue value = shownValue(text, address.column, working);
            if (onPage && !value.refused)
                result.shownOnPage.insert(
                    TableCellKey { *recordID, m_table.fieldIDs().at(address.column - 1) }, value.cell);
        }
    }
    if (result.count == 0)
        return std::nullopt;
    return result;
}

PastedCellValues::Built PastedCellValues::build() const
{
    Built built;
    forEachStoredTarget(
        [&](const CellAddress& address, const QString& text, const QUuid& recordID, const QUuid& fieldID) {
            built.descriptors.append({ address, text, recordID, fieldID });
            built.changed.append(address);
        });
    return built;
}

PastedCellValues::CellUpdates PastedCellValues::shownCells(const QString& updatedAtText) const
{
    CellUpdates shown;
    SpreadsheetSheet working = m_table;
    QSet<QUuid> shownRecords;
    forEachStoredTarget(
        [&](const CellAddress& address, const QString& text, const QUuid& recordID, const QUuid& fieldID) {
            if (const ShownValue value = shownValue(text, address.column, working); !value.refused) {
                shown.insert(TableCellKey { recordID, fieldID }, value.cell);
                shownRecords.insert(recordID);
            }
        });
    // A changed record shows its edit time in its updated-at fields, as a typed edit does.
    const Cell stamp(updatedAtText, updatedAtText);
    for (qsizetype position = 0; position < m_table.fieldIDs().size(); ++position) {
        if (m_table.columnType(position + 1) != SheetColumnType::updatedAt)
            continue;
        for (const QUuid& recordID : std::as_const(shownRecords))
            shown.insert(TableCellKey { recordID, m_table.fieldIDs().at(position) }, stamp);
    }
    return shown;
}

} // namespace zavovoz
