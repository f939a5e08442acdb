// The record form's fields and its writes on a project open from its file: where a new record
// goes, that an update writes only what changed and links by record id, and that a refused
// value is reported; read back from the file after saving.

#include "StoreRecordsFixture.h"

#include "Store/Models/GridSessionModel.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// Takes the record form through its round trip: recordViewFields supplies the fields, a
// RecordFormValues carries them back, and createRecord or updateRecord writes them. SetUp already
// opens the plain Tasks table, and a test that needs another shape opens its own sheets over it.
// Tests with links must call openWithOwners first, because it fills the three person ids that the
// expectations compare against.
class StoreRecordsForm : public StoreRecordsFixture {
protected:
    static constexpr qint64 owner = 7;

    // Tasks with an Owner link to People, whose names repeat and hold a comma; Pen's owners are
    // "Acme, Inc." and the second "Sam", Cup's the first "Sam".
    void openWithOwners()
    {
        SpreadsheetSheet people
            = typedTable(QStringLiteral("People"), { { QStringLiteral("Name"), SheetColumnType::text } });
        const QStringList names { QStringLiteral("Acme, Inc."), QStringLiteral("Sam"), QStringLiteral("Sam") };
        // Row 1 is the header, so index 0 lands on row 2. The two Sams end up in rows 3 and 4,
        // where their ids are read below.
        for (qsizetype i = 0; i < names.size(); ++i)
            people.mutableCells().insert(CellAddress(i + 2, 1), Cell::fromRawValue(names.at(i)));
        people.ensureStableIdentifiers();
        SpreadsheetSheet tasks = tasksTable();
        tasks.setColumnCountHint(owner);
        tasks.setFieldName(owner, QStringLiteral("Owner"));
        tasks.mutableColumnTypes().insert(owner, SheetColumnType::linkedRecord);
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(people.id(), std::nullopt, true, people.fieldID(1));
        tasks.mutableFieldOptions().insert(owner, link);
        // Has to come after the Owner column is added, so that the column has a field id for the
        // links passed to open.
        tasks.ensureStableIdentifiers();
        acme = *people.recordID(2);
        firstSam = *people.recordID(3);
        secondSam = *people.recordID(4);
        open(tasks, { people },
            { WorkbookRecordLink { *tasks.recordID(2), *tasks.fieldID(owner), { acme, secondSam } },
                WorkbookRecordLink { *tasks.recordID(3), *tasks.fieldID(owner), { firstSam } } });
    }

    // The form's values as the form seeds them from the fields.
    static RecordFormValues formOf(const QList<RecordViewField>& fields)
    {
        // The links part stays empty. A link field therefore comes back as its display text with
        // no chosen ids, which an update has to recognise as unchanged.
        RecordFormValues values;
        for (const RecordViewField& field : fields)
            values.texts.insert(field.id, field.value);
        return values;
    }

    // The target ids of the Owner link on that row, in stored order, or an empty list when none
    // starts there. Tasks must be the workbook's first sheet.
    QList<QUuid> linksOf(const Workbook& workbook, qint64 row) const
    {
        const SpreadsheetSheet& tasks = workbook.sheets().first();
        for (const WorkbookRecordLink& link : workbook.recordLinks()) {
            if (link.sourceRecordID == tasks.recordID(row) && link.sourceFieldID == tasks.fieldID(owner))
                return link.targetRecordIDs;
        }
        return {};
    }

    // Loads through a second repository object on the same library file, so the checks see what
    // was written and not the store's memory.
    Workbook savedWorkbook()
    {
        save();
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(projectID);
    }

    QUuid recordAt(qint64 row) const { return *table().recordID(row); }

    QUuid acme;
    QUuid firstSam;
    QUuid secondSam;
};

} // namespace

