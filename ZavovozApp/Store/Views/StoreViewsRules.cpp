#include "Store/Views/StoreViews.h"

#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {
} // namespace zavovoz
