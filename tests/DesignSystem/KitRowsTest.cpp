#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/Rows/SheetNavigationRow.h"
#include "DesignSystem/Rows/SheetPopoverOptionRow.h"
#include "DesignSystem/Rows/SheetSelectableListRow.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"

#include "KitFixture.h"

#include <QSignalSpy>

using namespace zavovoz;

namespace {

// A point inside the rounded rectangle but outside the row's content: the left padding.
QPoint paddingPoint(const SheetRow* row) { return { int(row->surfaceRect().left()) + 4, row->height() / 2 }; }

bool settled(SheetRow* row)
{
    // The easing lasts a fraction of a second; wait for the drawn fill to reach its target.
    return QTest::qWaitFor(
        [&] { return row->grab().toImage().pixelColor(paddingPoint(row)) == row->currentColors().fill.resolved(); },
        2000);
}

} // namespace

using KitRows = KitFixture;

TEST_F(KitRows, FillAndOutlineFollowSelectionAndHover)
{
    struct Case {
        const char* row;
        bool selected;
        bool hovered;
        ColorToken fill;
        std::optional<ColorToken> outline;
    };
    const Case cases[] = {
        // Selection wins on choice rows, hover wins on selectable list rows.
        { "choice", true, true, DesignTokens::pressedFill, DesignTokens::controlBorder },
        { "choice", false, true, DesignTokens::hoverFill, DesignTokens::controlBorder },
        { "choice", false, false, DesignTokens::secondaryBackground, DesignTokens::border },
        { "list", true, true, DesignTokens::hoverFill, DesignTokens::controlBorder },
        { "list", true, false, DesignTokens::pressedFill, DesignTokens::controlBorder },
        { "list", false, false, ColorToken::clear(), std::nullopt },
        { "option", true, true, DesignTokens::pressedFill, std::nullopt },
        { "option", false, true, DesignTokens::hoverFill, std::nullopt },
        { "navigation", false, true, DesignTokens::hoverFill, std::nullopt },
    };
    for (const auto& c : cases) {
        SheetRow* row = nullptr;
        const QString kind = QString::fromLatin1(c.row);
        if (kind == "choice") {
            row = new SheetChoiceRow({ .title = "Blank",
                .isSelected = c.selected,
                .baseFill = DesignTokens::secondaryBackground,
                .drawsBaseStroke = true });
        } else if (kind == "list") {
            row = new SheetSelectableListRow("Accounts", std::nullopt, c.selected, 36, 4, 2);
        } else if (kind == "option") {
            row = new SheetPopoverOptionRow("Grid", std::nullopt, DesignTokens::blue, c.selected);
        } else {
            row = new SheetNavigationRow(
                "Models", "Local AI", std::nullopt, DesignTokens::blue, DesignTokens::hoverFill);
        }
        layout->addWidget(row);
        show();
        if (c.hovered)
            hover(row);
        EXPECT_EQ(row->isHovered(), c.hovered) << c.row;
        const SheetRowColors colors = row->currentColors();
        EXPECT_EQ(colors.fill, c.fill) << c.row << c.selected << c.hovered;
        EXPECT_EQ(colors.outline, c.outline) << c.row << c.selected << c.hovered;
        if (c.fill.alpha > 0) {
            EXPECT_TRUE(settled(row)) << c.row;
        }
        unhover(row);
        EXPECT_FALSE(row->isHovered());
        delete row;
    }
}

TEST_F(KitRows, ADisabledChoiceRowIgnoresThePointerAndGreysItsContent)
{
    auto* row = new SheetChoiceRow({ .title = "Cloud",
        .systemImage = "cloud",
        .isEnabled = false,
        .iconForeground = DesignTokens::blue,
        .iconFill = DesignTokens::blueSoft });
    layout->addWidget(row);
    QSignalSpy clicks(row, &QAbstractButton::clicked);
    show();
    hover(row);
    EXPECT_FALSE(row->isHovered());
    QTest::mouseClick(row, Qt::LeftButton, {}, paddingPoint(row));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(row->titleLabel()->color(), DesignTokens::textTertiary);
    const SheetLabel* title = row->titleLabel();
    EXPECT_EQ(title->palette().color(title->foregroundRole()), DesignTokens::textTertiary.resolved())
        << "the colour the label draws with";
    EXPECT_TRUE(KitFixture::near(
        pixel(row->iconTile(), { 2, row->iconTile()->height() / 2 }), DesignTokens::appBackground.resolved()));

    SheetChoiceRowContent content = row->content();
    content.isEnabled = true;
    row->setContent(content);
    QTest::mouseClick(row, Qt::LeftButton, {}, paddingPoint(row));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(row->titleLabel()->color(), DesignTokens::textPrimary);
    EXPECT_FALSE(row->isSelected()) << "a row never changes the selection it was given";
}

