#pragma once
// One run of the bulk edit engine's `apply`: the working copies of one command (workbook and
// dirty set), its evaluation context, the link changes its steps made and the cells its cell
// step touched, carried through the steps of the command's kind, the writes into the project
// database and the derived refresh to the result. Lives for one call on the engine's thread;
// the repository, the cancellation test and the stored note are borrowed for that call.

#include "Formula/FormulaEvaluationContext.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Repository/TableCellValueWrite.h"
#include "Store/EditEngine/TableEditCellChanges.h"
#include "Store/EditEngine/TableEditCommand.h"
#include "Store/EditEngine/TableEditEngine.h"
#include "Store/EditEngine/TableEditRelationshipChange.h"
#include "Store/EditEngine/TableEditResult.h"

#include <QList>

namespace zavovoz {

class ProjectRepository;

class TableEditApplication {
public:
    TableEditApplication(const TableEditCommand& command, const ProjectRepository& repository,
        const TableEditEngine::CancellationCheck& isCancelled, const TableEditEngine::StoredNote& noteStored);

    // The steps of the command's kind, the derived refresh and the result. Throws
    // CancellationError at a checkpoint or the failure of a step.
    TableEditResult run();

    void operator()(const TableEditCellValues& kind);
    void operator()(const TableEditMixedCellAndLinkedRecordValues& kind);
    void operator()(const TableEditLinkedRecordText& kind);
    void operator()(const TableEditClearCells& kind);
    void operator()(const TableEditClearLinkedRecords& kind);
    void operator()(const TableEditSaveAndReload& kind);

private:
    void checkpoint() const;
    // Tells the caller that the file may hold part of the edit from now on.
    void noteStored() const;
    // The repository's save; a failure is answered by one full rewrite, whose failure ends the run.
    void saveWithFallback(const Workbook& workbook, const ProjectDirtySet& dirtySet) const;
    // The whole project rewritten from the working workbook, tried twice.
    void fullSave() const;
    // Records the link changes (the stored lists before, the wanted ones after), then replaces them.
    void replaceLinks(const QList<LinkedRecordReplacement>& replacements);
    void recordLinkChanges(const QList<LinkedRecordReplacement>& replacements);
    // The cell step's values stored: straight into the cells when that is all that changed and
    // every cell names its record and field, else through a save of everything marked.
    void persistCellValues(const TableEditCellChanges& changes);
    // The direct writes of a paste started before its cell step and awaited after it, when
    // the writes are known beforehand and are all the edit stores; false when not taken.
    bool writeWhileApplying(const TableEditCellValues& kind);
    // Whether the cell step changed more of the active table than cells: its header row,
    // fields or field options.
    bool cellStepChangedTable() const;
    static QList<TableCellValueWrite> writesOf(const QList<TableEditCellChanges::StoredValue>& stored);
    // The command's dirty set with the cell step's cells, new fields and records and changed
    // field options of the active table added.
    ProjectDirtySet dirtySetWithCellStep(const TableEditCellChanges& changes) const;
    // Whether the command's dirty set names nothing but the given cells of the active table.
    bool dirtySetNamesOnly(const QList<TableEditCellChanges::StoredValue>& cells) const;
    // The derived cells and the workbook's own link lists brought in line with the stored links.
    void refreshAfterLinkChanges();
    void takeResultParts(const TableEditCellChanges& changes, const CellAddress& selectionStart,
        const CellAddress& selectionEnd, RegisterUndo registerUndo);

    const TableEditCommand& m_command;
    const ProjectRepository& m_repository;
    const TableEditEngine::CancellationCheck& m_isCancelled;
    const TableEditEngine::StoredNote& m_noteStored;
    Workbook m_workbook;
    ProjectDirtySet m_dirtySet;
    FormulaEvaluationContext m_context;
    QList<TableEditRelationshipChange> m_relationshipChanges;
    TableEditResult m_result;
};

} // namespace zavovoz
