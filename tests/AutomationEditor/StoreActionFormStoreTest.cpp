// The action form on a real store and project file: its dropdowns list the project's tables and
// fields, it names the record a test would use, its summary and test button follow the store's
// validation of the draft, a saved app connection of the runtime opens an app step ready, a
// webhook's sample decides the help, and a Reddit step reads the linked account from the fake
// hosted service on 127.0.0.1.
#include "StoreFixture.h"

#include "Automation/AutomationAppConnector.h"
#include "AutomationEditor/ActionFormModel.h"
#include "AutomationEditor/StoreActionFormStore.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Support/CredentialStore.h"
#include "Support/InMemoryCredentialStore.h"
#include "TestSupport/FakeCloudServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace zavovoz::testing {
namespace {

class StoreActionFormStoreTest : public StoreFixture {
protected:
    // Contacts: Name, Email, Company (a link to Companies); Companies: Name, Size.
    void SetUp() override
    {
        CredentialStore::install(credentials);
        AutomationAppConnector::setRedditConnected(false);
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", server.baseURL().toString().toUtf8());
        StoreFixture::SetUp();
        cloud::ZavovozCloudClient::Services services { tokens, nullptr, nullptr, QStringLiteral("2.5.0"), 10'000 };
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .cloudClient(std::make_shared<cloud::ZavovozCloudClient>(services))
                    .build();
        companies = typedTable(QStringLiteral("Companies"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Size"), SheetColumnType::number } });
        companies.ensureStableIdentifiers();
        contacts = typedTable(QStringLiteral("Contacts"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Email"), SheetColumnType::email },
                { QStringLiteral("Company"), SheetColumnType::linkedRecord } });
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(companies.id(), std::nullopt, false, std::nullopt);
        contacts.mutableFieldOptions().insert(3, link);
        contacts.setRowCountHint(2);
        contacts.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        contacts.ensureStableIdentifiers();
        openLoaded(repository->createProject(Workbook(1, QStringLiteral("CRM"), { contacts, companies }, 0, {}, {})));
        // The sample record comes from the grid's loaded rows, which arrive on their own time.
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<TableDataWindow> shown = store->activeTableDataWindow();
                return shown && !shown->rows.isEmpty();
            },
            30000));
        stores = std::make_unique<StoreActionFormStore>(*store);
    }

    void TearDown() override
    {
        stores.reset();
        store.reset();
        CredentialStore::install(std::make_shared<InMemoryCredentialStore>());
        AutomationAppConnector::setRedditConnected(false);
        qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");
    }

    Automation automationWith(AutomationTriggerKind trigger, const AutomationAction& step) const
    {
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.trigger.kind = trigger;
        if (trigger != AutomationTriggerKind::webhookReceived)
            automation.trigger.tableID = contacts.id();
        automation.actions = { step };
        automation.action = step;
        return automation;
    }
    std::unique_ptr<ActionFormModel> form(const Automation& automation)
    {
        ActionFormHost host;
        host.onTestAction = [](const AutomationAction&) {};
        return std::make_unique<ActionFormModel>(*stores, automation, automation.actions.first().id, host);
    }

    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    FakeCloudServer server;
    std::shared_ptr<FakeCloudSessionTokens> tokens = std::make_shared<FakeCloudSessionTokens>();
    SpreadsheetSheet contacts;
    SpreadsheetSheet companies;
    std::unique_ptr<StoreActionFormStore> stores;
};

TEST_F(StoreActionFormStoreTest, TheFormTargetsTheProjectsTablesAndFields)
{
    AutomationAction update = AutomationAction::make();
    update.isSelected = true;
    const auto model = form(automationWith(AutomationTriggerKind::recordUpdated, update));
    ASSERT_EQ(stores->automationTableOptions().size(), 2);
    EXPECT_EQ(model->configurationSummary(), QStringLiteral("Contacts - choose a field."));
    // Templates may insert the trigger table's fields.
    EXPECT_FALSE(model->templateTokenSources().fieldOptions.isEmpty());
    EXPECT_TRUE(model->templateTokenSources().triggerOutputOptions.isEmpty());
    // The test would run on the trigger table's record.
    const std::optional<QString> sample = model->testingWithText();
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->startsWith(QStringLiteral("Testing with: Contacts"))) << sample->toStdString();
    EXPECT_TRUE(sample->endsWith(QStringLiteral("Ada"))) << sample->toStdString();
    // Without a field the store's validation refuses the draft, and the button says why.
    EXPECT_FALSE(model->canRunTest());
    EXPECT_NE(model->testBlockedReason(), QStringLiteral("Test action"));

