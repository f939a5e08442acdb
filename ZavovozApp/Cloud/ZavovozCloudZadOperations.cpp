/*
 * Drives the Zad assistant over HTTP and turns a background run on the service into one blocking
 * call. A turn begins in startZadRun, which posts a run or picks up the one already going;
 * waitForZadRun then polls it by id until its status is final, and runZadSession or
 * runAutomationTurn reshapes that last status for the caller. Sessions must exist before messages
 * or runs, since those are addressed by session id. Failed and overdue runs come out as thrown
 * ZavovozCloudClientError values, never as a returned status.
 */
#include "Cloud/ZavovozCloudClient.h"

namespace zavovoz::cloud {

namespace {

using ZadEndpoint = ZavovozAPIEndpoint;

// Gives the body in the optional form that request and data take; applyArtifact passes
// std::nullopt in the same place to send none.
template <class T> std::optional<QJsonValue> zadBody(const T& record) { return json::write(record); }

// A poll failure that ends the wait at once: a refusal of the request itself.
bool endsWait(const ZavovozCloudClientError& error)
{
    // 429 is left out because a later poll may get through. So a 404 ends the wait at once, while
    // a 429, a 503 or an error of another kind counts towards the run of absorbed failures.
    return error.kind() == ZavovozCloudClientError::Kind::server && error.statusCode() >= 400
        && error.statusCode() <= 499 && error.statusCode() != 429;
}

} // namespace

ZavovozCloudZadCapabilities ZavovozCloudClient::fetchZadCapabilities() const
{
    return request<ZavovozCloudZadCapabilitiesResponse>(
        ZadEndpoint::fixed(ZadEndpoint::Kind::zadCapabilities), QStringLiteral("GET"))
        .zad;
}

ZavovozCloudZadSession ZavovozCloudClient::createZadSession(const QString& initialMessage) const
{
    ZavovozCloudCreateZadSessionRequest body;
    body.initialMessage = initialMessage;
    body.mode = QStringLiteral("create_project");
    return request<ZavovozCloudCreateZadSessionResponse>(
        ZadEndpoint::fixed(ZadEndpoint::Kind::zadSessions), QStringLiteral("POST"), {}, zadBody(body))
        .session;
}

// Posts to the same endpoint as createZadSession; the mode inside the body is what tells the two
// apart, and the body is sent as the caller built it.
ZavovozCloudZadSession ZavovozCloudClient::createAutomationSession(
    const ZavovozCloudCreateAutomationSessionRequest& body) const
{
    return request<ZavovozCloudCreateZadSessionResponse>(
        ZadEndpoint::fixed(ZadEndpoint::Kind::zadSessions), QStringLiteral("POST"), {}, zadBody(body))
        .session;
}

void ZavovozCloudClient::appendZadMessage(const QUuid& sessionID, const QString& text) const
{
    data(ZadEndpoint::zadSessionMessages(sessionID), QStringLiteral("POST"), {},
        zadBody(ZavovozCloudAppendZadMessageRequest { text }));
}

ZavovozCloudZadRunStatusResponse ZavovozCloudClient::startZadRun(const QUuid& sessionID, const QString& phase) const
{
    ZavovozCloudRunZadSessionRequest body;
    body.phase = phase;
    body.execution = QStringLiteral("background");
    try {
        return request<ZavovozCloudZadRunStatusResponse>(
            ZadEndpoint::zadSessionRuns(sessionID), QStringLiteral("POST"), {}, zadBody(body));
    } catch (const ZavovozCloudClientError& error) {
        // Only this one refusal is swallowed, and control then falls through to the GET below; any
        // other error is rethrown unchanged.
        if (error.kind() != ZavovozCloudClientError::Kind::server
            || error.code() != QLatin1String("ai_run_in_progress"))
            throw;
    }
    // The session already runs: follow that run.
    return request<ZavovozCloudZadRunStatusResponse>(ZadEndpoint::zadSessionRuns(sessionID), QStringLiteral("GET"));
}

// Checks the status it was given before it sleeps or sends anything, so a run that is already
// finished returns with no request.
ZavovozCloudZadRunStatusResponse ZavovozCloudClient::waitForZadRun(
    const QUuid& sessionID, const ZavovozCloudZadRunStatusResponse& initial) const
{
    CloudWaitClock& clock = *m_services.clock;
    ZavovozCloudZadRunStatusResponse current = initial;
    // Fixed once, before the loop, so time spent inside slow requests counts against the limit as
    // well as time asleep.
    const qint64 deadline = clock.wallMilliseconds() + zadWaitLimitMilliseconds;
    int failures = 0;
    for (;;) {
        // Must come before the unfinished test: a failed run is not unfinished either, so the
        // other order would return it as a success.
        if (current.run.hasFailed())
            throw zadRunError(current.run.errorCode);
        if (!current.run.isUnfinished())
            return current;
        CloudCancellation::throwIfCancelled();
        // Tested after the status, so a run found finished by the last poll is still returned even
        // when the deadline has passed.
        if (clock.wallMilliseconds() >= deadline)
            throw ZavovozCloudClientError::server(
                QStringLiteral("model_timeout"), QStringLiteral("Zad took too long to respond. Try again."), 504);
        clock.sleep(zadPollIntervalMilliseconds);
        try {
            current = request<ZavovozCloudZadRunStatusResponse>(
                ZadEndpoint::zadSessionRun(sessionID, current.run.id), QStringLiteral("GET"));
            // A good poll clears the count, which makes the limit one on failures in a row and not
            // on the total.
            failures = 0;
        } catch (const ZavovozCloudClientError& error) {
            // With a limit of 3, three failures in a row would be absorbed and the fourth
            // rethrown. After an absorbed failure current keeps the last known status, so the loop
            // sleeps and asks again.
            if (endsWait(error) || failures >= zadAbsorbedFailuresInARow)
                throw;
            ++failures;
        }
    }
}

ZavovozCloudRunZadSessionResponse ZavovozCloudClient::runZadSession(const QUuid& sessionID, const QString& phase) const
{
    const ZavovozCloudZadRunStatusResponse final = waitForZadRun(sessionID, startZadRun(sessionID, phase));
    // A finished run without an artifact is an error here; when it carries no code either,
    // zadRunError supplies "ai_tool_failed".
    if (!final.artifact)
        throw zadRunError(final.run.errorCode);
    const ZavovozCloudZadRunArtifactSummary& summary = *final.artifact;
    // Filled by position, so the values must stay in the order in which
    // ZavovozCloudZadArtifactSummary declares its members.
    return ZavovozCloudRunZadSessionResponse {
        ZavovozCloudZadArtifactSummary {
            summary.blueprintHash, summary.id, summary.preview, summary.requiresApproval, summary.status },
        final.run,
    };
}

ZavovozCloudRunAutomationTurnResponse ZavovozCloudClient::runAutomationTurn(const QUuid& sessionID) const
{
    const ZavovozCloudZadRunStatusResponse final
        = waitForZadRun(sessionID, startZadRun(sessionID, QStringLiteral("automation")));
    ZavovozCloudRunAutomationTurnResponse turn;
    // Unlike in runZadSession, a missing artifact is a normal outcome: the turn may have brought
    // only assistant text.
    if (final.artifact) {
        const ZavovozCloudZadRunArtifactSummary& summary = *final.artifact;
        turn.artifact = ZavovozCloudZadAutomationArtifactSummary { summary.blueprintHash, summary.id,
            summary.requiresApproval, summary.status };
    }
    turn.assistantText = final.assistantText;
    turn.run = final.run;
    return turn;
}

ZavovozCloudZadArtifact ZavovozCloudClient::fetchZadArtifact(const QUuid& id) const
{
    return request<ZavovozCloudZadArtifactResponse>(ZadEndpoint::zadArtifact(id), QStringLiteral("GET")).artifact;
}

ZavovozCloudZadAutomationArtifactEnvelope ZavovozCloudClient::fetchAutomationArtifact(const QUuid& id) const
{
    // Same endpoint as fetchZadArtifact, decoded into the automation records instead; the caller
    // has to know which kind the id stands for.
    return request<ZavovozCloudZadAutomationArtifactResponse>(ZadEndpoint::zadArtifact(id), QStringLiteral("GET"))
        .artifact;
}

void ZavovozCloudClient::applyArtifact(const QUuid& id) const
{
    data(ZadEndpoint::zadArtifactApply(id), QStringLiteral("POST"), {}, std::nullopt);
}

ZavovozCloudClientError ZavovozCloudClient::zadRunError(const std::optional<QString>& code)
{
    // The code is kept in the error even when it has no message of its own. "model_unavailable"
    // gets its own text, while an unknown code keeps its value and gets the general one.
    const QString value = code.value_or(QStringLiteral("ai_tool_failed"));
    QString message = QStringLiteral("Zad could not finish this request. Try again.");
    if (value == QLatin1String("model_timeout"))
        message = QStringLiteral("Zad's model took too long to respond. Try again.");
    else if (value == QLatin1String("model_unavailable"))
        message = QStringLiteral("Zad's model is not available right now. Try again shortly.");
    else if (value == QLatin1String("ai_validation_failed"))
        message = QStringLiteral("Zad could not produce a valid result from that description. Try rephrasing it.");
    return ZavovozCloudClientError::server(value, message, 502);
}

} // namespace zavovoz::cloud
