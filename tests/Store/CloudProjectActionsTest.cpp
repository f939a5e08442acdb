#include "CloudBridgeFixture.h"

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationTriggerOutputOption.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "TestSupport/StoreContextAccess.h"

#include <QJsonDocument>

namespace zavovoz::testing {
namespace {

class CloudProjectActionsTest : public CloudBridgeFixture {
protected:
    void SetUp() override
    {
        CloudBridgeFixture::SetUp();
        answerBootstrap();
        ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
    }
    QStringList renameBodies(const QUuid& id) const
    {
        QStringList names;
        for (const auto& request : server.requestsTo(FakeCloudProjectService::projectPath(id))) {
            if (request.method == "PATCH")
                names.append(QJsonDocument::fromJson(FakeCloudServer::plainBody(request))
                                 .object()
                                 .value(QStringLiteral("name"))
                                 .toString());
        }
        return names;
    }
    QString openName() const { return store->cloudSession().activeZavovozCloudProject()->name; }
    void recordConflict(const QUuid& projectID)
    {
        ZavovozCloudConflictState conflict;
        conflict.id = QUuid::createUuid();
        conflict.projectID = projectID;
        conflict.projectName = QStringLiteral("Roadmap");
        conflict.detectedAt = QDateTime::currentDateTimeUtc();
        store->cloudSession().setZavovozCloudConflictState(conflict);
    }
    // A local edit the service has not seen.
    void editLocally()
    {
        Workbook workbook = store->workbook();
        SpreadsheetSheet table = workbook.activeSheet();
        table.mutableCells().insert({ 2, 1 }, Cell::fromRawValue(QStringLiteral("Mine")));
        workbook.setSheets({ table });
        storeContext(*store).setWorkbook(workbook);
        storeContext(*store).setIsDirty(true);
    }
    QStringList libraryNames() const
    {
        QStringList names;
        for (const ProjectSummary& project : repository->listProjects())
            names.append(project.name);
        return names;
    }
    QString webhookPath(const QUuid& projectID, const QUuid& automationID) const
    {
        return FakeCloudProjectService::projectPath(projectID) + QStringLiteral("/automations/")
            + automationID.toString(QUuid::WithoutBraces).toLower() + QStringLiteral("/webhook");
    }
    static QJsonObject webhookAnswer(const QUuid& projectID, const QUuid& automationID,
        const std::optional<QString>& url, const QString& status = QStringLiteral("active"),
        const std::optional<QString>& sample = std::nullopt)
    {
        QJsonObject webhook { { QStringLiteral("automationId"), automationID.toString(QUuid::WithoutBraces) },
            { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { QStringLiteral("projectId"), projectID.toString(QUuid::WithoutBraces) },
            { QStringLiteral("status"), status }, { QStringLiteral("updatedAt"), qint64(1'700'000'000'000) } };
        if (url)
            webhook.insert(QStringLiteral("webhookUrl"), *url);
        if (sample)
            webhook.insert(QStringLiteral("samplePayloadJSON"), *sample);
        return QJsonObject { { QStringLiteral("webhook"), webhook } };
    }
    bool webhookIdle(const QUuid& automationID) const
    {
        return !store->cloudSession().automationWebhookOperationIDs().contains(automationID);
    }
};

// --- rename ---

TEST_F(CloudProjectActionsTest, ARenameShowsAtOnceAndSendsTheTrimmedName)
{
    const QUuid id = openServiceProject();
    ZavovozCloudProjectSummary listed;
    listed.id = id;
    listed.name = QStringLiteral("Roadmap");
    // Listed twice, only the first entry of each list takes the new name.
    ZavovozCloudProjectSummary again = listed;
    again.name = QStringLiteral("Roadmap again");
    identity.setCloudProjects({ listed, again });
    identity.setCachedCloudProjects({ listed, again });

    store->cloudBridge().renameActiveCloudProject(QStringLiteral("  Launch plan \n"));
    EXPECT_EQ(openName(), QStringLiteral("Launch plan"));
    const QStringList renamedFirst { QStringLiteral("Launch plan"), QStringLiteral("Roadmap again") };
    EXPECT_EQ(cloudProjectNames(), renamedFirst);
    QStringList cached;
    for (const ZavovozCloudProjectSummary& project : identity.cachedCloudProjects())
        cached.append(project.name);
    EXPECT_EQ(cached, renamedFirst);
    EXPECT_TRUE(store->cloudSession().cloudProjectRenameTasks.contains(id));
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().cloudProjectRenameRequestIDs.isEmpty(); }, 10000));
    EXPECT_EQ(renameBodies(id), QStringList { QStringLiteral("Launch plan") });
    EXPECT_EQ(store->statusText(), QStringLiteral("Renamed project"));
    // The service's summary reaches the first entry of each list too.
    EXPECT_EQ(cloudProjectNames(), renamedFirst);
    cached.clear();
    for (const ZavovozCloudProjectSummary& project : identity.cachedCloudProjects())
        cached.append(project.name);
    EXPECT_EQ(cached, renamedFirst);
    EXPECT_TRUE(store->cloudSession().cloudProjectRenameTasks.isEmpty());

