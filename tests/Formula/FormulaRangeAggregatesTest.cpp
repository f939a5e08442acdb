// Aggregates over large ranges follow edits through the entries kept for the range: after
// each kind of change they must equal a fresh read of the same cells.
#include "Formula/FormulaRangeAggregates.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFormulaGraph.h"
#include "FormulaTestSheets.h"

#include <gtest/gtest.h>

#include <functional>

namespace zavovoz {
namespace {

constexpr qint64 rows = 2 * FormulaRangeAggregates::minimumArea;
const QList<CellAddress> aggregates { CellAddress(1, 6), CellAddress(2, 6), CellAddress(3, 6), CellAddress(4, 6),
    CellAddress(5, 6), CellAddress(6, 6) };

void set(SpreadsheetSheet& sheet, qint64 row, qint64 column, const QString& raw)
{
    if (raw.isEmpty())
        sheet.mutableCells().remove(CellAddress(row, column));
    else
        sheet.mutableCells().insert(CellAddress(row, column), Cell::fromRawValue(raw));
}

// Column A: fractions (so that a sum in another order would differ), a few formulas reading
// column B; F1:F6 aggregate the whole column.
SpreadsheetSheet makeTable()
{
    SpreadsheetSheet sheet;
    for (qint64 row = 1; row <= rows; ++row) {
        set(sheet, row, 1, QString::number(double(row) * 0.1 + 1e-7 * double(row % 7), 'g', 17));
        set(sheet, row, 2, QString::number(row % 11));
    }
    for (qint64 row = 100; row <= rows; row += 400)
        set(sheet, row, 1, QStringLiteral("=B%1*3").arg(row));
    const QString area = QStringLiteral("(A1:A%1)").arg(rows);
    const QStringList names { "SUM", "AVERAGE", "MIN", "MAX", "COUNT", "COUNTA" };
    for (qsizetype i = 0; i < names.size(); ++i)
        set(sheet, i + 1, 6, u'=' + names[i] + area);
    sheet.ensureStableIdentifiers();
    FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
    return sheet;
}

void recalculate(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed)
{
    const QSet<CellAddress> affected = SheetFormulaGraph::affectedFormulas(sheet, changed).first;
    FormulaEvaluator::applyValues(
        FormulaEvaluator::evaluateFormulas(sheet, affected, FormulaEvaluationContext::empty()), sheet);
}

// A pass that recomputes at least as many formulas as the range holds cells reads it afresh:
// the formulas padded with addresses that hold none.
QStringList freshAggregates(const SpreadsheetSheet& sheet)
{
    FormulaEvaluator::Formulas formulas = SheetFormulaGraph::build(sheet).formulaAddresses();
    for (qint64 i = 0; i < rows; ++i)
        formulas.insert(CellAddress(i + 1, 40));
    const FormulaEvaluator::Results results
        = FormulaEvaluator::evaluateFormulas(sheet, formulas, FormulaEvaluationContext::empty());
    QStringList texts;
    for (const CellAddress& address : aggregates)
        texts.append(results.value(address));
    return texts;
}

QStringList shownAggregates(const SpreadsheetSheet& sheet)
{
    QStringList texts;
    for (const CellAddress& address : aggregates)
        texts.append(sheet.cells().value(address).computedValue().value_or(QString()));
    return texts;
}

struct EditCase {
    const char* name;
    // Changes the table and returns the changed addresses.
    std::function<QSet<CellAddress>(SpreadsheetSheet&)> edit;
};

QSet<CellAddress> setting(SpreadsheetSheet& sheet, qint64 row, qint64 column, const QString& raw)
{
    set(sheet, row, column, raw);
    return { CellAddress(row, column) };
}

// Rows from `from` on move by `by` (down when positive), as an insertion or a deletion of
// rows does; every address that changed is reported.
QSet<CellAddress> shiftingRows(SpreadsheetSheet& sheet, qint64 from, qint64 by)
{
    QSet<CellAddress> changed;
    SpreadsheetSheet::CellMap moved;
    for (auto it = sheet.cells().cbegin(); it != sheet.cells().cend(); ++it) {
        if (it.key().row >= from && it.key().column == 1) {
            changed.insert(it.key());
            if (it.key().row + by >= from)
                moved.insert(CellAddress(it.key().row + by, 1), it.value());
        }
    }
    for (const CellAddress& address : changed)
        sheet.mutableCells().remove(address);
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        sheet.mutableCells().insert(it.key(), it.value());
        changed.insert(it.key());
    }
    return changed;
}

TEST(FormulaRangeAggregates, IncrementalAggregatesEqualAFreshReadAfterEachKindOfEdit)
{
    const std::vector<EditCase> cases {
        { "number", [](SpreadsheetSheet& s) { return setting(s, 700, 1, QStringLiteral("12345.678")); } },
        { "removed cell", [](SpreadsheetSheet& s) { return setting(s, 701, 1, QString()); } },
        { "blank text", [](SpreadsheetSheet& s) { return setting(s, 702, 1, QStringLiteral("   ")); } },
        { "text", [](SpreadsheetSheet& s) { return setting(s, 703, 1, QStringLiteral("abc")); } },
        { "numeric text", [](SpreadsheetSheet& s) { return setting(s, 704, 1, QStringLiteral(" 7.25 ")); } },
        { "date", [](SpreadsheetSheet& s) { return setting(s, 705, 1, QStringLiteral("2024-05-01")); } },
        { "boolean", [](SpreadsheetSheet& s) { return setting(s, 706, 1, QStringLiteral("true")); } },
        { "new formula", [](SpreadsheetSheet& s) { return setting(s, 707, 1, QStringLiteral("=B707+0.5")); } },
        { "cell read by a formula", [](SpreadsheetSheet& s) { return setting(s, 500, 2, QStringLiteral("40")); } },
        { "formula removed", [](SpreadsheetSheet& s) { return setting(s, 900, 1, QStringLiteral("2")); } },
        { "error", [](SpreadsheetSheet& s) { return setting(s, 1500, 1, QStringLiteral("=1/0")); } },
        { "error cleared", [](SpreadsheetSheet& s) { return setting(s, 1500, 1, QStringLiteral("4")); } },
        { "below the last row", [](SpreadsheetSheet& s) { return setting(s, rows + 1, 1, QStringLiteral("9")); } },
        { "rows inserted", [](SpreadsheetSheet& s) { return shiftingRows(s, 1000, 3); } },
        { "rows deleted", [](SpreadsheetSheet& s) { return shiftingRows(s, 300, -5); } },
    };
    SpreadsheetSheet sheet = makeTable();
    ASSERT_EQ(shownAggregates(sheet), freshAggregates(sheet));
    // Edits pile up on one table, so that each case starts from the entries the earlier left.
    for (const EditCase& editCase : cases) {
        SCOPED_TRACE(editCase.name);
        recalculate(sheet, editCase.edit(sheet));
        EXPECT_EQ(shownAggregates(sheet), freshAggregates(sheet));
    }
    EXPECT_TRUE(FormulaRangeAggregates::shared().holdsTable(sheet.id()));
    // A table that leaves its document takes its kept ranges along with its graph.
    FormulaEngineRegistry::shared().removeGraphs({ sheet.id() });
    EXPECT_FALSE(FormulaRangeAggregates::shared().holdsTable(sheet.id()));
}

TEST(FormulaRangeAggregates, ACopyEditedApartIsNeverServedTheOthersEntries)
{
    SpreadsheetSheet sheet = makeTable();
    recalculate(sheet, setting(sheet, 10, 1, QStringLiteral("5")));
    SpreadsheetSheet copy = sheet;

    // The copy changes without telling anyone; the original goes on with told edits.
    set(copy, 20, 1, QStringLiteral("1000000"));
    recalculate(sheet, setting(sheet, 30, 1, QStringLiteral("6")));
    recalculate(copy, setting(copy, 40, 1, QStringLiteral("7")));
    EXPECT_EQ(shownAggregates(copy), freshAggregates(copy));
    EXPECT_EQ(shownAggregates(sheet), freshAggregates(sheet));

    // An undo-like return to the copy's content, told as the cells that differ.
    recalculate(sheet, setting(sheet, 40, 1, QStringLiteral("8")));
    sheet = copy;
    recalculate(sheet, { CellAddress(40, 1) });
    EXPECT_EQ(shownAggregates(sheet), freshAggregates(sheet));
}

TEST(FormulaRangeAggregates, AChangedColumnTypeRereadsTheRange)
{
    SpreadsheetSheet sheet = makeTable();
    recalculate(sheet, setting(sheet, 10, 1, QStringLiteral("5")));
    set(sheet, 11, 1, QStringLiteral("x"));
    sheet.setColumnTypes({ { 1, SheetColumnType::number } });
    recalculate(sheet, { CellAddress(11, 1) });
    EXPECT_EQ(shownAggregates(sheet), freshAggregates(sheet));
}

} // namespace
} // namespace zavovoz
