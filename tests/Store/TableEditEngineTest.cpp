// The bulk edit engine's cell steps: each field type's rule, growth, the header switch,
// clears, select labels and options, cancellation and the formulas that follow, including a
// rollup of another table read through the links of a real project file.
#include "Store/EditEngine/TableEditEngine.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/FormulaTestSheets.h"
#include "Model/FieldOptions.h"
#include "Model/SelectCellText.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Support/PoolTask.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QThreadPool>

namespace zavovoz::testing {
namespace {

using Engine = TableEditEngine;

// Equal labels are not merged here, so a test can start from a list such as "Open" and "OPEN".
// Each option gets its own ID and no colour.
QList<SelectOption> optionsLabelled(const QStringList& labels)
{
    QList<SelectOption> options;
    for (const QString& label : labels)
        options.append(SelectOption(QUuid::createUuid(), label));
    return options;
}

// A column without options gives an empty list, because the lookup then returns default options
// with no select part.
QStringList labelsOf(const SpreadsheetSheet& sheet, qint64 column)
{
    QStringList labels;
    const FieldOptions options = sheet.fieldOptions().value(column);
    if (options.select) {
        for (const SelectOption& option : options.select->options)
            labels.append(option.label);
    }
    return labels;
}

// One table: column 1 untyped, then one column per type under test.
class EngineCells : public ::testing::Test {
protected:
    // The values are the sheet's column numbers, counted from 1: number is column 2 and text is
    // column 10. A new entry also needs the column count and the loop in SetUp to grow.
    enum Column : qint64 { plain = 1, number, date, boolean, email, url, file, single, multi, text };

    void SetUp() override
    {
        SpreadsheetSheet sheet;
        sheet.setColumnCountHint(10);
        const QList<std::pair<qint64, SheetColumnType>> types { { number, SheetColumnType::number },
            { date, SheetColumnType::date }, { boolean, SheetColumnType::boolean }, { email, SheetColumnType::email },
            { url, SheetColumnType::url }, { file, SheetColumnType::file }, { single, SheetColumnType::singleSelect },
            { multi, SheetColumnType::multiSelect }, { text, SheetColumnType::text } };
        for (const auto& [column, type] : types)
            sheet.mutableColumnTypes().insert(column, type);
        FieldOptions colours;
        // The mixed case lets tests tell the option's spelling from the typed one. The single
        // select column gets no options, so what is typed there has to add its own.
        colours.select = SelectFieldOptions(optionsLabelled({ "Red", "blue" }));
        sheet.mutableFieldOptions().insert(multi, colours);
        // The computed text and the style differ from a fresh cell's, which shows whether an edit
        // replaces the cell or only changes its text. It is put in directly, past the rules, so
        // even the number and file columns hold "old".
        Cell old(QStringLiteral("old"), QStringLiteral("shown"));
        old.setStyle(CellStyle {});
        for (qint64 column = 1; column <= 10; ++column)
            sheet.mutableCells().insert(CellAddress(3, column), old);
        sheet.ensureStableIdentifiers();
        workbook = Workbook(1, QStringLiteral("Book"), { sheet }, 0, {}, {});
    }

    TableEditCellChanges apply(
        const QList<CellValueEditDescriptor>& descriptors, HeaderRowSwitch header = HeaderRowSwitch::never)
    {
        // Changes `workbook` in place and returns what was changed. The empty context offers no
        // other table, so formulas here can use only their own.
        return Engine::applyCellValues(descriptors, workbook, FormulaEvaluationContext::empty(), header);
    }
    // Reads the workbook's current table, so a call after an edit shows the edited content.
    const SpreadsheetSheet& sheet() const { return workbook.activeSheet(); }

