/*
 * Decides whether an automation, or one step of it, can run, and words the first reason why not.
 * validate checks the trigger and its table, then walks the steps in order; validateAction checks
 * one step at the place it has in the list. Both fill an ActionCheckContext and hand it to
 * validateActionInContext, which picks the check for the step's kind. The step checks share one
 * template check, which accepts references to fields of the trigger table, results of earlier
 * steps and outputs of the trigger. A check returns at its first failure, so the order of the
 * tests decides which message is seen.
 */
#include "Automation/AutomationEngine.h"

#include "Automation/AutomationAppRegistry.h"
#include "Support/TextServices.h"

#include <QTimeZone>

namespace zavovoz {

namespace {

// Shorthand for a failed result with a fixed UTF-8 message; texts put together at run time go to
// AutomationValidation::problem directly.
AutomationValidation problem(const char* message) { return AutomationValidation::problem(QString::fromUtf8(message)); }

// Null both when no table is chosen and when the id no longer names a sheet, so callers that want
// separate messages test the optional id first. The pointer leads into the workbook's sheet list,
// so the workbook has to stay alive and unchanged while it is used.
const SpreadsheetSheet* findTable(const Workbook& workbook, const std::optional<QUuid>& tableID)
{
    if (!tableID)
        return nullptr;
    const std::optional<qsizetype> position = workbook.indexOfSheet(*tableID);
    return position ? &workbook.sheets().at(*position) : nullptr;
}

// The field's column in the table, from 1; none when the table lacks the field.
std::optional<qint64> columnOf(const SpreadsheetSheet& table, const QUuid& fieldID)
{
    const qsizetype position = table.fieldIDs().indexOf(fieldID);
    // The first field is found at position 0 and gives column 1; the not-found answer, -1, gives
    // none.
    return position < 0 ? std::nullopt : std::optional<qint64>(position + 1);
}

// Runs the reference check with all that the context offers. validateExplicitTarget calls the
// engine's check directly instead, with null for the trigger table.
AutomationValidation checkTemplate(const AutomationEngine::ActionCheckContext& context, const QString& valueTemplate)
{
    return AutomationEngine::validateTemplateReferences(
        valueTemplate, context.triggerSheet, context.availableActionIDs, context.availableTriggerOutputs);
}

bool hasLineBreak(QStringView text) { return text.contains(u'\n') || text.contains(u'\r'); }

// Target table and field shared by both Update field roads; none when they pass.
std::optional<AutomationValidation> checkTargetField(const SpreadsheetSheet* table, const std::optional<QUuid>& fieldID)
{
    // A null table is reported as deleted, so callers must have dealt with an unchosen table
    // before this.
    if (!table)
        return problem("Target table was deleted");
    if (!fieldID)
        return problem("Choose the field to update");
    const std::optional<qint64> column = columnOf(*table, *fieldID);
    if (!column)
        return problem("Target field was deleted");
    // The type is asked for by column number, so the test for a deleted field has to come first:
    // an empty optional must not be dereferenced.
    if (!AutomationEngine::isEditableTargetFieldType(table->columnType(*column)))
        return problem("Target field is not editable");
    return std::nullopt;
}

// Update field after a webhook: there is no trigger record, so the step names its own target.
AutomationValidation validateExplicitTarget(const AutomationEngine::ActionCheckContext& context)
{
    const AutomationAction& action = context.action;
    if (!action.targetTableID)
        return problem("Choose a target table");
    if (const std::optional<AutomationValidation> failed
        = checkTargetField(findTable(*context.workbook, action.targetTableID), action.targetFieldID))
        return *failed;
    // Null stands in for the trigger table: a template with a field reference fails here, while
    // results of earlier steps and the webhook payload can still be used.
    return AutomationEngine::validateTemplateReferences(
        action.valueTemplate, nullptr, context.availableActionIDs, context.availableTriggerOutputs);
}

// What a template may take from the trigger itself. Only a webhook offers something, its payload;
// for other kinds the set is empty, and validateTemplateReferences turns down each reference to a
// trigger output.
QSet<AutomationTriggerOutputSource> triggerOutputsOf(const AutomationTrigger& trigger)
{
    if (trigger.kind == AutomationTriggerKind::webhookReceived)
        return { AutomationTriggerOutputSource::webhookPayload };
    return {};
}

// Shared by the condition trigger and the schedule. Only the field of each rule is checked against
// the table; its other parts are not looked at here.
AutomationValidation checkConditions(const AutomationTrigger& trigger, const SpreadsheetSheet& table)
{
    if (trigger.conditions.isEmpty())
        return problem("Add at least one condition");
    for (const AutomationConditionRule& condition : trigger.conditions) {
        if (!condition.fieldID)
            return problem("Choose a condition field");
        if (!table.fieldIDs().contains(*condition.fieldID))
            return problem("Condition field was deleted");
    }
    return AutomationValidation::ready();
}

AutomationValidation checkTriggerKind(const Automation& automation, const SpreadsheetSheet& table)
{
    const AutomationTrigger& trigger = automation.trigger;
    switch (trigger.kind) {
    case AutomationTriggerKind::recordMatchesConditions:
        return checkConditions(trigger, table);
    case AutomationTriggerKind::recordUpdated:
        // A missing list and an empty one differ: without a list the trigger is ready as it is,
        // while a list with no fields in it fails.
        if (!trigger.watchedFieldIDs)
            return AutomationValidation::ready();
        if (trigger.watchedFieldIDs->isEmpty())
            return problem("Choose fields to watch");
        for (const QUuid& field : *trigger.watchedFieldIDs) {
            if (!table.fieldIDs().contains(field))
                return problem("Watched field was deleted");
        }
        return AutomationValidation::ready();
    // A schedule needs conditions too. With interval 1 and a known time zone but no condition, the
    // answer is still "Add at least one condition".
    case AutomationTriggerKind::scheduledTime: {
        if (!automation.schedule)
            return problem("Choose a schedule");
        if (automation.schedule->interval() < 1)
            return problem("Schedule interval must be at least 1");
        // An identifier Qt does not know gives an invalid QTimeZone rather than an error, so
        // validity has to be asked for.
        if (!QTimeZone(automation.schedule->timeZoneIdentifier().toUtf8()).isValid())
            return problem("Choose a valid timezone");
        return checkConditions(trigger, table);
    }
    case AutomationTriggerKind::buttonClick: {
        if (!trigger.fieldID)
            return problem("Choose a button field");
        const std::optional<qint64> column = columnOf(table, *trigger.fieldID);
        if (!column)
            return problem("Button field was deleted");
        // Looked up in the map by column number, so that a column without an entry fails in the
        // same way as one of another type.
        const auto type = table.columnTypes().constFind(*column);
        if (type == table.columnTypes().cend() || *type != SheetColumnType::button)
            return problem("Trigger field must be a button");
        return AutomationValidation::ready();
    }
    // Kinds with nothing to check here pass. validate has already turned down those that
    // isAvailable refuses.
    default:
        return AutomationValidation::ready();
    }
}

} // namespace

// Reduces the automation to one step. Both the single action and the list are set, so code that
// reads either sees just this step; the trigger and the schedule stay as they were.
Automation AutomationEngine::singleStepCopy(const Automation& automation, const AutomationAction& action)
{
    Automation copy = automation;
    copy.action = action;
    copy.actions = { action };
    return copy;
}

// Checks that the references in a template can be filled, in the order fields, step results,
// trigger outputs. Text without references passes, so a caller that needs some input must test for
// blank text itself.
AutomationValidation AutomationEngine::validateTemplateReferences(QStringView valueTemplate,
    const SpreadsheetSheet* triggerSheet, const QSet<QUuid>& availableActionIDs,
    const QSet<AutomationTriggerOutputSource>& availableTriggerOutputs)
{
    const AutomationTemplateRenderer renderer;
    const QList<QUuid> fields = renderer.fieldReferences(valueTemplate);
    if (!fields.isEmpty()) {
        // A missing table matters only when the template names a field; without field references
        // null is accepted.
        if (!triggerSheet)
            return problem("Trigger record fields are not available");
        const QSet<QUuid> known(triggerSheet->fieldIDs().cbegin(), triggerSheet->fieldIDs().cend());
        for (const QUuid& field : fields) {
            if (!known.contains(field))
                return problem("A template field was deleted");
        }
    }
    for (const AutomationStepOutputReference& reference : renderer.stepOutputReferences(valueTemplate)) {
        // The callers put in only the ids of steps before the checked one, so a step that refers
        // to itself or to a later step fails here. A reference without a key fails even when its
        // step is available.
        if (!reference.key || !availableActionIDs.contains(reference.actionID))
            return problem("Previous action result is not available");
    }
    for (const AutomationTriggerOutputReference& reference : renderer.triggerOutputReferences(valueTemplate)) {
        // The source is tested before it is dereferenced. A payload reference under a scheduled
        // trigger fails here, because triggerOutputsOf gives an empty set for it.
        if (!reference.source || !availableTriggerOutputs.contains(*reference.source))
            return problem("Trigger payload is not available");
    }
    return AutomationValidation::ready();
}

// Common entry for validate and validateAction. The context must carry a workbook, since the table
// checks dereference that pointer without a test; the trigger table may be null.
AutomationValidation AutomationEngine::validateActionInContext(const ActionCheckContext& context)
{
    const AutomationAction& action = context.action;
    // A step counts as chosen when it is marked as selected or already holds some configuration;
    // only one with neither is refused.
    if (!action.isSelected && !action.hasConfiguration())
        return problem("Choose an action");
    const bool webhook = context.automation.trigger.kind == AutomationTriggerKind::webhookReceived;
    // Comes before the switch, so a kind barred after a webhook gets this message and its own
    // check does not run.
    if (webhook && !isAllowedWithWebhookTrigger(action.kind))
        return problem("Choose Create record, Update field, Show notification, or Use AI");
    switch (action.kind) {
    case AutomationActionKind::updateField:
        return webhook ? validateExplicitTarget(context) : validateUpdateFieldAction(context);
    case AutomationActionKind::createRecord:
        return validateCreateRecordAction(context);
    case AutomationActionKind::app:
        return validateAppAction(context);
    case AutomationActionKind::httpRequest:
        return validateHTTPRequestAction(context);
    case AutomationActionKind::browseWeb:
        return problem("Browse web is no longer available");
    case AutomationActionKind::useAI:
        return validateUseAIAction(context);
    case AutomationActionKind::showNotification:
        return validateNotificationAction(context);
    }
    // Reached only by a kind value outside the cases above, as each case returns.
    return problem("Choose an action");
}

AutomationValidation AutomationEngine::validateUpdateFieldAction(const ActionCheckContext& context)
{
    const AutomationAction& action = context.action;
    const SpreadsheetSheet* triggerSheet = context.triggerSheet;
    if (!triggerSheet)
        return problem("Update field needs a record trigger");
    // A step without a table of its own updates the trigger's table. With the target unset and the
    // trigger on table A, the target is A, and the link field tests below are skipped.
    const std::optional<QUuid> tableID
        = action.targetTableID ? action.targetTableID : context.automation.trigger.tableID;
    if (!tableID)
        return problem("Choose a target table");
    const SpreadsheetSheet* target = findTable(*context.workbook, tableID);
    if (const std::optional<AutomationValidation> failed = checkTargetField(target, action.targetFieldID))
        return *failed;
    // The target is not null here, since checkTargetField fails on a null table.
    if (target->id() != triggerSheet->id()) {
        // Another table: a link field of the trigger record must name exactly one record of it.
        if (!action.targetRecordLinkFieldID)
            return problem("Choose the linked-record field that points to the target record");
        const std::optional<qint64> column = columnOf(*triggerSheet, *action.targetRecordLinkFieldID);
        if (!column)
            return problem("Target record link field was deleted");
        // Not each column needs an entry in the options, so the iterator is compared with the end
        // before linkedRecord is read. The order of the conditions below keeps the end iterator
        // from being dereferenced.
        const auto options = triggerSheet->fieldOptions().constFind(*column);
        if (triggerSheet->columnType(*column) != SheetColumnType::linkedRecord
            || options == triggerSheet->fieldOptions().cend() || !options->linkedRecord)
            return problem("Target record field must be a linked-record field");
        // The link must name this very target: a field that links to table C fails when the step
        // updates table B, and so does a link with no table set.
        if (!options->linkedRecord->targetTableID || *options->linkedRecord->targetTableID != target->id())
            return problem("Target record field links to a different table");
        if (options->linkedRecord->allowsMultiple)
            return problem("Target record field must allow one linked record");
    }
    return checkTemplate(context, action.valueTemplate);
}

// Passes when the mappings name different, editable fields of the target and at least one has
// text. One blank value beside one holding "open" passes; two blank values fail.
AutomationValidation AutomationEngine::validateCreateRecordAction(const ActionCheckContext& context)
{
    const AutomationAction& action = context.action;
    if (!action.targetTableID)
        return problem("Choose a target table");
    const SpreadsheetSheet* target = findTable(*context.workbook, action.targetTableID);
    if (!target)
        return problem("Target table was deleted");
    if (action.createRecordMappings.isEmpty())
        return problem("Add at least one field value");
    QSet<QUuid> fields;
    bool hasValue = false;
    for (const AutomationCreateRecordFieldMapping& mapping : action.createRecordMappings) {
        if (!mapping.targetFieldID)
            return problem("Choose the field to update");
        // The set holds the fields of the mappings before this one: with fields A, B, A the third
        // mapping fails.
        if (fields.contains(*mapping.targetFieldID))
            return problem("Choose each target field once");
        fields.insert(*mapping.targetFieldID);
        const std::optional<qint64> column = columnOf(*target, *mapping.targetFieldID);
        if (!column)
            return problem("Target field was deleted");
        if (!isEditableTargetFieldType(target->columnType(*column)))
            return problem("Target field is not editable");
        const AutomationValidation tokens = checkTemplate(context, mapping.valueTemplate);
        if (!tokens.isRunnable)
            return tokens;
        // Tested on the template, not on its rendered text, so a value made of a single reference
        // counts as filled even if it later renders to nothing.
        hasValue = hasValue || !TextServices::isBlank(mapping.valueTemplate);
    }
    if (!hasValue)
        return problem("Enter at least one field value");
    return AutomationValidation::ready();
}

// Goes through the URL, the query parameters, the headers and then the body. The tests see the
// templates as entered; AutomationHTTPRenderedHeader::validated applies header rules of its own to
// the rendered text.
AutomationValidation AutomationEngine::validateHTTPRequestAction(const ActionCheckContext& context)
{
    const AutomationAction& action = context.action;
    if (TextServices::isBlank(action.valueTemplate))
        return problem("Enter URL");
    AutomationValidation tokens = checkTemplate(context, action.valueTemplate);
    if (!tokens.isRunnable)
        return tokens;
    for (const AutomationHTTPQueryParameter& parameter : action.httpQueryParameters) {
        // Name and value are judged together: a row with both blank passes as unused, a name
        // without a value passes, and a value without a name fails. The headers below follow the
        // same rule.
        const QString name = TextServices::trimmed(parameter.name);
        const QString value = TextServices::trimmed(parameter.valueTemplate);
        if (!name.isEmpty() && (hasLineBreak(name) || name.contains(u':')))
            return problem("Query parameter names cannot contain line breaks or colons");
        if (name.isEmpty() && !value.isEmpty())
            return problem("Enter a query parameter name");
        tokens = checkTemplate(context, parameter.valueTemplate);
        if (!tokens.isRunnable)
            return tokens;
    }
    for (const AutomationHTTPHeader& header : action.httpHeaders) {
        const QString name = TextServices::trimmed(header.name);
        const QString value = TextServices::trimmed(header.valueTemplate);
        if (!name.isEmpty()) {
            if (hasLineBreak(name) || name.contains(u':'))
                return problem("Header names cannot contain line breaks or colons");
            // Colons are refused in the name only, so a value such as "a:b" passes.
            if (hasLineBreak(value))
                return problem("Header values cannot contain line breaks");
        } else if (!value.isEmpty()) {
            return problem("Enter a header name");
        }
        tokens = checkTemplate(context, header.valueTemplate);
        if (!tokens.isRunnable)
            return tokens;
    }
    // The body is checked for POST only; with another method, a reference left in it to a deleted
    // field does not stop the step.
    if (action.httpMethod == AutomationHTTPMethod::post)
        return checkTemplate(context, action.httpBodyTemplate);
    return AutomationValidation::ready();
}

// Just one model id passes, that of localGemma, so offering another model needs a change here as
// well.
AutomationValidation AutomationEngine::validateUseAIAction(const ActionCheckContext& context)
{
    const AutomationAction& action = context.action;
    // Compared as stored: no trimming, no case folding.
    if (action.aiModelID != rawValue(AutomationAIModel::localGemma))
        return problem("Choose an AI model");
    if (TextServices::isBlank(action.valueTemplate))
        return problem("Enter input");
    return checkTemplate(context, action.valueTemplate);
}

// Blank text is refused first, because the reference check accepts text without references.
AutomationValidation AutomationEngine::validateNotificationAction(const ActionCheckContext& context)
{
    if (TextServices::isBlank(context.action.valueTemplate))
        return problem("Enter a notification message");
    return checkTemplate(context, context.action.valueTemplate);
}

// Lookups, the connection message and the search rule use the resolved ids, while the connection
// predicate gets the action as stored. The connection is tested before the inputs, so a missing
// connection is reported even when required inputs are blank.
AutomationValidation AutomationEngine::validateAppAction(const ActionCheckContext& context)
{
    const AutomationAction& action = context.action;
    const QString appID = AutomationAppRegistry::resolvedAppID(action.appID);
    const QString actionID = AutomationAppRegistry::resolvedActionID(appID, action.appActionID);
    const std::optional<AutomationAppDefinition> app = AutomationAppRegistry::app(appID);
    if (!app)
        return problem("App is not available");
    const std::optional<AutomationAppActionDefinition> definition = AutomationAppRegistry::action(appID, actionID);
    if (!definition)
        return AutomationValidation::problem(
            QStringLiteral("Choose a ") + app->displayName + QStringLiteral(" request"));
    // An unset predicate counts as no connection, so a caller that passes none gets no app step
    // accepted.
    if (!context.hasSavedAppConnection || !context.hasSavedAppConnection(action))
        return AutomationValidation::problem(AutomationAppRegistry::missingConnectionMessage(appID));
    // The app's definition leads, not the stored values: a value stored under an id the definition
    // lacks is not looked at in this loop, and an input with no stored value reads as empty, which
    // fails only if it is required.
    for (const AutomationAppInputFieldDefinition& field : definition->inputFields) {
        const QString value = action.appInputValues.value(field.id);
        if (field.isRequired && TextServices::isBlank(value))
            return AutomationValidation::problem(QStringLiteral("Enter ") + field.label);
        const AutomationValidation tokens = checkTemplate(context, value);
        if (!tokens.isRunnable)
            return tokens;
    }
    // Which inputs this search needs depends on the mode and on the other inputs, which a fixed
    // isRequired flag cannot express.
    if (appID == AutomationAppRegistry::quorvaneAppID && actionID == AutomationAppRegistry::companySearchActionID) {
        const auto mode = action.appInputValues.constFind(AutomationAppRegistry::searchModeInputID);
        const std::optional<QString> searchMode = mode == action.appInputValues.cend()
            ? std::nullopt
            : std::optional<QString>(TextServices::trimmed(*mode));
        bool hasFilter = false;
        for (const QString& filter : AutomationAppRegistry::companySearchFilterInputIDs())
            hasFilter = hasFilter || !TextServices::isBlank(action.appInputValues.value(filter));
        // Compared exactly: only "many", or no mode with a filter given, searches by filters.
        const bool byFilters = (searchMode && *searchMode == AutomationAppRegistry::searchModeMany)
            || ((!searchMode || searchMode->isEmpty()) && hasFilter);
        // With mode "many" and no filter the first test fails. No mode and one filter makes
        // byFilters true, and the query may stay blank; no mode and no filter makes it false, and
        // the query is needed. Another mode needs the query even when filters are filled in.
        if (byFilters && !hasFilter)
            return problem("Enter a Quorvane search filter");
        if (!byFilters && TextServices::isBlank(action.appInputValues.value(AutomationAppRegistry::queryInputID)))
            return problem("Enter name or org number");
    }
    return AutomationValidation::ready();
}

AutomationValidation AutomationEngine::validate(
    const Automation& automation, const Workbook& workbook, const AppConnectionPredicate& hasSavedAppConnection)
{
    const AutomationTrigger& trigger = automation.trigger;
    if (!trigger.isSelected)
        return problem("Choose a trigger");
    if (!isAvailable(trigger.kind))
        return problem("Trigger is not available yet");
    const bool webhook = trigger.kind == AutomationTriggerKind::webhookReceived;
    // Stays null for a webhook, which tells the step checks that there are no record fields to
    // refer to.
    const SpreadsheetSheet* triggerSheet = nullptr;
    if (!webhook) {
        // A webhook trigger's table is never looked at.
        if (!trigger.tableID)
            return problem("Choose a trigger table");
        triggerSheet = findTable(workbook, trigger.tableID);
        if (!triggerSheet)
            return problem("Trigger table was deleted");
        const AutomationValidation byKind = checkTriggerKind(automation, *triggerSheet);
        if (!byKind.isRunnable)
            return byKind;
    }
    const QList<AutomationAction> actions = automation.resolvedActions();
    if (actions.isEmpty())
        return problem("Choose an action");
    // One context serves all steps: the trigger's parts stay, while the automation, the action and
    // the set of earlier ids change with each round. It points to the workbook and the trigger
    // table without owning them.
    ActionCheckContext context;
    context.triggerSheet = triggerSheet;
    context.workbook = &workbook;
    context.availableTriggerOutputs = triggerOutputsOf(trigger);
    context.hasSavedAppConnection = hasSavedAppConnection;
    for (qsizetype position = 0; position < actions.size(); ++position) {
        context.automation = singleStepCopy(automation, actions.at(position));
        context.action = actions.at(position);
        const AutomationValidation checked = validateActionInContext(context);
        if (!checked.isRunnable) {
            if (actions.size() == 1)
                return checked;
            // Numbered from 1, and only when there are several steps: a failure in the second of
            // three reads "Action 2: Enter input", that of a lone step just "Enter input".
            return AutomationValidation::problem(QStringLiteral("Action %1: ").arg(position + 1) + checked.message);
        }
        // Added after the step's own check, so that a step can use the results of those before it
        // but not its own.
        context.availableActionIDs.insert(actions.at(position).id);
    }
    return AutomationValidation::ready();
}

// Checks one step without judging the trigger's settings or the other steps, as long as the
// trigger table is found or the trigger is a webhook. The message then carries no step number.
AutomationValidation AutomationEngine::validateAction(const AutomationAction& action, const Automation& automation,
    const Workbook& workbook, const AppConnectionPredicate& hasSavedAppConnection)
{
    const Automation copy = singleStepCopy(automation, action);
    const SpreadsheetSheet* triggerSheet = findTable(workbook, automation.trigger.tableID);
    const bool webhook = automation.trigger.kind == AutomationTriggerKind::webhookReceived;
    // Without its table the trigger cannot pass validate, which returns before it reaches the
    // step; the message is therefore about the trigger.
    if (!triggerSheet && !webhook)
        return validate(copy, workbook, hasSavedAppConnection);

    // The steps before this one offer their outputs, with or without a trigger table (a step
    // not in the list counts as the first).
    const QList<AutomationAction> actions = automation.resolvedActions();
    QSet<QUuid> earlier;
    bool found = false;
    for (const AutomationAction& candidate : actions) {
        if (candidate.id == action.id) {
            found = true;
            break;
        }
        earlier.insert(candidate.id);
    }
    // When no step matched, the loop has gathered the ids of all steps; left in place, they would
    // let an unlisted step refer to each of them.
    if (!found)
        earlier.clear();

    ActionCheckContext context;
    context.automation = copy;
    // The step passed in is what gets checked, not the list entry with the same id, so the two may
    // differ.
    context.action = action;
    context.triggerSheet = triggerSheet;
    context.workbook = &workbook;
    context.availableActionIDs = std::move(earlier);
    context.availableTriggerOutputs = triggerOutputsOf(automation.trigger);
    context.hasSavedAppConnection = hasSavedAppConnection;
    return validateActionInContext(context);
}

} // namespace zavovoz
