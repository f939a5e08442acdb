#pragma once
// The cloud project open in a window: identity, the member's role and rights, the edit lock,
// the latest version and the row count the service reports. A value; copy freely, any thread.

#include "Store/Models/ZavovozCloudEditLockMetadata.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ZavovozCloudActiveProject {
    QUuid id;
    QString name;
    QString role;
    bool canEdit = false;
    bool canManage = false;
    std::optional<ZavovozCloudEditLockMetadata> editLock;
    qint64 latestVersion = 0;
    std::optional<qint64> rowCount;

    // A lock held by the current user, not expired, with a lock token that is not empty.
    bool hasUsableEditLock() const;

    friend bool operator==(const ZavovozCloudActiveProject&, const ZavovozCloudActiveProject&) = default;
};

} // namespace zavovoz
