#pragma once
// What a bulk edit applies: one of six kinds, each with its payload. Kinds that carry a
// selection name the corners the grid shows after the edit, and whether publishing records an
// undo step for the cell changes. Values; copy freely, any thread.

#include "Model/CellAddress.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Store/EditEngine/CellClearDescriptor.h"
#include "Store/EditEngine/CellValueEditDescriptor.h"
#include "Store/EditEngine/LinkedRecordTextDescriptor.h"

#include <QList>
#include <variant>

namespace zavovoz {

enum class RegisterUndo { no, yes };
// Whether the edit may turn the table's first row into its header row: only a real paste
// anchored at the first cell may.
enum class HeaderRowSwitch { never, allowed };

struct TableEditCellValues {
    QList<CellValueEditDescriptor> descriptors;
    CellAddress selectionStart;
    CellAddress selectionEnd;
    RegisterUndo registerUndo = RegisterUndo::yes;
    HeaderRowSwitch headerRowSwitch = HeaderRowSwitch::never;
    friend bool operator==(const TableEditCellValues&, const TableEditCellValues&) = default;
};

struct TableEditMixedCellAndLinkedRecordValues {
    QList<CellValueEditDescriptor> cellEdits;
    QList<LinkedRecordTextDescriptor> linkedText;
    QList<LinkedRecordReplacement> linkedReplacements;
    CellAddress selectionStart;
    CellAddress selectionEnd;
    RegisterUndo registerUndo = RegisterUndo::yes;
    HeaderRowSwitch headerRowSwitch = HeaderRowSwitch::never;
    friend bool operator==(
        const TableEditMixedCellAndLinkedRecordValues&, const TableEditMixedCellAndLinkedRecordValues&)
        = default;
};

struct TableEditLinkedRecordText {
    QList<LinkedRecordTextDescriptor> descriptors;
    friend bool operator==(const TableEditLinkedRecordText&, const TableEditLinkedRecordText&) = default;
};

struct TableEditClearCells {
    QList<CellClearDescriptor> descriptors;
    QList<LinkedRecordReplacement> linkedReplacements;
    CellAddress selectionStart;
    CellAddress selectionEnd;
    RegisterUndo registerUndo = RegisterUndo::yes;
    friend bool operator==(const TableEditClearCells&, const TableEditClearCells&) = default;
};

struct TableEditClearLinkedRecords {
    QList<LinkedRecordReplacement> replacements;
    friend bool operator==(const TableEditClearLinkedRecords&, const TableEditClearLinkedRecords&) = default;
};

struct TableEditSaveAndReload {
    friend bool operator==(const TableEditSaveAndReload&, const TableEditSaveAndReload&) = default;
};

// The cases in their fixed order: cellValues, mixedCellAndLinkedRecordValues,
// linkedRecordText, clearCells, clearLinkedRecords, saveAndReload.
using TableEditCommandKind = std::variant<TableEditCellValues, TableEditMixedCellAndLinkedRecordValues,
    TableEditLinkedRecordText, TableEditClearCells, TableEditClearLinkedRecords, TableEditSaveAndReload>;

} // namespace zavovoz