    // The same name, an empty one, and a member who may not manage: nothing is sent.
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("Launch plan"));
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("   "));
    auto project = *store->cloudSession().activeZavovozCloudProject();
    project.canManage = false;
    store->cloudSession().setActiveZavovozCloudProject(project);
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("Other"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Only a project manager can rename this project"));
    pump(100);
    EXPECT_EQ(renameBodies(id).size(), 1);
}

TEST_F(CloudProjectActionsTest, OnlyTheNewestOfTwoQuickRenamesAppliesItsAnswer)
{
    const QUuid id = openServiceProject();
    server.delayNext(id, "PATCH", QString(), 300);
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("First"));
    ASSERT_TRUE(waitUntil([&] { return renameBodies(id).size() == 1; }, 10000));
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("Second"));
    ASSERT_TRUE(waitUntil([&] { return renameBodies(id).size() == 2; }, 10000));
    pump(600);
    EXPECT_EQ(renameBodies(id), (QStringList { QStringLiteral("First"), QStringLiteral("Second") }));
    EXPECT_EQ(openName(), QStringLiteral("Second"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Renamed project"));
    EXPECT_TRUE(store->cloudSession().cloudProjectRenameRequestIDs.isEmpty());
}

TEST_F(CloudProjectActionsTest, ARefusedRenameRestoresThePreviousName)
{
    const QUuid id = openServiceProject();
    server.refuseNext(id, "PATCH", QString(), { 500, QStringLiteral("internal"), QStringLiteral("Down.") });
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("Launch plan"));
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().cloudProjectRenameRequestIDs.isEmpty(); }, 10000));
    EXPECT_EQ(openName(), QStringLiteral("Roadmap"));
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Roadmap"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Could not rename the cloud project"));
}

TEST_F(CloudProjectActionsTest, TheNameTheServiceStoredReachesTheWindowAndItsWorkbook)
{
    openServiceProject();
    server.storedName = [](const QString& name) { return name.toUpper(); };
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("Launch plan"));
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().cloudProjectRenameRequestIDs.isEmpty(); }, 10000));
    EXPECT_EQ(openName(), QStringLiteral("LAUNCH PLAN"));
    EXPECT_EQ(store->workbook().name(), QStringLiteral("LAUNCH PLAN"));
    EXPECT_EQ(store->documentTitle(), QStringLiteral("LAUNCH PLAN"));
}

