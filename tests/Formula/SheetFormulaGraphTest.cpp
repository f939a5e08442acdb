// Dependency graphs, incremental recalculation and the registry.
#include "FormulaTestSheets.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFormulaGraph.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QThread>

#include <memory>
#include <vector>

namespace zavovoz {

using ChangedFormulas = SheetFormulaGraph::ChangedFormulas;
namespace {

using testing::at;
using testing::makeSheet;
using testing::put;

QSet<CellAddress> cells(std::initializer_list<const char*> a1)
{
    QSet<CellAddress> set;
    for (const char* reference : a1)
        set.insert(at(reference));
    return set;
}

TEST(SheetFormulaGraph, FindsTransitiveDependentsThroughCellsRangesAndFields)
{
    const SpreadsheetSheet sheet = makeSheet(
        {
            { "A1", "Price" },
            { "B1", "Qty" },
            { "C1", "Total" },
            { "D1", "Label" },
            { "B2", "=A2+A2" },
            { "C2", "={Price}*{Qty}" },
            { "C3", "={Price}*2" },
            { "E1", "=SUM(A3:A2)" },
            { "E2", "=E1" },
            { "F1", "=F2" },
            { "F2", "=F1" },
            { "G5", "=SUM(G9:G1)" },
            { "H1", "=1+" },
            { "I1", "=AI.PROMPT(\"x\")" },
            { "J1", " =A2" },
        },
        true);
    const SheetFormulaGraph graph = SheetFormulaGraph::build(sheet);
    EXPECT_EQ(graph.formulaAddresses(), cells({ "B2", "C2", "C3", "E1", "E2", "F1", "F2", "G5", "H1" }));
    EXPECT_EQ(graph.formulas.value(at("B2")).cells.toSet(), cells({ "A2" }));
    EXPECT_TRUE(graph.formulas.value(at("H1")).cells.isEmpty());

    // A2 reaches B2 directly, C2 through its field, E1 through its range, E2 through E1.
    EXPECT_EQ(
        graph.transitiveDependents(cells({ "A2" }), ChangedFormulas::excluded), cells({ "B2", "C2", "E1", "E2" }));
    EXPECT_EQ(graph.transitiveDependents(cells({ "B3" }), ChangedFormulas::excluded), cells({ "C3" }));
    EXPECT_EQ(graph.transitiveDependents(cells({ "Z9" }), ChangedFormulas::excluded), QSet<CellAddress>());
    EXPECT_EQ(graph.transitiveDependents(cells({ "F1" }), ChangedFormulas::excluded), cells({ "F1", "F2" }));
    EXPECT_EQ(graph.transitiveDependents(cells({ "E1" }), ChangedFormulas::included), cells({ "E1", "E2" }));
    EXPECT_EQ(graph.transitiveDependents(cells({ "E1" }), ChangedFormulas::excluded), cells({ "E2" }));
    EXPECT_EQ(graph.transitiveDependents(cells({ "G1" }), ChangedFormulas::excluded), cells({ "G5" }));
    EXPECT_EQ(graph.transitiveDependents(cells({ "G5" }), ChangedFormulas::excluded), QSet<CellAddress>());
    EXPECT_EQ(graph.transitiveDependents(cells({ "H1" }), ChangedFormulas::included), cells({ "H1" }));

    SpreadsheetSheet withoutHeader = sheet;
    withoutHeader.setUsesHeaderRow(false);
    const SheetFormulaGraph plain = SheetFormulaGraph::build(withoutHeader);
    EXPECT_EQ(plain.formulas.value(at("C2")).unresolvedFieldNames, (QSet<QString> { "price", "qty" }));
    EXPECT_EQ(plain.transitiveDependents(cells({ "B3" }), ChangedFormulas::excluded), QSet<CellAddress>());
}

TEST(SheetFormulaGraph, RemovingFormulasKeepsTheIndexesExact)
{
    SpreadsheetSheet sheet = makeSheet({ { "A1", "Price" }, { "C2", "={Price}" }, { "C3", "={Price}+A9" } }, true);
    SheetFormulaGraph graph = SheetFormulaGraph::build(sheet);
    graph.removeFormula(at("C2"));
    EXPECT_EQ(graph.formulaColumnsByFieldColumn.value(1), (QSet<qint64> { 3 }));
    graph.removeFormula(at("C3"));
    EXPECT_TRUE(graph.formulaColumnsByFieldColumn.isEmpty());
    EXPECT_TRUE(graph.dependentsByCell.isEmpty());
    graph.removeFormula(at("Q7"));
    EXPECT_TRUE(graph.formulas.isEmpty());
}

TEST(SheetFormulaGraph, RollupQueriesMatchTablesAndFields)
{
    SpreadsheetSheet target = makeSheet({ { "A1", "Hours" } }, true);
    SpreadsheetSheet other = makeSheet({ { "A1", "X" } }, true);
    SpreadsheetSheet sheet
        = makeSheet({ { "A1", "Tasks" }, { "B1", "Totals" }, { "B2", "=SUM({Tasks}.{Hours})" },
                        { "B3", "=COUNT({tasks})" }, { "B4", "=SUM({Gone}.{Hours})" }, { "B5", "=A2" } },
            true);
    sheet.mutableColumnTypes().insert(1, SheetColumnType::linkedRecord);
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(target.id(), std::nullopt, true, std::nullopt);
    sheet.mutableFieldOptions().insert(1, options);
    const SheetFormulaGraph graph = SheetFormulaGraph::build(sheet);
    EXPECT_EQ(graph.rollupFormulaAddresses(), cells({ "B2", "B3", "B4" }));
    EXPECT_EQ(graph.rollupDependents(target.id(), { "hours" }), cells({ "B2", "B3", "B4" }));
    EXPECT_EQ(graph.rollupDependents(target.id(), { "title" }), cells({ "B3" }));
    EXPECT_EQ(graph.rollupDependents(target.id(), {}), cells({ "B2", "B3", "B4" }));
    EXPECT_EQ(graph.rollupDependents(other.id(), { "hours" }), cells({ "B4" }));

    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    registry.store(graph, sheet);
    const QHash<QUuid, QSet<CellAddress>> dependents = registry.rollupDependents(target.id(), { "hours" });
    EXPECT_EQ(dependents.value(sheet.id()), cells({ "B2", "B3", "B4" }));
    EXPECT_FALSE(registry.rollupDependents(sheet.id(), {}).contains(sheet.id()));
    registry.removeGraph(sheet);
}

TEST(SheetFormulaGraph, AffectedFormulasUpdateOrRebuildTheCachedGraph)
{
    SpreadsheetSheet sheet = makeSheet(
        { { "A1", "Price" }, { "B1", "Double" }, { "C1", "Other" }, { "A2", "1" }, { "B2", "={Price}*2" },
            { "B3", "={Price}*2" }, { "D2", "=A2+1" }, { "D3", "=D2+A2" }, { "D4", "=7" }, { "E2", "=AI.PROMPT(A2)" } },
        true);
    EXPECT_EQ(SheetFormulaGraph::affectedFormulas(sheet, {}), (std::pair<QSet<CellAddress>, FormulaRecalcStats> {}));
    EXPECT_FALSE(FormulaEngineRegistry::shared().storedGraph(sheet.id()).has_value());

    put(sheet, "A2", "5");
    auto [affected, stats] = SheetFormulaGraph::affectedFormulas(sheet, cells({ "A2" }));
    EXPECT_EQ(affected, cells({ "B2", "D2", "D3" }));
    EXPECT_EQ(stats, (FormulaRecalcStats { 3, 0, false }));
    EXPECT_TRUE(FormulaEngineRegistry::shared().storedGraph(sheet.id()).has_value());

    // A changed formula is re-registered alone and affects itself and its readers; a changed
    // header rebuilds and affects every formula.
    put(sheet, "D4", "=8");
    std::tie(affected, stats) = SheetFormulaGraph::affectedFormulas(sheet, cells({ "D4" }));
    EXPECT_EQ(stats, (FormulaRecalcStats { 1, 0, false }));
    EXPECT_EQ(affected, cells({ "D4" }));
    put(sheet, "D5", "=D4*2");
    std::tie(affected, stats) = SheetFormulaGraph::affectedFormulas(sheet, cells({ "D5" }));
    EXPECT_EQ(affected, cells({ "D5" }));
    put(sheet, "D4", "=9");
    std::tie(affected, stats) = SheetFormulaGraph::affectedFormulas(sheet, cells({ "D4" }));
    EXPECT_EQ(affected, cells({ "D4", "D5" }));
    EXPECT_EQ(*FormulaEngineRegistry::shared().storedGraph(sheet.id()), SheetFormulaGraph::build(sheet));
    std::tie(affected, stats) = SheetFormulaGraph::affectedFormulas(sheet, cells({ "C1" }));
    EXPECT_EQ(affected, cells({ "B2", "B3", "D2", "D3", "D4", "D5" }));
    EXPECT_TRUE(stats.rebuiltGraph);
    sheet.setUsesHeaderRow(false);
    std::tie(affected, stats) = SheetFormulaGraph::affectedFormulas(sheet, cells({ "C1" }));
    EXPECT_EQ(stats, (FormulaRecalcStats { 0, 0, false }));

    // Recomputing the affected set gives the same values as a whole recalculation.
    sheet.setUsesHeaderRow(true);
    put(sheet, "A2", "10");
    std::tie(affected, stats) = SheetFormulaGraph::affectedFormulas(sheet, cells({ "A2" }));
    FormulaEvaluator::applyValues(FormulaEvaluator::evaluateFormulas(sheet, affected, {}), sheet);
    EXPECT_EQ(sheet.cells().value(at("B2")).computedValue(), "20");
    EXPECT_EQ(sheet.cells().value(at("D3")).computedValue(), "21");
    EXPECT_EQ(sheet.cells().value(at("B3")).computedValue(), std::nullopt); // another record
    FormulaEngineRegistry::shared().removeGraph(sheet);
}

// Each formula edit changes the cached graph by what it changes: the graph equals one built
// afresh, and recomputing the formulas it reports gives every formula the value a whole
// recalculation of the table gives it.
TEST(SheetFormulaGraph, FormulaEditsUpdateTheGraphAsAWholeRebuildWould)
{
    const struct Case {
        const char* what;
        QList<std::pair<const char*, QString>> edits; // applied at once; an empty text clears
    } cases[] = {
        { "a formula added over a value that others read", { { "A3", "=A2*10" } } },
        { "a formula added that nothing reads", { { "F9", "=2+3" } } },
        { "references changed", { { "B2", "=A3+1" } } },
        { "a range changed", { { "C2", "=SUM(A2:A5)" } } },
        { "a field reference added", { { "E3", "={Price}+100" } } },
        { "a formula removed", { { "B2", "" } } },
        { "a range formula removed", { { "C2", "" } } },
        { "a cycle made", { { "A2", "=D2" } } },
        { "a formula turned into plain text", { { "B2", "42" } } },
        { "an unreadable formula", { { "B2", "=1+" } } },
        { "several at once", { { "A2", "7" }, { "D2", "=C2-B2" }, { "F2", "=SUM(B2:B4)" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpreadsheetSheet sheet
            = makeSheet({ { "A1", "Price" }, { "B1", "Plus" }, { "C1", "Sum" }, { "D1", "Twice" }, { "E1", "Named" },
                            { "A2", "1" }, { "A3", "2" }, { "A4", "3" }, { "B2", "=A2+1" }, { "B3", "=B2+A3" },
                            { "B4", "=B3*2" }, { "C2", "=SUM(A2:A4)" }, { "C3", "=C2+B4" }, { "D2", "=B2*2" },
                            { "E2", "={Price}*2" }, { "E4", "=E2+C3" } },
                true);
        FormulaEvaluator::recalculateSheet(sheet, {});
        FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
        QSet<CellAddress> changed;
        for (const auto& [a1, text] : c.edits) {
            if (text.isEmpty())
                sheet.mutableCells().remove(at(a1));
            else
                put(sheet, a1, text);
            changed.insert(at(a1));
        }
        const auto [affected, stats] = SheetFormulaGraph::affectedFormulas(sheet, changed);
        EXPECT_FALSE(stats.rebuiltGraph);
        EXPECT_EQ(*registry.storedGraph(sheet.id()), SheetFormulaGraph::build(sheet));
        FormulaEvaluator::applyValues(FormulaEvaluator::evaluateFormulas(sheet, affected, {}), sheet);

        SpreadsheetSheet whole = sheet;
        FormulaEvaluator::recalculateSheet(whole, {});
        for (auto it = whole.cells().cbegin(); it != whole.cells().cend(); ++it)
            EXPECT_EQ(sheet.cells().value(it.key()).computedValue(), it.value().computedValue())
                << it.key().a1Reference().toStdString();
        registry.removeGraph(sheet);
    }
}

// The registry's graph, kept current edit by edit, must equal a graph built afresh.
TEST(SheetFormulaGraph, StaysConsistentOverRandomEdits)
{
    QRandomGenerator random(20251215);
    const QStringList templates = {
        "=%1+1",
        "=SUM(%1:%2)",
        "={F%3}*2",
        "=%1&%2",
        "=IF(%1>1,%2,{F%3})",
        "=COUNT({F%3})",
        "=1+",
        "=7",
    };
    SpreadsheetSheet sheet = makeSheet({ { "A1", "F1" }, { "B1", "F2" }, { "C1", "F3" }, { "D1", "F4" } }, true);
    const auto randomAddress = [&] { return CellAddress(random.bounded(2, 12), random.bounded(1, 7)); };
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    for (int step = 0; step < 600; ++step) {
        const CellAddress address = step % 50 == 49 ? CellAddress(1, random.bounded(1, 7)) : randomAddress();
        const int action = random.bounded(4);
        if (action == 0) {
            sheet.mutableCells().remove(address);
        } else if (action == 1) {
            sheet.mutableCells().insert(address, Cell::fromRawValue(QString::number(random.bounded(100))));
        } else {
            QString formula = templates[random.bounded(templates.size())];
            formula.replace("%1", randomAddress().a1Reference())
                .replace("%2", randomAddress().a1Reference())
                .replace("%3", QString::number(random.bounded(1, 6)));
            sheet.mutableCells().insert(address, Cell::fromRawValue(formula));
        }
        QSet<CellAddress> changed { address };
        if (step % 7 == 0) {
            // Batches mix value and formula edits.
            const CellAddress extra = randomAddress();
            sheet.mutableCells().insert(extra, Cell::fromRawValue("3"));
            changed.insert(extra);
        }
        SheetFormulaGraph::affectedFormulas(sheet, changed);
        const std::optional<SheetFormulaGraph> cached = registry.storedGraph(sheet.id());
        ASSERT_TRUE(cached.has_value());
        const SheetFormulaGraph fresh = SheetFormulaGraph::build(sheet);
        ASSERT_EQ(*cached, fresh) << "step " << step;
        ASSERT_EQ(cached->transitiveDependents(changed, ChangedFormulas::included),
            fresh.transitiveDependents(changed, ChangedFormulas::included));

        // The same change applied in place to a copy agrees as well.
        SheetFormulaGraph updated = *cached;
        EXPECT_FALSE(updated.update(changed, sheet));
    }
    registry.removeGraph(sheet);
}

TEST(SheetFormulaGraph, UpdateReRegistersChangedFormulasInPlace)
{
    SpreadsheetSheet sheet = makeSheet({ { "A1", "=B1" }, { "A2", "=SUM(B1:B3)" } });
    SheetFormulaGraph graph = SheetFormulaGraph::build(sheet);
    put(sheet, "A1", "=C1");
    sheet.mutableCells().remove(at("A2"));
    put(sheet, "A3", "=A1");
    EXPECT_TRUE(graph.formulaSourcesChanged(cells({ "A1" }), sheet));
    EXPECT_TRUE(graph.update(cells({ "A1", "A2", "A3", "B7" }), sheet));
    EXPECT_EQ(graph, SheetFormulaGraph::build(sheet));
    EXPECT_FALSE(graph.formulaSourcesChanged(cells({ "A1", "A2", "A3" }), sheet));

    // Registering one formula by hand keeps ranges reachable.
    graph.addFormula(at("D1"), "=COUNT(B2:C4)", sheet, {});
    EXPECT_EQ(graph.transitiveDependents(cells({ "C3" }), ChangedFormulas::excluded), cells({ "D1" }));
    graph.removeFormula(at("D1"));
    EXPECT_EQ(graph.transitiveDependents(cells({ "C3" }), ChangedFormulas::excluded), QSet<CellAddress>());
}

// Several tables recalculated and edited at once on their own threads share the registry.
TEST(SheetFormulaGraph, RegistryServesConcurrentTables)
{
    constexpr int tableCount = 4;
    std::vector<SpreadsheetSheet> sheets;
    for (int t = 0; t < tableCount; ++t) {
        SpreadsheetSheet sheet;
        for (int row = 1; row <= 300; ++row) {
            sheet.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QString::number(row * (t + 1))));
            sheet.mutableCells().insert(CellAddress(row, 2), Cell::fromRawValue(QStringLiteral("=A%1*2").arg(row)));
            sheet.mutableCells().insert(
                CellAddress(row, 3), Cell::fromRawValue(QStringLiteral("=SUM(B1:B%1)").arg(row)));
        }
        sheets.push_back(sheet);
    }
    std::vector<std::unique_ptr<QThread>> threads;
    std::vector<QString> totals(tableCount);
    for (int t = 0; t < tableCount; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            SpreadsheetSheet& sheet = sheets[size_t(t)];
            for (int round = 0; round < 20; ++round) {
                FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
                sheet.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QString::number(round)));
                const auto affected = SheetFormulaGraph::affectedFormulas(sheet, { CellAddress(1, 1) }).first;
                FormulaEvaluator::applyValues(
                    FormulaEvaluator::evaluateFormulas(sheet, affected, FormulaEvaluationContext::empty()), sheet);
            }
            totals[size_t(t)] = *sheet.cells().value(CellAddress(300, 3)).computedValue();
        }));
        threads.back()->start();
    }
    for (const auto& thread : threads)
        ASSERT_TRUE(thread->wait(60000));
    for (int t = 0; t < tableCount; ++t) {
        // Rows 2..300 hold row * (t + 1), row 1 holds the last round's 19; B doubles them.
        const qint64 expected = 2 * (19 + (t + 1) * (300 * 301 / 2 - 1));
        EXPECT_EQ(totals[size_t(t)], QString::number(expected)) << t;
        EXPECT_EQ(*FormulaEngineRegistry::shared().storedGraph(sheets[size_t(t)].id()),
            SheetFormulaGraph::build(sheets[size_t(t)]));
        FormulaEngineRegistry::shared().removeGraph(sheets[size_t(t)]);
    }
}

} // namespace
} // namespace zavovoz
