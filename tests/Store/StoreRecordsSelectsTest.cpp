// Select cells and fields of a project open from its file: the reads the grid and the picker
// use, the picker's commits and the setup sheet's saves with their undo steps, read back from
// the file after saving.

#include "StoreRecordsFixture.h"

#include "Model/SelectCellText.h"
#include "TestSupport/StoreContextAccess.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// Checks how select cells and their options follow each other: updateSelectCell commits one cell
// together with the column's option list, configureSelectField saves a field's setup, and typed
// edits go through setCellValue. Odd data is put in memory with show, since typing or saving it
// would tidy it. The tests then compare texts and, depending on the case, options, undo steps,
// automation passes and the saved file.
class StoreRecordsSelects : public StoreRecordsFixture {
protected:
    // The table replaces the active one in memory only.
    void show(const SpreadsheetSheet& sheet)
    {
        Workbook workbook = store->workbook();
        workbook.setActiveSheet(sheet);
        storeContext(*store).setWorkbook(workbook);
    }
    QStringList optionLabels(const SpreadsheetSheet& sheet, qint64 column) const
    {
        return StoreFixture::selectLabels(sheet, column);
    }
};

} // namespace

TEST_F(StoreRecordsSelects, ReadsNameSelectCellsTheirOptionsAndTheSetup)
{
    // Stored options with a comma, a blank label and a repeat; the setup and the list show them clean.
    FieldOptions messy;
    const SelectOption red(QUuid::createUuid(), QStringLiteral("Red,Dark"), SelectOptionColorID::coral);
    const SelectOption blue(QUuid::createUuid(), QStringLiteral("Blue"));
    // Two options are left after cleaning: the comma in the first label becomes a space, the blank
    // one goes, and "BLUE" repeats "Blue" when case is ignored. Ids and colours are kept.
    messy.select = SelectFieldOptions({ red, SelectOption(QUuid::createUuid(), QStringLiteral(" ")), blue,
        SelectOption(QUuid::createUuid(), QStringLiteral("BLUE")) });
    // Put in memory: a save would clean the stored list.
    SpreadsheetSheet sheet = table();
    sheet.mutableFieldOptions().insert(tags, messy);
    // Split at commas this gives "blue", "Red", "Dark" and "zzz". Just "blue" matches a stored
    // label, regardless of case; "Red,Dark" is never met as one piece.
    sheet.mutableCells().insert(CellAddress(2, tags), Cell::fromRawValue(QStringLiteral("blue, Red,Dark, zzz")));
    sheet.mutableColumnTypes().insert(7, SheetColumnType::singleSelect);
    sheet.setColumnCountHint(7);
    sheet.ensureStableIdentifiers();
    show(sheet);

    struct Case {
        qint64 row;
        qint64 column;
        bool select;
    };
    // Row 1 is the header. Row 9 lies below the records yet still counts, since the column's type
    // decides; column 8 lies past the sheet's 7 columns.
    for (const Case& c : { Case { 1, group, false }, Case { 2, group, true }, Case { 9, tags, true },
             Case { 2, name, false }, Case { 2, 8, false } }) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.column).toStdString());
        EXPECT_EQ(records().isSelectCell(TableCell(TableRow(c.row), c.column)), c.select);
    }
    EXPECT_EQ(records().selectOptions(tags),
        (QList<SelectOption> { SelectOption(red.id, QStringLiteral("Red Dark"), SelectOptionColorID::coral), blue }));
    EXPECT_EQ(table().fieldOptions().value(tags), messy); // reading changes nothing
    // Against the stored options as they are: "Red" names no option, "Dark" neither.
    EXPECT_EQ(records().selectedOptionIDs(TableCell(TableRow(2), tags)), QList<QUuid> { blue.id });
    EXPECT_TRUE(records().selectedOptionIDs(TableCell(TableRow(1), tags)).isEmpty());
    EXPECT_TRUE(records().selectedOptionIDs(TableCell(TableRow(2), name)).isEmpty());

    const SelectFieldSetup setup = records().selectFieldSetup(tags);
    EXPECT_EQ(setup.fieldName, QStringLiteral("Tags"));
    EXPECT_TRUE(setup.allowsMultiple);
    EXPECT_EQ(setup.options, records().selectOptions(tags));
    const SelectFieldSetup unnamed = records().selectFieldSetup(7);
    EXPECT_EQ(unnamed.fieldName, QStringLiteral("Field 7"));
    EXPECT_FALSE(unnamed.allowsMultiple);
    EXPECT_FALSE(records().selectFieldSetup(name).allowsMultiple);

    // Without a header row, row 1 is a record and may be a select cell.
    SpreadsheetSheet plain = table();
    plain.setUsesHeaderRow(false);
    show(plain);
    EXPECT_TRUE(records().isSelectCell(TableCell(TableRow(1), group)));
}

