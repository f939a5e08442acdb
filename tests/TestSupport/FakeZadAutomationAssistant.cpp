/*
 * Scripts the JSON a test's client gets from one AI session on the fake cloud server. The
 * constructor registers the session, message and run routes, so a client can finish one plain turn
 * before a test scripts anything. Tests then build answers with the turn functions and hand them
 * to answerTurns; a turn that names an artifact needs draft called with the same id, which serves
 * that artifact's content. Session-bound paths are derived from this object's random sessionID, so
 * two instances on one server do not share run or message routes.
 */
#include "TestSupport/FakeZadAutomationAssistant.h"

#include <QJsonArray>

namespace zavovoz::testing {

namespace {

QString lower(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toLower(); }

// The default id is evaluated on each call, so runs differ unless the caller passes an id, as
// runningTurn does. The sessionId is random too and does not match the fixture's sessionID, so
// tests cannot compare the two.
QJsonObject runStatus(
    const QString& status, const std::optional<QString>& errorCode, const QUuid& id = QUuid::createUuid())
{
    // The qint64 conversion selects QJsonValue's 64-bit constructor; a bare literal of type long
    // would be ambiguous between its overloads.
    QJsonObject run { { QStringLiteral("id"), lower(id) }, { QStringLiteral("sessionId"), lower(QUuid::createUuid()) },
        { QStringLiteral("startedAt"), qint64(1'700'000'000'000) }, { QStringLiteral("status"), status } };
    // Without an error the key is absent, not null.
    if (errorCode)
        run.insert(QStringLiteral("errorCode"), *errorCode);
    return run;
}

} // namespace

FakeZadAutomationAssistant::FakeZadAutomationAssistant(FakeCloudServer& server)
    : m_server(server)
{
    // The path helpers can be used here because sessionID has its initializer in the class and is
    // set before this body runs.
    m_server.succeed("POST", sessionsPath(), session());
    m_server.succeed("POST", messagesPath(), QJsonObject {});
    answerTurns({ turn(QStringLiteral("Done.")) });
}

QJsonObject FakeZadAutomationAssistant::session() const
{
    return QJsonObject { { QStringLiteral("session"),
        QJsonObject { { QStringLiteral("id"), lower(sessionID) }, { QStringLiteral("mode"), "create_automation" },
            { QStringLiteral("status"), "active" }, { QStringLiteral("title"), "Automation" } } } };
}

// Only builds the answer; nothing is registered until it is passed to answerTurns. The delay
// travels inside the answer, so each turn of a list can have its own.
FakeHttpServer::Answer FakeZadAutomationAssistant::turn(
    const std::optional<QString>& assistantText, const std::optional<QUuid>& artifact, int delayMilliseconds)
{
    QJsonObject data { { QStringLiteral("run"), runStatus(QStringLiteral("completed"), std::nullopt) } };
    if (assistantText)
        data.insert(QStringLiteral("assistantText"), *assistantText);
    // Just a reference to the artifact: id, approval flag and status. The blueprint and preview
    // come from the artifact route that draft registers.
    if (artifact)
        data.insert(QStringLiteral("artifact"),
            QJsonObject { { QStringLiteral("id"), lower(*artifact) }, { QStringLiteral("requiresApproval"), true },
                { QStringLiteral("status"), "ready" } });
    return FakeCloudServer::json(200, FakeCloudServer::envelope(data), delayMilliseconds);
}

// The HTTP status stays 200, since the failure is told by the run's own status and errorCode. A
// failing request, by contrast, is what failApply scripts.
FakeHttpServer::Answer FakeZadAutomationAssistant::failedTurn(const QString& errorCode)
{
    return FakeCloudServer::json(200,
        FakeCloudServer::envelope(
            QJsonObject { { QStringLiteral("run"), runStatus(QStringLiteral("failed"), errorCode) } }));
}

// Unlike the other two turn builders this one also registers a route, the GET that polls the run,
// and so needs the object. Each call uses the same runningRunID.
FakeHttpServer::Answer FakeZadAutomationAssistant::runningTurn()
{
    // Built once and used for both answers, so the start of the run and its polls agree on every
    // field, the random sessionId included.
    const QJsonObject running { { QStringLiteral("run"),
        runStatus(QStringLiteral("running"), std::nullopt, runningRunID) } };
    m_server.succeed("GET", runsPath() + QLatin1Char('/') + lower(runningRunID), running);
    return FakeCloudServer::json(200, FakeCloudServer::envelope(running));
}

void FakeZadAutomationAssistant::answerTurns(const QList<FakeHttpServer::Answer>& turns)
{
    // Drops the turns scripted before, so the constructor's "Done." does not answer ahead of the
    // new list.
    m_server.forgetTurns("POST", runsPath());
    m_server.answerInTurn("POST", runsPath(), turns);
}

// A missing blueprint or preview leaves its key out, which lets a test serve an incomplete
// artifact. Status and approval flag repeat what turn says about the artifact.
void FakeZadAutomationAssistant::draft(
    const QUuid& artifact, const std::optional<QJsonObject>& blueprint, const std::optional<QJsonObject>& preview)
{
    QJsonObject envelope { { QStringLiteral("artifactType"), "automation_blueprint" },
        { QStringLiteral("id"), lower(artifact) }, { QStringLiteral("requiresApproval"), true },
        { QStringLiteral("status"), "ready" } };
    if (blueprint)
        envelope.insert(QStringLiteral("automationBlueprint"), *blueprint);
    if (preview)
        envelope.insert(QStringLiteral("preview"), *preview);
    m_server.succeed("GET", artifactPath(artifact), QJsonObject { { QStringLiteral("artifact"), envelope } });
    // Applying succeeds by default. failApply registers its refusal on this same path, so call it
    // after draft.
    m_server.succeed("POST", applyPath(artifact), QJsonObject {});
}

QJsonObject FakeZadAutomationAssistant::notifyBlueprint()
{
    return QJsonObject { { QStringLiteral("name"), "Notify on new task" },
        { QStringLiteral("trigger"),
            QJsonObject { { QStringLiteral("kind"), "recordCreated" }, { QStringLiteral("tableKey"), "tasks" } } },
        { QStringLiteral("actions"),
            QJsonArray { QJsonObject { { QStringLiteral("kind"), "showNotification" },
                { QStringLiteral("valueTemplate"), "New task: {{field:name}}" } } } },
        { QStringLiteral("explanation"), "Shows a notification for every new task." },
        { QStringLiteral("assumptions"), QJsonArray { "Tasks are added one at a time." } },
        { QStringLiteral("warnings"), QJsonArray {} } };
}

// Repeats the name, explanation and assumption of notifyBlueprint, but its warning is not in the
// blueprint, whose list is empty. A warning on screen can therefore only stem from the preview.
QJsonObject FakeZadAutomationAssistant::notifyPreview()
{
    return QJsonObject { { QStringLiteral("name"), "Notify on new task" },
        { QStringLiteral("triggerSummary"), "When a record is created in Tasks" },
        { QStringLiteral("actionSummaries"), QJsonArray { "Show a notification with the task's name" } },
        { QStringLiteral("explanation"), "Shows a notification for every new task." },
        { QStringLiteral("assumptions"), QJsonArray { "Tasks are added one at a time." } },
        { QStringLiteral("warnings"), QJsonArray { "Notifications must be allowed for Zavovoz." } } };
}

void FakeZadAutomationAssistant::delaySession(int delayMilliseconds)
{
    // The same body as the constructor's, built by hand here because the delay is an argument of
    // json.
    m_server.answer(
        "POST", sessionsPath(), FakeCloudServer::json(200, FakeCloudServer::envelope(session()), delayMilliseconds));
}

void FakeZadAutomationAssistant::failApply(const QUuid& artifact)
{
    m_server.refuse("POST", applyPath(artifact), 500, QStringLiteral("internal_error"), QStringLiteral("Broken"));
}

QString FakeZadAutomationAssistant::messagesPath() const
{
    return QStringLiteral("/api/v1/ai/sessions/%1/messages").arg(lower(sessionID));
}

QString FakeZadAutomationAssistant::runsPath() const
{
    return QStringLiteral("/api/v1/ai/sessions/%1/runs").arg(lower(sessionID));
}

// Artifact paths carry no session id, so they depend on the artifact's id alone.
QString FakeZadAutomationAssistant::artifactPath(const QUuid& id) const
{
    return QStringLiteral("/api/v1/ai/artifacts/%1").arg(lower(id));
}

QString FakeZadAutomationAssistant::applyPath(const QUuid& id) const
{
    return QStringLiteral("/api/v1/ai/artifacts/%1/apply").arg(lower(id));
}

} // namespace zavovoz::testing
