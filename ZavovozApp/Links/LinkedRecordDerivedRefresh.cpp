/*
 * Turns links between records into stored cell text: a link cell gets the names of its targets, a
 * lookup cell the values of one of their fields. A refresh takes one snapshot of the tables, works
 * out which records the link changes touch and rewrites their derived cells table by table.
 * Formulas follow in two passes, first inside each rewritten table before it is stored, then
 * across tables once all of them are stored. The text functions read only through the resolver's
 * source, so they never see half-rewritten tables.
 */
#include "Links/LinkedRecordDerivedRefresh.h"

#include "Links/DerivedFormulaRecalculation.h"
#include "Links/SheetsLinkedRecordDisplaySource.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Support/TextServices.h"

#include <QStringList>

#include <utility>

namespace zavovoz {

namespace {

// LinkedRecordNames::linkedRecordNames splits link text at the same comma, so the two have to
// agree. A name that contains a comma comes apart into two there.
const QString pieceSeparator = QStringLiteral(", ");

bool isDerivedType(SheetColumnType type) { return capabilities(type).derived; }

// The field that names target t: the preferred field when the source knows it, else the first
// field of t's table.
std::optional<QUuid> shownField(
    const std::optional<QUuid>& preferred, const QUuid& targetID, const LinkedRecordDisplaySource& source)
{
    // The type look-up serves as an existence test: a preferred id that the source cannot place
    // falls through to the first field.
    if (preferred && source.columnType(*preferred))
        return preferred;
    return source.primaryFieldID(targetID);
}

// Recursive worker behind lookupText. visited holds the lookup fields on the path down to this
// call, and meeting one of them again yields empty text. If lookup A targets lookup B and B
// targets A, the second visit to A ends the chain.
QString lookupTextVisiting(const QUuid& recordID, const QUuid& fieldID, const QSet<QUuid>& visited,
    const LinkedRecordDisplayResolver& resolver)
{
    if (visited.contains(fieldID))
        return QString();
    // Each call extends its own copy, so the set describes one path only. Two targets side by side
    // can both go through the same nested lookup without blocking each other.
    QSet<QUuid> chain = visited;
    chain.insert(fieldID);

    const LinkedRecordDisplaySource& source = resolver.source();
    const std::optional<LookupFieldOptions> options = source.lookupOptions(fieldID);
    // A field that is no lookup, names no link field or names one the source does not know gives
    // empty text, which derivedCell turns into no cell.
    if (!options || !options->linkedFieldID || !source.columnType(*options->linkedFieldID))
        return QString();

    QStringList pieces;
    for (const QUuid& targetID : source.linkedRecordIDs(recordID, *options->linkedFieldID)) {
        const std::optional<QUuid> field = shownField(options->targetFieldID, targetID, source);
        if (!field)
            continue;
        QString text;
        // The switch has no default label, so a compiler that checks enum switches can report a
        // newly added type that is not handled here.
        switch (source.columnType(*field).value_or(SheetColumnType::text)) {
        case SheetColumnType::linkedRecord:
            // Link and lookup targets are worked out from the links again. Their stored text in
            // the snapshot dates from before the refresh and may be about to change.
            text = LinkedRecordDerivedRefresh::linkedRecordText(targetID, *field, resolver);
            break;
        case SheetColumnType::lookup:
            text = lookupTextVisiting(targetID, *field, chain, resolver);
            break;
        case SheetColumnType::text:
        case SheetColumnType::number:
        case SheetColumnType::date:
        case SheetColumnType::email:
        case SheetColumnType::url:
        case SheetColumnType::boolean:
        case SheetColumnType::singleSelect:
        case SheetColumnType::multiSelect:
        case SheetColumnType::formula:
        case SheetColumnType::button:
        case SheetColumnType::file:
        case SheetColumnType::createdAt:
        case SheetColumnType::updatedAt:
            text = source.displayValue(targetID, *field);
            break;
        }
        // Target values " 5", "" and "7" give "5, 7".
        text = TextServices::trimmed(text);
        if (!text.isEmpty())
            pieces.append(text);
    }
    return pieces.join(pieceSeparator);
}

// The records whose derived cells the changes touch, per table id: each change's own record,
// and for a link field with an inverse, the old and new targets in the inverse field's table.
QHash<QUuid, QSet<QUuid>> affectedRecords(
    const QList<LinkedRecordDerivedRefresh::RelationshipChange>& changes, const LinkedRecordDisplayIndex& index)
{
    QHash<QUuid, QSet<QUuid>> affected;
    for (const auto& change : changes) {
        const auto location = index.fieldLocation(change.sourceFieldID);
        // A change to a field that no table holds is skipped, as there is no cell to rewrite.
        if (!location)
            continue;
        const SpreadsheetSheet& table = index.sheets().at(location->sheetIndex);
        affected[table.id()].insert(change.sourceRecordID);

        const auto options = table.fieldOptions().constFind(location->column);
        if (options == table.fieldOptions().cend() || !options->linkedRecord || !options->linkedRecord->inverseFieldID)
            continue;
        const auto inverse = index.fieldLocation(*options->linkedRecord->inverseFieldID);
        // With both target lists empty there are no partners; leaving here keeps the look-up below
        // from creating an empty entry for the inverse table.
        if (!inverse || (change.oldTargetIDs.isEmpty() && change.newTargetIDs.isEmpty()))
            continue;
        // The reference points into the hash and holds only until the next insertion there, so
        // affected must not be touched while partners is in use. Old and new targets both count:
        // when a link moves from A to B, A's inverse cell loses the record and B's gains it.
        QSet<QUuid>& partners = affected[index.sheets().at(inverse->sheetIndex).id()];
        for (const QUuid& id : change.oldTargetIDs)
            partners.insert(id);
        for (const QUuid& id : change.newTargetIDs)
            partners.insert(id);
    }
    return affected;
}

} // namespace

QSet<CellAddress> LinkedRecordDerivedRefresh::rewriteDerivedCells(SpreadsheetSheet& table, qsizetype sheetIndex,
    const QSet<QUuid>& records, const LinkedRecordDisplayIndex& index, const LinkedRecordDisplayResolver& resolver)
{
    struct DerivedColumn {
        qint64 column;
        QUuid fieldID;
        bool isLink;
    };
    // Only columns with an explicit link or lookup type entry hold derived text.
    QList<DerivedColumn> derivedColumns;
    for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
        const auto type = table.columnTypes().constFind(position + 1);
        if (type != table.columnTypes().cend() && isDerivedType(type.value()))
            derivedColumns.append(
                { position + 1, table.fieldIDs().at(position), type.value() == SheetColumnType::linkedRecord });
    }
    QSet<CellAddress> changed;
    if (derivedColumns.isEmpty())
        return changed;

