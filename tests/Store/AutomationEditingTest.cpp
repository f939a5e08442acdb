// Creating, changing, enabling and deleting automations on a real project file: the names
// "Automation N" and "base N", what a blank automation, the starter templates and the chat's
// automation hold once saved, the edit gate, drafts that leave the automation disabled, the
// selection after a delete, and the webhook stop a cloud project's delete waits for (against
// the fake service on 127.0.0.1).
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Cloud/ZavovozCloudClient.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Structure/TableNaming.h"
#include "TestSupport/FakeCloudServer.h"
#include "TestSupport/ScopedTimeZone.h"

#include <QTimeZone>
#include <optional>

namespace zavovoz::testing {
namespace {

// Tests build a project from one shared table and a list of automations, open it, and change it
// through StoreAutomationEditing. Results are read as copies from the store or, where the saved
// form matters, from the project opened again after a save.
class AutomationEditing : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        // The table is a member and gets its identifiers here, so automations can refer to its
        // table and field ids before any project is created. Projects made in one test all hold
        // this same table.
        tasksTable = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text } });
        tasksTable.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        tasksTable.ensureStableIdentifiers();
    }

    // Tasks (Name, Status; one record) and, when given, these automations.
    QUuid createProject(const QList<Automation>& automations = {})
    {
        return repository->createProject(Workbook(1, QStringLiteral("Work"), { tasksTable }, 0, automations, {}));
    }

    static Automation named(const QString& name, qint64 order)
    {
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = name;
        automation.order = order;
        // A fixed time in the past, one second later for each step in order. A change made during
        // the test is therefore sure to have a later updatedAt.
        automation.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + order, QTimeZone::utc());
        automation.updatedAt = automation.createdAt;
        automation.action = StoreAutomationEditing::blankStep();
        return automation;
    }

    // Status written by Name changes to "seen": runnable once enabled.
    Automation runnable(const QString& name) const
    {
        Automation automation = named(name, 0);
        automation.trigger.kind = AutomationTriggerKind::recordUpdated;
        automation.trigger.tableID = tasksTable.id();
        automation.trigger.isSelected = true;
        AutomationAction step = StoreAutomationEditing::blankStep();
        step.isSelected = true;
        // Column 2 is Status, the field the step writes.
        step.targetFieldID = tasksTable.fieldID(2);
        step.valueTemplate = QStringLiteral("seen");
        automation.action = step;
        // The list and the primary action hold the same step with the same id, so a test can match
        // outputs to it by that id.
        automation.actions = { step };
        return automation;
    }

    // A copy: the store's workbook is read by value, so nothing may point into it.
    std::optional<Automation> stored(const QUuid& id) const
    {
        for (const Automation& automation : store->workbook().automations()) {
            if (automation.id == id)
                return automation;
        }
        return std::nullopt;
    }
    // An unknown id gives a default automation and not an error. A test that has to know whether
    // the automation exists uses stored() instead.
    Automation storedCopy(const QUuid& id) const { return stored(id).value_or(Automation {}); }
    QStringList storedNames() const
    {
        QStringList names;
        for (const Automation& automation : store->workbook().automations())
            names.append(automation.name);
        return names;
    }

    StoreAutomationEditing& editing() { return store->automationEditing(); }

    SpreadsheetSheet tasksTable;
};

TEST_F(AutomationEditing, NamesTakeTheFirstFreeNumberComparedExactly)
{
    // The lowest unused number is taken, not the highest plus one: with 1 and 3 present the next
    // is 2, and with 2 and 5 present it is 1. In the last row, lower case and a trailing space
    // make different names, so "Automation 1" is still free.
    const struct {
        QStringList existing;
        const char* next;
    } cases[] = {
        { {}, "Automation 1" },
        { { "Automation 2", "Automation 5" }, "Automation 1" },
        { { "Automation 1", "Automation 2" }, "Automation 3" },
        { { "Automation 1", "Automation 3" }, "Automation 2" },
        { { "automation 1", "Automation 1 " }, "Automation 1" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.next);
        QList<Automation> automations;
        for (const QString& name : item.existing)
            automations.append(named(name, automations.size()));
        openLoaded(createProject(automations));
        EXPECT_EQ(editing().nextAutomationName(), QString::fromLatin1(item.next));
    }

    openLoaded(createProject());
    QStringList made;
    // Each automation is stored before the next is named, which is how the count goes on. The
    // first one has the bare template name, and numbering starts with 2.
    for (int i = 0; i < 3; ++i) {
        const std::optional<QUuid> id
            = editing().createAutomationFromTemplate(AutomationStarterTemplate::notifyOnNewRecord);
        ASSERT_TRUE(id);
        made.append(storedCopy(*id).name);
    }
    EXPECT_EQ(made, QStringList({ "Notify on new record", "Notify on new record 2", "Notify on new record 3" }));
}