    Workbook workbook;
};

TEST_F(EngineCells, EachFieldTypeStoresWhatItsRuleGivesOrRefuses)
{
    struct Case {
        qint64 column;
        QString typed;
        std::optional<QString> stored; // none: refused, the old cell stays; empty: cell removed
        QString reason;
    };
    // Number drops the space and line break around 12.5 but takes neither a decimal comma, nor
    // "inf", which Qt itself would parse, nor a formula. Blank text empties the cell instead of
    // being refused. Date, boolean, email and url keep text that does not fit them. For multi,
    // "red, Blue ,red,," splits into red, Blue, red and two blanks, and becomes "Red, blue".
    const QList<Case> cases {
        { number, " 12.5\n", "12.5", {} },
        { number, "12,5", std::nullopt, Engine::numberRefusal },
        { number, "abc", std::nullopt, Engine::numberRefusal },
        { number, "inf", std::nullopt, Engine::numberRefusal },
        { number, "=1+1", std::nullopt, Engine::numberRefusal },
        { number, "   ", "", {} },
        { file, "report.pdf", std::nullopt, Engine::fileRefusal },
        { date, "not a date", "not a date", {} },
        { boolean, "maybe", "maybe", {} },
        { email, "no at sign", "no at sign", {} },
        { url, "no scheme", "no scheme", {} },
        { text, " spaced ", " spaced ", {} },
        { plain, " 7 ", " 7 ", {} },
        { single, "a, b", "a", {} },
        { multi, "red, Blue ,red,,", "Red, blue", {} },
        { plain, "", "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " in column " + std::to_string(c.column));
        // The case before may have replaced or removed the cell, so "old" is put back first.
        SetUp();
        // A copy, since the edit may replace or remove the cell in the workbook.
        const Cell before = *sheet().cells().cell(CellAddress(3, c.column));
        const TableEditCellChanges changes = apply({ { CellAddress(3, c.column), c.typed, {}, {} } });
        const Cell* now = sheet().cells().cell(CellAddress(3, c.column));
        // A refusal leaves its reason and nothing else: no old or new content for undo, no stored
        // value, and the cell keeps its computed text and style.
        if (!c.stored) {
            ASSERT_EQ(changes.refused.size(), 1);
            EXPECT_EQ(changes.refused.first().reason, c.reason);
            EXPECT_TRUE(changes.oldCells.isEmpty());
            EXPECT_TRUE(changes.newCells.isEmpty());
            EXPECT_TRUE(changes.stored.isEmpty());
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(*now, before);
            continue;
        }
        EXPECT_TRUE(changes.refused.isEmpty());
        ASSERT_EQ(changes.stored.size(), 1);
        EXPECT_EQ(changes.stored.first().value, *c.stored);
        EXPECT_EQ(changes.oldCells.value(CellAddress(3, c.column)).value, before);
        // An empty result takes the cell out of the table altogether, and the new content recorded
        // for it has no value.
        if (c.stored->isEmpty()) {
            EXPECT_EQ(now, nullptr);
            EXPECT_FALSE(changes.newCells.value(CellAddress(3, c.column)).value.has_value());
            continue;
        }
        // A fresh cell: the old computed value and style are not carried over.
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(*now, Cell::fromRawValue(*c.stored));
        EXPECT_EQ(changes.newCells.value(CellAddress(3, c.column)).value, *now);
    }
}

TEST_F(EngineCells, RulesApplyToRecordRowsOnlyAndRefusalsDoNotStopTheRest)
{
    SpreadsheetSheet headed = sheet();
    // Row 1 now holds field names, so the number column takes "Price (EUR)" there and the file
    // column takes "Scans". The file rule still refuses "x.png" in row 3.
    headed.setUsesHeaderRow(true);
    workbook.setActiveSheet(headed);
    const TableEditCellChanges changes
        = apply({ { CellAddress(1, number), "Price (EUR)", {}, {} }, { CellAddress(1, file), "Scans", {}, {} },
            { CellAddress(3, file), "x.png", {}, {} }, { CellAddress(4, number), "8", {}, {} } });
    EXPECT_EQ(sheet().rawValue(1, number), "Price (EUR)");
    EXPECT_EQ(sheet().rawValue(1, file), "Scans");
    EXPECT_EQ(sheet().rawValue(3, file), "old");
    EXPECT_EQ(sheet().rawValue(4, number), "8");
    EXPECT_EQ(
        changes.refused, (QList<TableEditCellChanges::Refusal> { { CellAddress(3, file), Engine::fileRefusal } }));
    // Four values less the refused one; the value listed after the refusal is stored as well.
    EXPECT_EQ(changes.stored.size(), 3);
}

TEST_F(EngineCells, AnEmptyListChangesNothing)
{
    // A full copy, so that a change outside the cells, such as a grown row count, can show up too.
    const Workbook before = workbook;
    const TableEditCellChanges changes = apply({});
    EXPECT_TRUE(changes.oldCells.isEmpty() && changes.newCells.isEmpty());
    EXPECT_EQ(workbook, before);
    EXPECT_TRUE(Engine::applyCellClears({}, workbook, FormulaEvaluationContext::empty()).oldCells.isEmpty());
    EXPECT_EQ(workbook, before);
}

TEST_F(EngineCells, WritingGrowsTheTableAndItsIdentifiers)
{
    SpreadsheetSheet small = sheet();
    small.setRowCountHint(10);
    workbook.setActiveSheet(small);
    // Row 50 takes the row count to 70, twenty rows past the write, while the columns grow only to
    // the 14 that are needed. With no header row, each of the 70 rows has a record ID.
    apply({ { CellAddress(50, 14), "far", {}, {} }, { CellAddress(5, number), "abc", {}, {} } });
    EXPECT_EQ(sheet().rowCountHint(), 70);
    EXPECT_EQ(sheet().columnCountHint(), 14);
    EXPECT_EQ(sheet().recordIDs().size(), 70);
    EXPECT_EQ(sheet().fieldIDs().size(), 14);

    // A refused value does not grow the table.
    apply({ { CellAddress(200, number), "abc", {}, {} } });
    EXPECT_EQ(sheet().rowCountHint(), 70);
}

TEST_F(EngineCells, FirstCellTogetherWithARecordRowSwitchesToAHeaderRowOnlyWhenAllowed)
{
    struct Case {
        QList<const char*> cells;
        HeaderRowSwitch header;
        bool headerBefore;
        bool headerAfter;
    };
    // The switch needs A1 itself together with a cell below row 1. A1 alone is not enough, nor are
    // A2 and B3, nor B1 with B2. The last case shows that `never` does not turn off a header row
    // that is already there.
    const QList<Case> cases {
        { { "A1", "A2" }, HeaderRowSwitch::allowed, false, true },
        { { "A1", "A2" }, HeaderRowSwitch::never, false, false },
        { { "A1" }, HeaderRowSwitch::allowed, false, false },
        { { "A2", "B3" }, HeaderRowSwitch::allowed, false, false },
        { { "B1", "B2" }, HeaderRowSwitch::allowed, false, false },
        { { "B1" }, HeaderRowSwitch::never, true, true },
    };
    for (const Case& c : cases) {
        SetUp();
        SpreadsheetSheet start = sheet();
        start.setUsesHeaderRow(c.headerBefore);
        workbook.setActiveSheet(start);
        QList<CellValueEditDescriptor> descriptors;
        for (const char* a1 : c.cells)
            descriptors.append({ at(a1), QStringLiteral("v"), {}, {} });
        apply(descriptors, c.header);
        EXPECT_EQ(sheet().usesHeaderRow(), c.headerAfter) << c.cells.size() << " cells from " << c.cells.first();
    }

    // A refused descriptor at A1 still counts.
    SetUp();
    SpreadsheetSheet numbers = sheet();
    // Row 1 still counts as a record row while the rules are applied, so the number column refuses
    // "Name". The table gets its header row all the same, and A1 stays empty.
    numbers.mutableColumnTypes().insert(1, SheetColumnType::number);
    workbook.setActiveSheet(numbers);
    apply({ { at("A1"), "Name", {}, {} }, { at("A2"), "3", {}, {} } }, HeaderRowSwitch::allowed);
    EXPECT_TRUE(sheet().usesHeaderRow());
    EXPECT_EQ(sheet().rawValue(1, 1), "");
}

TEST_F(EngineCells, ClearsRecordEveryCellAndRecomputeFormulas)
{
    SpreadsheetSheet withFormula = sheet();
    withFormula.mutableCells().insert(at("A5"), Cell::fromRawValue(QStringLiteral("4")));
    // Column 2 refuses formulas that are typed, so this one is placed in the sheet directly.
    withFormula.mutableCells().insert(at("B6"), Cell::fromRawValue(QStringLiteral("=A5+1")));
    workbook.setActiveSheet(withFormula);
    const qint64 rows = sheet().rowCountHint();

    // A5 feeds the formula in B6, and J9 has never held anything.
    const TableEditCellChanges changes = Engine::applyCellClears(
        { { at("A5"), {}, {} }, { at("J9"), {}, {} } }, workbook, FormulaEvaluationContext::empty());
    EXPECT_EQ(changes.oldCells.value(at("A5")).value, Cell::fromRawValue(QStringLiteral("4")));
    ASSERT_TRUE(changes.oldCells.contains(at("J9"))); // already empty: still recorded
    EXPECT_FALSE(changes.oldCells.value(at("J9")).value.has_value());
    // Only the two cleared addresses are recorded. B6 gets a new computed value but is not part of
    // the edit.
    EXPECT_EQ(changes.newCells.size(), 2);
    EXPECT_FALSE(changes.newCells.value(at("A5")).value.has_value());
    EXPECT_FALSE(sheet().cells().contains(at("A5")));
    // An emptied A5 counts as 0, so =A5+1 gives 1.
    EXPECT_EQ(sheet().cells().cell(at("B6"))->computedValue(), QStringLiteral("1"));
    EXPECT_EQ(sheet().rowCountHint(), rows);
}

TEST_F(EngineCells, AnAddressListedTwiceKeepsTheContentFoundBeforeTheEdit)
{
    // The old content must come from before the first of the two values. If the second overwrote
    // it, undo would bring back "first" instead of "old".
    const TableEditCellChanges changes
        = apply({ { CellAddress(3, plain), "first", {}, {} }, { CellAddress(3, plain), "second", {}, {} } });
    EXPECT_EQ(changes.oldCells.value(CellAddress(3, plain)).value->rawValue, "old");
    EXPECT_EQ(changes.newCells.value(CellAddress(3, plain)).value->rawValue, "second");
}

TEST_F(EngineCells, CancellingLeavesTheWorkbookAsItWas)
{
    const Workbook before = workbook;
    int asked = 0;
    // True at the third question only, so an engine that asked and then carried on would not be
    // stopped by a later one.
    const auto cancelAtThird = [&asked] { return ++asked == 3; };
    // "Green" is not yet an option of the multi select column, so this edit has a field change to
    // leave out as well as cells.
    EXPECT_THROW(Engine::applyCellValues({ { CellAddress(4, multi), "Green", {}, {} }, { at("A4"), "x", {}, {} },
                                             { at("A5"), "y", {}, {} } },
                     workbook, FormulaEvaluationContext::empty(), HeaderRowSwitch::never, cancelAtThird),
        CancellationError);
    EXPECT_EQ(workbook, before);
    // The counter has reached 3 and would never equal it again, so without the reset the clear
    // would run to its end.
    asked = 0;
    EXPECT_THROW(Engine::applyCellClears(
                     { { CellAddress(3, 1), {}, {} }, { CellAddress(3, 2), {}, {} }, { CellAddress(3, 3), {}, {} } },
                     workbook, FormulaEvaluationContext::empty(), cancelAtThird),
        CancellationError);
    EXPECT_EQ(workbook, before);
}

TEST_F(EngineCells, FormulasOfTheEditedTableFollow)
{
    SpreadsheetSheet withFormula = sheet();
    // A7 is still empty here. Writing 21 there has to reach A8, which the edit does not name, and
    // make it 42.
    withFormula.mutableCells().insert(at("A8"), Cell::fromRawValue(QStringLiteral("=A7*2")));
    workbook.setActiveSheet(withFormula);
    apply({ { at("A7"), "21", {}, {} } });
    EXPECT_EQ(sheet().cells().cell(at("A8"))->computedValue(), QStringLiteral("42"));
    // A formula typed through the engine is computed too.
    apply({ { at("A9"), "=A7+1", {}, {} } });
    EXPECT_EQ(sheet().cells().cell(at("A9"))->computedValue(), QStringLiteral("22"));
}

// What is known of a table without formulas carries over an edit that writes none (so that
// the automations' pass over it and that pass's history need not look at every cell again),
// and never over one that writes a formula or starts from content not known so.
TEST_F(EngineCells, AnEditKeepsATableKnownWithoutFormulasOnlyWhileItWritesNone)
{
    struct Case {
        std::string name;
        bool knownBefore;
        QList<CellValueEditDescriptor> values; // none: a clear of A3
        bool knownAfter;
        std::optional<QString> formulaValue; // A9's computed value when it holds a formula
    };
    // " =1" begins with a space and is plain text, so it does not end the knowledge. In the third
    // case "x" is written in the same edit as the formula that reads it, so A9 must be computed
    // after both are in place. The last table has no formula either, but nobody has established
    // that.
    const QList<Case> cases {
        { "plain texts", true, { { at("A4"), "x", {}, {} }, { at("J4"), " =1", {}, {} } }, true, std::nullopt },
        { "a clear", true, {}, true, std::nullopt },
        { "a formula among texts", true, { { at("A4"), "x", {}, {} }, { at("A9"), "=A4&\"!\"", {}, {} } }, false,
            "x!" },
        { "content never looked at", false, { { at("A4"), "x", {}, {} } }, false, std::nullopt },
    };
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.knownBefore) {
            SpreadsheetSheet looked = sheet();
            // Recalculating a table that has no formulas is what records it as free of them.
            FormulaEvaluator::recalculateSheet(looked, FormulaEvaluationContext::empty());
            workbook.setActiveSheet(looked);
            // The knowledge belongs to one revision of the cells, so an edit that changes them has
            // to record it again for the new revision.
            ASSERT_TRUE(registry.isKnownFormulaFree(sheet().id(), sheet().cellsRevision()));
        }
        if (c.values.isEmpty())
            Engine::applyCellClears({ { at("A3"), {}, {} } }, workbook, FormulaEvaluationContext::empty());
        else
            apply(c.values);
        EXPECT_EQ(registry.isKnownFormulaFree(sheet().id(), sheet().cellsRevision()), c.knownAfter);
        // Looks at the cells themselves. In the last case it finds no formula although the
        // registry knows nothing, which keeps the fact and the knowledge of it apart.
        EXPECT_EQ(FormulaEvaluator::sheetHasFormulas(sheet()), c.formulaValue.has_value());
        if (c.formulaValue) {
            EXPECT_EQ(sheet().cells().cell(at("A9"))->computedValue(), *c.formulaValue);
        }
        // The registry is shared by the whole process and outlives the test, so this sheet's entry
        // is taken out.
        registry.removeGraphs({ sheet().id() });
    }
}

TEST(EngineSelectValues, LabelsAndOptions)
{
    struct Case {
        SheetColumnType type;
        QStringList options;
        QString typed;
        QString stored;
        QStringList optionsAfter;
    };
    // Labels are matched without regard to case or accents: " CAFE , cafe" gives the one option
    // with its accent, and "new, NEW" and the accented form add a single option. A single select
    // keeps the first label of "a, b" and adds only that. Equal options such as "Open" and "OPEN"
    // are merged even when the typed text is blank.
    const QList<Case> cases {
        { SheetColumnType::multiSelect, { "Red", "blue" }, "red, Blue ,red,,", "Red, blue", { "Red", "blue" } },
        { SheetColumnType::multiSelect, { "Red", "blue" }, "Green", "Green", { "Red", "blue", "Green" } },
        { SheetColumnType::multiSelect, { "Caf\u00E9" }, " CAFE , cafe\n", "Caf\u00E9", { "Caf\u00E9" } },
        { SheetColumnType::multiSelect, {}, "new, NEW, n\u00E9w", "new", { "new" } },
        { SheetColumnType::singleSelect, {}, "a, b", "a", { "a" } },
        { SheetColumnType::singleSelect, { "Open", "OPEN" }, "", "", { "Open" } },
        { SheetColumnType::singleSelect, { "Open", "OPEN" }, " , ,", "", { "Open" } },
        { SheetColumnType::singleSelect, { "Open", "OPEN" }, "open", "Open", { "Open" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        SpreadsheetSheet sheet;
        sheet.mutableColumnTypes().insert(2, c.type);
        FieldOptions options;
        options.select = SelectFieldOptions(optionsLabelled(c.options));
        // Present only so that the check below can see it dropped when the select options are
        // written back.
        options.file = FileFieldOptions {};
        sheet.mutableFieldOptions().insert(2, options);
        // Returns the text to store and also changes the column's options in the sheet it is
        // given, so the text has to be normalised before the options are checked.
        EXPECT_EQ(Engine::normalizedSelectValue(c.typed, 2, sheet), c.stored);
        EXPECT_EQ(labelsOf(sheet, 2), c.optionsAfter);
        const FieldOptions after = sheet.fieldOptions().value(2);
        EXPECT_FALSE(after.file.has_value()); // only the select options stay
        for (const SelectOption& option : after.select->options)
            EXPECT_FALSE(option.colorID.has_value());
    }
}

TEST(EngineSelectValues, OtherColumnsKeepTheTextAndTheirOptions)
{
    SpreadsheetSheet sheet;
    FieldOptions options;
    // A select column would merge these two labels. Here they must survive, because column 1 has
    // no type even though it has select options.
    options.select = SelectFieldOptions(optionsLabelled({ "x", "X" }));
    sheet.mutableFieldOptions().insert(1, options);
    sheet.mutableColumnTypes().insert(2, SheetColumnType::text);
    // Taken after the setup, so the comparison at the end covers the options as well as the
    // returned text.
    const SpreadsheetSheet before = sheet;
    EXPECT_EQ(Engine::normalizedSelectValue(QStringLiteral(" a, b "), 1, sheet), " a, b "); // untyped
    EXPECT_EQ(Engine::normalizedSelectValue(QStringLiteral(" a, b "), 2, sheet), " a, b ");
    EXPECT_EQ(sheet, before);
}

TEST(EngineSelectValues, TheFirstOfEqualLabelsWinsWithItsIdAndColour)
{
    // Without case and accents this label equals "ete" below, but the two differ in ID and colour.
    // That shows which of them was kept.
    const SelectOption first(QUuid::createUuid(), QStringLiteral("\u00C9t\u00E9"), SelectOptionColorID::plum);
    const SelectOption second(QUuid::createUuid(), QStringLiteral("ete"), SelectOptionColorID::green);
    const SelectOption other(QUuid::createUuid(), QStringLiteral("Winter"));
    // "Winter" keeps its place between the two, so the later duplicate is dropped and the rest are
    // not reordered.
    EXPECT_EQ(
        SelectCellText::normalizedSelectOptions({ first, other, second }), (QList<SelectOption> { first, other }));
    EXPECT_TRUE(SelectCellText::normalizedSelectOptions({}).isEmpty());
}

// Items (Name, Price) <- Orders (Order, Items link, Total = sum of the linked prices), kept in a
// real project file whose links name the order's items.
class EngineContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        items = makeSheet(
            { { "A1", "Name" }, { "B1", "Price" }, { "A2", "Pen" }, { "B2", "2" }, { "A3", "Ink" }, { "B3", "5" } },
            true);
        orders = makeSheet({ { "A1", "Order" }, { "B1", "Items" }, { "C1", "Total" }, { "A2", "o1" }, { "B2", "Pen" },
                               { "C2", "=SUM({Items}.{Price})" } },
            true);
        orders.mutableColumnTypes().insert(2, SheetColumnType::linkedRecord);
        FieldOptions link;
        // The link field points at the Items table by ID, which is how {Items}.{Price} in C2 finds
        // the prices.
        link.linkedRecord = LinkedRecordFieldOptions(items.id(), std::nullopt, true, std::nullopt);
        orders.mutableFieldOptions().insert(2, link);
        orders.ensureStableIdentifiers();
        // The registry is shared with other tests. With both entries gone, a graph found later was
        // built by the test itself.
        FormulaEngineRegistry::shared().removeGraphs({ items.id(), orders.id() });
        workbook = Workbook(1, QStringLiteral("Shop"), { items, orders }, 0, {}, {});
        project = repository.createProject(workbook);
        // Record IDs begin below the header row, so index 0 is row 2, the order "o1". Field IDs
        // start at the first column, so index 1 is Items.
        orderRecord = orders.recordIDs().at(0);
        itemsField = orders.fieldIDs().at(1);
        // The cell text in B2 names only Pen, while the stored links name Pen and Ink. A total
        // read through the links is 2 + 5 = 7; one taken from the text would be 2. The project
        // must exist before its links can be replaced.
        repository.replaceLinkedRecords(
            { { orderRecord, itemsField, { items.recordIDs().at(0), items.recordIDs().at(1) } } }, project);
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    SpreadsheetSheet items;
    SpreadsheetSheet orders;
    Workbook workbook;
    QUuid project;
    QUuid orderRecord;
    QUuid itemsField;
};

TEST_F(EngineContext, RollupsLoadTheProjectLinksOnce)
{
    const FormulaEvaluationContext context = Engine::makeEvaluationContext(workbook, project, repository);
    EXPECT_EQ(context.sheetsByID.size(), 2);
    // Stops the test here if there is no lookup, since the next lines call it.
    ASSERT_TRUE(context.linkedTargetRecordIDs);
    EXPECT_EQ(context.linkedTargetRecordIDs(orderRecord, itemsField),
        (QList<QUuid> { items.recordIDs().at(0), items.recordIDs().at(1) }));
    // A record that has no links gives an empty list and not an error.
    EXPECT_EQ(context.linkedTargetRecordIDs(QUuid::createUuid(), itemsField), QList<QUuid> {});
    // The graphs built for the context stay for later edits.
    EXPECT_TRUE(FormulaEngineRegistry::shared().storedGraph(orders.id()).has_value());
}

TEST_F(EngineContext, WithoutRollupsOrWhenTheLinksCannotBeReadThereIsNoLookup)
{
    Workbook plain(1, QStringLiteral("Plain"), { items }, 0, {}, {});
    // Items alone has no rollup, so no links are needed even though the project has some.
    EXPECT_FALSE(Engine::makeEvaluationContext(plain, project, repository).linkedTargetRecordIDs);
    // No project has this ID, so its links cannot be read. The context still comes back, without a
    // lookup, and nothing is thrown.
    EXPECT_FALSE(Engine::makeEvaluationContext(workbook, QUuid::createUuid(), repository).linkedTargetRecordIDs);
}

TEST_F(EngineContext, AnEditOffTheMainThreadReachesTheRollupOfAnotherTable)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    // Built here, before the work is handed over, and passed into the task by value. The task
    // needs no repository of its own.
    const FormulaEvaluationContext context = Engine::makeEvaluationContext(workbook, project, repository);
    // The engine edits the workbook in place, so the task works on its own copy, which is why the
    // lambda is mutable. The result replaces the original only once the task is done.
    workbook = PoolTask::run(pool, [copy = workbook, context]() mutable {
        Engine::applyCellValues({ { at("B3"), "40", {}, {} } }, copy, context);
        return copy;
    }).result();
    // Items is the active table and the edit names only B3, yet C2 of Orders, the second table,
    // follows: 2 for Pen and the new 40 for Ink.
    EXPECT_EQ(workbook.sheets().at(1).cells().cell(at("C2"))->computedValue(), QStringLiteral("42"));
    // The context is still the one built before either edit, when Ink cost 5. The total must use
    // the current prices all the same: with Pen's price gone, 40 remains.
    Engine::applyCellClears({ { at("B2"), {}, {} } }, workbook, context);
    EXPECT_EQ(workbook.sheets().at(1).cells().cell(at("C2"))->computedValue(), QStringLiteral("40"));
}

} // namespace
} // namespace zavovoz::testing
