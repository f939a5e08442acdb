// Creating, changing, enabling and deleting the open project's automations.
#include "Store/AutomationManagement/StoreAutomationEditing.h"

#include "Automation/AutomationScheduleCalculator.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Store/AutomationManagement/AutomationCloudCall.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Support/TimeStamps.h"

#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace zavovoz {

namespace {

// The step list of an automation built around one step.
QList<AutomationAction> stepListOf(const AutomationAction& step)
{
    // A step that is neither selected nor configured gives an empty list, so an untouched
    // automation has no entry in `actions` even though its single `action` field still holds the
    // blank step.
    if (step.isSelected || step.hasConfiguration())
        return { step };
    return {};
}

// The position counts in the list exactly as passed, or is -1 when no automation has the id. It
// must not be used on a list sorted or renumbered differently; removeAutomation therefore sorts
// first and looks up afterwards.
qsizetype indexOfAutomation(const QList<Automation>& automations, const QUuid& id)
{
    const auto found = std::find_if(
        automations.cbegin(), automations.cend(), [&id](const Automation& automation) { return automation.id == id; });
    return found == automations.cend() ? -1 : found - automations.cbegin();
}

} // namespace

// The store and the options are kept as references, so both must outlive this object; only the
// cloud client is shared.
StoreAutomationEditing::StoreAutomationEditing(
    StoreContext& store, StoreAutomationOptions& options, std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient)
    : m_store(store)
    , m_options(options)
    , m_cloudClient(std::move(cloudClient))
{
}

// Sets each target, request and app field explicitly, so a blank step does not depend on what
// make() fills in. Besides starting new automations, it is what applyAutomationDraft puts in
// `action` when a draft has no steps left.
AutomationAction StoreAutomationEditing::blankStep()
{
    AutomationAction step = AutomationAction::make();
    step.kind = AutomationActionKind::updateField;
    step.targetTableID.reset();
    step.targetRecordLinkFieldID.reset();
    step.targetFieldID.reset();
    step.valueTemplate.clear();
    step.aiModelID = QStringLiteral("local-gemma");
    // Left unselected so that stepListOf can leave the step out until the person picks or
    // configures something.
    step.isSelected = false;
    step.createRecordMappings.clear();
    step.httpHeaders.clear();
    step.httpQueryParameters.clear();
    step.httpMethod = AutomationHTTPMethod::get;
    step.httpBodyTemplate.clear();
    step.appID.clear();
    step.appActionID.clear();
    step.appConnectionID.clear();
    step.appInputValues.clear();
    return step;
}

// --- names and selection ---

QSet<QString> StoreAutomationEditing::automationNames() const
{
    // Names are compared exactly, so two that differ only in case count as different. Automations
    // sharing a name collapse into one entry, which is enough for the lookups below.
    QSet<QString> names;
    for (const Automation& automation : m_store.workbook().automations())
        names.insert(automation.name);
    return names;
}

QString StoreAutomationEditing::nextAutomationName() const
{
    const QSet<QString> names = automationNames();
    // Counts up from 1 and takes the first gap: with "Automation 1" and "Automation 3" present the
    // result is "Automation 2". The loop ends because the set of names is finite.
    for (qint64 number = 1;; ++number) {
        const QString name = QStringLiteral("Automation ") + QString::number(number);
        if (!names.contains(name))
            return name;
    }
}

QString StoreAutomationEditing::uniqueAutomationName(const QString& base) const
{
    const QSet<QString> names = automationNames();
    if (!names.contains(base))
        return base;
    // The bare base counts as the first, so numbering starts at 2: when "Notify on new record" is
    // taken, the next is "Notify on new record 2", then "Notify on new record 3".
    for (qint64 number = 2;; ++number) {
        const QString name = base + QLatin1Char(' ') + QString::number(number);
        if (!names.contains(name))
            return name;
    }
}

// The selection is written in both cases, and none clears it; only the switch of the workspace
// depends on the section.
void StoreAutomationEditing::navigate(Section section, const std::optional<QUuid>& automationID)
{
    GridSessionModel& session = m_store.gridSession();
    if (section == Section::automations)
        session.setWorkspaceSection(SpreadsheetWorkspaceSection::automations);
    session.setSelectedAutomationID(automationID);
}