TEST_F(CloudProjectActionsTest, AProjectLeftWhileItsRenameRunsIsSavedAfterItSoNoAnswerPutsTheOldNameBack)
{
    const QUuid id = openServiceProject();
    ZavovozCloudProjectSummary listed;
    listed.id = id;
    listed.name = QStringLiteral("Roadmap");
    identity.setCloudProjects({ listed });
    identity.setCachedCloudProjects({ listed });
    // Only the save's answer names the project here; a list refresh fails and keeps the lists.
    server.refuse("GET", QStringLiteral("/api/v1/projects"), 500, QStringLiteral("internal"), QStringLiteral("Down."));
    store->editing().setCellValue(QStringLiteral("left"), ViewCell(2, 2));
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudEditLockAcquiring(); }, 10000));
    // The service renames only a while after the rename came, and the save's answer is slow.
    server.holdNext(id, "PATCH", QString(), 400);
    server.delayNext(id, "POST", QStringLiteral("/changes"), 800);
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("Launch plan"));
    ASSERT_TRUE(waitUntil([&] { return renameBodies(id).size() == 1; }, 10000));
    bool closed = false;
    store->closeActiveDocument([&](bool answer) { closed = answer; });
    ASSERT_TRUE(waitUntil([&] { return closed; }, 10'000));
    bool flushed = false;
    store->cloudBridge().waitForBackgroundCloudFlushes([&] { flushed = true; });
    ASSERT_TRUE(waitUntil([&] { return flushed; }, 10000));
    EXPECT_EQ(server.project(id).batches.size(), 1);
    EXPECT_EQ(identity.cloudProjects().first().name, QStringLiteral("Launch plan"));
    EXPECT_EQ(identity.cachedCloudProjects().first().name, QStringLiteral("Launch plan"));
}

TEST_F(CloudProjectActionsTest, AListLoadedDuringARenameKeepsTheNewNameAndNeverShowsAProjectDeletedHere)
{
    const QUuid id = openServiceProject();
    ZavovozCloudProjectSummary listed;
    listed.id = id;
    listed.name = QStringLiteral("Roadmap");
    identity.setCloudProjects({ listed });
    const QUuid deleted = QUuid::createUuid();
    identity.setLocallyDeletedCloudProjectIDs({ deleted });
    const auto answerList = [&](const QJsonArray& projects) {
        server.succeed(
            "GET", QStringLiteral("/api/v1/projects"), QJsonObject { { QStringLiteral("projects"), projects } });
    };
    answerList({ projectJSON(id, QStringLiteral("Roadmap")), projectJSON(deleted, QStringLiteral("Old")) });
    server.holdNext(id, "PATCH", QString(), 600);
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("Launch plan"));
    store->cloudBridge().refreshCloudProjects(CloudListRefresh::restart);
    ASSERT_TRUE(
        waitUntil([&] { return !identity.cloudProjectsRefreshTask && !identity.cloudProjects().isEmpty(); }, 10000));
    EXPECT_EQ(cloudProjectNames(), QStringList { QStringLiteral("Launch plan") });
    EXPECT_EQ(identity.locallyDeletedCloudProjectIDs(), QSet<QUuid> { deleted });

    // Once the service no longer lists it, the deleted project is forgotten.
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().cloudProjectRenameRequestIDs.isEmpty(); }, 10000));
    answerList({ projectJSON(id, QStringLiteral("Launch plan")) });
    store->cloudBridge().refreshCloudProjects(CloudListRefresh::restart);
    ASSERT_TRUE(waitUntil([&] { return identity.locallyDeletedCloudProjectIDs().isEmpty(); }, 10000));
    EXPECT_EQ(cloudProjectNames(), QStringList { QStringLiteral("Launch plan") });
}

