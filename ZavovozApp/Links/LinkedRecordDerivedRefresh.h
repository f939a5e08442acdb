#pragma once
// The text rules of linked-record and lookup cells, and the refresh of a workbook copy after a
// batch of link changes. Every road that produces derived cells (loading, the edit engine, the
// store) uses these rules, so they all produce the same cells.
// Pure functions of their arguments; no state, no lock of their own; any thread.

#include "Links/LinkedRecordDisplayIndex.h"
#include "Links/LinkedRecordDisplayResolver.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/Workbook.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace zavovoz {

class LinkedRecordDerivedRefresh {
public:
    LinkedRecordDerivedRefresh() = delete;

    // One replaced link list.
    struct RelationshipChange {
        QUuid sourceRecordID; // the record whose link cell changed
        QUuid sourceFieldID; // the link field
        QList<QUuid> oldTargetIDs; // targets before, in link order
        QList<QUuid> newTargetIDs; // targets after, in link order

        bool operator==(const RelationshipChange&) const = default;
    };

    // Per table id, the addresses of the derived cells a refresh rewrote or removed.
    using Result = QHash<QUuid, QSet<CellAddress>>;

    // Shown for a linked record that has no usable name.
    static QString unnamedRecordText();

    // The names of the records that the record's link field points to, in link order and
    // with repeats, joined with ", "; a target without a usable name shows "Unnamed record".
    static QString linkedRecordText(
        const QUuid& recordID, const QUuid& fieldID, const LinkedRecordDisplayResolver& resolver);

    // The values of the lookup's target field over the linked records, nested lookups
    // flattened, each trimmed, blanks dropped, joined with ", ". A lookup already in visited
    // contributes nothing, so chains that come back on themselves end. Callers pass {}.
    static QString lookupText(const QUuid& recordID, const QUuid& fieldID, const QSet<QUuid>& visited,
        const LinkedRecordDisplayResolver& resolver);

    // The stored form of a derived text: raw and computed value the text, inferred type,
    // nothing else; none for the empty text (the cell is removed).
    static std::optional<Cell> derivedCell(const QString& text);

    // Rewrites the linked-record and lookup cells of the records (of table, the copy of the
    // index's table at sheetIndex) whose texts changed; the addresses rewritten or removed.
    static QSet<CellAddress> rewriteDerivedCells(SpreadsheetSheet& table, qsizetype sheetIndex,
        const QSet<QUuid>& records, const LinkedRecordDisplayIndex& index, const LinkedRecordDisplayResolver& resolver);

    // Rewrites, in workbook (changed in place), the linked-record and lookup cells of the
    // records the changes touch (their own and their inverse partners'), recomputes the formulas
    // of those tables that depend on them and the dependent formulas of other tables. linkGraph
    // must already reflect the changes. Returns only the derived cells it rewrote.
    static Result refresh(
        Workbook& workbook, const QList<RelationshipChange>& changes, const LinkedRecordTargetGraph& linkGraph);
};

} // namespace zavovoz
