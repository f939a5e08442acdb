// Values of formulas: operators, type rules, the function library, references and cycles.
#include "FormulaTestSheets.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Model/CellValueFormatter.h"

#include <gtest/gtest.h>

#include <QThread>

#include <ctime>
#include <functional>
#include <optional>

namespace zavovoz {
namespace {

using testing::at;
using testing::makeSheet;
using testing::put;

// The sheet is taken by value, so the formula is put into a copy and no case sees the formula of
// the case before it. Z1 lies outside the cells and ranges that the tables read, so the formula
// cannot read itself by accident.
QString evaluate(SpreadsheetSheet sheet, const QString& formula, const char* where = "Z1")
{
    put(sheet, where, formula);
    // Only this one address is in the set. Formulas in other cells that it reads are not results
    // of this call: their stored text is used, or they are computed on demand when nothing is
    // stored, as happens for columns F and G of the value sheet.
    const FormulaEvaluator::Results results
        = FormulaEvaluator::evaluateFormulas(sheet, { at(where) }, FormulaEvaluationContext::empty());
    return results.value(at(where), QStringLiteral("<none>"));
}

// Column A text, B boolean, C date, D number; F holds typed formula results, G an error.
SpreadsheetSheet valueSheet()
{
    // The gaps are part of the data: A5, F5 and column H have no cell and stand for empty values,
    // while A4 holds only spaces and must behave like an empty cell. Adding cells to columns A to
    // E also changes the COUNT over A1:E1048576.
    SpreadsheetSheet sheet = makeSheet({
        { "A1", "1" },
        { "A2", "2" },
        { "A3", "abc" },
        { "A4", "   " },
        { "A6", "Apple pie" },
        { "A7", "12345" },
        { "B1", "true" },
        { "B2", "false" },
        { "C1", "2024-01-10" },
        { "C2", "2024-01-01" },
        { "D1", "12" },
        { "D2", "0" },
        { "F1", "=1" },
        { "F2", "=\"2\"" },
        { "F3", "=TRUE" },
        { "F4", "=C1+0" },
        { "G1", "=1/0" },
        { "G2", "=1" },
    });
    // Typed columns decide how the raw text is read, so C1 becomes a date and B1 a boolean.
    // Columns F and G stay untyped, and their formulas bring their own value types: F1 a number,
    // F2 a text, F3 a boolean and F4 a date.
    sheet.setColumnTypes({ { 1, SheetColumnType::text }, { 2, SheetColumnType::boolean }, { 3, SheetColumnType::date },
        { 4, SheetColumnType::number } });
    return sheet;
}

// Both texts are UTF-8 and have to be converted with fromUtf8, since some cases hold accents,
// combining marks and emoji.
struct Case {
    const char* formula;
    const char* expected;
};

// An error in an operand wins over a type mismatch: in 1+G1*A3 the text in A3 would give #TYPE,
// but G1 already holds #DIV/0, so that is the result. Empty cells count as 0 in arithmetic, as ""
// in joins and as false in conditions. A date may be shifted by a number or subtracted from
// another date; other arithmetic on it gives #TYPE. The fraction of a shift does not show in the
// date, so C1+1.5 reads 2024-01-11.
TEST(FormulaEvaluator, GivesExactDisplayTexts)
{
    // Number-like texts and booleans count in aggregates, dates do not: SUM(F1:F5) is 1 + 2 + 1 =
    // 4 over three counted cells, so AVERAGE gives 4/3, while COUNTA also includes the date and
    // gives 4. The COUNT over A1:E1048576 finds 7: A1, A2 and A7, both booleans and both numbers
    // in D. MIN and MAX return a date for a range of dates, but as soon as numbers are among them
    // only the numbers compete, so MIN(C1:D2) is 0. A range corner order does not matter, F5:F1
    // reads like F1:F5.
    const Case cases[] = {
        // numbers and arithmetic
        { "=1/3", "0.33333333" },
        { "=10000000000*10000000000", "1e+20" },
        { "=0.1+0.2", "0.3" },
        { "=9007199254740992", "9007199254740992" },
        { "=-0", "0" },
        { "=1/0", "#DIV/0" },
        { "=1/A5", "#DIV/0" },
        { "=A3+1", "#TYPE" },
        { "=TRUE+1", "2" },
        { "=B1+1", "2" },
        { "=A5+1", "1" },
        { "=A4*3", "0" },
        { "=A1+A2", "3" },
        { "=D1+1", "13" },
        { "=G1+1", "#DIV/0" },
        { "=1+G1*A3", "#DIV/0" },
        // dates
        { "=C1-C2", "9" },
        { "=C1+1.5", "2024-01-11" },
        { "=2+C2", "2024-01-03" },
        { "=C1-1", "2024-01-09" },
        { "=1-C1", "#TYPE" },
        { "=C1*2", "#TYPE" },
        { "=C1+C2", "#TYPE" },
        { "=C2+100000000000000000000", "#VALUE" },
        { "=C1+A3", "#TYPE" },
        // text and comparisons
        { "=A5&\"x\"", "x" },
        { "=1&TRUE&A5&C2", "1true2024-01-01" },
        { "=A5=\"\"", "true" },
        { "=A4=A5", "true" },
        { "=1<A5", "false" },
        { "=\"ABC\"=\"abc\"", "true" },
        { "=1=\"1\"", "true" },
        { "=1<>2", "true" },
        { "=\"b\">\"A\"", "true" },
        { "=10>=\"9\"", "true" },
        // aggregates
        { "=SUM(F1:F5)", "4" },
        { "=COUNT(F1:F5)", "3" },
        { "=COUNTA(F1:F5)", "4" },
        { "=AVERAGE(F5:F1)", "1.3333333" },
        { "=SUM(G2:G1)", "#DIV/0" },
        { "=COUNTA(G1:G2)", "#DIV/0" },
        { "=MIN(C1:C2)", "2024-01-01" },
        { "=MAX(C1:C2)", "2024-01-10" },
        { "=MIN(C1:D2)", "0" },
        { "=MAX(A3:A3)", "0" },
        { "=AVERAGE(H1:H5)", "0" },
        { "=SUM(A1:A2)", "3" },
        { "=COUNT(A1:E1048576)", "7" },
        // conditions
        { "=IF(1>2,1)", "false" },
        { "=IF(\"maybe\",1,2)", "#VALUE" },
        { "=IF(\"yes\",1,2)", "1" },
        { "=IF(TRUE,1,1/0)", "1" },
        { "=IF(A5,1,2)", "2" },
        { "=IF(C1,1,2)", "#VALUE" },
        { "=IF(1)", "#VALUE" },
        { "=IF(G1,1,2)", "#DIV/0" },
        { "=IFERROR(1/0,0)", "0" },
        { "=IFERROR(7,1/0)", "7" },
        { "=IFERROR(1,2,3)", "#VALUE" },
        // text functions
        { "=LEFT(A6,2.5)", "#VALUE" },
        { "=LEFT(A6,-1)", "#VALUE" },
        { "=LEFT(A6,A5)", "#VALUE" },
        { "=LEFT(A6)", "A" },
        { "=LEFT(A6,100)", "Apple pie" },
        { "=RIGHT(A7,2)", "45" },
        { "=RIGHT(12345,2)", "45" },
        { "=MID(\"abcde\",6,2)", "" },
        { "=MID(\"abcde\",0,2)", "#VALUE" },
        { "=MID(\"abcde\",1.5,2)", "#VALUE" },
        { "=MID(\"abcde\",4,10)", "de" },
        { "=MID(\"abcde\",2)", "#VALUE" },
        { "=LEN(1/3)", "10" },
        { "=LEN(C1)", "10" },
        { "=TRIM(\"  a  b\n\")", "a b" },
        { "=TRIM(\"a\t\tb\")", "a\t\tb" },
        { "=UPPER(\"stra\u00DFe\")", "STRASSE" },
        { "=LOWER(\"\u00C0B\")", "\u00E0b" },
        { "=CONCATENATE(1,TRUE,A5)", "1true" },
        { "=CONCATENATE()", "#VALUE" },
        { "=SUBSTITUTE(A6,\"apple\",\"cherry\")", "cherry pie" },
        { "=SUBSTITUTE(A6,\"\",\"x\")", "Apple pie" },
        { "=SUBSTITUTE(\"Caf\u00E9 cafe\",\"CAFE\",\"tea\")", "tea tea" },
        { "=FIND(\"B\",\"abc\")", "2" },
        { "=FIND(\"\",\"abc\")", "1" },
        { "=FIND(\"z\",\"abc\")", "#VALUE" },
        { "=FIND(\"E\",\"cafe\u0301 e\")", "4" },
        { "=ISBLANK(A5)", "true" },
        { "=ISBLANK(A4)", "true" },
        { "=ISBLANK(D2)", "false" },
        { "=ISBLANK(1/0)", "#DIV/0" },
        // characters are graphemes
        { "=LEN(\"e\u0301\u00E9\U0001F44D\U0001F3FD\")", "3" },
        { "=LEFT(\"\U0001F44D\U0001F3FDx\",1)", "\U0001F44D\U0001F3FD" },
        { "=MID(\"a\U0001F1EB\U0001F1F7b\",2,1)", "\U0001F1EB\U0001F1F7" },
        { "=RIGHT(\"ae\u0301\",1)", "e\u0301" },
        // counts beyond the 64-bit range saturate
        { "=LEFT(\"abc\",100000000000000000000000)", "abc" },
        { "=RIGHT(\"abc\",100000000000000000000000)", "abc" },
        { "=MID(\"abc\",2,100000000000000000000000)", "bc" },
        { "=MID(\"abc\",100000000000000000000000,1)", "" },
        { "=MID(\"abc\",9223372036854775807,9223372036854775807)", "" },
        // unknown names, arity and syntax
        { "=TODAY()", "#UNSUPPORTED" },
        { "=TODAY(1/0)", "#DIV/0" },
        { "=LEN(1,2)", "#VALUE" },
        { "=1+", "#PARSE" },
        { "=", "#PARSE" },
        { "=$A1", "#UNSUPPORTED" },
        { "={Price}", "#FIELD" },
    };
    // One sheet serves the whole table, which is sound because evaluate works on its own copy.
    const SpreadsheetSheet sheet = valueSheet();
    // The formula is added to the failure message, since the line number of the loop is the same
    // for every case.
    for (const Case& c : cases)
        EXPECT_EQ(evaluate(sheet, QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected)) << c.formula;
}

// A field name is looked up in the header row and read from the row the formula stands in, so the
// same reference gives another value in C2 than in C3.
TEST(FormulaEvaluator, FieldReferencesReadTheSameRecordByFoldedName)
{
    // Column E repeats the name of column B in other letter case, with 99 as its value, to show
    // which of two equal names is taken. The final argument turns the header row on.
    const SpreadsheetSheet sheet
        = makeSheet({ { "A1", " Unit price " }, { "B1", "QTY" }, { "C1", "Total" }, { "E1", "qty" }, { "A2", "3" },
                        { "B2", "4" }, { "E2", "99" }, { "A3", "5" } },
            true);
    // Names match without regard to outer spaces, letter case and accents, so the name with û
    // finds " Unit price ". The leftmost of two equal names wins: 3 * 4 = 12, where column E would
    // have given 297.
    EXPECT_EQ(evaluate(sheet, "={\u00FBnit PRICE}*{qty}", "C2"), "12");
    EXPECT_EQ(evaluate(sheet, "={Unit price}+1", "C3"), "6");
    // C2 stands in the Total column itself, so the field leads back to the formula's own cell and
    // counts as a cycle like a direct reference.
    EXPECT_EQ(evaluate(sheet, "={Total}", "C2"), "#CIRC");
    EXPECT_EQ(evaluate(sheet, "={Missing}", "C2"), "#FIELD");

    // Without a header row the first row is ordinary data and there are no names to find, so even
    // a name that matched before gives #FIELD.
    SpreadsheetSheet withoutHeader = sheet;
    withoutHeader.setUsesHeaderRow(false);
    EXPECT_EQ(evaluate(withoutHeader, "={Qty}", "C2"), "#FIELD");
}

// A cycle arises only from cells that are really read. D1 names itself in the branch that IF does
// not take, so it gives 1, while E1 lies inside its own range and is circular although E2 holds a
// plain number. F1 does read itself, but IFERROR catches the #CIRC and gives 7.
TEST(FormulaEvaluator, CyclesGiveCircEverywhereOnTheCycle)
{
    SpreadsheetSheet sheet = makeSheet({ { "A1", "=B1" }, { "B1", "=A1+1" }, { "C1", "=C1" },
        { "D1", "=IF(TRUE,1,D1)" }, { "E1", "=SUM(E1:E3)" }, { "E2", "5" }, { "F1", "=IFERROR(F1,7)" } });
    // All formulas are evaluated in one call, so A1 and B1 must both report the cycle, whichever
    // of them is reached first.
    const FormulaEvaluator::Results results = FormulaEvaluator::evaluateFormulas(
        sheet, { at("A1"), at("B1"), at("C1"), at("D1"), at("E1"), at("F1") }, FormulaEvaluationContext::empty());
    EXPECT_EQ(results.value(at("A1")), "#CIRC");
    EXPECT_EQ(results.value(at("B1")), "#CIRC");
    EXPECT_EQ(results.value(at("C1")), "#CIRC");
    EXPECT_EQ(results.value(at("D1")), "1");
    EXPECT_EQ(results.value(at("E1")), "#CIRC");
    EXPECT_EQ(results.value(at("F1")), "7");
}

TEST(FormulaEvaluator, FormulasOutsideTheSetReadTheirStoredResults)
{
    // The raw formulas of A1 to A4 would give other values than the texts stored below, so each
    // expectation shows which of the two was read. A2, for instance, would be 1 if computed, and
    // A2+1 would be 2 instead of a date.
    SpreadsheetSheet sheet
        = makeSheet({ { "A1", "=1/0" }, { "A2", "=1" }, { "A3", "=1" }, { "A4", "=1" }, { "A5", "=7" } });
    sheet.mutableCells()[at("A1")].setComputedValue("#DIV/0");
    sheet.mutableCells()[at("A2")].setComputedValue("2024-03-05");
    sheet.mutableCells()[at("A3")].setComputedValue(" 42 ");
    // A stored text that starts with # but names no known error still reads as an error, namely
    // #PARSE, and not as text.
    sheet.mutableCells()[at("A4")].setComputedValue("#FOO");
    EXPECT_EQ(evaluate(sheet, "=A1"), "#DIV/0");
    EXPECT_EQ(evaluate(sheet, "=A2+1"), "2024-03-06");
    EXPECT_EQ(evaluate(sheet, "=A3+1"), "43");
    EXPECT_EQ(evaluate(sheet, "=A4"), "#PARSE");
    // Without a stored result the formula is computed.
    EXPECT_EQ(evaluate(sheet, "=A5*2"), "14");

    // A stored result has lost its type and is read back from its text. Blank text becomes empty
    // and 1e3 becomes 1000, but "inf" stays text although number parsers often accept it. Only the
    // lower-case "true" is a boolean, the form in which results are written; "TRUE" stays text.
    // Spaces around a word are kept, while " 42 " above still reads as a number.
    const struct {
        const char* stored;
        CellValue expected;
    } stored[] = {
        { "  ", CellValue::empty() },
        { "#CIRC", CellValue::error(FormulaError::Kind::circularReference) },
        { "1e3", CellValue::number(1000) },
        { "inf", CellValue::text("inf") },
        { "true", CellValue::boolean(true) },
        { "TRUE", CellValue::text("TRUE") },
        { " word ", CellValue::text(" word ") },
    };
    for (const auto& s : stored)
        EXPECT_EQ(FormulaEvaluator::readStoredValue(QString::fromUtf8(s.stored)), s.expected) << s.stored;
}

TEST(FormulaEvaluator, AIPromptCellsAreReadNeverComputed)
{
    // A2 gets no stored result on purpose. Reading such a cell falls back to its raw text, so
    // LEN(A2) counts the 14 characters of =CHECKURL("x").
    SpreadsheetSheet sheet = makeSheet({ { "A1", "=ai.Prompt(\"summarise\")" }, { "A2", "=CHECKURL(\"x\")" } });
    sheet.mutableCells()[at("A1")].setComputedValue("hello");
    EXPECT_EQ(evaluate(sheet, "=A1&\"!\""), "hello!");
    EXPECT_EQ(evaluate(sheet, "=LEN(A2)"), "14");
    // Naming these cells in the set does not make them computed: they are missing from the
    // results, not present with an error or an empty text.
    const FormulaEvaluator::Results results
        = FormulaEvaluator::evaluateFormulas(sheet, { at("A1"), at("A2") }, FormulaEvaluationContext::empty());
    EXPECT_TRUE(results.isEmpty());

    // The equals sign must be the very first character. After it the name is compared without
    // regard to letter case and must follow directly, so a space before AI.PROMPT makes the text
    // an ordinary formula again. CHECKUR, AI1 and CH1 begin like the special names and must not be
    // mistaken for them.
    EXPECT_FALSE(FormulaEvaluator::isRecalculableFormula(u" =SUM(A1:A3)"));
    EXPECT_TRUE(FormulaEvaluator::isRecalculableFormula(u"=sum(a1:a3)"));
    EXPECT_TRUE(FormulaEvaluator::isRecalculableFormula(u"= AI.PROMPT(\"x\")"));
    EXPECT_FALSE(FormulaEvaluator::isRecalculableFormula(u"=aiprompt(\"x\")"));
    EXPECT_FALSE(FormulaEvaluator::isRecalculableFormula(u"=CheckUrl(\"x\")"));
    EXPECT_TRUE(FormulaEvaluator::isRecalculableFormula(u"=CHECKUR(\"x\")"));
    EXPECT_TRUE(FormulaEvaluator::isRecalculableFormula(u"=AI1*2"));
    EXPECT_TRUE(FormulaEvaluator::isRecalculableFormula(u"=CH1+A"));
    // A dotless i upper-cases to an ASCII I.
    EXPECT_FALSE(FormulaEvaluator::isRecalculableFormula(u"=a\u0131.prompt(\"x\")"));
    // A lone equals sign still counts as a formula, so it is evaluated and shows #PARSE instead of
    // being treated as plain text.
    EXPECT_TRUE(FormulaEvaluator::isRecalculableFormula(u"="));
}

// A3 depends on A2, so its 8 = 6 + 2 is right only if the new result of A2 is used. The prompt
// cell in A4 is neither counted nor written.
TEST(FormulaEvaluator, RecalculateSheetWritesResultsAndDropsGraphsOfPlainTables)
{
    SpreadsheetSheet sheet
        = makeSheet({ { "A1", "2" }, { "A2", "=A1*3" }, { "A3", "=A2+A1" }, { "A4", "=AI.PROMPT(\"x\")" } });
    const FormulaRecalcStats stats = FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
    EXPECT_EQ(stats, (FormulaRecalcStats { 2, 2, true }));
    EXPECT_EQ(sheet.cells().value(at("A2")).computedValue(), "6");
    EXPECT_EQ(sheet.cells().value(at("A3")).computedValue(), "8");
    EXPECT_EQ(sheet.cells().value(at("A4")).computedValue(), std::nullopt);
    EXPECT_TRUE(FormulaEngineRegistry::shared().storedGraph(sheet.id()).has_value());

    // With A2 and A3 gone only a number and the prompt cell remain. The prompt cell is not
    // recalculable, so the pass finds nothing to do, returns default stats and removes the graph
    // stored by the pass before.
    sheet.mutableCells().remove(at("A2"));
    sheet.mutableCells().remove(at("A3"));
    EXPECT_EQ(FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty()), FormulaRecalcStats {});
    EXPECT_FALSE(FormulaEngineRegistry::shared().storedGraph(sheet.id()).has_value());