TEST_F(CloudProjectActionsTest, AListLoadedDuringTheRenameOfAProjectInNoListYetShowsTheNewName)
{
    // Opened before any list held it, as a project just made or moved to the cloud is.
    const QUuid id = openServiceProject();
    ASSERT_TRUE(identity.cloudProjects().isEmpty());
    ASSERT_TRUE(identity.cachedCloudProjects().isEmpty());
    server.succeed("GET", QStringLiteral("/api/v1/projects"),
        QJsonObject { { QStringLiteral("projects"), QJsonArray { projectJSON(id, QStringLiteral("Roadmap")) } } });
    server.holdNext(id, "PATCH", QString(), 600);
    store->cloudBridge().renameActiveCloudProject(QStringLiteral("Launch plan"));
    store->cloudBridge().refreshCloudProjects(CloudListRefresh::restart);
    ASSERT_TRUE(
        waitUntil([&] { return !identity.cloudProjectsRefreshTask && !identity.cloudProjects().isEmpty(); }, 10000));
    ASSERT_FALSE(store->cloudSession().cloudProjectRenameRequestIDs.isEmpty());
    EXPECT_EQ(cloudProjectNames(), QStringList { QStringLiteral("Launch plan") });
    EXPECT_EQ(identity.cachedCloudProjects().first().name, QStringLiteral("Launch plan"));
}

// --- conflicts and recovery copies ---

TEST_F(CloudProjectActionsTest, RefreshingAfterAConflictKeepsACopyAndShowsTheCloudVersion)
{
    const QUuid id = openServiceProject();
    editLocally();
    recordConflict(id);
    store->cloudBridge().refreshAfterCloudConflict();
    EXPECT_TRUE(store->cloudSession().zavovozCloudConflictState()->isResolving);
    EXPECT_EQ(store->statusText(), QStringLiteral("Creating recovery copy"));
    // A second press while it runs starts nothing.
    store->cloudBridge().refreshAfterCloudConflict();
    ASSERT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Refreshed cloud project"); }, 10000))
        << store->statusText().toStdString();
    EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState());
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QStringLiteral("Plan"));
    ASSERT_EQ(libraryNames().size(), 1);
    EXPECT_TRUE(libraryNames().first().startsWith(QStringLiteral("Roadmap Recovery Copy ")));
    ASSERT_TRUE(store->cloudSession().cloudToast());
    EXPECT_EQ(store->cloudSession().cloudToast()->message, QStringLiteral("Created a local recovery copy"));
    EXPECT_TRUE(server.acceptedPatches(id).isEmpty());
}

TEST_F(CloudProjectActionsTest, ARefreshAfterAConflictThatCannotReadTheCloudVersionSaysSoAndLeavesTheConflict)
{
    const QString notRefreshed
        = QStringLiteral("A local recovery copy was created, but Zavovoz could not refresh the Cloud project.");
    for (const bool unreadable : { false, true }) {
        SCOPED_TRACE(unreadable ? "a version that cannot be replayed" : "the service down");
        if (unreadable) {
            // A window of its own: the first one is left in its conflict.
            store = makeCloudStore();
            ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
        }
        const QUuid id = openServiceProject();
        editLocally();
        recordConflict(id);
        const qsizetype copiesBefore = libraryNames().size();
        if (unreadable) {
            cloud::ZavovozCloudChangeBatch newer;
            newer.version = 2;
            newer.baseVersion = 1;
            newer.changeFormatVersion = 2;
            newer.projectSchemaVersion = 5;
            server.project(id).batches.append(newer);
            server.project(id).summary.latestVersion = 2;
        } else {
            server.refuseNext(id, "GET", QString(), { 503, QStringLiteral("unavailable"), QStringLiteral("Down.") });
        }
        store->cloudBridge().refreshAfterCloudConflict();
        ASSERT_TRUE(waitUntil([&] { return store->alertMessage() == notRefreshed; }, 10000))
            << store->alertMessage().value_or(QString()).toStdString();
        // The copy is made, the window keeps the edits and the conflict, and either way out
        // can be taken again.
        EXPECT_EQ(libraryNames().size(), copiesBefore + 1);
        ASSERT_TRUE(store->cloudSession().zavovozCloudConflictState());
        EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState()->isResolving);
        EXPECT_FALSE(store->cloudSession().isZavovozCloudRefreshing());
        EXPECT_TRUE(store->isDirty());
        EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QStringLiteral("Mine"));
        EXPECT_TRUE(server.acceptedPatches(id).isEmpty());
    }
}

