#pragma once
// How a failed save of a cloud project reads, and what the marks it took back fold into, for
// the saves of the open project and the background flushes alike. CloudProjectSaving's own.

#include "Cloud/ZavovozCloudClientError.h"
#include "Persistence/Repository/ProjectDirtySet.h"

#include <optional>

namespace zavovoz::CloudSaveFailures {

// Folds the set a failed save took back under the one marked since; where both speak of
// a cell, the newer mark wins.
ProjectDirtySet mergedDirtySet(const ProjectDirtySet& newer, const ProjectDirtySet& older);

bool isVersionConflict(const cloud::ZavovozCloudClientError& error);
// The service could not take the patch as sent; the whole workbook can repair it at once.
bool isRefusedPatch(const cloud::ZavovozCloudClientError& error);

// What a failed save of a cloud project comes to, tested in this order.
enum class SaveFailure { versionConflict, lockRefused, projectGone, signInLost, tooLarge, other };

SaveFailure saveFailureOf(const std::optional<cloud::ZavovozCloudClientError>& error);

} // namespace zavovoz::CloudSaveFailures