    // Results are only written into cells that still hold recalculable formulas.
    FormulaEvaluator::applyValues({ { at("A1"), "x" }, { at("B9"), "y" }, { at("A4"), "z" } }, sheet);
    // A1 is a plain value, B9 does not exist and must not be created by the write, and A4 is a
    // prompt cell. These are three different reasons for dropping a value.
    EXPECT_EQ(sheet.cells().value(at("A1")).computedValue(), std::nullopt);
    EXPECT_FALSE(sheet.cells().contains(at("B9")));
    EXPECT_EQ(sheet.cells().value(at("A4")).computedValue(), std::nullopt);
}

// A pass that found no formula is remembered for that content only: a copy sharing it is
// known to have none, while an edit or a new set of cells is looked at again.
TEST(FormulaEvaluator, AFormulaEnteredAfterAPassFoundNoneIsComputed)
{
    SpreadsheetSheet sheet = makeSheet({ { "A1", "2" }, { "A2", "plain" } });
    // This pass leaves the note that the content has no formula; the checks below show how far
    // that note reaches.
    EXPECT_EQ(FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty()), FormulaRecalcStats {});
    EXPECT_FALSE(FormulaEvaluator::sheetHasFormulas(sheet));

    // The copy has the same content as the sheet until the insert below. From then on the two must
    // be told apart, or the new formula in A3 would be skipped as known to be absent.
    SpreadsheetSheet edited = sheet;
    EXPECT_FALSE(FormulaEvaluator::sheetHasFormulas(edited));
    edited.mutableCells().insert(at("A3"), Cell::fromRawValue(QStringLiteral("=A1*5")));
    EXPECT_TRUE(FormulaEvaluator::sheetHasFormulas(edited));
    EXPECT_EQ(FormulaEvaluator::recalculateSheet(edited, FormulaEvaluationContext::empty()).evaluatedFormulaCount, 1);
    EXPECT_EQ(edited.cells().value(at("A3")).computedValue(), "10");
    // The edit of the copy must not undo what is known about the original, whose content has not
    // changed.
    EXPECT_FALSE(FormulaEvaluator::sheetHasFormulas(sheet));

