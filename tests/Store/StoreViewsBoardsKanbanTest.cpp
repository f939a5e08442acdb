// The kanban board of the active view and its operations, on a project opened from its file:
// columns by option, the uncategorized column, card titles and fields, the cache, moving cards
// with their undo, the group field and the Status field, and the record sheet's lines.
#include "BoardsFixture.h"

#include "Store/Editing/CellEditing.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using KanbanBoards = BoardsFixture;

// Exercises the kanban board from the table behind it to the edits made on it. The view's group
// field, hidden options, sorts and visible fields decide how kanbanBoard() sorts records into
// columns; the result is kept and only rebuilt when its key changes. Moves and record sheets write
// cells through the store, so they show up in the next board, in the undo stack and in the saved
// file. In the tables, row 1 holds the field names and the first record is row 2.
TEST_F(KanbanBoards, CardsFallIntoOptionColumnsByFoldedLabelAndTheRestIntoTheLastColumn)
{
    open(boardTable({
        { "Alpha", " to DO ", "n1", "Ann", "P1", "x1" },
        { "", "RÉVIEW", "", "Bob", "P2" },
        { "Gamma", "", "n3" },
        { "Delta", "Someday", "n4" },
        { "Epsilon", "done", "n5" },
        { "Zeta", "Review" },
    }));
    // Reading the file made "Someday" an option; removing it leaves the text naming none.
    Workbook edited = store->workbook();
    // The table, its options and the workbook are edited as copies, so each has to be put back
    // into its owner before the workbook is written to the store.
    SpreadsheetSheet sheet = edited.activeSheet();
    FieldOptions options = sheet.fieldOptions().value(status);
    options.select->options.removeIf([](const SelectOption& option) { return option.label == "Someday"; });
    sheet.mutableFieldOptions().insert(status, options);
    edited.setActiveSheet(sheet);
    storeContext(*store).setWorkbook(edited);
    // The configured list starts with Priority and names the group field: the cards are still
    // titled by Name, and show up to four of the other listed fields (a blank one is missing).
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::kanban;
        view.kanban.groupFieldID = fieldOf(status);
        view.kanban.visibleFieldIDs
            = { fieldOf(priority), fieldOf(status), fieldOf(remark), fieldOf(owner), fieldOf(extra), fieldOf(day) };
        view.kanban.hiddenOptionIDs = { optionOf("Done") };
        view.sorts = { ViewSortRule { QUuid::createUuid(), title, ViewSortDirection::descending } };
    });

    const KanbanBoard& board = kanban().kanbanBoard();
    EXPECT_FALSE(board.needsGroupingField);
    EXPECT_TRUE(board.canAddColumns);
    EXPECT_EQ(board.groupFieldID, fieldOf(status));
    EXPECT_EQ(board.groupFieldName, "Status");
    // Four options were read from the file and Someday was removed. Of the other three, Done is
    // hidden, so To do and Review remain, followed by the uncategorized column.
    ASSERT_EQ(board.columns.size(), 3);
    EXPECT_EQ(board.columns.at(0).id, UuidText::format(optionOf("To do")));
    EXPECT_EQ(board.columns.at(0).groupValue, "To do");
    // The cell holds to DO with spaces around it: matching ignores case and outer spaces, and in
    // the next column also the accent in RÉVIEW. The column still shows the option's own label.
    EXPECT_EQ(titles(board.columns.at(0).cards), QStringList { "Alpha" });
    // Descending by name puts the blank title last.
    EXPECT_EQ(titles(board.columns.at(1).cards), (QStringList { "Zeta", "Record 2" }));
    const KanbanBoardColumn& none = board.columns.at(2);
    // No option stands behind this column, so its ID is made from the group field's ID, and both
    // its option and its group value are empty.
    EXPECT_EQ(none.id, "uncategorized-" + UuidText::format(fieldOf(status)));
    EXPECT_EQ(none.title, "No Status");
    EXPECT_EQ(none.optionID, std::nullopt);
    EXPECT_EQ(none.groupValue, std::nullopt);
    // Gamma has no status and Delta has Someday, which names no option any more; both end up here,
    // in the view's descending order.
    EXPECT_EQ(titles(none.cards), (QStringList { "Gamma", "Delta" }));
    ASSERT_EQ(board.hiddenColumns.size(), 1);
    EXPECT_TRUE(board.hiddenColumns.at(0).isHidden);
    // A hidden column is built with its cards like the others and only listed apart.
    EXPECT_EQ(titles(board.hiddenColumns.at(0).cards), QStringList { "Epsilon" });

    const KanbanCard& alpha = board.columns.at(0).cards.at(0);
    // The card's ID is the record's stable ID, while row is its place in the table.
    EXPECT_EQ(alpha.id, table().recordID(2));
    EXPECT_EQ(alpha.row, 2);
    // Of the six listed fields, Status is skipped as the group field. The next four are Priority,
    // Note, Owner and Extra, which leaves out Due.
    const QList<KanbanCardField> expected = {
        { fieldOf(priority), "Priority", "P1" },
        { fieldOf(remark), "Note", "n1" },
        { fieldOf(owner), "Owner", "Ann" },
        { fieldOf(extra), "Extra", "x1" },
    };
    EXPECT_EQ(alpha.fields, expected);
    // Record 2 has no note: Due, the fifth listed field, does not move up.
    EXPECT_EQ(board.columns.at(1).cards.at(1).fields.size(), 2);
}

