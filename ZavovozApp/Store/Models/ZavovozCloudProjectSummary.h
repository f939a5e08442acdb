#pragma once
// One project of the account's cloud library, as the store's lists hold it.
// A value; copy freely, any thread.

#include <QString>
#include <QUuid>

namespace zavovoz {

struct ZavovozCloudProjectSummary {
    QUuid id;
    QString name;
    bool canEdit = false;
    bool canManage = false;
    qint64 updatedAt = 0; // milliseconds since 1970

    friend bool operator==(const ZavovozCloudProjectSummary&, const ZavovozCloudProjectSummary&) = default;
};

} // namespace zavovoz
