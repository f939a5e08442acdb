/*
 * A caller picks a named factory when the route has identifiers, or fixed() when it has none, and
 * then asks the resulting object for its path or route name. The constructor is private, so these
 * factories are the only way to build one from parts, which ties each kind to the identifiers it
 * needs.
 */
#pragma once
// One route of the hosted service's API: its path under "/api/v1/" with the identifiers
// filled in (UUIDs in lower case) and its fixed route name, which failure reports carry
// instead of the path. A value; any thread.

#include <QString>
#include <QUuid>

namespace zavovoz::cloud {

class ZavovozAPIEndpoint {
public:
    // A new kind needs a case in both path() and routeName(), and a factory as well if it carries
    // identifiers.
    enum class Kind {
        automationWebhook,
        automationWebhookReset,
        zadArtifact,
        zadArtifactApply,
        zadSessionMessages,
        zadSessionRun,
        zadSessionRuns,
        project,
        projectChanges,
        projectFiles,
        projectFileUploadToken,
        projectCollaborator,
        projectCollaborators,
        projectInvitationResolve,
        projectInvitations,
        projectLock,
        projectSnapshot,
        analyticsQueries,
        bootstrap,
        me,
        onboarding,
        zadCapabilities,
        zadSessions,
        projects,
        redditAuthorize,
        redditDisconnect,
        redditSearch,
        redditStatus,
        redditSubreddits,
    };

    static ZavovozAPIEndpoint automationWebhook(const QUuid& projectID, const QUuid& automationID);
    static ZavovozAPIEndpoint automationWebhookReset(const QUuid& projectID, const QUuid& automationID);
    static ZavovozAPIEndpoint zadArtifact(const QUuid& artifactID);
    static ZavovozAPIEndpoint zadArtifactApply(const QUuid& artifactID);
    static ZavovozAPIEndpoint zadSessionMessages(const QUuid& sessionID);
    static ZavovozAPIEndpoint zadSessionRun(const QUuid& sessionID, const QUuid& runID);
    static ZavovozAPIEndpoint zadSessionRuns(const QUuid& sessionID);
    static ZavovozAPIEndpoint project(const QUuid& projectID);
    static ZavovozAPIEndpoint projectChanges(const QUuid& projectID);
    static ZavovozAPIEndpoint projectFiles(const QUuid& projectID);
    static ZavovozAPIEndpoint projectFileUploadToken(const QUuid& projectID);
    static ZavovozAPIEndpoint projectCollaborator(const QUuid& projectID, const QString& userID);
    static ZavovozAPIEndpoint projectCollaborators(const QUuid& projectID);
    static ZavovozAPIEndpoint projectInvitationResolve(const QUuid& invitationID);
    static ZavovozAPIEndpoint projectInvitations(const QUuid& projectID);
    static ZavovozAPIEndpoint projectLock(const QUuid& projectID);
    static ZavovozAPIEndpoint projectSnapshot(const QUuid& projectID);
    // The alternatives without identifiers.
    static ZavovozAPIEndpoint fixed(Kind kind);

    Kind kind() const { return m_kind; }
    QString path() const;
    QString routeName() const;

    // Compares the kind and all the identifiers, so the same route for two different projects is
    // unequal even though routeName() is the same for both.
    friend bool operator==(const ZavovozAPIEndpoint&, const ZavovozAPIEndpoint&) = default;

private:
    // Slots that a kind does not use keep these null or empty defaults, which also keeps
    // comparison consistent between equal routes.
    ZavovozAPIEndpoint(Kind kind, QUuid first = {}, QUuid second = {}, QString text = {});
    Kind m_kind;
    // The project, artifact, session or invitation, depending on the kind.
    QUuid m_first;
    // The automation or the run nested under the first identifier; null for other kinds.
    QUuid m_second;
    // The collaborator's user identifier; empty for other kinds.
    QString m_text;
};

} // namespace zavovoz::cloud
