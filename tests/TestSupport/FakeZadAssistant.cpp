#include "TestSupport/FakeZadAssistant.h"

namespace zavovoz::testing {

namespace {

QString lower(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toLower(); }

FakeHttpServer::Answer ok(const QJsonValue& data)
{
    return FakeCloudServer::json(200, FakeCloudServer::envelope(data));
}

QJsonObject field(const QString& key, const QString& name, const QString& type, const QJsonObject& extra = {})
{
    QJsonObject object = extra;
    object.insert(QStringLiteral("key"), key);
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("type"), type);
    return object;
}

} // namespace

FakeZadAssistant::FakeZadAssistant(FakeCloudServer& server)
    : m_server(server)
{
    m_server.succeed("POST", QStringLiteral("/api/v1/ai/sessions"),
        QJsonObject { { QStringLiteral("session"),
            QJsonObject { { QStringLiteral("id"), lower(sessionID) }, { QStringLiteral("mode"), "create_project" },
                { QStringLiteral("status"), "active" }, { QStringLiteral("title"), "New project" } } } });
    m_server.succeed("POST", messagesPath(), QJsonObject {});
}

void FakeZadAssistant::allow()
{
    m_server.succeed("GET", QStringLiteral("/api/v1/ai/capabilities"),
        QJsonObject { { QStringLiteral("zad"),
            QJsonObject { { QStringLiteral("available"), true }, { QStringLiteral("enabled"), true },
                { QStringLiteral("model"), "zad-1" }, { QStringLiteral("modelReady"), true } } } });
}

void FakeZadAssistant::block(const QString& blockedReason)
{
    m_server.succeed("GET", QStringLiteral("/api/v1/ai/capabilities"),
        QJsonObject { { QStringLiteral("zad"),
            QJsonObject { { QStringLiteral("available"), false }, { QStringLiteral("blockedReason"), blockedReason },
                { QStringLiteral("enabled"), false }, { QStringLiteral("model"), "zad-1" },
                { QStringLiteral("modelReady"), false } } } });
}

void FakeZadAssistant::script(
    const QJsonArray& questions, const std::optional<QJsonObject>& blueprint, int runDelayMilliseconds)
{
    FakeHttpServer::Answer intakeRun = ok(run(QStringLiteral("completed"), intakeArtifactID));
    FakeHttpServer::Answer blueprintRun = ok(run(QStringLiteral("completed"), blueprintArtifactID));
    intakeRun.delayMilliseconds = blueprintRun.delayMilliseconds = runDelayMilliseconds;
    m_server.forgetTurns("POST", runsPath());
    m_server.answerInTurn("POST", runsPath(), { intakeRun, blueprintRun });
    QJsonObject intake = artifact(intakeArtifactID, QStringLiteral("project_intake"));
    intake.insert(QStringLiteral("intake"),
        QJsonObject { { QStringLiteral("needsClarification"), !questions.isEmpty() },
            { QStringLiteral("questions"), questions } });
    m_server.succeed("GET", artifactPath(intakeArtifactID), QJsonObject { { QStringLiteral("artifact"), intake } });
    QJsonObject drafted = artifact(blueprintArtifactID, QStringLiteral("project_blueprint"));
    if (blueprint)
        drafted.insert(QStringLiteral("blueprint"), *blueprint);
    m_server.succeed("GET", artifactPath(blueprintArtifactID), QJsonObject { { QStringLiteral("artifact"), drafted } });
}

void FakeZadAssistant::failRuns(const QString& errorCode)
{
    m_server.forgetTurns("POST", runsPath());
    m_server.answerInTurn("POST", runsPath(), { ok(run(QStringLiteral("failed"), std::nullopt, errorCode)) });
}

QJsonObject FakeZadAssistant::run(
    const QString& status, const std::optional<QUuid>& artifact, const std::optional<QString>& errorCode) const
{
    QJsonObject run { { QStringLiteral("id"), lower(QUuid::createUuid()) },
        { QStringLiteral("sessionId"), lower(sessionID) }, { QStringLiteral("startedAt"), qint64(1'700'000'000'000) },
        { QStringLiteral("status"), status } };
    if (errorCode)
        run.insert(QStringLiteral("errorCode"), *errorCode);
    QJsonObject answer { { QStringLiteral("run"), run } };
    if (artifact)
        answer.insert(QStringLiteral("artifact"), QJsonObject { { QStringLiteral("id"), lower(*artifact) } });
    return answer;
}

QJsonObject FakeZadAssistant::artifact(const QUuid& id, const QString& type) const
{
    return QJsonObject { { QStringLiteral("artifactType"), type }, { QStringLiteral("id"), lower(id) },
        { QStringLiteral("requiresApproval"), true }, { QStringLiteral("sessionId"), lower(sessionID) },
        { QStringLiteral("status"), "ready" } };
}

