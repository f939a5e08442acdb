#pragma once
// The operations of the edit gate, the formula and the link areas that undo and redo call.
// Implemented by SpreadsheetStore; main thread only.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"

#include <QList>
#include <QSet>
#include <optional>

namespace zavovoz {

class EditOperations {
public:
    virtual ~EditOperations() = default;

    // False leaves the reason in the status text.
    virtual bool ensureCanEdit() = 0;
    // Recalculates after cells put back by undo and redo, storing the other tables whose
    // rollups read them (so the caller stores `sheet` into the workbook as it stands after the
    // call); what a recalculation still running for the table would publish was computed
    // before them and is dropped.
    virtual void recalculateFormulasAfterReplacement(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed) = 0;
    // Every formula of a table whose shape changed is recomputed; `changed`, when given, is
    // carried to the tables whose rollups read it (stored by the call, as above).
    virtual void recalculateSheetFormulas(
        SpreadsheetSheet& sheet, const std::optional<QSet<CellAddress>>& changed = std::nullopt)
        = 0;
    // Puts link lists back (undo and redo). A library project's lists are replaced in its
    // database, after a synchronous save, and the workbook then holds what the database holds;
    // a failure leaves both as they were and shows "The linked records could not be updated.".
    // Other documents keep their lists in the workbook only.
    virtual void applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements) = 0;
};

} // namespace zavovoz