    // The snapshot's index places almost every record; the table's own index answers for ids
    // that the snapshot placed in another table (ids repeated across tables).
    for (const QUuid& recordID : records) {
        std::optional<qint64> row;
        // An id unknown to the index compares unequal and takes the second branch, so the offset
        // is dereferenced only for ids the index holds. Offset 0 in a table whose records start at
        // row 2 is row 2.
        if (index.recordSheetIndex(recordID) == sheetIndex)
            row = *index.recordRowOffset(recordID) + table.firstRecordRow();
        else
            row = table.rowForRecordID(recordID);
        if (!row)
            continue;
        for (const auto& [column, fieldID, isLink] : std::as_const(derivedColumns)) {
            // Texts come from the resolver, not from the table being changed, so the order of
            // records and columns has no effect on the result.
            const QString text = isLink ? LinkedRecordDerivedRefresh::linkedRecordText(recordID, fieldID, resolver)
                                        : LinkedRecordDerivedRefresh::lookupText(recordID, fieldID, {}, resolver);
            const std::optional<Cell> cell = LinkedRecordDerivedRefresh::derivedCell(text);
            const CellAddress address = CellAddress::unclamped(*row, column);
            // Looked up anew for each cell and not used after a write, because mutableCells may
            // detach or rehash the container and leave the iterator dangling.
            const auto current = table.cells().constFind(address);
            if (!cell) {
                if (current == table.cells().cend())
                    continue;
                table.mutableCells().remove(address);
            } else {
                // An equal cell is not written or reported. The reported addresses decide which
                // formulas are recomputed and whether refresh stores the table at all.
                if (current != table.cells().cend() && current.value() == *cell)
                    continue;
                table.mutableCells().insert(address, *cell);
            }
            changed.insert(address);
        }
    }
    return changed;
}