TEST_F(KanbanBoards, BoardsWithoutAUsableGroupFieldAskForOne)
{
    // setUp spoils one thing in a board that would work; grouped tells whether a usable group
    // field is left, and columnTitles lists the visible columns expected then.
    struct Case {
        const char* what;
        std::function<void(SheetView&, SpreadsheetSheet&)> setUp;
        bool grouped;
        QStringList columnTitles;
    };
    const QList<Case> cases = {
        { "a grid view", [](SheetView& view, SpreadsheetSheet&) { view.type = SheetViewType::grid; }, false, {} },
        { "no group field", [](SheetView& view, SpreadsheetSheet&) { view.kanban.groupFieldID.reset(); }, false, {} },
        { "a deleted field", [](SheetView& view, SpreadsheetSheet&) { view.kanban.groupFieldID = QUuid::createUuid(); },
            false, {} },
        { "a multiple select",
            [](SheetView&, SpreadsheetSheet& sheet) {
                // The field stays chosen and keeps its options, but only a single select can group
                // a board.
                sheet.mutableColumnTypes().insert(status, SheetColumnType::multiSelect);
            },
            false, {} },
        { "no options", [](SheetView&, SpreadsheetSheet& sheet) { sheet.mutableFieldOptions().remove(status); }, true,
            { "No Status" } },
        { "every option hidden",
            [](SheetView& view, SpreadsheetSheet& sheet) {
                // The options are read into a copy first, then each ID is added to the view's
                // hidden set, which leaves just the uncategorized column visible.
                const FieldOptions options = sheet.fieldOptions().value(status);
                for (const SelectOption& option : options.select->options)
                    view.kanban.hiddenOptionIDs.insert(option.id);
            },
            true, { "No Status" } },
        { "every record placed", [](SheetView&, SpreadsheetSheet&) {}, true, { "To do", "Review", "Done" } },
    };
    for (const Case& c : cases) {
        SpreadsheetSheet sheet = boardTable({ { "Alpha", "To do" } });
        // A reference into the table, so what setUp changes through it is part of the workbook
        // written below. It must not be used after the list of views has been changed.
        SheetView& view = sheet.mutableViews().first();
        view.type = SheetViewType::kanban;
        // Column numbers start at 1 and the list of field IDs at 0, hence the minus one.
        view.kanban.groupFieldID = sheet.fieldIDs().at(status - 1);
        c.setUp(view, sheet);
        // A plain write, without the suppress flag, moves the data revision, so the board of the
        // previous case is not served again.
        storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Book"), { sheet }, 0, {}, {}));
        const KanbanBoard& board = kanban().kanbanBoard();
        EXPECT_EQ(!board.needsGroupingField, c.grouped) << c.what;
        EXPECT_EQ(board.canAddColumns, c.grouped) << c.what;
        QStringList shown;
        for (const KanbanBoardColumn& column : board.columns)
            shown.append(column.title);
        // The last case shows that the uncategorized column is left out when options are visible
        // and every record has a place.
        EXPECT_EQ(shown, c.columnTitles) << c.what;
        if (!c.grouped) {
            // A board that lacks a usable field still offers Status as its name, but gives no ID,
            // even where the view names a field.
            EXPECT_EQ(board.groupFieldName, "Status") << c.what;
            EXPECT_EQ(board.groupFieldID, std::nullopt) << c.what;
        }
    }
}

