#pragma once
// One field column opened in or removed from a table, in the form that undo and redo replay:
// the column's own cells (their blocks shared with the table, so a step copies no cell), the
// table's per-column state on both sides, and the link and lookup settings of other tables
// that the change touched. Replaying shifts the table's columns instead of rewriting cells.
// A value on implicitly shared containers; copy freely, any thread.

#include "Model/FieldOptions.h"
#include "Model/SheetCells.h"
#include "Model/SheetColumnType.h"
#include "Model/SheetView.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

namespace zavovoz {

// Everything a table keys by column number or position, except its cells.
struct TableColumnState {
    qint64 columnCountHint = 1;
    QMap<qint64, double> columnWidths;
    QMap<qint64, SheetColumnType> columnTypes;
    QMap<qint64, FieldOptions> fieldOptions;
    QMap<qint64, QString> fieldNames;
    QList<QUuid> fieldIDs;
    QList<SheetView> views;

    friend bool operator==(const TableColumnState&, const TableColumnState&) = default;
};

// Field types and options of a table other than the changed one.
struct TableFieldSettings {
    QMap<qint64, SheetColumnType> columnTypes;
    QMap<qint64, FieldOptions> fieldOptions;

    friend bool operator==(const TableFieldSettings&, const TableFieldSettings&) = default;
};

struct ColumnStructureChange {
    // What the edit did; undo does the opposite.
    enum class Edit { opened, removed };

    Edit edit = Edit::opened;
    QUuid tableID;
    qint64 column = 1;
    SheetCells cells; // the column's cells, at `column`
    TableColumnState before;
    TableColumnState after;
    QHash<QUuid, TableFieldSettings> otherTablesBefore; // by table id
    QHash<QUuid, TableFieldSettings> otherTablesAfter;

    friend bool operator==(const ColumnStructureChange&, const ColumnStructureChange&) = default;
};

} // namespace zavovoz
