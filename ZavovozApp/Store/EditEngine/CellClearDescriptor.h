#pragma once
// One cell of the active table that a bulk clear empties, with the record and field that name
// it in the database when the builder knows them. A value; copy freely, any thread.

#include "Model/CellAddress.h"

#include <QUuid>
#include <optional>

namespace zavovoz {

struct CellClearDescriptor {
    CellAddress address;
    std::optional<QUuid> recordID;
    std::optional<QUuid> fieldID;

    friend bool operator==(const CellClearDescriptor&, const CellClearDescriptor&) = default;
};

} // namespace zavovoz