TEST_F(CloudProjectActionsTest, KeepingTheLocalVersionOpensItAsALocalProject)
{
    const QUuid id = openServiceProject();
    editLocally();
    recordConflict(id);
    store->cloudBridge().keepLocalCopyAfterCloudConflict();
    EXPECT_EQ(store->statusText(), QStringLiteral("Creating local copy"));
    ASSERT_TRUE(waitUntil(
        [&] { return !store->cloudSession().activeZavovozCloudProject() && store->activeProjectID().has_value(); },
        10000));
    ASSERT_TRUE(waitUntil([&] { return store->workbook().activeSheet().recordsLoaded(); }, 10000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Kept local copy"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QStringLiteral("Mine"));
    EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState());
    EXPECT_TRUE(server.acceptedPatches(id).isEmpty());
}

TEST_F(CloudProjectActionsTest, AConflictOfAnotherProjectCannotBeResolvedHere)
{
    openServiceProject();
    recordConflict(QUuid::createUuid());
    store->setStatusText(QStringLiteral("before"));
    store->cloudBridge().refreshAfterCloudConflict();
    store->cloudBridge().keepLocalCopyAfterCloudConflict();
    EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState()->isResolving);
    EXPECT_EQ(store->statusText(), QStringLiteral("before"));
    pump(100);
    EXPECT_TRUE(libraryNames().isEmpty());
}

