#pragma once
// A store whose cloud bridge is the real one, talking to a fake of the hosted service on
// 127.0.0.1 with test tokens, and an identity service the test signs in and out. Helpers
// answer the account routes and wait for the bridge's requests to settle.

#include "StoreFixture.h"

#include "Automation/AutomationAppRegistry.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudTask.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "TestSupport/FakeCloudProjectService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace zavovoz::testing {

// The switchable sign-in, also counting how often the identity client was reset.
class CountingSignIn final : public CloudSignIn {
public:
    bool signedIn = true;
    int resets = 0;
    int signOuts = 0;
    bool hasAuthenticatedSession() const override { return signedIn; }
    void resetIdentityClient() override { ++resets; }
    void signOut() override
    {
        ++signOuts;
        signedIn = false;
    }
};

class CloudBridgeFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", server.baseURL().toString().toUtf8());
        // A set-up account lists its projects as part of its load: none unless a test says so.
        answerProjects({});
        StoreFixture::SetUp();
        store = makeCloudStore();
    }
    void TearDown() override
    {
        store.reset();
        qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");
    }

    ZavovozCloudBridge::Options bridgeOptions()
    {
        ZavovozCloudBridge::Options options;
        options.client.tokens = tokens;
        options.appDataFolder = folder.filePath(QStringLiteral("AppData"));
        options.retrySecondMilliseconds = 1000;
        return options;
    }
    std::unique_ptr<SpreadsheetStore> makeCloudStore()
    {
        return StoreBuilder(*repository, identity)
            .signIn(cloudSignIn)
            .cloudBridge(ZavovozCloudBridge::factory(bridgeOptions()))
            .reportFailure([this](const QString& area, const QString& operation, const QString& severity,
                               const std::exception_ptr&) {
                reportedFailures.append({ area, operation, severity });
            })
            .build();
    }
    ZavovozCloudBridge& bridge() { return dynamic_cast<ZavovozCloudBridge&>(store->cloudBridge()); }

    static QJsonObject projectJSON(const QUuid& id, const QString& name, bool canEdit = true, bool canManage = true)
    {
        return QJsonObject { { QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper() },
            { QStringLiteral("name"), name }, { QStringLiteral("role"), canManage ? "owner" : "viewer" },
            { QStringLiteral("canEdit"), canEdit }, { QStringLiteral("canManage"), canManage },
            { QStringLiteral("latestVersion"), 3 }, { QStringLiteral("updatedAt"), qint64(1'700'000'000'000) } };
    }
    // A finished account of "Acme" (unless `organization` is empty) with these onboarding flags.
    void answerBootstrap(bool onboardingComplete = true, bool onboardingRequired = false,
        const QString& organization = QStringLiteral("Acme"), int delayMilliseconds = 0)
    {
        QJsonObject user { { QStringLiteral("email"), QStringLiteral("ana@example.com") },
            { QStringLiteral("displayName"), QStringLiteral("Ana") },
            { QStringLiteral("onboardingComplete"), onboardingComplete },
            { QStringLiteral("onboardingRequired"), onboardingRequired } };
        QJsonObject data { { QStringLiteral("user"), user } };
        if (!organization.isEmpty())
            data.insert(QStringLiteral("organization"),
                QJsonObject { { QStringLiteral("name"), organization }, { QStringLiteral("isAdmin"), true } });
        server.answer("GET", QStringLiteral("/api/v1/bootstrap"),
            FakeCloudServer::json(200, FakeCloudServer::envelope(data), delayMilliseconds));
    }
    void answerProjects(const QStringList& names, int delayMilliseconds = 0)
    {
        QJsonArray projects;
        for (const QString& name : names)
            projects.append(projectJSON(QUuid::createUuid(), name));
        server.answer("GET", QStringLiteral("/api/v1/projects"),
            FakeCloudServer::json(200,
                FakeCloudServer::envelope(QJsonObject { { QStringLiteral("projects"), projects } }),
                delayMilliseconds));
    }
    QStringList cloudProjectNames() const
    {
        QStringList names;
        for (const ZavovozCloudProjectSummary& project : identity.cloudProjects())
            names.append(project.name);
        return names;
    }
    // Lets the event loop run for a while, so that an answer that should not come could.
    static void pump(int milliseconds)
    {
        waitUntil([] { return false; }, milliseconds);
    }
    // Marks one app connection as checked, as the automation screens do.
    void noteAppConnection()
    {
        QHash<AutomationAppConnectionKey, bool> statuses;
        for (const AutomationAppConnectionKey& key : AutomationAppRegistry::allConnectionKeys()) {
            if (key.appID == AutomationAppRegistry::redditAppID)
                statuses.insert(key, true);
        }
        store->automationRuntime().setAutomationAppConnectionStatus(statuses);
    }
    // No app step reads as connected.
    bool noAppConnected() const
    {
        const QHash<AutomationAppConnectionKey, bool> statuses
            = store->automationRuntime().automationAppConnectionStatus();
        return std::none_of(statuses.cbegin(), statuses.cend(), [](bool connected) { return connected; });
    }
    bool accountRefreshSettled() const
    {
        return !identity.cloudAccountRefreshTask && !identity.cloudProjectsRefreshTask
            && !identity.cloudAccountRefreshRetryTask;
    }

    // A table "Tasks" with a header row, the fields Name and Notes and one record "Plan".
    static Workbook tasksWorkbook()
    {
        Workbook workbook;
        SpreadsheetSheet table = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Notes"), SheetColumnType::text } });
        table.mutableCells().insert({ 2, 1 }, Cell::fromRawValue(QStringLiteral("Plan")));
        table.normalizeViews();
        workbook.setSheets({ table });
        return Workbook::fromJson(workbook.toJson());
    }
    // A project of the fake service that the member may edit and manage (or not), opened in
    // the store.
    QUuid openServiceProject(bool canEdit = true, bool canManage = true)
    {
        const QUuid id = server.addProject(QStringLiteral("Roadmap"), tasksWorkbook(), canEdit);
        server.project(id).summary.canManage = canManage;
        store->cloudBridge().openCloudProject(id);
        const bool opened = waitUntil(
            [&] {
                const auto& open = store->cloudSession().activeZavovozCloudProject();
                // The opening's own loads of the sharing lists and of the project list have
                // answered too, so neither lands on what a test lays out next.
                return open && open->id == id && !store->projectLibrary().isProjectOpening()
                    && !store->cloudSession().isCloudSharingLoading() && accountRefreshSettled();
            },
            10000);
        EXPECT_TRUE(opened) << store->statusText().toStdString();
        return id;
    }
    qsizetype requestsTo(const QByteArray& method, const QString& path) const
    {
        qsizetype count = 0;
        for (const auto& request : server.requestsTo(path))
            count += request.method == method;
        return count;
    }

    FakeCloudProjectService server;
    std::shared_ptr<FakeCloudSessionTokens> tokens = std::make_shared<FakeCloudSessionTokens>();
    std::shared_ptr<CountingSignIn> cloudSignIn = std::make_shared<CountingSignIn>();
    // Area, operation and severity of each failure the store counted.
    QList<QStringList> reportedFailures;
};

} // namespace zavovoz::testing