void StoreAutomationEditing::selectAutomation(const std::optional<QUuid>& automationID)
{
    // Only a given id is looked up. None passes this test and goes on to clear the selection.
    if (automationID && indexOfAutomation(m_store.workbook().automations(), *automationID) < 0)
        return;
    navigate(Section::kept, automationID);
}

// Looks the selected id up in the current workbook each time, so a selection whose automation no
// longer exists yields none. The result is a copy; changing it does not change the project.
std::optional<Automation> StoreAutomationEditing::selectedAutomation() const
{
    const std::optional<QUuid> selected = m_store.gridSession().selectedAutomationID();
    if (!selected)
        return std::nullopt;
    const QList<Automation> automations = m_store.workbook().automations();
    const qsizetype index = indexOfAutomation(automations, *selected);
    if (index < 0)
        return std::nullopt;
    return automations.at(index);
}

// --- creating ---

QUuid StoreAutomationEditing::commitNewAutomation(Automation automation, const QString& statusText)
{
    // The workbook is changed as a copy and handed back whole. The edit gate is not asked here, so
    // callers must have passed it, and they must have set id, name and order. Selecting comes
    // after storing, so that the selected id already names an automation of the workbook.
    Workbook workbook = m_store.workbook();
    workbook.mutableAutomations().append(automation);
    m_store.setWorkbook(workbook);
    navigate(Section::kept, automation.id);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(statusText);
    return automation.id;
}

std::optional<QUuid> StoreAutomationEditing::createAutomation()
{
    if (!m_store.ensureCanEdit())
        return std::nullopt;
    const QDateTime now = TimeStamps::now();
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = nextAutomationName();
    automation.isEnabled = false;
    automation.trigger = AutomationTrigger {};
    automation.trigger.kind = AutomationTriggerKind::buttonClick;
    // The trigger has a kind from the start but is marked as not yet chosen, unlike the templates,
    // which mark theirs as selected.
    automation.trigger.isSelected = false;
    automation.action = blankStep();
    automation.actions = stepListOf(automation.action);
    automation.createdAt = now;
    automation.updatedAt = now;
    // The count before appending puts the new automation last: with three stored it gets order 3.
    automation.order = m_store.workbook().automations().size();
    return commitNewAutomation(automation, QStringLiteral("Created automation"));
}

