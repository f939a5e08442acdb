#include "TriggerFormFixture.h"

#include "AutomationEditor/AutomationWatchedFields.h"

#include <QTimeZone>

namespace zavovoz::testing {
namespace {

class TriggerFormModelTest : public TriggerFormFixture { };

TEST_F(TriggerFormModelTest, SeedingTakesTheStoredTriggerAndReplacesWhatTheFormDoesNotOffer)
{
    // Not chosen yet and without a table: a button trigger on the active table, one blank
    // condition, hourly; nothing is published until a kind is picked.
    Automation fresh = automationWith(AutomationTriggerKind::recordCreated, false);
    fresh.trigger.tableID.reset();
    auto model = makeModel(fresh);
    EXPECT_EQ(model->state().kind, AutomationTriggerKind::buttonClick);
    EXPECT_EQ(model->state().tableID, ordersID);
    ASSERT_EQ(model->state().conditions.size(), 1);
    EXPECT_FALSE(model->state().conditions.first().fieldID);
    EXPECT_EQ(model->state().conditions.first().operation, ViewFilterOperation::equals);
    EXPECT_EQ(model->state().scheduleFrequency, AutomationScheduleFrequency::hourly);
    EXPECT_FALSE(model->state().hasChosenKind);
    model->appear();
    EXPECT_EQ(timer.waiting(), 0);

    // A kind the system does not run becomes a button trigger keeping its table and field.
    Automation removed = automationWith(AutomationTriggerKind::fieldChanged);
    removed.trigger.tableID = customersID;
    removed.trigger.fieldID = approve;
    auto replaced = makeModel(removed);
    EXPECT_EQ(replaced->state().kind, AutomationTriggerKind::buttonClick);
    EXPECT_EQ(replaced->state().tableID, customersID);
    EXPECT_EQ(replaced->state().fieldID, approve);
    replaced->appear();
    timer.fire();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().trigger.kind, AutomationTriggerKind::buttonClick);
    EXPECT_EQ(published.first().trigger.fieldID, approve);
    EXPECT_EQ(timer.delays, QList<int> { 90 });

    // A webhook has no table; a stored schedule gives its frequency and id.
    EXPECT_FALSE(makeModel(automationWith(AutomationTriggerKind::webhookReceived))->state().tableID);
    Automation scheduled = automationWith(AutomationTriggerKind::scheduledTime);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3);
    scheduled.schedule = AutomationSchedule(QUuid::createUuid(), scheduled.id, AutomationScheduleFrequency::daily, 3,
        QStringLiteral("UTC"), start, start.addDays(3), std::nullopt, AutomationScheduleMissedRunPolicy::skip, start,
        start);
    scheduled.trigger.conditions = { condition(orderStatus, QStringLiteral("Open")) };
    auto withSchedule = makeModel(scheduled);
    EXPECT_EQ(withSchedule->state().scheduleFrequency, AutomationScheduleFrequency::daily);
    EXPECT_EQ(withSchedule->state().scheduleDraftID, scheduled.schedule->id());
    EXPECT_EQ(withSchedule->state().conditions, scheduled.trigger.conditions);
    // Unchanged, the stored schedule is passed on exactly.
    EXPECT_EQ(withSchedule->draftSchedule(), scheduled.schedule);
}

TEST_F(TriggerFormModelTest, PickingAKindPublishesItsTriggerOnceAfterTheWait)
{
    Automation fresh = automationWith(AutomationTriggerKind::buttonClick, false);
    fresh.trigger.tableID.reset();
    auto model = makeModel(fresh);
    model->chooseTriggerKind(AutomationTriggerKind::recordCreated);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(model->hasPendingPublish());
    timer.fire();
    ASSERT_EQ(published.size(), 1);
    const AutomationTrigger& trigger = published.first().trigger;
    EXPECT_EQ(trigger.kind, AutomationTriggerKind::recordCreated);
    EXPECT_TRUE(trigger.isSelected);
    EXPECT_EQ(trigger.tableID, ordersID);
    EXPECT_TRUE(trigger.conditions.isEmpty());
    EXPECT_FALSE(published.first().schedule);
    EXPECT_FALSE(model->hasPendingPublish());
}