TEST_F(KitRows, RowHeightsAndContentPlaces)
{
    auto* plain = new SheetChoiceRow({ .title = "Blank" });
    auto* withTile = new SheetChoiceRow({ .title = "Sales", .systemImage = "tablecells", .isSelected = true });
    auto* wrapping = new SheetChoiceRow({ .title = "Import",
        .subtitle = QString("A subtitle long enough to need several lines in a narrow row. ").repeated(4) });
    auto* sidebar = new SheetSidebarButtonRow(false, 30, 10, DesignTokens::textPrimary, QString("no.such.symbol"),
        DesignTokens::textSecondary, new SheetLabel(QString("A very long table name ").repeated(6), {}, {}));
    auto* option = new SheetPopoverOptionRow("Grid", std::nullopt, DesignTokens::blue, true);
    auto* list = new SheetSelectableListRow(
        QString("Long title ").repeated(20), QString("Long subtitle ").repeated(20), false, 40, 0, 0);
    for (QWidget* row :
        { static_cast<QWidget*>(plain), static_cast<QWidget*>(withTile), static_cast<QWidget*>(wrapping),
            static_cast<QWidget*>(sidebar), static_cast<QWidget*>(option), static_cast<QWidget*>(list) })
        layout->addWidget(row);
    window->resize(360, 640);
    show();

    EXPECT_EQ(plain->height(), 44);
    EXPECT_GE(withTile->height(), 50);
    EXPECT_TRUE(withTile->showsCheckMark());
    EXPECT_FALSE(plain->showsCheckMark());
    EXPECT_GT(wrapping->height(), 60) << "a long subtitle wraps and makes the row taller";
    EXPECT_EQ(plain->titleLabel()->geometry().left(), 12);
    EXPECT_EQ(sidebar->height(), 30);
    EXPECT_EQ(sidebar->icon()->resolvedName(), "circle");
    EXPECT_EQ(option->height(), 32);
    EXPECT_EQ(option->titleLabel()->geometry().left(), 12);
    EXPECT_EQ(option->width() - option->checkMark()->geometry().right() - 1, 12);
    EXPECT_EQ(list->titleLabel()->shownText().right(1), QString(QChar(0x2026)));
    EXPECT_EQ(list->subtitleLabel()->shownText().right(1), QString(QChar(0x2026)));
}

TEST_F(KitRows, AFreeSpaceKeepsTheStackSpacingOnBothOfItsSides)
{
    auto* trailing = new QWidget;
    trailing->setFixedSize(20, 10);
    auto* list = new SheetSelectableListRow("Orders", std::nullopt, false, 40, 0, 0, nullptr, trailing);
    auto* bareList = new SheetSelectableListRow("Orders", std::nullopt, false, 40, 0, 0);
    auto* navigation = new SheetNavigationRow("Models", "Local AI", std::nullopt, DesignTokens::blue, {});
    auto* chosen = new SheetPopoverOptionRow("Grid", std::nullopt, DesignTokens::blue, true);
    auto* other = new SheetPopoverOptionRow("Gallery", std::nullopt, DesignTokens::blue, false);
    auto* choice = new SheetChoiceRow({ .title = "Sales", .isSelected = true });
    auto* plainChoice = new SheetChoiceRow({ .title = "Blank" });
    for (QWidget* row :
        std::initializer_list<QWidget*> { list, bareList, navigation, chosen, other, choice, plainChoice })
        layout->addWidget(row);
    window->resize(360, 480);
    show();

    const auto gap = [](const QWidget* before, const QWidget* after) {
        return after->geometry().left() - before->geometry().right() - 1;
    };
    const auto toPadding
        = [](const QWidget* before, const QWidget* row) { return row->width() - 12 - before->geometry().right() - 1; };
    struct Case {
        const char* what;
        int gap;
        int expected;
    };
    const Case cases[] = {
        { "list row: texts, 12, at least 8, 12, trailing view", gap(list->titleLabel(), trailing), 32 },
        { "list row without a trailing view: texts, 12, at least 8", toPadding(bareList->titleLabel(), bareList), 20 },
        { "navigation row: texts, 12, at least 8, 12, arrow",
            gap(navigation->findChild<SheetElidedLabel*>(), navigation->arrow()), 32 },
        { "chosen option: title, 8, at least 8, 8, check mark", gap(chosen->titleLabel(), chosen->checkMark()), 24 },
        { "other option: title, 8, at least 8", toPadding(other->titleLabel(), other), 16 },
        { "selected choice: texts, 12, spacer, 12, check mark",
            gap(choice->titleLabel(), choice->findChild<SafeSymbol*>()), 24 },
        { "plain choice: texts, 12, spacer", toPadding(plainChoice->titleLabel(), plainChoice), 12 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.gap, c.expected) << c.what;
}

TEST_F(KitRows, IconTileSymbolSizes)
{
    struct Case {
        qreal size;
        qreal symbol;
    };
    for (const auto& c : { Case { 20, 12 }, Case { 24, 12 }, Case { 34, 17 }, Case { 40, 20 } }) {
        SheetIconTile tile("calendar", {}, DesignTokens::textPrimary, DesignTokens::hoverFill, c.size, 6);
        EXPECT_EQ(tile.symbolSize(), c.symbol) << c.size;
        EXPECT_EQ(tile.size(), QSize(int(c.size), int(c.size)));
    }
    SheetIconTile fallback("no.such.symbol", "calendar", DesignTokens::textPrimary, DesignTokens::hoverFill, 34, 6);
    EXPECT_EQ(fallback.resolvedSymbol(), "calendar");
}

TEST_F(KitRows, TheNavigationArrowDarkensWhileHovered)
{
    auto* row = new SheetNavigationRow("Models", "Local AI", "cpu", DesignTokens::blue, DesignTokens::blueSoft);
    layout->addWidget(row);
    show();
    EXPECT_EQ(row->arrowColor(), DesignTokens::textTertiary);
    hover(row);
    EXPECT_EQ(row->arrowColor(), DesignTokens::textPrimary);
    unhover(row);
    EXPECT_EQ(row->arrowColor(), DesignTokens::textTertiary);

    // The drawn arrow eases with the fill instead of jumping when the pointer enters.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isHoverAnimating(); }, 2000));
    hover(row);
    EXPECT_EQ(row->arrow()->color().resolved(), DesignTokens::textTertiary.resolved());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return row->arrow()->color().resolved() == DesignTokens::textPrimary.resolved(); }, 2000));
}