TEST_F(CloudProjectActionsTest, ARecoveryCopyOnThisComputerTakesTheEditsAndNoCloudSaveRuns)
{
    const QUuid id = openServiceProject();
    editLocally();
    store->cloudBridge().saveCloudRecoveryCopy();
    ASSERT_TRUE(waitUntil(
        [&] {
            return !store->cloudSession().activeZavovozCloudProject() && store->activeProjectID()
                && store->workbook().activeSheet().recordsLoaded();
        },
        10000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Saved recovery copy on this computer"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, 1), QStringLiteral("Mine"));
    ASSERT_EQ(libraryNames().size(), 1);
    EXPECT_TRUE(libraryNames().first().startsWith(QStringLiteral("Roadmap Recovery Copy ")));
    pump(300);
    EXPECT_TRUE(server.acceptedPatches(id).isEmpty());
    EXPECT_EQ(server.acceptedSnapshots(id), 0);
}

// --- webhooks ---

TEST_F(CloudProjectActionsTest, OnlyAWebhookTriggerHasAnOutputWithTheStoredSample)
{
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.trigger.kind = AutomationTriggerKind::recordCreated;
    EXPECT_TRUE(ZavovozCloudBridge::webhookTriggerOutputOptions(automation, {}).isEmpty());

    automation.trigger.kind = AutomationTriggerKind::webhookReceived;
    const auto none = ZavovozCloudBridge::webhookTriggerOutputOptions(automation, {});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.first().source, AutomationTriggerOutputSource::webhookPayload);
    EXPECT_TRUE(none.first().sampleValue.isEmpty());

    ZavovozCloudAutomationWebhook webhook;
    webhook.samplePayloadJSON = QStringLiteral("{\"email\":\"ana@example.com\"}");
    const auto sampled = ZavovozCloudBridge::webhookTriggerOutputOptions(automation, { { automation.id, webhook } });
    ASSERT_EQ(sampled.size(), 1);
    EXPECT_EQ(sampled.first().sampleValue, *webhook.samplePayloadJSON);
}

TEST_F(CloudProjectActionsTest, LoadingAWebhookTwiceSendsOneRequestAndAnEmptyAnswerForgetsIt)
{
    const QUuid id = openServiceProject();
    const QUuid automation = QUuid::createUuid();
    const QString path = webhookPath(id, automation);
    server.answerInTurn("GET", path,
        { FakeCloudServer::json(200,
              FakeCloudServer::envelope(webhookAnswer(id, automation, QStringLiteral("https://hooks.example/1"))), 100),
            FakeCloudServer::json(200, FakeCloudServer::envelope(QJsonObject {})) });
    store->cloudBridge().loadAutomationWebhook(automation);
    store->cloudBridge().loadAutomationWebhook(automation);
    EXPECT_TRUE(store->cloudSession().automationWebhookOperationIDs().contains(automation));
    ASSERT_TRUE(waitUntil([&] { return webhookIdle(automation); }, 10000));
    EXPECT_EQ(requestsTo("GET", path), 1);
    ASSERT_TRUE(store->cloudSession().automationWebhooks().contains(automation));
    EXPECT_EQ(store->cloudSession().automationWebhooks().value(automation).webhookUrl,
        QStringLiteral("https://hooks.example/1"));

    store->cloudBridge().loadAutomationWebhook(automation);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", path) == 2 && webhookIdle(automation); }, 10000));
    EXPECT_FALSE(store->cloudSession().automationWebhooks().contains(automation));
}

TEST_F(CloudProjectActionsTest, TheChangingWebhookOperationsSayWhatTheyDid)
{
    const QUuid id = openServiceProject();
    const QUuid automation = QUuid::createUuid();
    const QString path = webhookPath(id, automation);
    struct Case {
        const char* name;
        QByteArray method;
        QString route;
        std::optional<QString> url;
        QString status;
        std::function<void()> act;
        QString shown;
    };
    CloudBridge& bridge = store->cloudBridge();
    for (const Case& c : {
             Case { "create without a URL", "POST", path, std::nullopt, QStringLiteral("active"),
                 [&] { bridge.createAutomationWebhook(automation); }, QStringLiteral("before") },
             Case { "create", "POST", path, QStringLiteral("https://hooks.example/1"), QStringLiteral("active"),
                 [&] { bridge.createAutomationWebhook(automation); }, QStringLiteral("Created webhook URL") },
             Case { "reset", "POST", path + QStringLiteral("/reset"), QStringLiteral("https://hooks.example/2"),
                 QStringLiteral("active"), [&] { bridge.resetAutomationWebhook(automation); },
                 QStringLiteral("Reset webhook URL") },
             Case { "off", "PATCH", path, QStringLiteral("https://hooks.example/2"), QStringLiteral("disabled"),
                 [&] { bridge.setAutomationWebhookEnabled(false, automation); }, QStringLiteral("Webhook disabled") },
             Case { "on", "PATCH", path, QStringLiteral("https://hooks.example/2"), QStringLiteral("active"),
                 [&] { bridge.setAutomationWebhookEnabled(true, automation); }, QStringLiteral("Webhook enabled") },
         }) {
        SCOPED_TRACE(c.name);
        server.succeed(c.method, c.route, webhookAnswer(id, automation, c.url, c.status));
        store->setStatusText(QStringLiteral("before"));
        const qsizetype before = requestsTo(c.method, c.route);
        c.act();
        ASSERT_TRUE(
            waitUntil([&] { return requestsTo(c.method, c.route) == before + 1 && webhookIdle(automation); }, 10000));
        EXPECT_EQ(store->statusText(), c.shown);
        EXPECT_EQ(store->cloudSession().automationWebhooks().value(automation).status, c.status);
        EXPECT_EQ(store->cloudSession().automationWebhooks().value(automation).webhookUrl, c.url);
        if (c.method == "PATCH") {
            const QJsonObject body
                = QJsonDocument::fromJson(FakeCloudServer::plainBody(server.requestsTo(c.route).last())).object();
            EXPECT_EQ(body.value(QStringLiteral("status")).toString(), c.status);
        }
    }
    // A refusal keeps the record and says why in an alert.
    server.refuse("POST", path + QStringLiteral("/reset"), 500, QStringLiteral("internal"), QString());
    bridge.resetAutomationWebhook(automation);
    ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value() && webhookIdle(automation); }, 10000));
    EXPECT_FALSE(store->alertMessage()->isEmpty());
    EXPECT_EQ(store->cloudSession().automationWebhooks().value(automation).webhookUrl,
        QStringLiteral("https://hooks.example/2"));
}