    // This replaces the whole set of cells instead of editing it, a second way in which content
    // changes and the earlier note stops applying.
    sheet.setCells({ { at("B1"), Cell::fromRawValue(QStringLiteral("=1+1")) } });
    EXPECT_EQ(FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty()).evaluatedFormulaCount, 1);
    EXPECT_EQ(sheet.cells().value(at("B1")).computedValue(), "2");
}

// A content that later work comes back to stays known past the notes of other contents
// that follow it (a pass's writes, each a content of its own), until its table leaves.
TEST(FormulaEvaluator, AContentKeptAsAStartStaysKnownPastLaterNotesUntilItsTableLeaves)
{
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    SpreadsheetSheet sheet = makeSheet({ { "A1", "2" } });
    // The revision stands for the content at this moment, so it has to be read before the loop
    // edits the cells.
    const quint64 start = sheet.cellsRevision();
    registry.noteFormulaFree(sheet.id(), start, FormulaEngineRegistry::Kept::asStart);
    // Each insert changes the content and so gives a revision of its own to note. These notes are
    // made without asStart, so they may displace one another, but the start noted above must
    // outlast all 100 of them.
    for (int write = 0; write < 100; ++write) {
        sheet.mutableCells().insert(at("A2"), Cell::fromRawValue(QString::number(write)));
        registry.noteFormulaFree(sheet.id(), sheet.cellsRevision());
    }
    EXPECT_TRUE(registry.isKnownFormulaFree(sheet.id(), start));
    EXPECT_TRUE(registry.isKnownFormulaFree(sheet.id(), sheet.cellsRevision()));
    // Removing the table's graphs also forgets its notes, both the one kept as a start and the
    // latest ordinary one.
    registry.removeGraphs({ sheet.id() });
    EXPECT_FALSE(registry.isKnownFormulaFree(sheet.id(), start));
    EXPECT_FALSE(registry.isKnownFormulaFree(sheet.id(), sheet.cellsRevision()));
}