TEST_F(KanbanBoards, TheBoardIsKeptUntilItsKeyChanges)
{
    open(boardTable({ { "Alpha", "To do" }, { "Beta", "Done" } }));
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::kanban;
        view.kanban.groupFieldID = fieldOf(status);
    });
    // This first read builds the board that is kept: Alpha is the only card in To do.
    ASSERT_EQ(kanban().kanbanBoard().columns.at(0).cards.size(), 1);

    // A write that keeps the store's revisions (as a view switch does) leaves the kept board.
    Workbook quiet = store->workbook();
    SpreadsheetSheet sheet = quiet.activeSheet();
    // Moves Beta, in row 3, to To do in a copy of the workbook, so the kept board and the table
    // will differ by one card.
    sheet.mutableCells().insert(CellAddress(3, status), Cell::fromRawValue(QStringLiteral("To do")));
    quiet.setActiveSheet(sheet);
    // Must come right before the write, which uses the flag up. Without it the data revision would
    // move and the board would be rebuilt at once.
    storeContext(*store).setSuppressWorkbookMutationSideEffects(true);
    storeContext(*store).setWorkbook(quiet);
    // Still one card although the table now has two records in To do: the answer came from the
    // kept board.
    EXPECT_EQ(kanban().kanbanBoard().columns.at(0).cards.size(), 1);

    // The board reads the table again once its key changed; a search narrows no board.
    views().setActiveViewSearchText(QStringLiteral("Alpha"));
    // The new search text changes the key, so Beta appears now. Beta does not match Alpha, which
    // shows that the search is not applied to the cards.
    EXPECT_EQ(kanban().kanbanBoard().columns.at(0).cards.size(), 2);
    store->editing().setCellValue(QStringLiteral("Review"), ViewCell(2, status));
    // Asked for again after the edit, since a board read earlier shows the table as it was then.
    const KanbanBoard& board = kanban().kanbanBoard();
    EXPECT_EQ(titles(board.columns.at(0).cards), QStringList { "Beta" });
    EXPECT_EQ(titles(board.columns.at(1).cards), QStringList { "Alpha" });
    // No record is Done any more, but the column of a visible option stays, empty.
    EXPECT_TRUE(board.columns.at(2).cards.isEmpty());
}

// A board rebuilt after edits, which refills the last board's cards, is the board built
// afresh: cards change columns, lose and gain field values; a copy a reader holds of the last
// board keeps what it showed.
TEST_F(KanbanBoards, ARebuiltBoardIsTheBoardBuiltAfresh)
{
    open(boardTable({ { "Alpha", "To do", "n1", "Ann" }, { "Beta", "To do", "", "Bob" }, { "Gamma", "Done", "n3" } }));
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::kanban;
        view.kanban.groupFieldID = fieldOf(status);
        view.kanban.visibleFieldIDs = { fieldOf(title), fieldOf(remark), fieldOf(owner) };
    });
    // Builds a board directly from the table, without the kept one, to serve as the measure for
    // the rebuilt board. The views are normalized on a copy, so the store's own table is not
    // touched.
    const auto fresh = [&] {
        SpreadsheetSheet copy = table();
        copy.normalizeViews();
        return kanban().buildKanbanBoard(copy, copy.activeView());
    };
    // A copy, not a reference: it shares its lists with the kept board, so the rebuild below has
    // to leave those lists alone.
    const KanbanBoard held = kanban().kanbanBoard();
    EXPECT_EQ(held, fresh());

    // Three edits, then one read: Beta moves to Done, Alpha loses its note and Beta gains one, so
    // cards change both place and number of fields.
    store->editing().setCellValue(QStringLiteral("Done"), ViewCell(3, status));
    store->editing().setCellValue(QString(), ViewCell(2, remark));
    store->editing().setCellValue(QStringLiteral("n2"), ViewCell(3, remark));
    EXPECT_EQ(kanban().kanbanBoard(), fresh());
    // Beta comes before Gamma, as in the table, although it entered the column later.
    EXPECT_EQ(titles(kanban().kanbanBoard().columns.at(2).cards), (QStringList { "Beta", "Gamma" }));
    EXPECT_EQ(titles(held.columns.at(0).cards), (QStringList { "Alpha", "Beta" }));
    // The held copy still shows Alpha with n1 and Ann. Name is the card's title and does not count
    // as a field.
    EXPECT_EQ(held.columns.at(0).cards.at(0).fields.size(), 2);

    // Nobody holds the board now: its lists are refilled in place.
    store->editing().setCellValue(QStringLiteral("Review"), ViewCell(4, status));
    // Beta returns to the column it left, so a list that had shrunk has to grow again.
    store->editing().setCellValue(QStringLiteral("To do"), ViewCell(3, status));
    store->editing().setCellValue(QStringLiteral("Cy"), ViewCell(2, owner));
    const KanbanBoard& rebuilt = kanban().kanbanBoard();
    // Building the fresh board must not disturb the kept one, as rebuilt still refers to it here
    // and in the checks below.
    EXPECT_EQ(rebuilt, fresh());
    EXPECT_EQ(titles(rebuilt.columns.at(0).cards), (QStringList { "Alpha", "Beta" }));
    EXPECT_EQ(titles(rebuilt.columns.at(1).cards), QStringList { "Gamma" });
    // Beta and Gamma have both left Done; a card left over from the last board would show here.
    EXPECT_TRUE(rebuilt.columns.at(2).cards.isEmpty());
}

