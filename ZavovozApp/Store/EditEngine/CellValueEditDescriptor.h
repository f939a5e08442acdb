#pragma once
// One cell of the active table that a bulk edit writes: the text as entered (the engine
// applies the column's rules) and, when the builder knows them, the record and field that
// name the cell in the database. A value; copy freely, any thread.

#include "Model/CellAddress.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct CellValueEditDescriptor {
    CellAddress address;
    QString rawValue;
    std::optional<QUuid> recordID;
    std::optional<QUuid> fieldID;

    friend bool operator==(const CellValueEditDescriptor&, const CellValueEditDescriptor&) = default;
};

} // namespace zavovoz
