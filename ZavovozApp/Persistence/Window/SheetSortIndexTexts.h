#pragma once
// How a column's texts of the sort indexes are laid out, shared by their build and by their
// follow of an edit. SheetSortIndexes' own.

#include "Model/Cell.h"
#include "Persistence/Window/SheetSortIndexes.h"

#include <string>

namespace zavovoz::SheetSortIndexTexts {

// Adds a record's text to a column's texts, and the zero byte after it.
void appendRecordText(SheetSortIndexes::ColumnTexts& texts, qint32 record, const Cell* cell);
// Where the text after the one starting at `at` starts.
size_t nextTextStart(const std::string& text, size_t at);

} // namespace zavovoz::SheetSortIndexTexts
