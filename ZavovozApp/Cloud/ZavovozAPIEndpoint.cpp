/*
 * Turns a route kind plus up to two UUIDs and one text into the URL path of a request and into a
 * fixed route name. The factories store the identifiers in general-purpose slots, and path() alone
 * decides how each kind reads them, so a factory and its case in path() must agree on the order.
 * routeName() looks at the kind only. Nothing changes after construction and nothing is validated
 * here, so callers supply identifiers that are already meaningful.
 */
#include "Cloud/ZavovozAPIEndpoint.h"

#include <utility>

namespace zavovoz::cloud {

namespace {

// QUuid prints itself inside braces by default, which do not belong in a path segment, so they are
// left out. A null UUID still prints, as all zeros with hyphens, so a missing identifier gives a
// well-formed path and no error.
QString lower(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toLower(); }

// These prefixes end in a slash so that an identifier can be appended directly. The collection
// routes, such as "/api/v1/projects", have no trailing slash and are therefore spelled out in full
// in path().
const QString projectsPrefix = QStringLiteral("/api/v1/projects/");
const QString artifactsPrefix = QStringLiteral("/api/v1/ai/artifacts/");
const QString sessionsPrefix = QStringLiteral("/api/v1/ai/sessions/");

} // namespace

// The identifiers are taken by position: first is the main resource, second a resource nested
// under it, and text an identifier that is not a UUID. The factories reach this through braced
// returns, which works because the constructor is not explicit.
ZavovozAPIEndpoint::ZavovozAPIEndpoint(Kind kind, QUuid first, QUuid second, QString text)
    : m_kind(kind)
    , m_first(first)
    , m_second(second)
    , m_text(std::move(text))
{
}

// The project goes into the first slot and the automation into the second. Both have the same
// type, so swapping them would compile and quietly yield a path to the wrong resource.
ZavovozAPIEndpoint ZavovozAPIEndpoint::automationWebhook(const QUuid& projectID, const QUuid& automationID)
{
    return { Kind::automationWebhook, projectID, automationID };
}
ZavovozAPIEndpoint ZavovozAPIEndpoint::automationWebhookReset(const QUuid& projectID, const QUuid& automationID)
{
    return { Kind::automationWebhookReset, projectID, automationID };
}
ZavovozAPIEndpoint ZavovozAPIEndpoint::zadArtifact(const QUuid& id) { return { Kind::zadArtifact, id }; }
ZavovozAPIEndpoint ZavovozAPIEndpoint::zadArtifactApply(const QUuid& id) { return { Kind::zadArtifactApply, id }; }
ZavovozAPIEndpoint ZavovozAPIEndpoint::zadSessionMessages(const QUuid& id) { return { Kind::zadSessionMessages, id }; }
// The session is the outer resource here, so it takes the first slot and the run takes the second,
// matching the "/runs/" segment in path().
ZavovozAPIEndpoint ZavovozAPIEndpoint::zadSessionRun(const QUuid& sessionID, const QUuid& runID)
{
    return { Kind::zadSessionRun, sessionID, runID };
}
ZavovozAPIEndpoint ZavovozAPIEndpoint::zadSessionRuns(const QUuid& id) { return { Kind::zadSessionRuns, id }; }
ZavovozAPIEndpoint ZavovozAPIEndpoint::project(const QUuid& id) { return { Kind::project, id }; }
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectChanges(const QUuid& id) { return { Kind::projectChanges, id }; }
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectFiles(const QUuid& id) { return { Kind::projectFiles, id }; }
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectFileUploadToken(const QUuid& id)
{
    return { Kind::projectFileUploadToken, id };
}
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectCollaborator(const QUuid& projectID, const QString& userID)
{
    // The user identifier is a string, so it travels in the text slot; the empty braces keep the
    // second UUID null, and path() does not read it for this kind.
    return { Kind::projectCollaborator, projectID, {}, userID };
}
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectCollaborators(const QUuid& id)
{
    return { Kind::projectCollaborators, id };
}
// The identifier is that of the invitation, not of a project, although it sits in the same first
// slot as the project identifiers of the neighbouring factories.
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectInvitationResolve(const QUuid& id)
{
    return { Kind::projectInvitationResolve, id };
}
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectInvitations(const QUuid& id) { return { Kind::projectInvitations, id }; }
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectLock(const QUuid& id) { return { Kind::projectLock, id }; }
ZavovozAPIEndpoint ZavovozAPIEndpoint::projectSnapshot(const QUuid& id) { return { Kind::projectSnapshot, id }; }
// The kind is not checked. Passing one that needs identifiers would leave them null, and path()
// would then fill in the all-zero UUID, so only the kinds from analyticsQueries onwards in the
// enumeration belong here.
ZavovozAPIEndpoint ZavovozAPIEndpoint::fixed(Kind kind) { return { kind }; }

QString ZavovozAPIEndpoint::path() const
{
    // Built before the switch because many cases start with it. For artifact, session and
    // invitation kinds the first slot is not a project, and for the fixed kinds it is null; those
    // cases ignore this string.
    const QString project = projectsPrefix + lower(m_first);
    // There is no default case, so a compiler that checks enumeration switches can point out a new
    // kind that was not given a path.
    switch (m_kind) {
    case Kind::automationWebhook:
        return project + QStringLiteral("/automations/") + lower(m_second) + QStringLiteral("/webhook");
    case Kind::automationWebhookReset:
        return project + QStringLiteral("/automations/") + lower(m_second) + QStringLiteral("/webhook/reset");
    case Kind::zadArtifact:
        return artifactsPrefix + lower(m_first);
    case Kind::zadArtifactApply:
        return artifactsPrefix + lower(m_first) + QStringLiteral("/apply");
    case Kind::zadSessionMessages:
        return sessionsPrefix + lower(m_first) + QStringLiteral("/messages");
    case Kind::zadSessionRun:
        return sessionsPrefix + lower(m_first) + QStringLiteral("/runs/") + lower(m_second);
    case Kind::zadSessionRuns:
        return sessionsPrefix + lower(m_first) + QStringLiteral("/runs");
    case Kind::project:
        return project;
    case Kind::projectChanges:
        return project + QStringLiteral("/changes");
    case Kind::projectFiles:
        return project + QStringLiteral("/files");
    case Kind::projectFileUploadToken:
        return project + QStringLiteral("/files/upload-token");
    case Kind::projectCollaborator:
        return project + QStringLiteral("/collaborators/") + m_text;
    case Kind::projectCollaborators:
        return project + QStringLiteral("/collaborators");
    // Resolving an invitation lives outside the project tree, under its own "project-invitations"
    // root, so neither the project string nor a shared prefix applies.
    case Kind::projectInvitationResolve:
        return QStringLiteral("/api/v1/project-invitations/") + lower(m_first) + QStringLiteral("/resolve");
    case Kind::projectInvitations:
        return project + QStringLiteral("/invitations");
    case Kind::projectLock:
        return project + QStringLiteral("/lock");
    case Kind::projectSnapshot:
        return project + QStringLiteral("/snapshot");
    case Kind::analyticsQueries:
        return QStringLiteral("/api/v1/internal/analytics/queries");
    case Kind::bootstrap:
        return QStringLiteral("/api/v1/bootstrap");
    case Kind::me:
        return QStringLiteral("/api/v1/me");
    case Kind::onboarding:
        return QStringLiteral("/api/v1/onboarding");
    case Kind::zadCapabilities:
        return QStringLiteral("/api/v1/ai/capabilities");
    case Kind::zadSessions:
        return QStringLiteral("/api/v1/ai/sessions");
    case Kind::projects:
        return QStringLiteral("/api/v1/projects");
    case Kind::redditAuthorize:
        return QStringLiteral("/api/v1/integrations/reddit/authorize");
    case Kind::redditDisconnect:
        return QStringLiteral("/api/v1/integrations/reddit/disconnect");
    case Kind::redditSearch:
        return QStringLiteral("/api/v1/integrations/reddit/search");
    case Kind::redditStatus:
        return QStringLiteral("/api/v1/integrations/reddit/status");
    case Kind::redditSubreddits:
        return QStringLiteral("/api/v1/integrations/reddit/subreddits");
    }
    // Every enumerator returns above, so only a value cast from outside the enumeration gets here,
    // and it yields a null string.
    return QString();
}

// Each name is the path without its leading slash, with slashes and hyphens turned into
// underscores and each identifier replaced by a placeholder. For example,
// "/api/v1/projects/<id>/files/upload-token" becomes
// "api_v1_projects_projectId_files_upload_token". Since no identifier is included, all projects
// share one name per route. The names are written by hand, so a changed path needs its name
// changed here too.
QString ZavovozAPIEndpoint::routeName() const
{
    switch (m_kind) {
    case Kind::automationWebhook:
        return QStringLiteral("api_v1_projects_projectId_automations_automationId_webhook");
    case Kind::automationWebhookReset:
        return QStringLiteral("api_v1_projects_projectId_automations_automationId_webhook_reset");
    case Kind::zadArtifact:
        return QStringLiteral("api_v1_ai_artifacts_artifactId");
    case Kind::zadArtifactApply:
        return QStringLiteral("api_v1_ai_artifacts_artifactId_apply");
    case Kind::zadSessionMessages:
        return QStringLiteral("api_v1_ai_sessions_sessionId_messages");
    case Kind::zadSessionRun:
        return QStringLiteral("api_v1_ai_sessions_sessionId_runs_runId");
    case Kind::zadSessionRuns:
        return QStringLiteral("api_v1_ai_sessions_sessionId_runs");
    case Kind::project:
        return QStringLiteral("api_v1_projects_projectId");
    case Kind::projectChanges:
        return QStringLiteral("api_v1_projects_projectId_changes");
    case Kind::projectFiles:
        return QStringLiteral("api_v1_projects_projectId_files");
    case Kind::projectFileUploadToken:
        return QStringLiteral("api_v1_projects_projectId_files_upload_token");
    // The placeholder stands in for the user identifier, which therefore stays out of the name.
    case Kind::projectCollaborator:
        return QStringLiteral("api_v1_projects_projectId_collaborators_userId");
    case Kind::projectCollaborators:
        return QStringLiteral("api_v1_projects_projectId_collaborators");
    case Kind::projectInvitationResolve:
        return QStringLiteral("api_v1_project_invitations_invitationId_resolve");
    case Kind::projectInvitations:
        return QStringLiteral("api_v1_projects_projectId_invitations");
    case Kind::projectLock:
        return QStringLiteral("api_v1_projects_projectId_lock");
    case Kind::projectSnapshot:
        return QStringLiteral("api_v1_projects_projectId_snapshot");
    case Kind::analyticsQueries:
        return QStringLiteral("api_v1_internal_analytics_queries");
    case Kind::bootstrap:
        return QStringLiteral("api_v1_bootstrap");
    case Kind::me:
        return QStringLiteral("api_v1_me");
    case Kind::onboarding:
        return QStringLiteral("api_v1_onboarding");
    case Kind::zadCapabilities:
        return QStringLiteral("api_v1_ai_capabilities");
    case Kind::zadSessions:
        return QStringLiteral("api_v1_ai_sessions");
    case Kind::projects:
        return QStringLiteral("api_v1_projects");
    case Kind::redditAuthorize:
        return QStringLiteral("api_v1_integrations_reddit_authorize");
    case Kind::redditDisconnect:
        return QStringLiteral("api_v1_integrations_reddit_disconnect");
    case Kind::redditSearch:
        return QStringLiteral("api_v1_integrations_reddit_search");
    case Kind::redditStatus:
        return QStringLiteral("api_v1_integrations_reddit_status");
    case Kind::redditSubreddits:
        return QStringLiteral("api_v1_integrations_reddit_subreddits");
    }
    return QString();
}

} // namespace zavovoz::cloud