// The recalculation reads each formula once, for its graph and its evaluation alike: what it
// writes is what evaluating each formula from its own text gives, unreadable texts included.
TEST(FormulaEvaluator, RecalculationWritesWhatEachFormulaEvaluatesTo)
{
    // The formulas cover different paths: B2 and B3 cannot be read, B4 reads B5, which stands
    // after it and gives the text "6x", B6 is a cycle, B7 takes over the error of B2, and B8 skips
    // the error of B3 because B1 is 6 and the condition holds. B9 is a prompt cell in mixed letter
    // case.
    SpreadsheetSheet sheet = makeSheet({ { "A1", "2" }, { "B1", "=A1*3" }, { "B2", "=1+" }, { "B3", "=1 # 2" },
        { "B4", "=B1+B5" }, { "B5", "=B1&\"x\"" }, { "B6", "=B6+1" }, { "B7", "=SUM(A1:B1)+B2" },
        { "B8", "=IF(B1>5,\"big\",B3)" }, { "B9", "=aI.pRoMpT(\"x\")" } });
    // B9 is left out because it is not recalculable; the count checked below is therefore 8 and
    // not 9.
    const QStringList formulas { "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8" };
    FormulaEvaluator::Formulas addresses;
    for (const QString& a1 : formulas)
        addresses.insert(*CellAddress::fromA1Reference(a1));
    // The expected values have to be taken before the recalculation, while no cell has a stored
    // result that could influence them.
    const FormulaEvaluator::Results expected
        = FormulaEvaluator::evaluateFormulas(sheet, addresses, FormulaEvaluationContext::empty());
    // The two unreadable formulas must fail with different errors. If they gave the same one, the
    // comparison below could not notice that the recalculation reports one error for every
    // unreadable text.
    ASSERT_NE(expected.value(at("B2")), expected.value(at("B3")));
    EXPECT_EQ(FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty()).evaluatedFormulaCount,
        formulas.size());
    for (const QString& a1 : formulas) {
        const CellAddress address = *CellAddress::fromA1Reference(a1);
        EXPECT_EQ(sheet.cells().value(address).computedValue(), expected.value(address)) << a1.toStdString();
    }
    EXPECT_EQ(sheet.cells().value(at("B9")).computedValue(), std::nullopt);
    // The registry is shared by the whole process, so the graph is taken out again and does not
    // stay behind for later tests.
    FormulaEngineRegistry::shared().removeGraph(sheet);
}

