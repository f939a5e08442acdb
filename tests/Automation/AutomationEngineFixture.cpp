/*
 * Builds the in-memory tables, workbooks, automations and template tokens that the engine checks
 * work on. A table gets its field and record ids when it is built, and steps, triggers and tokens
 * then refer to it through those ids, so the table has to exist first. Everything is returned by
 * value and no state is shared between calls.
 */
#include "AutomationEngineFixture.h"

#include "Automation/AutomationTemplateRenderer.h"

namespace zavovoz::test {

SpreadsheetSheet makeTable(qint64 columns, const QMap<qint64, SheetColumnType>& types,
    const QList<QStringList>& records, bool usesHeaderRow, qint64 rowCount)
{
    SpreadsheetSheet table;
    table.setId(QUuid::createUuid());
    table.setCells({});
    table.setColumnCountHint(columns);
    table.setRowCountHint(rowCount);
    table.setColumnTypes(types);
    table.setUsesHeaderRow(usesHeaderRow);
    table.setFieldIDs({});
    table.setRecordIDs({});
    // Comes after the id lists are emptied and the size hints set; callers then read the field and
    // record ids of the finished table by position.
    table.ensureStableIdentifiers();
    // Depends on the header flag set above: with a header row the first record lies in row 2.
    const qint64 first = table.firstRecordRow();
    for (qsizetype r = 0; r < records.size(); ++r) {
        for (qsizetype c = 0; c < records.at(r).size(); ++c) {
            // Rows and columns of a cell address count from 1 and the lists from 0. With a header
            // row, text 0 of record 0 goes to row 2, column 1.
            const QString& text = records.at(r).at(c);
            if (!text.isEmpty())
                table.mutableCells().insert(CellAddress(first + r, c + 1), Cell::fromRawValue(text));
        }
    }
    return table;
}

Workbook makeWorkbook(const QList<SpreadsheetSheet>& tables)
{
    return Workbook(1, QStringLiteral("Engine"), tables, 0, {}, {});
}

AutomationAction makeStep(AutomationActionKind kind)
{
    AutomationAction step = AutomationAction::make();
    step.kind = kind;
    step.isSelected = true;
    return step;
}

AutomationTrigger makeTrigger(AutomationTriggerKind kind, const std::optional<QUuid>& tableID)
{
    AutomationTrigger trigger;
    trigger.kind = kind;
    trigger.tableID = tableID;
    trigger.isSelected = true;
    return trigger;
}

Automation makeAutomation(const AutomationTrigger& trigger, const QList<AutomationAction>& steps)
{
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("Test automation");
    automation.isEnabled = true;
    automation.trigger = trigger;
    automation.actions = steps;
    // Mirrors the first step at this moment only. A caller that later prepends or appends to
    // `actions` leaves `action` as it was.
    automation.action = steps.isEmpty() ? AutomationAction::make() : steps.first();
    return automation;
}

// Keeps a missing cell (no value) apart from a cell whose raw text is empty.
std::optional<QString> rawAt(const SpreadsheetSheet& table, qint64 row, qint64 column)
{
    const Cell* cell = table.cells().cell(CellAddress(row, column));
    return cell ? std::optional<QString>(cell->rawValue) : std::nullopt;
}

QString fieldToken(const QUuid& fieldID) { return AutomationTemplateRenderer::fieldToken(fieldID); }

QString outputToken(const QUuid& actionID) { return AutomationTemplateRenderer::stepOutputToken(actionID); }

// The path has one key segment, read as UTF-8, so it reaches a top-level member and not a nested
// one.
QString outputMemberToken(const QUuid& actionID, const char* member)
{
    return AutomationTemplateRenderer::stepOutputToken(
        actionID, AutomationJSONPath({ AutomationJSONPathSegment::key(QString::fromUtf8(member)) }));
}

QString payloadMemberToken(const char* member)
{
    return AutomationTemplateRenderer::webhookPayloadToken(
        AutomationJSONPath({ AutomationJSONPathSegment::key(QString::fromUtf8(member)) }));
}

} // namespace zavovoz::test
