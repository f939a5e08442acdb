#pragma once
// The access a collaborator is invited with: view only, or edit. A value; any thread.

#include <QString>

namespace zavovoz {

enum class ZavovozCloudProjectRole { viewer, editor };

// "viewer" or "editor", as the hosted service reads it.
inline QString zavovozCloudProjectRoleValue(ZavovozCloudProjectRole role)
{
    return role == ZavovozCloudProjectRole::viewer ? QStringLiteral("viewer") : QStringLiteral("editor");
}

} // namespace zavovoz
