#pragma once
// Brings the link structure of a whole workbook back into a consistent state after it was
// loaded, created, received or structurally edited. Damage is repaired silently: a field that
// cannot stay a link or lookup becomes a text field that keeps the text it showed.
// Pure functions on a workbook the caller owns; no database, nothing thrown; any thread.

#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <optional>

namespace zavovoz {

class WorkbookLinkIntegrity {
public:
    WorkbookLinkIntegrity() = delete;

    // Checks every linkedRecord and lookup field; turns the unusable ones into text fields
    // and resets a display field that is no longer a field of the link's target table to the
    // default display field (the field and its links stay). Normalises the identifier lists
    // first. True when a field was turned into text or had its display field reset.
    // Never touches recordLinks.
    static bool repair(Workbook& workbook);

    // Drops record links whose source record, source field or target table no longer fits,
    // and trims each target list to records of the target table without repeats.
    // True when recordLinks was replaced. Never touches fields or cells.
    static bool pruneRecordLinks(Workbook& workbook);

private:
    struct FieldLocation {
        qint64 column = 1;
        SheetColumnType type = SheetColumnType::text;
        std::optional<FieldOptions> options;
    };
    struct Indexes {
        QSet<QUuid> tableIDs;
        QHash<QUuid, QSet<QUuid>> fieldsByTable;
        QHash<QUuid, FieldLocation> fields;
    };

    static Indexes indexes(const Workbook& workbook);
    static QHash<QUuid, FieldLocation> fieldLocations(const Workbook& workbook);
    static QSet<QUuid> invalidLinkFields(const Workbook& workbook, const Indexes& indexes);
    static QSet<QUuid> linkFieldIDs(const Workbook& workbook);
    static QSet<QUuid> invalidLookupFields(
        const Workbook& workbook, const QSet<QUuid>& validLinkFields, const Indexes& indexes);
    static bool resetStaleDisplayFields(Workbook& workbook, const QSet<QUuid>& invalidLinks, const Indexes& indexes);
    static bool convertFieldsToText(const QSet<QUuid>& fieldIDs, Workbook& workbook);
    static void convertColumnCellsToText(SpreadsheetSheet& table, const QSet<qint64>& columns);
};

} // namespace zavovoz
