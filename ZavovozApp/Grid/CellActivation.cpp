/*
 * Turns the state of a cell and the way its edit began into one action, and gives the sentence to
 * show when that action is a refusal. The checks run from general to specific: edit rights, then
 * header or record row, then field type, where typed text may change the outcome.
 */
#include "Grid/CellActivation.h"

#include "Model/FieldValueValidator.h"

namespace zavovoz {

CellActivationKind CellActivation::decide(
    bool canEdit, bool isDataCell, SheetColumnType type, const std::optional<QString>& initialText)
{
    // Comes before the type, so without edit rights a button is not pressed and no picker opens.
    if (!canEdit)
        return CellActivationKind::refuseReadOnly;
    if (!isDataCell)
        return CellActivationKind::textEditor;
    // An empty text counts as typed too: on a date cell it leads to the editor, not the picker.
    const bool typed = initialText.has_value();
    switch (type) {
    case SheetColumnType::linkedRecord:
        return CellActivationKind::linkedRecordPicker;
    case SheetColumnType::file:
        return CellActivationKind::filePicker;
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
        return typed ? CellActivationKind::textEditor : CellActivationKind::selectOptionPicker;
    case SheetColumnType::date:
        return typed ? CellActivationKind::textEditor : CellActivationKind::datePicker;
    case SheetColumnType::button:
        return CellActivationKind::pressButton;
    case SheetColumnType::boolean:
        return typed ? CellActivationKind::ignore : CellActivationKind::toggleCheckbox;
    case SheetColumnType::lookup:
        return CellActivationKind::refuseLookup;
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        return CellActivationKind::refuseAutomatic;
    case SheetColumnType::number:
        // Empty text passes, so the editor can open on a cleared cell; without typed text there is
        // nothing to validate.
        if (typed && !initialText->isEmpty() && !FieldValueValidator::isAcceptableNumberInput(*initialText))
            return CellActivationKind::refuseNumber;
        return CellActivationKind::textEditor;
    case SheetColumnType::text:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::formula:
        break;
    }
    return CellActivationKind::textEditor;
}

std::optional<QString> CellActivation::refusalText(CellActivationKind kind)
{
    switch (kind) {
    case CellActivationKind::refuseReadOnly:
        return QStringLiteral("This shared sheet is read only");
    case CellActivationKind::refuseLookup:
        return QStringLiteral("Lookup fields are read only");
    case CellActivationKind::refuseAutomatic:
        return QStringLiteral("This field is set automatically");
    case CellActivationKind::refuseNumber:
        return QStringLiteral("Number fields only accept numbers");
    // Covers ignore as well, so a character typed on a checkbox gives no sentence.
    default:
        return std::nullopt;
    }
}

} // namespace zavovoz
