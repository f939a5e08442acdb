#pragma once
// Small tables for the formula tests, written as A1 reference -> raw text.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"

#include <QString>
#include <initializer_list>
#include <utility>

namespace zavovoz::testing {

inline CellAddress at(const char* a1) { return *CellAddress::fromA1Reference(QString::fromUtf8(a1)); }

inline void put(SpreadsheetSheet& sheet, const char* a1, const QString& raw)
{
    sheet.mutableCells().insert(at(a1), Cell::fromRawValue(raw));
}

inline SpreadsheetSheet makeSheet(
    std::initializer_list<std::pair<const char*, QString>> cells, bool usesHeaderRow = false)
{
    SpreadsheetSheet sheet;
    sheet.setUsesHeaderRow(usesHeaderRow);
    for (const auto& [a1, raw] : cells)
        put(sheet, a1, raw);
    sheet.ensureStableIdentifiers();
    return sheet;
}

} // namespace zavovoz::testing
