#pragma once
// The records of sharing and invitations, automation webhooks, file uploads and the Reddit
// calls the hosted service makes for the client, in CloudJson's form. Values; any thread.

#include "Cloud/CloudJson.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz::cloud {

enum class ZavovozCloudProjectRole { viewer, editor };

template <> struct CloudEnumText<ZavovozCloudProjectRole> {
    static constexpr std::pair<ZavovozCloudProjectRole, const char*> values[]
        = { { ZavovozCloudProjectRole::viewer, "viewer" }, { ZavovozCloudProjectRole::editor, "editor" } };
    static const auto& cases() { return values; }
};

// Every role, viewer first, as the invitation forms offer them.
inline constexpr ZavovozCloudProjectRole allProjectRoles[]
    = { ZavovozCloudProjectRole::viewer, ZavovozCloudProjectRole::editor };
// "viewer" or "editor"; construction from any other text gives none.
QString rawValue(ZavovozCloudProjectRole role);
std::optional<ZavovozCloudProjectRole> projectRole(const QString& raw);

struct ZavovozCloudProjectAccessEntry {
    QString clerkUserId;
    std::optional<QString> displayName;
    QString email;
    QString role;
    qint64 updatedAt = 0;
    QString userId;

    const QString& listIdentity() const { return userId; }
    static auto fields()
    {
        using R = ZavovozCloudProjectAccessEntry;
        return std::make_tuple(field("clerkUserId", &R::clerkUserId), field("displayName", &R::displayName),
            field("email", &R::email), field("role", &R::role), field("updatedAt", &R::updatedAt),
            field("userId", &R::userId));
    }
    friend bool operator==(const ZavovozCloudProjectAccessEntry&, const ZavovozCloudProjectAccessEntry&) = default;
};

struct ZavovozCloudProjectInvitation {
    std::optional<QString> clerkInvitationId;
    qint64 createdAt = 0;
    QString email;
    QString id;
    QString role;
    QString status;
    qint64 updatedAt = 0;

    const QString& listIdentity() const { return id; }
    static auto fields()
    {
        using R = ZavovozCloudProjectInvitation;
        return std::make_tuple(field("clerkInvitationId", &R::clerkInvitationId), field("createdAt", &R::createdAt),
            field("email", &R::email), field("id", &R::id), field("role", &R::role), field("status", &R::status),
            field("updatedAt", &R::updatedAt));
    }
    friend bool operator==(const ZavovozCloudProjectInvitation&, const ZavovozCloudProjectInvitation&) = default;
};

struct ZavovozCloudProjectSharingResponse {
    QList<ZavovozCloudProjectAccessEntry> access;
    QList<ZavovozCloudProjectInvitation> invitations;

    static auto fields()
    {
        using R = ZavovozCloudProjectSharingResponse;
        return std::make_tuple(field("access", &R::access), field("invitations", &R::invitations));
    }
    friend bool operator==(const ZavovozCloudProjectSharingResponse&, const ZavovozCloudProjectSharingResponse&)
        = default;
};

struct ZavovozCloudInviteProjectCollaboratorRequest {
    QString email;
    ZavovozCloudProjectRole role = ZavovozCloudProjectRole::viewer;

    static auto fields()
    {
        using R = ZavovozCloudInviteProjectCollaboratorRequest;
        return std::make_tuple(field("email", &R::email), field("role", &R::role));
    }
    friend bool operator==(
        const ZavovozCloudInviteProjectCollaboratorRequest&, const ZavovozCloudInviteProjectCollaboratorRequest&)
        = default;
};

struct ZavovozCloudResolvedProjectInvitation {
    struct Invitation {
        QString id;
        QString status;
        static auto fields()
        {
            return std::make_tuple(field("id", &Invitation::id), field("status", &Invitation::status));
        }
        friend bool operator==(const Invitation&, const Invitation&) = default;
    };
    struct Organization {
        QString clerkOrgId;
        QString id;
        QString name;
        static auto fields()
        {
            return std::make_tuple(field("clerkOrgId", &Organization::clerkOrgId), field("id", &Organization::id),
                field("name", &Organization::name));
        }
        friend bool operator==(const Organization&, const Organization&) = default;
    };
    bool canEdit = false;
    bool canManage = false;
    Invitation invitation;
    Organization organization;
    QUuid projectId;
    QString role;

