/*
 * Checks that inserting or removing a column renumbers whatever a table keeps by column number:
 * cells, widths, types, options and the lists inside each view. The fixture gives the columns
 * distinct values, so each expectation shows where an entry went. Field ids travel with their
 * columns, and a new column gets an id not used before, so an id goes on meaning the same field
 * after the numbers shift. Removal is tested both on a table and through a workbook with a sheet
 * index.
 */
#include "LinkTestTables.h"

#include "Links/FieldColumnBookkeeping.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// A fixed time in the past makes any update stamped with the current time compare as later,
// without waiting in the test.
const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(978307200, Qt::UTC);

SheetView viewWith(QList<qint64> filterColumns, QList<qint64> sortColumns, QSet<qint64> hidden, QList<qint64> order,
    QMap<qint64, double> widths)
{
    SheetView view = SheetView::makeDefault();
    for (qint64 column : filterColumns)
        view.filters.append(ViewFilterRule(QUuid::createUuid(), column, ViewFilterOperation::isEmpty, QString()));
    for (qint64 column : sortColumns)
        view.sorts.append(ViewSortRule { QUuid::createUuid(), column, ViewSortDirection::ascending });
    view.hiddenColumns = hidden;
    view.columnOrder = order;
    view.columnWidths = widths;
    view.updatedAt = longAgo;
    return view;
}

// Rule ids are random, so the tests compare only the columns that the rules point at.
QList<qint64> columnsOf(const QList<ViewFilterRule>& rules)
{
    QList<qint64> columns;
    for (const auto& rule : rules)
        columns.append(rule.column);
    return columns;
}

// Three columns, a value in every cell, per-column width, type and options, and two views.
class FieldColumnBookkeepingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = makeTable("Table", { "One", "Two", "Three" });
        for (qint64 column = 1; column <= 3; ++column) {
            setValue(table, 0, column, QString("v%1").arg(column));
            table.mutableColumnWidths().insert(column, 100.0 + column);
        }
        setType(table, 2, SheetColumnType::number);
        // Linking the table to itself gives column 3 options without the need for a second table.
        makeLink(table, 3, table.id());
        // The first view refers to columns in each of its lists. The second refers to none, which
        // shows whether a view with nothing to renumber is stamped as well.
        table.setViews({ viewWith({ 1, 3 }, { 2, 3 }, { 2, 3 }, { 3, 1, 2 }, { { 1, 10.0 }, { 2, 20.0 }, { 3, 30.0 } }),
            viewWith({}, {}, {}, {}, {}) });
        // Kept from before the edit, so that moved ids can be told from newly made ones.
        originalIDs = table.fieldIDs();
    }

    QString value(qint64 column) const { return table.displayValue(rowOf(table, 0), column); }

    SpreadsheetSheet table;
    QList<QUuid> originalIDs;
};

TEST_F(FieldColumnBookkeepingTest, InsertingMovesEverythingAtOrAfterTheColumnRight)
{
    FieldColumnBookkeeping::insertColumn(table, 2);

    EXPECT_EQ(table.columnCountHint(), 4);
    EXPECT_EQ((QList<QString> { value(1), value(2), value(3), value(4) }), (QList<QString> { "v1", "", "v2", "v3" }));
    // Row 1 holds the column names, and they must move along with the data below them.
    EXPECT_EQ(table.cells().value(CellAddress(1, 3)).rawValue, "Two");
    EXPECT_EQ(table.columnWidths(), (QMap<qint64, double> { { 1, 101.0 }, { 3, 102.0 }, { 4, 103.0 } }));
    EXPECT_EQ(table.columnType(2), SheetColumnType::text);
    EXPECT_EQ(table.columnType(3), SheetColumnType::number);
    EXPECT_EQ(table.columnType(4), SheetColumnType::linkedRecord);
    // Options must leave column 2 free and follow the link column from 3 to 4; options left behind
    // would attach to the wrong field.
    EXPECT_FALSE(table.fieldOptions().contains(2));
    EXPECT_TRUE(table.fieldOptions().contains(4));
    ASSERT_EQ(table.fieldIDs().size(), 4);
    EXPECT_EQ(table.fieldIDs().at(0), originalIDs.at(0));
    EXPECT_FALSE(originalIDs.contains(table.fieldIDs().at(1)));
    EXPECT_EQ(table.fieldIDs().mid(2), originalIDs.mid(1));

    const SheetView& view = table.views().at(0);
    EXPECT_EQ(columnsOf(view.filters), (QList<qint64> { 1, 4 }));
    EXPECT_EQ(view.sorts.at(0).column, 3);
    EXPECT_EQ(view.hiddenColumns, (QSet<qint64> { 3, 4 }));
    // The order 3, 1, 2 becomes 4, 1, 3: numbers from 2 upwards grow by one and keep their places.
    // The new column 2 is not added to the list.
    EXPECT_EQ(view.columnOrder, (QList<qint64> { 4, 1, 3 }));
    EXPECT_EQ(view.columnWidths, (QMap<qint64, double> { { 1, 10.0 }, { 3, 20.0 }, { 4, 30.0 } }));
    for (const SheetView& each : table.views())
        EXPECT_GT(each.updatedAt, longAgo);
}

