// The automation pass after a paste of 10,000 cells (2,000 records by 5 text fields) into a
// table with five automations, beside the paste itself as the edit engine applies it to the
// workbook (the cells written with their fields' rules and the formulas recomputed; the
// database writes, which only make the paste longer, are left out).
//
// Running it: build/bench/Store/AutomationPassBench
// PasteAlone is the edit; PassAfterPaste the pass on the workbook the paste left. Two of the
// automations watch pasted fields and write a sixth field of every record, one waits for a
// condition no record meets, one for new records and one for a field the paste does not
// touch. Target: the pass adds at most 20 % to the paste (pass_vs_paste below 0.2, reported
// by PassAfterPaste once PasteAlone has run).

#include "Automation/AutomationPass.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Store/EditEngine/TableEditEngine.h"

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

constexpr qint64 benchRecords = 2000;
constexpr qint64 pastedFields = 5;

double pasteSeconds = 0;

struct PassBenchProject {
    Workbook before;
    QList<CellValueEditDescriptor> paste;
    QList<CellAddress> addresses;
};

Automation passBenchAutomation(const SpreadsheetSheet& table, AutomationTriggerKind kind, std::optional<qint64> watched,
    const QString& value, qint64 order)
{
    AutomationAction step = AutomationAction::make();
    step.isSelected = true;
    step.kind = AutomationActionKind::updateField;
    step.targetFieldID = table.fieldID(pastedFields + 1);
    step.valueTemplate = value;
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("Automation %1").arg(order);
    automation.isEnabled = true;
    automation.order = order;
    automation.trigger.kind = kind;
    automation.trigger.tableID = table.id();
    automation.trigger.isSelected = true;
    if (watched)
        automation.trigger.watchedFieldIDs = QList<QUuid> { *table.fieldID(*watched) };
    if (kind == AutomationTriggerKind::recordMatchesConditions) {
        AutomationConditionRule never;
        never.id = QUuid::createUuid();
        never.fieldID = table.fieldID(3);
        never.value = QStringLiteral("no record holds this");
        automation.trigger.conditions = { never };
    }
    automation.actions = { step };
    automation.action = step;
    return automation;
}

const PassBenchProject& passBenchProject()
{
    static const PassBenchProject project = [] {
        SpreadsheetSheet table;
        table.setId(QUuid::createUuid());
        table.setName(QStringLiteral("Leads"));
        table.setUsesHeaderRow(true);
        table.setColumnCountHint(pastedFields + 1);
        table.setRowCountHint(benchRecords + 1);
        for (qint64 row = 2; row <= benchRecords + 1; ++row) {
            for (qint64 column = 1; column <= pastedFields; ++column)
                table.mutableCells().insert(
                    CellAddress(row, column), Cell::fromRawValue(QStringLiteral("r%1 c%2").arg(row).arg(column)));
        }
        table.ensureStableIdentifiers();
        const QString name = AutomationTemplateRenderer::fieldToken(*table.fieldID(1));
        PassBenchProject made;
        made.before = Workbook(1, QStringLiteral("Bench"), { table }, 0,
            {
                passBenchAutomation(table, AutomationTriggerKind::recordUpdated, 1, QStringLiteral("seen ") + name, 0),
                passBenchAutomation(table, AutomationTriggerKind::recordUpdated, 2, QStringLiteral("again"), 1),
                passBenchAutomation(table, AutomationTriggerKind::recordMatchesConditions, {}, QStringLiteral("x"), 2),
                passBenchAutomation(table, AutomationTriggerKind::recordCreated, {}, QStringLiteral("new"), 3),
                passBenchAutomation(
                    table, AutomationTriggerKind::recordUpdated, pastedFields + 1, QStringLiteral("never"), 4),
            },
            {});
        const SpreadsheetSheet& stored = made.before.sheets().at(0);
        for (qint64 row = 2; row <= benchRecords + 1; ++row) {
            for (qint64 column = 1; column <= pastedFields; ++column) {
                const CellAddress address(row, column);
                made.paste.append(
                    CellValueEditDescriptor { address, QStringLiteral("pasted %1 %2").arg(row).arg(column),
                        stored.recordID(row), stored.fieldID(column) });
                made.addresses.append(address);
            }
        }
        return made;
    }();
    return project;
}

void PasteAlone(benchmark::State& state)
{
    const PassBenchProject& project = passBenchProject();
    const FormulaEvaluationContext context(FormulaEvaluationContext::sheetsKeyedByID(project.before.sheets()),
        FormulaEvaluationContext::LinkedTargetRecordIDs());
    double total = 0;
    for (auto _ : state) {
        Workbook workbook = project.before;
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(TableEditEngine::applyCellValues(project.paste, workbook, context));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    pasteSeconds = total / double(state.iterations());
}
BENCHMARK(PasteAlone)->Unit(benchmark::kMillisecond);

void PassAfterPaste(benchmark::State& state)
{
    const PassBenchProject& project = passBenchProject();
    Workbook pasted = project.before;
    TableEditEngine::applyCellValues(project.paste, pasted, FormulaEvaluationContext::empty());
    AutomationPassRequest request;
    request.projectID = QUuid::createUuid();
    request.workbook = pasted;
    request.beforeSheet = project.before.sheets().at(0);
    request.changedAddresses = project.addresses;
    request.triggerIndex = ChangedCellAutomationTriggerIndex::fromAutomations(pasted.automations());
    const AutomationPass pass({}, [](const AutomationAction&) { return false; });
    double total = 0;
    qint64 applied = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const std::optional<AutomationPassResult> result = pass.run(request);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        applied = 0;
        for (const AutomationPassTriggerOutcome& outcome : result->outcomes)
            applied += outcome.summary.appliedCount;
    }
    state.counters["applied_steps"] = double(applied);
    if (pasteSeconds > 0)
        state.counters["pass_vs_paste"] = total / double(state.iterations()) / pasteSeconds;
}
BENCHMARK(PassAfterPaste)->Unit(benchmark::kMillisecond);

} // namespace