// A date cell is a day, not an instant: differences and shifts count calendar days, also
// across a daylight-saving change of the zone the process runs in.
TEST(FormulaEvaluator, DateArithmeticCountsCalendarDaysInEveryTimeZone)
{
    // An unset variable and one set to an empty text are different states, so the optional keeps
    // them apart for the restore at the end.
    const std::optional<QByteArray> savedZone
        = qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    // The dates lie around the clock changes: 10 March and 3 November 2024 in New York, 31 March
    // and 27 October in Berlin. Counting in seconds would go wrong there: A2-A1 would be 23/24 of
    // a day in New York, and 24 hours after midnight of the 25-hour day in A3 is still 3 November.
    // A fraction is kept inside the calculation, so A1+2.5-A1 gives 2.5, though a date shows whole
    // days only.
    const Case cases[] = {
        { "=A2-A1", "1" },
        { "=A1-A2", "-1" },
        { "=A1+1", "2024-03-11" },
        { "=A2-1", "2024-03-10" },
        { "=A3+1", "2024-11-04" },
        { "=1+A3", "2024-11-04" },
        { "=A5-A4", "1" },
        { "=A4+1", "2024-04-01" },
        { "=A6+1", "2024-10-28" },
        { "=A6-A3", "-7" },
        { "=A3+1-A3", "1" },
        { "=A1+2.5-A1", "2.5" },
        { "=A1-0.5", "2024-03-09" },
        { "=A4+366", "2025-04-01" },
    };
    for (const char* zone : { "America/New_York", "Europe/Berlin" }) {
        qputenv("TZ", zone);
        // Setting the variable alone is not enough, since the C library keeps the zone it has
        // read; tzset makes it read TZ again.
        tzset();
        // The zone must really be in effect: each of its change days is 23 hours long.
        const QDate change = QByteArrayView(zone) == "Europe/Berlin" ? QDate(2024, 3, 31) : QDate(2024, 3, 10);
        // If the zone were unknown to the system, local days would all have 24 hours and the cases
        // would pass without testing anything.
        ASSERT_EQ(change.startOfDay(Qt::LocalTime).secsTo(change.addDays(1).startOfDay(Qt::LocalTime)), 23 * 3600)
            << zone;
        SpreadsheetSheet sheet = makeSheet({ { "A1", "2024-03-10" }, { "A2", "2024-03-11" }, { "A3", "2024-11-03" },
            { "A4", "2024-03-31" }, { "A5", "2024-04-01" }, { "A6", "2024-10-27" } });
        // Column A must be typed as date, so that the cells take part in the arithmetic as dates.
        sheet.setColumnTypes({ { 1, SheetColumnType::date } });
        for (const Case& c : cases)
            EXPECT_EQ(evaluate(sheet, QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected))
                << zone << " " << c.formula;
    }
    // The zone belongs to the whole process, so it is put back and read again for the tests that
    // run after this one.
    if (savedZone)
        qputenv("TZ", *savedZone);
    else
        qunsetenv("TZ");
    tzset();
}