QJsonObject FakeZadAssistant::question(const QString& key, const QString& prompt, const QStringList& optionKeys,
    const QString& recommended, bool allowFreeText)
{
    QJsonArray options;
    for (const QString& option : optionKeys)
        options.append(
            QJsonObject { { QStringLiteral("key"), option }, { QStringLiteral("label"), option.toUpper() } });
    return QJsonObject { { QStringLiteral("key"), key }, { QStringLiteral("prompt"), prompt },
        { QStringLiteral("options"), options }, { QStringLiteral("recommendedOptionKey"), recommended },
        { QStringLiteral("allowFreeText"), allowFreeText } };
}

QJsonObject FakeZadAssistant::blueprint()
{
    const QJsonObject tier { { QStringLiteral("options"), QJsonArray { "Gold", "Silver" } } };
    const QJsonObject toClients { { QStringLiteral("targetTableKey"), "clients" } };
    const QJsonArray tables {
        QJsonObject { { QStringLiteral("key"), "clients" }, { QStringLiteral("name"), "Clients" },
            { QStringLiteral("fields"),
                QJsonArray { field("name", "Name", "text"), field("email", "Email", "email"),
                    field("tier", "Tier", "singleSelect", tier) } } },
        QJsonObject { { QStringLiteral("key"), "projects" }, { QStringLiteral("name"), "Projects" },
            { QStringLiteral("fields"),
                QJsonArray { field("title", "Title", "text"), field("client", "Client", "linkedRecord", toClients),
                    field("due", "Due", "date"), field("budget", "Budget", "number") } } },
    };
    const QJsonArray views {
        QJsonObject { { QStringLiteral("key"), "board" }, { QStringLiteral("name"), "By tier" },
            { QStringLiteral("tableKey"), "clients" }, { QStringLiteral("type"), "kanban" } },
        QJsonObject { { QStringLiteral("key"), "due" }, { QStringLiteral("name"), "Deadlines" },
            { QStringLiteral("tableKey"), "projects" }, { QStringLiteral("type"), "calendar" } },
    };
    const QJsonArray records {
        QJsonObject { { QStringLiteral("key"), "Acme" }, { QStringLiteral("tableKey"), "clients" },
            { QStringLiteral("values"), QJsonObject { { "name", "Acme" }, { "tier", "Gold" } } } },
        QJsonObject { { QStringLiteral("key"), "Globex" }, { QStringLiteral("tableKey"), "clients" },
            { QStringLiteral("values"), QJsonObject { { "name", "Globex" }, { "tier", "Silver" } } } },
        QJsonObject { { QStringLiteral("key"), "site" }, { QStringLiteral("tableKey"), "projects" },
            { QStringLiteral("values"),
                QJsonObject { { "title", "New site" }, { "budget", 1200 },
                    { "client", QJsonObject { { "linkedRecordKeys", QJsonArray { "Acme" } } } } } } },
    };
    return QJsonObject { { QStringLiteral("projectName"), "Studio CRM" }, { QStringLiteral("tables"), tables },
        { QStringLiteral("views"), views }, { QStringLiteral("sampleRecords"), records },
        { QStringLiteral("plannedAutomations"), QJsonArray { "Remind the owner a week before a project is due" } },
        { QStringLiteral("assumptions"), QJsonArray { "One client per project" } },
        { QStringLiteral("warnings"), QJsonArray { "Budgets are in one currency" } },
        { QStringLiteral("openQuestions"), QJsonArray { "Do you bill hourly?" } } };
}

QString FakeZadAssistant::runsPath() const
{
    return QStringLiteral("/api/v1/ai/sessions/") + lower(sessionID) + QStringLiteral("/runs");
}

QString FakeZadAssistant::artifactPath(const QUuid& id) const
{
    return QStringLiteral("/api/v1/ai/artifacts/") + lower(id);
}

QString FakeZadAssistant::messagesPath() const
{
    return QStringLiteral("/api/v1/ai/sessions/") + lower(sessionID) + QStringLiteral("/messages");
}

QStringList FakeZadAssistant::phasesRun() const
{
    QStringList phases;
    for (const FakeHttpServer::Request& request : m_server.requestsTo(runsPath())) {
        if (request.method == "POST")
            phases.append(FakeCloudServer::jsonBody(request).toObject().value(QStringLiteral("phase")).toString());
    }
    return phases;
}

QStringList FakeZadAssistant::messagesSent() const
{
    QStringList texts;
    for (const FakeHttpServer::Request& request : m_server.requestsTo(messagesPath()))
        texts.append(FakeCloudServer::jsonBody(request).toObject().value(QStringLiteral("text")).toString());
    return texts;
}

} // namespace zavovoz::testing
