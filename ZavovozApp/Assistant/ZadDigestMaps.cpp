/*
 * Turns an automation drafted in the keys of a project digest into one that uses the project's
 * identifiers. The conversion starts in automation(), which first makes an identifier for every
 * step, then converts the trigger, then each step with the full identifier list, and last the
 * schedule, which depends on the converted trigger kind. Texts pass through two token rewrites
 * that share one replacing routine, field tokens being looked up in the trigger's table and step
 * tokens by position. The maps are only read here, and they have to be filled with the same
 * compositeKey() that the look-ups use.
 */
#include "Assistant/ZadDigestMaps.h"

#include "Automation/AutomationScheduleCalculator.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Model/Automation/AutomationAIModel.h"
#include "Model/Automation/AutomationActionKind.h"
#include "Model/Automation/AutomationConditionRule.h"
#include "Model/Automation/AutomationCreateRecordFieldMapping.h"
#include "Model/Automation/AutomationHTTPHeader.h"
#include "Model/Automation/AutomationHTTPQueryParameter.h"
#include "Model/Automation/AutomationScheduleFrequency.h"
#include "Model/Automation/AutomationScheduleMissedRunPolicy.h"
#include "Model/ViewFilterOperation.h"
#include "Support/UuidText.h"

#include <QDateTime>
#include <QRegularExpressionMatch>
#include <QTimeZone>
#include <algorithm>

namespace zavovoz {

namespace {

// Replaces matches from the last to the first, so earlier positions stay valid; a match
// without a replacement stays as written.
template <typename Replacement>
QString rewritingMatches(const QString& text, const QRegularExpression* pattern, Replacement replacement)
{
    if (!pattern)
        return text;
    // All matches are collected from the untouched text before anything is replaced, so a
    // replacement that itself contains a token is not expanded again.
    QList<QRegularExpressionMatch> matches;
    for (auto it = pattern->globalMatch(text); it.hasNext();)
        matches.append(it.next());
    QString result = text;
    for (auto match = matches.crbegin(); match != matches.crend(); ++match)
        if (const std::optional<QString> replaced = replacement(*match))
            result.replace(match->capturedStart(0), match->capturedLength(0), *replaced);
    return result;
}

// Model and HTTP method are set for every kind, so they hold a definite value even where the kind
// does not use them.
AutomationAction startingStep(const QUuid& id, AutomationActionKind kind)
{
    AutomationAction step;
    step.id = id;
    step.kind = kind;
    step.aiModelID = rawValue(AutomationAIModel::localGemma);
    step.httpMethod = AutomationHTTPMethod::get;
    return step;
}

} // namespace

// Digest keys hold only letters, marks, numbers and "_", so the "." cannot occur inside either
// part and two different pairs never give the same key. "tasks" and "due_date" give
// "tasks.due_date".
QString ZadDigestMaps::compositeKey(const QString& tableKey, const QString& fieldKey)
{
    return tableKey + QLatin1Char('.') + fieldKey;
}

std::optional<QUuid> ZadDigestMaps::tableID(const std::optional<QString>& key) const
{
    if (!key)
        return std::nullopt;
    const auto found = tableIDByKey.constFind(*key);
    return found == tableIDByKey.cend() ? std::nullopt : std::optional<QUuid>(*found);
}

std::optional<QUuid> ZadDigestMaps::fieldID(
    const std::optional<QString>& tableKey, const std::optional<QString>& fieldKey) const
{
    if (!tableKey || !fieldKey)
        return std::nullopt;
    const auto found = fieldIDByKey.constFind(compositeKey(*tableKey, *fieldKey));
    return found == fieldIDByKey.cend() ? std::nullopt : std::optional<QUuid>(*found);
}

const QRegularExpression* ZadDigestMaps::fieldTokenPattern()
{
    // The same characters as the digest's keys, so a key made from any script resolves.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{field:([\\p{L}\\p{M}\\p{N}_]+)\\}\\}"));
    return pattern.isValid() ? &pattern : nullptr;
}

// Group 1 is the step's position, group 2 the optional tail with its leading colon. In
// "{{action:2:response}}" they are "2" and ":response"; in "{{action:2}}" group 2 is empty.
const QRegularExpression* ZadDigestMaps::actionTokenPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{action:(\\d+)((?::[^}]*))?\\}\\}"));
    return pattern.isValid() ? &pattern : nullptr;
}

QString ZadDigestMaps::rewritingFieldTokens(const QString& text, const std::optional<QString>& tableKey) const
{
    if (!tableKey)
        return text;
    return rewritingMatches(
        text, fieldTokenPattern(), [&](const QRegularExpressionMatch& match) -> std::optional<QString> {
            const std::optional<QUuid> id = fieldID(tableKey, match.captured(1));
            if (!id)
                return std::nullopt;
            return AutomationTemplateRenderer::fieldToken(*id);
        });
}