TEST_F(TriggerFormModelTest, KindChangesClearWhatTheNewKindDoesNotUse)
{
    Automation button = automationWith(AutomationTriggerKind::buttonClick);
    button.trigger.fieldID = approve;
    auto model = makeModel(button);
    model->selectTriggerKind(AutomationTriggerKind::recordCreated);
    EXPECT_FALSE(model->state().fieldID);
    model->selectTriggerKind(AutomationTriggerKind::buttonClick);
    EXPECT_FALSE(model->state().fieldID);

    model->selectTriggerKind(AutomationTriggerKind::recordUpdated);
    model->setWatchedFieldIDs(QList<QUuid> { orderStatus });
    model->setConditions({ condition(orderName) });
    model->selectTriggerKind(AutomationTriggerKind::webhookReceived);
    EXPECT_FALSE(model->state().tableID);
    EXPECT_FALSE(model->state().watchedFieldIDs);
    EXPECT_EQ(model->state().conditions.size(), 1) << "a webhook keeps the condition rows";
    EXPECT_FALSE(model->draftTrigger().tableID);
    EXPECT_FALSE(model->draftSchedule());

    // Another kind takes the stored trigger's table again, or the active table without one.
    model->selectTriggerKind(AutomationTriggerKind::recordCreated);
    EXPECT_EQ(model->state().tableID, ordersID);
    Automation tableless = automationWith(AutomationTriggerKind::webhookReceived);
    tableless.trigger.tableID.reset();
    auto webhook = makeModel(tableless);
    webhook->selectTriggerKind(AutomationTriggerKind::recordCreated);
    EXPECT_EQ(webhook->state().tableID, store->workbook().activeSheet().id());

    // Conditions come back as one blank row, and only configured rows are published.
    model->setConditions({});
    model->selectTriggerKind(AutomationTriggerKind::recordMatchesConditions);
    ASSERT_EQ(model->state().conditions.size(), 1);
    EXPECT_TRUE(model->draftTrigger().conditions.isEmpty());
}

TEST_F(TriggerFormModelTest, AnotherTableDropsTheFieldsItLacksButKeepsTheConditionRows)
{
    Automation updated = automationWith(AutomationTriggerKind::recordUpdated);
    updated.trigger.watchedFieldIDs = QList<QUuid> { orderStatus };
    auto model = makeModel(updated);
    model->setConditions({ condition(orderStatus, QStringLiteral("Open")), condition(std::nullopt) });
    model->selectTable(customersID);
    EXPECT_FALSE(model->state().watchedFieldIDs) << "no watched field left: all fields";
    ASSERT_EQ(model->state().conditions.size(), 2);
    EXPECT_FALSE(model->state().conditions.at(0).fieldID);
    EXPECT_EQ(model->state().conditions.at(0).value, QStringLiteral("Open"));

    // A button field survives only on a table that has it as a button.
    Automation button = automationWith(AutomationTriggerKind::buttonClick);
    button.trigger.fieldID = approve;
    auto pressed = makeModel(button);
    pressed->selectTable(ordersID);
    EXPECT_EQ(pressed->state().fieldID, approve);
    pressed->selectTable(customersID);
    EXPECT_FALSE(pressed->state().fieldID);
    pressed->selectTable(std::nullopt);
    EXPECT_FALSE(pressed->state().tableID);
}

