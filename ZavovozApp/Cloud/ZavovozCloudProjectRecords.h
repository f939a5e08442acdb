#pragma once
// The records of projects, versions, saves, edit locks, errors and the signed-in account that
// the client and the hosted service exchange; their JSON form is CloudJson's, from the member
// lists below. Change operations travel as the JSON objects the sync bridge makes and reads.
// Values; copy freely, any thread.

#include "Cloud/CloudJson.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz::cloud {

struct ZavovozCloudEditLockMetadata {
    qint64 acquiredAt = 0;
    qint64 expiresAt = 0;
    bool heldByCurrentUser = false;
    std::optional<QString> holderDisplayName;
    QString holderEmail;
    bool isExpired = false;
    std::optional<QString> lockToken;
    qint64 renewedAt = 0;

    // The service's flag, or `nowMilliseconds` at or past expiresAt.
    bool hasExpired(qint64 nowMilliseconds) const;
    bool hasExpired() const;
    // The trimmed display name when that leaves text, else the e-mail address as received.
    QString holderLabel() const;

    static auto fields()
    {
        using R = ZavovozCloudEditLockMetadata;
        return std::make_tuple(field("acquiredAt", &R::acquiredAt), field("expiresAt", &R::expiresAt),
            field("heldByCurrentUser", &R::heldByCurrentUser), field("holderDisplayName", &R::holderDisplayName),
            field("holderEmail", &R::holderEmail), field("isExpired", &R::isExpired), field("lockToken", &R::lockToken),
            field("renewedAt", &R::renewedAt));
    }
    friend bool operator==(const ZavovozCloudEditLockMetadata&, const ZavovozCloudEditLockMetadata&) = default;
};

struct ZavovozCloudProjectSummary {
    QUuid id;
    QString name;
    QString role;
    bool canEdit = false;
    bool canManage = false;
    std::optional<ZavovozCloudEditLockMetadata> editLock;
    qint64 latestVersion = 0;
    qint64 updatedAt = 0;
    std::optional<qint64> lastOpenedAt;
    std::optional<qint64> rowCount;
    std::optional<qint64> tableCount;
    std::optional<qint64> automationCount;

    // `fresh` field by field, except that the counts and the last opening it lacks are kept
    // from `stored`: a summary answered by a save or a rename carries no counts.
    static ZavovozCloudProjectSummary mergingMissingDetails(
        const ZavovozCloudProjectSummary& stored, const ZavovozCloudProjectSummary& fresh);

    static auto fields()
    {
        using R = ZavovozCloudProjectSummary;
        return std::make_tuple(field("id", &R::id), field("name", &R::name), field("role", &R::role),
            field("canEdit", &R::canEdit), field("canManage", &R::canManage), field("editLock", &R::editLock),
            field("latestVersion", &R::latestVersion), field("updatedAt", &R::updatedAt),
            field("lastOpenedAt", &R::lastOpenedAt), field("rowCount", &R::rowCount),
            field("tableCount", &R::tableCount), field("automationCount", &R::automationCount));
    }
    friend bool operator==(const ZavovozCloudProjectSummary&, const ZavovozCloudProjectSummary&) = default;
};

// Over every member, as equality compares them.
size_t qHash(const ZavovozCloudEditLockMetadata& lock, size_t seed = 0);
size_t qHash(const ZavovozCloudProjectSummary& summary, size_t seed = 0);

struct ZavovozCloudEditLockResponse {
    std::optional<bool> acquired;
    std::optional<bool> released;
    std::optional<ZavovozCloudEditLockMetadata> lock;

    static auto fields()
    {
        using R = ZavovozCloudEditLockResponse;
        return std::make_tuple(
            field("acquired", &R::acquired), field("released", &R::released), field("lock", &R::lock));
    }
    friend bool operator==(const ZavovozCloudEditLockResponse&, const ZavovozCloudEditLockResponse&) = default;
};

struct ZavovozCloudVersionSnapshot {
    qint64 version = 0;
    qint64 snapshotFormatVersion = 0;
    qint64 projectSchemaVersion = 0;
    std::optional<QString> createdByAppVersion;
    SpreadsheetDocument payload;

