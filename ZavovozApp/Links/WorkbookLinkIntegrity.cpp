/*
 * Brings a workbook's link and lookup fields, and its stored record links, back in line with the
 * tables, fields and records that exist. One entry point works on the fields: it takes an index of
 * the workbook, finds broken links, resets stale display fields, turns broken links into text
 * columns, and then does the same for lookups that depend on them. The other works on the stored
 * link lists and drops entries and targets that no longer fit. Both change the workbook in place
 * and return whether they did.
 */
#include "Links/WorkbookLinkIntegrity.h"

#include "Model/Cell.h"
#include "Support/TextServices.h"

#include <QList>
#include <QMap>

namespace zavovoz {

namespace {

// Returns a copy, so an index built from it keeps the options as they were even after the table's
// own map is changed. A column without an entry gives no value.
std::optional<FieldOptions> optionsAt(const SpreadsheetSheet& table, qint64 column)
{
    const auto it = table.fieldOptions().constFind(column);
    if (it == table.fieldOptions().cend())
        return std::nullopt;
    return it.value();
}

SheetColumnType typeAt(const SpreadsheetSheet& table, qint64 column) { return table.columnType(column); }

// Where each record and field of a workbook stands.
struct LinkPlaces {
    struct FieldLocation {
        QUuid tableID;
        // Columns count from 1, while positions in a table's field id list count from 0; hence the
        // position + 1 wherever one is turned into the other.
        qint64 column = 1;
    };
    QHash<QUuid, QUuid> tableOfRecord;
    QHash<QUuid, FieldLocation> fieldLocation;
    // Table id to position in the workbook's sheet list; it holds only while tables are not added,
    // removed or moved.
    QHash<QUuid, qsizetype> tableIndex;
};

LinkPlaces linkPlacesOf(const Workbook& workbook)
{
    LinkPlaces places;
    for (qsizetype i = 0; i < workbook.sheets().size(); ++i) {
        const SpreadsheetSheet& table = workbook.sheets().at(i);
        places.tableIndex.insert(table.id(), i);
        for (const QUuid& recordID : table.recordIDs())
            places.tableOfRecord.insert(recordID, table.id());
        for (qsizetype position = 0; position < table.fieldIDs().size(); ++position)
            places.fieldLocation.insert(
                table.fieldIDs().at(position), LinkPlaces::FieldLocation { table.id(), position + 1 });
    }
    return places;
}

} // namespace

// Links are handled before lookups because a lookup through a broken link is broken too. The
// reverse does not hold, so one round of each is enough.
bool WorkbookLinkIntegrity::repair(Workbook& workbook)
{
    // Identifier normalisation is housekeeping, not a repair: it does not count as a change.
    for (SpreadsheetSheet& table : workbook.mutableSheets())
        table.ensureStableIdentifiers();

    // Taken after the identifiers are settled, since ids are its keys. It is not refreshed later:
    // the field types and options in it stay those from before any conversion.
    const Indexes index = indexes(workbook);
    const QSet<QUuid> invalidLinks = invalidLinkFields(workbook, index);
    const bool resetDisplay = resetStaleDisplayFields(workbook, invalidLinks, index);
    const bool convertedLinks = convertFieldsToText(invalidLinks, workbook);

    // Read from the workbook and not from the index, which still lists the columns just converted
    // as links.
    QSet<QUuid> validLinks = linkFieldIDs(workbook);
    validLinks.subtract(invalidLinks);
    const QSet<QUuid> invalidLookups = invalidLookupFields(workbook, validLinks, index);
    const bool convertedLookups = convertFieldsToText(invalidLookups, workbook);
    // Each step has already run and stored its result, so this expression cannot skip one by
    // short-circuiting.
    return resetDisplay || convertedLinks || convertedLookups;
}

WorkbookLinkIntegrity::Indexes WorkbookLinkIntegrity::indexes(const Workbook& workbook)
{
    Indexes index;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        index.tableIDs.insert(table.id());
        // The lookup creates the set, so a table without fields still has an entry.
        QSet<QUuid>& fields = index.fieldsByTable[table.id()];
        for (const QUuid& fieldID : table.fieldIDs())
            fields.insert(fieldID);
    }
    index.fields = fieldLocations(workbook);
    return index;
}

