// Activating a cell: the editor, picker or action its field calls for.
#include "Grid/SpreadsheetGridView.h"

namespace zavovoz {

void SpreadsheetGridView::beginEditingSelectedCell(const std::optional<QString>&) {}

} // namespace zavovoz
