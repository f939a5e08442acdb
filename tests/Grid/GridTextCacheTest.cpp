// The grid's prepared texts: cut to their width, shaped once per role, text and width, bounded.
#include "Grid/GridTextCache.h"

#include "DesignSystem/FontToken.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace zavovoz::testing {
namespace {

class GridTextCacheTest : public ::testing::Test {
protected:
    // The fonts have to be set before the first line is asked for, since each role's text is
    // measured and cut with its font.
    void SetUp() override { cache.setFonts(cellFont, FontToken { 12, QFont::DemiBold }.font(), smallFont); }

    QFont cellFont = FontToken { 13, QFont::Normal }.font();
    QFont smallFont = FontToken { 12, QFont::Normal }.font();
    GridTextCache cache;
};

TEST_F(GridTextCacheTest, ALineIsCutToItsWidthAndKeptForThatWidth)
{
    const QString text = QStringLiteral("Follow up with the supplier about the late delivery");
    // Measured with the same font as the cell role, so 10 more than this is sure to fit the whole
    // text.
    const double full = QFontMetricsF(cellFont).horizontalAdvance(text);

    EXPECT_EQ(cache.line(GridTextCache::Role::cell, text, full + 10).text(), text);
    const QString cut = cache.line(GridTextCache::Role::cell, text, 120).text();
    EXPECT_LT(cut.size(), text.size());
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)) || cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_LE(cache.line(GridTextCache::Role::cell, text, 120).size().width(), 120);
    // No width never cuts; each (role, text, width) is one entry.
    EXPECT_EQ(cache.line(GridTextCache::Role::rowNumber, text, 0).text(), text);
    cache.line(GridTextCache::Role::cell, text, 120);
    // Five requests leave three entries: the cell text at its full width, the same text at 120,
    // and the row number text at 0.
    EXPECT_EQ(cache.size(), 3);
}

TEST_F(GridTextCacheTest, ANewFontEmptiesItAndItNeverGrowsPastItsCapacity)
{
    cache.line(GridTextCache::Role::cell, QStringLiteral("Item 1"), 100);
    // These fonts are newly made but equal to the ones already set, so the entry stays. Only a
    // font that differs, as the 14 below, empties the cache.
    cache.setFonts(cellFont, FontToken { 12, QFont::DemiBold }.font(), smallFont);
    EXPECT_EQ(cache.size(), 1);
    cache.setFonts(FontToken { 14, QFont::Normal }.font(), FontToken { 12, QFont::DemiBold }.font(), smallFont);
    EXPECT_EQ(cache.size(), 0);

    // One text more than the capacity, each different, so the last one must push something out.
    // The bounds below accept any way of making room that keeps at least one entry.
    for (int index = 0; index <= GridTextCache::capacity; ++index)
        cache.line(GridTextCache::Role::rowNumber, QString::number(index), 0);
    EXPECT_LE(cache.size(), GridTextCache::capacity);
    EXPECT_GE(cache.size(), 1);
}

} // namespace
} // namespace zavovoz::testing
