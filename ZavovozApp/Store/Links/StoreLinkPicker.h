#pragma once
// The linked-record picker and the records of link targets: the picker's rows and its writes
// of a cell's links (to the project database or to a cloud project's workbook), the questions
// the picker and the grid ask about a link cell, and the record names of a target table (the
// cached name index, names matched against it, a record made for a new name). Cells are cells
// of the active table in its own order (StoreSelection::tableCell makes one from a cell a view
// shows). Reached as StoreLinks::picker(); owned by the links area; main thread only.

#include "Model/LinkedRecordCandidate.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Store/Context/TableCell.h"
#include "Store/Undo/UndoRecording.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreLinkPicker {
public:
    StoreLinkPicker(StoreContext& store, StoreAreas& areas);
    StoreLinkPicker(const StoreLinkPicker&) = delete;
    StoreLinkPicker& operator=(const StoreLinkPicker&) = delete;

    // --- the picker ---
    // The picker's rows for a link cell: every record of the target table with a non-blank
    // name, in record order, marked when the cell links it; none for a cell that is not a
    // usable link cell.
    QList<LinkedRecordCandidate> linkedRecordCandidates(const TableCell& cell) const;
    // The same rows for the link column of the active table without a cell (none marked), as a
    // record form that links a record not yet made offers them; none for a column that is no
    // link field with a target table.
    QList<LinkedRecordCandidate> linkedRecordCandidates(qint64 column) const;
    // Makes the link cell link exactly `ids`, in this order, with the undo step "Link Records"
    // ("Clear Links" for none). A library project writes the lists (and their inverse side) to
    // its database at once; a cloud project changes its workbook. True when the request was
    // taken (a failed write raises the alert); false for no usable link cell, no project or a
    // refused edit. `undo` skip: a larger operation records the step.
    bool setLinkedRecords(const QList<QUuid>& ids, const TableCell& cell, UndoRecording undo = UndoRecording::record);
    // The in-memory form of setLinkedRecords, for projects whose links live in the workbook;
    // true when it ran to the end.
    bool applyLinkedRecordsInWorkbook(
        const QList<QUuid>& ids, const TableCell& cell, UndoRecording undo = UndoRecording::record);
    // The name of the table the link column of the active table points to; "records" when none.
    QString linkedTableName(qint64 column) const;
    // Whether the column's link field takes several records; true for a column that is no link.
    bool linkedFieldAllowsMultiple(qint64 column) const;
    // The records the link cell links, in order; none for other cells.
    QList<QUuid> linkedRecordIDs(const TableCell& cell) const;
    // Whether the cell is a record cell of a link field of the active table.
    bool isLinkedRecordCell(const TableCell& cell) const;
    // The link options of a column of the active table that names a target table.
    std::optional<LinkedRecordFieldOptions> linkOptions(qint64 column) const;
    // The record and field of a cell of the table; none outside its records and fields.
    static std::optional<TableCellKey> cellKey(const TableCell& cell, const SpreadsheetSheet& table);

    // --- record names and the target table's record index ---
    // Folded record name to the first record of the target table (with that table's display
    // column for the options) that shows it; empty without the table. Kept between calls
    // while the table's cells, records and header row stay as they are.
    QHash<QString, QUuid> recordNameIndex(const QUuid& tableID, const LinkedRecordFieldOptions& options) const;
    // A new record in the first record row without data of the table at `tableIndex`, its name
    // unchanged in the 1-based `column`; the table keeps twenty spare rows beyond it. None, with
    // nothing changed, for an index outside the workbook or a row or column without an id.
    std::optional<QUuid> createRecord(const QString& name, qsizetype tableIndex, qint64 column);
    struct NameMatches {
        QList<QUuid> matched; // each record once, in name order
        QStringList unmatched;
    };
    // Each name (already trimmed) matched to the first record of the target table whose name
    // folds the same; all unmatched without a target table.
    NameMatches matchLinkedRecordNames(const QStringList& names, const LinkedRecordFieldOptions& options) const;
    // "No record named “Acme” in Clients" for one name, else "3 names had no match in Clients";
    // "the linked table" when no table has the id.
    QString unmatchedLinkedRecordNamesMessage(
        const QStringList& names, const std::optional<QUuid>& targetTableID) const;
    // The first record of the target table named so, else one made for the name in its display
    // column; none without a target table or when no record could be made.
    std::optional<QUuid> findOrCreateLinkedRecord(const QString& name, const LinkedRecordFieldOptions& options);

private:
    // The cell becomes the selection (where the grid shows it) and the formula bar shows its
    // raw text.
    void selectLinkCell(const TableCell& cell);

    // The record name index of one table, valid while the key fields match the table.
    struct NameIndexCache {
        quint64 cellsRevision = 0;
        qint64 displayColumn = 1;
        bool usesHeaderRow = false;
        QList<QUuid> recordIDs;
        QHash<QString, QUuid> index;
        bool matches(const SpreadsheetSheet& table, qint64 column) const;
    };

    StoreContext& m_store;
    StoreAreas& m_areas;
    mutable QHash<QUuid, NameIndexCache> m_nameIndexes;
};

} // namespace zavovoz