TEST_F(StoreRecordsForm, FieldsFollowTheColumnsWithANameOrData)
{
    // Column 7 is left with neither name nor data, column 8 has just a placeholder name, and
    // column 9 has a real name but a type the form can't edit. Of these three, Made alone is
    // listed at first.
    SpreadsheetSheet tasks = tasksTable();
    tasks.setColumnCountHint(9);
    tasks.setFieldName(8, QStringLiteral("Field 8")); // a placeholder name and no data
    tasks.mutableColumnTypes().insert(9, SheetColumnType::createdAt);
    tasks.setFieldName(9, QStringLiteral("Made"));
    tasks.mutableCells().insert(CellAddress(3, 5), Cell::fromRawValue(QStringLiteral("3.50")));
    tasks.ensureStableIdentifiers();
    open(tasks);

    const QList<RecordViewField> fields = records().recordViewFields(recordAt(3));
    QStringList names;
    QStringList values;
    for (const RecordViewField& field : fields) {
        names.append(field.name);
        values.append(field.value);
        EXPECT_EQ(field.id, fieldOf(field.column));
        EXPECT_EQ(field.isEditable, field.column != 9);
    }
    EXPECT_EQ(names, (QStringList { "Name", "Group", "Tags", "Note", "Count", "Due", "Made" }));
    EXPECT_EQ(values.mid(0, 6), (QStringList { "Cup", "Done", "", "", "3.50", "" }));
    EXPECT_EQ(fields.at(1).type, SheetColumnType::singleSelect);

    // The placeholder column is listed once it holds a value.
    store->editing().setCellValue(QStringLiteral("x"), ViewCell(4, 8));
    // The value went into row 4, yet the field appears for the record in row 3 too: a column is
    // judged by its data in the whole table, so 7 fields become 8.
    EXPECT_EQ(records().recordViewFields(recordAt(3)).size(), 8);
    EXPECT_TRUE(records().recordViewFields(QUuid::createUuid()).isEmpty());

    // A blank form with the group a board column gives it.
    const QList<RecordViewField> blank = StoreRecords::recordViewFields(
        0, RecordFieldValues::blank, { { fieldOf(group), QStringLiteral("Done") } }, table());
    for (const RecordViewField& field : blank)
        EXPECT_EQ(field.value, field.column == group ? QStringLiteral("Done") : QString());
}

TEST_F(StoreRecordsForm, CreatingFillsTheFirstEmptyRowOfTheWholeTable)
{
    // A view that shows only the Done record: the grid's rows are not the table's.
    views().addFilter(group);
    ViewFilterRule rule = activeView().filters.first();
    rule.operation = ViewFilterOperation::equals;
    rule.value = QStringLiteral("Done");
    views().updateFilter(rule);
    const SpreadsheetSheet before = table();

    RecordFormValues values;
    values.texts = { { fieldOf(name), QStringLiteral("Cap") }, { fieldOf(count), QStringLiteral("7") },
        { fieldOf(tags), QStringLiteral("red, blue") }, { fieldOf(note), QStringLiteral("   ") } };
    const RecordWriteResult created = records().createRecord(values, QStringLiteral("Added record"));
    ASSERT_TRUE(created.recordID);
    // The header holds no record, so index 0 is row 2 and index 3 is row 5, the first row after
    // Pen, Cup and Ink. A place counted in the filtered grid, with its single record, would fall
    // on an occupied row.
    EXPECT_EQ(*created.recordID, table().recordIDs().at(3));
    EXPECT_TRUE(created.refusals.isEmpty());
    EXPECT_GE(table().rowCountHint(), 25);
    for (qint64 row = 2; row <= 4; ++row)
        for (qint64 column = name; column <= due; ++column)
            EXPECT_EQ(table().rawValue(row, column), before.rawValue(row, column));
    // "red" takes the spelling of the stored option Red, while "blue" matches none and stays as
    // typed.
    EXPECT_EQ(table().rawValue(5, tags), QStringLiteral("Red, blue"));
    // A text of spaces counts as blank, so no cell is made, not even an empty one.
    EXPECT_FALSE(table().cells().contains(CellAddress(5, note)));
    EXPECT_EQ(store->selectedCell(), ViewCell(5, name));
    EXPECT_EQ(store->statusText(), QStringLiteral("Added record"));
    EXPECT_TRUE(store->undoStack().isEmpty());

    // An emptied row between records is taken first.
    store->editing().setCellValue(QString(), ViewCell(3, name));
    // Row 3 held just a name and a group, so clearing the two frees it. It lies before row 6, the
    // free row after Cap, and is therefore the one used.
    store->editing().setCellValue(QString(), ViewCell(3, group));
    values.texts = { { fieldOf(name), QStringLiteral("Mug") } };
    const RecordWriteResult reused = records().createRecord(values, QStringLiteral("Added record"));
    EXPECT_EQ(reused.recordID, std::optional(recordAt(3)));

    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(columnTexts(saved, name, 5), (QStringList { "Pen", "Mug", "Ink", "Cap" }));
    EXPECT_EQ(saved.rawValue(5, count), QStringLiteral("7"));
    EXPECT_EQ(saved.recordIDs().at(3), *created.recordID);
}

