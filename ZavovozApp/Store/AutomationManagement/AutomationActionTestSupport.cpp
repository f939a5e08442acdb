#include "Store/AutomationManagement/AutomationActionTestSupport.h"

#include "Automation/AutomationAppRegistry.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Support/TextServices.h"

#include <QJsonDocument>
#include <algorithm>

namespace zavovoz::AutomationActionTestSupport {

namespace {

QString shownText(const Cell& cell) { return cell.shownText(); }

// The output kept for a reference that needs one; none when it needs none (`needed` false) or
// none matches.
std::optional<AutomationActionTestOutput> chosenOutput(const AutomationStepOutputReference& reference, qsizetype index,
    const QList<AutomationAction>& steps, const Automation& automation, const AutomationRunTrigger& trigger,
    bool& needed)
{
    needed = false;
    const auto found = std::find_if(
        steps.cbegin(), steps.cend(), [&](const AutomationAction& step) { return step.id == reference.actionID; });
    if (found == steps.cend())
        return std::nullopt;
    const qsizetype earlier = found - steps.cbegin();
    if (earlier >= index || !reference.key)
        return std::nullopt;
    needed = true;
    const QString signature = automationActionSignature(*found);
    std::optional<AutomationActionTestOutput> chosen;
    for (const AutomationActionTestOutput& output : automation.testOutputs) {
        if (output.actionID != found->id || output.tableID != trigger.tableID || output.recordID != trigger.recordID
            || output.actionSignature != signature)
            continue;
        if (!chosen || output.createdAt > chosen->createdAt)
            chosen = output;
    }
    return chosen;
}

} // namespace

QString actionKindTitle(AutomationActionKind kind)
{
    switch (kind) {
    case AutomationActionKind::updateField:
        return QStringLiteral("Update field");
    case AutomationActionKind::createRecord:
        return QStringLiteral("Create record");
    case AutomationActionKind::app:
        return QStringLiteral("App");
    case AutomationActionKind::httpRequest:
        return QStringLiteral("HTTP request");
    case AutomationActionKind::browseWeb:
        return QStringLiteral("Browse web");
    case AutomationActionKind::useAI:
        return QStringLiteral("Use AI");
    case AutomationActionKind::showNotification:
        return QStringLiteral("Show notification");
    }
    return QString();
}

QString automationActionSignature(const AutomationAction& action)
{
    return QString::fromUtf8(QJsonDocument(action.normalized().toJson()).toJson(QJsonDocument::Compact));
}

QList<AutomationStepOutputReference> automationStepOutputReferences(const AutomationAction& action)
{
    const AutomationTemplateRenderer renderer;
    QList<AutomationStepOutputReference> references;
    const auto add = [&](const QString& text) { references += renderer.stepOutputReferences(text); };
    switch (action.kind) {
    case AutomationActionKind::createRecord:
        for (const AutomationCreateRecordFieldMapping& mapping : action.createRecordMappings)
            add(mapping.valueTemplate);
        break;
    case AutomationActionKind::app:
        for (auto it = action.appInputValues.cbegin(); it != action.appInputValues.cend(); ++it)
            add(it.value());
        break;
    case AutomationActionKind::httpRequest:
        add(action.valueTemplate);
        for (const AutomationHTTPQueryParameter& parameter : action.httpQueryParameters)
            add(parameter.valueTemplate);
        for (const AutomationHTTPHeader& header : action.httpHeaders)
            add(header.valueTemplate);
        if (action.httpMethod == AutomationHTTPMethod::post)
            add(action.httpBodyTemplate);
        break;
    case AutomationActionKind::updateField:
    case AutomationActionKind::browseWeb:
    case AutomationActionKind::useAI:
    case AutomationActionKind::showNotification:
        add(action.valueTemplate);
        break;
    }
    return references;
}

std::optional<QString> missingUpstreamTestOutputMessage(const AutomationAction& action, qsizetype index,
    const QList<AutomationAction>& steps, const Automation& automation, const AutomationRunTrigger& trigger)
{
    for (const AutomationStepOutputReference& reference : automationStepOutputReferences(action)) {
        bool needed = false;
        const std::optional<AutomationActionTestOutput> output
            = chosenOutput(reference, index, steps, automation, trigger, needed);
        if (needed && !output) {
            const auto found = std::find_if(steps.cbegin(), steps.cend(),
                [&](const AutomationAction& step) { return step.id == reference.actionID; });
            return QStringLiteral("Test Action %1 first").arg(found - steps.cbegin() + 1);
        }
    }
    return std::nullopt;
}

void seedUpstreamTestOutputs(const AutomationAction& action, qsizetype index, const QList<AutomationAction>& steps,
    const Automation& automation, const AutomationRunTrigger& trigger, QHash<AutomationRunContextKey, QString>& outputs)
{
    for (const AutomationStepOutputReference& reference : automationStepOutputReferences(action)) {
        bool needed = false;
        if (const std::optional<AutomationActionTestOutput> output
            = chosenOutput(reference, index, steps, automation, trigger, needed))
            outputs.insert(
                AutomationRunContextKey { output->actionID, AutomationStepOutputKey::response }, output->value);
    }
}

QString automationTestStepSummary(const AutomationAction& action)
{
    switch (action.kind) {
    case AutomationActionKind::updateField:
        return QStringLiteral("Would update field");
    case AutomationActionKind::createRecord:
        return QStringLiteral("Would create record");
    case AutomationActionKind::app: {
        const std::optional<AutomationAppDefinition> app
            = AutomationAppRegistry::app(AutomationAppRegistry::resolvedAppID(action.appID));
        return app ? QStringLiteral("Would run ") + app->displayName : QStringLiteral("Would run app");
    }
    case AutomationActionKind::httpRequest:
        return QStringLiteral("Sent HTTP request");
    case AutomationActionKind::browseWeb:
        return QStringLiteral("Browsed web");
    case AutomationActionKind::useAI:
        return QStringLiteral("Used AI");
    case AutomationActionKind::showNotification:
        return QStringLiteral("Showed notification");
    }
    return QString();
}

std::optional<QString> automationTestTargetDescription(const AutomationAction& action, const Automation& automation,
    const AutomationRunResult& result, const Workbook& workbook)
{
    const auto table = [&workbook](const std::optional<QUuid>& id) -> const SpreadsheetSheet* {
        if (!id)
            return nullptr;
        const std::optional<qsizetype> index = workbook.indexOfSheet(*id);
        return index ? &workbook.sheets().at(*index) : nullptr;
    };
    switch (action.kind) {
    case AutomationActionKind::updateField: {
        const SpreadsheetSheet* target
            = table(action.targetTableID ? action.targetTableID : automation.trigger.tableID);
        if (!target || !action.targetFieldID)
            return std::nullopt;
        const qsizetype position = target->fieldIDs().indexOf(*action.targetFieldID);
        if (position < 0)
            return std::nullopt;
        return target->name() + QStringLiteral(" - ") + TextServices::trimmed(target->fieldName(position + 1));
    }
    case AutomationActionKind::createRecord: {
        const SpreadsheetSheet* target = table(action.targetTableID);
        if (!target)
            return std::nullopt;
        return result.createdRecordID ? QStringLiteral("New record in ") + target->name() : target->name();
    }
    case AutomationActionKind::app:
        return StoreAutomations::automationAppActionTitle(action);
    case AutomationActionKind::showNotification:
        return QStringLiteral("Desktop notification");
    case AutomationActionKind::httpRequest:
    case AutomationActionKind::browseWeb:
    case AutomationActionKind::useAI:
        return std::nullopt;
    }
    return std::nullopt;
}

qint64 materializeAutomationSampleRow(const TableDataRow& row, const TableDataWindow& window, SpreadsheetSheet& table)
{
    const qint64 sheetRow = row.displayIndex + 1 + (table.usesHeaderRow() ? 1 : 0);
    table.setRowCountHint(std::max(table.rowCountHint(), sheetRow));
    table.ensureStableIdentifiers();
    QList<QUuid> records = table.recordIDs();
    // A table whose records are still in the file has none in memory: the test's copy gets the
    // sample at its position, behind stand-ins for the rows before it, which hold no cells.
    if (!table.recordsLoaded()) {
        while (records.size() <= row.displayIndex)
            records.append(QUuid::createUuid());
    }
    if (row.displayIndex >= 0 && row.displayIndex < records.size()) {
        records[row.displayIndex] = row.id;
        table.setRecordIDs(records);
    }
    for (const TableDataField& field : window.fields) {
        const qsizetype position = table.fieldIDs().indexOf(field.id);
        if (position < 0)
            continue;
        const CellAddress address(std::max<qint64>(sheetRow, 1), position + 1);
        const auto cell = row.cellsByFieldID.constFind(field.id);
        if (cell != row.cellsByFieldID.cend())
            table.mutableCells().insert(address, *cell);
        else
            table.mutableCells().remove(address);
    }
    return sheetRow;
}

QString automationSampleRowLabel(const TableDataRow& row, const QList<TableDataField>& fields)
{
    for (const TableDataField& field : fields) {
        const auto cell = row.cellsByFieldID.constFind(field.id);
        if (cell == row.cellsByFieldID.cend())
            continue;
        const QString text = TextServices::trimmed(shownText(*cell));
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("Record %1").arg(row.displayIndex + 1);
}

bool isAutomationSheetRowBlank(qint64 row, const SpreadsheetSheet& table)
{
    if (row < table.firstRecordRow())
        return true;
    for (qint64 column = 1; column <= std::max<qint64>(table.columnCountHint(), 1); ++column) {
        if (!TextServices::trimmed(table.displayValue(row, column)).isEmpty())
            return false;
    }
    return true;
}

QString automationSheetRowLabel(qint64 row, const SpreadsheetSheet& table)
{
    const qint64 shown = std::max<qint64>(row, 1);
    for (qint64 column = 1; column <= std::max<qint64>(table.columnCountHint(), 1); ++column) {
        const QString text = TextServices::trimmed(table.displayValue(shown, column));
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("Record %1").arg(std::max<qint64>(row - (table.usesHeaderRow() ? 1 : 0), 1));
}

AutomationActionTestStepLog stepLog(
    const AutomationAction& action, qsizetype position, AutomationActionTestStatus status, const QString& message)
{
    AutomationActionTestStepLog log;
    log.id = QUuid::createUuid();
    log.actionID = action.id;
    log.actionIndex = position + 1;
    log.actionKind = action.kind;
    log.title = actionKindTitle(action.kind);
    log.status = status;
    log.message = message;
    return log;
}

std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = TextServices::trimmed(*text);
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace zavovoz::AutomationActionTestSupport
