// Changes carried on to rollup formulas of other tables, table by table.
#include "FormulaTestSheets.h"

#include "Formula/CrossTableFormulaPropagation.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Model/FieldOptions.h"
#include "Model/Workbook.h"

#include <gtest/gtest.h>

namespace zavovoz {
namespace {

using testing::at;
using testing::makeSheet;
using testing::put;
using Propagation = CrossTableFormulaPropagation;

void link(SpreadsheetSheet& sheet, qint64 column, const SpreadsheetSheet& target)
{
    sheet.mutableColumnTypes().insert(column, SheetColumnType::linkedRecord);
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(target.id(), std::nullopt, true, std::nullopt);
    sheet.mutableFieldOptions().insert(column, options);
}

void stale(SpreadsheetSheet& sheet, const char* a1)
{
    sheet.mutableCells()[at(a1)].setComputedValue(QStringLiteral("stale"));
}

Workbook cached(QList<SpreadsheetSheet> sheets)
{
    for (const SpreadsheetSheet& sheet : sheets)
        FormulaEngineRegistry::shared().buildAndStore(sheet);
    return Workbook(1, QStringLiteral("Book"), std::move(sheets), 0, {}, {});
}

const SpreadsheetSheet& sheetOf(const Workbook& workbook, const QUuid& id)
{
    for (const SpreadsheetSheet& sheet : workbook.sheets()) {
        if (sheet.id() == id)
            return sheet;
    }
    ADD_FAILURE() << "no table";
    return workbook.sheets().first();
}

TEST(CrossTableFieldNames, FoldedHeadersOfTheChangedColumns)
{
    const SpreadsheetSheet headed = makeSheet({ { "A1", " Pr\u00EFce\n" }, { "B1", "   " }, { "D1", "NAME" } }, true);
    EXPECT_EQ(Propagation::changedFieldNames(headed, { at("A2"), at("A7"), at("B3"), at("C2"), at("D1") }),
        (QSet<QString> { "price", "name" })); // blank and missing headers name nothing
    EXPECT_TRUE(Propagation::changedFieldNames(headed, {}).isEmpty());

    const SpreadsheetSheet plain = makeSheet({ { "A1", "Price" }, { "A2", "3" } });
    EXPECT_TRUE(Propagation::changedFieldNames(plain, { at("A2") }).isEmpty());
}

// Items <- Orders (total of prices, doubled inside Orders) <- Reports (sum of order totals).
class CrossTablePropagation : public ::testing::Test {
protected:
    void SetUp() override
    {
        items = makeSheet(
            { { "A1", "Name" }, { "B1", "Price" }, { "A2", "Pen" }, { "B2", "2" }, { "A3", "Ink" }, { "B3", "5" } },
            true);
        orders
            = makeSheet({ { "A1", "Order" }, { "B1", "Items" }, { "C1", "Total" }, { "D1", "Double" }, { "A2", "o1" },
                            { "B2", "Pen, Ink" }, { "C2", "=SUM({Items}.{Price})" }, { "D2", "=C2*2" } },
                true);
        link(orders, 2, items);
        stale(orders, "C2");
        stale(orders, "D2");
        reports = makeSheet({ { "A1", "Name" }, { "B1", "Orders" }, { "C1", "Sum" }, { "B2", "o1" },
                                { "C2", "=SUM({Orders}.{Total})" } },
            true);
        link(reports, 2, orders);
        stale(reports, "C2");
    }

    QString shown(const Workbook& workbook, const SpreadsheetSheet& sheet, const char* a1) const
    {
        const CellAddress address = at(a1);
        return sheetOf(workbook, sheet.id()).displayValue(address.row, address.column);
    }

    SpreadsheetSheet items, orders, reports;
};

TEST_F(CrossTablePropagation, FollowsAChangedFieldFromTableToTable)
{
    // A reader whose graph was never cached is not found.
    SpreadsheetSheet uncached = orders;
    uncached.setId(QUuid::createUuid());
    Workbook workbook = cached({ items, orders, reports });
    workbook.mutableSheets().append(uncached);
    put(workbook.mutableSheets()[0], "B2", "10");

    const auto result = Propagation::recalculateDependentFormulas(workbook, items.id(), { at("B2") });
    EXPECT_EQ(shown(workbook, orders, "C2"), "15");
    EXPECT_EQ(shown(workbook, orders, "D2"), "30"); // reached inside the reading table
    EXPECT_EQ(shown(workbook, reports, "C2"), "15"); // read through the recomputed table
    EXPECT_EQ(workbook.sheets().last().displayValue(2, 3), "stale");
    // Per table, only the rollup cells the registry named.
    EXPECT_EQ(result, (Propagation::DependentCells { { orders.id(), { at("C2") } }, { reports.id(), { at("C2") } } }));

    // A field that no rollup reads reaches nothing.
    put(workbook.mutableSheets()[0], "A3", "Nib");
    const Workbook renamed = workbook;
    EXPECT_TRUE(Propagation::recalculateDependentFormulas(workbook, items.id(), { at("A3") }).isEmpty());
    EXPECT_EQ(workbook, renamed);
}

TEST_F(CrossTablePropagation, ChangesOfATableWithoutHeadersReachEveryRollupOfIt)
{
    items.setUsesHeaderRow(false);
    Workbook workbook = cached({ items, orders, reports });
    const auto result = Propagation::recalculateDependentFormulas(workbook, items.id(), { at("A1") });
    // Without a header the price field no longer resolves, and the error travels on.
    EXPECT_EQ(shown(workbook, orders, "C2"), "#FIELD");
    EXPECT_EQ(shown(workbook, reports, "C2"), "#FIELD");
    EXPECT_EQ(result.size(), 2);
}

TEST(CrossTableCycle, TablesReadingEachOtherAreRecomputedOnceEach)
{
    // Rollups without a target field match whatever changed, so each table reaches the other.
    SpreadsheetSheet left = makeSheet({ { "A1", "Name" }, { "B1", "Right" }, { "C1", "Count" }, { "A2", "l1" },
                                          { "B2", "r1, r2" }, { "C2", "=COUNT({Right})" } },
        true);
    SpreadsheetSheet right = makeSheet({ { "A1", "Name" }, { "B1", "Left" }, { "C1", "Count" }, { "A2", "r1" },
                                           { "A3", "r2" }, { "B2", "l1" }, { "C2", "=COUNT({Left})" } },
        true);
    link(left, 2, right);
    link(right, 2, left);
    stale(left, "C2");
    stale(right, "C2");
    Workbook workbook = cached({ left, right });

    const auto result = Propagation::recalculateDependentFormulas(workbook, left.id(), { at("A2") });
    EXPECT_EQ(workbook.sheets().at(0).displayValue(2, 3), "2"); // the start table, reached back once
    EXPECT_EQ(workbook.sheets().at(1).displayValue(2, 3), "1");
    EXPECT_EQ(result, (Propagation::DependentCells { { left.id(), { at("C2") } }, { right.id(), { at("C2") } } }));
}

} // namespace
} // namespace zavovoz
