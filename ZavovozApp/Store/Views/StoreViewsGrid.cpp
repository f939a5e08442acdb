/*
 * Creates the visible grid cache on first read and hands out a reference that a reset makes
 * invalid.
 */
#include "Store/Views/StoreViews.h"

#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {

const VisibleGridCache& StoreViews::visibleGridCache()
{
    if (!m_visibleGridCache)
        m_visibleGridCache.emplace();
    return *m_visibleGridCache;
}

void StoreViews::dropVisibleGridCache() { m_visibleGridCache.reset(); }

void StoreViews::invalidateRecordViewCaches() { }

} // namespace zavovoz
