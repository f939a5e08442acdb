#pragma once
// What a field type allows, read from the type's row in the table of field types beside its
// raw value and title: whether the grid's edits of its cells are stored, whether typed and
// pasted text is taken (and why not), whether its text is derived from the link lists or is
// the record's own time, which set-up it has and the kind of value its text is read as.
// A value; pure functions, any thread.

#include "Model/SheetColumnType.h"

#include <QString>
#include <optional>

namespace zavovoz {

struct SheetColumnTypeCapabilities {
    // Cells edited in the grid are written as the project's cell rows and marked for saving;
    // derived, button and timestamp cells have no cell rows.
    bool storedFromGrid = true;
    // A typed value becomes the cell's text; the other types refuse it with their reason.
    bool acceptsTypedText = true;
    // Pasted text is taken into the cell; file cells skip it (attachments come through the
    // picker).
    bool acceptsPaste = true;
    // The cell's text is computed from the link lists (the linked records' names, the looked-up
    // values), never written by a person.
    bool derived = false;
    // The cell shows the record's created or updated time and holds no entered data.
    bool recordTime = false;

    // A person gives the cell's value: a cell stored from the grid, or a link typed or picked.
    // Lookups, buttons and the record times take none.
    bool takesEnteredValues() const { return storedFromGrid || acceptsTypedText; }

    friend bool operator==(const SheetColumnTypeCapabilities&, const SheetColumnTypeCapabilities&) = default;
};

// The set-up a field of the type is configured with beyond its name.
enum class FieldSetup {
    none,
    link,
    lookup,
    button,
    select,
};

// What a cell's text is read as where values are compared, parsed and stored typed.
enum class FieldValueKind {
    text,
    number,
    date,
    boolean,
};

SheetColumnTypeCapabilities capabilities(SheetColumnType type);
FieldSetup fieldSetup(SheetColumnType type);
FieldValueKind valueKind(SheetColumnType type);
// The status text that refuses a typed value; none for the types that accept typed text.
std::optional<QString> typedTextRefusal(SheetColumnType type);

} // namespace zavovoz
