#pragma once
// The views the grid opens in its popover for cells and fields that need more than typed
// text. They live above the grid, so whoever hosts the grid hands it their makers; a kind with
// no maker opens nothing. Each maker gets the window's store, the cell (as the grid shows it)
// or the column, and the closure that closes the popover and refreshes the grid; it returns
// the new view, which the popover then owns. Values; main thread only.

#include "Model/CellAddress.h"

#include <QtGlobal>
#include <functional>

class QWidget;

namespace zavovoz {

class SpreadsheetStore;

struct GridPickerViews {
    using CellView
        = std::function<QWidget*(SpreadsheetStore& store, const CellAddress& cell, std::function<void()> onClose)>;
    using FieldView = std::function<QWidget*(SpreadsheetStore& store, qint64 column, std::function<void()> onClose)>;

    CellView selectOptionPicker;
    CellView datePicker;
    FieldView selectFieldSetup;
};

} // namespace zavovoz
