#pragma once
// The bulk edit engine: carries one bulk edit from its description to a stored, published
// result away from the main thread. An engine object keeps the library file of its store and
// runs its commands one at a time on its own thread; the steps that change plain cells of the
// active table (typed values with each field type's rules, clears, select text turned into
// option labels, the evaluation context) are pure functions over a workbook value the caller
// owns, callable from any thread (the formula graph registry locks itself).

#include "Formula/FormulaEvaluationContext.h"
#include "Model/SelectOption.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Store/EditEngine/CellClearDescriptor.h"
#include "Store/EditEngine/CellValueEditDescriptor.h"
#include "Store/EditEngine/LinkedRecordTextDescriptor.h"
#include "Store/EditEngine/TableEditCellChanges.h"
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/EditEngine/TableEditRelationshipChange.h"
#include "Store/EditEngine/TableEditResult.h"
#include "Support/PoolTask.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

namespace zavovoz {

class ProjectRepository;

class TableEditEngine {
public:
    // Asked before every descriptor and at each checkpoint of a run; true makes the step throw
    // CancellationError. A run asks it on the engine's thread and, inside the direct writes,
    // on the project file's connection thread: it must be safe to call from any thread.
    using CancellationCheck = std::function<bool()>;
    // Called, on the engine's thread or the project file's, once a write of a run may have
    // reached the file: a run that ends in a failure or a cancel without it left the file as
    // it was. Safe to call from any thread, more than once.
    using StoredNote = std::function<void()>;

    // `storePath`: the library database file of the store's repository; each run opens a
    // repository of its own on it.
    explicit TableEditEngine(QString storePath);
    // Waits for a run in progress.
    ~TableEditEngine();
    TableEditEngine(const TableEditEngine&) = delete;
    TableEditEngine& operator=(const TableEditEngine&) = delete;

    const QString& storePath() const { return m_storePath; }

    // Runs other work of the edit engine (the automation pass after an edit) on its one
    // thread, after the commands before it and before those after it.
    template <class Function> auto runOperation(Function function)
    {
        return PoolTask::run(m_executor, std::move(function));
    }

    // Runs `apply` on the engine's one thread; the future holds the result or the very
    // exception the run threw (CancellationError when `isCancelled` answered true).
    QFuture<TableEditResult> run(
        TableEditCommand command, CancellationCheck isCancelled = {}, StoredNote noteStored = {});
    // The whole sequence for one command on the calling thread: a private copy of its
    // workbook, the kind applied, the change written to the project database, link lists
    // replaced, derived cells refreshed. Throws CancellationError at a checkpoint when
    // `isCancelled` answers true, or the failure of a step.
    TableEditResult apply(const TableEditCommand& command, const CancellationCheck& isCancelled = {},
        const StoredNote& noteStored = {}) const;

    // Applies the descriptors to the workbook's active table in order, grows it, switches it to
    // a header row when allowed and the edit covers the first cell and a record row, recomputes
    // the formulas the change reaches there and in other tables.
    // Throws CancellationError (workbook untouched) when cancelled.
    static TableEditCellChanges applyCellValues(const QList<CellValueEditDescriptor>& descriptors, Workbook& workbook,
        const FormulaEvaluationContext& context, HeaderRowSwitch headerRowSwitch = HeaderRowSwitch::never,
        const CancellationCheck& isCancelled = {});
    // The texts `applyCellValues` would store for the descriptors on `sheet` (refused ones left
    // out), worked out without applying them, when every descriptor names its record and field
    // and the rules cannot change the table itself (no select column takes text, no switch to
    // a header row): the direct writes of the edit, known before its cell step. None otherwise.
    static std::optional<QList<TableEditCellChanges::StoredValue>> storedValuesBeforehand(
        const QList<CellValueEditDescriptor>& descriptors, const SpreadsheetSheet& sheet,
        HeaderRowSwitch headerRowSwitch);
    // Empties the described cells of the active table and recomputes as above; no sizes, no
    // identifiers, no header switch. Throws CancellationError (workbook untouched).
    static TableEditCellChanges applyCellClears(const QList<CellClearDescriptor>& descriptors, Workbook& workbook,
        const FormulaEvaluationContext& context, const CancellationCheck& isCancelled = {});

    // SelectCellText::normalizedSelectText for a select column (1-based); other columns get
    // the text unchanged.
    static QString normalizedSelectValue(const QString& text, qint64 column, SpreadsheetSheet& sheet);
    // The text a data cell of a `type` column (1-based `column`) stores when `text` is written
    // to it, or why the column's rule refuses it: the engine's write and the rows shown before
    // its result follow the same rule.
    struct RuledValue {
        std::optional<QString> value;
        QString refusal;
    };
    static RuledValue ruledValue(const QString& text, SheetColumnType type, qint64 column, SpreadsheetSheet& sheet);

    // The workbook's tables by id and, when some table has rollups, the project's record links
    // read once from the repository (none when that read fails). Builds missing graphs.
    static FormulaEvaluationContext makeEvaluationContext(
        const Workbook& workbook, const QUuid& projectID, const ProjectRepository& repository);

    // Turns the names typed into link cells into link lists of target records (made, in the
    // first blank rows of their tables, for names no record shows), saves the workbook when it
    // made records or `dirtySet` names anything, then replaces the lists in the project file.
    // Returns one change per descriptor. Throws CancellationError or a failed step's error.
    static QList<TableEditRelationshipChange> applyLinkedRecordText(
        const QList<LinkedRecordTextDescriptor>& descriptors, const QUuid& projectID, Workbook& workbook,
        ProjectDirtySet& dirtySet, const ProjectRepository& repository, const CancellationCheck& isCancelled = {});

    // Brings the link and lookup cells of the changed records and of their inverse partners in
    // line with `linkGraph` (the stored links after the changes), and the formulas that read
    // them: the links library's own refresh, so both roads give the same cells.
    static LinkedRecordDerivedRefresh::Result refreshDerivedValues(Workbook& workbook,
        const QList<TableEditRelationshipChange>& changes, const LinkedRecordTargetGraph& linkGraph);

    // Why a column rule refuses a value, in the words a typed edit shows.
    static const QString numberRefusal;
    static const QString fileRefusal;

private:
    QString m_storePath;
    QThreadPool m_executor;
};

} // namespace zavovoz
