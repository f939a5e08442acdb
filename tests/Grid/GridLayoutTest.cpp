#include "Grid/GridLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zavovoz;

namespace {

SpreadsheetSheet sheetOf(qint64 rows, qint64 columns, QMap<qint64, double> widths = {})
{
    SpreadsheetSheet sheet;
    sheet.setRowCountHint(rows);
    sheet.setColumnCountHint(columns);
    sheet.setColumnWidths(std::move(widths));
    return sheet;
}

} // namespace

TEST(GridLayout, LeftEdgesAndContentWidthFollowTheDefaultAndStoredWidths)
{
    GridLayout layout;
    const SpreadsheetSheet plain = sheetOf(40, 3);
    EXPECT_EQ(layout.leftEdge(0, plain), 40);
    EXPECT_EQ(layout.leftEdge(-5, plain), 40);
    EXPECT_EQ(layout.leftEdge(1, plain), 40);
    EXPECT_EQ(layout.leftEdge(2, plain), 212);
    EXPECT_EQ(layout.leftEdge(3, plain), 384);
    EXPECT_EQ(layout.leftEdge(4, plain), 556);
    EXPECT_EQ(layout.contentSize(plain), QSizeF(556, 38 + 40 * 36));

    // Past the counted columns the same width rule goes on: column 5 starts after column 4,
    // whose stored width is 100.
    const SpreadsheetSheet wide = sheetOf(40, 3, { { 2, 50 }, { 4, 100 } });
    EXPECT_EQ(layout.leftEdge(3, wide), 40 + 172 + 50);
    EXPECT_EQ(layout.leftEdge(5, wide), 40 + 172 + 50 + 172 + 100);
    EXPECT_EQ(layout.cellRect(3, 2, wide), QRectF(212, 38 + 2 * 36, 50, 36));
}

TEST(GridLayout, TheEdgeCacheIsRebuiltOnlyWhenAnInputChanged)
{
    GridLayout layout;
    SpreadsheetSheet sheet = sheetOf(40, 3);
    layout.leftEdge(2, sheet);
    const quint64 builds = layout.columnEdgeCacheBuildCount();
    layout.leftEdge(3, sheet);
    layout.cellRect(5, 2, SpreadsheetSheet(sheet));
    EXPECT_EQ(layout.columnEdgeCacheBuildCount(), builds);

    sheet.mutableColumnWidths().insert(1, 100);
    EXPECT_EQ(layout.leftEdge(2, sheet), 140);
    layout.defaultColumnWidth = 100;
    EXPECT_EQ(layout.leftEdge(3, sheet), 240);
    layout.rowNumberWidth = 50;
    EXPECT_EQ(layout.leftEdge(3, sheet), 250);
    sheet.setColumnCountHint(5);
    EXPECT_EQ(layout.cumulativeLeftEdges().size(), 5); // not yet rebuilt
    layout.refreshColumnEdgeCache(sheet);
    EXPECT_EQ(layout.cumulativeLeftEdges().size(), 7);
    EXPECT_EQ(layout.columnEdgeCacheBuildCount(), builds + 4);

    // An equal map in other storage is equal by value.
    SpreadsheetSheet copy = sheet;
    copy.setColumnWidths(QMap<qint64, double> { { 1, 100 } });
    layout.refreshColumnEdgeCache(copy);
    EXPECT_EQ(layout.columnEdgeCacheBuildCount(), builds + 4);
}

TEST(GridLayout, ColumnAndRowUnderAPoint)
{
    const GridLayout layout;
    const SpreadsheetSheet sheet = sheetOf(10, 3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double at;
        qint64 column;
    };
    for (const Case& c :
        { Case { 212, 2 }, { 211.9, 1 }, { 39.9, 1 }, { nan, 1 }, { -inf, 1 }, { 1e12, 3 }, { inf, 3 }, { 555.9, 3 } })
        EXPECT_EQ(layout.columnAtX(c.at, sheet), c.column) << c.at;
    for (const Case& c : { Case { 38, 1 }, { 74, 2 }, { 73.99, 1 }, { 10, 1 }, { nan, 1 }, { inf, 1 },
             { 38 + 9 * 36, 10 }, { 1e9, 10 } })
        EXPECT_EQ(layout.rowAtY(c.at, sheet), c.column) << c.at;

    GridLayout dense;
    dense.rowHeight = 36 * 0.85;
    EXPECT_EQ(dense.rowAtY(38 + 2 * 30.6 + 0.01, sheet), 3);
    dense.rowHeight = 0;
    EXPECT_EQ(dense.rowAtY(200, sheet), 1);
    // A sheet of one row (or none) has only row 1.
    EXPECT_EQ(layout.rowAtY(500, sheetOf(1, 3)), 1);
}
