#include "DesignSystem/SheetButton.h"
#include "DesignSystem/DesignTokens.h"

#include "KitFixture.h"

#include <QSignalSpy>

using namespace zavovoz;

namespace {

void settle(SheetButton* button)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->isAnimating(); }, 2000));
}

} // namespace

using SheetButtonWidget = KitFixture;

TEST_F(SheetButtonWidget, ButtonSizesFollowTheVariantMetrics)
{
    struct Case {
        SheetButtonVariant variant;
        qreal padding;
        int height; // minimum height, reached with a 12-pt label
        int fixedWidth; // 0: sized to the label
    };
    const Case cases[] = {
        { SheetButtonVariant::primary, 16, 32, 0 },
        { SheetButtonVariant::outline, 16, 32, 0 },
        { SheetButtonVariant::link, 8, 28, 0 },
        { SheetButtonVariant::ghost, 8, 28, 0 },
        { SheetButtonVariant::toolbar, 12, 32, 0 },
        { SheetButtonVariant::icon, 0, 32, 32 },
        { SheetButtonVariant::inputAccessory, 0, 24, 24 },
    };
    const QString label = QStringLiteral("A rather long button label");
    std::vector<SheetButton*> buttons;
    for (const auto& c : cases) {
        auto* button = new SheetButton(c.variant, label);
        if (c.fixedWidth)
            button->setSymbol(QStringLiteral("plus"));
        layout->addWidget(button, 0, Qt::AlignLeft);
        buttons.push_back(button);
    }
    show();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SheetButton* button = buttons[i];
        EXPECT_EQ(button->height(), c.height) << int(c.variant);
        if (c.fixedWidth) {
            EXPECT_EQ(button->width(), c.fixedWidth) << "whatever the label";
            continue;
        }
        const QFontMetricsF metrics(button->font());
        EXPECT_NEAR(button->width() - metrics.horizontalAdvance(label), 2 * c.padding, 1.0) << int(c.variant);
    }
}

TEST_F(SheetButtonWidget, ButtonColoursFollowHoverAndPress)
{
    // Hover comes from entering the widget, press from a real mouse press that is held.
    struct Case {
        SheetButtonVariant variant;
        bool hovered;
        bool pressed;
        ColorToken fill;
        ColorToken border;
        ColorToken label;
    };
    using T = DesignTokens;
    const ColorToken none = ColorToken::clear();
    const Case cases[] = {
        { SheetButtonVariant::primary, true, false, T::brandYellowPressed, none, T::onBrand },
        { SheetButtonVariant::primary, false, true, T::brandYellowPressed, none, T::onBrand },
        { SheetButtonVariant::outline, false, false, T::appBackground, T::border, T::textSecondary },
        { SheetButtonVariant::outline, true, false, T::hoverFill, T::borderStrong, T::textPrimary },
        // A press without hover changes the fill and leaves the border.
        { SheetButtonVariant::outline, false, true, T::pressedFill, T::border, T::textPrimary },
        { SheetButtonVariant::link, false, false, none, none, T::plum },
        { SheetButtonVariant::ghost, true, false, T::hoverFill, none, T::textPrimary },
        { SheetButtonVariant::toolbar, true, true, T::pressedFill, none, T::textPrimary },
        { SheetButtonVariant::inputAccessory, true, false, T::hoverFill, T::borderStrong, T::textPrimary },
        { SheetButtonVariant::plain, true, true, none, none, T::plum },
    };
    for (const auto& c : cases) {
        const bool symbolOnly = c.variant == SheetButtonVariant::inputAccessory;
        auto* button = new SheetButton(c.variant, symbolOnly ? QString() : QStringLiteral("Save"));
        if (symbolOnly)
            button->setSymbol(QStringLiteral("plus"));
        layout->addWidget(button);
        button->show(); // added to a window that is already shown
        show();
        if (c.hovered)
            hover(button);
        if (c.pressed)
            QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        settle(button);
        EXPECT_EQ(button->isHovered(), c.hovered);
        EXPECT_EQ(button->isDown(), c.pressed);
        EXPECT_EQ(button->currentFill(), c.fill.resolved()) << int(c.variant) << c.hovered << c.pressed;
        EXPECT_EQ(button->currentBorder(), c.border.resolved()) << int(c.variant) << c.hovered << c.pressed;
        EXPECT_EQ(button->currentLabel(), c.label.resolved()) << int(c.variant) << c.hovered << c.pressed;
        if (c.fill.alpha == 1.0) {
            const QColor shown = pixel(button, { 3, button->height() / 2 });
            EXPECT_TRUE(near(shown, c.fill.resolved())) << int(c.variant) << " " << shown.name().toStdString();
        }
        if (c.pressed)
            QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        delete button;
    }
}

TEST_F(SheetButtonWidget, DisabledButtonsShowAtReducedOpacityAndIgnoreThePointer)
{
    auto* enabled = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Create"));
    auto* disabled = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Create"));
    disabled->setEnabled(false);
    layout->addWidget(enabled);
    layout->addWidget(disabled);
    show();
    hover(disabled);
    settle(disabled);
    EXPECT_FALSE(disabled->isHovered());

    const QColor background = window->palette().color(QPalette::Window);
    const QColor brand = DesignTokens::brandYellow.resolved();
    const QColor shown = pixel(disabled, { 3, disabled->height() / 2 });
    EXPECT_TRUE(near(shown, faded(background, brand, DesignTokens::disabledOpacity))) << shown.name().toStdString();
    EXPECT_TRUE(near(pixel(enabled, { 3, enabled->height() / 2 }), brand));
}

TEST_F(SheetButtonWidget, TheRoundedBodyIsTheHitArea)
{
    auto* button = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"));
    layout->addWidget(button, 0, Qt::AlignLeft);
    show();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1)); // outside the corner's curve
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, button->height() / 2)); // the padding counts
    EXPECT_EQ(clicked.count(), 1);
}
