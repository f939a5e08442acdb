#pragma once
// A store with a library project "Work" open (a table "Tasks": Name, Status and one record
// "Plan"), a fake cloud service on 127.0.0.1 with the assistant's automation routes, and a
// chat flow whose client talks to it with test tokens and a clock whose waits pass at once.

#include "StoreFixture.h"

#include "AutomationChat/ZadAutomationFlow.h"
#include "Cloud/ZavovozCloudClient.h"
#include "TestSupport/FakeZadAutomationAssistant.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zavovoz::testing {

class AutomationChatFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", server.baseURL().toString().toUtf8());
        StoreFixture::SetUp();
        cloud::ZavovozCloudClient::Services services;
        services.tokens = std::make_shared<FakeCloudSessionTokens>();
        services.clock = clock;
        client = std::make_shared<cloud::ZavovozCloudClient>(services);
        flow = std::make_unique<ZadAutomationFlow>(ZadAutomationFlow::Services { client });
        SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text } });
        tasks.mutableCells().insert({ 2, 1 }, Cell::fromRawValue(QStringLiteral("Plan")));
        tasks.normalizeViews();
        projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, {}, {}));
        openLoaded(projectID);
    }
    void TearDown() override
    {
        flow.reset();
        store.reset();
        qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");
    }

    // The flow has nothing out and is not busy.
    bool flowSettled(int limit = 10000)
    {
        return waitUntil([&] { return !flow->hasTask() && !flow->phase().isBusy(); }, limit);
    }
    QList<QJsonObject> bodiesTo(const QByteArray& method, const QString& path) const
    {
        QList<QJsonObject> bodies;
        for (const auto& request : server.requestsTo(path)) {
            if (request.method == method)
                bodies.append(FakeCloudServer::jsonBody(request).toObject());
        }
        return bodies;
    }
    // The proposal "Notify on new task" drafted on the next turn, with this text before it.
    QUuid scriptProposal(const QString& text = QStringLiteral("Here is a draft."), bool withPreview = true)
    {
        const QUuid artifact = QUuid::createUuid();
        assistant.draft(artifact, FakeZadAutomationAssistant::notifyBlueprint(),
            withPreview ? std::optional(FakeZadAutomationAssistant::notifyPreview()) : std::nullopt);
        assistant.answerTurns({ FakeZadAutomationAssistant::turn(text, artifact) });
        return artifact;
    }
    SpreadsheetSheet tasksTable() const { return store->workbook().sheets().first(); }

    FakeCloudServer server;
    FakeZadAutomationAssistant assistant { server };
    std::shared_ptr<SteppingCloudWaitClock> clock = std::make_shared<SteppingCloudWaitClock>();
    std::shared_ptr<cloud::ZavovozCloudClient> client;
    std::unique_ptr<ZadAutomationFlow> flow;
    QUuid projectID;
};

} // namespace zavovoz::testing