TEST_F(TriggerFormModelTest, ANewFrequencyRestartsTheScheduleFromTheFormsCreation)
{
    Automation scheduled = automationWith(AutomationTriggerKind::scheduledTime);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-10);
    const QUuid scheduleID = QUuid::createUuid();
    scheduled.schedule
        = AutomationSchedule(scheduleID, scheduled.id, AutomationScheduleFrequency::daily, 3, QStringLiteral("UTC"),
            start, start.addDays(3), start.addDays(1), AutomationScheduleMissedRunPolicy::skip, start, start);
    auto model = makeModel(scheduled);
    model->setScheduleFrequency(AutomationScheduleFrequency::weekly);
    const AutomationSchedule weekly = *model->draftSchedule();
    const QDateTime created = model->state().scheduleDefaultStartsAt;
    EXPECT_EQ(weekly.id(), scheduleID);
    EXPECT_EQ(weekly.frequency(), AutomationScheduleFrequency::weekly);
    EXPECT_EQ(weekly.interval(), 1);
    EXPECT_EQ(weekly.timeZoneIdentifier(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_EQ(weekly.startsAt(), created);
    EXPECT_EQ(weekly.nextRunAt(), created.addDays(7));
    EXPECT_EQ(weekly.missedRunPolicy(), AutomationScheduleMissedRunPolicy::runOnce);
    EXPECT_EQ(weekly.lastRunAt(), start.addDays(1));
    EXPECT_EQ(weekly.createdAt(), start);
    EXPECT_EQ(weekly.updatedAt(), created);

    // Without a stored schedule the form makes one with its own id for this automation.
    auto fresh = makeModel(automationWith(AutomationTriggerKind::scheduledTime));
    const AutomationSchedule made = *fresh->draftSchedule();
    EXPECT_EQ(made.id(), fresh->state().scheduleDraftID);
    EXPECT_EQ(made.automationID(), fresh->automation().id);
    EXPECT_EQ(made.frequency(), AutomationScheduleFrequency::hourly);
    EXPECT_EQ(made.nextRunAt(), made.startsAt().addSecs(3600));
}

TEST_F(TriggerFormModelTest, ABurstOfChangesPublishesOnlyItsLastDraft)
{
    auto model = makeModel(automationWith(AutomationTriggerKind::recordUpdated));
    model->appear();
    timer.fire();
    ASSERT_EQ(published.size(), 1);

    model->setWatchedFieldIDs(QList<QUuid> { orderName });
    model->setWatchedFieldIDs(QList<QUuid> { orderName, orderStatus });
    timer.fire();
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published.last().trigger.watchedFieldIDs, (QList<QUuid> { orderName, orderStatus }));

    // A change and its undoing within the wait publish nothing, and schedule nothing more.
    model->setWatchedFieldIDs(QList<QUuid> { orderName });
    model->setWatchedFieldIDs(QList<QUuid> { orderName, orderStatus });
    timer.fire();
    EXPECT_EQ(published.size(), 2);

    // A kind change touching several values at once still hands over one draft.
    model->selectTriggerKind(AutomationTriggerKind::webhookReceived);
    timer.fire();
    ASSERT_EQ(published.size(), 3);
    EXPECT_EQ(published.last().trigger.kind, AutomationTriggerKind::webhookReceived);
}

TEST_F(TriggerFormModelTest, ThePublishedDraftIsTheOneOfTheChangeNotRebuiltLater)
{
    auto model = makeModel(automationWith(AutomationTriggerKind::recordCreated));
    model->selectTable(customersID);
    // The host's copy changing before the wait ends does not change what goes out.
    Automation newer = model->automation();
    newer.trigger.tableID = ordersID;
    model->setAutomation(newer);
    timer.fire();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().trigger.tableID, customersID);
}

TEST_F(TriggerFormModelTest, AFlushHandsOverTheWaitingDraftSoASaveReadsTheLastChange)
{
    // The host keeps the published trigger as its draft and saves what it holds.
    AutomationTrigger hostDraft;
    TriggerFormModel model(
        *formStore, automationWith(AutomationTriggerKind::recordCreated),
        [&](const AutomationTrigger& trigger, const std::optional<AutomationSchedule>&) { hostDraft = trigger; },
        timer.timer());
    model.appear();
    timer.fire();
    ASSERT_EQ(hostDraft.tableID, ordersID);

    model.selectTable(customersID);
    const auto save = [&] {
        model.flush();
        return hostDraft;
    };
    EXPECT_EQ(save().tableID, customersID);
    EXPECT_FALSE(model.hasPendingPublish());
    // The wait that was still running finds nothing to hand over.
    AutomationTrigger afterSave = hostDraft;
    hostDraft = {};
    timer.fire();
    EXPECT_EQ(hostDraft, AutomationTrigger {});
    // A flush with nothing waiting hands over nothing.
    model.flush();
    EXPECT_EQ(hostDraft, AutomationTrigger {});
    EXPECT_EQ(afterSave.tableID, customersID);
}

