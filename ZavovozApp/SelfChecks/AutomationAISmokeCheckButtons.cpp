// The button-started checks: a company-search app step whose answer an Update field step writes
// into the pressed record, and two chained Use AI steps, the second reading the first one's
// answer that no field received, before an Update field step writes the final answer. Both
// read their results back from the project file and its run history.
#include "SelfChecks/AutomationAISmokeCheck.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "SelfChecks/AutomationAISmokeCheckError.h"
#include "SelfChecks/SmokeCheckText.h"
#include "Store/AutomationManagement/StoreButtonRuns.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AutomationRuntimeModel.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The raw text of a cell of the project's active table as the file holds it; empty when absent.
QString storedRawText(const ProjectRepository& repository, const QUuid& projectID, qint64 row, qint64 column)
{
    // Opening the project again on every call reads what the repository has stored, not the
    // running store's copy, so a value that reached the store but was not saved does not show up
    // here. Rows and columns count from 1, and row 1 holds the field names, so the first record is
    // row 2.
    return repository.openProject(projectID).activeSheet().rawValue(row, column);
}

// Presses the button and waits for its run: the run state must show at once and be gone
// after the run; the messages start with `subject`.
void pressAndAwait(SpreadsheetStore& store, qint64 row, qint64 column, const QString& subject)
{
    // The key is resolved before the press, so the lookup right after the press tests the same
    // cell's run and a cell without a key fails before anything starts.
    const std::optional<AutomationButtonRunKey> key = store.buttonRuns().buttonRunKey(TableCell(TableRow(row), column));
    if (!key)
        throw AutomationAISmokeCheckError(subject + QStringLiteral(" button did not resolve a running-state key"));
    store.buttonRuns().pressButton(TableCell(TableRow(row), column));
    // No event loop turn lies between the press and this test, so the running state has to be set
    // within pressButton itself. A pause added here could let a quick run finish and clear its
    // state first, failing the check.
    if (!store.automationRuntime().automationButtonRunStates().contains(*key))
        throw AutomationAISmokeCheckError(subject + QStringLiteral(" button did not enter a running state"));
    // This wait also covers the save queue, so the callers may read the project file as soon as
    // this function returns.
    AutomationAISmokeCheck::waitForAutomationWork(store, AutomationAISmokeCheck::waitTimeoutSeconds);
    // The whole set must be empty, not just this key: a state left behind by any other button
    // fails the check too.
    if (!store.automationRuntime().automationButtonRunStates().isEmpty())
        throw AutomationAISmokeCheckError(subject + QStringLiteral(" button running state did not clear"));
}

// An empty list gives false, so a missing run history counts as a step that was not recorded.
template <class Predicate> bool anyRow(const QList<AutomationRunLogItem>& rows, Predicate predicate)
{
    return std::any_of(rows.cbegin(), rows.cend(), predicate);
}

} // namespace