// Runs the evaluation on a thread whose stack is far smaller than the main thread's.
template <typename Work> void onSmallStack(Work work, uint stackSize = 512 * 1024)
{
    QThread* thread = QThread::create(work);
    // The stack size takes effect only if it is set before the thread starts.
    thread->setStackSize(stackSize);
    thread->start();
    // The limit of 60 seconds turns an evaluation that never ends into a failure instead of a
    // hanging test run.
    ASSERT_TRUE(thread->wait(60000));
    delete thread;
}

constexpr uint smallStack = 256 * 1024;

// Recalculates the sheet on a 256 KiB stack (graph build and evaluation both walk the trees)
// and returns the computed texts of the given cells.
QStringList recalculatedOnSmallStack(SpreadsheetSheet& sheet, const QStringList& cells)
{
    onSmallStack([&] { FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty()); }, smallStack);
    FormulaEngineRegistry::shared().removeGraph(sheet);
    QStringList texts;
    for (const QString& a1 : cells)
        texts.append(sheet.cells().value(*CellAddress::fromA1Reference(a1)).computedValue().value_or("<none>"));
    return texts;
}

// Counting starts at 1, so the index can be used directly as a row: three terms of column A joined
// with + give A1+A2+A3.
QString joined(int count, QStringView separator, const std::function<QString(int)>& term)
{
    QStringList terms;
    for (int i = 1; i <= count; ++i)
        terms.append(term(i));
    return terms.join(separator);
}

