#pragma once
// Whether an edit records its own undo step, or is part of a larger operation that records one.

namespace zavovoz {

enum class UndoRecording { record, skip };

} // namespace zavovoz
