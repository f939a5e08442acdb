#include "Store/Models/ZavovozCloudActiveProject.h"

namespace zavovoz {

bool ZavovozCloudActiveProject::hasUsableEditLock() const
{
    return editLock && editLock->heldByCurrentUser && !editLock->hasExpired() && editLock->lockToken
        && !editLock->lockToken->isEmpty();
}

} // namespace zavovoz
