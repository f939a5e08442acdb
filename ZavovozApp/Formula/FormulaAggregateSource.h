#pragma once
// What an aggregate reads: a range of the formula's own table (corners as written), or a
// link reference (a linked-record field's name, optionally a field of the linked table).
// A small value; copy freely, any thread.

#include "Model/CellRange.h"

#include <QString>
#include <optional>

namespace zavovoz {

struct FormulaAggregateSource {
    enum class Kind { range, linkedField };

    Kind kind = Kind::range;
    CellRange range; // range only
    QString linkField; // linkedField only, trimmed as written
    std::optional<QString> targetField; // linkedField only

    static FormulaAggregateSource makeRange(const CellRange& range);
    static FormulaAggregateSource makeLinkedField(QString linkField, std::optional<QString> targetField);

    friend bool operator==(const FormulaAggregateSource&, const FormulaAggregateSource&) = default;
};

} // namespace zavovoz
