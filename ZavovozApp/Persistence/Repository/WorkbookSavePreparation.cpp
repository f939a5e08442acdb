/*
 * Brings a workbook's select cells and record links into one consistent form in memory, without
 * using a database connection. Select columns are changed in place: each cell gets its normalised
 * text, and cells left empty are removed. Links are not changed in place but returned as a new
 * list, where a pair reachable through two mutually inverse fields appears only from the side
 * listed first. That second step only reads the workbook, taking field types and options from it.
 */
#include "Persistence/Repository/WorkbookSavePreparation.h"

#include "Model/Cell.h"
#include "Model/SelectCellText.h"

#include <QHash>
#include <QSet>

namespace zavovoz {

namespace {

// One link in one direction. The roles matter: the same two records with source and target swapped
// make a different triple.
struct LinkTriple {
    QUuid recordID;
    QUuid fieldID;
    QUuid targetRecordID;

    friend bool operator==(const LinkTriple&, const LinkTriple&) = default;
};

// Must cover the same three members as operator==, since QSet relies on equal triples having equal
// hashes.
size_t qHash(const LinkTriple& link, size_t seed = 0) noexcept
{
    return qHashMulti(seed, link.recordID, link.fieldID, link.targetRecordID);
}

// Maps each link field to the inverse its own options name. Fields without one are absent, and an
// entry in one direction does not create the opposite one.
QHash<QUuid, QUuid> inverseFieldsOfLinkFields(const Workbook& workbook)
{
    QHash<QUuid, QUuid> inverse;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        const QList<QUuid>& fieldIDs = table.fieldIDs();
        for (qsizetype position = 0; position < fieldIDs.size(); ++position) {
            const qint64 column = position + 1;
            if (table.columnType(column) != SheetColumnType::linkedRecord)
                continue;
            const auto options = table.fieldOptions().constFind(column);
            if (options == table.fieldOptions().cend() || !options->linkedRecord
                || !options->linkedRecord->inverseFieldID)
                continue;
            inverse.insert(fieldIDs.at(position), *options->linkedRecord->inverseFieldID);
        }
    }
    return inverse;
}

} // namespace

void WorkbookSavePreparation::normalizeSelectColumns(Workbook& workbook)
{
    for (SpreadsheetSheet& table : workbook.mutableSheets()) {
        for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
            if (!SelectCellText::isSelectType(table.columnType(column)))
                continue;
            // Read before any normalising call, because those calls receive the table and can give
            // the column options it did not have.
            const bool hadOptions = table.fieldOptions().contains(column);
            // Normalises the list even when the column has no data rows.
            SelectCellText::normalizedSelectText(QString(), column, table);
            for (qint64 row = table.firstRecordRow(); row <= table.rowCountHint(); ++row) {
                const CellAddress address(row, column);
                const QString raw = table.rawValue(row, column);
                const QString text = *SelectCellText::normalizedSelectText(raw, column, table);
                // Only cells whose text changes are replaced, by a new cell built from the text
                // alone. Unchanged cells keep whatever else they hold.
                if (text.isEmpty())
                    table.mutableCells().remove(address);
                else if (text != raw)
                    table.mutableCells().insert(address, Cell::fromRawValue(text));
            }
            // A field that had no options and gained none keeps none (stored as NULL, as a
            // new table's Status field is), rather than an empty select list.
            if (!hadOptions && SelectCellText::storedOptions(table, column).isEmpty())
                table.mutableFieldOptions().remove(column);
        }
    }
}

// Suppose f and g are inverses, and r1 links to r2 through f, then r2 to r1 through g. The first
// is kept and recorded as (r1, f, r2). For the second, the lookup swaps the ends and uses g's
// inverse, finds that same triple and drops the target. Input order therefore decides which side
// remains.
QList<WorkbookRecordLink> WorkbookSavePreparation::canonicalRecordLinks(
    const QList<WorkbookRecordLink>& links, const Workbook& workbook)
{
    const QHash<QUuid, QUuid> inverseFields = inverseFieldsOfLinkFields(workbook);
    QSet<LinkTriple> seen;
    QList<WorkbookRecordLink> result;
    for (const WorkbookRecordLink& link : links) {
        const auto inverse = inverseFields.constFind(link.sourceFieldID);
        QList<QUuid> kept;
        for (const QUuid& target : link.targetRecordIDs) {
            // The same pair written from the other end is already stored by the first list.
            if (inverse != inverseFields.cend() && seen.contains(LinkTriple { target, *inverse, link.sourceRecordID }))
                continue;
            seen.insert(LinkTriple { link.sourceRecordID, link.sourceFieldID, target });
            kept.append(target);
        }
        // An entry whose targets were all dropped, or that had none, is left out. The remaining
        // entries and their targets keep their input order.
        if (!kept.isEmpty())
            result.append(WorkbookRecordLink { link.sourceRecordID, link.sourceFieldID, kept });
    }
    return result;
}

} // namespace zavovoz
