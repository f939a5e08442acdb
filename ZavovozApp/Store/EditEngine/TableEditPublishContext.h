#pragma once
// The active table as it was before a bulk edit, taken before the store changed anything in
// memory; the automation pass after publishing compares against it. A value; any thread.

#include "Model/SpreadsheetSheet.h"

namespace zavovoz {

struct TableEditPublishContext {
    SpreadsheetSheet beforeSheet;
};

} // namespace zavovoz
