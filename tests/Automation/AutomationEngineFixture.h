#pragma once
// Small projects for the engine's suites: tables built from rows of texts, with field types,
// a header row or none, and the automations and steps the checks take.

#include "Automation/AutomationEngine.h"
#include "Model/Automation/Automation.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz::test {

// A table of `columns` fields and `rowCount` rows (a header row counted); `records` fill the
// record rows from the first, an empty text leaving its cell out.
SpreadsheetSheet makeTable(qint64 columns, const QMap<qint64, SheetColumnType>& types = {},
    const QList<QStringList>& records = {}, bool usesHeaderRow = false, qint64 rowCount = 32);
Workbook makeWorkbook(const QList<SpreadsheetSheet>& tables);

// A selected step of the kind with nothing else set.
AutomationAction makeStep(AutomationActionKind kind);
// A selected trigger of the kind on the table.
AutomationTrigger makeTrigger(AutomationTriggerKind kind, const std::optional<QUuid>& tableID = std::nullopt);
Automation makeAutomation(const AutomationTrigger& trigger, const QList<AutomationAction>& steps);

// The cell's raw text, or none without a cell.
std::optional<QString> rawAt(const SpreadsheetSheet& table, qint64 row, qint64 column);

QString fieldToken(const QUuid& fieldID);
QString outputToken(const QUuid& actionID);
// Tokens that select one member of a JSON output or payload.
QString outputMemberToken(const QUuid& actionID, const char* member);
QString payloadMemberToken(const char* member);

} // namespace zavovoz::test