QString LinkedRecordDerivedRefresh::unnamedRecordText() { return QStringLiteral("Unnamed record"); }

QString LinkedRecordDerivedRefresh::linkedRecordText(
    const QUuid& recordID, const QUuid& fieldID, const LinkedRecordDisplayResolver& resolver)
{
    const LinkedRecordDisplaySource& source = resolver.source();
    std::optional<QUuid> displayField;
    if (const auto options = source.linkedRecordOptions(fieldID))
        displayField = options->displayFieldID;

    QStringList pieces;
    // Every target adds exactly one piece, unlike in a lookup, where blanks vanish. Targets named
    // "Ann", nothing and "Ann" give "Ann, Unnamed record, Ann".
    for (const QUuid& targetID : source.linkedRecordIDs(recordID, fieldID)) {
        const std::optional<QUuid> field = shownField(displayField, targetID, source);
        // Stopping at derived fields also means this function never recurses, so two link fields
        // that name each other as display field cannot loop.
        if (!field || isDerivedType(source.columnType(*field).value_or(SheetColumnType::text))) {
            // Link and lookup fields are never shown as names.
            pieces.append(unnamedRecordText());
            continue;
        }
        // Only a name with no characters at all is unnamed; blanks are shown as they are.
        const QString name = source.displayValue(targetID, *field);
        pieces.append(name.isEmpty() ? unnamedRecordText() : name);
    }
    return pieces.join(pieceSeparator);
}

QString LinkedRecordDerivedRefresh::lookupText(const QUuid& recordID, const QUuid& fieldID, const QSet<QUuid>& visited,
    const LinkedRecordDisplayResolver& resolver)
{
    return lookupTextVisiting(recordID, fieldID, visited, resolver);
}

std::optional<Cell> LinkedRecordDerivedRefresh::derivedCell(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return Cell(text, text, Cell::inferType(text));
}

LinkedRecordDerivedRefresh::Result LinkedRecordDerivedRefresh::refresh(
    Workbook& workbook, const QList<RelationshipChange>& changes, const LinkedRecordTargetGraph& linkGraph)
{
    Result result;
    if (changes.isEmpty())
        return result;

    // Every text of one refresh reads this snapshot of the tables.
    const SheetsLinkedRecordDisplaySource source(workbook.sheets(), linkGraph);
    // The resolver does not own the source, so the source has to be declared first and outlive it.
    const LinkedRecordDisplayResolver resolver = LinkedRecordDisplayResolver::borrowing(source);
    const QHash<QUuid, QSet<QUuid>> affected = affectedRecords(changes, source.index());

    // The index i is valid for the workbook and for the snapshot alike, because the loop replaces
    // tables in place and never adds, removes or reorders them.
    for (qsizetype i = 0; i < workbook.sheets().size(); ++i) {
        const auto records = affected.constFind(workbook.sheets().at(i).id());
        if (records == affected.cend() || records->isEmpty())
            continue;
        SpreadsheetSheet table = workbook.sheets().at(i);
        const QSet<CellAddress> changed = rewriteDerivedCells(table, i, *records, source.index(), resolver);
        if (changed.isEmpty())
            continue;
        // Has to run before the table is stored, as it works on this copy and takes the other
        // tables from the workbook.
        DerivedFormulaRecalculation::recalculateTable(workbook, table, changed, linkGraph);
        // The id is read before the move below, which leaves table in an unspecified state.
        result.insert(table.id(), changed);
        workbook.mutableSheets()[i] = std::move(table);
    }

    // A separate loop, because a formula may read several rewritten tables. Run inside the loop
    // above, it could pick up derived cells of a table whose turn had not come yet.
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        DerivedFormulaRecalculation::recalculateDependents(workbook, it.key(), it.value(), linkGraph);
    return result;
}

} // namespace zavovoz