QHash<QUuid, WorkbookLinkIntegrity::FieldLocation> WorkbookLinkIntegrity::fieldLocations(const Workbook& workbook)
{
    QHash<QUuid, FieldLocation> locations;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
            const qint64 column = position + 1;
            locations.insert(table.fieldIDs().at(position),
                FieldLocation { column, typeAt(table, column), optionsAt(table, column) });
        }
    }
    return locations;
}

QSet<QUuid> WorkbookLinkIntegrity::invalidLinkFields(const Workbook& workbook, const Indexes& index)
{
    QSet<QUuid> invalid;
    // A field whose inverse turns invalid turns invalid too, possibly only in a later pass, so
    // passes repeat until one adds nothing; each pass but the last adds at least one field.
    bool added = true;
    // Say A names B as its inverse, B names C, and C has no target table, visited in that order.
    // The first pass marks C, the second B, the third A, and the fourth adds nothing and ends the
    // loop.
    while (added) {
        added = false;
        for (const SpreadsheetSheet& table : workbook.sheets()) {
            for (const QUuid& fieldID : table.fieldIDs()) {
                if (invalid.contains(fieldID))
                    continue;
                const auto it = index.fields.constFind(fieldID);
                if (it == index.fields.cend() || it->type != SheetColumnType::linkedRecord)
                    continue;
                const bool broken = [&] {
                    // A link column without link options has no table to point to, so it counts as
                    // broken.
                    if (!it->options || !it->options->linkedRecord)
                        return true;
                    const LinkedRecordFieldOptions& link = *it->options->linkedRecord;
                    if (!link.targetTableID || !index.tableIDs.contains(*link.targetTableID))
                        return true;
                    // A display field outside the target table does not break the link: the
                    // link falls back to the default display field (see resetStaleDisplayFields).
                    if (link.inverseFieldID
                        && (!index.fields.contains(*link.inverseFieldID) || invalid.contains(*link.inverseFieldID)))
                        return true;
                    return false;
                }();
                if (broken) {
                    invalid.insert(fieldID);
                    added = true;
                }
            }
        }
    }
    return invalid;
}

bool WorkbookLinkIntegrity::resetStaleDisplayFields(
    Workbook& workbook, const QSet<QUuid>& invalidLinks, const Indexes& index)
{
    // Deleting an ordinary column of the target table must not destroy the link fields that
    // showed it: they go back to the default display field and keep their links.
    bool changed = false;
    for (qsizetype i = 0; i < workbook.sheets().size(); ++i) {
        const SpreadsheetSheet& table = workbook.sheets().at(i);
        // Changes are gathered first and written after the scan, so the options map is not
        // modified while it is being read, and a table with nothing to reset is never opened for
        // writing.
        QMap<qint64, FieldOptions> resets;
        for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
            const qint64 column = position + 1;
            if (invalidLinks.contains(table.fieldIDs().at(position))
                || typeAt(table, column) != SheetColumnType::linkedRecord)
                continue;
            const auto it = table.fieldOptions().constFind(column);
            if (it == table.fieldOptions().cend() || !it->linkedRecord || !it->linkedRecord->displayFieldID
                || !it->linkedRecord->targetTableID)
                continue;
            // The target table is known to exist here, because a link to a missing one is among
            // the invalid fields skipped above.
            const QSet<QUuid> targetFields = index.fieldsByTable.value(*it->linkedRecord->targetTableID);
            if (targetFields.contains(*it->linkedRecord->displayFieldID))
                continue;
            FieldOptions options = it.value();
            // Only the display field is cleared in the copy; the target table, the inverse field
            // and the other options go back unchanged.
            options.linkedRecord->displayFieldID.reset();
            resets.insert(column, options);
        }
        if (resets.isEmpty())
            continue;
        SpreadsheetSheet& changedTable = workbook.mutableSheets()[i];
        for (auto reset = resets.cbegin(); reset != resets.cend(); ++reset)
            changedTable.mutableFieldOptions().insert(reset.key(), reset.value());
        changed = true;
    }
    return changed;
}

