#pragma once
// The operations of the edit gate, the formula and the link areas that undo and redo call.
// Implemented by SpreadsheetStore; main thread only.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Store/Context/RowStructureChange.h"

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
    // Puts link lists back (undo and redo) with the derived cells they show, through the links
    // area: a library project's database (a failure leaves both as they were and shows "The
    // linked records could not be updated."), a cloud project's workbook; nothing otherwise.
    virtual void applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements) = 0;
    // The link lists of the records a row delete removed, after its rows were shifted to the
    // side of `direction`: undo puts them back, redo removes them again (links area).
    virtual void replayLinksOfDeletedRecords(const RowStructureChange& change, UndoDirection direction) = 0;
    // Opens or closes column `column` (1-based) of the table at the valid `tableIndex` with all
    // that counts columns, in one write; no undo step or dirty mark (the caller's part).
    virtual void insertColumn(qsizetype tableIndex, qint64 column) = 0;
    virtual void removeColumn(qsizetype tableIndex, qint64 column) = 0;
};

} // namespace zavovoz
