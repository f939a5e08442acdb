/*
 * Checks that symbol images are kept per resolved symbol, size and weight, and that drawing tints
 * them. Names are resolved before the lookup, so an unknown name lands on the entry of its
 * fallback. The drawing part paints one symbol on a white canvas and judges the colours pixel by
 * pixel.
 */
#include "Grid/GridSymbolImageCache.h"

#include "DesignSystem/SymbolTable.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace zavovoz;

TEST(GridSymbolImageCache, EachSymbolIsRenderedOnceAndDrawnInTheColourAsked)
{
    GridSymbolImageCache cache;
    const QImage first = cache.image(u"calendar", u"calendar", 12);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(12, 12));
    // Equal cache keys mean that both images share the same pixel data, so the second request did
    // not render again.
    EXPECT_EQ(cache.image(u"calendar", u"calendar", 12).cacheKey(), first.cacheKey());
    EXPECT_EQ(cache.size(), 1);
    cache.image(u"calendar", u"calendar", 12, QFont::DemiBold);
    cache.image(u"calendar", u"calendar", 13);
    EXPECT_EQ(cache.size(), 3);
    // An unknown name takes its fallback, then the question mark: both share their entry.
    cache.image(u"no.such.symbol", u"calendar", 12);
    EXPECT_EQ(cache.size(), 3);
    cache.image(u"no.such.symbol", u"neither.this", 12);
    EXPECT_TRUE(
        cache.size() == 4 && SymbolTable::resolve(u"no.such.symbol", u"neither.this") == SymbolTable::questionMark);
    EXPECT_TRUE(cache.image(u"calendar", u"calendar", 0).isNull());

    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    ASSERT_TRUE(cache.draw(painter, QRectF(0, 0, 40, 40), u"calendar", u"calendar", 24, QFont::Normal, Qt::red));
    EXPECT_FALSE(cache.draw(painter, QRectF(0, 0, 40, 40), u"calendar", u"calendar", -1, QFont::Normal, Qt::red));
    // Painting has to be finished before the canvas is read.
    painter.end();
    int reddish = 0;
    int other = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor pixel = canvas.pixelColor(x, y);
            if (pixel == Qt::white)
                continue;
            // Smooth edges mix red with white, which leaves red at 255 and lowers green and blue
            // equally. Any other mix would mean that the symbol's own colour came through.
            if (pixel.red() == 255 && pixel.green() == pixel.blue())
                ++reddish;
            else
                ++other;
        }
    }
    EXPECT_GT(reddish, 20);
    EXPECT_EQ(other, 0);
}
