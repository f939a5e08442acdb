#pragma once
// The save state of one cloud project as the start screen shows it. Any thread.

namespace zavovoz {

enum class CloudProjectSaveStatus { failed, needsReopen, saving, saved, offlinePaused };

} // namespace zavovoz
