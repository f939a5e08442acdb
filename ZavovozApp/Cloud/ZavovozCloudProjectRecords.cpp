#include "Cloud/ZavovozCloudProjectRecords.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "Model/SheetColumnType.h"
#include "Support/TextServices.h"

#include <QDateTime>
#include <QHashFunctions>

namespace zavovoz::cloud {

namespace {

template <class T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const ZavovozCloudEditLockMetadata& lock, size_t seed)
{
    seed = qHashMulti(seed, lock.acquiredAt, lock.expiresAt, lock.heldByCurrentUser, lock.holderEmail, lock.isExpired,
        lock.renewedAt);
    seed = hashOptional(lock.holderDisplayName, seed);
    return hashOptional(lock.lockToken, seed);
}

size_t qHash(const ZavovozCloudProjectSummary& summary, size_t seed)
{
    seed = qHashMulti(seed, summary.id, summary.name, summary.role, summary.canEdit, summary.canManage,
        summary.latestVersion, summary.updatedAt);
    seed = summary.editLock ? qHashMulti(seed, true, qHash(*summary.editLock)) : qHashMulti(seed, false);
    for (const auto* count :
        { &summary.lastOpenedAt, &summary.rowCount, &summary.tableCount, &summary.automationCount })
        seed = hashOptional(*count, seed);
    return seed;
}

ZavovozCloudProjectSummary ZavovozCloudProjectSummary::mergingMissingDetails(
    const ZavovozCloudProjectSummary& stored, const ZavovozCloudProjectSummary& fresh)
{
    ZavovozCloudProjectSummary merged = fresh;
    for (auto member : { &ZavovozCloudProjectSummary::lastOpenedAt, &ZavovozCloudProjectSummary::rowCount,
             &ZavovozCloudProjectSummary::tableCount, &ZavovozCloudProjectSummary::automationCount }) {
        if (!(merged.*member))
            merged.*member = stored.*member;
    }
    return merged;
}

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

ZavovozCloudSnapshotRequest ZavovozCloudSnapshotRequest::fromWorkbook(const Workbook& workbook)
{
    const QString version = QStringLiteral(ZAVOVOZ_APP_VERSION);
    return fromWorkbook(workbook, version.isEmpty() ? std::nullopt : std::optional<QString>(version));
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