    model->selectTargetTable(companies.id());
    model->update([&](ActionFormState& s) {
        s.targetFieldID = companies.fieldID(2);
        s.targetRecordLinkFieldID = contacts.fieldID(3);
        s.valueTemplate = QStringLiteral("10");
    });
    EXPECT_TRUE(model->needsTargetRecordLink());
    EXPECT_EQ(model->configurationSummary(), QStringLiteral("Companies - Size"));
    EXPECT_EQ(model->draftAction().targetRecordLinkFieldID, contacts.fieldID(3));
    EXPECT_TRUE(model->canRunTest()) << model->testBlockedReason().toStdString();
    EXPECT_EQ(model->testBlockedReason(), QStringLiteral("Test action"));

    // Back on Contacts, Size is not a field there and goes, and so does the link field.
    model->selectTargetTable(contacts.id());
    EXPECT_FALSE(model->state().targetFieldID);
    EXPECT_FALSE(model->state().targetRecordLinkFieldID);
}

TEST_F(StoreActionFormStoreTest, ConnectionsAndWebhookSamplesComeFromTheStore)
{
    QObject context;
    int changes = 0;
    stores->watch(&context, [&] { ++changes; });
    AutomationAction app = AutomationAction::make();
    app.kind = AutomationActionKind::app;
    app.isSelected = true;
    store->automationRuntime().setAutomationAppConnectionStatus(
        { { { QStringLiteral("quorvane"), QStringLiteral("quorvane.companySearch"),
                QStringLiteral("quorvane.default") },
            true } });
    EXPECT_TRUE(form(automationWith(AutomationTriggerKind::recordCreated, app))->isAppConnectionReady());

    AutomationAction ai = AutomationAction::make();
    ai.kind = AutomationActionKind::useAI;
    ai.isSelected = true;
    const Automation hooked = automationWith(AutomationTriggerKind::webhookReceived, ai);
    const auto model = form(hooked);
    EXPECT_EQ(model->testBlockedReason(), QStringLiteral("Send a JSON request first."));
    // A local project cannot run webhooks, so the button stays off whatever the sample.
    EXPECT_FALSE(model->canRunTest());
    ZavovozCloudAutomationWebhook webhook;
    webhook.automationId = hooked.id;
    webhook.samplePayloadJSON = QStringLiteral("{\"name\":\"Ada\"}");
    store->cloudSession().setAutomationWebhooks({ { hooked.id, webhook } });
    EXPECT_EQ(model->testBlockedReason(), QStringLiteral("Test with the latest webhook request."));
    // The payload is offered to the step's templates, with the sample the webhook received.
    const AutomationTemplateTokenSources sources = model->templateTokenSources();
    ASSERT_EQ(sources.triggerOutputOptions.size(), 1);
    EXPECT_EQ(sources.triggerOutputOptions.first().sampleValue, webhook.samplePayloadJSON);
    EXPECT_TRUE(sources.fieldOptions.isEmpty());
    // Both changes told the form to read its answers again.
    EXPECT_EQ(changes, 2);
}

TEST_F(StoreActionFormStoreTest, ARedditStepAsksTheHostedServiceForTheLinkedAccount)
{
    const QString statusPath = QStringLiteral("/api/v1/integrations/reddit/status");
    AutomationAction reddit = AutomationAction::make();
    reddit.kind = AutomationActionKind::app;
    reddit.isSelected = true;
    reddit.appID = QStringLiteral("reddit");
    struct Case {
        QStringList scopes;
        bool ready;
        bool needsReconnect;
    };
    const QList<Case> cases
        = { { { "identity", "read", "mysubreddits" }, true, false }, { { "identity", "read" }, false, true } };
    for (const Case& c : cases) {
        server.succeed("GET", statusPath,
            QJsonObject { { "connected", true }, { "redditUsername", "ada" },
                { "scopes", QJsonArray::fromStringList(c.scopes) } });
        const auto model = form(automationWith(AutomationTriggerKind::recordCreated, reddit));
        model->appear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->state().redditUsername.has_value(); }, 10000));
        EXPECT_EQ(model->state().appConnectionStatusKey, model->currentAppConnectionStatusKey());
        EXPECT_EQ(model->isAppConnectionReady(), c.ready);
        EXPECT_EQ(model->state().redditNeedsReconnect, c.needsReconnect);
        EXPECT_EQ(model->state().redditUsername, QStringLiteral("ada"));
    }
}

