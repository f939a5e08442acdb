#pragma once
// What a paste hands to a batch road: the pasted texts row by row, the cell each text goes
// to (same nesting), where the paste starts, the status text the caller wants shown, whether
// the paste records an undo step, and whether it may turn the first row into the header row
// (a real paste anchored at the first cell; never a fill). A value; any thread.

#include "Model/CellAddress.h"
#include "Store/EditEngine/TableEditCommandKind.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zavovoz {

struct PasteInput {
    QList<QStringList> rows;
    QList<QList<CellAddress>> targets;
    qint64 anchorRow = 1;
    qint64 anchorColumn = 1;
    QString statusText;
    RegisterUndo registerUndo = RegisterUndo::yes;
    HeaderRowSwitch headerRowSwitch = HeaderRowSwitch::never;
};

} // namespace zavovoz
