#include "Store/Links/StoreLinks.h"

namespace zavovoz {

StoreLinks::StoreLinks(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

} // namespace zavovoz