TEST_F(StoreRecordsForm, ANewRecordIsSelectedWhereASortedPageShowsItsRow)
{
    // More records than a table the grid orders from memory; the tenth row is the free one.
    SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"), { { QStringLiteral("Name"), SheetColumnType::text } });
    // Number n goes to row n + 1, so leaving out 9 frees row 10 among filled rows. Two-digit
    // padding makes text order match number order: "Task 02" sorts before "Task 10".
    for (qint64 number = 1; number <= 40; ++number) {
        if (number != 9)
            tasks.mutableCells().insert(CellAddress(number + 1, 1),
                Cell::fromRawValue(QStringLiteral("Task %1").arg(number, 2, 10, QLatin1Char('0'))));
    }
    tasks.setRowCountHint(41);
    tasks.ensureStableIdentifiers();
    open(tasks);
    views().sortByColumn(1, ViewSortDirection::descending);
    const QUuid last = *table().recordID(41);
    // The sorted page may arrive after the sort call has returned. Its first row must be row 41,
    // "Task 40", before the record is created, or the selection would be checked against an older
    // page.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TableDataWindow>& page = store->activeTableDataWindow();
        return page && !page->rows.isEmpty() && page->rows.first().id == last;
    }));

    RecordFormValues values;
    // "Task 99" sorts above "Task 40", so the record's place on the page differs from its table
    // row, 10.
    values.texts = { { *table().fieldID(1), QStringLiteral("Task 99") } };
    const RecordWriteResult created = records().createRecord(values, QStringLiteral("Added record"));
    ASSERT_EQ(created.recordID, table().recordID(10));
    ASSERT_TRUE(store->gridSession().selectedCellKey().has_value());
    EXPECT_EQ(store->gridSession().selectedCellKey()->recordID, *created.recordID);
}

TEST_F(StoreRecordsForm, CreatingWithNothingToWriteCreatesNothing)
{
    struct Case {
        const char* what;
        QHash<QUuid, QString> texts;
        qsizetype refusals;
    };
    const QList<Case> cases {
        { "blank texts", { { fieldOf(name), QStringLiteral(" \n ") } }, 0 },
        { "an unknown field", { { QUuid::createUuid(), QStringLiteral("x") } }, 0 },
        { "a refused number", { { fieldOf(count), QStringLiteral("abc") } }, 1 },
    };
    const SpreadsheetSheet before = table();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->setStatusText(QStringLiteral("Ready"));
        const RecordWriteResult result = records().createRecord({ c.texts, {} }, QStringLiteral("Added record"));
        EXPECT_FALSE(result.recordID);
        EXPECT_EQ(result.refusals.size(), c.refusals);
        EXPECT_EQ(table(), before);
        // Blank texts and unknown fields are dropped silently and the status stays "Ready"; a
        // refusal has to show in it even though no record was made.
        EXPECT_EQ(store->statusText().startsWith(QStringLiteral("Ready")), c.refusals == 0);
    }
}

