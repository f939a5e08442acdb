/*
 * Builds run triggers and turns them to and from JSON. make is where the field fallback and the
 * removal of repeats happen, and fromJson ends in make, so a decoded trigger obeys the same rules
 * as one built in code. toJson writes the fields as they are, so a trigger filled in by hand, with
 * a button field but no field, gains the field when it is read back.
 */
#include "Model/Automation/AutomationRunTrigger.h"

#include "Model/Automation/AutomationJson.h"
#include "Support/UuidLists.h"

namespace zavovoz {

namespace {

using E = AutomationRunEventKind;

// A new event kind needs a row here: without one, rawText would write it as "buttonClick", the
// first row.
constexpr AutomationRawText<E> kEventKindTexts[] = {
    { E::buttonClick, u"buttonClick" },
    { E::createdByAutomation, u"createdByAutomation" },
    { E::recordCreated, u"recordCreated" },
    { E::recordUpdated, u"recordUpdated" },
    { E::fieldChanged, u"fieldChanged" },
    { E::manualRun, u"manualRun" },
    { E::scheduledTime, u"scheduledTime" },
    { E::webhookReceived, u"webhookReceived" },
};

} // namespace

QString rawValue(AutomationRunEventKind kind) { return AutomationJson::rawText(kEventKindTexts, kind); }

std::optional<AutomationRunEventKind> automationRunEventKindFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kEventKindTexts, raw);
}

AutomationRunTrigger AutomationRunTrigger::make(AutomationRunEventKind eventKind, const QUuid& tableID,
    std::optional<QUuid> buttonFieldID, std::optional<QUuid> fieldID,
    const std::optional<QList<QUuid>>& changedFieldIDs, const QUuid& recordID, qint64 depth,
    std::optional<QUuid> sourceAutomationID, std::optional<QString> oldValue, std::optional<QString> newValue,
    std::optional<QUuid> scheduleID, std::optional<QUuid> jobID, std::optional<QDateTime> scheduledFor,
    std::optional<QString> webhookPayloadJSON)
{
    AutomationRunTrigger trigger;
    trigger.eventKind = eventKind;
    trigger.tableID = tableID;
    trigger.buttonFieldID = buttonFieldID;
    // A button click given only button field B is stored with fieldID B; with both B and field C
    // it keeps C.
    trigger.fieldID = fieldID ? fieldID : buttonFieldID;
    // An absent list and an empty one both end as an empty list; [A, B, A] becomes [A, B].
    trigger.changedFieldIDs = UuidLists::withoutRepeats(changedFieldIDs.value_or(QList<QUuid>()));
    trigger.recordID = recordID;
    trigger.depth = depth;
    trigger.sourceAutomationID = sourceAutomationID;
    trigger.oldValue = std::move(oldValue);
    trigger.newValue = std::move(newValue);
    trigger.scheduleID = scheduleID;
    trigger.jobID = jobID;
    trigger.scheduledFor = std::move(scheduledFor);
    trigger.webhookPayloadJSON = std::move(webhookPayloadJSON);
    return trigger;
}

QJsonObject AutomationRunTrigger::toJson() const
{
    using F = WorkbookJsonFields;
    QJsonObject json { { QStringLiteral("eventKind"), rawValue(eventKind) },
        { QStringLiteral("tableID"), F::fromUuid(tableID) }, { QStringLiteral("recordID"), F::fromUuid(recordID) },
        { QStringLiteral("depth"), depth } };
    AutomationJson::insert(json, "buttonFieldID", buttonFieldID);
    AutomationJson::insert(json, "fieldID", fieldID);
    // Leaving out an empty list loses nothing, since make turns the missing key back into an empty
    // list.
    if (!changedFieldIDs.isEmpty())
        json.insert(QStringLiteral("changedFieldIDs"), F::fromUuidList(changedFieldIDs));
    AutomationJson::insert(json, "sourceAutomationID", sourceAutomationID);
    AutomationJson::insert(json, "oldValue", oldValue);
    AutomationJson::insert(json, "newValue", newValue);
    AutomationJson::insert(json, "scheduleID", scheduleID);
    AutomationJson::insert(json, "jobID", jobID);
    AutomationJson::insert(json, "scheduledFor", scheduledFor);
    AutomationJson::insert(json, "webhookPayloadJSON", webhookPayloadJSON);
    return json;
}

AutomationRunTrigger AutomationRunTrigger::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("run trigger"));
    // A missing or null kind reads as a button click, but a text that is in no row of the table
    // still fails.
    const E eventKind = AutomationJson::optionalEnum(object, "eventKind", automationRunEventKindFromRawValue)
                            .value_or(E::buttonClick);
    const QUuid tableID = AutomationJson::requiredUuid(object, "tableID");
    const std::optional<QUuid> buttonFieldID = F::optionalUuid(object, "buttonFieldID");
    const std::optional<QUuid> fieldID = F::optionalUuid(object, "fieldID");
    const std::optional<QList<QUuid>> changed = F::optionalUuidList(object, "changedFieldIDs");
    const QUuid recordID = AutomationJson::requiredUuid(object, "recordID");
    // A trigger stored without a depth counts as the start of a chain.
    const qint64 depth = F::optionalInteger(object, "depth").value_or(0);
    // C++ leaves the order in which these arguments are evaluated open, so when several of the
    // members read here are malformed, which one is reported is not fixed. The members read in the
    // statements above are always checked first, in their written order.
    return make(eventKind, tableID, buttonFieldID, fieldID, changed, recordID, depth,
        F::optionalUuid(object, "sourceAutomationID"), F::optionalString(object, "oldValue"),
        F::optionalString(object, "newValue"), F::optionalUuid(object, "scheduleID"), F::optionalUuid(object, "jobID"),
        F::optionalDate(object, "scheduledFor"), F::optionalString(object, "webhookPayloadJSON"));
}

} // namespace zavovoz
