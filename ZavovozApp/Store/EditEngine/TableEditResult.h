#pragma once
// What a bulk edit answers: the identity and texts copied from its command, the workbook after
// the edit, the touched cells of the active table before and after, the selection to show, and
// the link lists before and after in matching order (undo replays the old, redo the new).
// A value; copy freely, any thread.

#include "Model/CellAddress.h"
#include "Model/Workbook.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Store/Context/CellSnapshot.h"
#include "Store/EditEngine/TableEditCommandKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct TableEditResult {
    QUuid operationID;
    QUuid projectID;
    Workbook workbook;
    qint64 expectedWorkbookRevision = 0;
    QList<CellAddress> changedAddresses;
    QString statusText;
    QHash<CellAddress, CellSnapshot> oldCells;
    QHash<CellAddress, CellSnapshot> newCells;
    std::optional<CellAddress> selectionStart;
    std::optional<CellAddress> selectionEnd;
    RegisterUndo registerUndo = RegisterUndo::no;
    QList<LinkedRecordReplacement> oldLinkReplacements;
    QList<LinkedRecordReplacement> newLinkReplacements;
};

} // namespace zavovoz