std::optional<QUuid> StoreAutomationEditing::createAutomationFromTemplate(AutomationStarterTemplate starter)
{
    if (!m_store.ensureCanEdit())
        return std::nullopt;
    // One local copy, so the table and the automation count used further down come from the same
    // state of the workbook.
    const Workbook workbook = m_store.workbook();
    // Tested before the active sheet is read, because a template binds its trigger to that table.
    // The caller gets none here too, although the edit gate agreed; the status line tells the two
    // cases apart.
    if (workbook.sheets().isEmpty()) {
        m_store.setStatusText(QStringLiteral("Add a table before using an automation template"));
        return std::nullopt;
    }
    const SpreadsheetSheet& table = workbook.activeSheet();
    const QDateTime now = TimeStamps::now();

    Automation automation;
    automation.id = QUuid::createUuid();
    automation.isEnabled = false;
    automation.trigger.tableID = table.id();
    automation.trigger.isSelected = true;
    AutomationAction step = blankStep();
    QString base;
    switch (starter) {
    case AutomationStarterTemplate::notifyOnNewRecord:
        base = QStringLiteral("Notify on new record");
        automation.trigger.kind = AutomationTriggerKind::recordCreated;
        step.kind = AutomationActionKind::showNotification;
        step.valueTemplate = QStringLiteral("A record was added to ") + table.name();
        break;
    // Only the trigger is filled in. The step stays as blankStep made it, an update of a field
    // with no target, which the person still has to choose.
    case AutomationStarterTemplate::updateFieldOnChange:
        base = QStringLiteral("Update a field when a record changes");
        automation.trigger.kind = AutomationTriggerKind::recordUpdated;
        break;
    case AutomationStarterTemplate::dailyConditionCheck: {
        base = QStringLiteral("Every day, check matching records");
        automation.trigger.kind = AutomationTriggerKind::scheduledTime;
        // The condition gets an id and an operation only; its other members keep their defaults
        // for the person to fill in.
        AutomationConditionRule condition;
        condition.id = QUuid::createUuid();
        condition.operation = ViewFilterOperation::equals;
        automation.trigger.conditions = { condition };
        step.kind = AutomationActionKind::showNotification;
        step.valueTemplate = QStringLiteral("Daily check matched a record in ") + table.name();
        // The system's zone is written into the schedule as an IANA id such as "Europe/Berlin", so
        // the schedule itself records the zone it was made in.
        const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        const QDateTime next
            = AutomationScheduleCalculator::nextRunDate(now, AutomationScheduleFrequency::daily, 1, zone, now);
        // The schedule refers to its automation by id, so the id has to be assigned before this
        // point. The same `now` feeds the calculation, the schedule and the automation's own
        // times, which keeps them equal.
        automation.schedule = AutomationSchedule(QUuid::createUuid(), automation.id, AutomationScheduleFrequency::daily,
            1, zone, now, next, std::nullopt, AutomationScheduleMissedRunPolicy::runOnce, now, now);
        break;
    }
    }
    automation.name = uniqueAutomationName(base);
    automation.action = step;
    automation.actions = stepListOf(step);
    automation.createdAt = now;
    automation.updatedAt = now;
    automation.order = workbook.automations().size();
    return commitNewAutomation(automation, QStringLiteral("Created automation from template"));
}

// Only the enabled state and the order are overridden; id, name, trigger and steps are stored as
// built.
std::optional<QUuid> StoreAutomationEditing::addZadAutomation(const Automation& built)
{
    if (!m_store.ensureCanEdit())
        return std::nullopt;
    Automation automation = built;
    automation.isEnabled = false;
    Workbook workbook = m_store.workbook();
    automation.order = workbook.automations().size();
    workbook.mutableAutomations().append(automation);
    m_store.setWorkbook(workbook);
    // The appended list is already stored at this point; the same local copy is renumbered and
    // stored again, so adding and renumbering are two separate workbook changes.
    workbook.setAutomations(ProjectReader::normalizedAutomationOrder(workbook.automations()));
    m_store.setWorkbook(workbook);
    // The other ways of creating leave the workspace section as it is.
    navigate(Section::automations, automation.id);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Created automation with Zad"));
    return automation.id;
}

// --- changing ---

bool StoreAutomationEditing::updateAutomation(
    const QUuid& id, const QString& statusText, const std::function<void(Automation&)>& edit)
{
    if (!m_store.ensureCanEdit())
        return false;
    // The index is found once and used for the edit and the time change. That holds because
    // neither of them reorders the list.
    const qsizetype index = indexOfAutomation(m_store.workbook().automations(), id);
    if (index < 0)
        return false;
    // Three workbook changes, as the automation, its time and the order change.
    const auto change = [this, index](const std::function<void(Automation&)>& step) {
        // Read anew for each change, so the second builds on the first. `edit` must work only on
        // the automation it is given: a workbook it stored itself would be overwritten by this
        // copy on the next line but one.
        Workbook workbook = m_store.workbook();
        step(workbook.mutableAutomations()[index]);
        m_store.setWorkbook(workbook);
    };
    change(edit);
    // Runs after the edit, so an edit that replaces the whole automation cannot leave an old
    // update time behind.
    change([](Automation& automation) { automation.updatedAt = TimeStamps::now(); });
    Workbook workbook = m_store.workbook();
    // Renumbering comes last because it may move automations, after which `index` could name
    // another one.
    workbook.setAutomations(ProjectReader::normalizedAutomationOrder(workbook.automations()));
    m_store.setWorkbook(workbook);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(statusText);
    return true;
}

