#pragma once
// What activating a grid cell does (a double-click, a typed character, Return), decided from
// the cell's field type alone: open a picker, press its button, toggle its checkbox, refuse
// with a status sentence, do nothing, or open the in-cell text editor. The order of the
// checks fixes the precedence: typed text opens the editor on select and date cells but never
// on link, file, button or boolean cells. Pure functions, any thread.

#include "Model/SheetColumnType.h"

#include <QString>
#include <optional>

namespace zavovoz {

enum class CellActivationKind {
    refuseReadOnly,
    linkedRecordPicker,
    filePicker,
    selectOptionPicker,
    datePicker,
    pressButton,
    toggleCheckbox,
    ignore,
    refuseLookup,
    refuseAutomatic,
    refuseNumber,
    textEditor,
};

class CellActivation {
public:
    // `isDataCell`: a record row, not the header row (which is edited as text whatever the
    // type). `initialText`: the text that replaces the cell's, when typing started the edit.
    static CellActivationKind decide(
        bool canEdit, bool isDataCell, SheetColumnType type, const std::optional<QString>& initialText);
    // The status sentence of a refusal; none for the other kinds.
    static std::optional<QString> refusalText(CellActivationKind kind);
};

} // namespace zavovoz
