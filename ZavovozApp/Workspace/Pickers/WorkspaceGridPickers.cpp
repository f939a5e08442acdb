#include "Workspace/Pickers/WorkspaceGridPickers.h"

#include "Workspace/Pickers/DateCellPickerView.h"
#include "Workspace/Pickers/SelectFieldSetupView.h"
#include "Workspace/Pickers/SelectOptionPickerView.h"

namespace zavovoz {

GridPickerViews workspaceGridPickerViews()
{
    GridPickerViews views;
    views.selectOptionPicker = [](SpreadsheetStore& store, const CellAddress& cell, std::function<void()> onClose) {
        return new SelectOptionPickerView(store, cell, std::move(onClose));
    };
    views.datePicker = [](SpreadsheetStore& store, const CellAddress& cell, std::function<void()> onClose) {
        return new DateCellPickerView(store, cell, std::move(onClose));
    };
    views.selectFieldSetup = [](SpreadsheetStore& store, qint64 column, std::function<void()> onClose) {
        return new SelectFieldSetupView(store, column, std::move(onClose));
    };
    return views;
}

} // namespace zavovoz
