#include "Cloud/ZavovozCloudSharingRecords.h"

namespace zavovoz::cloud {

QString rawValue(ZavovozCloudProjectRole role) { return json::write(role).toString(); }

std::optional<ZavovozCloudProjectRole> projectRole(const QString& raw)
{
    for (const auto& [role, text] : CloudEnumText<ZavovozCloudProjectRole>::cases()) {
        if (raw == QLatin1String(text))
            return role;
    }
    return std::nullopt;
}

QSet<QString> ZavovozCloudRedditStatus::requiredScopes()
{
    return { QStringLiteral("identity"), QStringLiteral("read"), QStringLiteral("mysubreddits") };
}

bool ZavovozCloudRedditStatus::isFullyAuthorized() const
{
    if (!scopes)
        return false;
    const QSet<QString> granted(scopes->begin(), scopes->end());
    return granted.contains(requiredScopes());
}

} // namespace zavovoz::cloud