TEST_F(KanbanBoards, MovingACardWritesTheLabelAndUndoesAsAnEdit)
{
    open(boardTable({ { "Alpha", "To do" }, { "Beta", "Review" } }));
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::kanban;
        view.kanban.groupFieldID = fieldOf(status);
    });
    // The record's ID is taken once and used for every move, since a card is named by its record
    // and not by its row.
    const QUuid alpha = *table().recordID(2);

    // The option decides what is written: the cell gets its label Done, and the text passed as
    // third argument is not used.
    kanban().moveKanbanCard(alpha, optionOf("Done"), QStringLiteral("ignored"));
    EXPECT_EQ(table().rawValue(2, status), "Done");
    EXPECT_EQ(store->statusText(), "Moved card to Done");
    EXPECT_EQ(titles(kanban().kanbanBoard().columns.at(2).cards), QStringList { "Alpha" });
    const SheetCommand move = store->undoStack().last(); // the stack changes under the replay
    // The move is an ordinary step on the undo stack and can be undone by the store's general undo
    // history.
    ASSERT_TRUE(storeAreas(*store).undoHistory().undo(move));
    EXPECT_EQ(table().rawValue(2, status), "To do");

    // Onto the uncategorized column: the cell is cleared.
    kanban().moveKanbanCard(alpha, std::nullopt);
    EXPECT_EQ(table().rawValue(2, status), QString());
    EXPECT_EQ(store->statusText(), "Moved card to no Status");
    // The uncategorized column was not needed while each record had an option; it is now the last
    // one, with Alpha in it.
    EXPECT_EQ(titles(kanban().kanbanBoard().columns.last().cards), QStringList { "Alpha" });

    // A deleted option, or a record that is gone, changes nothing.
    const qsizetype steps = store->undoStack().size();
    // An unknown option is not treated like no option: the cell is neither cleared nor given a
    // text.
    kanban().moveKanbanCard(alpha, QUuid::createUuid());
    kanban().moveKanbanCard(QUuid::createUuid(), optionOf("Done"));
    EXPECT_EQ(table().rawValue(2, status), QString());
    // Neither call leaves an undo step, so a later undo does not meet an empty one.
    EXPECT_EQ(store->undoStack().size(), steps);

    // A second record is moved so that the file is checked for a cleared cell and a written one.
    kanban().moveKanbanCard(*table().recordID(3), optionOf("Done"));
    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(saved.rawValue(2, status), QString());
    EXPECT_EQ(saved.rawValue(3, status), "Done");
}

