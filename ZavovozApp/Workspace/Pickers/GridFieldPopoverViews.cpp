#include "Workspace/Pickers/GridFieldPopoverViews.h"

#include "Workspace/Pickers/ButtonFieldSetupView.h"
#include "Workspace/Pickers/LinkedRecordFieldSetupView.h"
#include "Workspace/Pickers/LinkedRecordPickerView.h"
#include "Workspace/Pickers/LookupFieldSetupView.h"

namespace zavovoz {

QWidget* GridFieldPopoverViews::linkedRecordPicker(
    SpreadsheetStore& store, const CellAddress& cell, std::function<void()> onClose)
{
    return new LinkedRecordPickerView(LinkedRecordPickerView::cellSource(store, cell), std::move(onClose));
}

bool GridFieldPopoverViews::offersFieldSetup(SheetColumnType type) const
{
    switch (type) {
    case SheetColumnType::linkedRecord:
    case SheetColumnType::lookup:
    case SheetColumnType::button:
        return true;
    // TODO(select set-up): single and multiple select fields have no set-up view yet; when it
    // exists, answer true here and make it in fieldSetup below.
    default:
        return false;
    }
}

// The dispatch point: which set-up a field of `type` gets. A new column of such a type, a type
// change from the header menu and its "Configure ..." entries all come through here.
QWidget* GridFieldPopoverViews::fieldSetup(
    SpreadsheetStore& store, qint64 column, SheetColumnType type, std::function<void()> onClose)
{
    switch (type) {
    case SheetColumnType::linkedRecord:
        return new LinkedRecordFieldSetupView(store, column, std::move(onClose));
    case SheetColumnType::lookup:
        return new LookupFieldSetupView(store, column, std::move(onClose));
    case SheetColumnType::button:
        return new ButtonFieldSetupView(store, column, std::move(onClose));
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
        // TODO(select set-up): the select field set-up opens here (see offersFieldSetup).
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace zavovoz
