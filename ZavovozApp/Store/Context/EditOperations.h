#pragma once
// The operations of the edit gate, the formula and the link areas that undo and redo call.
// Implemented by SpreadsheetStore; main thread only.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"

#include <QList>
#include <QSet>

namespace zavovoz {

class EditOperations {
public:
    virtual ~EditOperations() = default;

    // False leaves the reason in the status text.
    virtual bool ensureCanEdit() = 0;
    virtual void recalculateFormulasAfterEdit(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed) = 0;
    virtual void applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements) = 0;
};

} // namespace zavovoz