TEST_F(StoreActionFormStoreTest, AHostRunsTheFormsDraftThroughTheStoresStepTest)
{
    qputenv(StoreActionTests::notificationsMockVariable, "1");
    AutomationAction notify = AutomationAction::make();
    notify.kind = AutomationActionKind::showNotification;
    notify.isSelected = true;
    // The test runs a stored automation (the form's draft of its step stands in for the step).
    const std::optional<QUuid> id = store->automationEditing().createAutomation();
    ASSERT_TRUE(id);
    store->automationEditing().updateAutomation(*id, QStringLiteral("Updated automation"), [&](Automation& stored) {
        stored.trigger.kind = AutomationTriggerKind::recordCreated;
        stored.trigger.tableID = contacts.id();
        stored.actions = { notify };
        stored.action = notify;
    });
    Automation automation;
    for (const Automation& stored : store->workbook().automations())
        if (stored.id == *id)
            automation = stored;
    ASSERT_EQ(automation.resolvedActions().size(), 1);
    ActionFormModel* model = nullptr;
    // The builder's part, as its host would play it: run the draft, hand back the report.
    ActionFormHost host;
    host.onTestAction = [&](const AutomationAction& draft) {
        model->setTesting(true);
        store->actionTests().testAutomationAction(
            automation.id, draft.id, draft, automation, [&](AutomationActionTestReport report) {
                model->setTesting(false);
                model->setTestReport(report);
            });
    };
    ActionFormModel form(*stores, automation, notify.id, host);
    model = &form;
    form.appear();
    form.update([](ActionFormState& s) { s.valueTemplate = QStringLiteral("New contact"); });
    ASSERT_TRUE(form.canRunTest()) << form.testBlockedReason().toStdString();
    form.runTest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.testReport().has_value(); }, 10000));
    EXPECT_EQ(form.testStatusWord(), QStringLiteral("Succeeded")) << form.testReport()->message.toStdString();
    EXPECT_TRUE(form.state().isTestResponseExpanded);
    EXPECT_FALSE(form.isTesting());
    qunsetenv(StoreActionTests::notificationsMockVariable);
}

TEST_F(StoreActionFormStoreTest, TheConnectionSetupsSaveIntoTheCredentialStoreAndMarkTheRuntime)
{
    using Registry = AutomationAppRegistry;
    const auto connected = [&](const QString& app, const QString& action, const QString& connection) {
        return store->automationRuntime().automationAppConnectionStatus().value({ app, action, connection }, false);
    };
    // A blank key is refused with the connector's message, in the status line too.
    const std::optional<QString> refused = stores->saveQuorvaneAPIKey(QStringLiteral("  "));
    ASSERT_TRUE(refused);
    EXPECT_EQ(store->statusText(), *refused);
    EXPECT_FALSE(AutomationAppConnector::hasQuorvaneAPIKey(Registry::quorvaneDefaultConnectionID));

    EXPECT_FALSE(stores->saveQuorvaneAPIKey(QStringLiteral(" qk-1 ")));
    EXPECT_EQ(AutomationAppConnector::quorvaneAPIKey(Registry::quorvaneDefaultConnectionID), QStringLiteral("qk-1"));
    EXPECT_TRUE(
        connected(Registry::quorvaneAppID, Registry::companySearchActionID, Registry::quorvaneDefaultConnectionID));

    // The event fetch needs a project ID, and a personal key unless one is saved.
    EXPECT_TRUE(stores->savePostHogQueryConnection(QStringLiteral("phx"), QString(), QStringLiteral("us")));
    EXPECT_TRUE(stores->savePostHogQueryConnection(QString(), QStringLiteral("42"), QStringLiteral("us")));
    EXPECT_FALSE(
        connected(Registry::postHogAppID, Registry::postHogFetchActionID, Registry::postHogDefaultConnectionID));
    EXPECT_FALSE(
        stores->savePostHogQueryConnection(QStringLiteral("phx"), QStringLiteral("42"), QStringLiteral(" US ")));
    EXPECT_EQ(store->statusText(), QStringLiteral("Saved PostHog connection"));
    EXPECT_TRUE(
        connected(Registry::postHogAppID, Registry::postHogFetchActionID, Registry::postHogDefaultConnectionID));
    EXPECT_EQ(AutomationAppConnector::postHogProjectID(Registry::postHogDefaultConnectionID), QStringLiteral("42"));
    EXPECT_EQ(AutomationAppConnector::postHogRegion(Registry::postHogDefaultConnectionID), QStringLiteral("us"));
    // Saved again without a key, the saved key stays.
    EXPECT_FALSE(stores->savePostHogQueryConnection(QString(), QStringLiteral("43"), QStringLiteral("eu")));
    EXPECT_EQ(
        AutomationAppConnector::postHogPersonalAPIKey(Registry::postHogDefaultConnectionID), QStringLiteral("phx"));

    EXPECT_FALSE(stores->savePostHogConnection(QStringLiteral("phc"), QStringLiteral("eu")));
    EXPECT_TRUE(
        connected(Registry::postHogAppID, Registry::postHogTrackActionID, Registry::postHogDefaultConnectionID));
}

} // namespace
} // namespace zavovoz::testing
