#include "Cloud/ZavovozCloudProjectCache.h"

#include "Support/UuidText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zavovoz::cloud {

namespace {

// Seconds from 1970 to 2001-01-01 00:00 UTC, the epoch of the stored date.
constexpr double referenceEpochSeconds = 978'307'200.0;

void removeQuietly(const QString& path) { QFile::remove(path); }

} // namespace

ZavovozCloudProjectCache::ZavovozCloudProjectCache(QString appDataFolder)
    : m_appDataFolder(std::move(appDataFolder))
{
}

QString ZavovozCloudProjectCache::cloudProjectCacheDirectory() const
{
    return QDir(m_appDataFolder).filePath(QStringLiteral("Cloud/ProjectCache"));
}

QString ZavovozCloudProjectCache::entryPath(const QUuid& projectID) const
{
    return QDir(cloudProjectCacheDirectory()).filePath(UuidText::format(projectID) + QStringLiteral(".json"));
}

std::optional<ZavovozCloudCachedProject> ZavovozCloudProjectCache::loadCachedCloudProject(const QUuid& projectID) const
{
    const QString path = entryPath(projectID);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    ZavovozCloudCachedProject entry;
    try {
        entry = decodeCloudJson<ZavovozCloudCachedProject>(bytes);
    } catch (const CloudDecodingError&) {
        removeQuietly(path);
        return std::nullopt;
    }
    const bool usable = entry.cacheFormatVersion == 1 && entry.projectID == projectID && entry.projectSchemaVersion <= 5
        && entry.version > 0;
    if (!usable) {
        removeQuietly(path);
        return std::nullopt;
    }
    return entry;
}

void ZavovozCloudProjectCache::saveCachedCloudProject(
    const QUuid& projectID, qint64 version, const Workbook& workbook) const
{
    ZavovozCloudCachedProject entry;
    entry.projectID = projectID;
    entry.version = version;
    entry.savedAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceEpochSeconds;
    entry.payload = workbook;
    if (!QDir().mkpath(cloudProjectCacheDirectory()))
        throw ZavovozError(QStringLiteral("The cloud project cache folder could not be created."));
    // A reader sees the old entry or the new one, never a part.
    QSaveFile file(entryPath(projectID));
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeCloudJson(entry)) < 0 || !file.commit())
        throw ZavovozError(QStringLiteral("The cloud project cache entry could not be written."));
}

void ZavovozCloudProjectCache::removeCachedCloudProject(const QUuid& projectID) const
{
    const QString path = entryPath(projectID);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw ZavovozError(QStringLiteral("The cloud project cache entry could not be removed."));
}

void ZavovozCloudProjectCache::removeCloudProjectCache(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        throw ZavovozError(QStringLiteral("The cloud project cache could not be removed."));
}

} // namespace zavovoz::cloud