    static auto fields()
    {
        using R = ZavovozCloudResolvedProjectInvitation;
        return std::make_tuple(field("canEdit", &R::canEdit), field("canManage", &R::canManage),
            field("invitation", &R::invitation), field("organization", &R::organization),
            field("projectId", &R::projectId), field("role", &R::role));
    }
    friend bool operator==(const ZavovozCloudResolvedProjectInvitation&, const ZavovozCloudResolvedProjectInvitation&)
        = default;
};

struct ZavovozCloudAutomationWebhook {
    QUuid automationId;
    QUuid id;
    std::optional<qint64> lastReceivedAt;
    std::optional<QString> lastStatus;
    QUuid projectId;
    std::optional<QString> samplePayloadJSON;
    std::optional<qint64> sampleReceivedAt;
    QString status; // "active" accepts requests; anything else does not
    qint64 updatedAt = 0;
    std::optional<QString> webhookUrl;

    bool isActive() const { return status == QLatin1String("active"); }
    static auto fields()
    {
        using R = ZavovozCloudAutomationWebhook;
        return std::make_tuple(field("automationId", &R::automationId), field("id", &R::id),
            field("lastReceivedAt", &R::lastReceivedAt), field("lastStatus", &R::lastStatus),
            field("projectId", &R::projectId), field("samplePayloadJSON", &R::samplePayloadJSON),
            field("sampleReceivedAt", &R::sampleReceivedAt), field("status", &R::status),
            field("updatedAt", &R::updatedAt), field("webhookUrl", &R::webhookUrl));
    }
    friend bool operator==(const ZavovozCloudAutomationWebhook&, const ZavovozCloudAutomationWebhook&) = default;
};

struct ZavovozCloudAutomationWebhookResponse {
    std::optional<ZavovozCloudAutomationWebhook> webhook;
    static auto fields() { return std::make_tuple(field("webhook", &ZavovozCloudAutomationWebhookResponse::webhook)); }
    friend bool operator==(const ZavovozCloudAutomationWebhookResponse&, const ZavovozCloudAutomationWebhookResponse&)
        = default;
};

struct ZavovozCloudAutomationWebhookUpdateRequest {
    std::optional<QString> status; // "active" or "disabled"
    static auto fields()
    {
        return std::make_tuple(field("status", &ZavovozCloudAutomationWebhookUpdateRequest::status));
    }
    friend bool operator==(
        const ZavovozCloudAutomationWebhookUpdateRequest&, const ZavovozCloudAutomationWebhookUpdateRequest&)
        = default;
};

struct ZavovozCloudFileUploadTokenRequest {
    QString filename;
    QString contentType;
    qint64 size = 0;
    static auto fields()
    {
        using R = ZavovozCloudFileUploadTokenRequest;
        return std::make_tuple(
            field("filename", &R::filename), field("contentType", &R::contentType), field("size", &R::size));
    }
    friend bool operator==(const ZavovozCloudFileUploadTokenRequest&, const ZavovozCloudFileUploadTokenRequest&)
        = default;
};

struct ZavovozCloudFileUploadTokenResponse {
    QString uploadUrl;
    QString method;
    QMap<QString, QString> headers;
    QString pathname;
    static auto fields()
    {
        using R = ZavovozCloudFileUploadTokenResponse;
        return std::make_tuple(field("uploadUrl", &R::uploadUrl), field("method", &R::method),
            field("headers", &R::headers), field("pathname", &R::pathname));
    }
    friend bool operator==(const ZavovozCloudFileUploadTokenResponse&, const ZavovozCloudFileUploadTokenResponse&)
        = default;
};

struct ZavovozCloudBlobUploadResult {
    QString url;
    std::optional<QString> downloadUrl;
    QString pathname;
    std::optional<QString> contentType;
    std::optional<QString> contentDisposition;
    static auto fields()
    {
        using R = ZavovozCloudBlobUploadResult;
        return std::make_tuple(field("url", &R::url), field("downloadUrl", &R::downloadUrl),
            field("pathname", &R::pathname), field("contentType", &R::contentType),
            field("contentDisposition", &R::contentDisposition));
    }
    friend bool operator==(const ZavovozCloudBlobUploadResult&, const ZavovozCloudBlobUploadResult&) = default;
};