TEST_F(FieldColumnBookkeepingTest, InsertingPastTheEndAppendsAFreshField)
{
    const auto cells = table.cells();
    // Position 9 is far past the three columns, yet the table grows by one only: the new field
    // becomes column 4 and no gap is left.
    FieldColumnBookkeeping::insertColumn(table, 9);
    EXPECT_EQ(table.columnCountHint(), 4);
    EXPECT_EQ(table.cells(), cells);
    EXPECT_EQ(table.fieldIDs().mid(0, 3), originalIDs);
    EXPECT_FALSE(originalIDs.contains(table.fieldIDs().at(3)));
}

TEST_F(FieldColumnBookkeepingTest, RemovingDropsTheColumnAndRenumbersTheRest)
{
    // The table sits at index 1 behind another one, so the sheet index matters. The removal works
    // on the workbook, so the table has to be fetched from it again afterwards.
    Workbook workbook = makeWorkbook({ makeTable("First", { "A" }), table });
    FieldColumnBookkeeping::removeColumn(workbook, 1, 2);
    table = workbook.sheets().at(1);

    EXPECT_EQ(table.columnCountHint(), 2);
    EXPECT_EQ(value(1), "v1");
    EXPECT_EQ(value(2), "v3");
    // v3 has moved to column 2, and its old cell must be gone or the value would appear twice.
    EXPECT_FALSE(table.cells().contains(CellAddress(rowOf(table, 0), 3)));
    EXPECT_EQ(table.columnWidths(), (QMap<qint64, double> { { 1, 101.0 }, { 2, 103.0 } }));
    EXPECT_EQ(table.columnType(2), SheetColumnType::linkedRecord);
    // Columns 2 and 3 had types before. The number type goes with its column and the link type
    // moves to 2, which leaves one entry.
    EXPECT_EQ(table.columnTypes().size(), 1);
    EXPECT_EQ(table.fieldIDs(), (QList<QUuid> { originalIDs.at(0), originalIDs.at(2) }));

    const SheetView& view = table.views().at(0);
    EXPECT_EQ(columnsOf(view.filters), (QList<qint64> { 1, 2 }));
    // The sort on column 2 goes with the column, while the sort on 3 now points at 2. Renumbering
    // without the removal would leave two sorts on column 2.
    ASSERT_EQ(view.sorts.size(), 1);
    EXPECT_EQ(view.sorts.at(0).column, 2);
    EXPECT_EQ(view.hiddenColumns, (QSet<qint64> { 2 }));
    EXPECT_EQ(view.columnOrder, (QList<qint64> { 2, 1 }));
    EXPECT_EQ(view.columnWidths, (QMap<qint64, double> { { 1, 10.0 }, { 2, 30.0 } }));
    for (const SheetView& each : table.views())
        EXPECT_GT(each.updatedAt, longAgo);
}

// The table still has one column afterwards, but under a new id, so references to the removed
// field do not pass to its replacement. The header cell is cleared along with the data.
TEST(FieldColumnBookkeepingSingleTest, RemovingTheOnlyColumnLeavesOneFreshColumn)
{
    SpreadsheetSheet table = makeTable("Solo", { "Only" });
    const QUuid only = field(table, 1);
    setValue(table, 0, 1, "gone");
    FieldColumnBookkeeping::removeColumn(table, 1);
    EXPECT_EQ(table.columnCountHint(), 1);
    ASSERT_EQ(table.fieldIDs().size(), 1);
    EXPECT_NE(table.fieldIDs().at(0), only);
    EXPECT_TRUE(table.cells().isEmpty());
}

} // namespace
