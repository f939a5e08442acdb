#include "Store/Structure/StructuralEdits.h"

namespace zavovoz {

StructuralEdits::StructuralEdits(SpreadsheetStore& store)
    : m_store(store)
{
}

} // namespace zavovoz
