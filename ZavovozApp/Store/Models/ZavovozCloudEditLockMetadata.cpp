#include "Store/Models/ZavovozCloudEditLockMetadata.h"

#include "Support/TextServices.h"

#include <QDateTime>

namespace zavovoz {

bool ZavovozCloudEditLockMetadata::isExpired() const { return isExpired(QDateTime::currentMSecsSinceEpoch()); }

bool ZavovozCloudEditLockMetadata::isExpired(qint64 nowMilliseconds) const
{
    return isExpiredFlag || nowMilliseconds >= expiresAt;
}

QString ZavovozCloudEditLockMetadata::holderLabel() const
{
    if (holderDisplayName) {
        const QString trimmed = TextServices::trimmed(*holderDisplayName);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return holderEmail;
}

} // namespace zavovoz
