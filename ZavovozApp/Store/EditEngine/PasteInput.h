#pragma once
// What a paste hands to a batch road: the pasted texts row by row, the cell of the table each
// text goes to (same nesting), the table's cell the paste was placed at, the status text the
// caller wants shown, whether the paste records an undo step, and whether it may turn the
// first row into the header row (a real paste anchored at the first cell; never a fill).
// Only cells already placed on the table go in: a paste the selection cannot place is not
// made. A value; any thread.

#include "Store/Context/TableCell.h"
#include "Store/Context/TableRow.h"
#include "Store/EditEngine/TableEditCommandKind.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zavovoz {

struct PasteInput {
    QList<QStringList> rows;
    QList<QList<TableCell>> targets;
    TableRow anchorRow { 1 };
    qint64 anchorColumn = 1;
    QString statusText;
    RegisterUndo registerUndo = RegisterUndo::yes;
    HeaderRowSwitch headerRowSwitch = HeaderRowSwitch::never;

    TableCell anchor() const { return TableCell(anchorRow, anchorColumn); }
};

} // namespace zavovoz