// A field counts only if its column type and its options both say so; a type without link options
// is left out.
QSet<QUuid> WorkbookLinkIntegrity::linkFieldIDs(const Workbook& workbook)
{
    QSet<QUuid> links;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
            const qint64 column = position + 1;
            if (typeAt(table, column) != SheetColumnType::linkedRecord)
                continue;
            const std::optional<FieldOptions> options = optionsAt(table, column);
            if (options && options->linkedRecord)
                links.insert(table.fieldIDs().at(position));
        }
    }
    return links;
}

// One pass is enough, because a lookup is judged by its link field and by whether its target field
// exists, not by whether other lookups are valid.
QSet<QUuid> WorkbookLinkIntegrity::invalidLookupFields(
    const Workbook& workbook, const QSet<QUuid>& validLinkFields, const Indexes& index)
{
    QSet<QUuid> invalid;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        for (const QUuid& fieldID : table.fieldIDs()) {
            const auto it = index.fields.constFind(fieldID);
            if (it == index.fields.cend() || it->type != SheetColumnType::lookup)
                continue;
            const bool broken = [&] {
                if (!it->options || !it->options->lookup)
                    return true;
                const LookupFieldOptions& lookup = *it->options->lookup;
                if (!lookup.linkedFieldID || !validLinkFields.contains(*lookup.linkedFieldID))
                    return true;
                // The index predates the conversions but is still right for this field: a valid
                // link was not converted, and a display reset leaves its target table alone.
                const auto link = index.fields.constFind(*lookup.linkedFieldID);
                if (link == index.fields.cend() || !link->options || !link->options->linkedRecord
                    || !link->options->linkedRecord->targetTableID)
                    return true;
                // A lookup that names no target field is accepted; one that names a field must
                // find it in the table its link points to, not merely somewhere in the workbook.
                if (lookup.targetFieldID) {
                    const auto targetFields
                        = index.fieldsByTable.constFind(*link->options->linkedRecord->targetTableID);
                    if (targetFields == index.fieldsByTable.cend() || !targetFields->contains(*lookup.targetFieldID))
                        return true;
                }
                return false;
            }();
            if (broken)
                invalid.insert(fieldID);
        }
    }
    return invalid;
}

bool WorkbookLinkIntegrity::convertFieldsToText(const QSet<QUuid>& fieldIDs, Workbook& workbook)
{
    if (fieldIDs.isEmpty() || workbook.sheets().isEmpty())
        return false;
    bool converted = false;
    for (qsizetype i = 0; i < workbook.sheets().size(); ++i) {
        // The columns are collected before the table is opened for writing, so the reference to
        // the field id list is no longer needed once the sheets may detach.
        QSet<qint64> columns;
        const QList<QUuid>& tableFields = workbook.sheets().at(i).fieldIDs();
        for (qsizetype position = 0; position < tableFields.size(); ++position) {
            if (fieldIDs.contains(tableFields.at(position)))
                columns.insert(position + 1);
        }
        if (columns.isEmpty())
            continue;
        SpreadsheetSheet& table = workbook.mutableSheets()[i];
        for (qint64 column : columns) {
            table.mutableColumnTypes().insert(column, SheetColumnType::text);
            // The options described the link or lookup the column no longer is. Without them, the
            // field is not taken for a link or lookup by the checks here.
            table.mutableFieldOptions().remove(column);
        }
        convertColumnCellsToText(table, columns);
        converted = true;
    }
    return converted;
}

