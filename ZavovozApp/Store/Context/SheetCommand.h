#pragma once
// One undoable step: both sides of exactly what an edit changed (cells of the active table,
// cells, record order and row counts of tables named by id, the active table's column widths
// and column count, one field's type and options, link lists, a shift of a table's rows, field
// columns opened or removed) and the step's action name. Undo writes the old side back, redo the
// new side; neither computes an inverse. A value on implicitly shared containers; copy freely,
// any thread.

#include "Model/CellAddress.h"
#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Store/Context/CellSnapshot.h"
#include "Store/Context/ColumnStructureChange.h"
#include "Store/Context/RowStructureChange.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetSheet;

// Which side of a step is written back: the old one (undo) or the new one (redo).
enum class UndoDirection { undo, redo };

struct SheetCommand {
    using CellSnapshots = QHash<CellAddress, CellSnapshot>;
    // A field of the active table as one side of a step leaves it.
    struct FieldSetup {
        qint64 column = 1;
        std::optional<SheetColumnType> type; // none: the column has no type entry
        std::optional<FieldOptions> options; // none: the column has no field options
        // The table's own name of the field, kept where row 1 is a record (with a header row
        // the name is row 1's cell, a cell of the step); none: the name is not part of it.
        std::optional<QString> name;

        // The field at `column` of `table` as it stands.
        static FieldSetup of(const SpreadsheetSheet& table, qint64 column);

        friend bool operator==(const FieldSetup&, const FieldSetup&) = default;
    };

    CellSnapshots oldCells;
    CellSnapshots newCells;
    QHash<QUuid, CellSnapshots> oldSheetCells;
    QHash<QUuid, CellSnapshots> newSheetCells;
    std::optional<QMap<qint64, double>> oldColumnWidths; // none: widths are not part of the step
    std::optional<QMap<qint64, double>> newColumnWidths;
    std::optional<qint64> oldColumnCountHint;
    std::optional<qint64> newColumnCountHint;
    QHash<QUuid, QList<QUuid>> oldSheetRecordIDs;
    QHash<QUuid, QList<QUuid>> newSheetRecordIDs;
    QHash<QUuid, qint64> oldSheetRowCountHints;
    QHash<QUuid, qint64> newSheetRowCountHints;
    std::optional<FieldSetup> oldFieldSetup; // none: the field's setup is not part of the step
    std::optional<FieldSetup> newFieldSetup;
    std::optional<QList<LinkedRecordReplacement>> oldLinkReplacements;
    std::optional<QList<LinkedRecordReplacement>> newLinkReplacements;
    // Field columns opened or removed, in the order the edit made them: redo replays them in
    // that order, undo in reverse, each on the table it names.
    QList<ColumnStructureChange> columnChanges;
    QString actionName;
    // A row move or removal, applied as a shift of the named table before the rest of the step.
    std::optional<RowStructureChange> rowChange;

    friend bool operator==(const SheetCommand&, const SheetCommand&) = default;
};

} // namespace zavovoz
