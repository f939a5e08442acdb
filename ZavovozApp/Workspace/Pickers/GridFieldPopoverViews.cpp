#include "Workspace/Pickers/GridFieldPopoverViews.h"

#include "Workspace/Pickers/ButtonFieldSetupView.h"
#include "Workspace/Pickers/DateCellPickerView.h"
#include "Workspace/Pickers/FileCellPickerView.h"
#include "Workspace/Pickers/LinkedRecordFieldSetupView.h"
#include "Workspace/Pickers/LinkedRecordPickerView.h"
#include "Workspace/Pickers/LookupFieldSetupView.h"
#include "Workspace/Pickers/SelectFieldSetupView.h"
#include "Workspace/Pickers/SelectOptionPickerView.h"

namespace zavovoz {

QWidget* GridFieldPopoverViews::cellPicker(
    CellPicker kind, SpreadsheetStore& store, const TableCell& cell, std::function<void()> onClose)
{
    switch (kind) {
    case CellPicker::linkedRecord:
        return new LinkedRecordPickerView(LinkedRecordPickerView::cellSource(store, cell), std::move(onClose));
    case CellPicker::selectOption:
        return new SelectOptionPickerView(store, cell, std::move(onClose));
    case CellPicker::date:
        return new DateCellPickerView(store, cell, std::move(onClose));
    case CellPicker::file:
        return new FileCellPickerView(store, cell, std::move(onClose));
    }
    return nullptr;
}

bool GridFieldPopoverViews::offersFieldSetup(SheetColumnType type) const
{
    switch (type) {
    case SheetColumnType::linkedRecord:
    case SheetColumnType::lookup:
    case SheetColumnType::button:
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
        return true;
    case SheetColumnType::text:
    case SheetColumnType::number:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::boolean:
    case SheetColumnType::formula:
    case SheetColumnType::file:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        break;
    }
    return false;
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
        return new SelectFieldSetupView(store, column, std::move(onClose));
    case SheetColumnType::text:
    case SheetColumnType::number:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::boolean:
    case SheetColumnType::formula:
    case SheetColumnType::file:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        break;
    }
    return nullptr;
}

} // namespace zavovoz
