#pragma once
// The access a collaborator is invited with: the client's role. A value; any thread.

#include "Cloud/ZavovozCloudSharingRecords.h"

#include <QString>

namespace zavovoz {

using ZavovozCloudProjectRole = cloud::ZavovozCloudProjectRole;

// "viewer" or "editor", as the hosted service reads it.
inline QString zavovozCloudProjectRoleValue(ZavovozCloudProjectRole role) { return cloud::rawValue(role); }

} // namespace zavovoz
