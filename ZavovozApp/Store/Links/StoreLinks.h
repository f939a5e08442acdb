#pragma once
// What a person does with links between tables: the link lists of record cells and their
// relationship changes with the derived-cell refresh and undo, clearing and restoring link
// lists, the field-setup choices, the linked-record picker, record names typed or pasted into
// link cells (matched against every record of the target table), link and lookup field setup,
// and deleting link fields and tables. Reached through SpreadsheetStore::links().
// Owned by its store; main thread only unless a member says otherwise.

#include <QtGlobal>

namespace zavovoz {

class SpreadsheetStore;

class StoreLinks {
public:
    explicit StoreLinks(SpreadsheetStore& store);
    StoreLinks(const StoreLinks&) = delete;
    StoreLinks& operator=(const StoreLinks&) = delete;

    // --- link lookups and record-link lists ---

    // --- relationship changes and the derived-cell refresh ---

    // --- clearing and restoring link lists ---

    // --- field-setup records and choice lists ---

    // --- the linked-record picker ---

    // --- record names and the target table's record index ---

    // --- link text typed or pasted into link cells ---

    // --- link and lookup field setup ---

    // --- deleting link fields and tables ---

    // --- upkeep after deleting records ---

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
