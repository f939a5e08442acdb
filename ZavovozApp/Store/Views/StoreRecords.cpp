#include "Store/Views/StoreRecords.h"

namespace zavovoz {

StoreRecords::StoreRecords(SpreadsheetStore& store)
    : m_store(store)
{
}

} // namespace zavovoz
