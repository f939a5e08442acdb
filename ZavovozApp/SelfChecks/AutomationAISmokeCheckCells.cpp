// The AI prompt cell check: a prompt committed through the cell edit runs on the local model,
// shows its answer, keeps its result metadata and publishes the change; so does a prompt that
// reads no other cell.
#include "SelfChecks/AutomationAISmokeCheck.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "SelfChecks/AutomationAISmokeCheckError.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Undo/UndoRecording.h"

namespace zavovoz {

namespace {

// The instruction sits between typographic quotation marks, as a user's keyboard may type it.
const QString referencePrompt = QStringLiteral("=AI.PROMPT(\u201Cextract the first name\u201D, A2)");
const QString promptOnly = QStringLiteral("=AI.PROMPT(\"hi\")");

bool keepsAIResult(const SpreadsheetSheet& table, qint64 row, qint64 column)
{
    const Cell* cell = table.cells().cell(CellAddress(row, column));
    return cell && cell->aiResult();
}

} // namespace

void AutomationAISmokeCheck::checkAIPromptCells(ProjectRepository& repository)
{
    SampleProject project = starterProject(repository, QStringLiteral("AI Prompt Cell"));
    SpreadsheetSheet& table = project.table;
    setCell(table, 1, 1, QStringLiteral("sender_name"));
    setCell(table, 1, 2, QStringLiteral("email_subject"));
    setCell(table, 2, 1, QStringLiteral("Avery Montgomerie"));
    table.mutableColumnTypes().insert(1, SheetColumnType::text);
    table.mutableColumnTypes().insert(2, SheetColumnType::text);
    table.setColumnCountHint(std::max<qint64>(table.columnCountHint(), 2));
    table.ensureStableIdentifiers();
    saveSampleProject(repository, project, {});

    const CheckStore check = prepareCheckStore(repository, project.id);
    SpreadsheetStore& store = *check.store;

    const qint64 beforeCommit = store.workbookRevision();
    store.editing().setTableCellValue(referencePrompt, TableCell(TableRow(2), 2), UndoRecording::record);
    const qint64 afterCommit = store.workbookRevision();
    waitForAutomationWork(store, waitTimeoutSeconds);
    SpreadsheetSheet shown = store.workbook().activeSheet();
    const QString answer = shown.displayValue(2, 2);
    if (!answer.startsWith(QStringLiteral("AI:")))
        throw AutomationAISmokeCheckError(QStringLiteral("AI.PROMPT cell did not run after commit: ") + answer);
    if (!keepsAIResult(shown, 2, 2))
        throw AutomationAISmokeCheckError(QStringLiteral("AI.PROMPT cell did not keep the generated result metadata"));
    // The result may already have landed while the commit ran; then the commit moved the
    // revision twice.
    if (store.workbookRevision() <= afterCommit && afterCommit < beforeCommit + 2)
        throw AutomationAISmokeCheckError(QStringLiteral("AI.PROMPT result did not publish a workbook refresh"));

    store.editing().setTableCellValue(promptOnly, TableCell(TableRow(3), 2), UndoRecording::record);
    waitForAutomationWork(store, waitTimeoutSeconds);
    shown = store.workbook().activeSheet();
    const QString promptOnlyAnswer = shown.displayValue(3, 2);
    if (!promptOnlyAnswer.startsWith(QStringLiteral("AI:")))
        throw AutomationAISmokeCheckError(
            QStringLiteral("Prompt-only AI.PROMPT cell did not run after commit: ") + promptOnlyAnswer);
    if (!keepsAIResult(shown, 3, 2))
        throw AutomationAISmokeCheckError(
            QStringLiteral("Prompt-only AI.PROMPT cell did not keep the generated result metadata"));
}

} // namespace zavovoz
