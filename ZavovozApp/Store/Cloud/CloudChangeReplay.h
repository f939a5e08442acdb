#pragma once
// Replays change operations onto a workbook in place, checking every identifier they name.
// Each operation works on a copy of its table that replaces the original only when the whole
// operation succeeded; the operations before a failing one stay applied, so callers that need
// all or nothing replay onto a copy. Throws ZavovozCloudChangeReplayError. Any thread, on a
// workbook nobody else uses meanwhile.

#include "Store/Cloud/ZavovozCloudChangeOp.h"

#include <QHash>
#include <QUuid>

namespace zavovoz {

class SpreadsheetSheet;
class Workbook;

void applyChangeOps(const ZavovozCloudChangeOps& ops, Workbook& workbook);

// The position of the first table with `tableID`; tableNotFound when none has it.
qsizetype tableIndex(const QUuid& tableID, const Workbook& workbook);
// Identifier to position; duplicateRecordIDs when one is listed twice.
QHash<QUuid, qsizetype> recordIndexByID(const SpreadsheetSheet& table);
QHash<QUuid, qsizetype> fieldIndexByID(const SpreadsheetSheet& table);

} // namespace zavovoz