// A chain of operators parses to a tree that leans to the left and is as deep as the chain is
// long, so walking it with one call per level would use up the small stack.
TEST(FormulaEvaluator, LongFlatChainsEvaluateOnASmallStack)
{
    SpreadsheetSheet sheet;
    for (int row = 1; row <= 300; ++row)
        sheet.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QString::number(row)));
    for (int row = 1; row <= 101; ++row)
        sheet.mutableCells().insert(CellAddress(row, 2), Cell::fromRawValue(u'c' + QString::number(row)));
    const auto a = [](int row) { return CellAddress(row, 1).a1Reference(); };
    const auto b = [](int row) { return CellAddress(row, 2).a1Reference(); };
    // The sum of 1 to 300 is 300 * 301 / 2 = 45150.
    testing::put(sheet, "D1", u'=' + joined(300, u"+", a));
    testing::put(sheet, "D2", u'=' + joined(101, u"&\",\"&", b));
    // Each cell alternates with a quoted comma, so 101 cells make a chain of 201 operands.
    testing::put(sheet, "D3", u'=' + joined(20000, u"-", [](int) { return QStringLiteral("1"); }));
    // The chain has 300 pairs of parentheses, more than the nesting limit of 200, but each closes
    // before the next opens, so the depth stays at one. The product is 1 and the final comparison
    // gives true.
    testing::put(
        sheet, "D4", u'=' + joined(300, u"*", [](int) { return QStringLiteral("(1+0)"); }) + QStringLiteral("=1"));
    sheet.ensureStableIdentifiers();

    const QStringList texts = recalculatedOnSmallStack(sheet, { "D1", "D2", "D3", "D4" });
    EXPECT_EQ(texts[0], "45150");
    EXPECT_EQ(texts[1], joined(101, u",", [](int i) { return u'c' + QString::number(i); }));
    // The first 1 minus the 19999 that follow gives -19998; grouping from the right would give
    // another value.
    EXPECT_EQ(texts[2], "-19998");
    EXPECT_EQ(texts[3], "true");
}

