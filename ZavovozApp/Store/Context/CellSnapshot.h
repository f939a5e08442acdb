#pragma once
// The content of one cell before or after an edit; no value means no cell stood there, and
// applying the snapshot removes the cell. A value; copy freely, any thread.

#include "Model/Cell.h"

#include <optional>

namespace zavovoz {

struct CellSnapshot {
    std::optional<Cell> value;
    friend bool operator==(const CellSnapshot&, const CellSnapshot&) = default;
};

} // namespace zavovoz
