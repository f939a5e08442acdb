#pragma once
// The bulk edit engine's steps that change plain cells of the active table: typed values
// with each field type's rules, clears, and select text turned into option labels; plus the
// evaluation context both steps recalculate with. Pure functions over a workbook value the
// caller owns; any thread (the formula graph registry locks itself).

#include "Formula/FormulaEvaluationContext.h"
#include "Model/SelectOption.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Store/Editing/Engine/CellClearDescriptor.h"
#include "Store/Editing/Engine/CellValueEditDescriptor.h"
#include "Store/Editing/Engine/TableEditCellChanges.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

namespace zavovoz {

class ProjectRepository;

class TableEditEngine {
public:
    // Asked before every descriptor; true makes the step throw CancellationError.
    using CancellationCheck = std::function<bool()>;

    TableEditEngine() = delete;

    // Applies the descriptors to the workbook's active table in order, grows it, may switch it
    // to a header row, recomputes the formulas the change reaches there and in other tables.
    // Throws CancellationError (workbook untouched) when cancelled.
    static TableEditCellChanges applyCellValues(const QList<CellValueEditDescriptor>& descriptors, Workbook& workbook,
        const FormulaEvaluationContext& context, const CancellationCheck& isCancelled = {});
    // Empties the described cells of the active table and recomputes as above; no sizes, no
    // identifiers, no header switch. Throws CancellationError (workbook untouched).
    static TableEditCellChanges applyCellClears(const QList<CellClearDescriptor>& descriptors, Workbook& workbook,
        const FormulaEvaluationContext& context, const CancellationCheck& isCancelled = {});

    // The labels to store for text typed into a select column (1-based), adding options for
    // new labels and dropping duplicate options; other columns get the text unchanged.
    static QString normalizedSelectValue(const QString& text, qint64 column, SpreadsheetSheet& sheet);
    // The options without later ones whose label folds to an earlier label.
    static QList<SelectOption> uniqueSelectOptions(const QList<SelectOption>& options);

    // The workbook's tables by id and, when some table has rollups, the project's record links
    // read once from the repository (none when that read fails). Builds missing graphs.
    static FormulaEvaluationContext makeEvaluationContext(
        const Workbook& workbook, const QUuid& projectID, const ProjectRepository& repository);

    // Why a column rule refuses a value, in the words a typed edit shows.
    static const QString numberRefusal;
    static const QString fileRefusal;
};

} // namespace zavovoz
