#pragma once
// The decisions of a step test that are not plumbing: the signature tying a kept test output
// to the exact settings of its step, the step outputs a step's templates use, whether the
// earlier steps it uses have usable outputs (and seeding them), the success sentence and
// target of a step log, and placing a sample record read from the project file into a table
// and naming it. Pure functions; main thread.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationActionTestStepLog.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationRunResult.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Automation/AutomationStepOutputReference.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Window/TableDataWindow.h"

#include <QList>
#include <QString>
#include <optional>

namespace zavovoz::AutomationActionTestSupport {

// The step's JSON with sorted keys, without the targets of steps that write no table.
QString automationActionSignature(const AutomationAction& action);
// By kind: create-record mappings, app inputs (by input id), the HTTP URL, query, headers and
// (for POST) body, else the value template.
QList<AutomationStepOutputReference> automationStepOutputReferences(const AutomationAction& action);
// "Test Action N first" for the first earlier step the step uses that has no output tested on
// the trigger's record with its present settings; none when every such step has one.
std::optional<QString> missingUpstreamTestOutputMessage(const AutomationAction& action, qsizetype index,
    const QList<AutomationAction>& steps, const Automation& automation, const AutomationRunTrigger& trigger);
// The newest matching output of every earlier step the step uses, under (step, response).
void seedUpstreamTestOutputs(const AutomationAction& action, qsizetype index, const QList<AutomationAction>& steps,
    const Automation& automation, const AutomationRunTrigger& trigger,
    QHash<AutomationRunContextKey, QString>& outputs);
QString automationTestStepSummary(const AutomationAction& action);
std::optional<QString> automationTestTargetDescription(const AutomationAction& action, const Automation& automation,
    const AutomationRunResult& result, const Workbook& workbook);
// The kind's title: "Update field", "Create record", "App", "HTTP request", "Browse web",
// "Use AI", "Show notification".
QString actionKindTitle(AutomationActionKind kind);
// The log of the step at `position` (0-based) with a fresh id and the kind's title.
AutomationActionTestStepLog stepLog(
    const AutomationAction& action, qsizetype position, AutomationActionTestStatus status, const QString& message);
// The trimmed text; none for none or a blank one.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text);

// Writes the record into the table (its row, its id, its cells of the table's fields) and
// answers its 1-based row.
qint64 materializeAutomationSampleRow(const TableDataRow& row, const TableDataWindow& window, SpreadsheetSheet& table);
QString automationSampleRowLabel(const TableDataRow& row, const QList<TableDataField>& fields);
bool isAutomationSheetRowBlank(qint64 row, const SpreadsheetSheet& table);
QString automationSheetRowLabel(qint64 row, const SpreadsheetSheet& table);

} // namespace zavovoz::AutomationActionTestSupport