TEST_F(StoreRecordsForm, AnUnchangedFormChangesNothingAndLinksStayOnTheirRecords)
{
    openWithOwners();
    const Workbook before = store->workbook();
    const ProjectDirtySet dirty = store->projectDirtySet();
    const QList<RecordViewField> fields = records().recordViewFields(recordAt(2));
    ASSERT_EQ(fields.last().column, owner);
    // This text can't be read back into names: split at commas it gives "Acme", "Inc." and "Sam",
    // and "Sam" fits two records. The form returns it untouched, so the update must leave the
    // links as they are.
    EXPECT_EQ(fields.last().value, QStringLiteral("Acme, Inc., Sam"));

    const RecordWriteResult result
        = records().updateRecord(recordAt(2), formOf(fields), QStringLiteral("Updated record"));
    EXPECT_TRUE(result.refusals.isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated record"));
    EXPECT_EQ(store->workbook().sheets(), before.sheets());
    EXPECT_EQ(store->workbook().recordLinks(), before.recordLinks());
    EXPECT_EQ(store->projectDirtySet(), dirty);
    EXPECT_TRUE(store->undoStack().isEmpty());
    EXPECT_TRUE(passes.isEmpty());

    const Workbook saved = savedWorkbook();
    EXPECT_EQ(linksOf(saved, 2), (QList<QUuid> { acme, secondSam }));
    EXPECT_EQ(saved.sheets().at(1).cells(), before.sheets().at(1).cells());
}

TEST_F(StoreRecordsForm, AnUpdateWritesTheChangedFieldsReportsRefusalsAndLinksByID)
{
    openWithOwners();
    const SpreadsheetSheet peopleBefore = store->workbook().sheets().at(1);
    RecordFormValues values = formOf(records().recordViewFields(recordAt(2)));
    values.texts[fieldOf(note)] = QStringLiteral("fragile");
    values.texts[fieldOf(count)] = QStringLiteral("abc");
    values.texts[fieldOf(group)] = QString(); // emptying a field clears it
    values.links[fieldOf(owner)] = { firstSam, QUuid::createUuid() }; // an id of no record is left out

    const RecordWriteResult result = records().updateRecord(recordAt(2), values, QStringLiteral("Updated record"));
    ASSERT_EQ(result.refusals.size(), 1);
    // One bad field doesn't stop the others: Count is reported with its id, name and reason, while
    // Note, Group and Owner are written.
    EXPECT_EQ(result.refusals.first(),
        (RecordWriteResult::Refusal {
            fieldOf(count), QStringLiteral("Count"), QStringLiteral("Number fields only accept numbers") }));
    EXPECT_EQ(
        store->statusText(), QStringLiteral("Updated record · not saved: Count (Number fields only accept numbers)"));
    EXPECT_EQ(table().rawValue(2, note), QStringLiteral("fragile"));
    EXPECT_FALSE(table().cells().contains(CellAddress(2, group)));
    EXPECT_EQ(table().rawValue(2, name), QStringLiteral("Pen"));
    EXPECT_EQ(linksOf(store->workbook(), 2), QList<QUuid> { firstSam });
    ASSERT_EQ(passes.size(), 1); // the written cells reach the automations
    // Compared as sets, so the order of the addresses doesn't matter. Both cell writes arrive in a
    // single pass, and neither the refused Count nor the Owner link is among its cells.
    EXPECT_EQ(QSet<CellAddress>(passes.first().changed.cbegin(), passes.first().changed.cend()),
        (QSet<CellAddress> { CellAddress(2, group), CellAddress(2, note) }));

    const Workbook saved = savedWorkbook();
    EXPECT_EQ(saved.sheets().first().rawValue(2, note), QStringLiteral("fragile"));
    EXPECT_EQ(linksOf(saved, 2), QList<QUuid> { firstSam });
    EXPECT_EQ(saved.sheets().at(1).cells(), peopleBefore.cells()); // no record was made from a name

    // A link text typed without choosing records is refused, not read as names.
    values = formOf(records().recordViewFields(recordAt(3)));
    // formOf sets no links entry for Owner, but the text now differs from the stored "Sam". A
    // changed text without chosen ids is what gets refused.
    values.texts[fieldOf(owner)] = QStringLiteral("Nobody");
    const RecordWriteResult typed = records().updateRecord(recordAt(3), values, QStringLiteral("Updated record"));
    ASSERT_EQ(typed.refusals.size(), 1);
    EXPECT_EQ(typed.refusals.first().fieldName, QStringLiteral("Owner"));
    EXPECT_EQ(linksOf(store->workbook(), 3), QList<QUuid> { firstSam });

    // Undo takes the save back, step by step.
    while (!store->undoStack().isEmpty())
        undoLast();
    // With the stack empty, the cells and the links are both back to what they were before the
    // update.
    EXPECT_EQ(table().rawValue(2, note), QString());
    EXPECT_EQ(table().rawValue(2, group), QStringLiteral("Open"));
    EXPECT_EQ(linksOf(store->workbook(), 2), (QList<QUuid> { acme, secondSam }));
}

TEST_F(StoreRecordsForm, UpdatingAGoneRecordChangesNothing)
{
    const SpreadsheetSheet before = table();
    RecordFormValues values;
    values.texts.insert(fieldOf(name), QStringLiteral("x"));
    // No record has this fresh id. An unchanged form still shows "Updated record", but here the
    // status stays as it was and the result carries no id.
    const RecordWriteResult result
        = records().updateRecord(QUuid::createUuid(), values, QStringLiteral("Updated record"));
    EXPECT_FALSE(result.recordID);
    EXPECT_EQ(table(), before);
    EXPECT_EQ(store->statusText(), QStringLiteral("Ready"));
}