TEST_F(TriggerFormModelTest, TheRealTimerCoalescesAndStopsWithTheForm)
{
    QList<AutomationTrigger> received;
    auto model = std::make_unique<TriggerFormModel>(*formStore, automationWith(AutomationTriggerKind::recordCreated),
        [&](const AutomationTrigger& trigger, const std::optional<AutomationSchedule>&) { received.append(trigger); });
    model->selectTable(customersID);
    model->selectTable(ordersID);
    model->selectTable(customersID);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 10000));
    runEventLoop(200);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().tableID, customersID);

    // A form that goes while a publish waits hands nothing over afterwards.
    model->selectTable(ordersID);
    model.reset();
    runEventLoop(200);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(TriggerFormModelTest, TheKindsOfferedFollowTheCloudProject)
{
    const QList<AutomationTriggerKind> local { AutomationTriggerKind::buttonClick, AutomationTriggerKind::recordCreated,
        AutomationTriggerKind::recordUpdated, AutomationTriggerKind::recordMatchesConditions,
        AutomationTriggerKind::scheduledTime };
    auto model = makeModel(automationWith(AutomationTriggerKind::recordCreated));
    EXPECT_EQ(model->availableTriggerKinds(), local);
    auto webhook = makeModel(automationWith(AutomationTriggerKind::webhookReceived));
    EXPECT_EQ(webhook->availableTriggerKinds(), local + QList { AutomationTriggerKind::webhookReceived });
    openCloudProject();
    EXPECT_EQ(model->availableTriggerKinds(), local + QList { AutomationTriggerKind::webhookReceived });
}

TEST_F(TriggerFormModelTest, TheSummarySaysWhatStartsTheAutomation)
{
    struct Case {
        const char* name;
        AutomationTriggerKind kind;
        std::function<void(TriggerFormModel&)> edit;
        QString summary;
    };
    const QUuid deleted = QUuid::createUuid();
    for (const Case& c :
        {
            Case { "no table", AutomationTriggerKind::recordCreated, [](TriggerFormModel& m) { m.selectTable({}); },
                QStringLiteral("Choose a table.") },
            Case { "created", AutomationTriggerKind::recordCreated, {}, QStringLiteral("Orders - any new record") },
            Case { "conditions without fields", AutomationTriggerKind::recordMatchesConditions, {},
                QStringLiteral("Orders - choose conditions.") },
            Case { "two conditions", AutomationTriggerKind::recordMatchesConditions,
                [&](TriggerFormModel& m) {
                    m.setConditions({ condition(orderName), condition(orderStatus) });
                },
                QStringLiteral("Orders - 2 conditions") },
            Case { "any edit", AutomationTriggerKind::recordUpdated, {}, QStringLiteral("Orders - any edited record") },
            Case { "one field", AutomationTriggerKind::recordUpdated,
                [&](TriggerFormModel& m) { m.setWatchedFieldIDs(QList<QUuid> { orderStatus }); },
                QStringLiteral("Orders - Status") },
            Case { "three fields", AutomationTriggerKind::recordUpdated,
                [&](TriggerFormModel& m) {
                    m.setWatchedFieldIDs(QList<QUuid> { orderName, orderStatus, approve });
                },
                QStringLiteral("Orders - 3 fields") },
            Case { "a deleted field", AutomationTriggerKind::recordUpdated,
                [&](TriggerFormModel& m) { m.setWatchedFieldIDs(QList<QUuid> { deleted }); },
                QStringLiteral("Orders - Missing field") },
            Case { "weekly", AutomationTriggerKind::scheduledTime,
                [&](TriggerFormModel& m) {
                    m.setScheduleFrequency(AutomationScheduleFrequency::weekly);
                    m.setConditions({ condition(orderName) });
                },
                QStringLiteral("Orders - weekly, 1 condition") },
            Case { "daily without conditions", AutomationTriggerKind::scheduledTime,
                [&](TriggerFormModel& m) { m.setScheduleFrequency(AutomationScheduleFrequency::daily); },
                QStringLiteral("Orders - daily, 0 conditions") },
            Case { "button", AutomationTriggerKind::buttonClick, [&](TriggerFormModel& m) { m.setFieldID(approve); },
                QStringLiteral("Orders - Approve") },
            Case { "no button", AutomationTriggerKind::buttonClick, {},
                QStringLiteral("Orders - choose a button field.") },
            Case { "webhook of a local project", AutomationTriggerKind::webhookReceived, {},
                QStringLiteral("Move this project to Cloud.") },
        }) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(automationWith(c.kind));
        if (c.edit)
            c.edit(*model);
        EXPECT_EQ(model->triggerSummary(), c.summary);
    }

    // A webhook in a cloud project follows what the service said of it.
    const Automation hooked = automationWith(AutomationTriggerKind::webhookReceived);
    auto model = makeModel(hooked);
    openCloudProject();
    EXPECT_EQ(model->triggerSummary(), QStringLiteral("Create a webhook URL."));
    ZavovozCloudAutomationWebhook webhook;
    webhook.automationId = hooked.id;
    webhook.status = QStringLiteral("active");
    store->cloudSession().setAutomationWebhooks({ { hooked.id, webhook } });
    EXPECT_EQ(model->triggerSummary(), QStringLiteral("Cloud webhook URL is active."));
    webhook.sampleReceivedAt = 1'700'000'000'000;
    store->cloudSession().setAutomationWebhooks({ { hooked.id, webhook } });
    EXPECT_EQ(model->triggerSummary(), QStringLiteral("Cloud webhook URL received JSON."));
    webhook.status = QStringLiteral("Active");
    store->cloudSession().setAutomationWebhooks({ { hooked.id, webhook } });
    EXPECT_EQ(model->triggerSummary(), QStringLiteral("Cloud webhook URL is disabled."));
}