TEST_F(CloudProjectActionsTest, ARefreshLoadsTheWebhooksOfTheWebhookAutomationsOnly)
{
    Workbook workbook = tasksWorkbook();
    Automation hooked;
    hooked.id = QUuid::createUuid();
    hooked.trigger.kind = AutomationTriggerKind::webhookReceived;
    Automation other;
    other.id = QUuid::createUuid();
    other.trigger.kind = AutomationTriggerKind::recordCreated;
    workbook.setAutomations({ hooked, other });
    const QUuid id = server.addProject(QStringLiteral("Hooks"), workbook);
    server.project(id).summary.canManage = true;
    server.succeed("GET", webhookPath(id, hooked.id), webhookAnswer(id, hooked.id, QStringLiteral("https://h/1")));
    store->cloudBridge().openCloudProject(id);
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().activeZavovozCloudProject().has_value(); }, 10000));
    store->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::userInitiated);
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().automationWebhooks().contains(hooked.id); }, 10000))
        << store->statusText().toStdString();
    pump(100);
    EXPECT_EQ(requestsTo("GET", webhookPath(id, hooked.id)), 1);
    EXPECT_EQ(requestsTo("GET", webhookPath(id, other.id)), 0);
}

TEST_F(CloudProjectActionsTest, AViewerSeesAWebhookButMayNotChangeIt)
{
    const QUuid id = openServiceProject(false, false);
    const QUuid automation = QUuid::createUuid();
    const QString path = webhookPath(id, automation);
    server.succeed("GET", path, webhookAnswer(id, automation, QStringLiteral("https://hooks.example/1")));
    store->cloudBridge().loadAutomationWebhook(automation);
    ASSERT_TRUE(waitUntil([&] { return store->cloudSession().automationWebhooks().contains(automation); }, 10000));
    for (const auto& change : std::initializer_list<std::function<void()>> {
             [&] { store->cloudBridge().createAutomationWebhook(automation); },
             [&] { store->cloudBridge().resetAutomationWebhook(automation); },
             [&] { store->cloudBridge().setAutomationWebhookEnabled(false, automation); } }) {
        store->setAlertMessage(std::nullopt);
        change();
        EXPECT_EQ(store->alertMessage(), QStringLiteral("You need edit access to manage this webhook."));
    }
    EXPECT_EQ(requestsTo("POST", path) + requestsTo("PATCH", path), 0);
}

TEST_F(CloudProjectActionsTest, AWebhookAnswerForAProjectNoLongerOpenIsDropped)
{
    const QUuid first = openServiceProject();
    const QUuid automation = QUuid::createUuid();
    server.answer("POST", webhookPath(first, automation),
        FakeCloudServer::json(200,
            FakeCloudServer::envelope(webhookAnswer(first, automation, QStringLiteral("https://hooks.example/1"))),
            300));
    store->cloudBridge().createAutomationWebhook(automation);
    const QUuid second = openServiceProject();
    ASSERT_NE(first, second);
    EXPECT_TRUE(store->cloudSession().automationWebhookOperationIDs().isEmpty());
    pump(600);
    EXPECT_TRUE(store->cloudSession().automationWebhooks().isEmpty());
    EXPECT_TRUE(store->cloudSession().automationWebhookOperationIDs().isEmpty());

    // Without a cloud project nothing is asked and the alert says why.
    store->cloudSession().setActiveZavovozCloudProject(std::nullopt);
    store->cloudBridge().createAutomationWebhook(automation);
    EXPECT_EQ(store->alertMessage(), QStringLiteral("Move this project to Zavovoz Cloud before adding a webhook."));
}

} // namespace
} // namespace zavovoz::testing
