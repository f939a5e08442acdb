#include "Cloud/ZavovozCloudProjectRecords.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "Model/SheetColumnType.h"
#include "Support/TextServices.h"

#include <QDateTime>

namespace zavovoz::cloud {

bool ZavovozCloudEditLockMetadata::hasExpired(qint64 nowMilliseconds) const
{
    return isExpired || nowMilliseconds >= expiresAt;
}

bool ZavovozCloudEditLockMetadata::hasExpired() const { return hasExpired(QDateTime::currentMSecsSinceEpoch()); }

QString ZavovozCloudEditLockMetadata::holderLabel() const
{
    if (holderDisplayName) {
        const QString trimmed = TextServices::trimmed(*holderDisplayName);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return holderEmail;
}

ZavovozCloudSnapshotRequest ZavovozCloudSnapshotRequest::fromWorkbook(
    const Workbook& workbook, const std::optional<QString>& appVersion)
{
    ZavovozCloudSnapshotRequest request;
    bool hasFileField = false;
    for (const SpreadsheetSheet& sheet : workbook.sheets()) {
        for (const SheetColumnType type : sheet.columnTypes()) {
            if (type == SheetColumnType::file) {
                hasFileField = true;
                break;
            }
        }
        if (hasFileField)
            break;
    }
    request.projectSchemaVersion = hasFileField ? 6 : 5;
    request.snapshotFormatVersion = workbook.recordLinks().isEmpty() ? 1 : 2;
    request.createdByAppVersion = appVersion;
    request.payload = SpreadsheetDocument { workbook };
    return request;
}

void ZavovozCloudSnapshotRequest::validateSize() const
{
    const qint64 byteCount = encodeCloudJson(*this).size();
    if (byteCount > cloudSnapshotByteLimit)
        throw ZavovozCloudClientError::snapshotTooLarge(byteCount, cloudSnapshotByteLimit);
}

qint64 snapshotByteCount(const Workbook& workbook, const std::optional<QString>& appVersion)
{
    return encodeCloudJson(ZavovozCloudSnapshotRequest::fromWorkbook(workbook, appVersion)).size();
}

} // namespace zavovoz::cloud