    static auto fields()
    {
        using R = ZavovozCloudVersionSnapshot;
        return std::make_tuple(field("version", &R::version), field("snapshotFormatVersion", &R::snapshotFormatVersion),
            field("projectSchemaVersion", &R::projectSchemaVersion),
            field("createdByAppVersion", &R::createdByAppVersion), field("payload", &R::payload));
    }
    friend bool operator==(const ZavovozCloudVersionSnapshot&, const ZavovozCloudVersionSnapshot&) = default;
};

struct ZavovozCloudChangeBatch {
    qint64 version = 0;
    std::optional<qint64> baseVersion;
    qint64 changeFormatVersion = 0;
    qint64 projectSchemaVersion = 0;
    QList<QJsonObject> payload; // change operations, in order

    static auto fields()
    {
        using R = ZavovozCloudChangeBatch;
        return std::make_tuple(field("version", &R::version), field("baseVersion", &R::baseVersion),
            field("changeFormatVersion", &R::changeFormatVersion),
            field("projectSchemaVersion", &R::projectSchemaVersion), field("payload", &R::payload));
    }
    friend bool operator==(const ZavovozCloudChangeBatch&, const ZavovozCloudChangeBatch&) = default;
};

struct ZavovozCloudProjectEnvelope {
    ZavovozCloudProjectSummary project;
    std::optional<ZavovozCloudVersionSnapshot> snapshot;
    std::optional<QList<ZavovozCloudChangeBatch>> changes;
    std::optional<QString> mode; // "delta": only the batches after the version asked for

    static auto fields()
    {
        using R = ZavovozCloudProjectEnvelope;
        return std::make_tuple(field("project", &R::project), field("snapshot", &R::snapshot),
            field("changes", &R::changes), field("mode", &R::mode));
    }
    friend bool operator==(const ZavovozCloudProjectEnvelope&, const ZavovozCloudProjectEnvelope&) = default;
};

struct ZavovozCloudSnapshotRequest {
    qint64 snapshotFormatVersion = 1;
    qint64 projectSchemaVersion = 5;
    std::optional<QString> createdByAppVersion;
    SpreadsheetDocument payload;

    // 2 with any record link, else 1; 6 with any file column, else 5; `appVersion` as given,
    // or the application's own short version.
    static ZavovozCloudSnapshotRequest fromWorkbook(const Workbook& workbook, const std::optional<QString>& appVersion);
    static ZavovozCloudSnapshotRequest fromWorkbook(const Workbook& workbook);
    // Throws ZavovozCloudClientError snapshotTooLarge when the encoded request is larger than
    // cloudSnapshotByteLimit.
    void validateSize() const;

    static auto fields()
    {
        using R = ZavovozCloudSnapshotRequest;
        return std::make_tuple(field("snapshotFormatVersion", &R::snapshotFormatVersion),
            field("projectSchemaVersion", &R::projectSchemaVersion),
            field("createdByAppVersion", &R::createdByAppVersion), field("payload", &R::payload));
    }
    friend bool operator==(const ZavovozCloudSnapshotRequest&, const ZavovozCloudSnapshotRequest&) = default;
};

// The length of the JSON of `workbook`'s snapshot request.
qint64 snapshotByteCount(const Workbook& workbook, const std::optional<QString>& appVersion);

struct ZavovozCloudCreateProjectRequest {
    QString name;
    ZavovozCloudSnapshotRequest snapshot;
    std::optional<QString> aiArtifactId; // lower-case UUID text

    static auto fields()
    {
        using R = ZavovozCloudCreateProjectRequest;
        return std::make_tuple(
            field("name", &R::name), field("snapshot", &R::snapshot), field("aiArtifactId", &R::aiArtifactId));
    }
    friend bool operator==(const ZavovozCloudCreateProjectRequest&, const ZavovozCloudCreateProjectRequest&) = default;
};

struct ZavovozCloudSaveProjectRequest {
    qint64 expectedVersion = 0;
    std::optional<QString> lockToken;
    ZavovozCloudSnapshotRequest snapshot;

