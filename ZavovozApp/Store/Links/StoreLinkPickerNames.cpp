// Record names of link targets: the cached record name index of a target table, the record
// made for a new name, and typed names matched against every record of the target table.
#include "Store/Links/StoreLinkPicker.h"

#include "Links/LinkedRecordNames.h"
#include "Links/RecordNameIndex.h"
#include "Model/Workbook.h"
#include "Store/Context/CellEditValues.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Saving/StoreDirtyMarks.h"

#include <algorithm>

namespace zavovoz {

bool StoreLinkPicker::NameIndexCache::matches(const SpreadsheetSheet& table, qint64 column) const
{
    // Cell revisions are unique in the process, so a table of another project never matches.
    return cellsRevision == table.cellsRevision() && displayColumn == column && usesHeaderRow == table.usesHeaderRow()
        && recordIDs == table.recordIDs();
}

QHash<QString, QUuid> StoreLinkPicker::recordNameIndex(
    const QUuid& tableID, const LinkedRecordFieldOptions& options) const
{
    const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(tableID);
    if (!index)
        return {};
    const SpreadsheetSheet table = m_store.workbook().sheets().at(*index);
    const qint64 column = LinkedRecordNames::displayColumn(options, table);
    // Typing into link cells commits often against one unchanged target table: the index of a
    // large table is built once, not per commit.
    NameIndexCache& cache = m_nameIndexes[tableID];
    if (!cache.matches(table, column))
        cache = NameIndexCache { table.cellsRevision(), column, table.usesHeaderRow(), table.recordIDs(),
            RecordNameIndex::recordIDsByFoldedName(&table, column) };
    return cache.index;
}

std::optional<QUuid> StoreLinkPicker::createRecord(const QString& name, qsizetype tableIndex, qint64 column)
{
    const Workbook& current = m_store.workbook();
    if (tableIndex < 0 || tableIndex >= current.sheets().size())
        return std::nullopt;
    SpreadsheetSheet table = current.sheets().at(tableIndex);
    const qint64 rows = table.rowCountHint();
    const qint64 first = table.firstRecordRow();
    const qint64 last = std::max(first, rows);
    qint64 row = first;
    while (CellEditValues::rowHasData(row, table)) {
        if (row == last) {
            row = rows + 1;
            break;
        }
        ++row;
    }
    const qint64 nameColumn = std::max<qint64>(column, 1);
    table.setRowCountHint(std::max(rows, row + 20));
    table.setColumnCountHint(std::max(table.columnCountHint(), nameColumn));
    table.ensureStableIdentifiers();
    const std::optional<QUuid> recordID = table.recordID(row);
    if (!recordID || !table.fieldID(nameColumn))
        return std::nullopt;

    // The index of a table that only gains this record stays valid with the new name in it.
    const QUuid tableID = table.id();
    const auto cached = m_nameIndexes.find(tableID);
    const bool keepIndex
        = cached != m_nameIndexes.end() && cached->matches(current.sheets().at(tableIndex), nameColumn);

    const Cell cell = Cell::fromRawValue(name);
    table.mutableCells().insert(CellAddress(row, nameColumn), cell);
    Workbook workbook = current;
    workbook.mutableSheets()[tableIndex] = table;
    m_store.setWorkbook(workbook);
    // The whole project is in memory, but only the new record's cell needs saving.
    m_areas.dirtyMarks().markCellDirty(row, nameColumn, cell, table);
    m_store.setIsDirty(true);

    if (keepIndex) {
        const QString key = RecordNameIndex::foldedName(name);
        if (!key.isEmpty() && !cached->index.contains(key))
            cached->index.insert(key, *recordID);
        cached->cellsRevision = table.cellsRevision();
        cached->recordIDs = table.recordIDs();
    } else {
        m_nameIndexes.remove(tableID);
    }
    return recordID;
}

StoreLinkPicker::NameMatches StoreLinkPicker::matchLinkedRecordNames(
    const QStringList& names, const LinkedRecordFieldOptions& options) const
{
    NameMatches matches;
    if (!options.targetTableID || !m_store.workbook().indexOfSheet(*options.targetTableID)) {
        matches.unmatched = names;
        return matches;
    }
    const QHash<QString, QUuid> index = recordNameIndex(*options.targetTableID, options);
    for (const QString& name : names) {
        const auto found = index.constFind(RecordNameIndex::foldedName(name));
        if (found == index.cend())
            matches.unmatched.append(name);
        else if (!matches.matched.contains(*found))
            matches.matched.append(*found);
    }
    return matches;
}

QString StoreLinkPicker::unmatchedLinkedRecordNamesMessage(
    const QStringList& names, const std::optional<QUuid>& targetTableID) const
{
    QString table = QStringLiteral("the linked table");
    if (targetTableID) {
        if (const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(*targetTableID))
            table = m_store.workbook().sheets().at(*index).name();
    }
    if (names.size() == 1)
        return QStringLiteral("No record named \u201C") + names.first() + QStringLiteral("\u201D in ") + table;
    return QString::number(names.size()) + QStringLiteral(" names had no match in ") + table;
}

std::optional<QUuid> StoreLinkPicker::findOrCreateLinkedRecord(
    const QString& name, const LinkedRecordFieldOptions& options)
{
    const std::optional<qsizetype> tableIndex
        = options.targetTableID ? m_store.workbook().indexOfSheet(*options.targetTableID) : std::nullopt;
    if (!tableIndex)
        return std::nullopt;
    const QString key = RecordNameIndex::foldedName(name);
    // The copy of the index goes before a record is made, so the cached one grows in place.
    if (const QUuid found = recordNameIndex(*options.targetTableID, options).value(key); !found.isNull())
        return found;
    if (key.isEmpty())
        return std::nullopt; // a blank name names no record, and makes none
    return createRecord(
        name, *tableIndex, LinkedRecordNames::displayColumn(options, m_store.workbook().sheets().at(*tableIndex)));
}

} // namespace zavovoz