// Writes only to the `stored` it is handed; id, name, order and creation time stay as they were.
// Saving and the update time are the caller's part, as when this runs inside the edit of
// updateAutomation.
void StoreAutomationEditing::applyAutomationDraft(Automation& stored, const Automation& given)
{
    const Automation draft = given.normalized();
    stored.trigger = draft.trigger;
    // A draft switched from a scheduled trigger to a button click loses its schedule here, so none
    // lingers under a trigger that does not use it.
    stored.schedule = draft.trigger.kind == AutomationTriggerKind::scheduledTime ? draft.schedule : std::nullopt;
    QList<AutomationAction> steps = draft.actions;
    // A draft with an empty list may still hold a step as its primary action; it is taken over
    // unless it is blank.
    if (steps.isEmpty())
        steps = stepListOf(draft.primaryAction());
    stored.actions = steps;
    // `action` has to mirror the first entry of `actions`; with no steps it falls back to the
    // blank one.
    stored.action = steps.isEmpty() ? blankStep() : steps.constFirst();
    // Outputs are matched by step id. If step B was removed from A, B, C, a test output of B is
    // dropped while those of A and C stay in their order.
    QSet<QUuid> stepIDs;
    for (const AutomationAction& step : steps)
        stepIDs.insert(step.id);
    stored.testOutputs.clear();
    for (const AutomationActionTestOutput& output : draft.testOutputs) {
        if (stepIDs.contains(output.actionID))
            stored.testOutputs.append(output);
    }
    // Changed steps have not been validated, so the automation has to be turned on again through
    // setAutomationEnabled.
    stored.isEnabled = false;
}

void StoreAutomationEditing::assignDisplayName(Automation& automation, const QString& name)
{
    automation.name = name.isEmpty() ? QStringLiteral("Untitled automation") : name;
}

// Does not validate, so `enabled` should be true only after a check such as the one in
// setAutomationEnabled. The edit gate is asked by updateAutomation.
void StoreAutomationEditing::writeAutomationEnabled(const QUuid& id, const QString& statusText, bool enabled)
{
    updateAutomation(id, statusText, [enabled](Automation& automation) { automation.isEnabled = enabled; });
}

void StoreAutomationEditing::setAutomationEnabled(const QUuid& id, bool enabled)
{
    // Turning off skips validation, so an automation that has become invalid can still be stopped.
    if (!enabled) {
        writeAutomationEnabled(id, QStringLiteral("Disabled automation"), false);
        return;
    }
    const QList<Automation> automations = m_store.workbook().automations();
    const qsizetype index = indexOfAutomation(automations, id);
    if (index < 0)
        return;
    // Judges the automation as stored, not a draft open in an editor. A refusal stores nothing and
    // leaves its reason in the status line.
    const AutomationValidation validation = m_options.automationValidation(automations.at(index));
    if (!validation.isRunnable) {
        m_store.setStatusText(validation.message);
        return;
    }
    writeAutomationEnabled(id, QStringLiteral("Enabled automation"), true);
}

// --- deleting ---

void StoreAutomationEditing::deleteAutomation(const QUuid& id)
{
    if (!m_store.ensureCanEdit())
        return;
    const QList<Automation> automations = m_store.workbook().automations();
    const qsizetype index = indexOfAutomation(automations, id);
    if (index < 0)
        return;
    const std::optional<ZavovozCloudActiveProject>& cloudProject = m_store.cloudSession().activeZavovozCloudProject();
    // The stored trigger decides. Without a webhook trigger or an open cloud project there is
    // nothing to stop at the service, and the automation goes at once.
    if (automations.at(index).trigger.kind != AutomationTriggerKind::webhookReceived || !cloudProject) {
        removeAutomation(id);
        return;
    }
    CloudSessionModel& session = m_store.cloudSession();
    QSet<QUuid> inFlight = session.automationWebhookOperationIDs();
    // A second delete while the first is still awaited is ignored, so the service is asked once.
    if (inFlight.contains(id))
        return;
    // Both answers must take this id out again; if it stayed in the set, later deletes of this
    // webhook automation would return above without doing anything.
    inFlight.insert(id);
    session.setAutomationWebhookOperationIDs(inFlight);
    m_store.setStatusText(QStringLiteral("Stopping webhook"));
    // Copied because `cloudProject` refers into the session, which may have moved to another
    // project by the time the answer comes.
    const QUuid projectID = cloudProject->id;
    // The automation stays in the workbook until the service answers, and only an answer without a
    // failure removes it.
    runAutomationCloudCall(
        &m_context, m_cloudClient,
        [projectID, id](const cloud::ZavovozCloudClient& client) { client.deleteAutomationWebhook(projectID, id); },
        [this, id, projectID](AutomationCloudOutcome<void> outcome) {
            if (outcome.failure)
                failAutomationWebhookStop(id, projectID);
            else
                finishAutomationWebhookStop(id, projectID);
        });
}