TEST_F(StoreRecordsSelects, PickerCommitRewritesTheColumnAsOneUndoStepAndNotifiesAutomations)
{
    store->records().configureSelectField({ tags, QStringLiteral("Tags"), true,
        { SelectOption(QUuid::createUuid(), QStringLiteral("A")),
            SelectOption(QUuid::createUuid(), QStringLiteral("B")) } });
    // "b" is stored as "B", the option's own spelling. The helper also forgets what the setup
    // above left behind, so the single undo step and pass counted below belong to the commit.
    typeColumn(tags, { QStringLiteral("A, B"), QStringLiteral("b"), QString() });
    // A text that names no option (left there by an import, say).
    SpreadsheetSheet withLeftover = table();
    // Written into the sheet directly, because typing "zzz" would make it a new option.
    withLeftover.mutableCells().insert(CellAddress(4, tags), Cell::fromRawValue(QStringLiteral("zzz")));
    Workbook workbook = store->workbook();
    workbook.setActiveSheet(withLeftover);
    storeContext(*store).setWorkbook(workbook);
    const SpreadsheetSheet before = table();
    const SelectOption a = optionLabelled(tags, QStringLiteral("A"));

    // The picker deleted B and selects A on row 5.
    records().updateSelectCell({ a.id }, { a }, TableCell(TableRow(5), tags));
    // The list passed in replaces the old options, and the column is rewritten against it: row 2
    // goes from "A, B" to "A", row 3 loses its lone "B", and row 5 gains "A".
    EXPECT_EQ(columnTexts(table(), tags, 5), (QStringList { "A", "", "", "A" }));
    EXPECT_FALSE(table().cells().contains(CellAddress(3, tags)));
    EXPECT_FALSE(table().cells().contains(CellAddress(4, tags))); // it named no option
    EXPECT_EQ(optionLabels(table(), tags), QStringList { "A" });
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated select"));
    EXPECT_EQ(store->selectedCell(), ViewCell(5, tags));
    ASSERT_EQ(store->undoStack().size(), 1);
    const SheetCommand& step = store->undoStack().last();
    EXPECT_EQ(step.actionName, QStringLiteral("Update Select"));
    // Cleared cells belong to the step and the pass too: rows 3 and 4 are listed although they
    // hold nothing afterwards, so undo can bring "B" and "zzz" back.
    const QSet<CellAddress> rewritten { CellAddress(2, tags), CellAddress(3, tags), CellAddress(4, tags),
        CellAddress(5, tags) };
    EXPECT_EQ(QSet<CellAddress>(step.newCells.keyBegin(), step.newCells.keyEnd()), rewritten);
    ASSERT_EQ(passes.size(), 1);
    EXPECT_EQ(passes.first().before, before);
    EXPECT_EQ(QSet<CellAddress>(passes.first().changed.cbegin(), passes.first().changed.cend()), rewritten);

    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(columnTexts(saved, tags, 5), (QStringList { "A", "", "", "A" }));

    undoLast();
    EXPECT_EQ(columnTexts(table(), tags, 5), (QStringList { "A, B", "B", "zzz", "" }));
    EXPECT_EQ(optionLabels(table(), tags), QStringList { "A" }); // undo gives back cells only
}

