#include "Workspace/Pickers/GridFieldPopoverViews.h"

#include "Model/SheetColumnTypeCapabilities.h"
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
    return zavovoz::fieldSetup(type) != FieldSetup::none;
}

// The dispatch point: which set-up a field of `type` gets. A new column of such a type, a type
// change from the header menu and its "Configure ..." entries all come through here.
QWidget* GridFieldPopoverViews::fieldSetup(
    SpreadsheetStore& store, qint64 column, SheetColumnType type, std::function<void()> onClose)
{
    switch (zavovoz::fieldSetup(type)) {
    case FieldSetup::link:
        return new LinkedRecordFieldSetupView(store, column, std::move(onClose));
    case FieldSetup::lookup:
        return new LookupFieldSetupView(store, column, std::move(onClose));
    case FieldSetup::button:
        return new ButtonFieldSetupView(store, column, std::move(onClose));
    case FieldSetup::select:
        return new SelectFieldSetupView(store, column, std::move(onClose));
    case FieldSetup::none:
        break;
    }
    return nullptr;
}

} // namespace zavovoz