// False as well when no cloud project is open.
bool StoreAutomationEditing::isOpenCloudProject(const QUuid& cloudProjectID) const
{
    const std::optional<ZavovozCloudActiveProject>& open = m_store.cloudSession().activeZavovozCloudProject();
    return open && open->id == cloudProjectID;
}

void StoreAutomationEditing::finishAutomationWebhookStop(const QUuid& id, const QUuid& cloudProjectID)
{
    CloudSessionModel& session = m_store.cloudSession();
    QSet<QUuid> inFlight = session.automationWebhookOperationIDs();
    // The mark is cleared before the project check, so it goes away even if another project has
    // been opened meanwhile.
    inFlight.remove(id);
    session.setAutomationWebhookOperationIDs(inFlight);
    // The workbook now belongs to another project, so nothing in it may be removed on behalf of
    // this answer.
    if (!isOpenCloudProject(cloudProjectID))
        return;
    QHash<QUuid, ZavovozCloudAutomationWebhook> webhooks = session.automationWebhooks();
    // The map is written back only if it held an entry for the automation.
    if (webhooks.remove(id))
        session.setAutomationWebhooks(webhooks);
    removeAutomation(id);
}

// Leaves the automation and its webhook entry in place. With the in-flight mark gone, the delete
// can be tried again.
void StoreAutomationEditing::failAutomationWebhookStop(const QUuid& id, const QUuid& cloudProjectID)
{
    CloudSessionModel& session = m_store.cloudSession();
    QSet<QUuid> inFlight = session.automationWebhookOperationIDs();
    inFlight.remove(id);
    session.setAutomationWebhookOperationIDs(inFlight);
    // The messages would speak of an automation the person no longer has open, so they are skipped
    // after a switch of project.
    if (!isOpenCloudProject(cloudProjectID))
        return;
    m_store.setStatusText(QStringLiteral("Webhook URL could not be stopped"));
    m_store.setAlertMessage(QStringLiteral("Webhook URL could not be stopped. The automation was not deleted."));
}

void StoreAutomationEditing::removeAutomation(const QUuid& id)
{
    // Sorted by the automations' own order rather than their place in the list; the stable sort
    // keeps the list order for those that rank equal.
    QList<Automation> sorted = m_store.workbook().automations();
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const Automation& a, const Automation& b) { return a.precedes(b); });
    // Looked up after sorting, since this index serves both the removal and the choice of the next
    // selection.
    const qsizetype index = indexOfAutomation(sorted, id);
    if (index < 0)
        return;
    sorted.removeAt(index);
    Workbook workbook = m_store.workbook();
    workbook.setAutomations(ProjectReader::normalizedAutomationOrder(sorted));
    m_store.setWorkbook(workbook);
    if (m_store.gridSession().selectedAutomationID() == id) {
        const QList<Automation>& rest = m_store.workbook().automations();
        std::optional<QUuid> next;
        // With A, B, C, removing B (index 1) selects C, and removing C (index 2) is limited to 1
        // and selects B. The test for empty is needed because size - 1 would be -1 and no valid
        // position.
        if (!rest.isEmpty())
            next = rest.at(std::min(index, rest.size() - 1)).id;
        navigate(Section::kept, next);
    }
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Deleted automation"));
}

} // namespace zavovoz
