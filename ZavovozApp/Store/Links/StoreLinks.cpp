#include "Store/Links/StoreLinks.h"

namespace zavovoz {

StoreLinks::StoreLinks(SpreadsheetStore& store)
    : m_store(store)
{
}

} // namespace zavovoz
