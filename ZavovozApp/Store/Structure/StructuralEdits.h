#pragma once
// Changing the shape of the active table: moving a row, inserting a field column, deleting
// rows and field columns. Each rewrites a copy of the table, commits it in one fixed sequence
// and records one undo step; deletes in a project with linked-record fields are written to
// the project database at once. Reached through SpreadsheetStore::structure().
// Owned by its store; main thread only.

#include <QtGlobal>

namespace zavovoz {

class SpreadsheetStore;

class StructuralEdits {
public:
    explicit StructuralEdits(SpreadsheetStore& store);
    StructuralEdits(const StructuralEdits&) = delete;
    StructuralEdits& operator=(const StructuralEdits&) = delete;

    // --- the shared commit and persistence after deletes ---

    // --- rows ---

    // --- field columns ---

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
