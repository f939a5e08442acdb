#pragma once
// The door of the operations that change the open project or show another table or view,
// which the document's opening keeps while a library project's whole workbook loads.
// Implemented by SpreadsheetStore; main thread only.

#include <functional>

namespace zavovoz {

class ChangeAdmission {
public:
    virtual ~ChangeAdmission() = default;

    // False means the operation must stop now: it was refused, or `again` (the operation
    // itself with its arguments) runs once the workbook is installed. True at any other time.
    virtual bool admitChange(std::function<void()> again) = 0;
    // False when showing another table or view waits behind the operations that wait for the
    // workbook (`again` runs in their line); true at any other time.
    virtual bool admitNavigation(std::function<void()> again) = 0;
};

} // namespace zavovoz
