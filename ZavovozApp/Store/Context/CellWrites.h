#pragma once
// The cell writes that areas below the editing area hand to it: a field renamed in its header
// cell, a card moved to another kanban column, the record form's values, and the loaded rows
// that follow cells written in memory. Implemented by CellEditing (reached through
// StoreAreas::cellWrites()); main thread only.

#include "Store/Context/SheetCommand.h"
#include "Store/Context/TableCell.h"
#include "Store/Context/ViewCell.h"

#include <QString>
#include <QtGlobal>

namespace zavovoz {

enum class UndoRecording;
struct PasteInput;

class CellWrites {
public:
    virtual ~CellWrites() = default;

    // The typed text into the cell a view shows, with its field's rules
    // (CellEditing::setCellValue).
    virtual void setCellValue(const QString& text, const ViewCell& cell, UndoRecording undo) = 0;
    // As setCellValue, into a cell of the table itself.
    virtual void setTableCellValue(const QString& text, const TableCell& cell, UndoRecording undo) = 0;
    // The common writer of paste and fill: true when it was written in memory (or there was
    // nothing to write), false when a batch road of the table edit engine took it.
    virtual bool pasteText(const PasteInput& input) = 0;
    // The loaded rows of a project in the project database show the cells as stored now.
    virtual void showInLoadedRows(const SheetCommand::CellSnapshots& after) = 0;
};

} // namespace zavovoz