QString ZadDigestMaps::rewritingActionTokens(const QString& text, const QList<QUuid>& actionIDs)
{
    return rewritingMatches(
        text, actionTokenPattern(), [&](const QRegularExpressionMatch& match) -> std::optional<QString> {
            bool ok = false;
            // A number too large for 64 bits makes ok false, and the token stays like any other
            // out-of-range position. With three steps, "{{action:2:status}}" takes the identifier
            // at index 1 and keeps ":status", "{{action:3}}" gets ":response", and "{{action:0}}"
            // and "{{action:4}}" stay.
            const qint64 position = match.captured(1).toLongLong(&ok);
            if (!ok || position < 1 || position > actionIDs.size())
                return std::nullopt;
            const QString tail = match.captured(2);
            return QStringLiteral("{{action:") + UuidText::format(actionIDs.at(position - 1))
                + (tail.isEmpty() ? QStringLiteral(":response") : tail) + QStringLiteral("}}");
        });
}

std::optional<QString> ZadDigestMaps::validTimeZoneIdentifier(const QString& identifier)
{
    if (identifier.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(identifier.toUtf8()))
        return std::nullopt;
    return identifier;
}

AutomationTrigger ZadDigestMaps::trigger(const cloud::ZavovozCloudZadAutomationTrigger& trigger) const
{
    // An unknown kind becomes recordCreated here, and everything below and in schedule() works
    // with that converted kind.
    const AutomationTriggerKind kind
        = automationTriggerKindFromRawValue(trigger.kind).value_or(AutomationTriggerKind::recordCreated);
    const std::optional<QUuid> table = tableID(trigger.tableKey);
    const std::optional<QUuid> buttonField = fieldID(trigger.tableKey, trigger.buttonFieldKey);

    // Stays unset when the draft gives no watch list or no table key. A given list is normalized
    // even when none of its keys resolved and ids is empty.
    std::optional<QList<QUuid>> watched;
    if (trigger.watchedFieldKeys && trigger.tableKey) {
        QList<QUuid> ids;
        for (const QString& key : *trigger.watchedFieldKeys)
            if (const std::optional<QUuid> id = fieldID(trigger.tableKey, key))
                ids.append(*id);
        watched = AutomationTrigger::normalizedWatchedFieldIDs(ids);
    }

    QList<AutomationConditionRule> conditions;
    if (trigger.tableKey) {
        for (const cloud::ZavovozCloudZadAutomationCondition& condition : trigger.conditions) {
            // A condition needs a known field to be kept, while an unknown operation only falls
            // back to equals. The value is copied without any token rewriting.
            const std::optional<QUuid> field = fieldID(trigger.tableKey, condition.fieldKey);
            if (!field)
                continue;
            conditions.append(AutomationConditionRule { QUuid::createUuid(), field,
                viewFilterOperationFromRawValue(condition.operation).value_or(ViewFilterOperation::equals),
                condition.value });
        }
    }

    AutomationTrigger converted;
    converted.kind = kind;
    converted.tableID = table;
    converted.fieldID = buttonField;
    converted.watchedFieldIDs = watched;
    converted.conditions = conditions;
    // Judged from the resolved identifiers and the conditions that were kept, not from the drafted
    // keys, so it has to come after all look-ups.
    converted.isSelected = AutomationTrigger::isConfigured(kind, table, buttonField, conditions);
    return converted;
}

AutomationAction ZadDigestMaps::action(const cloud::ZavovozCloudZadAutomationAction& action, const QUuid& id,
    const std::optional<QString>& triggerTableKey, const QList<QUuid>& actionIDs) const
{
    // An unknown kind becomes a notification instead of being dropped, which keeps steps and
    // actionIDs the same length and every step position valid.
    const AutomationActionKind kind
        = automationActionKindFromRawValue(action.kind).value_or(AutomationActionKind::showNotification);
    AutomationAction step = startingStep(id, kind);
    // Field tokens are resolved in the trigger's table even when the step writes to another one.
    // For a trigger on "tasks" and a step creating a record in "log", "{{field:title}}" is looked
    // up as "tasks.title", while the mapping's target field is looked up in "log". A missing text
    // becomes an empty one.
    const auto rewrite = [&](const std::optional<QString>& text) {
        return rewritingActionTokens(rewritingFieldTokens(text.value_or(QString()), triggerTableKey), actionIDs);
    };

    switch (kind) {
    case AutomationActionKind::updateField:
        step.targetTableID = tableID(action.targetTableKey);
        step.targetFieldID = fieldID(action.targetTableKey, action.targetFieldKey);
        step.valueTemplate = rewrite(action.valueTemplate);
        break;
    case AutomationActionKind::createRecord:
        step.targetTableID = tableID(action.targetTableKey);
        if (action.targetTableKey && action.createRecordMappings) {
            for (const cloud::ZavovozCloudZadAutomationCreateMapping& mapping : *action.createRecordMappings) {
                const std::optional<QUuid> field = fieldID(action.targetTableKey, mapping.targetFieldKey);
                if (field)
                    step.createRecordMappings.append(AutomationCreateRecordFieldMapping {
                        QUuid::createUuid(), field, rewrite(mapping.valueTemplate) });
            }
        }
        break;
    case AutomationActionKind::httpRequest: {
        // The comparison ignores case, so "post" gives POST; a missing method or any other word,
        // "PUT" included, gives GET.
        step.httpMethod = action.httpMethod.value_or(QStringLiteral("GET")).toUpper() == QLatin1String("POST")
            ? AutomationHTTPMethod::post
            : AutomationHTTPMethod::get;
        // For this kind valueTemplate holds the request's URL. Header and parameter names below
        // are taken over as drafted; only the values go through the rewrite.
        step.valueTemplate = rewrite(action.httpUrlTemplate);
        for (const cloud::ZavovozCloudZadAutomationHTTPParameter& header :
            action.httpHeaders.value_or(QList<cloud::ZavovozCloudZadAutomationHTTPParameter>()))
            step.httpHeaders.append(
                AutomationHTTPHeader { { QUuid::createUuid(), header.name, rewrite(header.valueTemplate) } });
        for (const cloud::ZavovozCloudZadAutomationHTTPParameter& parameter :
            action.httpQueryParameters.value_or(QList<cloud::ZavovozCloudZadAutomationHTTPParameter>()))
            step.httpQueryParameters.append(AutomationHTTPQueryParameter {
                { QUuid::createUuid(), parameter.name, rewrite(parameter.valueTemplate) } });
        step.httpBodyTemplate = rewrite(action.httpBodyTemplate);
        break;
    }
    case AutomationActionKind::useAI:
    case AutomationActionKind::app:
    case AutomationActionKind::browseWeb:
    case AutomationActionKind::showNotification:
        // Only the local model runs steps, whatever model the draft names.
        step.valueTemplate = rewrite(action.valueTemplate);
        break;
    }
    step.isSelected = true;
    return step;
}