TEST_F(StoreRecordsSelects, PickerRelabelsRecoloursClearsAndKeepsOneChoiceInASingleSelect)
{
    const SelectOption open = optionLabelled(group, QStringLiteral("Open"));
    const SelectOption done = optionLabelled(group, QStringLiteral("Done"));

    // Renaming Open in the picker renames it in every cell; undo gives the old texts back.
    SelectOption renamed = open;
    // The copy keeps Open's id, and options are matched by id. That is how a new label is seen as
    // a rename and not as a removal plus an addition.
    renamed.label = QStringLiteral("To do");
    records().updateSelectCell({ done.id, renamed.id }, { renamed, done }, TableCell(TableRow(3), group));
    // Rows 2 and 4 follow the rename. Row 3 was given two ids and ends with "Done" alone, as a
    // single select holds one choice.
    EXPECT_EQ(columnTexts(table(), group, 4), (QStringList { "To do", "Done", "To do" }));
    undoLast();
    EXPECT_EQ(columnTexts(table(), group, 4), (QStringList { "Open", "Done", "Open" }));
    // Undo took back the texts but not the label, so "Open" in rows 2 and 4 now names no option.
    // Typing the column anew below brings cells and options into line again.
    EXPECT_EQ(optionLabels(table(), group), (QStringList { "To do", "Done" }));

    // Only a colour: the options change, no cell, no undo step, no automation.
    typeColumn(group, { QStringLiteral("To do"), QStringLiteral("Done"), QStringLiteral("To do") });
    SelectOption coloured = renamed;
    coloured.colorID = SelectOptionColorID::peach;
    records().updateSelectCell({ coloured.id }, { coloured, done }, TableCell(TableRow(2), group));
    EXPECT_EQ(columnTexts(table(), group, 4), (QStringList { "To do", "Done", "To do" }));
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_TRUE(passes.isEmpty());
    EXPECT_EQ(table().fieldOptions().value(group).select->options.first().colorID, SelectOptionColorID::peach);
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated select"));

    // Clearing a cell's choice removes the cell.
    records().updateSelectCell({}, { coloured, done }, TableCell(TableRow(3), group));
    // An empty id list leaves no empty cell behind, and the step is named "Clear Select" in place
    // of "Update Select".
    EXPECT_FALSE(table().cells().contains(CellAddress(3, group)));
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Clear Select"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared select"));

    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(columnTexts(saved, group, 4), (QStringList { "To do", "", "To do" }));
    EXPECT_EQ(saved.fieldOptions().value(group).select->options.first().colorID, SelectOptionColorID::peach);
}

TEST_F(StoreRecordsSelects, PickerOnAHeaderCellOrAnotherColumnDoesNothing)
{
    const SpreadsheetSheet before = table();
    const SelectOption open = optionLabelled(group, QStringLiteral("Open"));
    // Row 1 is the header and Note isn't a select column, so neither call touches the table, the
    // undo stack or the status.
    records().updateSelectCell({ open.id }, { open }, TableCell(TableRow(1), group));
    records().updateSelectCell({ open.id }, { open }, TableCell(TableRow(2), note));
    EXPECT_EQ(table(), before);
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
}