    static auto fields()
    {
        using R = ZavovozCloudSaveProjectRequest;
        return std::make_tuple(field("expectedVersion", &R::expectedVersion), field("lockToken", &R::lockToken),
            field("snapshot", &R::snapshot));
    }
    friend bool operator==(const ZavovozCloudSaveProjectRequest&, const ZavovozCloudSaveProjectRequest&) = default;
};

struct ZavovozCloudSaveChangesRequest {
    qint64 expectedVersion = 0;
    std::optional<QString> lockToken;
    qint64 changeFormatVersion = 1;
    qint64 projectSchemaVersion = 5;
    std::optional<QString> createdByAppVersion;
    QList<QJsonObject> changes;

    static auto fields()
    {
        using R = ZavovozCloudSaveChangesRequest;
        return std::make_tuple(field("expectedVersion", &R::expectedVersion), field("lockToken", &R::lockToken),
            field("changeFormatVersion", &R::changeFormatVersion),
            field("projectSchemaVersion", &R::projectSchemaVersion),
            field("createdByAppVersion", &R::createdByAppVersion), field("changes", &R::changes));
    }
    friend bool operator==(const ZavovozCloudSaveChangesRequest&, const ZavovozCloudSaveChangesRequest&) = default;
};

struct ZavovozCloudSaveResponse {
    ZavovozCloudProjectSummary project;
    std::optional<qint64> savedVersion;
    std::optional<bool> snapshotRequested;

    static auto fields()
    {
        using R = ZavovozCloudSaveResponse;
        return std::make_tuple(field("project", &R::project), field("savedVersion", &R::savedVersion),
            field("snapshotRequested", &R::snapshotRequested));
    }
    friend bool operator==(const ZavovozCloudSaveResponse&, const ZavovozCloudSaveResponse&) = default;
};

struct ZavovozCloudErrorResponse {
    struct CloudError {
        QString code;
        QString message;
        static auto fields()
        {
            return std::make_tuple(field("code", &CloudError::code), field("message", &CloudError::message));
        }
        friend bool operator==(const CloudError&, const CloudError&) = default;
    };
    CloudError error;

    static auto fields() { return std::make_tuple(field("error", &ZavovozCloudErrorResponse::error)); }
    friend bool operator==(const ZavovozCloudErrorResponse&, const ZavovozCloudErrorResponse&) = default;
};

struct ZavovozCloudBootstrapResponse {
    struct User {
        QString email;
        std::optional<QString> displayName;
        std::optional<bool> onboardingComplete;
        std::optional<bool> onboardingRequired;
        static auto fields()
        {
            return std::make_tuple(field("email", &User::email), field("displayName", &User::displayName),
                field("onboardingComplete", &User::onboardingComplete),
                field("onboardingRequired", &User::onboardingRequired));
        }
        friend bool operator==(const User&, const User&) = default;
    };
    struct Organization {
        QString name;
        bool isAdmin = false;
        static auto fields()
        {
            return std::make_tuple(field("name", &Organization::name), field("isAdmin", &Organization::isAdmin));
        }
        friend bool operator==(const Organization&, const Organization&) = default;
    };
    User user;
    std::optional<Organization> organization;

    static auto fields()
    {
        using R = ZavovozCloudBootstrapResponse;
        return std::make_tuple(field("user", &R::user), field("organization", &R::organization));
    }
    friend bool operator==(const ZavovozCloudBootstrapResponse&, const ZavovozCloudBootstrapResponse&) = default;
};

struct ZavovozCloudOnboardingRequest {
    QString heardAboutUs;
    std::optional<QString> projectInviteID;

    static auto fields()
    {
        using R = ZavovozCloudOnboardingRequest;
        return std::make_tuple(field("heardAboutUs", &R::heardAboutUs), field("projectInviteID", &R::projectInviteID));
    }
    friend bool operator==(const ZavovozCloudOnboardingRequest&, const ZavovozCloudOnboardingRequest&) = default;
};

} // namespace zavovoz::cloud
