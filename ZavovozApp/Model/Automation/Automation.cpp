/*
 * Builds, reads, writes and orders an automation whose steps sit in both a legacy single step and
 * a list. The list wins when it has entries; legacyActions decides whether the single step counts
 * otherwise, and make, fromJson and resolvedActions all go through it. Reading does not normalise,
 * so a record whose two forms disagree keeps both until normalized() is called.
 */
#include "Model/Automation/Automation.h"

#include "Model/Automation/AutomationJson.h"
#include "Support/TimeStamps.h"

#include <QSet>

namespace zavovoz {

using F = WorkbookJsonFields;

Automation Automation::make(const QUuid& id, const QString& name, bool isEnabled, const AutomationTrigger& trigger,
    const AutomationAction& action, const std::optional<QList<AutomationAction>>& actions,
    const std::optional<AutomationSchedule>& schedule, const QList<AutomationActionTestOutput>& testOutputs,
    const QDateTime& createdAt, const QDateTime& updatedAt, qint64 order)
{
    // The braces fill the fields in their declaration order, so reordering the struct means
    // reordering this list. A list that is given but empty is kept empty; only an absent one is
    // derived from the legacy step.
    return { id, name, isEnabled, trigger, action, actions ? *actions : legacyActions(action), schedule, testOutputs,
        createdAt, updatedAt, order, std::nullopt };
}

QList<AutomationAction> Automation::legacyActions(const AutomationAction& action)
{
    if (action.isSelected || action.hasConfiguration())
        return { action };
    return {};
}

QList<AutomationAction> Automation::resolvedActions() const
{
    return actions.isEmpty() ? legacyActions(action) : actions;
}

AutomationAction Automation::primaryAction() const
{
    const QList<AutomationAction> resolved = resolvedActions();
    return resolved.isEmpty() ? action : resolved.first();
}

Automation Automation::normalized() const
{
    // The order matters here: steps are normalised first, then the first one is copied over the
    // legacy step, and only then are the identifiers gathered, so they come from the final steps.
    // With steps A and B in the list and a legacy step C, C is replaced by A, and a test output
    // recorded for C is dropped while those of A and B stay.
    Automation result = *this;
    result.action = action.normalized();
    for (AutomationAction& step : result.actions)
        step = step.normalized();
    if (!result.actions.isEmpty())
        result.action = result.actions.first();
    QSet<QUuid> resolvedIDs;
    for (const AutomationAction& step : result.resolvedActions())
        resolvedIDs.insert(step.id);
    const auto belongs
        = [&](const AutomationActionTestOutput& output) { return resolvedIDs.contains(output.actionID); };
    if (!std::all_of(result.testOutputs.begin(), result.testOutputs.end(), belongs))
        result.testOutputs.removeIf([&](const AutomationActionTestOutput& output) { return !belongs(output); });
    return result;
}

bool Automation::precedes(const Automation& other) const
{
    // Order decides first, so times matter only between equal orders: order 1 created today comes
    // before order 2 created last year.
    if (order != other.order)
        return order < other.order;
    const qint64 mine = createdAt.toMSecsSinceEpoch();
    const qint64 theirs = other.createdAt.toMSecsSinceEpoch();
    if (mine != theirs)
        return mine < theirs;
    return UuidText::format(id) < UuidText::format(other.id);
}

QJsonObject Automation::toJson() const
{
    QJsonObject json { { QStringLiteral("id"), F::fromUuid(id) }, { QStringLiteral("name"), name },
        { QStringLiteral("isEnabled"), isEnabled }, { QStringLiteral("trigger"), trigger.toJson() },
        { QStringLiteral("action"), action.toJson() }, { QStringLiteral("actions"), AutomationJson::fromList(actions) },
        { QStringLiteral("testOutputs"), AutomationJson::fromList(testOutputs) },
        { QStringLiteral("createdAt"), F::fromDate(createdAt) },
        { QStringLiteral("updatedAt"), F::fromDate(updatedAt) }, { QStringLiteral("order"), order } };
    // The schedule key is left out rather than written as null. The unreadable-configuration
    // marker is not written at all, so it does not survive a round trip through this form.
    if (schedule)
        json.insert(QStringLiteral("schedule"), schedule->toJson());
    return json;
}

Automation Automation::fromJson(const QJsonValue& json)
{
    const QJsonObject object = F::toObject(json, QStringLiteral("automation"));
    Automation automation;
    const std::optional<QUuid> id = F::optionalUuid(object, "id");
    automation.id = id ? *id : UuidText::createOrdered();
    automation.name = F::optionalString(object, "name").value_or(QStringLiteral("New automation"));
    automation.isEnabled = F::optionalBool(object, "isEnabled").value_or(false);
    if (F::isPresent(object, "trigger"))
        automation.trigger = AutomationTrigger::fromJson(object.value(QLatin1String("trigger")));
    automation.action = F::isPresent(object, "action")
        ? AutomationAction::fromJson(object.value(QLatin1String("action")))
        : AutomationAction::make();
    const std::optional<QList<AutomationAction>> actions
        = AutomationJson::optionalList<AutomationAction>(object, "actions");
    // This needs the legacy step read above. A stored empty list stays empty here, though
    // resolvedActions() will still offer a selected or configured legacy step in its place.
    automation.actions = actions ? *actions : legacyActions(automation.action);
    if (F::isPresent(object, "schedule"))
        automation.schedule = AutomationSchedule::fromJson(object.value(QLatin1String("schedule")));
    automation.testOutputs = AutomationJson::listOrEmpty<AutomationActionTestOutput>(object, "testOutputs");
    const std::optional<QDateTime> createdAt = F::optionalDate(object, "createdAt");
    // Each missing date takes its own reading of the clock, so a record without either may get two
    // slightly different times.
    automation.createdAt = createdAt ? *createdAt : TimeStamps::now();
    const std::optional<QDateTime> updatedAt = F::optionalDate(object, "updatedAt");
    automation.updatedAt = updatedAt ? *updatedAt : TimeStamps::now();
    automation.order = F::optionalInteger(object, "order").value_or(0);
    return automation;
}

} // namespace zavovoz