TEST_F(StoreRecordsSelects, SetupSavesNameChoiceAndOptionsKeepsRemovedLabelsAndUndoesAsOneStep)
{
    typeColumn(tags, { QStringLiteral("Red, Green"), QStringLiteral("green"), QStringLiteral("Blue, red") });
    const SpreadsheetSheet before = table();
    const SelectOption red = optionLabelled(tags, QStringLiteral("Red"));
    SelectOption crimson = red;
    crimson.label = QStringLiteral(" Crimson ");

    // Green removed, Red relabelled, Blue kept; the name left blank.
    const SelectOption blueOption = optionLabelled(tags, QStringLiteral("Blue"));
    records().configureSelectField({ tags, QStringLiteral("  "), true, { crimson, blueOption } });
    EXPECT_EQ(table().rawValue(1, tags), QStringLiteral("Multi select"));
    // Red's cells follow its id to the new label, but Green, dropped from the list, stays in rows
    // 2 and 3 as text. A picker commit differs here: it removes the labels of options that are
    // gone.
    EXPECT_EQ(columnTexts(table(), tags, 4), (QStringList { "Crimson, Green", "Green", "Blue, Crimson" }));
    EXPECT_EQ(optionLabels(table(), tags), (QStringList { "Crimson", "Blue" }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Select field configured"));
    ASSERT_EQ(store->undoStack().size(), 1);
    EXPECT_EQ(store->undoStack().last().actionName, QStringLiteral("Configure Select"));

    // Multiple to single keeps each cell's first label.
    records().configureSelectField({ tags, QStringLiteral("Colour"), false, records().selectOptions(tags) });
    EXPECT_EQ(table().columnType(tags), SheetColumnType::singleSelect);
    // "Crimson, Green" is cut to "Crimson" and "Blue, Crimson" to "Blue". "Green" is the first
    // label of row 3 and stays, although no option bears it.
    EXPECT_EQ(columnTexts(table(), tags, 4), (QStringList { "Crimson", "Green", "Blue" }));
    EXPECT_EQ(table().rawValue(1, tags), QStringLiteral("Colour"));

    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(saved.columnType(tags), SheetColumnType::singleSelect);
    EXPECT_EQ(saved.rawValue(1, tags), QStringLiteral("Colour"));
    EXPECT_EQ(columnTexts(saved, tags, 4), (QStringList { "Crimson", "Green", "Blue" }));

    // Two undos give back the cells, the name, the type and the options as they were.
    undoLast();
    undoLast();
    EXPECT_EQ(table().columnType(tags), SheetColumnType::multiSelect);
    // A setup step restores the type, name and options besides the cells; undoing a picker commit
    // gives back cells alone.
    EXPECT_EQ(table().fieldOptions().value(tags), before.fieldOptions().value(tags));
    EXPECT_EQ(columnTexts(table(), tags, 4), columnTexts(before, tags, 4));
    EXPECT_EQ(table().rawValue(1, tags), QStringLiteral("Tags"));
    const SpreadsheetSheet undone = savedTable();
    EXPECT_EQ(undone.columnType(tags), SheetColumnType::multiSelect);
    EXPECT_EQ(columnTexts(undone, tags, 4), columnTexts(before, tags, 4));
    EXPECT_EQ(optionLabels(undone, tags), optionLabels(before, tags));
}

TEST_F(StoreRecordsSelects, SetupWithoutAHeaderRowNamesTheFieldAndLeavesRowOneAlone)
{
    // Row 1 now holds a record, so the new name can't go into its cell as it does with a header
    // row; it is kept as the field's name instead.
    SpreadsheetSheet plain = table();
    plain.setUsesHeaderRow(false);
    show(plain);
    const QString firstRecord = table().rawValue(1, group);
    records().configureSelectField({ group, QStringLiteral("Stage"), false, records().selectOptions(group) });
    EXPECT_EQ(table().rawValue(1, group), firstRecord);
    EXPECT_EQ(table().fieldName(group), QStringLiteral("Stage"));
}

TEST_F(StoreRecordsSelects, ASingleSelectTypedAfterACommaStoresItsLabel)
{
    // The empty piece before the comma is skipped, and "done" takes the option's spelling. In the
    // next edit the first piece that isn't blank is "Later": it becomes a new option after Open
    // and Done, and the rest is dropped.
    store->editing().setCellValue(QStringLiteral(",done"), ViewCell(3, group));
    EXPECT_EQ(table().rawValue(3, group), QStringLiteral("Done"));
    store->editing().setCellValue(QStringLiteral(" , ,Later, Open"), ViewCell(4, group));
    EXPECT_EQ(table().rawValue(4, group), QStringLiteral("Later"));
    EXPECT_TRUE(store->statusText().startsWith(QStringLiteral("Edited ")));
    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(columnTexts(saved, group, 4), (QStringList { "Open", "Done", "Later" }));
    EXPECT_EQ(optionLabels(saved, group), (QStringList { "Open", "Done", "Later" }));
}

TEST_F(StoreRecordsSelects, PickerCommitRemovesTextsThatNamedNoOptionEvenWhenThePickerAddsOne)
{
    // Row 3 holds a label no option has; the picker adds an option of that very label.
    SpreadsheetSheet leftover = table();
    leftover.mutableCells().insert(CellAddress(3, group), Cell::fromRawValue(QStringLiteral("Later")));
    show(leftover);
    const SelectOption open = optionLabelled(group, QStringLiteral("Open"));
    const SelectOption done = optionLabelled(group, QStringLiteral("Done"));
    const SelectOption later(QUuid::createUuid(), QStringLiteral("later"));
    records().updateSelectCell({ later.id }, { open, done, later }, TableCell(TableRow(2), group));
    // Cell texts are judged by the options as they were before the commit. "Later" in row 3
    // matched none of them, so it is removed and not taken for the new option "later", though the
    // two differ in case alone.
    EXPECT_EQ(columnTexts(table(), group, 4), (QStringList { "later", "", "Open" }));
    EXPECT_FALSE(table().cells().contains(CellAddress(3, group)));
    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(columnTexts(saved, group, 4), (QStringList { "later", "", "Open" }));
}

TEST_F(StoreRecordsSelects, TypedSelectEditsUseTheSameRules)
{
    // Pieces are trimmed, "red" takes the spelling of the stored Red, the second "red" is dropped
    // as a repeat, and the unknown "GREEN" becomes an option as typed.
    store->editing().setCellValue(QStringLiteral("red, GREEN ,red"), ViewCell(2, tags));
    EXPECT_EQ(table().rawValue(2, tags), QStringLiteral("Red, GREEN"));
    // Nothing is left once the blank pieces are dropped, so the edit counts as clearing: the cell
    // is removed and the status says "Cleared", not "Edited".
    store->editing().setCellValue(QStringLiteral(" , "), ViewCell(3, group));
    EXPECT_FALSE(table().cells().contains(CellAddress(3, group)));
    EXPECT_TRUE(store->statusText().startsWith(QStringLiteral("Cleared ")));
    EXPECT_EQ(optionLabels(savedTable(), tags), (QStringList { "Red", "GREEN" }));
}