std::optional<AutomationSchedule> ZadDigestMaps::schedule(const cloud::ZavovozCloudZadAutomationBlueprint& blueprint,
    const QUuid& automationID, AutomationTriggerKind triggerKind)
{
    // triggerKind is the converted kind, so a trigger whose kind was unknown and fell back to
    // recordCreated gets no schedule even if the draft has one.
    if (triggerKind != AutomationTriggerKind::scheduledTime || !blueprint.schedule)
        return std::nullopt;
    const cloud::ZavovozCloudZadAutomationSchedule& drafted = *blueprint.schedule;
    AutomationScheduleFrequency frequency = AutomationScheduleFrequency::daily;
    if (drafted.frequency == QLatin1String("hourly"))
        frequency = AutomationScheduleFrequency::hourly;
    else if (drafted.frequency == QLatin1String("weekly"))
        frequency = AutomationScheduleFrequency::weekly;
    // Zero and negative intervals become 1, so the calculator is never given a step below one.
    const qint64 interval = drafted.interval >= 2 ? drafted.interval : 1;
    const QString zone = validTimeZoneIdentifier(drafted.timeZoneIdentifier.value_or(QString()))
                             .value_or(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    const AutomationScheduleMissedRunPolicy policy = drafted.missedRunPolicy == QStringLiteral("skip")
        ? AutomationScheduleMissedRunPolicy::skip
        : AutomationScheduleMissedRunPolicy::runOnce;
    // One reading of the clock serves the next run and every time stamp of the schedule, so they
    // all agree.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime next = AutomationScheduleCalculator::nextRunDate(now, frequency, interval, zone, now);
    return AutomationSchedule(
        QUuid::createUuid(), automationID, frequency, interval, zone, now, next, std::nullopt, policy, now, now);
}

Automation ZadDigestMaps::automation(const cloud::ZavovozCloudZadAutomationBlueprint& blueprint, qint64 order) const
{
    const QUuid id = QUuid::createUuid();
    // All step identifiers exist before any step is converted, so a token in step 1 can point to
    // step 3 as well as the other way round.
    QList<QUuid> actionIDs;
    for (qsizetype i = 0; i < blueprint.actions.size(); ++i)
        actionIDs.append(QUuid::createUuid());
    const AutomationTrigger converted = trigger(blueprint.trigger);
    QList<AutomationAction> steps;
    for (qsizetype i = 0; i < blueprint.actions.size(); ++i)
        steps.append(action(blueprint.actions.at(i), actionIDs.at(i), blueprint.trigger.tableKey, actionIDs));

    Automation result;
    result.id = id;
    result.name = blueprint.name.isEmpty() ? QStringLiteral("Automation") : blueprint.name;
    result.isEnabled = false;
    result.trigger = converted;
    result.actions = steps;
    // The single action repeats the first step when there is one. Without steps, actions stays
    // empty and action is an unselected updateField step with a fresh identifier.
    if (!steps.isEmpty()) {
        result.action = steps.first();
    } else {
        result.action = startingStep(QUuid::createUuid(), AutomationActionKind::updateField);
        result.action.isSelected = false;
    }
    result.schedule = schedule(blueprint, id, converted.kind);
    result.createdAt = QDateTime::currentDateTimeUtc();
    result.updatedAt = result.createdAt;
    result.order = order;
    return result;
}

} // namespace zavovoz
