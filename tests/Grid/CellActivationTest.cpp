/*
 * Calls the static decide and refusalText functions of CellActivation directly, so the tests need
 * no window and share no state. The first test keeps both leading flags true and varies the column
 * type and the typed text; the second clears the flags and runs through the types from
 * allSheetColumnTypes().
 */
#include "Grid/CellActivation.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using Kind = CellActivationKind;

TEST(CellActivation, EachFieldTypeChoosesItsEditorByThePrecedenceOfTheChecks)
{
    struct Case {
        SheetColumnType type;
        // Empty means the cell was activated without typing, which is not the same as typing an
        // empty string: a boolean with none toggles, while "x" is ignored.
        std::optional<QString> typed;
        Kind kind;
    };
    const std::optional<QString> none;
    const QList<Case> cases {
        { SheetColumnType::text, none, Kind::textEditor },
        { SheetColumnType::text, QStringLiteral("😀"), Kind::textEditor },
        { SheetColumnType::singleSelect, none, Kind::selectOptionPicker },
        { SheetColumnType::multiSelect, QStringLiteral("7"), Kind::textEditor },
        { SheetColumnType::date, none, Kind::datePicker },
        { SheetColumnType::date, QStringLiteral("2"), Kind::textEditor },
        { SheetColumnType::linkedRecord, QStringLiteral("a"), Kind::linkedRecordPicker },
        { SheetColumnType::file, QStringLiteral("a"), Kind::filePicker },
        { SheetColumnType::button, QStringLiteral("a"), Kind::pressButton },
        { SheetColumnType::boolean, none, Kind::toggleCheckbox },
        { SheetColumnType::boolean, QStringLiteral("x"), Kind::ignore },
        { SheetColumnType::lookup, none, Kind::refuseLookup },
        { SheetColumnType::createdAt, QStringLiteral("a"), Kind::refuseAutomatic },
        { SheetColumnType::updatedAt, none, Kind::refuseAutomatic },
        { SheetColumnType::number, QStringLiteral("x"), Kind::refuseNumber },
        { SheetColumnType::number, QStringLiteral("-"), Kind::textEditor },
        { SheetColumnType::number, QStringLiteral(""), Kind::textEditor },
        { SheetColumnType::number, none, Kind::textEditor },
        { SheetColumnType::formula, none, Kind::textEditor },
    };
    for (const Case& c : cases) {
        // The cases share this one line, so the message names the type and typed text that failed.
        EXPECT_EQ(CellActivation::decide(true, true, c.type, c.typed), c.kind)
            << qPrintable(rawValue(c.type)) << " " << qPrintable(c.typed.value_or("<none>"));
    }
}

TEST(CellActivation, TheHeaderRowIsTextAndAReadOnlyProjectRefusesFirst)
{
    for (const SheetColumnType type : allSheetColumnTypes()) {
        // "x" would be refused in a number column and ignored in a boolean one, yet a false second
        // flag gives plain text for each type.
        EXPECT_EQ(CellActivation::decide(true, false, type, QStringLiteral("x")), Kind::textEditor);
        // Both flags are false here, so the result also shows that the read-only check comes
        // before the header one.
        EXPECT_EQ(CellActivation::decide(false, false, type, std::nullopt), Kind::refuseReadOnly);
    }
    EXPECT_EQ(CellActivation::refusalText(Kind::refuseReadOnly), QStringLiteral("This shared sheet is read only"));
    EXPECT_EQ(CellActivation::refusalText(Kind::refuseNumber), QStringLiteral("Number fields only accept numbers"));
    // A kind that opens an editor has no refusal text at all.
    EXPECT_FALSE(CellActivation::refusalText(Kind::textEditor));
}
