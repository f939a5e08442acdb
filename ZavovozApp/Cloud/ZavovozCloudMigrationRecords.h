#pragma once
// What moving local projects to the cloud involves and how far it has come: the summary of
// one project measured against the snapshot limit, and the progress of a library move.
// Client-side values the sync bridge fills; never sent. Copy freely, any thread.

#include "Cloud/ZavovozCloudClientError.h"

#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz::cloud {

struct ZavovozCloudMigrationSummary {
    QUuid id;
    QString projectName;
    qint64 tableCount = 0;
    qint64 rowCount = 0;
    qint64 automationCount = 0;
    std::optional<qint64> snapshotByteCount;
    qint64 snapshotSizeLimit = cloudSnapshotByteLimit;
    bool exceedsCloudSnapshotLimit = false;

    // The summary with the limit and whether the measured snapshot is larger than it.
    static ZavovozCloudMigrationSummary measured(const QUuid& id, const QString& projectName, qint64 tableCount,
        qint64 rowCount, qint64 automationCount, std::optional<qint64> snapshotByteCount)
    {
        return { id, projectName, tableCount, rowCount, automationCount, snapshotByteCount, cloudSnapshotByteLimit,
            snapshotByteCount.value_or(0) > cloudSnapshotByteLimit };
    }
    friend bool operator==(const ZavovozCloudMigrationSummary&, const ZavovozCloudMigrationSummary&) = default;
};

struct ZavovozCloudLibraryMigrationProgress {
    enum class ProjectState { waiting, uploading, moved, failed };
    QMap<QUuid, ProjectState> states;
    bool isFinished = false;
    friend bool operator==(const ZavovozCloudLibraryMigrationProgress&, const ZavovozCloudLibraryMigrationProgress&)
        = default;
};

} // namespace zavovoz::cloud