void AutomationAISmokeCheck::checkCompanySearchAppAction(ProjectRepository& repository)
{
    SampleProject project = starterProject(repository, QStringLiteral("Quorvane App Action"));
    SpreadsheetSheet& table = project.table;
    setCell(table, 1, 1, QStringLiteral("Company"));
    setCell(table, 1, 2, QStringLiteral("Website"));
    setCell(table, 1, 3, QStringLiteral("Result"));
    setCell(table, 1, 4, QStringLiteral("Run"));
    setCell(table, 2, 1, QStringLiteral("Acme"));
    setCell(table, 2, 2, QStringLiteral("acme.example"));
    // Column types and field options are keyed by the same 1-based column number as the cells, so
    // both entries use 4 for the "Run" column.
    table.mutableColumnTypes().insert(4, SheetColumnType::button);
    table.mutableFieldOptions().insert(4, buttonField(QStringLiteral("Enrich")));
    // The hint is only ever raised: a table that already reports more than 4 columns keeps its
    // larger number.
    table.setColumnCountHint(std::max<qint64>(table.columnCountHint(), 4));
    // Identifiers are read only after this call, once all columns and the record row have their
    // cells. The identifier lists count from 0, so column 4 is fieldIDs().at(3) and row 2 is
    // recordIDs().at(0).
    table.ensureStableIdentifiers();
    const QUuid tableID = table.id();
    const QUuid companyFieldID = table.fieldIDs().at(0);
    const QUuid resultFieldID = table.fieldIDs().at(2);
    const QUuid runFieldID = table.fieldIDs().at(3);
    const QUuid recordID = table.recordIDs().at(0);

    AutomationAction search = step(AutomationActionKind::app);
    search.appID = QStringLiteral("quorvane");
    search.appActionID = QStringLiteral("quorvane.companySearch");
    search.appConnectionID = QStringLiteral("quorvane.default");
    // The token is filled from the pressed record at run time: with "Acme" in column 1 the step's
    // rendered value must contain "Name or org number: Acme", which the history test below looks
    // for.
    search.appInputValues.insert(QStringLiteral("query"), fieldToken(companyFieldID));
    AutomationAction update = step(AutomationActionKind::updateField);
    update.targetTableID = tableID;
    update.targetFieldID = resultFieldID;
    // The token carries the identifier that step() gave the search, so the search has to be built
    // first and keep that identifier.
    update.valueTemplate = outputToken(search.id);
    // The table edits reach the project through the `table` reference, and this save must come
    // before prepareCheckStore, which opens the project from the repository.
    saveSampleProject(repository, project,
        { automation(QStringLiteral("Quorvane enrich"), buttonTrigger(tableID, runFieldID), { search, update }) });
    const QUuid& projectID = project.id;

    const CheckStore check = prepareCheckStore(repository, projectID);
    pressAndAwait(*check.store, 2, 4, QStringLiteral("Quorvane automation"));

    // The mock performer answers with an echo of the request, whose body names the company.
    const QString result = storedRawText(repository, projectID, 2, 3);
    if (!result.contains(QStringLiteral("\"ok\": true")) || !result.contains(QStringLiteral("Acme")))
        throw AutomationAISmokeCheckError(
            QStringLiteral("Quorvane result was not saved through Update field: ") + result);

    const QList<AutomationRunLogItem> rows = repository.automationRuns().automationRunLog(projectID, 10);
    const auto ofAutomation = [](const AutomationRunLogItem& row) {
        return row.automationName == QLatin1String("Quorvane enrich") && row.status == QLatin1String("succeeded");
    };
    // An app step writes no field itself, so its row must have no target field; the rendered value
    // is tested for presence before it is searched.
    const bool searched = anyRow(rows, [&](const AutomationRunLogItem& row) {
        return ofAutomation(row) && row.triggerRecordID == recordID && row.actionKind == QLatin1String("app")
            && !row.targetFieldID && row.renderedValue
            && row.renderedValue->contains(QStringLiteral("Name or org number: Acme"));
    });
    const bool updated = anyRow(rows, [&](const AutomationRunLogItem& row) {
        return ofAutomation(row) && row.actionKind == QLatin1String("updateField") && row.targetFieldID == resultFieldID
            && row.newRawValue && row.newRawValue->contains(QStringLiteral("Acme"));
    });
    // The two predicates ask for different action kinds, so with exactly two rows each step was
    // logged once; a repeated or additional step makes the size differ.
    if (rows.size() != 2 || !searched || !updated)
        throw AutomationAISmokeCheckError(QStringLiteral("Quorvane run history did not record app -> update field: ")
            + SmokeCheckText::describe(rows));
}

