/*
 * Keeps the state of a trigger form consistent and turns it into drafts for the host. The setters
 * go through update(), which compares the state before and after and, on a real change, schedules
 * a publish and then emits stateChanged. A publish passes two gates: a generation number that lets
 * only the newest timer through, and a comparison with the last published draft. Drafts are built
 * from the state on demand and take only what the current kind uses, so the state may hold
 * leftovers of other kinds. The summaries and help texts at the end only read.
 */
#include "AutomationEditor/TriggerFormModel.h"

#include "Automation/AutomationScheduleCalculator.h"

#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace zavovoz {
namespace {

// The kinds whose draft carries conditions; draftTrigger() leaves the rules out for the others.
bool usesConditions(AutomationTriggerKind kind)
{
    return kind == AutomationTriggerKind::recordMatchesConditions || kind == AutomationTriggerKind::scheduledTime;
}

// An unset id is never contained, so callers can pass an optional field without checking it first.
bool containsField(const QList<LinkedRecordFieldOption>& fields, const std::optional<QUuid>& id)
{
    return id
        && std::any_of(fields.begin(), fields.end(), [&](const LinkedRecordFieldOption& f) { return f.id == *id; });
}

// Rows without a field are unfinished: they stay in the form state but count neither in the draft
// nor in the summary.
QList<AutomationConditionRule> conditionsWithField(const QList<AutomationConditionRule>& conditions)
{
    QList<AutomationConditionRule> configured;
    for (const AutomationConditionRule& rule : conditions) {
        if (rule.fieldID)
            configured.append(rule);
    }
    return configured;
}

// Only a count of 1 is singular: "1 condition", but "0 conditions" and "2 conditions".
QString plural(qsizetype count, const QString& word)
{
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// The context object ties the shot to the model's life: Qt drops the call when the context is
// destroyed first, so the callback may use the model without a check.
TriggerDraftTimer TriggerFormModel::realTimer()
{
    return [](QObject* context, int milliseconds, std::function<void()> fire) {
        QTimer::singleShot(milliseconds, context, std::move(fire));
    };
}

TriggerFormModel::TriggerFormModel(TriggerFormStore& store, const Automation& automation, DraftHandler onDraftChange,
    TriggerDraftTimer timer, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_automation(automation)
    , m_onDraftChange(std::move(onDraftChange))
    , m_timer(timer ? std::move(timer) : realTimer())
{
    // A trigger that was never selected, or whose kind is not available, starts as a button
    // trigger. Each field is copied only if the kind uses it; a webhook gets no table at all.
    const AutomationTrigger& trigger = automation.trigger;
    TriggerFormState& s = m_state;
    s.kind = trigger.isSelected && isAvailable(trigger.kind) ? trigger.kind : AutomationTriggerKind::buttonClick;
    if (s.kind != AutomationTriggerKind::webhookReceived)
        s.tableID = trigger.tableID ? *trigger.tableID : m_store.activeTableID();
    if (s.kind == AutomationTriggerKind::buttonClick)
        s.fieldID = trigger.fieldID;
    if (s.kind == AutomationTriggerKind::recordUpdated)
        s.watchedFieldIDs = trigger.watchedFieldIDs;
    // The list starts with at least one row, even for kinds without conditions, so a later switch
    // to a kind with conditions has a row to fill in.
    s.conditions = usesConditions(s.kind) && !trigger.conditions.isEmpty()
        ? trigger.conditions
        : QList<AutomationConditionRule> { blankCondition() };
    // An id for a new schedule is created once and kept in the state. Were it created in
    // draftSchedule(), two drafts of the same state would differ and the comparison with the last
    // published draft would never match.
    if (automation.schedule) {
        s.scheduleFrequency = automation.schedule->frequency();
        s.scheduleDraftID = automation.schedule->id();
    } else {
        s.scheduleFrequency = AutomationScheduleFrequency::hourly;
        s.scheduleDraftID = QUuid::createUuid();
    }
    // The time is fixed here for the same reason: drafts built later from an unchanged state must
    // stay equal.
    s.scheduleDefaultStartsAt = QDateTime::currentDateTimeUtc();
    // An automation with a selected trigger can publish at once, while a new one waits for
    // chooseTriggerKind().
    s.hasChosenKind = trigger.isSelected;
}

// The field is left unset, so the row is ignored by conditionsWithField() until one is picked. The
// fresh id tells it from other blank rows.
AutomationConditionRule TriggerFormModel::blankCondition()
{
    AutomationConditionRule rule;
    rule.id = QUuid::createUuid();
    rule.operation = ViewFilterOperation::equals;
    return rule;
}

// Reads the current m_automation, so after setAutomation() the table of the newer copy is used.
// The active table is taken only when the trigger names none.
QUuid TriggerFormModel::fallbackTableID() const
{
    return m_automation.trigger.tableID ? *m_automation.trigger.tableID : m_store.activeTableID();
}

// Setting a value that is already there neither restarts the timer nor emits the signal. The
// publish is scheduled before the signal, so observers that ask hasPendingPublish() see the new
// answer.
void TriggerFormModel::update(const std::function<void(TriggerFormState&)>& change)
{
    const TriggerFormState before = m_state;
    change(m_state);
    if (m_state == before)
        return;
    scheduleDraftPublish();
    emit stateChanged();
}

void TriggerFormModel::chooseTriggerKind(AutomationTriggerKind kind)
{
    // This goes first because scheduleDraftPublish() does nothing until a kind is chosen. It also
    // covers picking the kind already in the state, where the second step changes nothing. On a
    // new form, choosing recordCreated first schedules the button draft as generation 1, then the
    // right one as generation 2; only the second gets through. Observers can be told twice.
    update([](TriggerFormState& s) { s.hasChosenKind = true; });
    selectTriggerKind(kind);
}

void TriggerFormModel::selectTriggerKind(AutomationTriggerKind kind)
{
    update([&](TriggerFormState& s) {
        s.kind = kind;
        // A webhook has no table, so everything tied to one goes. The conditions stay in the state
        // and are back when a kind with conditions is selected again.
        if (kind == AutomationTriggerKind::webhookReceived) {
            s.tableID.reset();
            s.fieldID.reset();
            s.watchedFieldIDs.reset();
            return;
        }
        // A table already picked survives the change of kind; the fallback serves mainly the way
        // back from a webhook.
        if (!s.tableID)
            s.tableID = fallbackTableID();
        // Only recordUpdated keeps its watched fields. The button kind returns before the field is
        // reset, so selecting it again does not lose the button field.
        if (kind != AutomationTriggerKind::recordUpdated) {
            s.watchedFieldIDs.reset();
            if (kind == AutomationTriggerKind::buttonClick)
                return;
        }
        s.fieldID.reset();
        // The list can be empty after setConditions() with no rules.
        if (usesConditions(kind) && s.conditions.isEmpty())
            s.conditions = { blankCondition() };
    });
}

void TriggerFormModel::selectTable(const std::optional<QUuid>& tableID)
{
    // Two lists are needed: a button trigger may only point at a button field, while watched
    // fields and conditions are checked against all trigger fields of the new table.
    const QList<LinkedRecordFieldOption> allFields = m_store.automationTriggerFieldOptions(tableID);
    const QList<LinkedRecordFieldOption> offered = m_state.kind == AutomationTriggerKind::buttonClick
        ? m_store.automationButtonFieldOptions(tableID)
        : allFields;
    update([&](TriggerFormState& s) {
        s.tableID = tableID;
        if (!containsField(offered, s.fieldID))
            s.fieldID.reset();
        // An unset watch list stays unset. With a list of A, B and C and a new table that has only
        // B, the list passed on for normalizing holds B alone.
        if (s.kind == AutomationTriggerKind::recordUpdated && s.watchedFieldIDs) {
            QList<QUuid> kept;
            for (const QUuid& id : *s.watchedFieldIDs) {
                if (containsField(allFields, id))
                    kept.append(id);
            }
            s.watchedFieldIDs = AutomationTrigger::normalizedWatchedFieldIDs(kept);
        }
        // A row whose field is gone stays in the form with its field cleared, so the user can pick
        // another one. Until then it drops out of the draft.
        for (AutomationConditionRule& rule : s.conditions) {
            if (!containsField(allFields, rule.fieldID))
                rule.fieldID.reset();
        }
    });
}

void TriggerFormModel::setFieldID(const std::optional<QUuid>& fieldID)
{
    update([&](TriggerFormState& s) { s.fieldID = fieldID; });
}

void TriggerFormModel::setWatchedFieldIDs(const WatchedFieldIDs& ids)
{
    update([&](TriggerFormState& s) { s.watchedFieldIDs = ids; });
}

void TriggerFormModel::setConditions(const QList<AutomationConditionRule>& conditions)
{
    update([&](TriggerFormState& s) { s.conditions = conditions; });
}

void TriggerFormModel::setScheduleFrequency(AutomationScheduleFrequency frequency)
{
    update([&](TriggerFormState& s) { s.scheduleFrequency = frequency; });
}

// Starts from an empty trigger and copies only what the kind uses. After a switch from conditions
// to recordCreated the rules are still in the state, but the draft has none. The switch names
// every kind instead of having a default, so a compiler can warn when a new kind is not handled.
AutomationTrigger TriggerFormModel::draftTrigger() const
{
    const TriggerFormState& s = m_state;
    AutomationTrigger trigger;
    trigger.isSelected = true;
    trigger.kind = s.kind;
    switch (s.kind) {
    case AutomationTriggerKind::recordMatchesConditions:
    case AutomationTriggerKind::scheduledTime:
        trigger.tableID = s.tableID;
        trigger.conditions = conditionsWithField(s.conditions);
        break;
    case AutomationTriggerKind::recordCreated:
        trigger.tableID = s.tableID;
        break;
    case AutomationTriggerKind::recordUpdated:
        trigger.tableID = s.tableID;
        trigger.watchedFieldIDs = AutomationTrigger::normalizedWatchedFieldIDs(s.watchedFieldIDs);
        break;
    case AutomationTriggerKind::webhookReceived:
        break;
    case AutomationTriggerKind::buttonClick:
    case AutomationTriggerKind::formSubmitted:
    case AutomationTriggerKind::fieldChanged:
    case AutomationTriggerKind::recordEntersView:
    case AutomationTriggerKind::emailReceived:
        // The kinds the system does not run become a button trigger.
        trigger.kind = AutomationTriggerKind::buttonClick;
        trigger.tableID = s.tableID;
        trigger.fieldID = s.fieldID;
        break;
    }
    return trigger;
}

// Three outcomes: no schedule for other kinds, the automation's own schedule untouched when the
// frequency is the same, or a re-timed one when it differs. A stored schedule with interval 4
// keeps the 4 while its frequency stands, gets interval 1 under another frequency, and shows 4
// again when the user goes back, because each call starts from m_automation.
std::optional<AutomationSchedule> TriggerFormModel::draftSchedule() const
{
    const TriggerFormState& s = m_state;
    if (s.kind != AutomationTriggerKind::scheduledTime)
        return std::nullopt;
    const QDateTime start = s.scheduleDefaultStartsAt;
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const AutomationScheduleFrequency frequency = s.scheduleFrequency;
    // Start and reference time are the same fixed moment, not the current time, so repeated calls
    // with the same zone pass the same input.
    const QDateTime next = AutomationScheduleCalculator::nextRunDate(start, frequency, 1, zone, start);
    AutomationSchedule schedule = m_automation.schedule.value_or(AutomationSchedule(s.scheduleDraftID, m_automation.id,
        frequency, 1, zone, start, next, std::nullopt, AutomationScheduleMissedRunPolicy::runOnce, start, start));
    // A newly made schedule leaves here too, since it was built with the chosen frequency.
    if (schedule.frequency() == frequency)
        return schedule;
    // The stored schedule keeps its id; its timing is replaced as a whole, so no old start or next
    // run is left beside the new frequency.
    schedule.setFrequency(frequency);
    schedule.setInterval(1);
    schedule.setTimeZoneIdentifier(zone);
    schedule.setStartsAt(start);
    schedule.setNextRunAt(next);
    schedule.setMissedRunPolicy(AutomationScheduleMissedRunPolicy::runOnce);
    schedule.setUpdatedAt(start);
    return schedule;
}

// Waits for a pause in the changes. Timers are not cancelled but outdated: changes at 0, 40 and 80
// ms start timers that end at 90, 130 and 170 ms, and only the last still finds its own
// generation. Before the first publish there is nothing to compare with, so the first draft always
// gets a timer.
void TriggerFormModel::scheduleDraftPublish()
{
    if (!m_state.hasChosenKind)
        return;
    AutomationTriggerDraft next = draft();
    if (m_lastPublishedDraft == next) {
        // A change back to what the host has: whatever still waits must not go out.
        ++m_draftPublishGeneration;
        m_pendingDraft.reset();
        return;
    }
    const quint64 generation = ++m_draftPublishGeneration;
    // Copied before the lambda below moves the draft away; flush() needs its own copy.
    m_pendingDraft = next;
    m_timer(this, publishDelayMilliseconds, [this, generation, next = std::move(next)] {
        // A newer change or a flush() has taken over.
        if (m_draftPublishGeneration != generation)
            return;
        // Cleared before the handler runs, so a host that calls flush() from inside it does not
        // send the draft again.
        m_pendingDraft.reset();
        publishDraftIfChanged(next);
    });
}

// Checks again, since it can also be called directly with any draft.
void TriggerFormModel::publishDraftIfChanged(const AutomationTriggerDraft& next)
{
    if (!m_state.hasChosenKind || m_lastPublishedDraft == next)
        return;
    // Recorded before the call, so a handler that leads back here with the same draft ends the
    // loop. It is recorded even when there is no handler.
    m_lastPublishedDraft = next;
    if (m_onDraftChange)
        m_onDraftChange(next.trigger, next.schedule);
}

void TriggerFormModel::flush()
{
    if (!m_pendingDraft)
        return;
    // Takes the draft out and raises the generation before publishing, so the timer still running
    // finds itself outdated and does nothing.
    const AutomationTriggerDraft next = *std::exchange(m_pendingDraft, std::nullopt);
    ++m_draftPublishGeneration;
    publishDraftIfChanged(next);
}

QList<AutomationTriggerKind> TriggerFormModel::availableTriggerKinds() const
{
    QList<AutomationTriggerKind> kinds = availableAutomationTriggerKinds();
    // The webhook stays listed while it is the current kind, even without a cloud project;
    // otherwise a list built from this would lack the entry it has to show as selected.
    if (m_store.activeCloudProjectID() || m_state.kind == AutomationTriggerKind::webhookReceived)
        kinds.append(AutomationTriggerKind::webhookReceived);
    if (!kinds.contains(m_state.kind))
        kinds.append(m_state.kind);
    return kinds;
}

// Asked from the store on each call, so the result follows the store and the current table without
// a cache to refresh.
QList<LinkedRecordFieldOption> TriggerFormModel::buttonFieldOptions() const
{
    return m_store.automationButtonFieldOptions(m_state.tableID);
}

QList<LinkedRecordFieldOption> TriggerFormModel::tableFieldOptions() const
{
    return m_store.automationTriggerFieldOptions(m_state.tableID);
}

// Blank rows do not count: three rows of which one has a field give 1.
qsizetype TriggerFormModel::configuredConditionCount() const { return conditionsWithField(m_state.conditions).size(); }

QString TriggerFormModel::watchedFieldsSummary(const QString& tableName) const
{
    return AutomationWatchedFields::tableSummary(tableName, m_state.watchedFieldIDs, tableFieldOptions());
}

QString TriggerFormModel::triggerSummary() const
{
    const TriggerFormState& s = m_state;
    // The webhook is handled before the table lookup, because it has no table and would otherwise
    // be told to choose one. The checks follow the order of setup: project, URL, then whether it
    // is active and has received a sample.
    if (s.kind == AutomationTriggerKind::webhookReceived) {
        if (!m_store.activeCloudProjectID())
            return QStringLiteral("Move this project to Cloud.");
        const auto webhook = m_store.automationWebhook(m_automation.id);
        if (!webhook)
            return QStringLiteral("Create a webhook URL.");
        if (webhook->isActive())
            return webhook->sampleReceivedAt ? QStringLiteral("Cloud webhook URL received JSON.")
                                             : QStringLiteral("Cloud webhook URL is active.");
        return QStringLiteral("Cloud webhook URL is disabled.");
    }
    // Held in a local so that the iterator found below stays valid.
    const QList<LinkedRecordTableOption> tables = tableOptions();
    const auto table = std::find_if(
        tables.begin(), tables.end(), [&](const LinkedRecordTableOption& t) { return s.tableID == t.id; });
    // A table id the store no longer offers is treated like no table at all.
    if (!s.tableID || table == tables.end())
        return QStringLiteral("Choose a table.");
    const QString name = table->name;
    const qsizetype conditions = configuredConditionCount();
    switch (s.kind) {
    case AutomationTriggerKind::recordMatchesConditions:
        // Here a missing condition is an open step. The scheduled kind below accepts none and
        // simply ends in "0 conditions".
        return conditions == 0 ? name + QStringLiteral(" - choose conditions.")
                               : name + QStringLiteral(" - ") + plural(conditions, QStringLiteral("condition"));
    case AutomationTriggerKind::recordCreated:
        return name + QStringLiteral(" - any new record");
    case AutomationTriggerKind::recordUpdated:
        return watchedFieldsSummary(name);
    case AutomationTriggerKind::scheduledTime:
        return name + QStringLiteral(" - ") + rawValue(s.scheduleFrequency) + QStringLiteral(", ")
            + plural(conditions, QStringLiteral("condition"));
    case AutomationTriggerKind::buttonClick: {
        // A local for the same reason as the tables. An unset field equals no id, so it ends in
        // the request to choose a button field, as does a field that is no longer a button of this
        // table.
        const QList<LinkedRecordFieldOption> buttons = buttonFieldOptions();
        const auto button = std::find_if(
            buttons.begin(), buttons.end(), [&](const LinkedRecordFieldOption& f) { return s.fieldID == f.id; });
        return button == buttons.end() ? name + QStringLiteral(" - choose a button field.")
                                       : name + QStringLiteral(" - ") + button->name;
    }
    // The webhook has returned above and is listed only to keep the switch complete; the other
    // kinds fall through to the closing text.
    case AutomationTriggerKind::webhookReceived:
    case AutomationTriggerKind::formSubmitted:
    case AutomationTriggerKind::fieldChanged:
    case AutomationTriggerKind::recordEntersView:
    case AutomationTriggerKind::emailReceived:
        break;
    }
    return name + QStringLiteral(" - choose a supported trigger.");
}

// Depends on the kind alone, so it is static and can be asked without a model. Kinds that cannot
// run break out to the shared last line.
QString TriggerFormModel::detailsHelpText(AutomationTriggerKind kind)
{
    switch (kind) {
    case AutomationTriggerKind::recordMatchesConditions:
        return QStringLiteral("Runs when a record is created or edited while it matches the conditions below. "
                              "Editing a matching record again runs it again.");
    case AutomationTriggerKind::recordCreated:
        return QStringLiteral("Runs for each new record added to the selected table.");
    case AutomationTriggerKind::recordUpdated:
        return QStringLiteral("Runs when watched fields change on a record in the selected table.");
    case AutomationTriggerKind::scheduledTime:
        return QStringLiteral("Runs on a schedule, then checks records against the conditions below.");
    case AutomationTriggerKind::webhookReceived:
        return QStringLiteral(
            "Runs when the Cloud webhook URL receives a JSON request. Actions can use the webhook payload.");
    case AutomationTriggerKind::buttonClick:
        return QStringLiteral("Runs when someone clicks a button field in the selected table.");
    case AutomationTriggerKind::formSubmitted:
    case AutomationTriggerKind::fieldChanged:
    case AutomationTriggerKind::recordEntersView:
    case AutomationTriggerKind::emailReceived:
        break;
    }
    return QStringLiteral("This trigger type is not available yet.");
}

// Says what to set up, where detailsHelpText() says when the trigger runs. A kind that becomes
// supported needs its own text in both and in choiceSubtitle().
QString TriggerFormModel::configurationHelpText(AutomationTriggerKind kind)
{
    switch (kind) {
    case AutomationTriggerKind::recordMatchesConditions:
        return QStringLiteral("Choose the table first, then define the matching rules.");
    case AutomationTriggerKind::recordCreated:
        return QStringLiteral("Choose the table this trigger should watch.");
    case AutomationTriggerKind::recordUpdated:
        return QStringLiteral("Choose the table and fields this trigger should watch.");
    case AutomationTriggerKind::scheduledTime:
        return QStringLiteral("Choose the table this scheduled automation should check.");
    case AutomationTriggerKind::webhookReceived:
        return QStringLiteral("Create a Cloud webhook URL, then use the webhook payload in your actions.");
    case AutomationTriggerKind::buttonClick:
        return QStringLiteral("Choose the table and button field that should start the automation.");
    case AutomationTriggerKind::formSubmitted:
    case AutomationTriggerKind::fieldChanged:
    case AutomationTriggerKind::recordEntersView:
    case AutomationTriggerKind::emailReceived:
        break;
    }
    return QStringLiteral("Choose a supported trigger type.");
}

// Short forms without a full stop, unlike the two help texts; unsupported kinds share one line
// here too.
QString TriggerFormModel::choiceSubtitle(AutomationTriggerKind kind)
{
    switch (kind) {
    case AutomationTriggerKind::recordMatchesConditions:
        return QStringLiteral("Run when an edited record matches rules");
    case AutomationTriggerKind::recordCreated:
        return QStringLiteral("Run when a new record appears");
    case AutomationTriggerKind::recordUpdated:
        return QStringLiteral("Run when all or selected fields change");
    case AutomationTriggerKind::scheduledTime:
        return QStringLiteral("Run on a repeating schedule");
    case AutomationTriggerKind::webhookReceived:
        return QStringLiteral("Receive JSON from a webhook URL");
    case AutomationTriggerKind::buttonClick:
        return QStringLiteral("Run from a button field");
    case AutomationTriggerKind::formSubmitted:
    case AutomationTriggerKind::fieldChanged:
    case AutomationTriggerKind::recordEntersView:
    case AutomationTriggerKind::emailReceived:
        break;
    }
    return QStringLiteral("Not available yet");
}

} // namespace zavovoz