TEST_F(KanbanBoards, ChoosingTheGroupFieldAndAddingTheStatusField)
{
    // ViewsFixture's table: Group is the single select, Tags a multiple select.
    EXPECT_EQ(
        kanban().kanbanGroupFieldChoices(), (QList<KanbanFieldChoice> { { fieldOf(group), "Group", false, true } }));

    const SheetView before = activeView();
    kanban().setKanbanGroupField(fieldOf(tags));
    EXPECT_EQ(store->statusText(), "Choose a Single select field");
    // Tags is a multiple select and is refused; the whole view stays as it was.
    EXPECT_EQ(activeView(), before);

    // An option ID that belongs to no option stands in for one left from an earlier group field;
    // choosing a field must empty this set.
    editActiveView([&](SheetView& view) { view.kanban.hiddenOptionIDs = { QUuid::createUuid() }; });
    kanban().setKanbanGroupField(fieldOf(group));
    EXPECT_EQ(store->statusText(), "Updated Kanban group");
    // Choosing a group field only prepares the board: the view remains a grid.
    EXPECT_EQ(activeView().type, SheetViewType::grid);
    EXPECT_TRUE(activeView().kanban.hiddenOptionIDs.isEmpty());
    // No fields were configured for the cards, so a default list is filled in, in table order and
    // without the group field.
    EXPECT_EQ(activeView().kanban.visibleFieldIDs,
        (QList<QUuid> { fieldOf(name), fieldOf(tags), fieldOf(note), fieldOf(count) }));
    EXPECT_TRUE(kanban().kanbanGroupFieldChoices().first().isSelected);
    // A configured list only loses the group field.
    editActiveView([&](SheetView& view) { view.kanban.visibleFieldIDs = { fieldOf(note), fieldOf(group) }; });
    kanban().setKanbanGroupField(fieldOf(group));
    // Group is taken out, and the default fields are not added back to a list that was already
    // configured.
    EXPECT_EQ(activeView().kanban.visibleFieldIDs, QList<QUuid> { fieldOf(note) });

    // Column 4 (Note) is an unused placeholder once its name is the placeholder's.
    store->editing().setCellValue(QStringLiteral("Field 4"), ViewCell(1, note));
    // Takes over column 4, whose header was just set to the placeholder name, so the table keeps
    // its six columns.
    kanban().addKanbanStatusField();
    EXPECT_EQ(store->statusText(), "Added Status field");
    EXPECT_EQ(table().columnCountHint(), 6);
    EXPECT_EQ(table().fieldName(note), "Status");
    // Unlike choosing a group field, adding the Status field also turns the view into a kanban
    // board.
    EXPECT_EQ(activeView().type, SheetViewType::kanban);
    EXPECT_EQ(activeView().kanban.groupFieldID, fieldOf(note));
    EXPECT_EQ(kanban().kanbanBoard().columns.first().title, "To do");

    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(saved.columnType(note), SheetColumnType::singleSelect);
    // The new field brings its own three options, and the board shows them as columns before any
    // record uses one.
    EXPECT_EQ(selectLabels(saved, note), (QStringList { "To do", "In progress", "Done" }));
    EXPECT_EQ(saved.activeView().kanban.groupFieldID, fieldOf(note));

    // Showing a hidden option's column again.
    const QUuid done = saved.fieldOptions().value(note).select->options.at(2).id;
    // Done is the third option, looked up in the saved table; hiding it gives the next call a
    // column to bring back.
    editActiveView([&](SheetView& view) { view.kanban.hiddenOptionIDs = { done }; });
    ASSERT_EQ(kanban().kanbanBoard().hiddenColumns.size(), 1);
    // The change is passed as a function and applied to the active view; it removes the option
    // from the hidden set.
    kanban().updateActiveKanbanView([&](SheetView& view) { view.showKanbanOption(done); });
    EXPECT_TRUE(kanban().kanbanBoard().hiddenColumns.isEmpty());
}

TEST_F(KanbanBoards, TheRecordSheetListsFieldsInUseWithTheirTextsAndWhetherTheyAreEditable)
{
    // Only three values are given, so Due is empty but in use by its name.
    SpreadsheetSheet sheet = boardTable({ { "Alpha", "Review", "=1+1" } });
    // Owner and Priority become record times, which the store fills in itself; that is why they
    // are expected as not editable.
    sheet.mutableColumnTypes().insert(owner, SheetColumnType::updatedAt);
    sheet.mutableColumnTypes().insert(priority, SheetColumnType::createdAt);
    // Extra is column 6 and has no values, so with the name Field 6 it counts as an unused
    // placeholder and must be missing from the list.
    sheet.setFieldName(extra, QStringLiteral("Field 6"));
    open(sheet);
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::kanban;
        view.kanban.groupFieldID = fieldOf(status);
    });

    const QList<KanbanRecordField> fields = kanban().kanbanRecordFields(*table().recordID(2));
    // The record's times are whatever the store keeps in their cells.
    const QString updated = table().rawValue(2, owner);
    // Read back from the table because the time depends on when the test runs.
    const QString created = table().rawValue(2, priority);
    // Note is given as the formula =1+1 and not as its result 2, because this is the text the
    // sheet lets the user edit.
    const QList<KanbanRecordField> expected = {
        { fieldOf(title), title, "Name", "Alpha", SheetColumnType::text, true },
        { fieldOf(status), status, "Status", "Review", SheetColumnType::singleSelect, true },
        { fieldOf(remark), remark, "Note", "=1+1", SheetColumnType::text, true },
        { fieldOf(owner), owner, "Owner", updated, SheetColumnType::updatedAt, false },
        { fieldOf(priority), priority, "Priority", created, SheetColumnType::createdAt, false },
        { fieldOf(day), day, "Due", "", SheetColumnType::date, true },
    };
    EXPECT_EQ(fields, expected);
    // An unknown record gives an empty list, not a list of blank fields.
    EXPECT_TRUE(kanban().kanbanRecordFields(QUuid::createUuid()).isEmpty());

    const KanbanBoard& board = kanban().kanbanBoard();
    // A new record's sheet starts with the value of the column it is opened from: Status is the
    // second field and gets Review, the rest are blank.
    QList<KanbanRecordField> inReview = kanban().newKanbanRecordFields(board.columns.at(1));
    EXPECT_EQ(inReview.at(1).value, "Review");
    EXPECT_EQ(inReview.at(0).value, QString());
    // A column without a group value, like the uncategorized one, leaves Status blank.
    EXPECT_EQ(kanban().newKanbanRecordFields(KanbanBoardColumn {}).at(1).value, QString());
}

