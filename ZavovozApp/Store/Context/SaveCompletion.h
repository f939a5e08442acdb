#pragma once
// Whether a save started now is waited for (a flush before closing or quitting) or runs in
// the background while the caller goes on. A value; any thread.

namespace zavovoz {

enum class SaveCompletion { inBackground, awaited };

} // namespace zavovoz