TEST(AutomationWatchedFieldsTest, WritesKeepKnownFieldsInOrderThenMissingOnesAndNeverAnEmptyList)
{
    const LinkedRecordFieldOption a { QUuid::createUuid(), QStringLiteral("Name"), SheetColumnType::text };
    const LinkedRecordFieldOption b { QUuid::createUuid(), QStringLiteral("Last name"), SheetColumnType::text };
    const LinkedRecordFieldOption c { QUuid::createUuid(), QStringLiteral("Status"), SheetColumnType::text };
    const QList<LinkedRecordFieldOption> fields { a, b, c };
    const QUuid x = QUuid::createUuid();
    using W = AutomationWatchedFields;
    EXPECT_EQ(W::toggledField(QList<QUuid> { c.id }, a.id, fields), (QList<QUuid> { a.id, c.id }));
    EXPECT_EQ(W::toggledField(QList<QUuid> { a.id, x }, b.id, fields), (QList<QUuid> { a.id, b.id, x }));
    EXPECT_EQ(W::toggledField(std::nullopt, b.id, fields), QList<QUuid> { b.id });
    EXPECT_EQ(W::toggledField(QList<QUuid> { b.id }, b.id, fields), std::nullopt);
    EXPECT_EQ(W::toggledField(QList<QUuid> { a.id, b.id }, c.id, fields), (QList<QUuid> { a.id, b.id, c.id }));
    EXPECT_EQ(W::removingMissingField(QList<QUuid> { x, x }, x, fields), std::nullopt);
    EXPECT_EQ(W::removingMissingField(std::nullopt, x, fields), std::nullopt);
    EXPECT_EQ(W::normalizedSelection({ x, c.id, a.id, c.id }, fields), (QList<QUuid> { a.id, c.id, x }));

    struct Case {
        WatchedFieldIDs selection;
        QString summary;
    };
    const QUuid y = QUuid::createUuid();
    for (const Case& s :
        { Case { std::nullopt, QStringLiteral("All fields") }, Case { QList<QUuid> {}, QStringLiteral("All fields") },
            Case { QList<QUuid> { c.id }, QStringLiteral("Status") },
            Case { QList<QUuid> { a.id, c.id }, QStringLiteral("Watching 2 fields") },
            Case { QList<QUuid> { x }, QStringLiteral("Missing field") },
            Case { QList<QUuid> { x, y }, QStringLiteral("2 missing fields") },
            Case { QList<QUuid> { a.id, x }, QStringLiteral("Watching 2 fields") } }) {
        EXPECT_EQ(W::summary(s.selection, fields, W::missingFieldIDs(s.selection, fields)), s.summary);
    }

    // The search trims and ignores case, and looks at names only.
    QStringList found;
    for (const LinkedRecordFieldOption& field : W::filteredFieldOptions(fields, QStringLiteral("  NAME \n")))
        found.append(field.name);
    EXPECT_EQ(found, (QStringList { QStringLiteral("Name"), QStringLiteral("Last name") }));
    EXPECT_TRUE(W::filteredFieldOptions(fields, QStringLiteral("zzz")).isEmpty());
    EXPECT_EQ(W::filteredFieldOptions(fields, QStringLiteral("  ")).size(), 3);

    EXPECT_EQ(W::previewChipTitles(W::chosenNames(QList<QUuid> { a.id, b.id, c.id, x, y }, fields)),
        (QStringList {
            QStringLiteral("Name"), QStringLiteral("Last name"), QStringLiteral("Status"), QStringLiteral("+2") }));
    EXPECT_EQ(W::chosenNames(QList<QUuid> { x }, fields), QStringList { W::deletedFieldTitle() });
}

} // namespace
} // namespace zavovoz::testing
