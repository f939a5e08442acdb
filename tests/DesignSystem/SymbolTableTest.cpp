#include "DesignSystem/SymbolTable.h"
#include "DesignSystem/ColumnTypeLabel.h"
#include "DesignSystem/SafeSymbol.h"

#include "KitFixture.h"

using namespace zavovoz;

using SafeSymbolWidget = KitFixture;

TEST(SymbolTable, EveryNameInTheTableIsDrawnByTheInstalledIconFont)
{
    // A wrong codepoint or a missing font package would silently send icons down the
    // fallback chain.
    for (const QString& name : SymbolTable::names())
        EXPECT_TRUE(SymbolTable::hasSymbol(name)) << name.toStdString();
    EXPECT_FALSE(SymbolTable::hasSymbol(u"fx"));
    EXPECT_FALSE(SymbolTable::hasSymbol(u""));
}

TEST(SymbolTable, ResolutionFallsBackToTheSecondNameThenTheQuestionMark)
{
    struct Case {
        const char16_t* primary;
        const char16_t* fallback;
        const char16_t* shown;
    };
    const Case cases[] = {
        { u"calendar.badge.plus", u"calendar", u"calendar.badge.plus" },
        { u"fx", u"function", u"function" },
        { u"no.such.symbol", u"link", u"link" },
        { u"no.such.symbol", u"no.such.fallback", u"questionmark.square" },
        { u"", u"", u"questionmark.square" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SymbolTable::resolve(c.primary, c.fallback), QString::fromUtf16(c.shown));
}

TEST(SymbolTable, ColumnTypeLabelsShowTheTypeSymbolAndTitle)
{
    for (const SheetColumnType type : allSheetColumnTypes()) {
        ColumnTypeLabel label(type);
        const SheetColumnTypePresentation shown = presentation(type);
        EXPECT_EQ(label.shownTitle(), shown.title);
        EXPECT_EQ(label.accessibleName(), shown.title);
        // Only the formula symbol is missing from the icon font; it shows its fallback.
        const QString expected = type == SheetColumnType::formula ? QStringLiteral("function") : shown.systemImageName;
        EXPECT_EQ(label.symbol()->resolvedName(), expected) << rawValue(type).toStdString();
    }
    ColumnTypeLabel untitled(SheetColumnType::number, QString());
    EXPECT_EQ(untitled.shownTitle(), QString());
    EXPECT_EQ(untitled.symbol()->resolvedName(), QStringLiteral("number"));
}

TEST_F(SafeSymbolWidget, AnUnknownSymbolStillDrawsAnIcon)
{
    auto* symbol = new SafeSymbol(QStringLiteral("no.such.symbol"), QStringLiteral("no.such.fallback"));
    symbol->setGlyphSize(20);
    layout->addWidget(symbol);
    show();
    const QImage image = symbol->grab().toImage();
    const QColor background = image.pixelColor(0, 0);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y) != background;
    }
    EXPECT_GT(inked, image.width() * image.height() / 20);
}
