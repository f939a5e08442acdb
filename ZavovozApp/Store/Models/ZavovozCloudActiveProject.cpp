#include "Store/Models/ZavovozCloudActiveProject.h"

namespace zavovoz {

bool ZavovozCloudActiveProject::hasUsableEditLock() const
{
    return editLock && editLock->heldByCurrentUser && !editLock->isExpired() && editLock->lockToken
        && !editLock->lockToken->isEmpty();
}

} // namespace zavovoz