struct ZavovozCloudRedditAuthorizeResponse {
    QString url;
    static auto fields() { return std::make_tuple(field("url", &ZavovozCloudRedditAuthorizeResponse::url)); }
    friend bool operator==(const ZavovozCloudRedditAuthorizeResponse&, const ZavovozCloudRedditAuthorizeResponse&)
        = default;
};

struct ZavovozCloudRedditStatus {
    bool connected = false;
    std::optional<QString> redditUsername;
    std::optional<QString> connectedAt; // as the service sends it
    std::optional<QStringList> scopes;

    // "identity", "read" and "mysubreddits".
    static QSet<QString> requiredScopes();
    // The scopes hold every required one, in any order.
    bool isFullyAuthorized() const;

    static auto fields()
    {
        using R = ZavovozCloudRedditStatus;
        return std::make_tuple(field("connected", &R::connected), field("redditUsername", &R::redditUsername),
            field("connectedAt", &R::connectedAt), field("scopes", &R::scopes));
    }
    friend bool operator==(const ZavovozCloudRedditStatus&, const ZavovozCloudRedditStatus&) = default;
};

struct ZavovozCloudRedditSearchRequest {
    QString query;
    std::optional<QString> subreddit;
    QString sort;
    QString time;
    qint64 limit = 0;
    static auto fields()
    {
        using R = ZavovozCloudRedditSearchRequest;
        return std::make_tuple(field("query", &R::query), field("subreddit", &R::subreddit), field("sort", &R::sort),
            field("time", &R::time), field("limit", &R::limit));
    }
    friend bool operator==(const ZavovozCloudRedditSearchRequest&, const ZavovozCloudRedditSearchRequest&) = default;
};

struct ZavovozCloudRedditPost {
    QString author;
    double created_utc = 0; // seconds since 1970
    QString id;
    qint64 num_comments = 0;
    QString permalink;
    qint64 score = 0;
    QString selftext;
    QString subreddit;
    QString title;
    QString url;
    static auto fields()
    {
        using R = ZavovozCloudRedditPost;
        return std::make_tuple(field("author", &R::author), field("created_utc", &R::created_utc), field("id", &R::id),
            field("num_comments", &R::num_comments), field("permalink", &R::permalink), field("score", &R::score),
            field("selftext", &R::selftext), field("subreddit", &R::subreddit), field("title", &R::title),
            field("url", &R::url));
    }
    friend bool operator==(const ZavovozCloudRedditPost&, const ZavovozCloudRedditPost&) = default;
};

struct ZavovozCloudRedditSearchResponse {
    QList<ZavovozCloudRedditPost> posts;
    static auto fields() { return std::make_tuple(field("posts", &ZavovozCloudRedditSearchResponse::posts)); }
    friend bool operator==(const ZavovozCloudRedditSearchResponse&, const ZavovozCloudRedditSearchResponse&) = default;
};

struct ZavovozCloudRedditSubreddit {
    QString name;
    bool over18 = false;
    QString publicDescription;
    std::optional<qint64> subscribers;
    QString title;
    static auto fields()
    {
        using R = ZavovozCloudRedditSubreddit;
        return std::make_tuple(field("name", &R::name), field("over18", &R::over18),
            field("publicDescription", &R::publicDescription), field("subscribers", &R::subscribers),
            field("title", &R::title));
    }
    friend bool operator==(const ZavovozCloudRedditSubreddit&, const ZavovozCloudRedditSubreddit&) = default;
};

struct ZavovozCloudRedditSubredditsResponse {
    QList<ZavovozCloudRedditSubreddit> subreddits;
    static auto fields()
    {
        return std::make_tuple(field("subreddits", &ZavovozCloudRedditSubredditsResponse::subreddits));
    }
    friend bool operator==(const ZavovozCloudRedditSubredditsResponse&, const ZavovozCloudRedditSubredditsResponse&)
        = default;
};

} // namespace zavovoz::cloud
