#pragma once
// The makers of the workspace's cell pickers and field set-ups that a grid opens: the select
// option picker, the date picker and the select field set-up. Main thread only.

#include "Grid/GridPickerViews.h"

namespace zavovoz {

GridPickerViews workspaceGridPickerViews();

} // namespace zavovoz
