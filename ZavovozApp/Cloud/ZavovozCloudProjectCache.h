#pragma once
// The last known state of each cloud project opened or saved: one JSON file per project in
// "Cloud/ProjectCache" of the application data folder, written atomically. A damaged, foreign
// or outdated entry reads as absent and is deleted. Holds only the folder; any thread (the
// bridge writes and removes off the main thread, from a copy of the workbook).

#include "Cloud/CloudJson.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz::cloud {

struct ZavovozCloudCachedProject {
    qint64 cacheFormatVersion = 1;
    QUuid projectID;
    qint64 version = 0;
    qint64 projectSchemaVersion = 5;
    double savedAt = 0; // seconds since 2001-01-01 00:00 UTC
    Workbook payload; // the bare workbook, not wrapped

    static auto fields()
    {
        using R = ZavovozCloudCachedProject;
        return std::make_tuple(field("cacheFormatVersion", &R::cacheFormatVersion), field("projectID", &R::projectID),
            field("version", &R::version), field("projectSchemaVersion", &R::projectSchemaVersion),
            field("savedAt", &R::savedAt), field("payload", &R::payload));
    }
    friend bool operator==(const ZavovozCloudCachedProject&, const ZavovozCloudCachedProject&) = default;
};

class ZavovozCloudProjectCache {
public:
    // `appDataFolder`: the application data folder the cache lives under.
    explicit ZavovozCloudProjectCache(QString appDataFolder);

    // "<app data>/Cloud/ProjectCache"; not created.
    QString cloudProjectCacheDirectory() const;
    // "<cache folder>/<UPPER-UUID>.json".
    QString entryPath(const QUuid& projectID) const;
    // The usable entry, or none (an unusable file is deleted; a missing one is not an error).
    std::optional<ZavovozCloudCachedProject> loadCachedCloudProject(const QUuid& projectID) const;
    // Writes the entry atomically, creating the folders; throws ZavovozError on failure.
    void saveCachedCloudProject(const QUuid& projectID, qint64 version, const Workbook& workbook) const;
    // Deletes the project's file; throws when it exists and cannot be deleted.
    void removeCachedCloudProject(const QUuid& projectID) const;
    // Deletes whatever file or folder is at `path`.
    static void removeCloudProjectCache(const QString& path);

private:
    QString m_appDataFolder;
};

} // namespace zavovoz::cloud