void AutomationAISmokeCheck::checkUseAIButtonChain(ProjectRepository& repository)
{
    SampleProject project = starterProject(repository, QStringLiteral("Untitled"));
    SpreadsheetSheet& table = project.table;
    setCell(table, 1, 1, QStringLiteral("Name"));
    setCell(table, 1, 2, QStringLiteral("Result"));
    setCell(table, 1, 3, QStringLiteral("Run AI"));
    setCell(table, 2, 1, QStringLiteral("Alpha"));
    table.mutableColumnTypes().insert(3, SheetColumnType::button);
    table.mutableFieldOptions().insert(3, buttonField(QStringLiteral("Run")));
    table.setColumnCountHint(std::max<qint64>(table.columnCountHint(), 3));
    table.ensureStableIdentifiers();
    const QUuid tableID = table.id();
    const QUuid nameFieldID = table.fieldIDs().at(0);
    const QUuid resultFieldID = table.fieldIDs().at(1);
    const QUuid buttonFieldID = table.fieldIDs().at(2);
    const QUuid recordID = table.recordIDs().at(0);

    AutomationAction summarize = step(AutomationActionKind::useAI);
    summarize.valueTemplate = QStringLiteral("Summarize ") + fieldToken(nameFieldID);
    AutomationAction expand = step(AutomationActionKind::useAI);
    // The first answer is passed on by the step's identifier alone. No field holds it, so this
    // step can read it only from the run's own outputs.
    expand.valueTemplate = QStringLiteral("Expand ") + outputToken(summarize.id);
    AutomationAction write = step(AutomationActionKind::updateField);
    write.targetTableID = tableID;
    write.targetFieldID = resultFieldID;
    write.valueTemplate = outputToken(expand.id);
    // The list order matters: each step reads the output of the one before it, so summarize,
    // expand and write must stay in this sequence.
    saveSampleProject(repository, project,
        { automation(QStringLiteral("Use AI"), buttonTrigger(tableID, buttonFieldID), { summarize, expand, write }) });
    const QUuid& projectID = project.id;

    const CheckStore check = prepareCheckStore(repository, projectID);
    pressAndAwait(*check.store, 2, 3, QStringLiteral("Use AI automation"));

    // The mock model answers "AI: " and the last line of its prompt, so each step's answer
    // follows from the record's name.
    const QString expected = QStringLiteral("AI: Expand AI: Summarize Alpha");
    const QString result = storedRawText(repository, projectID, 2, 2);
    if (result != expected)
        throw AutomationAISmokeCheckError(
            QStringLiteral("Second Use AI action did not read the first hidden AI result: ") + result);

    const QList<AutomationRunLogItem> rows = repository.automationRuns().automationRunLog(projectID, 10);
    // Optional values are compared whole, so passing nullopt demands that the row has no target
    // field or no written value, rather than ignoring them.
    const auto isRow = [&](const AutomationRunLogItem& row, const QString& kind, const std::optional<QUuid>& field,
                           const QString& rendered, const std::optional<QString>& written) {
        return row.triggerRecordID == recordID && row.actionKind == kind && row.targetFieldID == field
            && row.renderedValue == rendered && row.newRawValue == written && row.status == QLatin1String("succeeded");
    };
    // all_of is true for an empty list; the size test below is what rejects a history without
    // rows.
    const bool allNamed = std::all_of(rows.cbegin(), rows.cend(),
        [](const AutomationRunLogItem& row) { return row.automationName == QLatin1String("Use AI"); });
    const QString useAI = QStringLiteral("useAI");
    // Each of the three predicates expects a different rendered text, so no row can satisfy two of
    // them, and three rows in total leave no space for a stray one. The order of the rows is not
    // tested.
    const bool recorded = rows.size() == 3 && allNamed && anyRow(rows, [&](const auto& row) {
        return isRow(row, useAI, std::nullopt, QStringLiteral("Summarize Alpha"), std::nullopt);
    }) && anyRow(rows, [&](const auto& row) {
        return isRow(row, useAI, std::nullopt, QStringLiteral("Expand AI: Summarize Alpha"), std::nullopt);
    }) && anyRow(rows, [&](const auto& row) {
        // The update step's template is nothing but the token, so its rendered text and the raw
        // value written to the field must both equal the final answer.
        return isRow(row, QStringLiteral("updateField"), resultFieldID, expected, expected);
    });
    if (!recorded)
        throw AutomationAISmokeCheckError(QStringLiteral("Use AI automation run history was not recorded correctly: ")
            + SmokeCheckText::describe(rows));
}

} // namespace zavovoz