// Parentheses, unary minus and calls are limited to 200 levels; at that limit the parse,
// the dependency walk and the evaluation all fit a 256 KiB stack.
TEST(FormulaEvaluator, NestingAtTheLimitEvaluatesOnASmallStackAndBeyondItIsAParseError)
{
    // The opening and closing parts are repeated equally often around the inner text: depth 3 with
    // LEN( gives =LEN(LEN(LEN(A1))). The minus case passes an empty closing part.
    const auto nested = [](int depth, const QString& open, const QString& inner, const QString& close) {
        QString formula = QStringLiteral("=");
        for (int i = 0; i < depth; ++i)
            formula += open;
        formula += inner;
        for (int i = 0; i < depth; ++i)
            formula += close;
        return formula;
    };
    SpreadsheetSheet sheet;
    testing::put(sheet, "A1", "7");
    testing::put(sheet, "B1", nested(200, "(", "A1", ")"));
    testing::put(sheet, "B2", nested(200, "-", "A1", ""));
    testing::put(sheet, "B3", nested(200, "LEN(", "A1", ")"));
    // One is added at each of the 199 levels, so the result is 7 + 199 = 206.
    testing::put(sheet, "B4", nested(199, "1+(", "A1", ")"));
    // Each round adds two levels, a call and a minus, so 100 rounds reach exactly 200. The sign
    // changes an even number of times and the value stays 7.
    testing::put(sheet, "B5", nested(100, "IF(TRUE,-", "A1", ",0)"));
    // Each round opens three parentheses, which makes 198 levels and mixes three operator
    // precedences. The innermost round compares 1 with "18", which is false; the next adds 1 to
    // false, joins to "11" and is false again, and so on outwards.
    testing::put(sheet, "B6", nested(66, "1=(1&(1+(", "A1", ")))"));
    // These stand one level past the limit for each kind of nesting, so the same shapes that work
    // above must now fail.
    testing::put(sheet, "C1", nested(201, "(", "A1", ")"));
    testing::put(sheet, "C2", nested(201, "-", "A1", ""));
    testing::put(sheet, "C3", nested(201, "LEN(", "A1", ")"));
    testing::put(sheet, "C4", nested(5000, "(", "A1", ")"));
    sheet.ensureStableIdentifiers();

    const QStringList texts
        = recalculatedOnSmallStack(sheet, { "B1", "B2", "B3", "B4", "B5", "B6", "C1", "C2", "C3", "C4" });
    EXPECT_EQ(texts.mid(0, 6), QStringList({ "7", "7", "1", "206", "7", "false" }));
    EXPECT_EQ(texts.mid(6), QStringList(4, "#PARSE"));
}

TEST(FormulaEvaluator, LongReferenceChainsFinishOnASmallStack)
{
    // Resolving the first row needs all 10000 rows, each with 60 levels of parentheses, so
    // following references by recursion would overflow the stack.
    constexpr int length = 10000;
    SpreadsheetSheet chain;
    FormulaEvaluator::Formulas formulas;
    for (int row = 1; row <= length; ++row) {
        // Every formula reads the next row through a deeply nested expression.
        const QString next = CellAddress(row + 1, 1).a1Reference();
        const QString formula = row == length
            ? QStringLiteral("=1")
            : u'=' + QString(60, u'(') + next + QStringLiteral("+1") + QString(60, u')');
        chain.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(formula));
        formulas.insert(CellAddress(row, 1));
    }
    // The copy differs only in its last row, which now reads A1 and closes the chain, so every
    // formula lies on the cycle.
    SpreadsheetSheet cycle = chain;
    cycle.mutableCells().insert(CellAddress(length, 1), Cell::fromRawValue("=A1+1"));

    FormulaEvaluator::Results chainResults;
    FormulaEvaluator::Results cycleResults;
    onSmallStack([&] {
        chainResults = FormulaEvaluator::evaluateFormulas(chain, formulas, FormulaEvaluationContext::empty());
        cycleResults = FormulaEvaluator::evaluateFormulas(cycle, formulas, FormulaEvaluationContext::empty());
    });
    ASSERT_EQ(chainResults.size(), length);
    EXPECT_EQ(chainResults.value(CellAddress(1, 1)), QString::number(length));
    // Row r holds 10000 - r + 1, which is 5001 for row 5000.
    EXPECT_EQ(chainResults.value(CellAddress(5000, 1)), QString::number(length - 4999));
    ASSERT_EQ(cycleResults.size(), length);
    // ASSERT stops at the first wrong cell; EXPECT could print up to 10000 failures.
    for (auto it = cycleResults.constBegin(); it != cycleResults.constEnd(); ++it)
        ASSERT_EQ(it.value(), "#CIRC") << it.key().a1Reference().toStdString();
}

} // namespace
} // namespace zavovoz