// The text a cell showed becomes its raw value, so readers still see the same words once the link
// or lookup behind them is gone.
void WorkbookLinkIntegrity::convertColumnCellsToText(SpreadsheetSheet& table, const QSet<qint64>& columns)
{
    // One pass over the cells for all converted columns of the table, header cells included.
    QList<CellAddress> removed;
    SpreadsheetSheet::CellMap& cells = table.mutableCells();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (!columns.contains(it.key().column))
            continue;
        const Cell& old = it.value();
        const QString shown = old.shownText();
        if (TextServices::isBlank(shown)) {
            // Removing the entry here could invalidate the iterator, so blank cells are only noted
            // and removed after the loop. Their style goes with them.
            removed.append(it.key());
            continue;
        }
        // Built from scratch, so whatever else the old cell held is not carried over; only the
        // shown text and the style survive.
        Cell text;
        text.rawValue = shown;
        // The cell's type follows from the shown text, not from the column's new text type.
        text.type = Cell::inferType(shown);
        text.setStyle(old.style());
        // The old cell is a reference into this same slot, so its style has to be read before the
        // assignment below overwrites it.
        it.value() = text;
    }
    for (const CellAddress& address : removed)
        cells.remove(address);
}

// Works from the workbook's present column types, so after a repair it also drops the stored links
// of fields that were converted to text.
bool WorkbookLinkIntegrity::pruneRecordLinks(Workbook& workbook)
{
    if (workbook.recordLinks().isEmpty())
        return false;

    const LinkPlaces places = linkPlacesOf(workbook);
    const QHash<QUuid, QUuid>& tableOfRecord = places.tableOfRecord;
    const QHash<QUuid, LinkPlaces::FieldLocation>& fieldLocation = places.fieldLocation;

    bool changed = false;
    QList<WorkbookRecordLink> kept;
    kept.reserve(workbook.recordLinks().size());
    for (const WorkbookRecordLink& link : std::as_const(workbook.recordLinks())) {
        const auto sourceTable = tableOfRecord.constFind(link.sourceRecordID);
        const auto field = fieldLocation.constFind(link.sourceFieldID);
        // The entry goes if its record or its field is unknown, or if the two belong to different
        // tables and so do not meet in a cell.
        if (sourceTable == tableOfRecord.cend() || field == fieldLocation.cend() || field->tableID != *sourceTable) {
            changed = true;
            continue;
        }
        const SpreadsheetSheet& table = workbook.sheets().at(places.tableIndex.value(field->tableID));
        const std::optional<FieldOptions> options = optionsAt(table, field->column);
        // The column needs a type entry of its own; what columnType returns for a column without
        // one is not relied on.
        if (!table.columnTypes().contains(field->column)
            || typeAt(table, field->column) != SheetColumnType::linkedRecord || !options || !options->linkedRecord
            || !options->linkedRecord->targetTableID) {
            changed = true;
            continue;
        }
        const QUuid targetTableID = *options->linkedRecord->targetTableID;
        QList<QUuid> targets;
        QSet<QUuid> seen;
        for (const QUuid& targetID : link.targetRecordIDs) {
            const auto targetTable = tableOfRecord.constFind(targetID);
            // With targets A, A, X, where A is in the target table and X in another, only the
            // first A is kept. The order of the remaining targets does not change.
            if (targetTable == tableOfRecord.cend() || *targetTable != targetTableID || seen.contains(targetID))
                continue;
            seen.insert(targetID);
            targets.append(targetID);
        }
        // An entry left without targets is dropped whole, which includes one that was stored
        // empty.
        if (targets.isEmpty()) {
            changed = true;
            continue;
        }
        // The filter above can only leave ids out, never add or reorder them, so a shorter list is
        // the full test for a change.
        if (targets.size() < link.targetRecordIDs.size()) {
            changed = true;
            kept.append(WorkbookRecordLink { link.sourceRecordID, link.sourceFieldID, targets });
        } else {
            kept.append(link);
        }
    }
    // The list is written back only if something was dropped; the entries kept stay in their
    // former order.
    if (changed)
        workbook.setRecordLinks(kept);
    return changed;
}

} // namespace zavovoz