TEST_F(AutomationEditing, NewAutomationsAreStoredDisabledWithWhatTheirWayOfCreationGives)
{
    // Has to be alive while the daily template is created, as the schedule takes its time zone
    // from the system. It makes the expected identifier the same on each machine.
    const ScopedTimeZone zone("Europe/Berlin");
    // Their orders are 0 to 2, so the blank automation created next is expected at 3.
    const QList<Automation> three { named(QStringLiteral("First"), 0), named(QStringLiteral("Second"), 1),
        named(QStringLiteral("Third"), 2) };
    const QUuid projectID = createProject(three);
    openLoaded(projectID);

    const std::optional<QUuid> blank = editing().createAutomation();
    ASSERT_TRUE(blank);
    EXPECT_EQ(store->statusText(), "Created automation");
    EXPECT_EQ(store->gridSession().selectedAutomationID(), blank);
    const std::optional<QUuid> notify
        = editing().createAutomationFromTemplate(AutomationStarterTemplate::notifyOnNewRecord);
    const std::optional<QUuid> update
        = editing().createAutomationFromTemplate(AutomationStarterTemplate::updateFieldOnChange);
    const std::optional<QUuid> daily
        = editing().createAutomationFromTemplate(AutomationStarterTemplate::dailyConditionCheck);
    // Checked together here, because the ids are dereferenced further down.
    ASSERT_TRUE(notify && update && daily);
    EXPECT_EQ(store->statusText(), "Created automation from template");
    // It arrives enabled and with order 40 on purpose. The checks on the saved project show that
    // neither value is kept: it is stored disabled, as the last of eight, with order 7.
    Automation chat = runnable(QStringLiteral("From the chat"));
    chat.isEnabled = true;
    chat.order = 40;
    const std::optional<QUuid> zad = editing().addZadAutomation(chat);
    ASSERT_TRUE(zad);
    EXPECT_EQ(store->statusText(), "Created automation with Zad");
    EXPECT_EQ(store->gridSession().workspaceSection(), SpreadsheetWorkspaceSection::automations);
    EXPECT_EQ(store->gridSession().selectedAutomationID(), zad);
    // The table's later name does not reach the message written into the template.
    store->tables().renameTable(0, QStringLiteral("Jobs"));
    // Everything below is read from the saved project, so the changes have to be written first.
    save();

    const Workbook reopened = reopenedProject(projectID);
    QHash<QUuid, Automation> byID;
    for (const Automation& automation : reopened.automations())
        byID.insert(automation.id, automation);
    // Three from the start, one blank, three from templates and one from the chat. The map also
    // shows that all their ids differ.
    ASSERT_EQ(byID.size(), 8);
    for (const Automation& automation : reopened.automations())
        EXPECT_FALSE(automation.isEnabled) << automation.name.toStdString();
    // The chat's automation renumbered the whole list: creation order, 0 to 7.
    QList<qint64> orders;
    for (const Automation& automation : reopened.automations())
        orders.append(automation.order);
    EXPECT_EQ(orders, QList<qint64>({ 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(byID.value(*blank).order, 3);

    const Automation b = byID.value(*blank);
    EXPECT_EQ(b.name, "Automation 1");
    EXPECT_EQ(b.trigger.kind, AutomationTriggerKind::buttonClick);
    // The trigger has a kind from the start, but isSelected is false, which tells a default kind
    // apart from one that was chosen.
    EXPECT_FALSE(b.trigger.isSelected);
    EXPECT_FALSE(b.trigger.tableID);
    // The step list is empty while the primary action still holds a blank field update, so an
    // empty list does not mean an empty action.
    EXPECT_TRUE(b.actions.isEmpty());
    EXPECT_EQ(b.action.kind, AutomationActionKind::updateField);
    EXPECT_EQ(b.action.aiModelID, "local-gemma");

    const Automation n = byID.value(*notify);
    EXPECT_EQ(n.trigger.kind, AutomationTriggerKind::recordCreated);
    EXPECT_EQ(n.trigger.tableID, tasksTable.id());
    EXPECT_TRUE(n.trigger.isSelected);
    ASSERT_EQ(n.actions.size(), 1);
    EXPECT_EQ(n.actions.constFirst().kind, AutomationActionKind::showNotification);
    EXPECT_EQ(n.actions.constFirst().valueTemplate, "A record was added to Tasks");
    // The template fills in the message but leaves the step unselected, unlike its trigger.
    EXPECT_FALSE(n.actions.constFirst().isSelected);

    const Automation u = byID.value(*update);
    EXPECT_EQ(u.name, "Update a field when a record changes");
    EXPECT_EQ(u.trigger.kind, AutomationTriggerKind::recordUpdated);
    EXPECT_TRUE(u.actions.isEmpty());

    const Automation d = byID.value(*daily);
    EXPECT_EQ(d.name, "Every day, check matching records");
    EXPECT_EQ(d.trigger.kind, AutomationTriggerKind::scheduledTime);
    ASSERT_EQ(d.trigger.conditions.size(), 1);
    // The condition is there with no field chosen yet, so the person still has to complete it.
    EXPECT_FALSE(d.trigger.conditions.constFirst().fieldID);
    EXPECT_EQ(d.actions.constFirst().valueTemplate, "Daily check matched a record in Tasks");
    ASSERT_TRUE(d.schedule);
    // The schedule refers back to its automation by id, and the two have to agree after the round
    // trip through the file.
    EXPECT_EQ(d.schedule->automationID(), d.id);
    EXPECT_EQ(d.schedule->frequency(), AutomationScheduleFrequency::daily);
    EXPECT_EQ(d.schedule->timeZoneIdentifier(), "Europe/Berlin");
    EXPECT_EQ(d.schedule->missedRunPolicy(), AutomationScheduleMissedRunPolicy::runOnce);
    const QTimeZone berlin("Europe/Berlin");
    // Start and next run are compared as local Berlin times and not as a span of 24 hours. When
    // the clocks change in between, the span is 23 or 25 hours, while the date still moves by one
    // day and the hour and minute stay the same.
    const QDateTime start = d.schedule->startsAt().toTimeZone(berlin);
    const QDateTime next = d.schedule->nextRunAt().toTimeZone(berlin);
    EXPECT_EQ(next.date(), start.date().addDays(1));
    EXPECT_EQ(next.time().hour(), start.time().hour());
    EXPECT_EQ(next.time().minute(), start.time().minute());

    const Automation z = byID.value(*zad);
    EXPECT_EQ(z.name, "From the chat");
    EXPECT_EQ(z.actions.size(), 1);
}

TEST_F(AutomationEditing, AProjectThatMayNotBeEditedGetsNoAutomationAndKeepsItsList)
{
    openLoaded(createProject({ named(QStringLiteral("Kept"), 0) }));
    // The project is opened with its automation first and then made read only, so there is an
    // entry that a delete or a rename could touch.
    openCloudProject(false);
    const QUuid kept = store->workbook().automations().constFirst().id;
    EXPECT_FALSE(editing().createAutomation());
    EXPECT_FALSE(editing().createAutomationFromTemplate(AutomationStarterTemplate::notifyOnNewRecord));
    EXPECT_FALSE(editing().addZadAutomation(runnable(QStringLiteral("Chat"))));
    editing().deleteAutomation(kept);
    editing().updateAutomation(kept, StoreAutomationEditing::updatedStatus(),
        [](Automation& automation) { automation.name = QStringLiteral("Changed"); });
    EXPECT_EQ(store->statusText(), "This cloud project is read only");
    // One comparison covers all five calls: an added, a deleted or a renamed automation would each
    // change this list.
    EXPECT_EQ(storedNames(), QStringList({ "Kept" }));
}

TEST_F(AutomationEditing, ASavedDraftLeavesTheAutomationDisabledWithOnlyItsStepsOutputs)
{
    Automation enabled = runnable(QStringLiteral("Watcher"));
    // It starts enabled, so that the check for a disabled automation after the draft is saved has
    // something to show.
    enabled.isEnabled = true;
    Automation second = named(QStringLiteral("Second"), 1);
    const QUuid projectID = createProject({ enabled, second });
    openLoaded(projectID);

    Automation draft = enabled;
    // The draft's name is not taken over. The saved automation is expected to be called "Watcher"
    // still.
    draft.name = QStringLiteral("Renamed in the draft");
    // This is a copy with the same id, so a test output made for the step before the draft still
    // finds it.
    AutomationAction kept = draft.actions.constFirst();
    AutomationAction added = StoreAutomationEditing::blankStep();
    added.isSelected = true;
    added.valueTemplate = QStringLiteral("second step");
    draft.actions = { kept, added };
    const auto output = [](const QUuid& actionID) {
        AutomationActionTestOutput out;
        out.actionID = actionID;
        out.value = QStringLiteral("v");
        out.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
        return out;
    };
    // The middle output belongs to no step of the draft. Three go in, and the two with a matching
    // step come out in the same order.
    draft.testOutputs = { output(kept.id), output(QUuid::createUuid()), output(added.id) };
    // A schedule of a trigger that is not a scheduled one is not kept.
    draft.schedule = AutomationSchedule(QUuid::createUuid(), draft.id, AutomationScheduleFrequency::daily, 1,
        QStringLiteral("UTC"), draft.createdAt, std::nullopt, std::nullopt, AutomationScheduleMissedRunPolicy::skip,
        draft.createdAt, draft.createdAt);
    // The store hands its own automation to the callback, which copies the draft into it. The
    // status text is passed in by the caller.
    editing().updateAutomation(enabled.id, StoreAutomationEditing::updatedStatus(),
        [&draft](Automation& stored) { StoreAutomationEditing::applyAutomationDraft(stored, draft); });
    EXPECT_EQ(store->statusText(), "Updated automation");
    save();

    const Workbook reopened = reopenedProject(projectID);
    const Automation saved = reopened.automations().constFirst();
    EXPECT_EQ(saved.id, enabled.id);
    EXPECT_FALSE(saved.isEnabled);
    EXPECT_EQ(saved.name, "Watcher");
    EXPECT_EQ(saved.createdAt, enabled.createdAt);
    // The automation started with both times equal, so a later updatedAt beside an unchanged
    // createdAt shows that it was edited and not created anew.
    EXPECT_GT(saved.updatedAt, enabled.updatedAt);
    EXPECT_EQ(saved.actions.size(), 2);
    ASSERT_EQ(saved.testOutputs.size(), 2);
    EXPECT_EQ(saved.testOutputs.at(0).actionID, kept.id);
    EXPECT_EQ(saved.testOutputs.at(1).actionID, added.id);
    EXPECT_FALSE(saved.schedule);
    // The other automation keeps its place: saving a draft does not renumber the list.
    EXPECT_EQ(reopened.automations().at(1).order, 1);

    // Without a step list the primary step counts when configured; else a fresh blank one.
    const struct {
        const char* name;
        QString valueTemplate;
        qsizetype steps;
    } primaries[] = { { "configured primary", QStringLiteral("hello"), 1 }, { "blank primary", QString(), 0 } };
    // These cases call applyAutomationDraft on local automations, without the store. With the step
    // list cleared, the primary step alone decides: with "hello" as its template it becomes a list
    // of one, without a template the list stays empty.
    for (const auto& item : primaries) {
        SCOPED_TRACE(item.name);
        Automation stored = enabled;
        Automation bare = enabled;
        bare.actions.clear();
        bare.action = StoreAutomationEditing::blankStep();
        bare.action.valueTemplate = item.valueTemplate;
        StoreAutomationEditing::applyAutomationDraft(stored, bare);
        EXPECT_EQ(stored.actions.size(), item.steps);
        if (item.steps == 0) {
            // The id differs from the draft's, so the blank step was made anew and not copied.
            EXPECT_NE(stored.action.id, bare.action.id);
            EXPECT_FALSE(stored.action.hasConfiguration());
        }
    }
}

TEST_F(AutomationEditing, EnablingValidatesFirstAndRenamingKeepsWhatIsTyped)
{
    Automation ready = runnable(QStringLiteral("Ready"));
    // It has a selected trigger but no table and no configured step, so validation has a reason to
    // refuse it.
    Automation unfinished = named(QStringLiteral("Unfinished"), 1);
    unfinished.trigger.kind = AutomationTriggerKind::recordUpdated;
    unfinished.trigger.isSelected = true;
    openLoaded(createProject({ ready, unfinished }));

    editing().setAutomationEnabled(unfinished.id, true);
    // The expected text comes from the validator itself, so a change of its wording does not break
    // the test. The next line rules out "Ready", which this comparison alone would accept.
    EXPECT_EQ(store->statusText(), store->automationOptions().automationValidation(storedCopy(unfinished.id)).message);
    EXPECT_NE(store->statusText(), "Ready");
    EXPECT_FALSE(storedCopy(unfinished.id).isEnabled);

    // The same automation is switched on and off again, so the status text has to follow the
    // direction of the change.
    editing().setAutomationEnabled(ready.id, true);
    EXPECT_EQ(store->statusText(), "Enabled automation");
    EXPECT_TRUE(storedCopy(ready.id).isEnabled);
    editing().setAutomationEnabled(ready.id, false);
    EXPECT_EQ(store->statusText(), "Disabled automation");
    EXPECT_FALSE(storedCopy(ready.id).isEnabled);

    // A name that is missing gets the placeholder, while three spaces are stored as typed and are
    // not trimmed.
    const struct {
        QString typed;
        QString stored;
    } names[]
        = { { QString(), QStringLiteral("Untitled automation") }, { QStringLiteral("   "), QStringLiteral("   ") } };
    for (const auto& item : names) {
        Automation automation = ready;
        StoreAutomationEditing::assignDisplayName(automation, item.typed);
        EXPECT_EQ(automation.name, item.stored);
    }
}

TEST_F(AutomationEditing, DeletingTheSelectedAutomationSelectsTheOneThatTookItsPlace)
{
    // With A0 to A3 and A1 deleted, A2 moves into its place and is selected. After the last one
    // there is nothing to move up, so the selection goes back to A2, and after the only one there
    // is none. Deleting A0 while A2 is selected moves A2 from position 2 to 1 but keeps it
    // selected, as the selection is an id and not a position.
    const struct {
        const char* name;
        qsizetype count;
        qsizetype selected; // position of the selected automation, -1 for none
        qsizetype deleted;
        qsizetype expected; // position, in the old list, of the automation selected after; -1 for none
    } cases[] = {
        { "second of four", 4, 1, 1, 2 },
        { "last of four", 4, 3, 3, 2 },
        { "the only one", 1, 0, 0, -1 },
        { "another than the selected", 4, 2, 0, 2 },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        QList<Automation> automations;
        for (qsizetype i = 0; i < item.count; ++i)
            automations.append(named(QStringLiteral("A%1").arg(i), i));
        openLoaded(createProject(automations));
        editing().selectAutomation(automations.at(item.selected).id);
        editing().deleteAutomation(automations.at(item.deleted).id);
        EXPECT_EQ(store->statusText(), "Deleted automation");
        EXPECT_EQ(store->workbook().automations().size(), item.count - 1);
        // The id is looked up in the list from before the delete, where the positions of the table
        // still apply.
        const std::optional<QUuid> expected
            = item.expected < 0 ? std::nullopt : std::optional<QUuid>(automations.at(item.expected).id);
        EXPECT_EQ(store->gridSession().selectedAutomationID(), expected);
    }
    // A name of no automation changes no selection.
    editing().selectAutomation(QUuid::createUuid());
    // The last round left A2 selected, so there is a selection that the unknown id could have
    // cleared.
    EXPECT_TRUE(store->gridSession().selectedAutomationID());
}

// Adds a cloud client and the fake server to the editing fixture, and opens a project with one
// webhook automation and one button automation. The project is local until a test calls
// openCloudProject, which is what separates the delete that waits for the server from the one that
// does not.
class AutomationWebhookDeletion : public AutomationEditing {
protected:
    void SetUp() override
    {
        // The base has to run first, as it prepares what the builder and the table need. The store
        // it makes is then replaced by one with a cloud client.
        AutomationEditing::SetUp();
        // Set before the client is constructed, because Services does not carry the address.
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", server.baseURL().toString().toUtf8());
        cloud::ZavovozCloudClient::Services services { tokens, nullptr, nullptr, QStringLiteral("2.5.0"), 10'000 };
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .cloudClient(std::make_shared<cloud::ZavovozCloudClient>(services))
                    .build();
        Automation hook = named(QStringLiteral("Hook"), 0);
        hook.trigger.kind = AutomationTriggerKind::webhookReceived;
        hook.trigger.isSelected = true;
        hookID = hook.id;
        Automation button = named(QStringLiteral("Button"), 1);
        buttonID = button.id;
        openLoaded(createProject({ hook, button }));
    }
    void TearDown() override { qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL"); }

    // Both ids appear in lower case and without braces. The fake server's answer is registered
    // under this path, so the text has to match the path the client requests.
    QString webhookPath(const QUuid& projectID) const
    {
        return QStringLiteral("/api/v1/projects/%1/automations/%2/webhook")
            .arg(projectID.toString(QUuid::WithoutBraces).toLower(), hookID.toString(QUuid::WithoutBraces).toLower());
    }

    FakeCloudServer server;
    std::shared_ptr<FakeCloudSessionTokens> tokens = std::make_shared<FakeCloudSessionTokens>();
    QUuid hookID;
    QUuid buttonID;
};

TEST_F(AutomationWebhookDeletion, ACloudWebhookIsStoppedOnceBeforeItsAutomationGoes)
{
    const ZavovozCloudActiveProject project = openCloudProject();
    // The answer has to be in place before the delete sends its request. It carries no content.
    server.succeed("DELETE", webhookPath(project.id), QJsonValue());

    editing().deleteAutomation(buttonID); // other triggers go at once
    EXPECT_EQ(storedNames(), QStringList({ "Hook" }));
    editing().deleteAutomation(hookID);
    EXPECT_EQ(store->statusText(), "Stopping webhook");
    // No events are processed between the two calls, so the first stop is still waiting for its
    // answer. The second call must neither remove the automation nor send another request, which
    // the count of one below confirms.
    editing().deleteAutomation(hookID);
    EXPECT_TRUE(stored(hookID));
    ASSERT_TRUE(waitUntil([&] { return !stored(hookID); }, 10000));
    EXPECT_EQ(store->statusText(), "Deleted automation");
    EXPECT_EQ(server.requestsTo(webhookPath(project.id)).size(), 1);
    // The list of running webhook operations has to be empty again once the stop is done, and the
    // failing case below expects the same.
    EXPECT_TRUE(store->cloudSession().automationWebhookOperationIDs().isEmpty());
}

TEST_F(AutomationWebhookDeletion, AFailedStopKeepsTheAutomationAndSaysSo)
{
    const ZavovozCloudActiveProject project = openCloudProject();
    server.refuse("DELETE", webhookPath(project.id), 500, QStringLiteral("internal"), QStringLiteral("Broken"));
    editing().deleteAutomation(hookID);
    // The automation stays in this case, so its disappearance cannot be waited for. The alert
    // marks the end of the failed stop.
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value(); }, 10000));
    EXPECT_EQ(store->alertMessage(), "Webhook URL could not be stopped. The automation was not deleted.");
    EXPECT_EQ(store->statusText(), "Webhook URL could not be stopped");
    EXPECT_TRUE(stored(hookID));
    EXPECT_TRUE(store->cloudSession().automationWebhookOperationIDs().isEmpty());
}

TEST_F(AutomationWebhookDeletion, ALocalProjectsWebhookAutomationGoesAtOnce)
{
    // The project was not turned into a cloud project, so the delete takes effect within the call
    // and the check needs no wait.
    editing().deleteAutomation(hookID);
    EXPECT_FALSE(stored(hookID));
    // Looks at the method of each request and does not ask for an empty list, so other requests
    // the store may send do not fail the test.
    for (const FakeHttpServer::Request& request : server.requests())
        EXPECT_NE(request.method, "DELETE") << request.path.toStdString();
}

} // namespace
} // namespace zavovoz::testing
