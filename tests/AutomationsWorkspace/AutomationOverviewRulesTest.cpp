// What the builder's flow says about an automation of a real project: whether its trigger is
// complete, the trigger's and each step's summary line, which rows follow the trigger, the
// test button's state and help, and the label of a watched-field list.
#include "AutomationsFixture.h"

#include "AutomationsWorkspace/AutomationOverviewRules.h"
#include "Store/Models/CloudSessionModel.h"

namespace zavovoz::testing {
namespace {

using Kind = AutomationTriggerKind;
using Rules = AutomationOverviewRules;

class AutomationOverviewRulesTest : public AutomationsFixture {
protected:
    void SetUp() override
    {
        AutomationsFixture::SetUp();
        open();
    }
    AutomationConditionRule condition(const std::optional<QUuid>& field) const
    {
        return { QUuid::createUuid(), field, ViewFilterOperation::equals, QStringLiteral("x") };
    }
    Automation on(const AutomationTrigger& made, const QList<AutomationAction>& steps = {}) const
    {
        return automation(QStringLiteral("A"), made, steps);
    }
    static AutomationSchedule daily(const QUuid& automationID)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return AutomationSchedule(QUuid::createUuid(), automationID, AutomationScheduleFrequency::daily, 1,
            QStringLiteral("UTC"), now, std::nullopt, std::nullopt, AutomationScheduleMissedRunPolicy::runOnce, now,
            now);
    }
};

TEST_F(AutomationOverviewRulesTest, TheTriggerSummaryAndWhetherItIsComplete)
{
    const QUuid gone = QUuid::createUuid();
    struct Case {
        const char* name;
        std::function<Automation()> make;
        QString summary;
        bool configured;
    };
    const QList<Case> cases = {
        { "not chosen", [&] { return on(AutomationTrigger {}); }, "Choose when this automation starts.", false },
        { "retired kind", [&] { return on(trigger(Kind::fieldChanged)); },
            "Choose a supported table trigger to use this automation.", false },
        { "no table",
            [&] {
                AutomationTrigger made = trigger(Kind::recordCreated);
                made.tableID.reset();
                return on(made);
            },
            "Choose a table.", false },
        { "created", [&] { return on(trigger(Kind::recordCreated)); }, "Tasks - any new record", true },
        { "no conditions", [&] { return on(trigger(Kind::recordMatchesConditions)); }, "Tasks - 0 conditions", false },
        { "conditions",
            [&] {
                AutomationTrigger made = trigger(Kind::recordMatchesConditions);
                made.conditions = { condition(name()) };
                return on(made);
            },
            "Tasks - 1 condition", true },
        { "condition without field",
            [&] {
                AutomationTrigger made = trigger(Kind::recordMatchesConditions);
                made.conditions = { condition(name()), condition(std::nullopt) };
                return on(made);
            },
            "Tasks - 2 conditions", false },
        { "updated, any field", [&] { return on(trigger(Kind::recordUpdated)); }, "Tasks - any edited record", true },
        { "updated, empty list",
            [&] {
                AutomationTrigger made = trigger(Kind::recordUpdated);
                made.watchedFieldIDs = QList<QUuid> {};
                return on(made);
            },
            "Tasks - any edited record", false },
        { "updated, one field",
            [&] {
                AutomationTrigger made = trigger(Kind::recordUpdated);
                made.watchedFieldIDs = QList<QUuid> { status() };
                return on(made);
            },
            "Tasks - Status", true },
        { "updated, two fields",
            [&] {
                AutomationTrigger made = trigger(Kind::recordUpdated);
                made.watchedFieldIDs = QList<QUuid> { status(), name() };
                return on(made);
            },
            "Tasks - 2 fields", true },
        { "updated, a missing field",
            [&] {
                AutomationTrigger made = trigger(Kind::recordUpdated);
                made.watchedFieldIDs = QList<QUuid> { gone };
                return on(made);
            },
            "Tasks - Missing field", false },
        { "scheduled without schedule", [&] { return on(trigger(Kind::scheduledTime)); }, "Tasks - choose a schedule.",
            false },
        { "scheduled without conditions",
            [&] {
                Automation made = on(trigger(Kind::scheduledTime));
                made.schedule = daily(made.id);
                return made;
            },
            "Tasks - daily, 0 conditions", false },
        { "scheduled",
            [&] {
                Automation made = on(trigger(Kind::scheduledTime));
                made.schedule = daily(made.id);
                made.trigger.conditions = { condition(name()), condition(status()) };
                return made;
            },
            "Tasks - daily, 2 conditions", true },
        { "button without field", [&] { return on(trigger(Kind::buttonClick)); }, "Tasks - choose a button field.",
            false },
        { "button",
            [&] {
                AutomationTrigger made = trigger(Kind::buttonClick);
                made.fieldID = done();
                return on(made);
            },
            "Tasks - Done", true },
        { "button on a text field",
            [&] {
                AutomationTrigger made = trigger(Kind::buttonClick);
                made.fieldID = name();
                return on(made);
            },
            "Tasks - choose a button field.", false },
        { "webhook of a local project", [&] { return on(trigger(Kind::webhookReceived)); },
            "Move this project to Cloud to receive webhooks.", false },
    };
    for (const Case& c : cases) {
        const Automation automation = c.make();
        EXPECT_EQ(Rules::triggerSummary(*store, automation), c.summary) << c.name;
        EXPECT_EQ(Rules::isTriggerConfigured(*store, automation), c.configured) << c.name;
    }
    EXPECT_EQ(Rules::triggerTitle(on(trigger(Kind::fieldChanged))), QStringLiteral("Unsupported trigger"));
    EXPECT_EQ(Rules::triggerSymbol(on(trigger(Kind::fieldChanged))), QStringLiteral("exclamationmark.triangle"));
}

TEST_F(AutomationOverviewRulesTest, AWebhookTriggerReadsItsHostedWebhook)
{
    const Automation hook = on(trigger(Kind::webhookReceived));
    openCloudProject();
    EXPECT_TRUE(Rules::isTriggerConfigured(*store, hook));
    EXPECT_EQ(Rules::triggerSummary(*store, hook), QStringLiteral("Create a webhook URL."));
    ZavovozCloudAutomationWebhook webhook;
    webhook.automationId = hook.id;
    const QList<std::tuple<QString, std::optional<qint64>, QString>> cases = {
        { "active", std::nullopt, "Cloud webhook URL is active." },
        { "disabled", std::nullopt, "Cloud webhook URL is disabled." },
        { "active", 1'700'000'000'000, "Cloud webhook URL received JSON." },
        { "disabled", 1'700'000'000'000, "Cloud webhook URL is disabled." },
    };
    for (const auto& [status, received, summary] : cases) {
        webhook.status = status;
        webhook.sampleReceivedAt = received;
        store->cloudSession().setAutomationWebhooks({ { hook.id, webhook } });
        EXPECT_EQ(Rules::triggerSummary(*store, hook), summary);
    }
}

TEST_F(AutomationOverviewRulesTest, EachStepKindSaysWhatItDoesOrWhatIsMissing)
{
    const auto with = [](AutomationAction made, const std::function<void(AutomationAction&)>& change) {
        change(made);
        return made;
    };
    using Step = AutomationActionKind;
    const QList<std::pair<AutomationAction, QString>> cases = {
        { AutomationAction::make(), "Choose what happens after the trigger runs." },
        { statusStep(), "Tasks - Status" },
        { with(statusStep(), [](AutomationAction& s) { s.targetTableID.reset(); }), "Tasks - Status" },
        { with(statusStep(), [&](AutomationAction& s) { s.targetFieldID = done(); }), "Tasks - choose a field." },
        { with(statusStep(), [](AutomationAction& s) { s.targetTableID = QUuid::createUuid(); }),
            "Choose a target table and field." },
        { with(step(Step::createRecord), [&](AutomationAction& s) { s.targetTableID = log.id(); }),
            "Log - 0 field values" },
        { step(Step::createRecord), "Choose a target table." },
        { with(step(Step::app),
              [](AutomationAction& s) {
                  s.appID = QStringLiteral("reddit");
                  s.appActionID = QStringLiteral("reddit.search_posts");
              }),
            "Reddit - Search posts. Add Update field to save it." },
        { with(step(Step::app), [](AutomationAction& s) { s.appID = QStringLiteral("nope"); }),
            "Choose an app request." },
        { step(Step::httpRequest, QStringLiteral("  ")), "Enter URL." },
        { step(Step::httpRequest, QStringLiteral("https://example.com")), "GET request. Add Update field to save it." },
        { with(step(Step::httpRequest, QStringLiteral("https://example.com")),
              [](AutomationAction& s) { s.httpMethod = AutomationHTTPMethod::post; }),
            "POST request. Add Update field to save it." },
        { step(Step::browseWeb), "No longer available." },
        { step(Step::useAI, QStringLiteral("\n")), "Enter input." },
        { step(Step::useAI), "Creates a result. Add Update field to save it." },
        { step(Step::showNotification, QString()), "Enter input." },
        { step(Step::showNotification), "Show notification" },
    };
    const Automation automation = on(trigger(Kind::recordCreated));
    for (const auto& [action, summary] : cases)
        EXPECT_EQ(Rules::actionSummary(*store, automation, action), summary) << summary.toStdString();
}

TEST_F(AutomationOverviewRulesTest, RowsAfterTheTriggerAndTheTestButton)
{
    AutomationTrigger unfinished = trigger(Kind::recordCreated);
    unfinished.tableID.reset();
    EXPECT_EQ(Rules::stepRows(*store, on(unfinished)), AutomationOverviewStepRows::none);
    EXPECT_EQ(Rules::stepRows(*store, on(trigger(Kind::recordCreated))), AutomationOverviewStepRows::selectAction);
    EXPECT_EQ(Rules::stepRows(*store, on(unfinished, { statusStep() })), AutomationOverviewStepRows::cards);

    const Automation automation = on(trigger(Kind::recordCreated), { statusStep() });
    const AutomationAction& action = automation.actions.first();
    const QUuid other = QUuid::createUuid();
    struct Case {
        bool canTest;
        std::optional<QUuid> running;
        AutomationOverviewTestState state;
    };
    const QList<Case> cases = {
        { true, std::nullopt, { false, false, "Test action" } },
        { false, std::nullopt, { false, true, "Finish configuring this draft action before testing it." } },
        { false, other, { false, true, "Another action test is running." } },
        { false, action.id, { true, true, "Another action test is running." } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::actionTestState(*store, automation, action, c.canTest, c.running), c.state)
            << c.state.help.toStdString();

    // A step that does not validate offers its reason; a webhook automation asks for a request.
    AutomationAction unset = statusStep();
    unset.targetFieldID.reset();
    const AutomationOverviewTestState invalid = Rules::actionTestState(*store, automation, unset, true, std::nullopt);
    EXPECT_TRUE(invalid.isTestDisabled);
    EXPECT_NE(invalid.help, QStringLiteral("Test action"));
    EXPECT_EQ(Rules::actionTestHelp(Kind::webhookReceived, true, AutomationValidation::ready(), std::nullopt),
        QStringLiteral("Send a webhook request to test this action."));
}

} // namespace
} // namespace zavovoz::testing
