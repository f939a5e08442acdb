#pragma once
// Selects and records of the active table: normalised select options and select cell text,
// the select picker's commits and the select field setup, and the fields of the record form
// with creating and updating records. Reached through SpreadsheetStore::records().
// Owned by its store; main thread only.

#include <QtGlobal>

namespace zavovoz {

class SpreadsheetStore;

class StoreRecords {
public:
    explicit StoreRecords(SpreadsheetStore& store);
    StoreRecords(const StoreRecords&) = delete;
    StoreRecords& operator=(const StoreRecords&) = delete;

    // --- select options and select cell text ---

    // --- select field and select cell edits ---

    // --- record detail fields ---

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