TEST_F(KanbanBoards, TheRecordSheetSavesThroughTheRecordWrite)
{
    // The second record is empty on purpose, so row 3 is free between Alpha and Gamma.
    open(boardTable({ { "Alpha", "To do" }, {}, { "Gamma", "Done" } }));
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::kanban;
        view.kanban.groupFieldID = fieldOf(status);
    });
    // Turns the lines a sheet shows into the values it would send back, keyed by field ID. Used
    // unchanged, it stands for a sheet saved without any edit.
    const auto formOf = [](const QList<KanbanRecordField>& fields) {
        RecordFormValues values;
        for (const KanbanRecordField& field : fields)
            values.texts.insert(field.id, field.value);
        return values;
    };

    // Only blank texts besides the column's value: the empty row between records is taken.
    RecordFormValues blank = formOf(kanban().newKanbanRecordFields(KanbanBoardColumn {}));
    // A sheet with nothing filled in adds no record: the result has no ID and row 3 stays empty.
    EXPECT_EQ(kanban().addKanbanRecord(blank).recordID, std::nullopt);
    EXPECT_EQ(table().rawValue(3, title), QString());
    // The second column is Review, so this form already carries that status; only the name is
    // added by hand.
    RecordFormValues beta = formOf(kanban().newKanbanRecordFields(kanban().kanbanBoard().columns.at(1)));
    beta.texts.insert(fieldOf(title), QStringLiteral("Beta"));
    const RecordWriteResult added = kanban().addKanbanRecord(beta);
    // The new record takes the ID that row 3 now has, so the caller can find it without searching.
    EXPECT_EQ(added.recordID, table().recordID(3));
    EXPECT_EQ(store->statusText(), "Added record");
    EXPECT_EQ(table().rawValue(3, status), "Review");
    EXPECT_EQ(titles(kanban().kanbanBoard().columns.at(1).cards), QStringList { "Beta" });

    // An unchanged sheet writes nothing; a changed note is one step to undo.
    const QUuid alpha = *table().recordID(2);
    // Counted after Beta was added, so only the updates below can change the number.
    const qsizetype steps = store->undoStack().size();
    // Sends back exactly what the sheet showed. The status text still says Updated card, although
    // no undo step is made.
    kanban().updateKanbanRecord(alpha, formOf(kanban().kanbanRecordFields(alpha)));
    EXPECT_EQ(store->undoStack().size(), steps);
    EXPECT_EQ(store->statusText(), "Updated card");
    RecordFormValues edited = formOf(kanban().kanbanRecordFields(alpha));
    edited.texts.insert(fieldOf(remark), QStringLiteral("urgent"));
    kanban().updateKanbanRecord(alpha, edited);
    EXPECT_EQ(table().rawValue(2, remark), "urgent");
    // The form holds every field, but only the note differs, and the whole save is a single undo
    // step.
    EXPECT_EQ(store->undoStack().size(), steps + 1);

    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(saved.rawValue(3, title), "Beta");
    EXPECT_EQ(saved.rawValue(3, status), "Review");
    EXPECT_EQ(saved.rawValue(2, remark), "urgent");
    // Gamma is still in row 4: Beta filled the empty row and no row was inserted.
    EXPECT_EQ(saved.rawValue(4, title), "Gamma");
}

} // namespace
} // namespace zavovoz::testing
