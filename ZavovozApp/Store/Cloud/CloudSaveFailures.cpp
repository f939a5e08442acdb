#include "Store/Cloud/CloudSaveFailures.h"

namespace zavovoz::CloudSaveFailures {

namespace {

bool isLockRefusal(const cloud::ZavovozCloudClientError& error)
{
    return error.kind() == cloud::ZavovozCloudClientError::Kind::server
        && (error.statusCode() == 423 || error.code().startsWith(QLatin1String("edit_lock_")));
}

// The service no longer knows the project: deleted, here or elsewhere.
bool isProjectGone(const cloud::ZavovozCloudClientError& error)
{
    return error.kind() == cloud::ZavovozCloudClientError::Kind::server
        && (error.statusCode() == 404 || error.code() == QLatin1String("project_not_found"));
}

} // namespace

ProjectDirtySet mergedDirtySet(const ProjectDirtySet& newer, const ProjectDirtySet& older)
{
    ProjectDirtySet merged = newer;
    if (older.tableID && newer.tableID && *older.tableID != *newer.tableID) {
        merged.requiresFullSave = true;
        merged.containsCrossTableChanges = true;
    }
    if (!merged.tableID)
        merged.tableID = older.tableID;
    for (const CellAddress& cell : older.changedCells) {
        if (!newer.deletedCells.contains(cell))
            merged.changedCells.insert(cell);
    }
    for (const CellAddress& cell : older.deletedCells) {
        if (!newer.changedCells.contains(cell))
            merged.deletedCells.insert(cell);
    }
    merged.changedViews.unite(older.changedViews);
    merged.changedFields.unite(older.changedFields);
    merged.changedRecords.unite(older.changedRecords);
    merged.requiresFullSave = merged.requiresFullSave || older.requiresFullSave;
    merged.containsCrossTableChanges = merged.containsCrossTableChanges || older.containsCrossTableChanges;
    return merged;
}

bool isVersionConflict(const cloud::ZavovozCloudClientError& error)
{
    return error.kind() == cloud::ZavovozCloudClientError::Kind::server
        && (error.statusCode() == 409 || error.code() == QLatin1String("version_conflict"));
}

bool isRefusedPatch(const cloud::ZavovozCloudClientError& error)
{
    return error.kind() == cloud::ZavovozCloudClientError::Kind::server && error.statusCode() == 400
        && (error.code() == QLatin1String("invalid_request") || error.code() == QLatin1String("invalid_changes"));
}

SaveFailure saveFailureOf(const std::optional<cloud::ZavovozCloudClientError>& error)
{
    using Kind = cloud::ZavovozCloudClientError::Kind;
    if (!error)
        return SaveFailure::other;
    if (isVersionConflict(*error))
        return SaveFailure::versionConflict;
    if (isLockRefusal(*error))
        return SaveFailure::lockRefused;
    if (isProjectGone(*error))
        return SaveFailure::projectGone;
    switch (error->kind()) {
    case Kind::server:
        if (error->statusCode() == 401 || error->code() == QLatin1String("auth_required")
            || error->code() == QLatin1String("unauthorized"))
            return SaveFailure::signInLost;
        if (error->statusCode() == 413 || error->code() == QLatin1String("snapshot_too_large"))
            return SaveFailure::tooLarge;
        return SaveFailure::other;
    case Kind::snapshotTooLarge:
    case Kind::requestTooLarge:
        return SaveFailure::tooLarge;
    case Kind::notConnected:
        return SaveFailure::signInLost;
    case Kind::transport:
    case Kind::missingSnapshot:
    case Kind::invalidResponse:
        break;
    }
    return SaveFailure::other;
}

} // namespace zavovoz::CloudSaveFailures
