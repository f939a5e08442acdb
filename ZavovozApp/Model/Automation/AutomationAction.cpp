/*
 * Creates, normalises, reads and writes one step, and decides whether a step has been configured.
 * That decision matters beyond this type: it sets the default selection when a step is read, and
 * an automation uses it to tell whether a legacy step counts.
 */
#include "Model/Automation/AutomationAction.h"

#include "Model/Automation/AutomationJson.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

using F = WorkbookJsonFields;

AutomationAction AutomationAction::make()
{
    AutomationAction step;
    step.id = UuidText::createOrdered();
    return step;
}

bool AutomationAction::hasConfiguration(const std::optional<QUuid>& targetFieldID, const QString& valueTemplate,
    const QList<AutomationCreateRecordFieldMapping>& createRecordMappings,
    const QList<AutomationHTTPQueryParameter>& httpQueryParameters, const QString& appID, const QString& appActionID,
    const QMap<QString, QString>& appInputValues)
{
    const auto visible = [](const QString& text) { return !TextServices::isBlank(text); };
    // A set target field or any record mapping counts at once, whatever the mapping contains.
    // Texts count only when not blank: a query parameter with an empty name and the value "5" is
    // configuration, one with both blank is not. App inputs are judged by their values, not their
    // keys. The target table, link field, method, headers, body, connection, model and kind are
    // not looked at, so a step holding only those reads as unconfigured.
    return targetFieldID.has_value() || visible(valueTemplate) || !createRecordMappings.isEmpty()
        || std::any_of(httpQueryParameters.begin(), httpQueryParameters.end(),
            [&](const AutomationHTTPQueryParameter& p) { return visible(p.name) || visible(p.valueTemplate); })
        || visible(appID) || visible(appActionID) || std::any_of(appInputValues.begin(), appInputValues.end(), visible);
}

bool AutomationAction::hasConfiguration() const
{
    return hasConfiguration(
        targetFieldID, valueTemplate, createRecordMappings, httpQueryParameters, appID, appActionID, appInputValues);
}

QString AutomationAction::resolvedAIModelID(const QString& modelID)
{
    // An unknown or empty text falls back to the local model instead of failing, so the result is
    // a recognised raw value. The match is case-sensitive, but "Local-Gemma" still ends up as
    // "local-gemma" through the fallback.
    return rawValue(automationAIModelFromRawValue(modelID).value_or(AutomationAIModel::localGemma));
}

AutomationAction AutomationAction::normalized() const
{
    AutomationAction step = *this;
    // Only the two kinds that write to a table keep their targets. Clearing them can change the
    // answer of hasConfiguration(): an unselected step of another kind whose sole content is a
    // target field counts as configured before this and as unconfigured after it.
    if (kind != AutomationActionKind::updateField && kind != AutomationActionKind::createRecord) {
        step.targetTableID.reset();
        step.targetRecordLinkFieldID.reset();
        step.targetFieldID.reset();
    }
    return step;
}

QJsonObject AutomationAction::toJson() const
{
    // The inputs become a nested object with one string member per key, the form fromJson walks
    // entry by entry.
    QJsonObject inputs;
    for (auto it = appInputValues.begin(); it != appInputValues.end(); ++it)
        inputs.insert(it.key(), it.value());
    QJsonObject json { { QStringLiteral("id"), F::fromUuid(id) }, { QStringLiteral("kind"), rawValue(kind) },
        { QStringLiteral("valueTemplate"), valueTemplate }, { QStringLiteral("aiModelID"), aiModelID },
        { QStringLiteral("isSelected"), isSelected },
        { QStringLiteral("createRecordMappings"), AutomationJson::fromList(createRecordMappings) },
        { QStringLiteral("httpMethod"), rawValue(httpMethod) },
        { QStringLiteral("httpHeaders"), AutomationJson::fromList(httpHeaders) },
        { QStringLiteral("httpQueryParameters"), AutomationJson::fromList(httpQueryParameters) },
        { QStringLiteral("httpBodyTemplate"), httpBodyTemplate }, { QStringLiteral("appID"), appID },
        { QStringLiteral("appActionID"), appActionID }, { QStringLiteral("appConnectionID"), appConnectionID },
        { QStringLiteral("appInputValues"), inputs } };
    AutomationJson::insert(json, "targetTableID", targetTableID);
    AutomationJson::insert(json, "targetRecordLinkFieldID", targetRecordLinkFieldID);
    AutomationJson::insert(json, "targetFieldID", targetFieldID);
    return json;
}

AutomationAction AutomationAction::fromJson(const QJsonValue& json)
{
    const QJsonObject object = F::toObject(json, QStringLiteral("action"));
    AutomationAction step;
    const std::optional<QUuid> id = F::optionalUuid(object, "id");
    // A step stored without an identifier gets a new one on each read, so two reads of the same
    // record give unequal steps, and test outputs cannot be matched to it by a stored identifier.
    step.id = id ? *id : UuidText::createOrdered();
    step.kind = AutomationJson::optionalEnum(object, "kind", automationActionKindFromRawValue)
                    .value_or(AutomationActionKind::updateField);
    step.targetTableID = F::optionalUuid(object, "targetTableID");
    step.targetRecordLinkFieldID = F::optionalUuid(object, "targetRecordLinkFieldID");
    step.targetFieldID = F::optionalUuid(object, "targetFieldID");
    step.valueTemplate = F::optionalString(object, "valueTemplate").value_or(QString());
    // The model is resolved while reading, so an unrecognised stored name is replaced in memory
    // and the next write stores the replacement.
    step.aiModelID = resolvedAIModelID(F::optionalString(object, "aiModelID").value_or(QString()));
    step.createRecordMappings
        = AutomationJson::listOrEmpty<AutomationCreateRecordFieldMapping>(object, "createRecordMappings");
    step.httpMethod = AutomationJson::optionalEnum(object, "httpMethod", automationHTTPMethodFromRawValue)
                          .value_or(AutomationHTTPMethod::get);
    step.httpHeaders = AutomationJson::listOrEmpty<AutomationHTTPHeader>(object, "httpHeaders");
    step.httpQueryParameters = AutomationJson::listOrEmpty<AutomationHTTPQueryParameter>(object, "httpQueryParameters");
    step.httpBodyTemplate = F::optionalString(object, "httpBodyTemplate").value_or(QString());
    step.appID = F::optionalString(object, "appID").value_or(QString());
    step.appActionID = F::optionalString(object, "appActionID").value_or(QString());
    step.appConnectionID = F::optionalString(object, "appConnectionID").value_or(QString());
    if (const std::optional<QJsonObject> inputs = F::optionalObject(object, "appInputValues")) {
        // The values must be strings; an entry of another type is reported under the name of the
        // whole object, not under its own key.
        for (auto it = inputs->begin(); it != inputs->end(); ++it)
            step.appInputValues.insert(it.key(), F::toString(it.value(), QStringLiteral("appInputValues")));
    }
    // This has to stay last, because the default is computed from the fields filled in above.
    // Without a stored flag, a step with the template "Hi" comes out selected and one with only
    // blank texts and no target field or mappings does not. A stored false is kept even when the
    // step is configured.
    step.isSelected = F::optionalBool(object, "isSelected").value_or(step.hasConfiguration());
    return step;
}

} // namespace zavovoz
